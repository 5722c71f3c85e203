/*
 * Converts a chat message to a JSON object and back.
 */
#include "ai/chat_message.h"

#include <QJsonValue>

using namespace Qt::StringLiterals;

namespace pelko {

QJsonObject ChatMessage::toJson() const
{
    return QJsonObject{{u"role"_s, role}, {u"content"_s, content}};
}

std::optional<ChatMessage> ChatMessage::fromJson(const QJsonObject &object)
{
    const QJsonValue role = object.value(u"role"_s);
    const QJsonValue content = object.value(u"content"_s);
    // A missing key gives an undefined value, which fails this test just as a number does. Empty
    // strings pass, and the role may be any text.
    if (!role.isString() || !content.isString())
        return std::nullopt;
    return ChatMessage{role.toString(), content.toString()};
}

} // namespace pelko
