#include "account/account_session.h"

#include "platform/keychain_store.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace pelko {

std::optional<AccountSession::Stored> AccountSession::stored()
{
    const auto text = KeychainStore::read(KeychainStore::Key::accountSession);
    if (!text)
        return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(text->toUtf8());
    const QJsonObject session = document.object();
    // Both are required of a saved session; without either it does not decode.
    const QJsonValue token = session.value(QLatin1String("session_token"));
    if (!document.isObject() || !token.isString() || !session.value(QLatin1String("user")).isObject())
        return std::nullopt;
    const QString sessionToken = token.toString();
    if (sessionToken.isEmpty())
        return std::nullopt;
    return Stored{sessionToken, session.value(QLatin1String("user")).toObject()};
}

std::optional<QString> AccountSession::storedToken()
{
    const auto session = stored();
    return session ? std::optional(session->token) : std::nullopt;
}

std::optional<QString> AccountSession::storedUserID()
{
    const auto session = stored();
    if (!session)
        return std::nullopt;
    // A number is an id too: the user record is the server's, and its id type is not ours to insist on.
    const QString id = session->user.value(QLatin1String("id")).toVariant().toString();
    return id.isEmpty() ? std::nullopt : std::optional(id);
}

} // namespace pelko
