// Study progress read leniently and written back whole, its small operations and the tolerant dates under them.
#include "core/clock.h"
#include "review/review_dates.h"
#include "review/review_progress.h"
#include "review_test_json.h"
#include "support/test_registry.h"
#include "support/time_zone_override.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QObject>
#include <QTest>
#include <memory>

using namespace pelko;
using namespace Qt::StringLiterals;

namespace tst_review_progress_detail {

// Dereferences the result without a check, so the JSON passed in must be something fromJson
// accepts. A bare number gives nullopt there, and dereferencing that is undefined behaviour rather
// than a failed check.
ReviewProgress progress(const QByteArray &json)
{
    return *ReviewProgress::fromJson(test::reviewJson(json));
}

// The answer text is built from the time text and the grade flag, so entries made with different
// arguments compare unequal and a merge test can tell which side it got back.
ReviewPracticeState::Entry entry(const QString &at, bool graded)
{
    ReviewPracticeState::Entry made;
    made.at = at;
    made.answer = at + (graded ? u"graded"_s : u"plain"_s);
    if (graded)
        made.grade = PracticeGrade{.verdict = u"correct"_s};
    return made;
}

// 2026-01-05T09:30:00Z
const double kMoment = 1767605400.0;

} // namespace tst_review_progress_detail


// Qt Test runs the private slots one by one, and a slot ending in _data fills the table for the
// slot of the same name, which then runs once per row.
class ReviewProgressTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs after each test function, also when a failed QCOMPARE has returned from it early, so
    // the clock pinned in cardStateDefaults does not reach the tests after it.
    void cleanup() { Clock::setShared(nullptr); }

    void fixtureRoundTripKeepsUnknownKeysWhereKept()
    {
        const QJsonObject stored = test::reviewFixture(u"progress.json"_s);
        const std::optional<ReviewProgress> progress = ReviewProgress::fromJson(stored);
        QVERIFY(progress);
        // The key lists are compared whole, so this fails both when an unknown key is lost and
        // when a known key strays into extra.
        QCOMPARE(progress->extra.keys(), QStringList{u"device"_s});
        QCOMPARE(progress->cards.value(u"c1"_s).extra.keys(), QStringList{u"fsrs"_s});
        QCOMPARE(progress->quiz->extra.keys(), QStringList{u"timer"_s});
        QCOMPARE(progress->practice->extra.keys(), QStringList{u"mode"_s});
        QCOMPARE(progress->practice->entries.value(u"p1"_s).extra.keys(), QStringList{u"hint_used"_s});
        QCOMPARE(progress->practice->entries.value(u"p1"_s).grade->score, 6);
        QCOMPARE(progress->history->questions.first().question.extra.keys(), QStringList{u"tag"_s});
        QCOMPARE(progress->history->cards.first().state.extra.keys(), QStringList{u"memo"_s});

        const QJsonObject written = progress->toJson();
        // Position and today have no place for unknown keys and drop them on writing. The two
        // checks say something only while progress.json has scroll and streak in those objects.
        QVERIFY(!written.value(u"position"_s).toObject().contains(u"scroll"_s));
        QVERIFY(!written.value(u"today"_s).toObject().contains(u"streak"_s));
        // Compares the raw JSON values, so whatever is nested under the unknown key has to come
        // out as it went in.
        QCOMPARE(written.value(u"cards"_s).toObject().value(u"c1"_s).toObject().value(u"fsrs"_s),
                 stored.value(u"cards"_s).toObject().value(u"c1"_s).toObject().value(u"fsrs"_s));
        QCOMPARE(ReviewProgress::fromJson(written), progress);

        // Changes nothing but an unknown key, to prove that equality looks at extra. If it did
        // not, the round-trip comparison above would pass even with unknown keys lost.
        ReviewProgress changed = *progress;
        changed.extra.insert(u"device"_s, JSONValue::string(u"phone"_s));
        QVERIFY(changed != *progress);
    }

    void emptyProgressWritesOnlyCards()
    {
        // The cards object is written even when empty, while parts that are not set are left out
        // instead of being written as null.
        QCOMPARE(ReviewProgress().toJson(), test::reviewJson(R"({"cards":{}})"));
        QCOMPARE(ReviewProgress::fromJson(QJsonValue(3)), std::nullopt);
    }

    void cardStateDefaults()
    {
        const test::TimeZoneOverride zone(u"Asia/Shanghai"_s);
        // 00:30 of the next day in Shanghai.
        const Date now = Date::fromUnixSeconds(tst_review_progress_detail::kMoment + 15 * 3600);
        // Neither fromJson nor initial is given a time, so the due day comes from the shared
        // clock. Pinning it keeps the two results equal and the expected day fixed.
        Clock::setShared(std::make_shared<ManualClock>(now));
        const std::optional<ReviewCardState> empty = ReviewCardState::fromJson(QJsonObject());
        QCOMPARE(*empty, ReviewCardState::initial());
        // 09:30 UTC plus 15 hours is 00:30 UTC on the 6th, which is 08:30 on the 6th in Shanghai.
        QCOMPARE(empty->due, u"2026-01-06"_s);
        QCOMPARE(empty->interval, 0);
        QCOMPARE(empty->ease, 2.5);
        // QJsonObject returns its keys sorted, hence the alphabetical list. The rating time and
        // last rating are unset here and do not appear.
        QCOMPARE(empty->toJson().keys(),
                 (QStringList{u"due"_s, u"ease"_s, u"interval"_s, u"lapses"_s, u"reps"_s, u"starred"_s}));

        // A value of the wrong type costs that field alone: the text "2.0" is not converted and
        // null counts as missing, so both take their defaults while interval and lapses are still
        // read.
        const std::optional<ReviewCardState> mistyped
            = ReviewCardState::fromJson(test::reviewJson(R"({"ease":"2.0","reps":null,"interval":4,"lapses":2})"));
        QCOMPARE(mistyped->ease, 2.5);
        QCOMPARE(mistyped->reps, 0);
        QCOMPARE(mistyped->interval, 4);
        QCOMPARE(mistyped->lapses, 2);
    }

    void damagedPartsLeaveTheRest()
    {
        // Today has no wrong count, so the whole of today is dropped, but quiz and cards beside it
        // are still read.
        const ReviewProgress noWrong = tst_review_progress_detail::progress(
            R"({"today":{"day":"2026-01-05","right":1},"quiz":{"last_score":2},"cards":{"c":{}}})");
        QCOMPARE(noWrong.today, std::nullopt);
        QCOMPARE(noWrong.quiz->lastScore, 2);
        QCOMPARE(noWrong.cards.size(), 1);
        // A mistyped question discards the whole position, the readable card included. A null
        // mode, as in the next case, merely counts as absent.
        const ReviewProgress textQuestion
            = tst_review_progress_detail::progress(R"({"position":{"question":"1","card":"c"}})");
        QCOMPARE(textQuestion.position, std::nullopt);
        QCOMPARE(tst_review_progress_detail::progress(R"({"position":{"card":"c","mode":null}})").position,
                 std::optional<ReviewPosition>(ReviewPosition{u"c"_s, std::nullopt, std::nullopt}));
        // One bad card empties the whole map: "a" is valid by itself and still goes because "b" is
        // a number.
        QVERIFY(tst_review_progress_detail::progress(R"({"cards":{"a":{},"b":3}})").cards.isEmpty());
        // The two history lists stand or fall separately. The question entry cannot be read and
        // its list ends up empty, while a card entry made of two empty objects is enough to be
        // kept.
        const ReviewProgress history = tst_review_progress_detail::progress(
            R"({"history":{"questions":[{"picked":1}],"cards":[{"card":{},"state":{}}]}})");
        QVERIFY(history.history->questions.isEmpty());
        QCOMPARE(history.history->cards.size(), 1);
    }

    void practiceEntries()
    {
        // A missing time becomes the Unix epoch, and a grade without a verdict is read as no grade
        // even though it has a score.
        const std::optional<ReviewPracticeState::Entry> bare = ReviewPracticeState::Entry::fromJson(
            test::reviewJson(R"({"answer":"x","grade":{"score":3}})"));
        QCOMPARE(bare->at, u"1970-01-01T00:00:00Z"_s);
        QCOMPARE(bare->grade, std::nullopt);
        // An ungraded entry writes grade as an explicit null. A missing key would read as
        // undefined, for which isNull is false.
        QVERIFY(bare->toJson().value(u"grade"_s).isNull());
        QVERIFY(bare->toJson().contains(u"grade"_s));
        QVERIFY(!bare->isEmpty());
        QVERIFY(ReviewPracticeState::Entry().isEmpty());

        const auto timed = tst_review_progress_detail::entry(u"2026-01-05T09:30:00.250Z"_s, false);
        // The epoch default loses to any later time, so the dated entry wins whichever side is the
        // receiver.
        QCOMPARE(bare->merged(timed), timed);
        QCOMPARE(timed.merged(*bare), timed);
    }

    void entryMergeOnEqualTimes_data()
    {
        QTest::addColumn<bool>("receiverGraded");
        QTest::addColumn<bool>("otherGraded");
        QTest::addColumn<bool>("keepsReceiver");
        // With equal times the receiver wins in this one case, where it has a grade and the other
        // has none. In the other three rows the other entry is taken.
        QTest::newRow("only the receiver graded") << true << false << true;
        QTest::newRow("both graded") << true << true << false;
        QTest::newRow("neither graded") << false << false << false;
        QTest::newRow("only the other graded") << false << true << false;
    }

    void entryMergeOnEqualTimes()
    {
        QFETCH(bool, receiverGraded);
        QFETCH(bool, otherGraded);
        QFETCH(bool, keepsReceiver);
        auto receiver = tst_review_progress_detail::entry(u"2026-01-05T09:30:00Z"_s, receiverGraded);
        receiver.answer = u"receiver"_s;
        // The same instant as the receiver's, spelled with milliseconds. The tie is found only if
        // times are compared as dates, since the texts differ.
        const auto other = tst_review_progress_detail::entry(u"2026-01-05T09:30:00.000Z"_s, otherGraded);
        QCOMPARE(receiver.merged(other), keepsReceiver ? receiver : other);
    }

    void practiceStateMerge()
    {
        ReviewPracticeState receiver;
        receiver.current = u"p1"_s;
        receiver.currentAt = u"2026-01-05T09:30:00Z"_s;
        receiver.entries.insert(u"mine"_s, tst_review_progress_detail::entry(u"2026-01-05T09:30:00Z"_s, false));
        receiver.extra.insert(u"k"_s, JSONValue::number(1));
        ReviewPracticeState other;
        other.current = u"p2"_s;
        other.currentAt = u"2026-01-05T09:30:00Z"_s;
        other.entries.insert(u"theirs"_s, tst_review_progress_detail::entry(u"2026-01-05T09:30:00Z"_s, false));
        other.extra.insert(u"k"_s, JSONValue::number(2));
        // At equal times the other side's current is taken, entries from both sides are joined,
        // and for an extra key present on both the other's value wins: 2 over 1.
        const ReviewPracticeState tie = receiver.merged(other);
        QCOMPARE(tie.current, other.current);
        QCOMPARE(tie.entries.keys(), (QStringList{u"mine"_s, u"theirs"_s}));
        QCOMPARE(tie.extra.value(u"k"_s), JSONValue::number(2));

        // A later time without a current entry does not clear the receiver's: both p1 and its own
        // time stay, not the 2027 one.
        other.current.reset();
        other.currentAt = u"2027-01-01T00:00:00Z"_s;
        const ReviewPracticeState kept = receiver.merged(other);
        QCOMPARE(kept.current, receiver.current);
        QCOMPARE(kept.currentAt, receiver.currentAt);
    }

    void quizAnswers()
    {
        ReviewQuizState quiz = *ReviewQuizState::fromJson(test::reviewJson(R"({"answers":{"0":2,"3":0,"x":1}})"));
        // Answers are stored under text keys. "x" is no index and is skipped, while "0" and "3"
        // become numbers.
        QCOMPARE(quiz.answersByIndex(), (QMap<qint64, qint64>{{0, 2}, {3, 0}}));
        QCOMPARE(ReviewQuizState().answersByIndex(), (QMap<qint64, qint64>()));
        ReviewSet empty;
        // No stored question id and a set without questions count as a match. Once the quiz has an
        // id, the set must have the question to go with it.
        QVERIFY(quiz.isCurrent(empty));
        quiz.qid = u"q1"_s;
        QVERIFY(!quiz.isCurrent(empty));
        empty.questions.append(ReviewQuestion{.id = u"q1"_s});
        QVERIFY(quiz.isCurrent(empty));
    }

    void flexibleDates_data()
    {
        QTest::addColumn<std::optional<QString>>("text");
        QTest::addColumn<std::optional<double>>("unixSeconds");
        const auto at = [](double offset) {
            return std::optional<double>(tst_review_progress_detail::kMoment + offset);
        };
        QTest::newRow("absent") << std::optional<QString>() << std::optional<double>();
        QTest::newRow("date only") << std::optional<QString>(u"2026-01-05"_s) << std::optional<double>();
        // One character short of the 19 that a date and time to the second take, so it is refused
        // rather than read in part.
        QTest::newRow("18 characters") << std::optional<QString>(u"2026-01-05T09:30:0"_s) << std::optional<double>();
        QTest::newRow("no zone is UTC") << std::optional<QString>(u"2026-01-05T09:30:00"_s) << at(0);
        QTest::newRow("whole seconds") << std::optional<QString>(u"2026-01-05T09:30:00Z"_s) << at(0);
        // 04:30 at five hours behind UTC is 09:30 UTC, the same moment as the rows above.
        QTest::newRow("negative offset") << std::optional<QString>(u"2026-01-05T04:30:00-05:00"_s) << at(0);
        QTest::newRow("one digit") << std::optional<QString>(u"2026-01-05T09:30:00.5Z"_s) << at(0.5);
        QTest::newRow("three digits") << std::optional<QString>(u"2026-01-05T09:30:00.250Z"_s) << at(0.25);
        QTest::newRow("six digits") << std::optional<QString>(u"2026-01-05T09:30:00.123456Z"_s) << at(0.123456);
        QTest::newRow("one digit, no zone") << std::optional<QString>(u"2026-01-05T09:30:00.5"_s) << at(0.5);
        QTest::newRow("three digits, no zone") << std::optional<QString>(u"2026-01-05T09:30:00.250"_s) << at(0.25);
        QTest::newRow("six digits, no zone")
            << std::optional<QString>(u"2026-01-05T09:30:00.123456"_s) << at(0.123456);
        // Spaces and tabs around the text are ignored, but a line break is not, as the next row
        // shows.
        QTest::newRow("spaces and tabs") << std::optional<QString>(u" \t2026-01-05T09:30:00Z\t "_s) << at(0);
        QTest::newRow("trailing line break") << std::optional<QString>(u"2026-01-05T09:30:00Z\n"_s)
                                             << std::optional<double>();
        QTest::newRow("not a date") << std::optional<QString>(u"yesterday at noon, roughly"_s)
                                    << std::optional<double>();
    }

    void flexibleDates()
    {
        QFETCH(std::optional<QString>, text);
        QFETCH(std::optional<double>, unixSeconds);
        const std::optional<Date> read = parseFlexibleISODate(text);
        // Stops the test on a mismatch, so below it a date that was read has an expected value to
        // dereference. QCOMPARE allows doubles a relative difference of one part in 10^12, about
        // 1.8 ms at this size, so fractions are checked no finer than that.
        QCOMPARE(read.has_value(), unixSeconds.has_value());
        if (read)
            QCOMPARE(read->timeIntervalSince1970(), *unixSeconds);
    }

    void laterDates()
    {
        // Text that cannot be read is not later than anything, not even a missing date, while a
        // readable date is later than unreadable text.
        QVERIFY(!isLaterISODate(u"x"_s, std::nullopt));
        QVERIFY(isLaterISODate(u"2026-01-05T09:30:00Z"_s, u"x"_s));
        QVERIFY(!isLaterISODate(u"x"_s, u"2026-01-05T09:30:00Z"_s));
        QVERIFY(isLaterISODate(u"2026-01-05T09:30:00.001Z"_s, u"2026-01-05T09:30:00Z"_s));
    }

    void ratedToday()
    {
        const test::TimeZoneOverride zone(u"America/New_York"_s);
        // 01:00 on 2026-01-05 in New York; the rating at 04:30 UTC fell on the 4th there.
        const Date now = Date::fromUnixSeconds(tst_review_progress_detail::kMoment - 3.5 * 3600);
        ReviewCardState state = ReviewCardState::initial();
        state.ratedAt = u"2026-01-05T04:30:00Z"_s;
        QVERIFY(!state.isRatedToday(now));
        state.last = u"good"_s;
        // In UTC the rating and now both fall on the 5th. In New York, five hours behind, the
        // rating was at 23:30 on the 4th, so the answer has to come from the local day.
        QVERIFY(!state.isRatedToday(now));
        QCOMPARE(reviewDayText(now), u"2026-01-05"_s);
        QCOMPARE(reviewDayText(*parseFlexibleISODate(state.ratedAt)), u"2026-01-04"_s);
        // 06:00 UTC is 01:00 on the 5th in New York, the same local day as now.
        state.ratedAt = u"2026-01-05T06:00:00Z"_s;
        QVERIFY(state.isRatedToday(now));
    }
};

PELKO_TEST(ReviewProgressTest)
#include "tst_review_progress.moc"
