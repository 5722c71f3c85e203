#pragma once
// The process-wide notification centre: a store posts a named notification, any listener connects to posted()
// and picks the names it cares about. Names keep the "pelko." form the rest of the system knows them by.
#include <QObject>
#include <QVariantMap>

namespace pelko {

inline constexpr auto kLanguageChangedNotification = "pelko.languageChanged";
// Posted when a failed request may mean the account changed (the live client, the model gateway); the shell then
// refreshes the signed-in user.
inline constexpr auto kAccountCheckNotification = "pelko.accountCheck";

class NotificationHub : public QObject
{
    Q_OBJECT
public:
    static NotificationHub &shared();

    // Emits posted() on the hub's thread (the main thread); safe to call from any thread.
    void post(const QString &name, const QVariantMap &userInfo = {});

Q_SIGNALS:
    void posted(const QString &name, const QVariantMap &userInfo);
};

} // namespace pelko
