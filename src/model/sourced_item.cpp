/*
 * Writes a sourced item to JSON and reads it back leniently: the one error raised here is for a
 * value that is not an object.
 */
#include "model/sourced_item.h"

#include "model/json_lists.h"
#include "model/lenient_json.h"
#include "model/value_hasher.h"

using namespace Qt::StringLiterals;

namespace pelko {

JsonObject SourcedItem::toJson() const
{
    return JsonObject{
        {u"text"_s, text},
        {u"sources"_s, jsonArray(sources)},
    };
}

std::expected<SourcedItem, SummaryDecodeError> SourcedItem::fromJson(const QJsonValue &value)
{
    if (!value.isObject())
        return std::unexpected(SummaryDecodeError::notAnObject());
    const QJsonObject object = value.toObject();
    // Both fields go through the lenient readers, which settle what a missing or damaged one
    // becomes.
    return SourcedItem{lenientString(object, u"text"), lenientIntList(object, u"sources")};
}

size_t qHash(const SourcedItem &item, size_t seed)
{
    return ValueHasher(seed).add(item.text).add(item.sources).result();
}

} // namespace pelko
