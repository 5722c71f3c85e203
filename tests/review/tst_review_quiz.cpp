// The quiz, the position and the archive of a set: answers kept against their question list, scores, cards made
// from missed questions, and positions stored only when they change.
#include "review_store_fixture.h"
#include "support/test_registry.h"

#include <QObject>
#include <QRegularExpression>
#include <QTest>

using namespace pelko;
using namespace Qt::StringLiterals;

namespace tst_review_quiz_detail {

// Question index → chosen option.
using Answers = QMap<qint64, qint64>;

// Each option is named after its index, so a card back of "three" shows that answer 3 was used.
// The fields are filled by position, so a change in the order of ReviewQuestion's members has to
// be followed here.
ReviewQuestion question(const QString &id, const QString &text, qint64 answer, const QString &explanation = {})
{
    return ReviewQuestion{id,           text, {u"zero"_s, u"one"_s, u"two"_s, u"three"_s}, answer, explanation,
                          u"Ch"_s,      std::nullopt, {}};
}

// The right options are 2 for q1 and 3 for q2, and only q2 has an explanation. The parameter sets
// how many cards the set holds before the quiz.
ReviewSet quizSet(int cards = 0)
{
    ReviewSet set = test::ReviewStoreFixture::makeSet(u"Quiz"_s, cards);
    set.questions = {question(u"q1"_s, u"First?"_s, 2), question(u"q2"_s, u"Second?"_s, 3, u"Because."_s)};
    return set;
}

} // namespace tst_review_quiz_detail

class ReviewQuizTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void finishScoresAndMakesCards_data()
    {
        using namespace tst_review_quiz_detail;
        QTest::addColumn<ReviewSet>("set");
        QTest::addColumn<tst_review_quiz_detail::Answers>("answers");
        QTest::addColumn<qint64>("score");
        QTest::addColumn<QList<qint64>>("wrong");
        QTest::addColumn<QStringList>("backs"); // of the cards made, in order
        // Right for the first question and wrong for the second, whose right option is 3.
        const Answers oneWrong{{0, 2}, {1, 1}};
        QTest::newRow("one wrong") << quizSet() << oneWrong << qint64(1) << QList<qint64>{1}
                                   << QStringList{u"three\n\nBecause."_s};
        // With the first answer moved to option 1, both questions are missed. Its explanation is
        // cleared, so that card's back is the option text alone, without the blank line.
        ReviewSet twelve = quizSet(12);
        twelve.questions.first().answer = 1;
        twelve.questions.first().explanation.clear();
        QTest::newRow("two new cards after twelve") << twelve << oneWrong << qint64(0) << QList<qint64>{0, 1}
                                                    << QStringList{u"one"_s, u"three\n\nBecause."_s};
        // Both questions are missed and listed as wrong, but they share one text, so a single card
        // is made, from the first of them.
        ReviewSet sameText = quizSet();
        sameText.questions.last().question = u"First?"_s;
        QTest::newRow("two wrong with one text") << sameText << Answers{{0, 0}, {1, 0}} << qint64(0)
                                                 << QList<qint64>{0, 1} << QStringList{u"two"_s};
        // The options run from 0 to 3, so answer 4 has no text for a card back. The question still
        // counts as wrong, but no card is made.
        ReviewSet outOfRange = quizSet();
        outOfRange.questions.last().answer = 4;
        QTest::newRow("right answer outside the choices") << outOfRange << oneWrong << qint64(1) << QList<qint64>{1}
                                                          << QStringList();
        // The given answer belongs to no question: it does not score and is not listed as wrong,
        // though finishQuiz still returns it.
        ReviewSet empty = test::ReviewStoreFixture::makeSet(u"Empty"_s, 0);
        QTest::newRow("no questions") << empty << Answers{{0, 1}} << qint64(0) << QList<qint64>()
                                      << QStringList();
    }
    void finishScoresAndMakesCards()
    {
        QFETCH(ReviewSet, set);
        QFETCH(tst_review_quiz_detail::Answers, answers);
        QFETCH(QList<qint64>, wrong);
        QFETCH(QStringList, backs);
        test::ReviewStoreFixture fixture;
        fixture.loadAccount();
        fixture.store.upsertSet(set);
        // Drops what storing the set reported, so the counts below cover finishQuiz alone.
        fixture.notices.clear();

        QCOMPARE(fixture.store.finishQuiz(set, answers), answers);
        const ReviewQuizState quiz = *fixture.store.progressForSet(set.id).quiz;
        QTEST(quiz.lastScore, "score");
        QCOMPARE(quiz.lastTotal, set.questions.size());
        QCOMPARE(quiz.wrong, wrong);
        QCOMPARE(quiz.done, true);
        // The first question's id marks which question list the answers belong to; a set without
        // questions has none to store.
        QCOMPARE(quiz.qid, set.questions.isEmpty() ? std::nullopt : std::optional(set.questions.first().id));

        // Read back from the store because the local set still has its old cards, which gives the
        // index where the new ones begin.
        const QList<ReviewCard> cards = fixture.store.findSet(set.id)->cards;
        QCOMPARE(cards.size(), set.cards.size() + backs.size());
        for (qsizetype i = 0; i < backs.size(); ++i) {
            const ReviewCard &made = cards.at(set.cards.size() + i);
            QCOMPARE(made.back, backs.at(i));
            // The number in the id is the card's place in the set counted from one: after twelve
            // cards the new ones start with c13_ and c14_.
            QVERIFY(QRegularExpression(u"^c%1_[0-9a-f]{8}$"_s.arg(set.cards.size() + i + 1)).match(made.id).hasMatch());
            QCOMPARE(made.fromQuiz, true);
            QCOMPARE(made.chapter, u"Ch"_s);
        }
        QCOMPARE(fixture.notices.last().itemIDs, QStringList{ReviewStore::progressItemID(set.id)});
        QVERIFY(fixture.notices.last().urgent);
        // Made cards bring one more notice, and the urgent one for progress still comes last.
        QCOMPARE(fixture.notices.size(), backs.isEmpty() ? 1 : 2);
    }

    void savedAnswersMergeUnderGivenOnes()
    {
        test::ReviewStoreFixture fixture;
        fixture.loadAccount();
        const ReviewSet set = tst_review_quiz_detail::quizSet();
        fixture.store.recordQuizAnswer(set, 0, 2);
        fixture.store.recordQuizAnswer(set, 1, 0);
        // The saved answers are 0→2 and 1→0. The given 1→3 replaces the saved one, 0→2 is filled
        // in, and 7 is kept though no question has that index. Questions 0 and 1 are then both
        // right, which makes the score 2.
        const tst_review_quiz_detail::Answers merged = fixture.store.finishQuiz(set, {{1, 3}, {7, 1}});
        QCOMPARE(merged, (tst_review_quiz_detail::Answers{{0, 2}, {1, 3}, {7, 1}}));
        QCOMPARE(fixture.store.progressForSet(set.id).quiz->lastScore, 2);
    }

    void answerAfterTheQuestionListChanged()
    {
        test::ReviewStoreFixture fixture;
        fixture.loadAccount();
        ReviewSet set = tst_review_quiz_detail::quizSet();
        fixture.store.finishQuiz(set, {{0, 1}, {1, 1}});
        // A new first id means the saved answers belong to another list. The next recorded answer
        // therefore starts afresh: old answers, wrong list and done flag are reset, while the last
        // score of 0 out of 2 is kept.
        set.questions.first().id = u"q9"_s;
        fixture.store.recordQuizAnswer(set, 1, 3);
        const ReviewQuizState quiz = *fixture.store.progressForSet(set.id).quiz;
        QCOMPARE(quiz.answers, (QMap<QString, qint64>{{u"1"_s, 3}}));
        QVERIFY(quiz.wrong.isEmpty());
        QCOMPARE(quiz.qid, u"q9"_s);
        QCOMPARE(quiz.lastScore, 0);
        QCOMPARE(quiz.lastTotal, 2);
        QCOMPARE(quiz.done, false);

        // A set without questions has no first id to take, and restarting must cope with that too.
        fixture.store.restartQuiz(test::ReviewStoreFixture::makeSet(u"None"_s, 0));
        fixture.store.restartQuiz(set);
        // After a restart the answers are present but empty, and the position points at question 0
        // with no card or mode.
        QVERIFY(fixture.store.progressForSet(set.id).quiz->answers->isEmpty());
        QCOMPARE(fixture.store.progressForSet(set.id).position, (ReviewPosition{std::nullopt, 0, std::nullopt}));
    }

    void positionStoredOnlyWhenChanged()
    {
        test::ReviewStoreFixture fixture;
        fixture.loadAccount();
        const ReviewSet set = tst_review_quiz_detail::quizSet(2);
        // The first call stores even when nothing is given.
        fixture.store.savePosition(set, std::nullopt, std::nullopt, std::nullopt);
        QCOMPARE(fixture.store.progressForSet(set.id).position, ReviewPosition());
        // The card is an optional inside an optional: an empty outer one leaves the stored card
        // alone, while an outer one holding an empty inner one clears it.
        fixture.store.savePosition(set, std::optional(std::optional(u"c1"_s)), std::nullopt, std::nullopt);
        fixture.store.savePosition(set, std::optional(std::optional(u"c1"_s)), std::nullopt, std::nullopt);
        fixture.store.savePosition(set, std::nullopt, std::nullopt, u"quiz"_s);
        // Four calls but three notices, since the repeated c1 changes nothing and is not stored.
        QCOMPARE(fixture.notices.size(), 3);
        QVERIFY(!fixture.notices.last().urgent);
        QCOMPARE(fixture.store.progressForSet(set.id).position, (ReviewPosition{u"c1"_s, std::nullopt, u"quiz"_s}));
        // Clears the card, sets question 3 and leaves the mode as it was.
        fixture.store.savePosition(set, std::optional(std::optional<QString>()), 3, std::nullopt);
        QCOMPARE(fixture.store.progressForSet(set.id).position, (ReviewPosition{std::nullopt, 3, u"quiz"_s}));
    }

    void unstarringAnArchivedCard_data()
    {
        QTest::addColumn<QString>("last");
        QTest::addColumn<bool>("kept");
        QTest::newRow("good goes") << u"good"_s << false;
        QTest::newRow("hard stays") << u"hard"_s << true;
    }
    void unstarringAnArchivedCard()
    {
        QFETCH(QString, last);
        QFETCH(bool, kept);
        test::ReviewStoreFixture fixture;
        fixture.loadAccount();
        const ReviewSet set = tst_review_quiz_detail::quizSet();
        ReviewCardState state = ReviewCardState::initial();
        state.starred = true;
        state.last = last;
        ReviewProgress progress;
        const ReviewCard card{u"old"_s, u"Front"_s, u"Back"_s, std::nullopt, std::nullopt, std::nullopt, {}};
        // Two identical cards, to show that unstarring acts on the first match alone.
        progress.history = ReviewHistoryArchive{{}, {{card, state}, {card, state}}};
        fixture.store.replaceProgress(progress, set.id);
        fixture.store.unstarArchivedCard(set, u"Missing"_s);
        // Neither replacing the progress nor looking for a front that is not there gives a notice.
        QVERIFY(fixture.notices.isEmpty());

        fixture.store.unstarArchivedCard(set, u"Front"_s);
        const QList<ReviewHistoryArchive::Card> cards = fixture.store.progressForSet(set.id).history->cards;
        // A card last rated good leaves the archive, and the one left is its untouched twin, still
        // starred. A hard one stays and just loses its star, so both remain and the first is
        // unstarred.
        QCOMPARE(cards.size(), kept ? 2 : 1);
        QCOMPARE(cards.first().state.starred, !kept);
        QCOMPARE(fixture.notices.size(), 1);
    }
};

PELKO_TEST(ReviewQuizTest)
#include "tst_review_quiz.moc"
