/*
 * Converts a user's progress on a review set between JSON and structs, answers small questions
 * about it and merges practice entries. ReviewProgress::fromJson hands each sub-object to the
 * reader of its own type, and toJson walks the same tree back. Damage is contained at different
 * levels: a card state, quiz or practice entry replaces the bad field with a default, while a
 * position, day count or archived item is refused whole. In types with an extra field, the key
 * list given to collectExtras has to match the keys that toJson writes, and encodeExtras runs
 * last.
 */
#include "review/review_progress.h"

#include "core/json_whole.h"
#include "review/review_dates.h"

#include <QJsonArray>

using namespace Qt::StringLiterals;

namespace pelko {

namespace review_progress_detail {

qint64 integer(const QJsonObject &object, const QString &key)
{
    // Whatever jsonInteger refuses becomes 0, so one damaged count does not cost the whole record.
    return jsonInteger(object.value(key)).value_or(0);
}

bool boolean(const QJsonObject &object, const QString &key)
{
    return object.value(key).toBool(false);
}

std::optional<bool> optionalBoolean(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    // Absent stays apart from false, so toJson can leave out a key that was never there.
    return value.isBool() ? std::optional<bool>(value.toBool()) : std::nullopt;
}

// "If present": nothing for a missing key or null, `failed` set for a value of the wrong kind.
template<typename T, typename Read>
std::optional<T> ifPresent(const QJsonObject &object, const QString &key, Read read, bool &failed)
{
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    std::optional<T> read_ = read(value);
    // The flag is only ever raised here, so one variable can serve several calls in a row; the
    // caller starts it at false and checks it after the last.
    failed = failed || !read_;
    return read_;
}

} // namespace review_progress_detail

ReviewCardState ReviewCardState::initial()
{
    ReviewCardState state;
    state.due = reviewDayText(Date::now());
    return state;
}

std::optional<ReviewCardState> ReviewCardState::fromJson(const QJsonValue &value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    ReviewCardState state;
    // A state without a readable due day becomes due today, so the card is shown rather than lost
    // from the schedule.
    state.due = reviewText(object.value(u"due"_s)).value_or(reviewDayText(Date::now()));
    state.interval = review_progress_detail::integer(object, u"interval"_s);
    // isDouble holds for any JSON number, whole ones too, so 2 reads as 2.0. The number is taken
    // as it is, with no range check; only another kind of value gives 2.5.
    state.ease = object.value(u"ease"_s).isDouble() ? object.value(u"ease"_s).toDouble() : 2.5;
    state.reps = review_progress_detail::integer(object, u"reps"_s);
    state.lapses = review_progress_detail::integer(object, u"lapses"_s);
    state.starred = review_progress_detail::boolean(object, u"starred"_s);
    state.last = reviewText(object.value(u"last"_s));
    state.ratedAt = reviewText(object.value(u"rated_at"_s));
    state.starredAt = reviewText(object.value(u"starred_at"_s));
    // A new field has to be added here as well as in toJson. If it were missing from this list,
    // its value would be held twice, as the field and as an extra.
    state.extra = collectExtras(value, {u"due", u"interval", u"ease", u"reps", u"lapses", u"starred", u"last",
                                        u"rated_at", u"starred_at"});
    return state;
}

QJsonObject ReviewCardState::toJson() const
{
    QJsonObject object{{u"due"_s, due},   {u"interval"_s, interval}, {u"ease"_s, ease},
                       {u"reps"_s, reps}, {u"lapses"_s, lapses},     {u"starred"_s, starred}};
    insertIfPresent(object, u"last"_s, last);
    insertIfPresent(object, u"rated_at"_s, ratedAt);
    insertIfPresent(object, u"starred_at"_s, starredAt);
    encodeExtras(extra, object);
    return object;
}

bool ReviewCardState::isRatedToday(Date now) const
{
    if (!last)
        return false;
    const std::optional<Date> rated = parseFlexibleISODate(ratedAt);
    // Both times are reduced to day texts, so the calendar day counts and not the hours between: a
    // card rated just before midnight no longer counts just after it. A missing or unreadable
    // rating time gives false.
    return rated && reviewDayText(*rated) == reviewDayText(now);
}

bool ReviewCardState::needsAttention() const
{
    // Lapses and ease matter only without a last rating: never rated with ease 2.3 gives true,
    // while a card with 3 lapses whose last rating is neither again nor hard gives false.
    if (!last)
        return lapses > 0 || ease < 2.5;
    return *last == ReviewRating(ReviewRating::again).toRaw() || *last == ReviewRating(ReviewRating::hard).toRaw();
}

std::optional<ReviewQuizState> ReviewQuizState::fromJson(const QJsonValue &value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    ReviewQuizState quiz;
    quiz.lastScore = review_progress_detail::integer(object, u"last_score"_s);
    quiz.lastTotal = review_progress_detail::integer(object, u"last_total"_s);
    quiz.lastAt = reviewText(object.value(u"last_at"_s)).value_or(QString());
    // One bad element empties the whole list, since the remaining indexes would pass for the
    // complete set of mistakes.
    quiz.wrong = readWholeList<qint64>(object.value(u"wrong"_s), jsonInteger).value_or(QList<qint64>());
    // No default here: unreadable or missing answers stay absent, which toJson leaves out, while
    // an empty map is written as an empty object.
    quiz.answers = readWholeMap<qint64>(object.value(u"answers"_s), jsonInteger);
    quiz.done = review_progress_detail::optionalBoolean(object, u"done"_s);
    quiz.qid = reviewText(object.value(u"qid"_s));
    quiz.extra
        = collectExtras(value, {u"last_score", u"last_total", u"last_at", u"wrong", u"answers", u"done", u"qid"});
    return quiz;
}

QJsonObject ReviewQuizState::toJson() const
{
    QJsonArray wrongArray;
    for (qint64 index : wrong)
        wrongArray.append(index);
    QJsonObject object{{u"last_score"_s, lastScore},
                       {u"last_total"_s, lastTotal},
                       {u"last_at"_s, lastAt},
                       {u"wrong"_s, wrongArray}};
    if (answers)
        object.insert(u"answers"_s, reviewJsonObject(*answers, [](qint64 choice) { return QJsonValue(choice); }));
    if (done)
        object.insert(u"done"_s, *done);
    insertIfPresent(object, u"qid"_s, qid);
    encodeExtras(extra, object);
    return object;
}

bool ReviewQuizState::isCurrent(const ReviewSet &set) const
{
    // Without a saved id there is nothing to compare, so the answers count as current, even for a
    // set with no questions.
    if (!qid)
        return true;
    // Only the first question is compared, so a change further down the list goes unnoticed here.
    // A saved id with an empty question list is not current.
    return !set.questions.isEmpty() && *qid == set.questions.first().id;
}

QMap<qint64, qint64> ReviewQuizState::answersByIndex() const
{
    QMap<qint64, qint64> byIndex;
    if (!answers)
        return byIndex;
    for (auto it = answers->begin(); it != answers->end(); ++it) {
        const std::optional<qint64> index = reviewDecimalKey(it.key());
        // Different keys can name the same index, and the first in the map's text order wins: "01"
        // → 2 and "1" → 3 give 1 → 2. Indexes are not checked against the question list, so "-1"
        // passes through and callers must check the range.
        if (index && !byIndex.contains(*index))
            byIndex.insert(*index, it.value());
    }
    return byIndex;
}

std::optional<ReviewPosition> ReviewPosition::fromJson(const QJsonValue &value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    bool failed = false;
    ReviewPosition position;
    position.card = review_progress_detail::ifPresent<QString>(object, u"card"_s, reviewText, failed);
    position.question = review_progress_detail::ifPresent<qint64>(object, u"question"_s, jsonInteger, failed);
    position.mode = review_progress_detail::ifPresent<QString>(object, u"mode"_s, reviewText, failed);
    // A null or missing field is fine, so an empty object gives a position with nothing set. A
    // card that is a number fails the whole position, even when the mode is readable, so no
    // half-read place is resumed.
    if (failed)
        return std::nullopt;
    return position;
}

QJsonObject ReviewPosition::toJson() const
{
    QJsonObject object;
    insertIfPresent(object, u"card"_s, card);
    if (question)
        object.insert(u"question"_s, *question);
    insertIfPresent(object, u"mode"_s, mode);
    return object;
}

std::optional<ReviewToday> ReviewToday::fromJson(const QJsonValue &value)
{
    // toObject gives an empty object for any other kind of value, so the reads below are harmless
    // before isObject is tested.
    const QJsonObject object = value.toObject();
    const std::optional<QString> day = reviewText(object.value(u"day"_s));
    const std::optional<qint64> right = jsonInteger(object.value(u"right"_s));
    const std::optional<qint64> wrong = jsonInteger(object.value(u"wrong"_s));
    if (!value.isObject() || !day || !right || !wrong)
        return std::nullopt;
    return ReviewToday{*day, *right, *wrong};
}

QJsonObject ReviewToday::toJson() const
{
    return {{u"day"_s, day}, {u"right"_s, right}, {u"wrong"_s, wrong}};
}

std::optional<ReviewHistoryArchive::Missed> ReviewHistoryArchive::Missed::fromJson(const QJsonValue &value)
{
    const QJsonObject object = value.toObject();
    const std::optional<ReviewQuestion> question = ReviewQuestion::fromJson(object.value(u"question"_s));
    bool failed = false;
    const std::optional<qint64> picked
        = review_progress_detail::ifPresent<qint64>(object, u"picked"_s, jsonInteger, failed);
    // A question never answered has no picked option and is still accepted; a picked value of the
    // wrong kind refuses the item. As the archive reads its list whole, that one refusal empties
    // all its missed questions.
    if (!value.isObject() || !question || failed)
        return std::nullopt;
    return Missed{*question, picked};
}

QJsonObject ReviewHistoryArchive::Missed::toJson() const
{
    QJsonObject object{{u"question"_s, question.toJson()}};
    if (picked)
        object.insert(u"picked"_s, *picked);
    return object;
}

std::optional<ReviewHistoryArchive::Card> ReviewHistoryArchive::Card::fromJson(const QJsonValue &value)
{
    const QJsonObject object = value.toObject();
    const std::optional<ReviewCard> card = ReviewCard::fromJson(object.value(u"card"_s));
    const std::optional<ReviewCardState> state = ReviewCardState::fromJson(object.value(u"state"_s));
    if (!value.isObject() || !card || !state)
        return std::nullopt;
    return Card{*card, *state};
}

QJsonObject ReviewHistoryArchive::Card::toJson() const
{
    return {{u"card"_s, card.toJson()}, {u"state"_s, state.toJson()}};
}

std::optional<ReviewHistoryArchive> ReviewHistoryArchive::fromJson(const QJsonValue &value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    // The two lists fail separately: an unreadable card empties the cards and leaves the missed
    // questions in place.
    return ReviewHistoryArchive{
        readWholeList<Missed>(object.value(u"questions"_s), Missed::fromJson).value_or(QList<Missed>()),
        readWholeList<Card>(object.value(u"cards"_s), Card::fromJson).value_or(QList<Card>())};
}

QJsonObject ReviewHistoryArchive::toJson() const
{
    const auto write = [](const auto &item) { return item.toJson(); };
    return {{u"questions"_s, reviewJsonArray(questions, write)}, {u"cards"_s, reviewJsonArray(cards, write)}};
}

std::optional<ReviewPracticeState::Entry> ReviewPracticeState::Entry::fromJson(const QJsonValue &value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    Entry entry;
    entry.answer = reviewText(object.value(u"answer"_s)).value_or(QString());
    entry.grade = PracticeGrade::fromJson(object.value(u"grade"_s));
    entry.gaveUp = review_progress_detail::boolean(object, u"gave_up"_s);
    // The fallback is the field's own initial value, the 1970 time, so an entry without a time
    // loses to one with a more recent time in merged.
    entry.at = reviewText(object.value(u"at"_s)).value_or(entry.at);
    entry.extra = collectExtras(value, {u"answer", u"grade", u"gave_up", u"at"});
    return entry;
}

QJsonObject ReviewPracticeState::Entry::toJson() const
{
    QJsonObject object{{u"answer"_s, answer},
                       {u"grade"_s, grade ? QJsonValue(grade->toJson()) : QJsonValue(QJsonValue::Null)},
                       {u"gave_up"_s, gaveUp},
                       {u"at"_s, at}};
    encodeExtras(extra, object);
    return object;
}

ReviewPracticeState::Entry ReviewPracticeState::Entry::merged(const Entry &other) const
{
    // Times are compared as instants, so two spellings of the same moment are a tie. Two
    // unreadable times both become distantPast and tie as well.
    const Date mine = parseFlexibleISODate(at).value_or(Date::distantPast());
    const Date theirs = parseFlexibleISODate(other.at).value_or(Date::distantPast());
    if (mine != theirs)
        return mine > theirs ? *this : other;
    // On a tie with both entries graded, or neither, the other one is taken, so swapping the two
    // sides can change the result. This one is kept only when it alone has a grade.
    return grade && !other.grade ? *this : other;
}

std::optional<ReviewPracticeState> ReviewPracticeState::fromJson(const QJsonValue &value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    ReviewPracticeState state;
    state.current = reviewText(object.value(u"current"_s));
    state.currentAt = reviewText(object.value(u"current_at"_s));
    // An entry is unreadable only when it is not an object, since Entry::fromJson gives its
    // damaged texts defaults; one such entry empties the whole map.
    state.entries = readWholeMap<Entry>(object.value(u"entries"_s), Entry::fromJson).value_or(QMap<QString, Entry>());
    state.extra = collectExtras(value, {u"current", u"current_at", u"entries"});
    return state;
}

QJsonObject ReviewPracticeState::toJson() const
{
    QJsonObject object;
    insertIfPresent(object, u"current"_s, current);
    insertIfPresent(object, u"current_at"_s, currentAt);
    object.insert(u"entries"_s, reviewJsonObject(entries, [](const Entry &entry) { return entry.toJson(); }));
    encodeExtras(extra, object);
    return object;
}

ReviewPracticeState ReviewPracticeState::merged(const ReviewPracticeState &other) const
{
    ReviewPracticeState result = *this;
    for (auto it = other.entries.begin(); it != other.entries.end(); ++it) {
        // The lookup goes to this object's own entries and not to the result, so the iterator
        // stays valid while the result is being changed. Entries found only on this side are
        // already in the copy.
        const auto mine = entries.constFind(it.key());
        result.entries.insert(it.key(), mine == entries.cend() ? it.value() : mine->merged(it.value()));
    }
    // The current item and its time move together, so the time always belongs to the item beside
    // it. A side without a current item never clears the one set here.
    if (other.current && (!current || !isLaterISODate(currentAt, other.currentAt))) {
        result.current = other.current;
        result.currentAt = other.currentAt;
    }
    // insert replaces the value under an existing key, which is how the other side wins.
    for (auto it = other.extra.begin(); it != other.extra.end(); ++it)
        result.extra.insert(it.key(), it.value());
    return result;
}

std::optional<ReviewProgress> ReviewProgress::fromJson(const QJsonValue &value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    ReviewProgress progress;
    progress.cards = readWholeMap<ReviewCardState>(object.value(u"cards"_s), ReviewCardState::fromJson)
                         .value_or(QMap<QString, ReviewCardState>());
    // Each part is read on its own, so a damaged position or day count becomes absent while the
    // cards and the quiz still load. Its key is among the own keys below, so the unreadable value
    // does not go into extra either.
    progress.quiz = ReviewQuizState::fromJson(object.value(u"quiz"_s));
    progress.position = ReviewPosition::fromJson(object.value(u"position"_s));
    progress.today = ReviewToday::fromJson(object.value(u"today"_s));
    progress.history = ReviewHistoryArchive::fromJson(object.value(u"history"_s));
    progress.practice = ReviewPracticeState::fromJson(object.value(u"practice"_s));
    progress.extra = collectExtras(value, {u"cards", u"quiz", u"position", u"today", u"history", u"practice"});
    return progress;
}

QJsonObject ReviewProgress::toJson() const
{
    // The cards key is written even when the map is empty, as an empty object; the parts below are
    // left out when absent.
    QJsonObject object{
        {u"cards"_s, reviewJsonObject(cards, [](const ReviewCardState &state) { return state.toJson(); })}};
    if (quiz)
        object.insert(u"quiz"_s, quiz->toJson());
    if (position)
        object.insert(u"position"_s, position->toJson());
    if (today)
        object.insert(u"today"_s, today->toJson());
    if (history)
        object.insert(u"history"_s, history->toJson());
    if (practice)
        object.insert(u"practice"_s, practice->toJson());
    // Has to come after the record's own keys, because encodeExtras gives way only to keys already
    // in the object.
    encodeExtras(extra, object);
    return object;
}

} // namespace pelko
