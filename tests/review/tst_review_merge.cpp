// Two devices' progress of a set combined, progress from the server entering the store, and the carry-over of a
// set's progress to its regenerated version.
#include "review_store_fixture.h"
#include "review_test_json.h"
#include "support/test_registry.h"

#include <QObject>
#include <QSignalSpy>
#include <QTest>

using namespace pelko;
using namespace Qt::StringLiterals;

namespace tst_review_merge_detail {

// The JSON must be one the decoder accepts, since the result is dereferenced without a check.
ReviewProgress progress(const QByteArray &json)
{
    return *ReviewProgress::fromJson(test::reviewJson(json));
}

// Only id and text vary, so two questions made here differ in nothing else. The correct option is
// index 0, which carryOver() relies on. The fields are filled by position, so a field added in the
// middle of the struct shifts those after it.
ReviewQuestion question(const QString &id, const QString &text)
{
    return ReviewQuestion{id, text, {u"a"_s, u"b"_s, u"c"_s}, 0, {}, std::nullopt, std::nullopt, {}};
}

} // namespace tst_review_merge_detail

class ReviewMergeTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void merged_data()
    {
        // The columns hold raw JSON rather than decoded values because Qt Test calls this function
        // before merged() has built its fixture, and decoding depends on the fixture's clock.
        QTest::addColumn<QByteArray>("local");
        QTest::addColumn<QByteArray>("remote");
        QTest::addColumn<bool>("remoteWinsTies");
        QTest::addColumn<QByteArray>("expected");
        // The lists [3, 1] and [2, 3] become [1, 2, 3], with 3 kept once. Answers are joined by
        // key: "0" is on both sides and goes to the local 1 by the tie rule, while "4" exists only
        // remotely and is added.
        QTest::newRow("wrong lists united and sorted")
            << QByteArray(R"({"quiz": {"wrong": [3, 1], "answers": {"0": 1}}})")
            << QByteArray(R"({"quiz": {"wrong": [2, 3], "answers": {"0": 2, "4": 0}}})") << false
            << QByteArray(R"({"quiz": {"wrong": [1, 2, 3], "answers": {"0": 1, "4": 0}}})");
        // Both ratings carry the same time, so nothing but the tie flag can decide. The card's
        // values are taken from one side as they are: reps is 1 or 2, never a sum.
        const QByteArray localRated = R"({"cards": {"c": {"reps": 1, "rated_at": "2026-03-01T10:00:00Z"}}})";
        const QByteArray remoteRated = R"({"cards": {"c": {"reps": 2, "rated_at": "2026-03-01T10:00:00Z"}}})";
        QTest::newRow("equal rated_at, ties to local") << localRated << remoteRated << false << localRated;
        QTest::newRow("equal rated_at, ties to remote") << localRated << remoteRated << true << remoteRated;
        // Rating and star are merged separately, each with its own time. The later rating from the
        // remote must not wipe out a star that only the local side has.
        QTest::newRow("starred here, rated there: the sums")
            << QByteArray(R"({"cards": {"c": {"starred": true, "starred_at": "2026-03-01T09:00:00Z"}}})")
            << QByteArray(R"({"cards": {"c": {"reps": 1, "rated_at": "2026-03-01T10:00:00Z"}}})") << false
            << QByteArray(R"({"cards": {"c": {"reps": 1, "rated_at": "2026-03-01T10:00:00Z", "starred": true,
                                              "starred_at": "2026-03-01T09:00:00Z"}}})");
        // With "soon" as its time the star cannot be dated, yet it is kept and only the time is
        // dropped. The reps come from the remote although ties go to local, as the local card has
        // no rating to offer.
        QTest::newRow("star without readable times stays")
            << QByteArray(R"({"cards": {"c": {"starred": true, "starred_at": "soon"}}})")
            << QByteArray(R"({"cards": {"c": {"reps": 3}}})") << false
            << QByteArray(R"({"cards": {"c": {"reps": 3, "starred": true}}})");
        // Two different qids mean two different quizzes, so indexes in their wrong lists must not
        // be mixed: the result is [2], not [1, 2]. The tie flag picks the remote quiz even though
        // only the local one has a last_at.
        QTest::newRow("different qid: one quiz whole")
            << QByteArray(R"({"quiz": {"qid": "a", "wrong": [1], "last_at": "2026-03-01T10:00:00Z"}})")
            << QByteArray(R"({"quiz": {"qid": "b", "wrong": [2]}})") << true
            << QByteArray(R"({"quiz": {"qid": "b", "wrong": [2]}})");
        // A missing qid is not a different one. The side that has a qid keeps its wrong list, so
        // the remote 2 is not added, but score and time follow the later attempt: 5 of March 2
        // replaces 1 of March 1.
        QTest::newRow("only one qid keeps that quiz, later score")
            << QByteArray(R"({"quiz": {"qid": "a", "wrong": [1], "last_score": 1, "last_at": "2026-03-01T10:00:00Z"}})")
            << QByteArray(R"({"quiz": {"wrong": [2], "last_score": 5, "last_at": "2026-03-02T10:00:00Z"}})") << false
            << QByteArray(R"({"quiz": {"qid": "a", "wrong": [1], "last_score": 5,
                                       "last_at": "2026-03-02T10:00:00Z"}})");
        // The larger count wins for each field: max(4, 2) is 4 and max(1, 3) is 3. Sums would grow
        // with every repeated merge of the same day.
        QTest::newRow("same day: larger counts")
            << QByteArray(R"({"today": {"day": "2026-03-01", "right": 4, "wrong": 1}})")
            << QByteArray(R"({"today": {"day": "2026-03-01", "right": 2, "wrong": 3}})") << false
            << QByteArray(R"({"today": {"day": "2026-03-01", "right": 4, "wrong": 3}})");
        // Counts of different days are never combined. The later day is taken whole, so right
        // drops from 4 to 1.
        QTest::newRow("later day there replaces")
            << QByteArray(R"({"today": {"day": "2026-03-01", "right": 4, "wrong": 1}})")
            << QByteArray(R"({"today": {"day": "2026-03-02", "right": 1, "wrong": 0}})") << false
            << QByteArray(R"({"today": {"day": "2026-03-02", "right": 1, "wrong": 0}})");
        // A mode outweighs the tie flag: the remote would win here, but its position has none. The
        // next row takes the mode away and the flag decides again.
        QTest::newRow("a position with a mode survives ties")
            << QByteArray(R"({"position": {"card": "c1", "mode": "cards"}})")
            << QByteArray(R"({"position": {"card": "c9"}})") << true
            << QByteArray(R"({"position": {"card": "c1", "mode": "cards"}})");
        QTest::newRow("a position without one does not")
            << QByteArray(R"({"position": {"card": "c1"}})") << QByteArray(R"({"position": {"card": "c9"}})") << true
            << QByteArray(R"({"position": {"card": "c9"}})");
        // The two texts spell the same letter differently, once as a single character and once as
        // e with a combining accent, so they must count as one question. The local id and picked
        // stay although ties go to the remote.
        QTest::newRow("archived question by canonical text keeps local picked")
            << QByteArray(R"({"history": {"questions": [{"question": {"id": "q", "question": "Caf\u00e9?"},
                                                         "picked": 1}], "cards": []}})")
            << QByteArray(R"({"history": {"questions": [{"question": {"id": "r", "question": "Cafe\u0301?"},
                                                         "picked": 2}], "cards": []}})")
            << true
            << QByteArray(R"({"history": {"questions": [{"question": {"id": "q", "question": "Caf\u00e9?"},
                                                         "picked": 1}], "cards": []}})");
        // Keys that exist on one side only are joined, here a and c. The flag matters just for b,
        // which both sides have.
        QTest::newRow("extra keys by the tie rule")
            << QByteArray(R"({"a": 1, "b": 1})") << QByteArray(R"({"b": 2, "c": 2})") << true
            << QByteArray(R"({"a": 1, "b": 2, "c": 2})");
    }
    void merged()
    {
        QFETCH(QByteArray, local);
        QFETCH(QByteArray, remote);
        QFETCH(bool, remoteWinsTies);
        QFETCH(QByteArray, expected);
        using tst_review_merge_detail::progress;
        test::ReviewStoreFixture fixture; // the manual clock: a card read without "due" is due on its day
        // The call is made on the local value with the remote as argument. Swapping them would
        // turn the meaning of the tie flag around.
        QCOMPARE(progress(local).merged(progress(remote), remoteWinsTies), progress(expected));
    }

    void remoteProgressEntersTheStore()
    {
        using tst_review_merge_detail::progress;
        test::ReviewStoreFixture fixture;
        fixture.loadAccount();
        // No set with this id is stored. Progress from the server is held all the same, so it may
        // arrive before its set.
        const QUuid id = QUuid::createUuid();
        QSignalSpy ticks(&fixture.store, &ReviewStore::remoteTickChanged);
        const ReviewProgress withPractice = progress(R"({"practice": {"entries": {"p1": {"answer": "mine"}}}})");
        fixture.store.mergeRemoteProgress(withPractice, id, true);
        QCOMPARE(fixture.store.remoteTick().value(id), 1);

        // A merge that changes nothing still raises the tick.
        fixture.store.mergeRemoteProgress(withPractice, id, true);
        // The spy was created before the first merge, so its count below covers both of these
        // ticks.
        QCOMPARE(fixture.store.remoteTick().value(id), 2);

        // A replacement equal to what is held raises nothing but still saves.
        test::ReviewStoreFixture::settle();
        // The settled file is removed so that its return can only come from a new save. Without
        // settle() first, an earlier pending write could bring it back and hide a missing one.
        QFile::remove(test::ReviewStoreFixture::reviewFile(*fixture.store.userID()));
        QCOMPARE(fixture.store.replaceProgress(withPractice, id), withPractice);
        // Still the two signals of the merges: the equal replacement added none.
        QCOMPARE(ticks.count(), 2);
        // The file is written in the background, so the check has to wait for the writer.
        test::ReviewStoreFixture::settle();
        QVERIFY(QFile::exists(test::ReviewStoreFixture::reviewFile(*fixture.store.userID())));

        // A value without practice keeps the practice held here.
        const ReviewProgress today = progress(R"({"today": {"day": "2026-03-10", "right": 1, "wrong": 0}})");
        ReviewProgress expected = today;
        expected.practice = withPractice.practice;
        // The returned value is what the store now holds, which differs from the argument here
        // because the held practice was added to it.
        QCOMPARE(fixture.store.replaceProgress(today, id), expected);
        QCOMPARE(fixture.store.progressForSet(id), expected);
        QCOMPARE(fixture.store.remoteTick().value(id), 3);
        // Neither merging nor replacing notes anything for sync, so what came from the server is
        // not queued to go back there.
        QVERIFY(fixture.notices.isEmpty());

        // No value at all removes the entry, practice included, unlike a value that merely lacks
        // practice.
        fixture.store.replaceProgress(std::nullopt, id);
        QVERIFY(!fixture.store.progress().contains(id));
    }

    void carryOver()
    {
        using tst_review_merge_detail::question;
        test::ReviewStoreFixture fixture;
        fixture.loadAccount();
        ReviewSet old = test::ReviewStoreFixture::makeSet(u"Old"_s, 6);
        old.questions = {question(u"q1"_s, u"One?"_s), question(u"q2"_s, u"Two?"_s), question(u"q3"_s, u"Three?"_s)};
        const auto rated = [](const char *json) {
            return *ReviewCardState::fromJson(test::reviewJson(QByteArray(json)));
        };
        ReviewProgress progress;
        // The six cards probe what is worth archiving. c1 is rated good but starred, so it is
        // archived. c2 and c3 ended on good or easy and are not, even with 3 lapses on c2. c4 and
        // c5 have no last rating and are archived for an ease of 2.3 and for one lapse, while an
        // ease of 2.5 on c6 is not enough.
        progress.cards.insert(u"c1"_s, rated(R"({"last": "good", "starred": true})"));
        progress.cards.insert(u"c2"_s, rated(R"({"last": "good", "lapses": 3})"));
        progress.cards.insert(u"c3"_s, rated(R"({"last": "easy"})"));
        progress.cards.insert(u"c4"_s, rated(R"({"ease": 2.3})"));
        progress.cards.insert(u"c5"_s, rated(R"({"lapses": 1})"));
        progress.cards.insert(u"c6"_s, rated(R"({"ease": 2.5})"));
        ReviewQuizState quiz;
        quiz.lastScore = 1;
        quiz.lastTotal = 3;
        quiz.lastAt = u"2026-03-01T10:00:00Z"_s;
        // Of these indexes only 2 exists in a list of three questions. 3 and -1 must be skipped,
        // not used to reach into the list.
        quiz.wrong = {2, 3, -1};
        // Question 1 was answered with 2 while 0 is correct, so it counts as missed although it is
        // not in the wrong list. Question 0 was answered correctly, and "x" is no index and is
        // ignored.
        quiz.answers = QMap<QString, qint64>{{u"1"_s, 2}, {u"0"_s, 0}, {u"x"_s, 1}};
        // This is the id of the old set's first question, which ties the quiz to that question
        // list. The end of the test breaks this link.
        quiz.qid = u"q1"_s;
        quiz.extra.insert(u"timer"_s, JSONValue::number(30.0));
        progress.quiz = quiz;
        progress.today = ReviewToday{u"2026-03-10"_s, 3, 1};
        fixture.store.replaceProgress(progress, old.id);
        fixture.notices.clear();

        // The second argument is the first question's id in the regenerated version. It becomes
        // the qid of the fresh quiz.
        fixture.store.carryOverProgress(old, u"n1"_s);
        const ReviewProgress after = fixture.store.progressForSet(old.id);
        QVERIFY(after.cards.isEmpty());
        QList<QString> archivedIDs;
        for (const ReviewHistoryArchive::Card &card : after.history->cards)
            archivedIDs.append(card.card.id);
        QCOMPARE(archivedIDs, (QList<QString>{u"c1"_s, u"c4"_s, u"c5"_s}));
        // Question 2 comes from the wrong list and has no stored answer, so its picked value is
        // empty. Question 1 brings the 2 that was chosen.
        QCOMPARE(after.history->questions,
                 (QList<ReviewHistoryArchive::Missed>{{old.questions.at(1), 2}, {old.questions.at(2), std::nullopt}}));
        // The last result and the extra keys are carried over, while everything that points at
        // questions of the old list starts empty.
        ReviewQuizState fresh;
        fresh.lastScore = 1;
        fresh.lastTotal = 3;
        fresh.lastAt = quiz.lastAt;
        fresh.extra = quiz.extra;
        fresh.answers = QMap<QString, qint64>();
        fresh.done = false;
        fresh.qid = u"n1"_s;
        QCOMPARE(after.quiz, fresh);
        QCOMPARE(after.position, (ReviewPosition{std::nullopt, 0, u"cards"_s}));
        // Today's counts belong to the day and not to the cards, so regenerating the set leaves
        // them alone.
        QCOMPARE(after.today, progress.today);
        // One notice for the progress alone, with a run scheduled but not an urgent one.
        QCOMPARE(fixture.notices, (QList<test::RecordedNotice>{
                                      {{ReviewStore::progressItemID(old.id)}, fixture.clock->now(), true, false}}));

        // Another question list archives no question; without a new first question there is no qid.
        ReviewSet regenerated = old;
        regenerated.questions.first().id = u"n1"_s;
        ReviewProgress stale = progress;
        // The quiz now names a question that is not the first of the old list, so its indexes
        // cannot be applied to that list.
        stale.quiz->qid = u"elsewhere"_s;
        stale.history.reset();
        fixture.store.replaceProgress(stale, old.id);
        fixture.store.carryOverProgress(old, std::nullopt);
        // The history exists because the cards are archived as before. Only the questions are left
        // out.
        QVERIFY(fixture.store.progressForSet(old.id).history->questions.isEmpty());
        QCOMPARE(fixture.store.progressForSet(old.id).quiz->qid, std::nullopt);
    }
};

PELKO_TEST(ReviewMergeTest)
#include "tst_review_merge.moc"
