#include "model/chat_turn.h"

#include "model/stored_object_reader.h"
#include "model/value_hasher.h"

using namespace Qt::StringLiterals;

namespace pelko {

namespace {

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

JsonObject ChatTurn::toJson() const
{
    JsonObject object{
        {kId, uuidText(id)},
        {kRole, role.toRaw()},
        {kContent, content},
        {kCreatedAt, storedDate(createdAt)},
    };
    object.insertIf(kError, error);
    object.insertIf(kTranscriptEnd, transcriptEnd);
    object.insertIf(kQuote, quote);
    object.insertIf(kQuoteStart, quoteStart);
    object.insertIf(kRating, rating);
    return object;
}

std::optional<ChatTurn> ChatTurn::fromJson(const QJsonValue &value)
{
    StoredObjectReader reader(value);
    ChatTurn turn;
    turn.id = reader.uuid(kId);
    turn.role = reader.rawValue<Role>(kRole).value_or(Role::user);
    turn.content = reader.string(kContent);
    turn.createdAt = reader.date(kCreatedAt);
    turn.error = reader.optionalString(kError);
    turn.transcriptEnd = reader.optionalNumber(kTranscriptEnd);
    turn.quote = reader.optionalString(kQuote);
    turn.quoteStart = reader.optionalNumber(kQuoteStart);
    turn.rating = reader.optionalString(kRating);
    if (!reader.ok())
        return std::nullopt;
    return turn;
}

size_t qHash(const ChatTurn &turn, size_t seed)
{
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
