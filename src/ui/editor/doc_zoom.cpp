/*
 * Reads, steps and stores the shared zoom factor. DocZoom holds no copy of it: current() goes to
 * the settings each time, and step() picks a neighbour from the table and hands it to set(). There
 * the value is written before changed() goes out, so a listener that calls current() gets the new
 * factor.
 */
#include "ui/editor/doc_zoom.h"

#include "core/settings.h"

#include <QApplication>
#include <algorithm>

namespace pelko {

DocZoom &DocZoom::shared()
{
    static DocZoom zoom;
    return zoom;
}

double DocZoom::current()
{
    const Settings &settings = Settings::standard();
    std::optional<double> stored = settings.doubleValue(QString::fromLatin1(kDefaultsKey));
    if (!stored) {
        if (const std::optional<qint64> whole = settings.intValue(QString::fromLatin1(kDefaultsKey)))
            stored = double(*whole);
    }
    if (!stored || !(*stored > 0))
        return 1.0;
    return std::clamp(*stored, kMinimum, kMaximum);
}

bool DocZoom::step(int direction)
{
    const double now = current();
    std::optional<double> next;
    if (direction > 0) {
        // The margin of 0.01 keeps a rounded factor from stepping to itself. From 1.3 a step up
        // gives 1.5, a step down 1.25.
        const auto found = std::ranges::find_if(steps, [now](double step) { return step > now + 0.01; });
        if (found != steps.end())
            next = *found;
    } else {
        for (double step : steps)
            if (step < now - 0.01)
                next = step;
    }
    if (!next) {
        QApplication::beep();
        return false;
    }
    set(*next, nullptr);
    return true;
}

void DocZoom::set(double value, QObject *sender)
{
    // NaN has no place between the ends; it is the default factor.
    const double clamped = value == value ? std::clamp(value, kMinimum, kMaximum) : 1.0;
    Settings::standard().setDouble(QString::fromLatin1(kDefaultsKey), clamped);
    Q_EMIT shared().changed(sender);
}

} // namespace pelko
