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
        QString token;
        QJsonObject user;
    };
    // The saved session, read from key storage at each call; nothing when none is saved, it does not decode, or
    // its token is empty. Any thread.
    static std::optional<Stored> stored();

    // The token of the saved session, read from key storage at each call; nothing when no session is saved, it
    // does not decode, or its token is empty (so no caller ever sends an empty bearer token). Any thread.
    static std::optional<QString> storedToken();
    // The id of the saved session's user, read from key storage at each call; nothing without a saved session or
    // with an empty id. Any thread.
    static std::optional<QString> storedUserID();
};

} // namespace pelko
