#include "ui/kit/theme_store.h"

#include "core/notification_hub.h"
#include "core/settings.h"
#include "ui/kit/dynamic_color.h"

namespace pelko {

ThemeStore &ThemeStore::shared()
{
    static ThemeStore *instance = new ThemeStore;
    return *instance;
}

ThemeStore::ThemeStore(QObject *parent)
    : QObject(parent)
{
    Settings &settings = Settings::standard();
    const std::optional<QString> id = settings.stringValue(kChoiceKey);
    m_chosen = ColorTheme::theme(id ? std::optional<QStringView>(*id) : std::nullopt);
    if (const std::optional<double> seconds = settings.doubleValue(kChosenAtKey); seconds && *seconds > 0)
        m_chosenAt = Date::fromUnixSeconds(*seconds);
    m_current = m_chosen;
}

void ThemeStore::adopt(const ColorTheme &theme, Date at)
{
    const bool chosenChanges = theme.id != m_chosen.id;
    m_chosen = theme;
    m_chosenAt = at;
    Settings &settings = Settings::standard();
    settings.setString(kChoiceKey, theme.id);
    settings.setDouble(kChosenAtKey, at.timeIntervalSince1970());
    if (chosenChanges)
        Q_EMIT chosenChanged(m_chosen);
    refreshCurrent();
}

void ThemeStore::refreshCurrent()
{
    if (m_chosen.id == m_current.id)
        return;
    // Pairs of the old theme will not be asked for again.
    clearDynamicColorCache();
    m_current = m_chosen;
    Q_EMIT currentChanged(m_current);
    NotificationHub::shared().post(QString::fromLatin1(kThemeChangedNotification));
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
    return AdaptiveColor(clear, AdaptiveColor::fromValues(0, m_current.glowColor()).withOpacity(0.26).dark());
}

} // namespace pelko
