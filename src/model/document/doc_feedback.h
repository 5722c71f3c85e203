#pragma once
// Feedback the user left on a stretch of a document.
#include "core/date.h"
#include "core/stored_json.h"
#include "model/raw_enum.h"

#include <QJsonValue>
#include <QString>
#include <optional>

namespace pelko {

enum class DocFeedbackRatingCase : quint8 { up, down, comment };

// What kind of feedback: a thumb up or down, or a comment.
class DocFeedbackRating : public RawEnum<DocFeedbackRating, DocFeedbackRatingCase, 3>
{
public:
    using enum DocFeedbackRatingCase;
    using RawEnum::RawEnum;

    static constexpr std::array<std::u16string_view, 3> kRawValues{u"up", u"down", u"comment"};
};

struct DocFeedback {
    using Rating = DocFeedbackRating;

    Date date;
    Rating rating = Rating::up;
    QString excerpt = {};
    std::optional<QString> comment = {};

    // Dates as stored unless another coding is given (the library export writes internet dates).
    JsonObject toJson(JsonDateCoding dates = kStoredDateCoding) const;
    static std::optional<DocFeedback> fromJson(const QJsonValue &json);

    bool operator==(const DocFeedback &) const = default;
};

} // namespace pelko
