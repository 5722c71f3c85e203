#include "ui/today/greeting_header.h"

#include "core/bilingual_text.h"
#include "core/calendar.h"
#include "model/day_phase.h"
#include "ui/kit/theme_colors.h"

#include <QStringList>

using namespace Qt::StringLiterals;

namespace pelko {

QString greetingText(const QString &name, Date date)
{
    const int hour = Calendar::current().minuteOfDay(date) / 60;
    QString zh;
    QString en;
    if (hour >= 5 && hour <= 10) {
        zh = u"早上好"_s;
        en = u"Good morning"_s;
    } else if (hour >= 11 && hour <= 12) {
        zh = u"中午好"_s;
        en = u"Good afternoon"_s;
    } else if (hour >= 13 && hour <= 17) {
        zh = u"下午好"_s;
        en = u"Good afternoon"_s;
    } else {
        zh = u"晚上好"_s;
        en = u"Good evening"_s;
    }
    const QString greeting = bilingualText(zh, LocalizedText(en));
    if (name.isEmpty())
        return greeting;
    return bilingualText(greeting + u"，"_s + name, LocalizedText(u"%@, %@"_s, {greeting, name}));
}

int dayPhase(Date date)
{
    return int(dayPhase(Calendar::current().minuteOfDay(date) / 60));
}

AdaptiveColor weatherAccentColor(const QString &symbolName)
{
    const auto has = [&symbolName](const QStringList &words) {
        for (const QString &word : words) {
            if (symbolName.contains(word))
                return true;
        }
        return false;
    };
    if (has({u"bolt"_s, u"sun"_s, u"moon"_s}))
        return AdaptiveColor::fixed(QColor::fromRgbF(1.0f, 0.72f, 0.1f));
    if (has({u"snow"_s, u"sleet"_s, u"hail"_s}))
        return AdaptiveColor::fixed(QColor::fromRgbF(0.6f, 0.82f, 1.0f));
    if (has({u"rain"_s, u"drizzle"_s}))
        return AdaptiveColor::fixed(QColor::fromRgbF(0.35f, 0.72f, 1.0f));
    return themeBrandColor().withOpacity(0.55);
}

} // namespace pelko
