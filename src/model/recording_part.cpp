/*
 * Writes a recording part as a JSON object, reads it back strictly, and hashes the same three
 * fields that equality compares. Both directions use the same key constants, so changing one still
 * round-trips new data but makes parts stored earlier unreadable.
 */
#include "model/recording_part.h"

#include "model/stored_object_reader.h"
#include "model/value_hasher.h"

using namespace Qt::StringLiterals;

namespace pelko {

namespace recording_part_detail {

const QString kFileName = u"fileName"_s;
const QString kStartOffset = u"startOffset"_s;
const QString kDuration = u"duration"_s;

} // namespace

JsonObject RecordingPart::toJson() const
{
    return JsonObject{
        {recording_part_detail::kFileName, fileName},
        {recording_part_detail::kStartOffset, startOffset},
        {recording_part_detail::kDuration, duration},
    };
}

std::optional<RecordingPart> RecordingPart::fromJson(const QJsonValue &value)
{
    StoredObjectReader reader(value);
    RecordingPart part;
    part.fileName = reader.string(recording_part_detail::kFileName);
    part.startOffset = reader.number(recording_part_detail::kStartOffset);
    part.duration = reader.number(recording_part_detail::kDuration);
    // Failed reads leave placeholders in the part, so this check has to follow the last read and
    // come before the part is handed out.
    if (!reader.ok())
        return std::nullopt;
    return part;
}

size_t qHash(const RecordingPart &part, size_t seed)
{
    // qHash(double) hashes -0 like 0, as equality wants.
    return ValueHasher(seed).add(part.fileName).add(part.startOffset).add(part.duration).result();
}

} // namespace pelko
