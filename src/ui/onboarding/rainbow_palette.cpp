/*
 * Serves the shared colour table from a function-local static, so the returned reference stays
 * valid for as long as the program's statics live.
 */
#include "ui/onboarding/rainbow_palette.h"

namespace pelko {

const std::array<QColor, 7> &rainbowPalette()
{
    static const std::array<QColor, 7> palette = {
        QColor::fromRgbF(1, 0.42f, 0.62f),  QColor::fromRgbF(1, 0.62f, 0.26f), QColor::fromRgbF(1, 0.84f, 0.36f),
        QColor::fromRgbF(0.36f, 0.86f, 0.86f), QColor::fromRgbF(0.35f, 0.62f, 1), QColor::fromRgbF(0.66f, 0.45f, 1),
        QColor::fromRgbF(1, 0.42f, 0.62f),
    };
    return palette;
}

} // namespace pelko
