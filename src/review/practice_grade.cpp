/*
 * Reads a practice grade from stored JSON or from a grading reply, and writes it as JSON.
 * `fromJson` refuses a value whose verdict cannot be read, while `fromReply` turns whatever body
 * it gets into a grade that can be shown. On the reply path the steps build on each other: spans
 * and verdict are read, spans that do not match the answer are replaced, and only then are neutral
 * spans marked by the verdict. Marks, verdict and score range are narrowed on that path only.
 */
#include "review/practice_grade.h"

#include "core/json_whole.h"
#include "review/review_json.h"
#include "review/review_progress.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace pelko {

namespace practice_grade_detail {

// A note trimmed of white space and line breaks; a note left empty is none.
std::optional<QString> trimmedNote(const QJsonValue &value)
{
    const QString note = value.toString().trimmed();
    if (!value.isString() || note.isEmpty())
        return std::nullopt;
    return note;
}

// The answer as one span.
QList<PracticeGrade::Segment> wholeAnswer(const QString &answer, const QString &mark)
{
    return {PracticeGrade::Segment{answer, mark, std::nullopt}};
}

// A JSON number cut toward zero and held within 0 to 100; true counts as 1, anything else as 0.
qint64 replyScore(const QJsonValue &value)
{
    double number = 0;
    if (value.isDouble())
        number = value.toDouble();
    else if (value.isBool())
        number = value.toBool() ? 1 : 0;
    // NaN does not come out of a JSON parser, but a comparison with it would pass through the clamp.
    if (std::isnan(number))
        return 0;
    // The clamp comes before the conversion because a double such as 1e300 does not fit a qint64.
    // 99.9 gives 99, 150 gives 100 and -3 gives 0.
    return qint64(std::clamp(std::trunc(number), 0.0, 100.0));
}

} // namespace practice_grade_detail

std::optional<PracticeGrade::Segment> PracticeGrade::Segment::fromJson(const QJsonValue &value)
{
    const QJsonObject object = value.toObject();
    const std::optional<QString> text = reviewText(object.value(u"text"_s));
    const std::optional<QString> mark = reviewText(object.value(u"mark"_s));
    const QJsonValue note = object.value(u"note"_s);
    // A note of another kind, such as a number, makes the whole segment unreadable instead of
    // being dropped.
    const bool noteReads = note.isUndefined() || note.isNull() || note.isString();
    if (!value.isObject() || !text || !mark || !noteReads)
        return std::nullopt;
    return Segment{*text, *mark, reviewText(note)};
}

std::optional<PracticeGrade::Segment> PracticeGrade::Segment::fromReply(const QJsonValue &value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    const QString mark = object.value(u"mark"_s).toString();
    // A missing or non-text "text" reads as empty, so such an element stays in the list and adds
    // nothing to the joined spans.
    return Segment{object.value(u"text"_s).toString(),
                   mark == u"correct"_s || mark == u"wrong"_s ? mark : u"neutral"_s,
                   practice_grade_detail::trimmedNote(object.value(u"note"_s))};
}

QJsonObject PracticeGrade::Segment::toJson() const
{
    QJsonObject object{{u"text"_s, text}, {u"mark"_s, mark}};
    insertIfPresent(object, u"note"_s, note);
    return object;
}

std::optional<PracticeGrade> PracticeGrade::fromJson(const QJsonValue &value)
{
    const QJsonObject object = value.toObject();
    const std::optional<QString> verdict = reviewText(object.value(u"verdict"_s));
    if (!value.isObject() || !verdict)
        return std::nullopt;
    PracticeGrade grade;
    grade.verdict = *verdict;
    if (const QJsonValue score = object.value(u"score"_s); score.isDouble()) {
        // The bound lies just under the largest qint64, about 9.22e18, so the conversion is
        // defined; a score beyond it stays 0. Nothing clamps to 100 here: 250.7 is read as 250.
        const double truncated = std::trunc(score.toDouble());
        if (std::isfinite(truncated) && std::abs(truncated) < 9.2e18)
            grade.score = qint64(truncated);
    }
    grade.segments = readWholeList<Segment>(object.value(u"segments"_s), Segment::fromJson).value_or(QList<Segment>());
    grade.missing = reviewTextList(object.value(u"missing"_s)).value_or(QStringList());
    grade.feedback = reviewText(object.value(u"feedback"_s)).value_or(QString());
    return grade;
}

// `appendGrade` in practice_vault.cpp writes the same five keys by hand, so a change of the stored
// form has to be made in both places.
QJsonObject PracticeGrade::toJson() const
{
    return {{u"verdict"_s, verdict},
            {u"score"_s, score},
            {u"segments"_s, reviewJsonArray(segments, [](const Segment &segment) { return segment.toJson(); })},
            {u"missing"_s, QJsonArray::fromStringList(missing)},
            {u"feedback"_s, feedback}};
}

// A body that is not JSON, say "oops", gives the verdict "incorrect", the score 0 and the whole
// answer as one "wrong" span, with no missing points and no feedback.
PracticeGrade PracticeGrade::fromReply(const QByteArray &body, const QString &answer)
{
    namespace detail = practice_grade_detail;
    // Not JSON, an array or a bare value all read as an object without keys.
    const QJsonObject object = QJsonDocument::fromJson(body).object();
    PracticeGrade grade;

    for (const QJsonValue element : object.value(u"segments"_s).toArray()) {
        // An element that is no object is skipped; if it stood for part of the answer, the
        // comparison below notices the gap.
        if (std::optional<Segment> segment = Segment::fromReply(element))
            grade.segments.append(std::move(*segment));
    }

    const QString verdict = object.value(u"verdict"_s).toString();
    grade.verdict = verdict == u"correct"_s || verdict == u"partial"_s ? verdict : u"incorrect"_s;
    grade.score = detail::replyScore(object.value(u"score"_s));

    // The answer is shown through its spans, so spans that do not give it back exactly are not shown.
    QString joined;
    for (const Segment &segment : std::as_const(grade.segments))
        joined += segment.text;
    // For the answer "The cat" the spans "The " and "cat" fit, while "The" and "cat" join to
    // "Thecat" and give way to one neutral span.
    if (grade.segments.isEmpty() || !reviewTextsEqual(joined, answer))
        grade.segments = detail::wholeAnswer(answer, u"neutral"_s);

    const bool allNeutral = std::all_of(grade.segments.cbegin(), grade.segments.cend(),
                                        [](const Segment &segment) { return segment.mark == u"neutral"_s; });
    // Runs after the replacement above, so an answer that just became one neutral span takes its
    // mark from the verdict too. "partial" leaves the spans neutral, as it does not tell which
    // part was right. The new span has no note, so notes on the neutral spans go with them.
    if (allNeutral && grade.verdict == u"correct"_s)
        grade.segments = detail::wholeAnswer(answer, u"correct"_s);
    else if (allNeutral && grade.verdict == u"incorrect"_s)
        grade.segments = detail::wholeAnswer(answer, u"wrong"_s);

    for (const QJsonValue point : object.value(u"missing"_s).toArray()) {
        const QString trimmed = point.toString().trimmed();
        // A point that is blank or not a text is skipped without affecting the others.
        if (point.isString() && !trimmed.isEmpty())
            grade.missing.append(trimmed);
    }
    grade.feedback = object.value(u"feedback"_s).toString().trimmed();
    return grade;
}

} // namespace pelko
