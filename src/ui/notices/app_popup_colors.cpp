/*
 * Resolves a notice's accent and text-on-accent colours against the theme current at each call.
 */
#include "ui/notices/app_popup_colors.h"

#include "ui/kit/dynamic_color.h"
#include "ui/kit/theme_store.h"

namespace pelko {

AdaptiveColor popupAccentColor(const AppPopupNotice &notice)
{
    return dynamicColor(notice.accentColor(ThemeStore::shared().current()));
}

QColor popupTextOnAccent(const AppPopupNotice &notice, bool dark)
{
    const ColorValue value = notice.textOnAccent(dark, ThemeStore::shared().current());
    // One value fills both modes, as the caller's flag already chose light or dark.
    return AdaptiveColor::fromValues(value, value).light();
}

} // namespace pelko
