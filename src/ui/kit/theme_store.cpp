/*
 * Keeps the chosen theme apart from the one in effect and moves the first into the second. A
 * change sets the choice, writes it to the settings and then calls refreshCurrent(), which swaps
 * the theme and notifies. choose() and applyRemote() share adopt() for this, while
 * resetToDefault() goes through restoreChosen(). An icon that goes along is asked for last, in a
 * queued call.
 */
#include "ui/kit/theme_store.h"

#include "core/clock.h"
#include "core/notification_hub.h"
#include "core/settings.h"
#include "model/app_icon_choice.h"
#include "ui/kit/app_icon_store.h"
#include "ui/kit/app_palette.h"
#include "ui/kit/dynamic_color.h"

namespace pelko {

ThemeStore &ThemeStore::shared()
{
    // Never deleted, so code that runs during static destruction can still reach the store.
    static ThemeStore *instance = new ThemeStore;
    return *instance;
}

ThemeStore::ThemeStore(QObject *parent)
    : QObject(parent)
{
    Settings &settings = Settings::standard();
    const std::optional<QString> id = settings.stringValue(kChoiceKey);
    m_chosen = ColorTheme::theme(id ? std::optional<QStringView>(*id) : std::nullopt);
    // A missing, zero or negative time counts as none, and m_chosenAt stays empty.
    if (const std::optional<double> seconds = settings.doubleValue(kChosenAtKey); seconds && *seconds > 0)
        m_chosenAt = Date::fromUnixSeconds(*seconds);
    m_current = m_chosen;
}

void ThemeStore::setIconStore(AppIconStore *icons)
{
    m_icons = icons;
}

void ThemeStore::choose(const ColorTheme &theme, bool alsoIcon)
{
    // One clock reading serves both the stored time and the sync notice, so the two agree.
    const Date now = Clock::shared().now();
    adopt(theme, now);
    if (m_notice)
        m_notice({QString(kSyncItemKey)}, now, true, false);
    if (alsoIcon && m_icons && m_icons->chosenID() != theme.id)
        followWithIcon(theme);
}

void ThemeStore::adopt(const ColorTheme &theme, Date at)
{
    setChosen(theme);
    setChosenAt(at);
    {
        Settings &settings = Settings::standard();
        Settings::WriteBatch batch(settings);
        settings.setString(kChoiceKey, theme.id);
        settings.setDouble(kChosenAtKey, at.timeIntervalSince1970());
    }
    refreshCurrent();
}

void ThemeStore::applyRemote(const QString &themeID, std::optional<Date> modifiedAt)
{
    const ColorTheme &theme = ColorTheme::theme(themeID);
    // Must be read before adopt() replaces m_chosen, as it compares the icon with the old theme.
    // An icon chosen separately stays.
    const bool iconFollowsTheme = m_icons && m_icons->chosenID() == m_chosen.id;
    adopt(theme, modifiedAt.value_or(Clock::shared().now()));
    if (iconFollowsTheme && m_icons->chosenID() != theme.id)
        followWithIcon(theme);
}

void ThemeStore::resetToDefault()
{
    // restoreChosen() leaves the time alone, so it is cleared here, from the settings and from
    // memory.
    Settings::standard().remove(kChosenAtKey);
    setChosenAt(std::nullopt);
    restoreChosen(ColorTheme::theme(std::nullopt));
}

void ThemeStore::restoreChosen(const ColorTheme &theme)
{
    setChosen(theme);
    Settings::standard().setString(kChoiceKey, theme.id);
    refreshCurrent();
}

void ThemeStore::refreshCurrent()
{
    if (m_chosen.id == m_current.id)
        return;
    // Pairs of the old theme will not be asked for again.
    clearDynamicColorCache();
    // Each window's old look fades out over the new one.
    fadeWindowsFromSnapshots(kFadeMilliseconds);
    // Comes after the snapshots, which need the old look, and before the signals, whose listeners
    // read current().
    m_current = m_chosen;
    Q_EMIT currentChanged(m_current);
    NotificationHub::shared().post(QString::fromLatin1(kThemeChangedNotification));
}

void ThemeStore::setChosen(const ColorTheme &theme)
{
    const bool changes = theme.id != m_chosen.id;
    m_chosen = theme;
    // Listeners run while current() still returns the old theme, because the callers refresh it
    // afterwards.
    if (changes)
        Q_EMIT chosenChanged(m_chosen);
}

void ThemeStore::setChosenAt(std::optional<Date> at)
{
    if (at == m_chosenAt)
        return;
    m_chosenAt = at;
    Q_EMIT chosenAtChanged();
}

// Callers check m_icons first. The id is copied because `theme` may be gone when the lambda runs.
void ThemeStore::followWithIcon(const ColorTheme &theme)
{
    // The icon switches after the theme, once this turn of the event loop is over.
    QMetaObject::invokeMethod(
        m_icons.data(), [icons = m_icons, id = theme.id] {
            if (icons)
                icons->choose(AppIconChoice::choice(id));
        },
        Qt::QueuedConnection);
}

AdaptiveColor ThemeStore::cardStrokeColor() const
{
    if (m_current.isDefault())
        return AdaptiveColor(QColor::fromRgbF(0, 0, 0, 0.07f), QColor::fromRgbF(1, 1, 1, 0.14f));
    const AdaptiveColor opaque = AdaptiveColor::fromValues(m_current.brandL, m_current.glowColor());
    return AdaptiveColor(opaque.withOpacity(0.20).light(), opaque.withOpacity(0.55).dark());
}

AdaptiveColor ThemeStore::cardGlowColor() const
{
    const QColor clear = QColor::fromRgbF(0, 0, 0, 0);
    if (m_current.isDefault())
        return AdaptiveColor::fixed(clear);
    // The 0 only fills the light slot; just the dark half is used.
    return AdaptiveColor(clear, AdaptiveColor::fromValues(0, m_current.glowColor()).withOpacity(0.26).dark());
}

} // namespace pelko
