#include "account/account_session.h"

#include "core/internet_date.h"
#include "core/stored_json.h"
#include "platform/keychain_store.h"

#include <QJsonDocument>
#include <QJsonObject>

using namespace Qt::StringLiterals;

namespace pelko {

AccountDecoding<AccountSession> AccountSession::fromJson(const QJsonObject &object, AccountDateRule rule)
{
    AccountJsonReader reader(object, rule);
    AccountSession session;
    session.user = reader.requiredRecord<AccountUser>(
        u"user"_s, [](const QJsonObject &user, AccountDateRule dates) { return AccountUser::fromJson(user, dates); });
    session.restored = reader.optionalBool(u"restored"_s);
    session.sessionToken = reader.requiredText(u"session_token"_s);
    session.expiresAt = reader.optionalDate(u"expires_at"_s);
    return reader.finish(std::move(session));
}

QByteArray AccountSession::toStoredJson() const
{
    JsonObject object;
    object.insert(u"user"_s, user.toJson());
    object.insertIf(u"restored"_s, restored);
    object.insert(u"session_token"_s, sessionToken);
    if (expiresAt)
        object.insert(u"expires_at"_s, internetDateTimeText(*expiresAt));
    // Only text, Booleans and whole-second dates go in, so the writer always has an answer.
    return writeJson(object).value_or(QByteArray());
}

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
