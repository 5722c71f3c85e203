#pragma once
// The colour theme the user chose and the one in effect. Every themed colour reads `current`; views repaint on
// currentChanged() (or Appearance::colorsChanged()), and views that keep colours of their own re-apply them on
// the "pelkoThemeChanged" notification. The choice is kept in the standard settings, travels to the user's other
// devices as the "preference/appearance" sync item, and normally takes the application icon along.
#include "core/date.h"
#include "model/color_theme.h"
#include "ui/kit/adaptive_color.h"

#include <QLatin1StringView>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <optional>

namespace pelko {

class AppIconStore;

inline constexpr auto kThemeChangedNotification = "pelkoThemeChanged";

class ThemeStore : public QObject
{
    Q_OBJECT
public:
    static constexpr QLatin1StringView kChoiceKey{"theme.choice"};
    static constexpr QLatin1StringView kChosenAtKey{"theme.chosenAt"};
    // The sync engine's change key of the synced choice.
    static constexpr QLatin1StringView kSyncItemKey{"preference/appearance"};
    // The cross-fade of the windows when the theme in effect changes.
    static constexpr int kFadeMilliseconds = 350;

    // Tells the sync engine that items changed at a time; the app shell hands it in, since the store sits below
    // the services.
    using ChangeNotice = std::function<void(const QStringList &itemKeys, Date at, bool scheduleRun, bool urgent)>;

    // Starts from what the standard settings hold; nothing is announced. The application uses the one shared()
    // store; a test may make its own.
    explicit ThemeStore(QObject *parent = nullptr);
    // Main thread; made on first use.
    static ThemeStore &shared();

    void setChangeNotice(ChangeNotice notice) { m_notice = std::move(notice); }
    // The icon store a choice takes along; it registers itself when it is made.
    void setIconStore(AppIconStore *icons);

    const ColorTheme &current() const { return m_current; }
    const ColorTheme &chosen() const { return m_chosen; }
    std::optional<Date> chosenAt() const { return m_chosenAt; }

    // The user's choice, made now: stored, put in effect and noted for sync. With `alsoIcon`, the icon of the
    // theme follows in a later turn of the event loop unless it is already the chosen one.
    void choose(const ColorTheme &theme, bool alsoIcon);
    // Makes `theme` the choice, made at `at`, stores it and puts it in effect.
    void adopt(const ColorTheme &theme, Date at);
    // A choice synced from another device, made at `modifiedAt` (now when the item carries no time). An icon that
    // followed the old theme follows the new one. No sync change is noted: the sync engine records what it applied.
    void applyRemote(const QString &themeID, std::optional<Date> modifiedAt);
    // Back to the default theme, with no time of choice (nobody signed in).
    void resetToDefault();
    // A signed-in user's kept look: the choice and its key change, its time stays, no sync change is noted.
    void restoreChosen(const ColorTheme &theme);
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
    void chosenAtChanged();

private:
    void setChosen(const ColorTheme &theme);
    void setChosenAt(std::optional<Date> at);
    // Asks the icon store, in a later turn, for the icon of `theme`.
    void followWithIcon(const ColorTheme &theme);

    ColorTheme m_current;
    ColorTheme m_chosen;
    std::optional<Date> m_chosenAt;
    ChangeNotice m_notice;
    QPointer<AppIconStore> m_icons;
};

} // namespace pelko
