/*
 * Describes a library folder to the record store and makes folders in two ways: the schema's
 * factory goes through the RowTag constructor, which sets no property here, while the public
 * constructor writes all five itself.
 */
#include "model/course_category.h"

#include <array>

namespace pelko {

namespace course_category_detail {

// No defaults: every value of a folder is given when it is made.
const std::array<PropertyInfo, CourseCategory::kPropertyCount> kProperties{{
    {QLatin1StringView("id"), StoredType::uuid, false, false, true},
    {QLatin1StringView("name"), StoredType::text},
    {QLatin1StringView("createdAt"), StoredType::date},
    {QLatin1StringView("sortIndex"), StoredType::integer},
    {QLatin1StringView("colorIndex"), StoredType::integer, true},
}};

} // namespace

const RecordSchema &CourseCategory::storeSchema()
{
    // Built once, on the first call, and shared by every folder after that. The lambda can use the
    // private RowTag constructor because it sits inside a member function.
    static const RecordSchema schema{QLatin1StringView("CourseCategory"), course_category_detail::kProperties,
                                     []() -> StoredRecord * { return new CourseCategory(RowTag{}); }};
    return schema;
}

CourseCategory::CourseCategory(RowTag)
    : StoredRecord(storeSchema())
{
}

CourseCategory::CourseCategory(const QString &name, qint64 sortIndex)
    : StoredRecord(storeSchema())
{
    setColorIndex(std::nullopt);
    setId(QUuid::createUuid());
    setName(name);
    setCreatedAt(Date::now());
    setSortIndex(sortIndex);
}

} // namespace pelko
