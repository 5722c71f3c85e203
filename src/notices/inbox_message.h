#pragma once
// One in-app message of the maker's server as the inbox holds it, read from the list reply's JSON.
#include "core/date.h"

#include <QJsonValue>
#include <QString>
#include <QUrl>
#include <optional>

namespace pelko {

struct InboxMessage {
    qint64 id = 0; // a larger id is a newer message
    QString kind;  // "plan" asks for a refresh of the account
    std::optional<QString> categoryLabel;
    std::optional<QString> senderType;
    std::optional<QString> senderAvatarURL; // absolute, or relative to the API root
    QString title;
    QString body; // light Markdown
    bool read = false;
    Date createdAt;

    // The record of `json`, or nothing when it is no object, a required key is absent or null, or a value has the
    // wrong JSON type ("id" a whole number, "read" a Boolean). Optional keys that are absent or null give none;
    // other keys are ignored. A "created_at" that is not an internet date-time with a zone reads as `now`.
    static std::optional<InboxMessage> fromJson(const QJsonValue &json, Date now);

    // Where the sender's picture may be loaded from: the address resolved against the maker's API base URL,
    // only when that base and the result are both https and the result's host is the base's host exactly.
    std::optional<QUrl> resolvedAvatarURL() const;
    static std::optional<QUrl> resolvedAvatarURL(const std::optional<QString> &avatar, const QUrl &apiBase);

    // Newest first: later `createdAt` first, the larger id first between equal dates.
    static bool isNewerThan(const InboxMessage &a, const InboxMessage &b);

    bool operator==(const InboxMessage &) const = default;
};

} // namespace pelko
