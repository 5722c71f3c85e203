#pragma once
// A popup notice's accent as the views draw it: the notice's colours, or the current theme's brand colours when its
// accent does not read, resolved against ThemeStore at each call so a change of theme shows at the next paint.
#include "notices/app_popup_notice.h"
#include "ui/kit/adaptive_color.h"

namespace pelko {

AdaptiveColor popupAccentColor(const AppPopupNotice &notice);
QColor popupTextOnAccent(const AppPopupNotice &notice, bool dark);

} // namespace pelko
