#include "ui/kit/script_line_height.h"

#include "core/start_up_workers.h"

#include <QFontMetricsF>
#include <QHash>
#include <QMutex>
#include <QString>
#include <algorithm>
#include <future>

using namespace Qt::StringLiterals;

namespace pelko {

namespace {

qreal measure(const QFont &font)
{
    const QFontMetricsF metrics(font);
    return std::max(metrics.height(), metrics.boundingRect(u"国Ag"_s).height());
}

struct Measured {
    QMutex mutex;
    // By the font's key; a value still being measured on a worker is one not ready yet.
    QHash<QString, std::shared_future<qreal>> heights;
};

Measured &measured()
{
    static Measured instance;
    return instance;
}

} // namespace

qreal bothScriptsLineHeight(const QFont &font)
{
    Measured &all = measured();
    const QString key = font.key();
    std::shared_future<qreal> height;
    {
        QMutexLocker lock(&all.mutex);
        height = all.heights.value(key);
    }
    if (height.valid())
        return height.get();
    std::promise<qreal> made;
    made.set_value(measure(font));
    QMutexLocker lock(&all.mutex);
    // Another thread may have measured it meanwhile: its value and this one are the same.
    return all.heights.insert(key, made.get_future().share()).value().get();
}

void measureBothScriptsAhead(const QFont &font)
{
    Measured &all = measured();
    const QString key = font.key();
    auto made = std::make_shared<std::promise<qreal>>();
    {
        QMutexLocker lock(&all.mutex);
        if (all.heights.contains(key))
            return;
        all.heights.insert(key, made->get_future().share());
    }
    runAtStartUp([font, made] { made->set_value(measure(font)); });
}

} // namespace pelko
