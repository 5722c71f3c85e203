/*
 * Stores a single chat message as JSON, reads it back and hashes it. Writer and reader share the
 * key constants, and the reader gathers failures until one check decides whether the message is
 * returned.
 */
#include "model/chat_turn.h"

#include "model/stored_object_reader.h"
#include "model/value_hasher.h"

using namespace Qt::StringLiterals;

namespace pelko {

namespace chat_turn_detail {

const QString kId = u"id"_s;
const QString kRole = u"role"_s;
const QString kContent = u"content"_s;
const QString kCreatedAt = u"createdAt"_s;
const QString kError = u"error"_s;
const QString kTranscriptEnd = u"transcriptEnd"_s;
const QString kQuote = u"quote"_s;
const QString kQuoteStart = u"quoteStart"_s;
const QString kRating = u"rating"_s;

} // namespace

JsonObject ChatTurn::toJson(JsonDateCoding dates) const
{
    JsonObject object{
        {chat_turn_detail::kId, uuidText(id)},
        {chat_turn_detail::kRole, role.toRaw()},
        {chat_turn_detail::kContent, content},
        {chat_turn_detail::kCreatedAt, dates.write(createdAt)},
    };
    // The required members are already in place; from here on a key is written only when its
    // optional holds a value, so a plain question carries just the four keys above.
    object.insertIf(chat_turn_detail::kError, error);
    object.insertIf(chat_turn_detail::kTranscriptEnd, transcriptEnd);
    object.insertIf(chat_turn_detail::kQuote, quote);
    object.insertIf(chat_turn_detail::kQuoteStart, quoteStart);
    object.insertIf(chat_turn_detail::kRating, rating);
    return object;
}

std::optional<ChatTurn> ChatTurn::fromJson(const QJsonValue &value)
{
    StoredObjectReader reader(value);
    ChatTurn turn;
    turn.id = reader.uuid(chat_turn_detail::kId);
    // The fallback only gives the assignment a value: a missing or unknown role is a failed read,
    // so such a turn is rejected below and not returned as a user's.
    turn.role = reader.rawValue<Role>(chat_turn_detail::kRole).value_or(Role::user);
    turn.content = reader.string(chat_turn_detail::kContent);
    turn.createdAt = reader.date(chat_turn_detail::kCreatedAt);
    // An absent key is accepted for these five members and leaves the optional empty, while a
    // wrong type fails the whole turn.
    turn.error = reader.optionalString(chat_turn_detail::kError);
    turn.transcriptEnd = reader.optionalNumber(chat_turn_detail::kTranscriptEnd);
    turn.quote = reader.optionalString(chat_turn_detail::kQuote);
    turn.quoteStart = reader.optionalNumber(chat_turn_detail::kQuoteStart);
    turn.rating = reader.optionalString(chat_turn_detail::kRating);
    if (!reader.ok())
        return std::nullopt;
    return turn;
}

size_t qHash(const ChatTurn &turn, size_t seed)
{
    // Lists every member that equality compares. A new member belongs here as well, or turns
    // differing only in it will share a hash.
    return ValueHasher(seed)
        .add(turn.id)
        .add(turn.role)
        .add(turn.content)
        .add(turn.createdAt)
        .add(turn.error)
        .add(turn.transcriptEnd)
        .add(turn.quote)
        .add(turn.quoteStart)
        .add(turn.rating)
        .result();
}

} // namespace pelko
