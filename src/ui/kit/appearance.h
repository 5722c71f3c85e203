#pragma once
// Whether the application draws light or dark: the user's "app.appearance" choice, and for "system" the desktop's
// look. Qt 6.4 has no colour-scheme hint, so the desktop's look is judged from the application palette; this is
// the one place that knows how. Views repaint on colorsChanged(), which also fires when the theme changes.
#include "ui/kit/adaptive_color.h"

#include <QObject>

class QWidget;

namespace pelko {

class Appearance : public QObject
{
    Q_OBJECT
public:
    // Main thread; made on first use, which the application does at start-up.
    static Appearance &shared();

    ColorScheme colorScheme() const { return m_scheme; }
    // The shared instance's look, from any thread; light (the stored default) until that instance exists.
    static ColorScheme currentColorScheme();
    // Dark when the palette's window text is lighter than its window; unknown without a GUI application.
    static ColorScheme desktopColorScheme();

    // Reads the choice and the desktop's look again; the choice is followed by itself while the standard settings
    // store that existed at creation stays in place.
    void refresh();

Q_SIGNALS:
    void colorSchemeChanged(pelko::ColorScheme scheme);
    // The look or the colour theme changed: whatever was drawn with adaptive or themed colours is stale.
    void colorsChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    Appearance();
    ColorScheme m_scheme = ColorScheme::light;
};

// Schedules a repaint of `widget` whenever the colours change, for as long as it lives.
void repaintOnColorChange(QWidget *widget);

} // namespace pelko
