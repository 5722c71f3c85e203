#pragma once
// The grading of one practice answer, stored whole in the answer's practice entry.
#include "core/json_value.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace pelko {

struct PracticeGrade {
    // "correct", "partial" or "incorrect".
    QString verdict;
    qint64 score = 0;
    // The marked parts of the answer, kept as they were stored.
    QList<JSONValue> segments;
    // Key points the answer missed.
    QStringList missing;
    QString feedback;

    // Nothing when the value is not an object or "verdict" is not a text; the other fields are lenient.
    static std::optional<PracticeGrade> fromJson(const QJsonValue &value);
    QJsonObject toJson() const;
    bool operator==(const PracticeGrade &) const = default;
};

} // namespace pelko
