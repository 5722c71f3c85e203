/*
 * Keeps the light or dark look in step with the stored choice and the desktop palette. A settings
 * change or a palette event leads to refresh, which works out the scheme again and signals only
 * when it differs. The result is held twice: in a member for the instance's own comparisons and in
 * an atomic that other threads can read. A theme change skips that path and is passed straight on
 * as colorsChanged.
 */
#include "ui/kit/appearance.h"

#include "core/settings.h"
#include "model/appearance_mode.h"
#include "ui/kit/theme_store.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPalette>
#include <QWidget>
#include <atomic>

namespace pelko {
namespace appearance_detail {

std::atomic<ColorScheme> &current()
{
    // Lives outside the Appearance object so that reading it neither creates the instance nor
    // needs it.
    static std::atomic<ColorScheme> scheme{ColorScheme::light};
    return scheme;
}

ColorScheme schemeFor(AppearanceMode mode)
{
    switch (mode.value()) {
    case AppearanceMode::light: return ColorScheme::light;
    case AppearanceMode::dark: return ColorScheme::dark;
    case AppearanceMode::system: return Appearance::desktopColorScheme();
    }
    Q_UNREACHABLE();
    return ColorScheme::light;
}

} // namespace appearance_detail

Appearance &Appearance::shared()
{
    static Appearance *instance = new Appearance;
    return *instance;
}

Appearance::Appearance()
{
    connect(&Settings::standard(), &Settings::valueChanged, this, [this](const QString &key) {
        if (key == AppearanceMode::kDefaultsKey)
            refresh();
    });
    connect(&ThemeStore::shared(), &ThemeStore::currentChanged, this, &Appearance::colorsChanged);
    // Palette changes reach the application object as an event; the signal for them is deprecated.
    if (QCoreApplication::instance())
        QCoreApplication::instance()->installEventFilter(this);
    m_scheme = appearance_detail::schemeFor(AppearanceMode::stored());
    appearance_detail::current().store(m_scheme);
}

ColorScheme Appearance::currentColorScheme()
{
    // Relaxed order is enough because the value stands alone: no other data is published through
    // it.
    return appearance_detail::current().load(std::memory_order_relaxed);
}

ColorScheme Appearance::desktopColorScheme()
{
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return ColorScheme::unknown;
    const QPalette palette = QGuiApplication::palette();
    // Text of lightness 230 on a window of 40 means dark; equal values count as light.
    return palette.color(QPalette::WindowText).lightness() > palette.color(QPalette::Window).lightness()
               ? ColorScheme::dark
               : ColorScheme::light;
}

void Appearance::refresh()
{
    const ColorScheme scheme = appearance_detail::schemeFor(AppearanceMode::stored());
    if (scheme == m_scheme)
        return;
    // Both copies are updated before the signals, so a slot that repaints or calls
    // currentColorScheme gets the new look. A palette change that stays on the same side, light or
    // dark, has already returned above.
    m_scheme = scheme;
    appearance_detail::current().store(scheme);
    Q_EMIT colorSchemeChanged(scheme);
    Q_EMIT colorsChanged();
}

bool Appearance::eventFilter(QObject *watched, QEvent *event)
{
    // An application-wide filter also sees other objects' events, hence the check of the receiver.
    if (event->type() == QEvent::ApplicationPaletteChange && watched == QCoreApplication::instance())
        refresh();
    return QObject::eventFilter(watched, event);
}

void repaintOnColorChange(QWidget *widget)
{
    // The widget is the connection's context, so Qt drops the connection when the widget is
    // destroyed and the captured pointer is not used afterwards.
    QObject::connect(&Appearance::shared(), &Appearance::colorsChanged, widget, [widget] { widget->update(); });
}

} // namespace pelko
