#include "review/practice_grade.h"

#include "core/json_whole.h"
#include "review/review_json.h"

#include <QJsonArray>
#include <cmath>

using namespace Qt::StringLiterals;

namespace pelko {

std::optional<PracticeGrade> PracticeGrade::fromJson(const QJsonValue &value)
{
    const QJsonObject object = value.toObject();
    const std::optional<QString> verdict = reviewText(object.value(u"verdict"_s));
    if (!value.isObject() || !verdict)
        return std::nullopt;
    PracticeGrade grade;
    grade.verdict = *verdict;
    if (const QJsonValue score = object.value(u"score"_s); score.isDouble()) {
        const double truncated = std::trunc(score.toDouble());
        if (std::isfinite(truncated) && std::abs(truncated) < 9.2e18)
            grade.score = qint64(truncated);
    }
    grade.segments = readWholeList<JSONValue>(object.value(u"segments"_s), [](const QJsonValue &segment) {
                         return std::optional<JSONValue>(JSONValue::fromJson(segment));
                     }).value_or(QList<JSONValue>());
    grade.missing = reviewTextList(object.value(u"missing"_s)).value_or(QStringList());
    grade.feedback = reviewText(object.value(u"feedback"_s)).value_or(QString());
    return grade;
}

QJsonObject PracticeGrade::toJson() const
{
    QJsonArray segmentArray;
    for (const JSONValue &segment : segments)
        segmentArray.append(segment.toJson());
    return {{u"verdict"_s, verdict},
            {u"score"_s, score},
            {u"segments"_s, segmentArray},
            {u"missing"_s, QJsonArray::fromStringList(missing)},
            {u"feedback"_s, feedback}};
}

} // namespace pelko
