#pragma once
// The signed-in account of this device: made once by the scene with the address of the maker's API, it starts
// from the session saved in key storage. Main thread only.
#include "account/account_user.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QUrl>
#include <optional>

namespace pelko {

class AccountStore : public QObject
{
    Q_OBJECT
public:
    explicit AccountStore(QUrl baseURL);

    const QUrl &baseURL() const { return m_baseURL; }
    const std::optional<AccountUser> &user() const { return m_user; }
    bool isSignedIn() const { return m_user.has_value(); }

    // Reloads the saved session and, with one, the current user; without a session it returns at once.
    // Failures are absorbed here.
    QCoro::Task<> refreshUser();
    // The server says a session was replaced by a sign-in elsewhere: ends the current session when `token` is
    // its token or no token is known; nothing when nobody is signed in or the token is another session's.
    void handleSessionReplaced(const std::optional<QString> &token);

Q_SIGNALS:
    void userChanged();

private:
    void setUser(std::optional<AccountUser> user);

    QUrl m_baseURL;
    std::optional<AccountUser> m_user;
    std::optional<QString> m_token;
};

} // namespace pelko
