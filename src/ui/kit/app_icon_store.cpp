/*
 * Keeps two icon ids, the chosen one and the one in effect, in line with the settings and the
 * window icon. choose() records a wish and apply() carries it out. runAccountStep() moves the look
 * into the last user's own keys at sign-out and back at sign-in, then queues apply() if the two
 * ids still differ.
 */
#include "ui/kit/app_icon_store.h"

#include "core/settings.h"
#include "model/color_theme.h"
#include "ui/kit/appearance.h"
#include "ui/kit/theme_store.h"

#include <QFile>
#include <QGuiApplication>
#include <QIcon>

using namespace Qt::StringLiterals;

namespace pelko {

AppIconStore &AppIconStore::shared()
{
    static AppIconStore *instance = new AppIconStore(ThemeStore::shared());
    return *instance;
}

AppIconStore::AppIconStore(ThemeStore &themes, QObject *parent)
    : QObject(parent)
    , m_themes(themes)
{
    const Settings &settings = Settings::standard();
    // An id that names no icon is the default one.
    const std::optional<QString> current = settings.stringValue(kCurrentKey);
    m_currentID = AppIconChoice::choice(current.value_or(QString())).id;
    const std::optional<QString> chosen = settings.stringValue(kChosenKey);
    // With no stored choice, the chosen icon starts equal to the current one, so no switch is
    // pending.
    m_chosenID = chosen ? AppIconChoice::choice(*chosen).id : m_currentID;
    themes.setIconStore(this);
}

QString AppIconStore::keptThemeKey(const QString &userID)
{
    return u"look.theme."_s + userID;
}

QString AppIconStore::keptIconKey(const QString &userID)
{
    return u"look.icon."_s + userID;
}

QString AppIconStore::imagePath(const QString &imageName)
{
    return u":/appicons/"_s + imageName + u".svg"_s;
}

bool AppIconStore::choose(const AppIconChoice &choice)
{
    setChosenID(choice.id);
    Settings::standard().setString(kChosenKey, choice.id);
    return apply(choice);
}

bool AppIconStore::apply(const AppIconChoice &choice)
{
    // The flag is up while currentIDChanged is emitted, so a directly connected receiver that
    // calls back in gets false instead of nesting a second switch.
    if (m_switching)
        return false;
    setSwitching(true);
    setDockIcon(choice.id);
    Settings::standard().setString(kCurrentKey, choice.id);
    setCurrentID(choice.id);
    setSwitching(false);
    return true;
}

void AppIconStore::setDockIcon(const QString &id)
{
    QString imageName;
    // The dark look names an image for every id, the default included; in the light look the
    // default leaves the name empty.
    if (Appearance::currentColorScheme() == ColorScheme::dark)
        imageName = u"MacDockIcon-"_s + id + u"-Dark"_s;
    else if (id != ColorTheme::kDefaultId)
        imageName = u"MacDockIcon-"_s + id;
    m_imageName = imageName;
    // A name we ship no image for leaves the desktop entry's icon, as the default does.
    const QString path = imageName.isEmpty() ? QString() : imagePath(imageName);
    if (!path.isEmpty() && QFile::exists(path)) {
        QGuiApplication::setWindowIcon(QIcon(path));
        return;
    }
    // Cleared so that iconImageName() does not report an image that is not showing.
    m_imageName.clear();
    QGuiApplication::setWindowIcon(QIcon());
}

void AppIconStore::runAccountStep(const std::optional<QString> &userID)
{
    refreshDockIcon();
    // The flag keeps repeated account steps from connecting again, which would refresh the icon
    // several times per change.
    if (!m_observingAppearance) {
        m_observingAppearance = true;
        connect(&Appearance::shared(), &Appearance::colorSchemeChanged, this, &AppIconStore::refreshDockIcon,
                Qt::QueuedConnection);
    }
    if (userID) {
        // Stays stored after sign-out, when keepSignedOutLook() reads it to learn whose look to
        // keep.
        Settings::standard().setString(kLastUserKey, *userID);
        restoreKeptLook(*userID);
    } else {
        // Must come before the resets below, since it reads the theme and chosen icon they
        // overwrite.
        keepSignedOutLook();
        m_themes.resetToDefault();
        setChosenID(AppIconChoice::all().first().id);
        Settings::standard().setString(kChosenKey, m_chosenID);
    }
    m_themes.refreshCurrent();
    const AppIconChoice &target = AppIconChoice::choice(m_chosenID);
    if (target.id != m_currentID) {
        // The lambda holds its own copy of the choice because it runs after this method has
        // returned.
        QMetaObject::invokeMethod(this, [this, target] { apply(target); }, Qt::QueuedConnection);
    }
}

void AppIconStore::keepSignedOutLook()
{
    Settings &settings = Settings::standard();
    const std::optional<QString> lastUser = settings.stringValue(kLastUserKey);
    if (!lastUser || lastUser->isEmpty())
        return;
    // A signed-out step can run again once the look has been reset; returning here keeps those
    // defaults from overwriting the look already kept.
    if (m_themes.chosen().isDefault() && m_chosenID == ColorTheme::kDefaultId)
        return;
    Settings::WriteBatch batch(settings);
    settings.setString(keptThemeKey(*lastUser), m_themes.chosen().id);
    settings.setString(keptIconKey(*lastUser), m_chosenID);
}

void AppIconStore::restoreKeptLook(const QString &userID)
{
    Settings &settings = Settings::standard();
    const std::optional<QString> theme = settings.stringValue(keptThemeKey(userID));
    const std::optional<QString> icon = settings.stringValue(keptIconKey(userID));
    if (!theme && !icon)
        return;
    {
        // A kept look is used once: with its keys gone, a later step for the same user does not
        // undo newer choices.
        Settings::WriteBatch batch(settings);
        settings.remove(keptThemeKey(userID));
        settings.remove(keptIconKey(userID));
    }
    if (theme)
        m_themes.restoreChosen(ColorTheme::theme(*theme));
    if (icon) {
        setChosenID(AppIconChoice::choice(*icon).id);
        settings.setString(kChosenKey, m_chosenID);
    }
}

void AppIconStore::setCurrentID(const QString &id)
{
    if (id == m_currentID)
        return;
    // Stored before the signal, so a receiver that asks for the current id gets the new one.
    m_currentID = id;
    Q_EMIT currentIDChanged(id);
}

void AppIconStore::setChosenID(const QString &id)
{
    if (id == m_chosenID)
        return;
    m_chosenID = id;
    Q_EMIT chosenIDChanged(id);
}

void AppIconStore::setSwitching(bool switching)
{
    if (switching == m_switching)
        return;
    m_switching = switching;
    Q_EMIT switchingChanged(switching);
}

} // namespace pelko
