#include "sync/category_payload.h"

#include "model/course_category.h"

namespace pelko {

CategoryPayload::CategoryPayload(const CourseCategory &category)
    : name(category.name())
    , createdAt(category.createdAt())
    , sortIndex(category.sortIndex())
    , colorIndex(category.colorIndex())
{
}

void apply(CourseCategory &category, const CategoryPayload &payload)
{
    category.setName(payload.name);
    category.setCreatedAt(payload.createdAt);
    category.setSortIndex(payload.sortIndex);
    category.setColorIndex(payload.colorIndex);
}

} // namespace pelko
