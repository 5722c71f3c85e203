/*
 * Builds an inbox message from one JSON value, resolves the address of its sender's picture and
 * says which of two messages comes first. Reading is all or nothing: a half-read message never
 * leaves fromJson.
 */
#include "notices/inbox_message.h"

#include "account/account_json_reader.h"
#include "core/internet_date.h"
#include "platform/api_base_url.h"

using namespace Qt::StringLiterals;

namespace pelko {

std::optional<InboxMessage> InboxMessage::fromJson(const QJsonValue &json, Date now)
{
    AccountJsonReader reader(json, AccountDateRule::reply);
    InboxMessage message;
    message.id = reader.requiredInteger(u"id"_s);
    message.kind = reader.requiredText(u"kind"_s);
    message.categoryLabel = reader.optionalText(u"category_label"_s);
    message.senderType = reader.optionalText(u"sender_type"_s);
    message.senderAvatarURL = reader.optionalText(u"sender_avatar_url"_s);
    message.title = reader.requiredText(u"title"_s);
    message.body = reader.requiredText(u"body"_s);
    message.read = reader.requiredBool(u"read"_s);
    // A date in another form still gives a message, dated now; only a missing or non-text value fails.
    const QString created = reader.requiredText(u"created_at"_s);
    message.createdAt = parseInternetDateTime(created).value_or(now);
    // The reader gathers failures, so one check covers all fields and has to stay behind the last
    // read.
    if (!reader.ok())
        return std::nullopt;
    return message;
}

std::optional<QUrl> InboxMessage::resolvedAvatarURL() const
{
    const auto base = apiBaseURL();
    if (!base)
        return std::nullopt;
    return resolvedAvatarURL(senderAvatarURL, *base);
}

std::optional<QUrl> InboxMessage::resolvedAvatarURL(const std::optional<QString> &avatar, const QUrl &apiBase)
{
    if (!avatar || apiBase.scheme() != u"https"_s)
        return std::nullopt;
    const QUrl reference(*avatar, QUrl::StrictMode);
    if (!reference.isValid())
        return std::nullopt;
    const QUrl resolved = apiBase.resolved(reference);
    // Checked after resolving, because a reference can bring its own scheme or host: one that
    // starts with two slashes takes https from the base but keeps its own host, and is refused
    // here.
    if (!resolved.isValid() || resolved.scheme() != u"https"_s || resolved.host() != apiBase.host())
        return std::nullopt;
    return resolved;
}

// Equal date and id give false both ways, as std::stable_sort needs of its comparison.
bool InboxMessage::isNewerThan(const InboxMessage &a, const InboxMessage &b)
{
    if (a.createdAt != b.createdAt)
        return a.createdAt.timeIntervalSinceReferenceDate() > b.createdAt.timeIntervalSinceReferenceDate();
    return a.id > b.id;
}

} // namespace pelko
