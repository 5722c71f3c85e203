/*
 * Stores a chat thread as JSON, reads it back and hashes it, leaving the content of each message
 * to ChatTurn.
 */
#include "model/chat_conversation.h"

#include "model/stored_object_reader.h"
#include "model/value_hasher.h"

using namespace Qt::StringLiterals;

namespace pelko {

namespace chat_conversation_detail {

const QString kId = u"id"_s;
const QString kCreatedAt = u"createdAt"_s;
const QString kTurns = u"turns"_s;

} // namespace

JsonObject ChatConversation::toJson(JsonDateCoding dates) const
{
    // The date coding is handed on to the turns, so the thread and its messages are written alike.
    return JsonObject{
        {chat_conversation_detail::kId, uuidText(id)},
        {chat_conversation_detail::kCreatedAt, dates.write(createdAt)},
        {chat_conversation_detail::kTurns, storedArray(turns, dates)},
    };
}

std::optional<ChatConversation> ChatConversation::fromJson(const QJsonValue &value)
{
    StoredObjectReader reader(value);
    // Starts with a random id and the current time; the final check keeps these defaults from
    // passing for stored values.
    ChatConversation conversation;
    conversation.id = reader.uuid(chat_conversation_detail::kId);
    conversation.createdAt = reader.date(chat_conversation_detail::kCreatedAt);
    conversation.turns = reader.list<ChatTurn>(chat_conversation_detail::kTurns);
    if (!reader.ok())
        return std::nullopt;
    return conversation;
}

size_t qHash(const ChatConversation &conversation, size_t seed)
{
    ValueHasher hasher(seed);
    hasher.add(conversation.id).add(conversation.createdAt);
    // Turns are hashed without the seed, which already entered through the hasher. Equal threads
    // hold equal turns in the same order, so they hash alike.
    for (const ChatTurn &turn : conversation.turns)
        hasher.add(qHash(turn));
    return hasher.result();
}

} // namespace pelko
