#pragma once
// Feedback the user left on a stretch of a document.
#include "core/date.h"
#include "core/stored_json.h"

#include <QJsonValue>
#include <QString>
#include <optional>

namespace pelko {

struct DocFeedback {
    enum class Rating { up, down, comment };

    Date date;
    Rating rating = Rating::up;
    QString excerpt = {};
    std::optional<QString> comment = {};

    // Exactly "up", "down" or "comment".
    static std::optional<Rating> ratingFromRaw(QStringView raw);
    static QString toRaw(Rating rating);

    JsonObject toJson() const;
    static std::optional<DocFeedback> fromJson(const QJsonValue &json);

    bool operator==(const DocFeedback &) const = default;
};

size_t qHash(DocFeedback::Rating rating, size_t seed = 0);

} // namespace pelko
