/*
 * Writes and reads one piece of user feedback as a JSON object; reading gives either a complete
 * entry or nothing.
 */
#include "model/document/doc_feedback.h"

#include "model/stored_object_reader.h"

using namespace Qt::StringLiterals;

namespace pelko {

JsonObject DocFeedback::toJson(JsonDateCoding dates) const
{
    // Only the date depends on the coding passed in; the rating is written as its raw value.
    JsonObject object{{u"date"_s, dates.write(date)}, {u"rating"_s, rating.toJson()}, {u"excerpt"_s, excerpt}};
    object.insertIf(u"comment"_s, comment);
    return object;
}

std::optional<DocFeedback> DocFeedback::fromJson(const QJsonValue &json)
{
    StoredObjectReader reader(json);
    DocFeedback feedback;
    feedback.date = reader.date(u"date"_s);
    const std::optional<Rating> rating = reader.rawValue<Rating>(u"rating"_s);
    feedback.excerpt = reader.string(u"excerpt"_s);
    feedback.comment = reader.optionalString(u"comment"_s);
    // Must come before the rating is dereferenced below.
    if (!reader.ok())
        return std::nullopt;
    feedback.rating = *rating;
    return feedback;
}

} // namespace pelko
