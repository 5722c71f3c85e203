#pragma once
// The application icon that follows the colour theme: which icon the user's look asks for, which one is in
// effect, the switch between them, and the account step that keeps theme and icon per account. Linux has no Dock:
// the icon in effect is the application's window icon, in the variant of the light or dark look; the default
// icon in the light look leaves the desktop entry's own icon. Desktops that take window icons from the desktop
// entry only (GNOME on Wayland) do not show the run-time icon; the store behaves the same there.
#include "model/app_icon_choice.h"

#include <QLatin1StringView>
#include <QObject>
#include <QString>
#include <optional>

namespace pelko {

class ThemeStore;

class AppIconStore : public QObject
{
    Q_OBJECT
public:
    static constexpr QLatin1StringView kCurrentKey{"appIcon.choice"};
    static constexpr QLatin1StringView kChosenKey{"appIcon.chosen"};
    static constexpr QLatin1StringView kLastUserKey{"look.lastUserID"};

    // Starts from the standard settings and registers itself with `themes`, whose choices take the icon along.
    explicit AppIconStore(ThemeStore &themes, QObject *parent = nullptr);
    // Main thread; made on first use, with the shared theme store.
    static AppIconStore &shared();

    // "look.theme.<id>" and "look.icon.<id>": a signed-out user's kept look.
    static QString keptThemeKey(const QString &userID);
    static QString keptIconKey(const QString &userID);
    // The resource of an icon image ("MacDockIcon-<id>" or "MacDockIcon-<id>-Dark").
    static QString imagePath(const QString &imageName);

    const QString &currentID() const { return m_currentID; }
    const QString &chosenID() const { return m_chosenID; }
    bool switching() const { return m_switching; }
    const AppIconChoice &current() const { return AppIconChoice::choice(m_currentID); }
    // The image last set as the window icon; empty while the desktop entry's icon shows.
    const QString &iconImageName() const { return m_imageName; }

    // Records the choice and switches to it; false when another switch was running (the choice stays and the
    // next account step catches up).
    bool choose(const AppIconChoice &choice);
    // Switches the icon in effect; false, changing nothing, when another switch is running.
    bool apply(const AppIconChoice &choice);
    // Shows the icon of `id` in the variant of the look in effect.
    void setDockIcon(const QString &id);
    void refreshDockIcon() { setDockIcon(m_currentID); }

    // Puts theme and icon in line with the signed-in user (none when nobody is): run when the main window's
    // content is first shown and whenever the user's id changes. Switches it starts run in a later turn.
    void runAccountStep(const std::optional<QString> &userID);

Q_SIGNALS:
    void currentIDChanged(const QString &id);
    void chosenIDChanged(const QString &id);
    void switchingChanged(bool switching);

private:
    void setCurrentID(const QString &id);
    void setChosenID(const QString &id);
    void setSwitching(bool switching);
    void keepSignedOutLook();
    void restoreKeptLook(const QString &userID);

    ThemeStore &m_themes;
    QString m_currentID;
    QString m_chosenID;
    QString m_imageName;
    bool m_switching = false;
    bool m_observingAppearance = false;
};

} // namespace pelko
