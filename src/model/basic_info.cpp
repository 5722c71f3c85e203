/*
 * Writes, reads and hashes the description of a recording; only a value that is not an object
 * makes reading fail.
 */
#include "model/basic_info.h"

#include "model/json_lists.h"
#include "model/lenient_json.h"
#include "model/value_hasher.h"

using namespace Qt::StringLiterals;

namespace pelko {

JsonObject BasicInfo::toJson() const
{
    return JsonObject{
        {u"topic"_s, topic},
        {u"meetingType"_s, meetingType},
        {u"domains"_s, jsonArray(domains)},
        {u"coreIssues"_s, jsonArray(coreIssues)},
    };
}

std::expected<BasicInfo, SummaryDecodeError> BasicInfo::fromJson(const QJsonValue &value)
{
    if (!value.isObject())
        return std::unexpected(SummaryDecodeError::notAnObject());
    const QJsonObject object = value.toObject();
    // Filled by position, so the order must follow the struct's members: swapping the two texts or
    // the two lists would still compile.
    return BasicInfo{
        lenientString(object, u"topic"),
        lenientString(object, u"meetingType"),
        lenientStringList(object, u"domains"),
        lenientStringList(object, u"coreIssues"),
    };
}

size_t qHash(const BasicInfo &info, size_t seed)
{
    // Covers the same four members that equality compares, so equal values hash alike.
    return ValueHasher(seed).add(info.topic).add(info.meetingType).add(info.domains).add(info.coreIssues).result();
}

} // namespace pelko
