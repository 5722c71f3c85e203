/*
 * Carries a folder's fields between CourseCategory and JSON: outwards through the constructor and
 * toJson(), inwards through decode() and apply(). A new field has to be added to all four, or it
 * is lost on the way.
 */
#include "sync/category_payload.h"

#include "model/course_category.h"

using namespace Qt::StringLiterals;

namespace pelko {

// `v` is not taken from the folder and keeps its default of 1.
CategoryPayload::CategoryPayload(const CourseCategory &category)
    : name(category.name())
    , createdAt(category.createdAt())
    , sortIndex(category.sortIndex())
    , colorIndex(category.colorIndex())
{
}

JsonObject CategoryPayload::toJson() const
{
    JsonObject object{{u"v"_s, v},
                      {u"name"_s, name},
                      {u"createdAt"_s, syncPayloadDateText(createdAt)},
                      {u"sortIndex"_s, sortIndex}};
    object.insertIf(u"colorIndex"_s, colorIndex);
    return object;
}

SyncDecoded<CategoryPayload> CategoryPayload::decode(const QByteArray &data)
{
    const SyncDecoded<QJsonObject> object = decodeSyncPayloadDecoder(data);
    if (!object)
        return std::unexpected(object.error());
    const SyncPayloadDecoder in(*object);
    const SyncDecoded<QString> name = in.text(u"name"_s);
    // Without a name nothing is returned, so apply() never sees a half-read payload from here.
    if (!name)
        return std::unexpected(name.error());
    CategoryPayload payload;
    payload.name = *name;
    // A missing version reads as 1, while a 2 stays 2 and is written as 2 again.
    payload.v = in.integer(u"v"_s).value_or(1);
    payload.createdAt = in.date(u"createdAt"_s).value_or(Date::fromUnixSeconds(0));
    payload.sortIndex = in.integer(u"sortIndex"_s).value_or(0);
    payload.colorIndex = valueOrAbsent(in.integer(u"colorIndex"_s));
    return payload;
}

void apply(CourseCategory &category, const CategoryPayload &payload)
{
    category.setName(payload.name);
    category.setCreatedAt(payload.createdAt);
    category.setSortIndex(payload.sortIndex);
    // An absent colour is passed on as well, not skipped.
    category.setColorIndex(payload.colorIndex);
}

} // namespace pelko
