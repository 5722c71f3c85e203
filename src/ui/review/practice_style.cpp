/*
 * Holds the practice colours as light and dark pairs. Apart from the red, which is the kit's own,
 * each is a function-local static built on the first call, so callers share one object by
 * reference.
 */
#include "ui/review/practice_style.h"

#include "ui/kit/dynamic_color.h"
#include "ui/kit/theme_colors.h"

namespace pelko {

const AdaptiveColor &practiceCorrectGreen()
{
    static const AdaptiveColor color = dynamicColor(0x1F9D5C, 0x5AD08F);
    return color;
}

const AdaptiveColor &practicePartialOrange()
{
    static const AdaptiveColor color = dynamicColor(0xE08A00, 0xFFB84D);
    return color;
}

const AdaptiveColor &practiceWrongRed()
{
    return dangerColor();
}

const AdaptiveColor &practiceAccent()
{
    static const AdaptiveColor color = dynamicColor(0xD98A00, 0xFFB84D);
    return color;
}

const AdaptiveColor &practiceNoteText()
{
    static const AdaptiveColor color = dynamicColor(0x6B4000, 0xFFD9A0);
    return color;
}

const AdaptiveColor &practiceNoteFill()
{
    static const AdaptiveColor color = [] {
        QColor dark(0xFF, 0xB0, 0x20);
        // The alpha belongs to the dark side only: at 0.14, about a seventh of the amber covers
        // what lies beneath.
        dark.setAlphaF(0.14f);
        return AdaptiveColor(QColor(0xFF, 0xF4, 0xDC), dark);
    }();
    return color;
}

} // namespace pelko
