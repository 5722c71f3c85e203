#pragma once
// The colour theme the user chose and the one in effect. Every themed colour reads `current`; views repaint on
// currentChanged() (or Appearance::colorsChanged()), and views that keep colours of their own re-apply them on
// the "pelkoThemeChanged" notification. The choice is kept in the standard settings.
#include "core/date.h"
#include "model/color_theme.h"
#include "ui/kit/adaptive_color.h"

#include <QLatin1StringView>
#include <QObject>
#include <optional>

namespace pelko {

inline constexpr auto kThemeChangedNotification = "pelkoThemeChanged";

class ThemeStore : public QObject
{
    Q_OBJECT
public:
    static constexpr QLatin1StringView kChoiceKey{"theme.choice"};
    static constexpr QLatin1StringView kChosenAtKey{"theme.chosenAt"};

    // Starts from what the standard settings hold. The application uses the one shared() store; a test may make
    // its own.
    explicit ThemeStore(QObject *parent = nullptr);
    // Main thread; made on first use.
    static ThemeStore &shared();

    const ColorTheme &current() const { return m_current; }
    const ColorTheme &chosen() const { return m_chosen; }
    std::optional<Date> chosenAt() const { return m_chosenAt; }

    // Makes `theme` the choice, made at `at`, stores it and puts it in effect.
    void adopt(const ColorTheme &theme, Date at);
    // Puts the choice in effect. A theme with the id already in effect changes nothing and notifies nobody.
    void refreshCurrent();

    // The edge of cards in the current theme, made anew on each call.
    AdaptiveColor cardStrokeColor() const;
    // The glow (a shadow) around cards in the current theme: only other themes than the default glow, and only
    // in the dark look. Made anew on each call.
    AdaptiveColor cardGlowColor() const;

Q_SIGNALS:
    void currentChanged(const pelko::ColorTheme &current);
    void chosenChanged(const pelko::ColorTheme &chosen);

private:
    ColorTheme m_current;
    ColorTheme m_chosen;
    std::optional<Date> m_chosenAt;
};

} // namespace pelko
