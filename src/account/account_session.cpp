#include "account/account_session.h"

#include "core/internet_date.h"
#include "core/stored_json.h"
#include "platform/keychain_store.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>

using namespace Qt::StringLiterals;

namespace pelko {

namespace account_session_detail {

// The session that key storage could not take, shared by every thread of the process.
class ProcessCopy
{
public:
    QByteArray read() const
    {
        QMutexLocker locker(&m_lock);
        return m_json;
    }
    void write(const QByteArray &json)
    {
        QMutexLocker locker(&m_lock);
        m_json = json;
    }

private:
    mutable QMutex m_lock;
    QByteArray m_json;
};

ProcessCopy &processCopy()
{
    static ProcessCopy copy;
    return copy;
}

} // namespace account_session_detail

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
    // Read leniently: every reader of the token needs only these two keys, and a session another build of the
    // application wrote stays usable for them.
    const auto read = [](const QByteArray &text) -> std::optional<Stored> {
        const QJsonDocument document = QJsonDocument::fromJson(text);
        const QJsonObject session = document.object();
        const QJsonValue token = session.value(QLatin1String("session_token"));
        if (!document.isObject() || !token.isString() || !session.value(QLatin1String("user")).isObject())
            return std::nullopt;
        return Stored{token.toString(), session.value(QLatin1String("user")).toObject()};
    };
    const auto text = storedText();
    return text ? read(*text) : std::nullopt;
}

std::optional<QByteArray> AccountSession::storedText()
{
    if (const auto text = KeychainStore::read(KeychainStore::Key::accountSession))
        return text->toUtf8();
    QByteArray copy = account_session_detail::processCopy().read();
    return copy.isEmpty() ? std::nullopt : std::optional(std::move(copy));
}

std::optional<QString> AccountSession::storedToken()
{
    const auto session = stored();
    if (!session || session->token.isEmpty())
        return std::nullopt;
    return session->token;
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

void AccountSession::keepForThisProcess(const QByteArray &storedJson)
{
    account_session_detail::processCopy().write(storedJson);
}

void AccountSession::forgetProcessCopy()
{
    account_session_detail::processCopy().write({});
}

} // namespace pelko
