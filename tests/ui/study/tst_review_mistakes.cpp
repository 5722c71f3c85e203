// The History mode against a real review store: the four lists derived from the saved quiz, the card states and
// the archive; rows that open in place or open a card; unstarring; the empty state. Pictures of the page go to the
// test artifacts.
#include "study_fixture.h"
#include "support/test_registry.h"
#include "support/widget_snapshot.h"
#include "ui/kit/kit_looks.h"
#include "ui/kit/styled_button.h"
#include "ui/study/review_mistakes_mode.h"
#include "ui/study/review_quiz_mode.h"

#include <QCoreApplication>
#include <QLabel>
#include <QTest>
#include <memory>

using namespace Qt::StringLiterals;

namespace pelko::tst_review_mistakes_detail {

// The number i goes into the id and into each text, so a failed comparison shows which question
// was mixed up. The right choice is at index 0, the default answer. There are three choices, so a
// call such as question(1, 7) makes a question whose answer points at none of them.
ReviewQuestion question(int i, qint64 answer = 0)
{
    const QString n = QString::number(i);
    return ReviewQuestion{u"q"_s + n,       u"Question "_s + n,
                          {u"Right "_s + n, u"Other "_s + n, u"Third "_s + n},
                          answer,           u"Because "_s + n,
                          std::nullopt,     std::nullopt,
                          {}};
}

// Starts from the state of a new card and overrides only the four fields that the lists look at. A
// nullopt for last means that the card was never rated.
ReviewCardState rated(const std::optional<QString> &last, qint64 lapses = 0, double ease = 2.5, bool starred = false)
{
    ReviewCardState state = ReviewCardState::initial();
    state.last = last;
    state.lapses = lapses;
    state.ease = ease;
    state.starred = starred;
    return state;
}

// Three questions; quiz wrong [1] with answers {"1": 2, "x": 1, "7": 0}; an archive with question 1's text and
// another question, and an archived card whose front is card c1's plus one that is starred.
struct HistorySet {
    // The quiz counts as current only while its qid names the set's first question, here q0.
    // Passing another id turns the same data into a stale quiz, which aStaleQuizIsIgnored relies
    // on.
    explicit HistorySet(test::StudyFixture &study, const std::optional<QString> &qid = u"q0"_s)
    {
        set = test::ReviewStoreFixture::makeSet(u"Set"_s, 2);
        set.questions = {question(0), question(1), question(2)};
        study.store().upsertSet(set);
        ReviewProgress progress;
        ReviewQuizState quiz;
        // Wrong questions are saved as positions in the set, so 1 means the second question, q1.
        quiz.wrong = {1};
        // Only the key "1" names a question here: "x" is not a number and "7" lies beyond the
        // three questions. The pick 2 is the choice "Third 1".
        quiz.answers = QMap<QString, qint64>{{u"1"_s, 2}, {u"x"_s, 1}, {u"7"_s, 0}};
        quiz.qid = qid;
        progress.quiz = quiz;
        ReviewHistoryArchive archive;
        // The copy has the id q9 but the text of question 1, so an archived question can be
        // matched to the set's own only by its text.
        ReviewQuestion old = question(9);
        old.question = u"Question 1"_s;
        archive.questions = {{old, 1}, {question(5), 2}};
        // A copy of the set's first card with a new id: the equal front is what ties the two
        // together.
        ReviewCard sameFront = set.cards.at(0);
        sameFront.id = u"old1"_s;
        ReviewCard starred{u"old2"_s, u"Old front"_s, u"Old back"_s, std::nullopt, std::nullopt, std::nullopt, {}};
        // The first card's "again" would put it under relearn, so its absence there shows that the
        // equal front hides it. The second has a lapse and a star, which places it in both card
        // lists.
        archive.cards = {{sameFront, rated(u"again"_s)}, {starred, rated(std::nullopt, 1, 2.5, true)}};
        progress.history = archive;
        study.store().replaceProgress(progress, set.id);
    }
    ReviewSet set;
};

// The set must be in the store already, because the result of findSet is dereferenced unchecked.
// The page keeps a reference to the fixture's store and the callback keeps the opened pointer, so
// callers declare both before the returned page and they outlive it.
std::unique_ptr<ReviewMistakesMode> makeHistory(test::StudyFixture &study, const ReviewSet &set,
                                             QStringList *opened = nullptr)
{
    auto mode = std::make_unique<ReviewMistakesMode>(*study.store().findSet(set.id), study.store(), &study.ui,
                                                     [opened](const QString &id) {
                                                         // Tests that do not look at opened cards pass no
                                                         // list, and the id is then ignored.
                                                         if (opened)
                                                             opened->append(id);
                                                     });
    mode->resize(640, 900);
    mode->show();
    return mode;
}

// A missing row or badge gives an empty string, so the comparison in the test fails with a
// readable message instead of crashing on a null pointer.
QString badge(QWidget *row)
{
    const auto *found = row ? row->findChild<ReviewStatusBadge *>() : nullptr;
    return found ? found->icon() : QString();
}

// Keeps the order of the list, so comparing the ids checks the sorting of the rows as well as
// their presence.
QStringList ids(const QList<ReviewMistakesMode::MissedItem> &items)
{
    QStringList out;
    for (const auto &item : items)
        out.append(item.id);
    return out;
}

QStringList ids(const QList<ReviewMistakesMode::CardItem> &items)
{
    QStringList out;
    for (const auto &item : items)
        out.append(item.id);
    return out;
}

} // namespace pelko::tst_review_mistakes_detail

namespace pelko {

using namespace tst_review_mistakes_detail;

// Each test builds its own fixture, so no saved progress passes from one test to the next.
class ReviewMistakesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this after each test function and data row, also after a failed one. The
    // language is shared by the whole process and would otherwise leak into the next test.
    void cleanup() { AppLanguage::resetForTesting(); }

    void missedAndAllQuestions()
    {
        AppLanguage::applyLive(AppLanguage::en);
        test::StudyFixture study;
        const HistorySet history(study);
        // The lists are computed from the store and the set alone, before there is a page, so an
        // error here is separate from an error in the rows.
        const ReviewMistakesMode::Lists lists = ReviewMistakesMode::lists(study.store(), history.set);
        // q1 comes from the current quiz and h1 is the second archived question. The first
        // archived one, h0, has the text of question 1, which is already listed, and is left out.
        QCOMPARE(ids(lists.missed), (QStringList{u"q1"_s, u"h1"_s}));
        QCOMPARE(lists.missed.first().picked, std::optional<qint64>(2));
        QCOMPARE(ids(lists.allQuestions), (QStringList{u"a0"_s, u"a1"_s, u"a2"_s}));
        // The archived card with the front of c1 is left out; the starred one is listed in both lists.
        QCOMPARE(ids(lists.relearn), (QStringList{u"h1"_s}));
        QCOMPARE(ids(lists.starred), (QStringList{u"h1"_s}));

        auto mode = makeHistory(study, history.set);
        // A question without a pick gets a question mark; question 1, which was missed, gets the
        // cross in both lists.
        QCOMPARE(badge(mode->row(u"all"_s, u"a0"_s)), u"questionmark"_s);
        QCOMPARE(badge(mode->row(u"all"_s, u"a1"_s)), u"xmark"_s);
        QCOMPARE(badge(mode->row(u"missed"_s, u"q1"_s)), u"xmark"_s);
        // Goes through the row's own button, while the steps below call toggle() directly, so both
        // ways to open a row are covered.
        mode->row(u"missed"_s, u"q1"_s)->findChild<QAbstractButton *>(u"toggle"_s)->click();
        // The row is looked up again after the click, so the test does not depend on the old
        // widget surviving it.
        QWidget *open = mode->row(u"missed"_s, u"q1"_s);
        // The last label of the block holds the answer's text. The saved pick 2 selects the third
        // choice.
        QCOMPARE(open->findChild<QWidget *>(u"yourAnswer"_s)->findChildren<QLabel *>().last()->text(), u"Third 1"_s);
        QCOMPARE(open->findChild<QWidget *>(u"correctAnswer"_s)->findChildren<QLabel *>().last()->text(),
                 u"Right 1"_s);
        // The same question in the other list stays closed; without a pick it lists the lettered choices.
        QVERIFY(!mode->row(u"all"_s, u"a1"_s)->findChild<QWidget *>(u"details"_s));
        // Question rows are toggled by their plain id. A card's key has a letter for its list in
        // front, since h1 stands in two lists: rh1 opens it under relearn, sh1 under starred.
        mode->toggle(u"a0"_s);
        QVERIFY(mode->row(u"all"_s, u"a0"_s)->findChild<QWidget *>(u"choices"_s));
        QVERIFY(!mode->row(u"all"_s, u"a0"_s)->findChild<QWidget *>(u"yourAnswer"_s));
        // An archived card opened in one list stays closed in the other.
        mode->toggle(u"rh1"_s);
        QVERIFY(mode->row(u"relearn"_s, u"h1"_s)->findChild<QWidget *>(u"details"_s));
        QVERIFY(!mode->row(u"starred"_s, u"h1"_s)->findChild<QWidget *>(u"details"_s));
    }

    // The qid "old" is not the first question's id, so the quiz's wrong list and picks are both
    // dropped. Question 1 then no longer counts as missed, and its archived copy h0, hidden in the
    // test above, appears.
    void aStaleQuizIsIgnored()
    {
        test::StudyFixture study;
        const HistorySet history(study, u"old"_s);
        const ReviewMistakesMode::Lists lists = ReviewMistakesMode::lists(study.store(), history.set);
        QCOMPARE(ids(lists.missed), (QStringList{u"h0"_s, u"h1"_s}));
        // Question 1 has a saved pick in this data, so a pick taken from the stale quiz would show
        // up here.
        for (const auto &item : lists.allQuestions)
            QVERIFY(!item.picked);
    }

    void wrongWithARightPick()
    {
        test::StudyFixture study;
        ReviewSet set = test::ReviewStoreFixture::makeSet(u"Set"_s, 0);
        // The answer 7 of the second question is outside its three choices.
        set.questions = {question(0), question(1, 7)};
        study.store().upsertSet(set);
        ReviewProgress progress;
        ReviewQuizState quiz;
        // Of the four positions only 0 and 1 exist in a set of two questions; -1 and 5 must make
        // no row. The quiz has no qid at all, and it still counts as current.
        quiz.wrong = {0, 1, -1, 5};
        // Question 0 is listed as wrong although its pick 0 is the right choice. Question 1 has
        // the pick 9, which is no choice.
        quiz.answers = QMap<QString, qint64>{{u"0"_s, 0}, {u"1"_s, 9}};
        progress.quiz = quiz;
        study.store().replaceProgress(progress, set.id);
        auto mode = makeHistory(study, set);
        QCOMPARE(mode->rowIDs(u"missed"_s), (QStringList{u"q0"_s, u"q1"_s}));
        mode->toggle(u"q0"_s);
        mode->toggle(u"q1"_s);
        QWidget *rightPick = mode->row(u"missed"_s, u"q0"_s);
        // The cross follows the wrong list and not the pick, so it stays even with a right pick.
        QCOMPARE(badge(rightPick), u"xmark"_s);
        // With a right pick there is no separate block for the user's answer, only the one for the
        // correct answer.
        QVERIFY(!rightPick->findChild<QWidget *>(u"yourAnswer"_s));
        QVERIFY(rightPick->findChild<QWidget *>(u"correctAnswer"_s));
        // Neither the pick nor the answer is a valid choice: no answer block at all.
        QWidget *invalid = mode->row(u"missed"_s, u"q1"_s);
        QVERIFY(!invalid->findChild<QWidget *>(u"yourAnswer"_s));
        QVERIFY(!invalid->findChild<QWidget *>(u"correctAnswer"_s));
    }

    // The last rating decides first: "again" and "hard" list a card, any other rating here keeps
    // it out. Lapses and ease count only for a card without a rating, where one lapse or an ease
    // of 2.3 is enough.
    void relearnRule_data()
    {
        QTest::addColumn<QString>("last");
        QTest::addColumn<qint64>("lapses");
        QTest::addColumn<double>("ease");
        QTest::addColumn<bool>("listed");
        QTest::newRow("never rated") << QString() << qint64(0) << 2.5 << false;
        QTest::newRow("a lapse") << QString() << qint64(1) << 2.5 << true;
        QTest::newRow("ease 2.3") << QString() << qint64(0) << 2.3 << true;
        // Three lapses and an ease of 1.3 would list an unrated card; the rating "good" outweighs
        // both.
        QTest::newRow("good with lapses") << u"good"_s << qint64(3) << 1.3 << false;
        QTest::newRow("easy") << u"easy"_s << qint64(0) << 2.5 << false;
        QTest::newRow("again") << u"again"_s << qint64(0) << 2.5 << true;
        QTest::newRow("hard") << u"hard"_s << qint64(0) << 2.5 << true;
        QTest::newRow("unknown rating") << u"meh"_s << qint64(2) << 2.5 << false;
    }
    void relearnRule()
    {
        QFETCH(QString, last);
        QFETCH(qint64, lapses);
        QFETCH(double, ease);
        QFETCH(bool, listed);
        test::StudyFixture study;
        // The set has the single card c1, so the relearn list can hold one row at most and its
        // size answers the question.
        const ReviewSet set = study.storedSet(1);
        ReviewProgress progress;
        // The data table cannot hold an optional string simply, so an empty text stands for "never
        // rated" and is turned back into nullopt here.
        progress.cards.insert(u"c1"_s, rated(last.isEmpty() ? std::nullopt : std::optional(last), lapses, ease));
        study.store().replaceProgress(progress, set.id);
        QCOMPARE(ReviewMistakesMode::lists(study.store(), set).relearn.size(), listed ? 1 : 0);
    }

    void unstarring()
    {
        test::StudyFixture study;
        ReviewSet set = study.storedSet(2);
        ReviewProgress progress;
        // c1 is listed twice, for its rating and for its star, so unstarring it must remove only
        // one of the two rows.
        progress.cards.insert(u"c1"_s, rated(u"again"_s, 1, 2.3, true));
        progress.cards.insert(u"c2"_s, rated(u"good"_s, 0, 2.5, true));
        ReviewHistoryArchive archive;
        ReviewCard keeps{u"k"_s, u"Keeps"_s, u"b"_s, std::nullopt, std::nullopt, std::nullopt, {}};
        ReviewCard goes{u"g"_s, u"Goes"_s, u"b"_s, std::nullopt, std::nullopt, std::nullopt, {}};
        // The first archived card was rated "hard" and stays in the archive without its star. The
        // second was rated "easy", so the star is all that keeps it there.
        archive.cards = {{keeps, rated(u"hard"_s, 0, 2.5, true)}, {goes, rated(u"easy"_s, 0, 2.5, true)}};
        progress.history = archive;
        study.store().replaceProgress(progress, set.id);
        QStringList opened;
        auto mode = makeHistory(study, set, &opened);
        // The set's own cards come first, then the archived ones, whose ids count their places in
        // the archive.
        QCOMPARE(mode->rowIDs(u"starred"_s), (QStringList{u"c1"_s, u"c2"_s, u"h0"_s, u"h1"_s}));
        QCOMPARE(mode->rowIDs(u"relearn"_s), (QStringList{u"c1"_s, u"h0"_s}));

        mode->row(u"starred"_s, u"c1"_s)->findChild<QAbstractButton *>(u"unstar"_s)->click();
        QCOMPARE(mode->rowIDs(u"starred"_s), (QStringList{u"c2"_s, u"h0"_s, u"h1"_s}));
        QCOMPARE(mode->rowIDs(u"relearn"_s), (QStringList{u"c1"_s, u"h0"_s}));
        // The order matters: h0 stays in the archive after losing its star, so h1 still names the
        // second card on the next pass. Both rows are open when they are unstarred.
        for (const QString &id : {u"h0"_s, u"h1"_s}) {
            mode->toggle(u"s"_s + id);
            mode->row(u"starred"_s, id)->findChild<QAbstractButton *>(u"unstar"_s)->click();
        }
        QCOMPARE(mode->rowIDs(u"starred"_s), (QStringList{u"c2"_s}));
        QCOMPARE(mode->rowIDs(u"relearn"_s), (QStringList{u"c1"_s, u"h0"_s}));
        // Only the card rated "hard" is left; the other one was removed from the archive together
        // with its star.
        QCOMPARE(study.store().progressForSet(set.id).history->cards.size(), 1);

        mode->row(u"relearn"_s, u"c1"_s)->findChild<QAbstractButton *>(u"open"_s)->click();
        // The exact list also shows that none of the unstar clicks above opened a card.
        QCOMPARE(opened, QStringList{u"c1"_s});
    }

    void emptyState()
    {
        AppLanguage::applyLive(AppLanguage::en);
        test::StudyFixture study;
        // Two cards without any saved progress: new cards alone do not fill the relearn list, so
        // the page counts as empty.
        const ReviewSet set = study.storedSet(2);
        auto mode = makeHistory(study, set);
        QVERIFY(mode->emptyState());
        QVERIFY(mode->findChildren<QLabel *>().constLast()->text().startsWith(u"Missed questions"_s));
        QVERIFY(mode->rowIDs(u"relearn"_s).isEmpty());
    }

    void pictures_data() { kit_test::addLookAndLanguageRows(); }
    void pictures()
    {
        kit_test::RowLook look;
        test::StudyFixture study;
        const HistorySet history(study);
        auto mode = makeHistory(study, history.set);
        // One missed question and one starred archived card are opened, so the picture shows the
        // details of both kinds of row.
        mode->toggle(u"q1"_s);
        mode->toggle(u"sh1"_s);
        // The details appear on the next turn of the event loop and their layouts settle on the
        // one after, so the picture waits for two.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        test::saveWidgetPng(mode.get(), u"review-history-"_s + look.suffix());
        // A second set in the same store, without progress, gives the empty page under the same
        // look.
        const ReviewSet empty = study.storedSet(1);
        auto none = makeHistory(study, empty);
        QCoreApplication::processEvents();
        test::saveWidgetPng(none.get(), u"review-history-empty-"_s + look.suffix());
    }
};

// The test class is declared in a .cpp file, so the generated .moc file has to be included below
// it; without that the Q_OBJECT code would be missing at link time.
PELKO_TEST(ReviewMistakesTest)

} // namespace pelko

#include "tst_review_mistakes.moc"
