#pragma once
// A course folder as the sync engine carries it. The one-time hand-over of an earlier library copies folders
// through it too, so that both paths carry exactly the same fields.
#include "core/date.h"

#include <QString>
#include <optional>

namespace pelko {

class CourseCategory;

struct CategoryPayload {
    qint64 v = 1;
    QString name;
    Date createdAt;
    qint64 sortIndex = 0;
    std::optional<qint64> colorIndex;

    CategoryPayload() = default;
    explicit CategoryPayload(const CourseCategory &category);
};

// Writes name, creation date, sort index and colour index into the folder through its setters.
void apply(CourseCategory &category, const CategoryPayload &payload);

} // namespace pelko
