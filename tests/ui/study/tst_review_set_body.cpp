// The body of an open review set against a real review store: the mode it starts in and what it records, the
// direction modes slide in, the content-change reset to the cards, opening a card from the history, the width of
// each mode and the tab sizes that fit. Pictures of the tab row at three widths go to the test artifacts.
#include "study_fixture.h"
#include "support/test_registry.h"
#include "support/widget_snapshot.h"
#include "ui/kit/kit_looks.h"
#include "ui/live/live_segmented.h"
#include "ui/review/review_practice_mode.h"
#include "ui/review/review_set_mode.h"
#include "ui/review/review_vertical_scroll.h"
#include "ui/study/review_cards_mode.h"
#include "ui/study/review_set_body.h"
#include "ui/study/review_slide_stack.h"

#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <algorithm>
#include <memory>

using namespace Qt::StringLiterals;

namespace pelko::tst_review_set_body_detail {

// Cards, questions and practice items, so every mode has material.
ReviewSet fullSet(test::StudyFixture &study)
{
    // The three cards carry the ids c1 to c3, which later tests use to name a card or a saved
    // position.
    ReviewSet set = test::ReviewStoreFixture::makeSet(u"Set"_s, 3);
    for (int i = 1; i <= 2; ++i)
        set.questions.append(ReviewQuestion{u"q%1"_s.arg(i), u"Q%1"_s.arg(i), {u"a"_s, u"b"_s}, 0, {}, {}, {}, {}});
    ReviewPracticeItem item;
    item.id = u"p1"_s;
    item.question = u"Explain."_s;
    item.answer = u"Because."_s;
    set.practice = QList<ReviewPracticeItem>{item};
    // The store gets the set here and the caller keeps its own copy, so a test changes content by
    // editing that copy and upserting it again.
    study.store().upsertSet(set);
    return set;
}

// The set must already be in the store, because the result of findSet is dereferenced unchecked.
// The fixture has to outlive the body, so tests declare it first and locals are destroyed in
// reverse order.
std::unique_ptr<ReviewSetBody> makeBody(test::StudyFixture &study, const ReviewSet &set, bool quiz)
{
    auto body = std::make_unique<ReviewSetBody>(study.context(), *study.store().findSet(set.id), quiz,
                                                ReviewSetBody::MenuBuilder());
    body->resize(800, 640);
    body->show();
    return body;
}

} // namespace pelko::tst_review_set_body_detail

namespace pelko {

using namespace tst_review_set_body_detail;

// Each slot builds its own fixture, so no stored set or progress passes from one test to the next.
// Only the app language is shared, and cleanup resets it.
class ReviewSetBodyTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this after every test function and every data row, so a language chosen by a
    // tabRow row cannot leak into the next one.
    void cleanup() { AppLanguage::resetForTesting(); }

    void startsAndRecords()
    {
        test::StudyFixture study;
        const ReviewSet set = fullSet(study);
        // A different mode is saved first, so the quiz start below can only come from the quiz
        // argument overriding the saved mode.
        study.store().rounds().saveMode(set, ReviewSetMode::overview);
        {
            // The scope destroys this body before the next one is built, so the next can learn the
            // mode only through the store.
            auto body = makeBody(study, set, true);
            QCOMPARE(body->modes()->mode(), ReviewSetMode::quiz);
            // The mode is recorded twice: as a number in the rounds and as a name in the progress
            // position. Both must follow the mode that was opened.
            QCOMPARE(study.store().rounds().load(set)->mode, std::optional<qint64>(ReviewSetMode::quiz));
            QCOMPARE(study.store().progressForSet(set.id).position->mode, std::optional(u"quiz"_s));
            body->select(ReviewSetMode::practice);
        }
        {
            auto body = makeBody(study, set, false);
            QCOMPARE(body->modes()->mode(), ReviewSetMode::practice);
            body->showHistory();
            QCOMPARE(study.store().progressForSet(set.id).position->mode, std::optional(u"history"_s));
        }
        // History is never today's mode: the mode before it is.
        auto body = makeBody(study, set, false);
        // The position still says history here, yet the body opens on practice, the mode chosen
        // before history was shown.
        QCOMPARE(body->modes()->mode(), ReviewSetMode::practice);
        // A saved mode counts only for its own day. One day later the same store gives cards,
        // although practice was the last choice.
        study.base.advanceDays(1);
        auto nextDay = makeBody(study, set, false);
        QCOMPARE(nextDay->modes()->mode(), ReviewSetMode::cards);
        QVERIFY(qobject_cast<ReviewCardsMode *>(nextDay->modeContent()));
    }

    void slideDirections_data()
    {
        // The column types must match the QFETCH types exactly, since Qt Test does not convert
        // between them.
        QTest::addColumn<qint64>("from");
        QTest::addColumn<qint64>("to");
        QTest::addColumn<bool>("forward");
        // History has no tab, but it still has a place in the slide order: after cards and
        // practice, before overview. That is why the first two rows go back and the third goes
        // forward.
        QTest::newRow("history to cards") << ReviewSetMode::history << ReviewSetMode::cards << false;
        QTest::newRow("history to practice") << ReviewSetMode::history << ReviewSetMode::practice << false;
        QTest::newRow("history to cram") << ReviewSetMode::history << ReviewSetMode::overview << true;
        QTest::newRow("cards to quiz") << ReviewSetMode::cards << ReviewSetMode::quiz << true;
    }
    void slideDirections()
    {
        QFETCH(qint64, from);
        QFETCH(qint64, to);
        QFETCH(bool, forward);
        test::StudyFixture study;
        const ReviewSet set = fullSet(study);
        auto body = makeBody(study, set, false);
        body->select(from);
        if (from == ReviewSetMode::history)
            QCOMPARE(body->tabs()->selection(), -1);
        // Choosing the mode that is already open must add no notice, so the count is taken between
        // the two identical calls.
        const qsizetype notices = study.base.notices.size();
        body->select(from);
        QCOMPARE(study.base.notices.size(), notices);
        // The old view is kept only to compare addresses and is never dereferenced, because the
        // switch may delete it.
        QWidget *before = body->modeView();
        body->select(to);
        QVERIFY(body->modeView() != before);
        QCOMPARE(body->modeStack()->isForward(), forward);
    }

    // A resize while a new view slides in (choosing Practice widens the column) keeps the real view waiting
    // outside the stack, so only the sliding pictures show.
    void aResizeMidSlideKeepsTheNewViewOutside()
    {
        ReviewSlideStack stack{ReviewSlideStack::Motion{}};
        stack.resize(400, 300);
        stack.replace(new QWidget, true);
        stack.show();
        QVERIFY(QTest::qWaitForWindowExposed(&stack));
        auto *coming = new QWidget;
        stack.replace(coming, true);
        QVERIFY(stack.isSliding());
        // The stack grows from 400 to 600 in mid-slide. A view left parked at the old edge, x =
        // 400, would now lie inside the stack, so its x must move to at least 600.
        stack.resize(600, 300);
        QVERIFY(stack.isSliding());
        QCOMPARE_GE(coming->x(), stack.width());
    }

    void practiceIsWider()
    {
        test::StudyFixture study;
        const ReviewSet set = fullSet(study);
        auto body = makeBody(study, set, false);
        body->resize(1400, 700);
        body->select(ReviewSetMode::practice);
        QCoreApplication::processEvents();
        // The mode view is the scroll area here, and the practice mode is the content inside it,
        // so two casts are needed.
        auto *scroll = qobject_cast<ReviewVerticalScroll *>(body->modeView());
        QVERIFY(scroll);
        QVERIFY(qobject_cast<ReviewPracticeMode *>(scroll->content()));
        // The limit sits on the parent of the stack, the column, and not on the stack itself. The
        // check reads the limit rather than the width the layout gave.
        QCOMPARE(body->modeStack()->parentWidget()->maximumWidth(), ReviewSetBody::kPracticeMaxWidth);
        body->select(ReviewSetMode::quiz);
        QCOMPARE(body->modeStack()->parentWidget()->maximumWidth(), ReviewSetBody::kMaxWidth);
    }

    void newMaterialReturnsToCards()
    {
        test::StudyFixture study;
        ReviewSet set = fullSet(study);
        auto body = makeBody(study, set, false);
        // Two selections give the body a known mode before the current one: practice, then quiz.
        body->select(ReviewSetMode::practice);
        body->select(ReviewSetMode::quiz);
        // A later card changes: the mode stays.
        set.cards[2].front = u"Changed"_s;
        // The body is not told directly; it must pick up the change from the store.
        study.store().upsertSet(set);
        QCOMPARE(body->modes()->mode(), ReviewSetMode::quiz);
        QCOMPARE(body->set().cards[2].front, u"Changed"_s);
        // The first card's id changes: back on the cards, the mode before kept.
        set.cards[0].id = u"n1"_s;
        study.store().upsertSet(set);
        QCOMPARE(body->modes()->mode(), ReviewSetMode::cards);
        // The reset leaves quiz without recording it as the mode before, so practice is still the
        // answer.
        QCOMPARE(body->modes()->lastMode(), ReviewSetMode::practice);
        auto *cards = qobject_cast<ReviewCardsMode *>(body->modeContent());
        QVERIFY(cards);
        QCOMPARE(cards->order().first(), u"n1"_s);
        // Already on the cards: a new round on the new material all the same.
        set.cards[0].id = u"m1"_s;
        study.store().upsertSet(set);
        // The content is fetched again because a new round may have replaced the widget the old
        // pointer refers to.
        cards = qobject_cast<ReviewCardsMode *>(body->modeContent());
        QCOMPARE(cards->order().first(), u"m1"_s);
    }

    void openCardFromHistory()
    {
        test::StudyFixture study;
        const ReviewSet set = fullSet(study);
        auto body = makeBody(study, set, false);
        body->showHistory();
        // c3 is the last of three cards, so a round that simply started at its first card would
        // fail the check below.
        body->openCard(u"c3"_s);
        QCOMPARE(body->modes()->mode(), ReviewSetMode::cards);
        QVERIFY(!body->modeStack()->isForward());
        auto *cards = qobject_cast<ReviewCardsMode *>(body->modeContent());
        QVERIFY(cards);
        QCOMPARE(cards->currentCard()->id, u"c3"_s);
        // Opening the card must leave no pending focus request for this set.
        QVERIFY(!study.ui.focusCard.contains(set.id));
    }

    void remoteProgressIsPassedOn()
    {
        test::StudyFixture study;
        const ReviewSet set = fullSet(study);
        const ReviewSet other = study.storedSet(1);
        ReviewProgress progress;
        progress.cards.insert(u"c1"_s, ReviewCardState::initial());
        study.store().replaceProgress(progress, set.id);
        // Both sets start with the same progress, so the merges below differ only in the set they
        // name.
        study.store().replaceProgress(progress, other.id);
        auto body = makeBody(study, set, false);
        QSignalSpy pulled(body.get(), &ReviewSetBody::remoteProgressChanged);
        ReviewProgress remote = progress;
        remote.position = ReviewPosition{u"c2"_s, std::nullopt, std::nullopt};
        // A merge for another set must not reach this body; only the second merge, which names its
        // own set, may emit the signal, and just once.
        study.store().mergeRemoteProgress(remote, other.id, true);
        QCOMPARE(pulled.count(), 0);
        study.store().mergeRemoteProgress(remote, set.id, true);
        QCOMPARE(pulled.count(), 1);
    }

    void tabRow_data() { kit_test::addLookAndLanguageRows(); }
    void tabRow()
    {
        kit_test::RowLook look;
        test::StudyFixture study;
        const ReviewSet set = fullSet(study);
        auto body = makeBody(study, set, false);
        QList<qreal> pads;
        for (const int width : {720, 330, 240}) {
            body->resize(width, 420);
            // A layout's minimum width could stop the window from shrinking. This proves the body
            // really took the width before its padding is read.
            QCOMPARE(body->width(), width);
            pads.append(body->tabs()->hPad());
            test::saveWidgetPng(body.get(), u"review-set-body-%1-"_s.arg(width) + look.suffix());
        }
        // The first size that fits beside the translation menu, largest first.
        QCOMPARE(pads.first(), 12);
        // Reading backwards in ascending order means the padding never grows as the body narrows:
        // 12, 7, 5 becomes 5, 7, 12. Equal neighbours pass too.
        QVERIFY(std::is_sorted(pads.rbegin(), pads.rend()));
        // Label lengths vary with the language, so exact paddings are fixed for English alone;
        // other languages need only the order above.
        if (AppLanguage::current() == AppLanguage(AppLanguage::en))
            QCOMPARE(pads, (QList<qreal>{12, 7, 5}));
    }
};

PELKO_TEST(ReviewSetBodyTest)

} // namespace pelko

#include "tst_review_set_body.moc"
