#include "model/document/doc_feedback.h"

#include "model/document/strict_json_reading.h"

#include <QHashFunctions>

using namespace Qt::StringLiterals;

namespace pelko {

std::optional<DocFeedback::Rating> DocFeedback::ratingFromRaw(QStringView raw)
{
    for (Rating rating : {Rating::up, Rating::down, Rating::comment}) {
        if (raw == toRaw(rating))
            return rating;
    }
    return std::nullopt;
}

QString DocFeedback::toRaw(Rating rating)
{
    switch (rating) {
    case Rating::up: return u"up"_s;
    case Rating::down: return u"down"_s;
    case Rating::comment: return u"comment"_s;
    }
    return QString();
}

JsonObject DocFeedback::toJson() const
{
    JsonObject object{{u"date"_s, storedDate(date)}, {u"rating"_s, toRaw(rating)}, {u"excerpt"_s, excerpt}};
    object.insertIf(u"comment"_s, comment);
    return object;
}

std::optional<DocFeedback> DocFeedback::fromJson(const QJsonValue &json)
{
    using namespace strictjson;
    if (!json.isObject())
        return std::nullopt;
    const QJsonObject object = json.toObject();
    DocFeedback feedback;
    const auto readDate = [](const QJsonValue &value) { return readStoredDate(value); };
    const auto readRating = [](const QJsonValue &value) {
        return value.isString() ? ratingFromRaw(value.toString()) : std::nullopt;
    };
    const bool ok = required(object, "date"_L1, readDate, feedback.date)
        && required(object, "rating"_L1, readRating, feedback.rating)
        && required(object, "excerpt"_L1, toString, feedback.excerpt)
        && optional(object, "comment"_L1, toString, feedback.comment);
    if (!ok)
        return std::nullopt;
    return feedback;
}

size_t qHash(DocFeedback::Rating rating, size_t seed)
{
    return qHash(DocFeedback::toRaw(rating), seed);
}

} // namespace pelko
