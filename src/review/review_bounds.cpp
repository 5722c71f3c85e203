/*
 * Walks the JSON of a set and stops at the first list past its limit. setTooLarge passes four
 * lists to listTooLarge, which holds the list itself to the item limit and hands the fields of its
 * object items to nestedTooLarge; that one recurses through arrays and objects with the smaller
 * limit.
 */
#include "review/review_bounds.h"

#include <QJsonArray>
#include <QString>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace pelko::review_bounds {

namespace review_bounds_detail {

// Whether a list inside an item (a question's choices, a section's points) or any deeper one is past its limit.
bool nestedTooLarge(const QJsonValue &value)
{
    if (value.isArray()) {
        const QJsonArray array = value.toArray();
        // The size is compared before the recursion, so an overlong list is refused without
        // visiting its elements. Exactly 100 elements pass, 101 do not.
        if (array.size() > kNestedItemLimit)
            return true;
        return std::any_of(array.cbegin(), array.cend(), [](const QJsonValue &v) { return nestedTooLarge(v); });
    }
    if (value.isObject()) {
        const QJsonObject object = value.toObject();
        return std::any_of(object.constBegin(), object.constEnd(), [](const QJsonValue &v) { return nestedTooLarge(v); });
    }
    return false;
}

} // namespace review_bounds_detail

bool listTooLarge(const QJsonValue &value)
{
    if (!value.isArray())
        return false;
    const QJsonArray array = value.toArray();
    if (array.size() > kItemLimit)
        return true;
    return std::any_of(array.cbegin(), array.cend(), [](const QJsonValue &item) {
        if (!item.isObject())
            return false;
        const QJsonObject object = item.toObject();
        return std::any_of(object.constBegin(), object.constEnd(),
                           [](const QJsonValue &v) { return review_bounds_detail::nestedTooLarge(v); });
    });
}

bool setTooLarge(const QJsonObject &object)
{
    for (const QString &key : {u"cards"_s, u"questions"_s, u"practice"_s, u"cram"_s}) {
        // A missing key gives an undefined value, which is no array and so counts as within the
        // limit.
        if (listTooLarge(object.value(key)))
            return true;
    }
    return false;
}

} // namespace pelko::review_bounds
