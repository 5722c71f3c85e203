#include "ui/kit/app_palette.h"

#include "ui/kit/appearance.h"
#include "ui/kit/dynamic_color.h"
#include "ui/kit/text_label.h"
#include "ui/kit/theme_store.h"

#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPropertyAnimation>
#include <QWidget>

namespace pelko {

namespace app_palette_detail {

void setColor(QPalette &palette, QPalette::ColorRole role, const QColor &color)
{
    palette.setColor(QPalette::All, role, color);
}

struct RoleColors {
    QPalette::ColorRole role;
    QRgb light;
    QRgb dark;
};

constexpr RoleColors kRoleColors[] = {
    {QPalette::Window, 0xF5F5F7, 0x1E1E22},        {QPalette::WindowText, 0x1D1D1F, 0xECECEF},
    {QPalette::Base, 0xFFFFFF, 0x26262B},          {QPalette::AlternateBase, 0xF2F2F4, 0x2C2C31},
    {QPalette::ToolTipBase, 0xFFFFFF, 0x2C2C31},   {QPalette::ToolTipText, 0x1D1D1F, 0xECECEF},
    {QPalette::PlaceholderText, 0x8E8E93, 0x8E8E93}, {QPalette::Text, 0x1D1D1F, 0xECECEF},
    {QPalette::Button, 0xFAFAFB, 0x2C2C31},        {QPalette::ButtonText, 0x1D1D1F, 0xECECEF},
    {QPalette::BrightText, 0xFFFFFF, 0xFFFFFF},    {QPalette::Light, 0xFFFFFF, 0x3A3A40},
    {QPalette::Midlight, 0xEAEAEC, 0x323238},      {QPalette::Mid, 0xC7C7CC, 0x242428},
    {QPalette::Dark, 0xA0A0A5, 0x141416},          {QPalette::Shadow, 0x505055, 0x000000},
    {QPalette::HighlightedText, 0xFFFFFF, 0xFFFFFF},
};
// Text and icons of a control or menu entry that is off: faint, yet 3:1 against every fill of the palette it may
// stand on (the window, the base, the buttons and menus, their lighter bevels), as any mark that has to be seen.
constexpr QRgb kDisabledTextLight = 0x86868B;
constexpr QRgb kDisabledTextDark = 0x848489;

// The palette of a fixed look, light or dark.
QPalette fixedPalette(bool dark)
{
    QPalette palette;
    for (const RoleColors &entry : kRoleColors)
        setColor(palette, entry.role, QColor::fromRgb(dark ? entry.dark : entry.light));
    const QColor disabled = QColor::fromRgb(dark ? kDisabledTextDark : kDisabledTextLight);
    for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, disabled);
    return palette;
}

} // namespace app_palette_detail

void fadeWindowsFromSnapshots(int milliseconds)
{
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (!window->isVisible() || window->isMinimized())
            continue;
        auto *cover = new TextLabel(window);
        cover->setPixmap(window->grab());
        cover->setGeometry(window->rect());
        cover->setAttribute(Qt::WA_TransparentForMouseEvents);
        cover->show();
        cover->raise();
        auto *effect = new QGraphicsOpacityEffect(cover);
        cover->setGraphicsEffect(effect);
        auto *fade = new QPropertyAnimation(effect, "opacity", cover);
        fade->setDuration(milliseconds);
        fade->setStartValue(1.0);
        fade->setEndValue(0.0);
        fade->setEasingCurve(QEasingCurve::InOutQuad);
        QObject::connect(fade, &QPropertyAnimation::finished, cover, &QObject::deleteLater);
        fade->start();
    }
}

QPalette appPalette(ColorScheme scheme, const ColorTheme &theme, const QPalette &desktop)
{
    QPalette palette = desktop;
    if (scheme != ColorScheme::unknown)
        palette = app_palette_detail::fixedPalette(scheme == ColorScheme::dark);
    const bool desktopIsDark =
        desktop.color(QPalette::WindowText).lightness() > desktop.color(QPalette::Window).lightness();
    const ColorScheme resolvedScheme = scheme != ColorScheme::unknown ? scheme
                                       : desktopIsDark                ? ColorScheme::dark
                                                                      : ColorScheme::light;
    const QColor accent = dynamicColor(theme.brandL, theme.brandD).resolved(resolvedScheme);
    app_palette_detail::setColor(palette, QPalette::Highlight, accent);
    app_palette_detail::setColor(palette, QPalette::Link, accent);
    return palette;
}

void applyAppearanceMode(AppearanceMode mode, bool animated)
{
    if (animated)
        fadeWindowsFromSnapshots(350);
    ColorScheme scheme = ColorScheme::unknown;
    if (mode == AppearanceMode::light)
        scheme = ColorScheme::light;
    else if (mode == AppearanceMode::dark)
        scheme = ColorScheme::dark;
    // "system" follows the desktop's own palette, so it is read back first; the fixed looks replace every role
    // they draw with and need no second pass over every widget.
    if (scheme == ColorScheme::unknown)
        QApplication::setPalette(QPalette());
    QApplication::setPalette(appPalette(scheme, ThemeStore::shared().current(), QApplication::palette()));
    // Windows that carried a palette of their own follow the application's again.
    for (QWidget *window : QApplication::topLevelWidgets())
        window->setPalette(QPalette());
    Appearance::shared().refresh();
}

} // namespace pelko
