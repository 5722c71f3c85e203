/*
 * Reads a key point from either of two shapes and writes it back as an object. A bare string
 * becomes trimmed text without a source. In an object both fields are read leniently, so a source
 * of "#3" gives 3 and an unreadable one is absent without failing the whole point.
 */
#include "model/key_point.h"

#include "model/lenient_json.h"
#include "model/value_hasher.h"

using namespace Qt::StringLiterals;

namespace pelko {

JsonObject KeyPoint::toJson() const
{
    JsonObject object{{u"text"_s, text}};
    object.insertIf(u"source"_s, source);
    return object;
}

std::expected<KeyPoint, SummaryDecodeError> KeyPoint::fromJson(const QJsonValue &value)
{
    if (value.isString())
        return KeyPoint{value.toString().trimmed(), std::nullopt};
    if (!value.isObject())
        return std::unexpected(SummaryDecodeError::typeMismatch(u"a key point is a string or an object"_s));
    const QJsonObject object = value.toObject();
    return KeyPoint{lenientString(object, u"text"), lenientInt(object, u"source")};
}

size_t qHash(const KeyPoint &point, size_t seed)
{
    return ValueHasher(seed).add(point.text).add(point.source).result();
}

} // namespace pelko
