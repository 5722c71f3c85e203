#pragma once
// The signed-in session as saved in key storage under "account.session": JSON text whose "session_token" is the
// bearer token of the maker's API and whose "user" is the signed-in user's record.
#include "account/account_user.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <optional>

namespace pelko {

class AccountSession
{
public:
    QString sessionToken; // a secret: it goes into key storage and the Authorization header, nowhere else
    std::optional<Date> expiresAt;
    AccountUser user;
    std::optional<bool> restored; // this sign-in brought back an account that was waiting for deletion

    // A sign-in reply (AccountDateRule::reply) or the stored form (AccountDateRule::stored).
    static AccountDecoding<AccountSession> fromJson(const QJsonObject &object, AccountDateRule rule);
    // The stored form: absent optionals left out, dates in whole seconds, through the stored JSON writer.
    QByteArray toStoredJson() const;

    struct Stored {
        QString token; // may be empty
        QJsonObject user;
    };
    // The saved session's token and user record, read from key storage at each call; nothing when none is saved
    // or it is not a session. When key storage has none, the copy kept for this process stands in. Any thread.
    static std::optional<Stored> stored();
    // The text saved under "account.session", else the copy kept for this process.
    static std::optional<QByteArray> storedText();

    // The token of the saved session, read at each call; nothing when no session is saved, it does not decode,
    // or its token is empty (so no caller ever sends an empty bearer token). Any thread.
    static std::optional<QString> storedToken();
    // The id of the saved session's user, read at each call, also when its token is empty; nothing without a saved
    // session or with an empty id. Any thread.
    static std::optional<QString> storedUserID();

    // Where no Secret Service runs (minimal desktops, remote sessions) the session cannot be saved. It is then kept
    // here, for this process only and never in a file, so the signed-in user's other clients work until the app
    // quits. Saving to key storage or signing out forgets it.
    static void keepForThisProcess(const QByteArray &storedJson);
    static void forgetProcessCopy();
};

} // namespace pelko
