#pragma once
// A course folder as the sync engine carries it (item kind "category", the folder's UUID as item id). The one-time
// hand-over of an earlier library copies folders through it too, so that both paths carry exactly the same fields.
// Read leniently: only the name is required, every other field falls back to its default when it is missing or
// malformed, and unknown keys are ignored.
#include "core/date.h"
#include "core/stored_json.h"
#include "sync/sync_payload_coder.h"

#include <QByteArray>
#include <QString>
#include <optional>

namespace pelko {

class CourseCategory;

struct CategoryPayload {
    qint64 v = 1;
    QString name;
    Date createdAt = Date::fromUnixSeconds(0);
    qint64 sortIndex = 0;
    std::optional<qint64> colorIndex;

    CategoryPayload() = default;
    explicit CategoryPayload(const CourseCategory &category);

    // Every field under its own name; no "colorIndex" without a colour.
    JsonObject toJson() const;
    // Fails only when the data is no JSON object or "name" is not a string; a version other than 1 is read by the
    // same rules and kept.
    static SyncDecoded<CategoryPayload> decode(const QByteArray &data);

    bool operator==(const CategoryPayload &) const = default;
};

// Writes name, creation date, sort index and colour index into the folder, in that order, through its setters;
// the folder's id stays.
void apply(CourseCategory &category, const CategoryPayload &payload);

} // namespace pelko
