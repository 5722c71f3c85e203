// The review area's set list, its cards and menu, the set page with its modes and the Review page, against a real
// review store in a temporary app data folder, a SQLite library, the real generator talking to the fake maker's
// server, and the manual clock. Pictures of the pages go to the test artifacts.
#include "ai/review_jobs_fixture.h"
#include "core/app_language.h"
#include "core/snackbar_center.h"
#include "core/stored_json.h"
#include "platform/reduce_motion.h"
#include "support/animation_stepper.h"
#include "support/test_registry.h"
#include "support/widget_snapshot.h"
#include "ui/kit/kit_looks.h"
#include "ui/kit/styled_button.h"
#include "ui/live/live_segmented.h"
#include "ui/review/delete_review_set.h"
#include "ui/review/mac_review_page.h"
#include "ui/review/review_error_text.h"
#include "ui/review/review_more_menu.h"
#include "ui/review/review_regenerate_status.h"
#include "ui/review/review_set_card_view.h"
#include "ui/review/review_set_mode.h"
#include "ui/review/review_set_texts.h"
#include "ui/review/review_set_view.h"
#include "ui/review/review_sets_empty_state.h"
#include "ui/review/review_sets_list.h"
#include "ui/review/review_ui.h"
#include "ui/study/review_set_body.h"

#include <QAction>
#include <QInputDialog>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

using namespace Qt::StringLiterals;

namespace pelko::tst_review_sets_detail {

// Keeps the IDs given to showSet in call order, so a comparison with a one-element list proves
// both which set was opened and that it was opened exactly once. The other two requests are
// accepted and dropped.
class RecordingRouter final : public ReviewUI::Router
{
public:
    void showSet(const QUuid &setID) override { shown.append(setID); }
    void showRecording(const QUuid &) override {}
    void setPageQuery(const QString &) override {}
    QList<QUuid> shown;
};

// The review area over the jobs fixture: store, library, generator, the shared presentation state.
struct Area {
    // Has to stay the first member: members are constructed in the order they are declared, and
    // the initializer of ui below binds the clock that lives in here. On destruction the order
    // reverses, so ui goes before its clock.
    test::ReviewJobsFixture jobs;
    RecordingRouter router;
    // The lambda captures this Area by address and hands out the router on demand, so an Area must
    // stay where it was built; a copy or a move would leave ui pointing at the old router.
    ReviewUI ui{*jobs.base.clock, [this] { return &router; }};

    // Hands out plain pointers into this Area and owns nothing. Every widget built from it has to
    // be declared after the Area, so that it is destroyed first.
    ReviewViewContext context() { return {&jobs.base.store, jobs.generator.get(), &ui, jobs.library.get()}; }
    ReviewStore &store() { return jobs.base.store; }

    // 12 cards of which 4 are due today, 5 questions, a quiz finished 3 of 5.
    ReviewSet midterm(const QString &title = u"Midterm"_s)
    {
        // The twelve cards matter together with the progress stored below: c5 to c12 are eight
        // cards put off to 1 April, which leaves c1 to c4 without a state. Those count as due, so
        // 12 - 8 = 4 is the number in "4 left to review".
        ReviewSet set = test::ReviewStoreFixture::makeSet(title, 12);
        for (int i = 1; i <= 5; ++i)
            set.questions.append(ReviewQuestion{u"q%1"_s.arg(i), u"Q%1"_s.arg(i), {u"a"_s, u"b"_s}, 0, {}, {}, {}, {}});
        set.createdAt = u"2026-03-09T10:00:00Z"_s;
        store().upsertSet(set);
        ReviewProgress progress;
        for (int i = 5; i <= 12; ++i) {
            ReviewCardState later = ReviewCardState::initial();
            later.due = u"2026-04-01"_s;
            progress.cards.insert(u"c%1"_s.arg(i), later);
        }
        // The score text needs both a time and a total above zero, so both are filled in here; 3
        // of 5 gives "Last 3/5".
        ReviewQuizState quiz;
        quiz.lastScore = 3;
        quiz.lastTotal = 5;
        quiz.lastAt = u"2026-03-09T11:00:00Z"_s;
        progress.quiz = quiz;
        store().replaceProgress(progress, set.id);
        // The caller gets its own copy. A test that then changes a field, such as the course or
        // the recordings, has to call upsertSet again before the store knows about it.
        return set;
    }
    // A set with nothing to review and no questions, so its card has neither a due text nor a
    // score. Tests that depend on the order of the list pass createdAt.
    ReviewSet plain(const QString &title, int cards, const QString &createdAt = {})
    {
        ReviewSet set = test::ReviewStoreFixture::makeSet(title, cards);
        set.createdAt = createdAt;
        store().upsertSet(set);
        // No card due: every card scheduled for later.
        ReviewProgress progress;
        for (const ReviewCard &card : set.cards) {
            ReviewCardState later = ReviewCardState::initial();
            later.due = u"2026-04-01"_s;
            progress.cards.insert(card.id, later);
        }
        // With zero cards no progress is stored at all, not even an empty record.
        // secondDeleteReplacesTheToast depends on this to show that an undo does not invent
        // progress for such a set.
        if (!set.cards.isEmpty())
            store().replaceProgress(progress, set.id);
        return set;
    }
    // A notice counts only when its ID list is exactly this one progress item; a notice that names
    // the item among others does not match.
    bool hasProgressNotice(const QUuid &id) const
    {
        for (const test::RecordedNotice &notice : jobs.base.notices)
            if (notice.itemIDs == QStringList{ReviewStore::progressItemID(id)})
                return true;
        return false;
    }
};

} // namespace pelko::tst_review_sets_detail

namespace pelko {

using namespace tst_review_sets_detail;

// Tests that need a store build their own Area, so sets, courses and clock time never carry over
// from one to the next. What does carry over is process-wide state: the toast, the language and
// the look, which cleanup resets, and reduce motion, which its own test restores.
class ReviewSetsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this after each data row too, not just after each test function, and also when
    // a check has failed and the function returned early.
    void cleanup()
    {
        // The toast lives in a shared object that outlasts the Area, so one left by a delete test
        // would still be current when the next row starts.
        if (const std::optional<SnackbarCenter::Item> &toast = SnackbarCenter::shared().current())
            SnackbarCenter::shared().dismiss(toast->id);
        AppLanguage::resetForTesting();
        kit_test::useLook(u"light"_s);
    }

    void cardTexts_data()
    {
        QTest::addColumn<bool>("chinese");
        QTest::newRow("en") << false;
        QTest::newRow("zh") << true;
    }
    void cardTexts()
    {
        QFETCH(bool, chinese);
        Area area;
        // Texts depend on the language in force, so it is applied before the card is built and
        // before the count and due functions are called directly.
        AppLanguage::applyLive(chinese ? AppLanguage::zhHans : AppLanguage::en);
        const ReviewSet full = area.midterm();
        ReviewSetCardView card(area.context(), full, std::nullopt);
        QCOMPARE(card.statusText(), chinese ? u"12 张卡片 · 5 题"_s : u"12 cards · 5 questions"_s);
        QCOMPARE(card.lastScoreText(), std::optional(chinese ? u"上次 3/5"_s : u"Last 3/5"_s));
        QCOMPARE(card.dueText(), std::optional(chinese ? u"还要复习 4 张"_s : u"4 left to review"_s));

        // Same number of cards as above but no questions: the question part and its separator
        // disappear instead of reading "0 questions".
        const ReviewSet noQuestions = area.plain(u"Cards only"_s, 12);
        QCOMPARE(reviewSetCountsText(noQuestions), chinese ? u"12 张卡片"_s : u"12 cards"_s);
        // Every card is scheduled for later, so the result is no text at all rather than a text
        // with a zero in it.
        QVERIFY(!reviewSetDueText(area.store(), noQuestions, area.jobs.base.clock->now()));
        // Cards are treated differently from questions: a count of zero cards is still written
        // out.
        QCOMPARE(reviewSetCountsText(area.plain(u"Empty"_s, 0)), chinese ? u"0 张卡片"_s : u"0 cards"_s);
    }

    // Each failing row breaks exactly one condition: a total without a finishing time, then a time
    // with a total of zero. Neither may produce a score.
    void lastScoreOnlyForAFinishedQuiz_data()
    {
        QTest::addColumn<QString>("lastAt");
        QTest::addColumn<qint64>("total");
        QTest::addColumn<bool>("shown");
        QTest::newRow("finished") << u"2026-03-09T11:00:00Z"_s << qint64(5) << true;
        QTest::newRow("no time") << QString() << qint64(5) << false;
        QTest::newRow("nothing scored") << u"2026-03-09T11:00:00Z"_s << qint64(0) << false;
    }
    void lastScoreOnlyForAFinishedQuiz()
    {
        QFETCH(QString, lastAt);
        QFETCH(qint64, total);
        QFETCH(bool, shown);
        Area area;
        const ReviewSet set = area.plain(u"S"_s, 2);
        // Starts from the stored progress and replaces only its quiz part, so the schedule of the
        // two cards is written back unchanged.
        ReviewProgress progress = area.store().progressForSet(set.id);
        progress.quiz = ReviewQuizState{};
        // The score stays 2 in all three rows, also in the one with a total of 0, so it is the
        // total and the time that decide, not the score.
        progress.quiz->lastScore = 2;
        progress.quiz->lastTotal = total;
        progress.quiz->lastAt = lastAt;
        area.store().replaceProgress(progress, set.id);
        QCOMPARE(reviewSetLastScoreText(area.store(), set).has_value(), shown);
    }

    void cardMenuAndSymbol_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("questions");
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<QStringList>("items");
        // An action without text, as a separator is, turns into an empty string when the texts are
        // collected. The empty entry therefore fixes the place of the divider just before the
        // delete item.
        QTest::newRow("custom with quiz") << u"custom"_s << 2 << u"square.stack.3d.up"_s
                                          << QStringList{u"Cards"_s, u"Quiz"_s, u"Rename"_s, QString(), u"Delete Review Set"_s};
        QTest::newRow("lecture without quiz") << u"lecture"_s << 0 << u"rectangle.on.rectangle.angled"_s
                                              << QStringList{u"Cards"_s, u"Rename"_s, QString(), u"Delete Review Set"_s};
    }
    void cardMenuAndSymbol()
    {
        QFETCH(QString, kind);
        QFETCH(int, questions);
        QFETCH(QString, symbol);
        QFETCH(QStringList, items);
        Area area;
        // Built directly through the fixture because plain has no parameter for the kind, and the
        // kind is what selects the symbol.
        ReviewSet set = test::ReviewStoreFixture::makeSet(u"S"_s, 1, kind);
        for (int i = 0; i < questions; ++i)
            set.questions.append(ReviewQuestion{u"q%1"_s.arg(i), u"Q"_s, {u"a"_s}, 0, {}, {}, {}, {}});
        area.store().upsertSet(set);
        ReviewSetCardView card(area.context(), set, std::nullopt);
        card.resize(320, 100);
        card.show();
        QVERIFY(QTest::qWaitForWindowExposed(&card));
        QCOMPARE(card.symbolName(), symbol);
        // The menu is made without a parent, so nothing else would delete it; the unique_ptr does
        // so at the end of the test.
        std::unique_ptr<QMenu> menu(card.makeContextMenu(nullptr));
        QStringList texts;
        for (QAction *action : menu->actions())
            texts.append(action->text());
        QCOMPARE(texts, items);
        // A click opens the set, the quiz item opens it with its quiz first.
        QTest::mouseClick(&card, Qt::LeftButton);
        // mouseClick without a position hits the middle of the widget. The list must hold the set
        // exactly once, and the next check shows that a plain click does not ask for the quiz.
        QCOMPARE(area.router.shown, QList<QUuid>{set.id});
        QVERIFY(!area.ui.isQuizRequested(set.id));
        // Index 1 is the quiz item only when the set has questions. In the row without them the
        // same index holds the rename item, so triggering it there would start a rename.
        if (questions > 0) {
            menu->actions().at(1)->trigger();
            QVERIFY(area.ui.isQuizRequested(set.id));
        }
    }

    void columns_data()
    {
        QTest::addColumn<int>("columns");
        QTest::addColumn<int>("shown");
        // Zero columns is not an error: the list treats it as one, so the row expects a single
        // card in the first row.
        QTest::newRow("0") << 0 << 1;
        QTest::newRow("1") << 1 << 1;
        QTest::newRow("2") << 2 << 2;
        QTest::newRow("3") << 3 << 3;
    }
    void columns()
    {
        QFETCH(int, columns);
        QFETCH(int, shown);
        Area area;
        QList<ReviewSet> sets;
        // The day rises with i: the four sets are dated 1 to 4 March. The last one appended is the
        // newest and takes the first place in the list.
        for (int i = 0; i < 4; ++i)
            sets.append(area.plain(u"Set %1"_s.arg(i), 1, u"2026-03-0%1T10:00:00Z"_s.arg(i + 1)));
        ReviewSetsList list(area.context());
        list.setColumns(columns);
        list.resize(800, list.heightForWidth(800));
        // Newest first; count the cards that share the first row.
        QSet<int> xs;
        // The newest card marks the top of the first row. Cards with the same top are counted by
        // their distinct left edges: with three columns the fourth card has another top and is
        // left out, which gives 3.
        const int top = list.cardRect(sets.last().id).top();
        for (const ReviewSet &set : sets)
            if (list.cardRect(set.id).top() == top)
                xs.insert(list.cardRect(set.id).left());
        QCOMPARE(xs.size(), shown);
        QCOMPARE(list.cardRect(sets.last().id).left(), 0);
    }

    void deleteAndUndo()
    {
        Area area;
        AppLanguage::applyLive(AppLanguage::en);
        const ReviewSet set = area.midterm();
        ReviewSetsList list(area.context());
        list.resize(800, list.heightForWidth(800));
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        QVERIFY(list.cardFor(set.id));

        deleteReviewSetWithUndo(area.store(), set);
        // A deferred delete waits for an event loop, and none runs here, so the pending ones are
        // carried out by hand before the list is examined.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!list.cardFor(set.id));
        QVERIFY(list.isShowingEmptyState());
        QCOMPARE(SnackbarCenter::shared().current()->message, u"Deleted “Midterm”"_s);
        // The clock is manual, so no real time passes. At 5.9 seconds the toast must still be
        // there; the second half of the test shows that it is gone at 6.0.
        area.jobs.base.clock->advance(std::chrono::milliseconds(5900));
        QVERIFY(SnackbarCenter::shared().current());
        SnackbarCenter::shared().undo();
        QVERIFY(area.store().findSet(set.id));
        ReviewSetCardView *card = list.cardFor(set.id);
        QVERIFY(card);
        // Undo has to bring back the progress along with the set. With the set alone, the eight
        // cards put off to April would lose their schedule and the score would vanish.
        QCOMPARE(card->dueText(), std::optional(u"4 left to review"_s));
        QCOMPARE(card->lastScoreText(), std::optional(u"Last 3/5"_s));
        QVERIFY(area.hasProgressNotice(set.id));
        QVERIFY(!area.jobs.base.notices.last().urgent);
        QVERIFY(area.jobs.base.notices.last().scheduleRun);

        // Left alone for six seconds, the toast goes and the set stays deleted.
        deleteReviewSetWithUndo(area.store(), set);
        // Counted from the second delete: the 5.9 seconds spent on the first toast do not shorten
        // the life of this one.
        area.jobs.base.clock->advance(std::chrono::milliseconds(6000));
        QVERIFY(!SnackbarCenter::shared().current());
        QVERIFY(!area.store().findSet(set.id));
    }

    void secondDeleteReplacesTheToast()
    {
        Area area;
        AppLanguage::applyLive(AppLanguage::en);
        const ReviewSet first = area.midterm(u"First"_s);
        // Without cards this set has no stored progress, which is what the last two checks of the
        // test rely on.
        const ReviewSet second = area.plain(u"Second"_s, 0);
        deleteReviewSetWithUndo(area.store(), first);
        deleteReviewSetWithUndo(area.store(), second);
        QCOMPARE(SnackbarCenter::shared().current()->message, u"Deleted “Second”"_s);
        // Storing and deleting the sets may have left notices behind; they are dropped so that the
        // check below sees only what the undo reports.
        area.jobs.base.notices.clear();
        // There is one toast and one undo. The second delete took the place of the first, so only
        // the second set returns and the first can no longer be brought back this way.
        SnackbarCenter::shared().undo();
        QVERIFY(area.store().findSet(second.id));
        QVERIFY(!area.store().findSet(first.id));
        // The second set had no progress: nothing about progress is reported.
        QVERIFY(!area.hasProgressNotice(second.id));
        QVERIFY(!area.store().progress().contains(second.id));
    }

    void undoAfterAnAccountSwitchRestoresNothing()
    {
        Area area;
        const ReviewSet set = area.midterm();
        deleteReviewSetWithUndo(area.store(), set);
        // Loads another account's data into the same store object while the toast of the first
        // account is still up. Its undo must notice the change, or a set of one account would be
        // written into the other.
        area.store().load(area.jobs.base.signIn(u"U2"_s));
        SnackbarCenter::shared().undo();
        QVERIFY(!area.store().findSet(set.id));
        QVERIFY(area.store().sets().isEmpty());
    }

    void renameFromTheCard_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        // A name of nothing but blanks is ignored and the old title stays. Otherwise the
        // surrounding white space goes, line breaks included, so "  Final \n" is stored as
        // "Final".
        QTest::newRow("blanks") << u"   "_s << u"Midterm"_s;
        QTest::newRow("trimmed") << u"  Final \n"_s << u"Final"_s;
    }
    void renameFromTheCard()
    {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        Area area;
        const ReviewSet set = area.midterm();
        ReviewSetCardView card(area.context(), set, std::nullopt);
        // Returns while the dialog is still open, which is why the test can look it up as a child
        // of the card, fill it in and accept it without an event loop.
        card.startRename();
        auto *dialog = card.findChild<QInputDialog *>();
        QVERIFY(dialog);
        QCOMPARE(dialog->textValue(), u"Midterm"_s);
        dialog->setTextValue(typed);
        dialog->accept();
        QCOMPARE(area.store().findSet(set.id)->title, stored);
    }

    void cardsAreBuiltNearTheViewportOnly()
    {
        Area area;
        // The minute is i % 60, so the 120 sets share 60 creation times: sets 0 and 60 both carry
        // 10:00. The test therefore asks the list which set comes last instead of assuming one.
        for (int i = 0; i < 120; ++i)
            area.plain(u"Set %1"_s.arg(i), 1, u"2026-01-01T10:%1:00Z"_s.arg(i % 60, 2, 10, QChar(u'0')));
        QScrollArea scroll;
        scroll.setWidgetResizable(true);
        // The scroll area takes ownership in setWidget, so the list is not deleted here. Being
        // resizable, the area also gives the list its width.
        auto *list = new ReviewSetsList(area.context());
        scroll.setWidget(list);
        scroll.resize(800, 500);
        scroll.show();
        QVERIFY(QTest::qWaitForWindowExposed(&scroll));
        const qsizetype built = list->builtCards().size();
        // The lower bound matters as much as the upper one: a list that built no cards at all
        // would also pass a bare "fewer than 40 of 120".
        QVERIFY2(built > 0 && built < 40, qPrintable(QString::number(built)));
        const QUuid last = list->listedSets().last().id;
        QVERIFY(!list->cardFor(last));
        // The scroll bar reports its new value at once, and the list has to build the cards for
        // the new position within that call, since no events are processed before the next check.
        scroll.verticalScrollBar()->setValue(scroll.verticalScrollBar()->maximum());
        QVERIFY(list->cardFor(last));
    }

    void regenerationFollowedByMenuCardAndPage()
    {
        Area area;
        AppLanguage::applyLive(AppLanguage::en);
        // Regenerating needs something to work from. The set is tied to this recording by ID and
        // stored again; menuWithoutHistoryOrRegeneration shows the action disabled for a set with
        // no recordings.
        MeetingProject *recording = area.jobs.recording({.sectionTitles = {u"Intro"_s}});
        ReviewSet set = area.midterm();
        set.recordingIDs = {uuidText(recording->id())};
        area.store().upsertSet(set);
        area.jobs.accept(u"j1"_s);
        // Two answers, used in order: the first poll finds the job unfinished, which keeps the
        // generating state up long enough to examine, and the second fails, which ends it with an
        // error.
        area.jobs.answerJob("GET", u"/v1/review/jobs/j1"_s,
                            {test::ReviewJobsFixture::notYet(),
                             test::FakeResponse::json(500, QJsonObject{{u"error"_s, u"boom"_s}})});
        // Page and card both exist before the job starts, so everything checked below has to reach
        // them through updates and not through being built in the right state.
        ReviewSetView page(area.context(), set.id, false, [] {});
        ReviewSetCardView card(area.context(), set, std::nullopt);
        ReviewMoreMenu *menu = page.moreMenu();
        QVERIFY(menu);
        QVERIFY(menu->regenerateAction()->isEnabled());
        QVERIFY(!page.regenerateStatus()->isShowingLoader());

        menu->regenerateAction()->trigger();
        QVERIFY(area.jobs.generator->isGenerating(set.id));
        QVERIFY(!menu->regenerateAction()->isEnabled());
        QVERIFY(page.regenerateStatus()->isShowingLoader());
        QCOMPARE(card.statusText(), u"Generating…"_s);
        // Only the line with the counts gives way to "Generating…"; the due text and the last
        // score still describe the set as it is and stay.
        QCOMPARE(card.dueText(), std::optional(u"4 left to review"_s));
        QCOMPARE(card.lastScoreText(), std::optional(u"Last 3/5"_s));
        test::saveWidgetPng(&page, u"review-set-page-regenerating"_s);

        QVERIFY(area.jobs.runUntilDone(set.id));
        QVERIFY(menu->regenerateAction()->isEnabled());
        QVERIFY(!page.regenerateStatus()->isShowingLoader());
        QVERIFY(page.regenerateStatus()->errorText());
        // The page shows the generator's own message for this set, so the two cannot drift apart.
        QCOMPARE(page.regenerateStatus()->errorText()->message(), area.jobs.generator->errors().value(set.id));
        // A failed run leaves the old cards and questions alone, and the card returns to its
        // counts.
        QCOMPARE(card.statusText(), u"12 cards · 5 questions"_s);
        page.resize(800, 500);
        test::saveWidgetPng(&page, u"review-set-page-failed"_s);
    }

    void menuWithoutHistoryOrRegeneration()
    {
        Area area;
        AppLanguage::applyLive(AppLanguage::en);
        const ReviewSet set = area.midterm();
        int renamed = 0;
        // Built without history, so Regenerate moves up to the first place. Only the rename
        // callback is given; the two empty ones must not be needed for the actions triggered here.
        ReviewMoreMenu menu(area.context(), set, false, {{}, [&renamed] { ++renamed; }, {}});
        QCOMPARE(menu.itemsMenu()->actions().first()->text(), u"Regenerate"_s);
        QVERIFY(!menu.regenerateAction()->isEnabled());
        QCOMPARE(menu.accessibleName(), u"More"_s);
        menu.renameAction()->trigger();
        QCOMPARE(renamed, 1);
        // With a rename callback the menu only calls it and does not touch the store itself, so
        // the title is unchanged.
        QCOMPARE(area.store().findSet(set.id)->title, u"Midterm"_s);
        menu.deleteAction()->trigger();
        QVERIFY(!area.store().findSet(set.id));
        QVERIFY(SnackbarCenter::shared().current()->undo);
    }

    void deleteFromTheSetPageClosesItFirst()
    {
        Area area;
        const ReviewSet set = area.midterm();
        bool existedWhenClosed = false;
        int closed = 0;
        ReviewSetView page(area.context(), set.id, false, [&] {
            ++closed;
            // Looks the set up at the moment of closing, which is the only way to see the order:
            // the page must be told to close while the set still exists, and the set must go
            // afterwards.
            existedWhenClosed = area.store().findSet(set.id).has_value();
        });
        QVERIFY(page.moreMenu()->historyAction());
        page.moreMenu()->deleteAction()->trigger();
        QCOMPARE(closed, 1);
        QVERIFY(existedWhenClosed);
        QVERIFY(!area.store().findSet(set.id));
        // The closing callback here does not destroy the page, so it lives on without its set. It
        // has to show a plain notice instead of reading a set that is gone.
        QVERIFY(page.deletedLabel());
        QCOMPARE(page.deletedLabel()->textFormat(), Qt::PlainText);
        page.resize(800, 500);
        test::saveWidgetPng(&page, u"review-set-page-deleted"_s);
        SnackbarCenter::shared().undo();
        QVERIFY(area.store().findSet(set.id));
    }

    void startingModeAndRecording()
    {
        Area area;
        const ReviewSet set = area.midterm();
        {
            ReviewSetView page(area.context(), set.id, true, [] {});
            page.show();
            ReviewSetModeModel *modes = page.body()->modes();
            QCOMPARE(modes->mode(), ReviewSetMode::quiz);
            QCOMPARE(modes->tabSelection(), 1);
            // The mode is kept in two places: as a number in the round and as a word in the
            // position of the progress. Quiz goes into both.
            QCOMPARE(area.store().rounds().load(set)->mode, std::optional<qint64>(ReviewSetMode::quiz));
            QCOMPARE(area.store().progressForSet(set.id).position->mode, std::optional(u"quiz"_s));
            // Emits what a click on a tab emits. The indices are 0 cards, 1 quiz, 2 practice and 3
            // overview.
            Q_EMIT page.body()->tabs()->activated(2);
            QCOMPARE(modes->mode(), ReviewSetMode::practice);
            QCOMPARE(modes->lastMode(), ReviewSetMode::quiz);
            // Practice is remembered in the round only.
            QCOMPARE(area.store().rounds().load(set)->mode, std::optional<qint64>(ReviewSetMode::practice));
            QCOMPARE(area.store().progressForSet(set.id).position->mode, std::optional(u"quiz"_s));
        }
        ReviewSetView again(area.context(), set.id, false, [] {});
        ReviewSetModeModel *modes = again.body()->modes();
        // This page was not asked for the quiz, so it resumes from the round, where practice was
        // stored, and not from the progress, which still says quiz.
        QCOMPARE(modes->mode(), ReviewSetMode::practice);

        // History: no tab chosen; a tab from there remembers history as the last mode.
        modes->showHistory();
        // History is a mode without a tab, so the selection is -1 in the model as well as in the
        // control, and no tab stays highlighted.
        QCOMPARE(modes->tabSelection(), -1);
        QCOMPARE(again.body()->tabs()->selection(), -1);
        QCOMPARE(area.store().progressForSet(set.id).position->mode, std::optional(u"history"_s));
        Q_EMIT again.body()->tabs()->activated(0);
        QCOMPARE(modes->lastMode(), ReviewSetMode::history);

        // The chosen tab again writes nothing.
        const qsizetype notices = area.jobs.base.notices.size();
        Q_EMIT again.body()->tabs()->activated(0);
        // Had the repeated click been handled as a change, the last mode would now be cards, and
        // the way back to history would be lost.
        QCOMPARE(modes->lastMode(), ReviewSetMode::history);
        QCOMPARE(area.jobs.base.notices.size(), notices);

        // The overview goes into the round only.
        Q_EMIT again.body()->tabs()->activated(3);
        QCOMPARE(modes->mode(), ReviewSetMode::overview);
        QCOMPARE(area.store().rounds().load(set)->mode, std::optional<qint64>(ReviewSetMode::overview));
        // Still "cards" from the earlier click on tab 0: the overview, like practice, leaves the
        // position in the progress alone.
        QCOMPARE(area.store().progressForSet(set.id).position->mode, std::optional(u"cards"_s));

        // A new day starts on the cards.
        area.jobs.base.advanceDays(1);
        // The round stored a day earlier holds the overview; it no longer counts once the day has
        // changed, so the result is the cards and not the last mode.
        QCOMPARE(ReviewSetModeModel::startingMode(&area.store(), set, false), ReviewSetMode::cards);
    }

    void titlesAreShownAsTyped()
    {
        Area area;
        // Holds tags and an escaped ampersand, so any place that treats a title as rich text would
        // show something other than these characters.
        const QString html = u"<b>Bold</b> &amp; <i>x</i>"_s;
        const ReviewSet set = area.plain(html, 1);
        ReviewSetView page(area.context(), set.id, false, [] {});
        QCOMPARE(page.titleLabel()->textFormat(), Qt::PlainText);
        QCOMPARE(page.titleLabel()->text(), html);
        // At a width of 2000 the title fits on one line, so the result must be the whole string,
        // tags included and nothing elided.
        QCOMPARE(ReviewSetCardView::titleLines(html, 2000), QStringList{html});
        // The page follows a rename at once.
        area.store().renameSet(set.id, u"Renamed"_s);
        QCOMPARE(page.titleLabel()->text(), u"Renamed"_s);
    }

    // A long list counts a card's title lines from its advances where they settle the count; at every width that
    // count is the one the title's layout gives.
    void cardHeightFromTheTitleAdvances_data()
    {
        QTest::addColumn<QString>("title");
        QTest::newRow("words") << u"Review set 12 on a topic of the course"_s;
        QTest::newRow("one long word") << u"Thermodynamicsandstatisticalmechanics"_s;
        QTest::newRow("trailing spaces") << u"Entropy and heat      "_s;
        QTest::newRow("leading space") << u" Entropy and heat"_s;
        QTest::newRow("punctuation after a space") << u"Entropy (part two) !"_s;
        QTest::newRow("Chinese") << u"热力学第二定律与熵的统计意义复习"_s;
        QTest::newRow("mixed") << u"第二定律 Second law of thermodynamics"_s;
        QTest::newRow("tab") << u"Entropy\tand heat over many words"_s;
        QTest::newRow("short") << u"Quiz"_s;
        QTest::newRow("empty") << QString();
    }

    void cardHeightFromTheTitleAdvances()
    {
        QFETCH(QString, title);
        const ReviewSetCardView::TitleMeasure measure = ReviewSetCardView::measureTitle(title);
        ReviewSetCardView::TitleMeasure laidOut = measure;
        // Same measurements, but this copy is made to take its line count from the layout each
        // time. It serves as the reference for the shortcut through the advances.
        laidOut.layoutOnly = true;
        // Goes pixel by pixel, because a wrong count would show only at the few widths where a
        // line is just about to break. From 60 to 900 that is 841 widths, each with and without
        // the badge.
        for (int width = 60; width <= 900; width += 1) {
            for (const bool badge : {true, false}) {
                QCOMPARE(ReviewSetCardView::heightFor(title, measure, badge, width),
                         ReviewSetCardView::heightFor(title, laidOut, badge, width));
            }
        }
    }

    void reviewPageChipsAndFilter()
    {
        Area area;
        AppLanguage::applyLive(AppLanguage::en);
        {
            // Without any course there is nothing to filter by, so the page has no chip row at
            // all, not even one with "All".
            MacReviewPage bare(area.context());
            QVERIFY(!bare.chipRow());
        }
        CourseCategory *biology = area.jobs.course(u"Biology"_s);
        biology->setSortIndex(2);
        biology->setColorIndex(1);
        CourseCategory *history = area.jobs.course(u"<i>History</i>"_s);
        // The lower sort index puts this course before Biology although it was created later. Its
        // name contains tags to show that a chip, too, displays names as typed.
        history->setSortIndex(1);
        QVERIFY(area.jobs.library->save());
        ReviewSet inBiology = area.midterm(u"Cells"_s);
        inBiology.categoryID = uuidText(biology->id());
        // midterm has already stored this set without a course; storing it again under the same ID
        // replaces it, so the list still counts two sets in all.
        area.store().upsertSet(inBiology);
        area.plain(u"Loose"_s, 3, u"2026-03-01T10:00:00Z"_s);

        MacReviewPage page(area.context());
        QVERIFY(page.chipRow());
        QStringList chips;
        for (StyledButton *chip : page.chips())
            chips.append(chip->text());
        QCOMPARE(chips, (QStringList{u"All"_s, u"<i>History</i>"_s, u"Biology"_s}));
        QCOMPARE(page.chosenChip(), page.chips().first());
        QCOMPARE(page.list()->listedSets().size(), 2);
        // Sections exist only for courses that have sets, so History is missing here although it
        // has a chip, and the sets without a course come last.
        QCOMPARE(page.list()->sectionTitles(), (QStringList{u"Biology"_s, u"Uncategorized"_s}));

        page.newSetButton()->click();
        // With "All" chosen a new set starts without a course. Once a course is chosen, the same
        // button passes that course on, as the later checks show.
        QVERIFY(area.ui.creating() && !area.ui.creating()->categoryID);
        page.chips().at(2)->click();
        QCOMPARE(page.category(), uuidText(biology->id()));
        QCOMPARE(page.chosenChip(), page.chips().at(2));
        // The chips are one exclusive choice: the chosen one says so, and a click on it leaves it chosen.
        const auto checked = [&page] {
            QList<bool> states;
            for (StyledButton *chip : page.chips())
                states.append(chip->isChecked());
            return states;
        };
        QCOMPARE(checked(), (QList<bool>{false, false, true}));
        page.chips().at(2)->click();
        QCOMPARE(page.category(), uuidText(biology->id()));
        QCOMPARE(checked(), (QList<bool>{false, false, true}));
        QCOMPARE(page.list()->listedSets().size(), 1);
        QCOMPARE(page.list()->listedSets().first().id, inBiology.id);
        page.newSetButton()->click();
        QCOMPARE(area.ui.creating()->categoryID, std::optional(uuidText(biology->id())));

        // History has no set: the empty state asks for a set in that course.
        page.chips().at(1)->click();
        QVERIFY(page.list()->isShowingEmptyState());
        page.list()->emptyState()->newSetButton()->click();
        QCOMPARE(area.ui.creating()->categoryID, std::optional(uuidText(history->id())));

        // The chosen course deleted: the filter stays, no chip is chosen.
        const QString filter = page.category();
        // Removes the course the page is filtered by at this moment. The page learns of it through
        // reloadLibrary, called by hand below.
        area.jobs.library->remove(history);
        QVERIFY(area.jobs.library->save());
        page.reloadLibrary();
        // The filter must not jump back to all courses by itself. It keeps an ID that no chip
        // represents, so the row has two chips left, "All" and Biology, and neither is checked.
        QCOMPARE(page.category(), filter);
        QVERIFY(!page.chosenChip());
        QCOMPARE(page.chips().size(), 2);
        QCOMPARE(checked(), (QList<bool>{false, false}));
        // Back to all courses from a filter no chip stands for, and on to one no chip stands for again.
        page.chips().first()->click();
        QCOMPARE(checked(), (QList<bool>{true, false}));
        // The harder direction: a checked chip has to be cleared although no other chip takes over
        // the choice.
        page.chooseCategory(filter);
        QCOMPARE(checked(), (QList<bool>{false, false}));
    }

    void cardsGlideOnAFilterChange_data()
    {
        QTest::addColumn<bool>("reduceMotion");
        QTest::newRow("motion") << false;
        QTest::newRow("reduce motion") << true;
    }
    // A course filter moves the cards that stay to their new places along the list's spring, fades out the cards
    // it takes away and fades in those it brings back; with reduce motion everything stands in its place at once.
    void cardsGlideOnAFilterChange()
    {
        QFETCH(bool, reduceMotion);
        ReduceMotion::shared().setOn(reduceMotion);
        // A failed check returns from the function on the spot, so the shared setting is restored
        // by a guard and not by a last line that might never be reached.
        const auto restore = qScopeGuard([] { ReduceMotion::shared().setOn(false); });
        Area area;
        CourseCategory *biology = area.jobs.course(u"Biology"_s);
        QVERIFY(area.jobs.library->save());
        ReviewSet cells = area.midterm(u"Cells"_s);
        cells.categoryID = uuidText(biology->id());
        area.store().upsertSet(cells);
        const ReviewSet loose = area.plain(u"Loose"_s, 3, u"2026-03-01T10:00:00Z"_s);
        ReviewSetsList list(area.context());
        list.setCategories({biology});
        list.resize(800, 600);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        ReviewSetCardView *staying = list.cardFor(cells.id);
        // A guarded pointer, because this card is deleted during the test: it turns null by
        // itself, which is how the end of the fade is checked.
        QPointer<ReviewSetCardView> leaving = list.cardFor(loose.id);
        QVERIFY(staying && leaving);
        const QPoint start = staying->pos();

        list.setCategoryFilter(uuidText(biology->id()));
        // cardRect gives the final place as soon as the filter has changed, while pos is where the
        // widget stands at the moment. The test compares these two throughout.
        const QPoint target = list.cardRect(cells.id).topLeft();
        // Makes sure that there is a way to travel. If both places were the same, the check for a
        // position strictly between them could never hold.
        QVERIFY(target.y() != start.y());
        // The same widget has to be kept and moved; a new card built at the target could not glide
        // there.
        QCOMPARE(list.cardFor(cells.id), staying);
        // The card that leaves is out of the lookup at once, even though its widget still exists
        // and is fading, as the check on the guarded pointer shows.
        QVERIFY(!list.cardFor(loose.id));
        if (!reduceMotion) {
            // A step of 100 milliseconds lands in the middle of the movement, and the later one of
            // 2000 is long enough for everything to settle. With reduce motion both are skipped,
            // so the final state must hold without any step.
            test::stepAnimations(&list, 100);
            QVERIFY2(staying->y() > std::min(start.y(), target.y()) && staying->y() < std::max(start.y(), target.y()),
                     qPrintable(QString::number(staying->y())));
            QVERIFY(leaving);
            QVERIFY2(leaving->presence() > 0 && leaving->presence() < 1, qPrintable(QString::number(leaving->presence())));
            test::saveWidgetPng(&list, u"review-sets-gliding"_s);
            test::stepAnimations(&list, 2000);
        }
        QCOMPARE(staying->pos(), target);
        QCOMPARE(staying->presence(), 1.0);
        // Carries out the pending deferred deletes, after which the faded card must really be gone
        // and not merely invisible.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!leaving);

        // Back to all courses: the loose set's card comes back from nothing.
        list.setCategoryFilter({});
        ReviewSetCardView *entering = list.cardFor(loose.id);
        QVERIFY(entering);
        if (!reduceMotion) {
            QCOMPARE(entering->presence(), 0.0);
            test::stepAnimations(&list, 100);
            QVERIFY2(entering->presence() > 0 && entering->presence() < 1,
                     qPrintable(QString::number(entering->presence())));
            // The card that stays has to make room for the returning section, so it must be on its
            // way again and not yet in its place.
            QVERIFY(staying->pos() != list.cardRect(cells.id).topLeft());
            test::stepAnimations(&list, 2000);
        }
        QCOMPARE(entering->presence(), 1.0);
        QCOMPARE(entering->pos(), list.cardRect(loose.id).topLeft());
        QCOMPARE(staying->pos(), list.cardRect(cells.id).topLeft());
    }

    void pictures_data() { kit_test::addLookAndLanguageRows(); }
    void pictures()
    {
        QFETCH(QString, look);
        QFETCH(bool, chinese);
        Area area;
        kit_test::useLook(look);
        AppLanguage::applyLive(chinese ? AppLanguage::zhHans : AppLanguage::en);
        // Becomes part of each picture's file name, so the rows for the different looks and
        // languages do not overwrite one another.
        const QString suffix = look + (chinese ? u"-zh"_s : u"-en"_s);
        {
            // Taken first, while the store and the library of this Area are still empty, and
            // closed before the courses and sets are added.
            MacReviewPage empty(area.context());
            empty.resize(900, 560);
            empty.show();
            QVERIFY(QTest::qWaitForWindowExposed(&empty));
            test::saveWidgetPng(&empty, u"review-page-empty-"_s + suffix);
        }
        CourseCategory *biology = area.jobs.course(u"Biology"_s);
        biology->setColorIndex(2);
        CourseCategory *plain = area.jobs.course(u"Statistics"_s);
        plain->setSortIndex(1);
        QVERIFY(area.jobs.library->save());
        ReviewSet midterm = area.midterm();
        midterm.categoryID = uuidText(biology->id());
        area.store().upsertSet(midterm);
        ReviewSet stats = area.plain(u"Regression and the long title of a set that needs a second line to fit in"_s, 8,
                                     u"2026-03-08T10:00:00Z"_s);
        stats.categoryID = uuidText(plain->id());
        stats.kind = u"lecture"_s;
        area.store().upsertSet(stats);
        area.plain(u"Loose notes"_s, 0, u"2026-03-01T10:00:00Z"_s);
        // A generating card.
        ReviewSet generating = area.plain(u"Being made"_s, 3, u"2026-03-07T10:00:00Z"_s);
        MeetingProject *recording = area.jobs.recording({.sectionTitles = {u"Intro"_s}});
        generating.recordingIDs = {uuidText(recording->id())};
        area.store().upsertSet(generating);
        area.jobs.accept(u"j1"_s);
        // The unfinished answer keeps the job running while the pictures are taken; the failing
        // one is there to end it afterwards.
        area.jobs.answerJob("GET", u"/v1/review/jobs/j1"_s,
                            {test::ReviewJobsFixture::notYet(), test::FakeResponse::json(500, QJsonObject{})});
        area.jobs.generator->regenerate(generating, *area.jobs.library, {});
        QVERIFY(area.jobs.generator->isGenerating(generating.id));

        MacReviewPage page(area.context());
        page.resize(900, 700);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        test::saveWidgetPng(&page, u"review-page-"_s + suffix);
        ReviewSetView set(area.context(), midterm.id, false, [] {});
        set.resize(800, 420);
        set.show();
        QVERIFY(QTest::qWaitForWindowExposed(&set));
        test::saveWidgetPng(&set, u"review-set-page-"_s + suffix);
        // Takes the job to its end after the last picture, so that it is not left pending when the
        // page, the set view and the Area are destroyed.
        QVERIFY(area.jobs.runUntilDone(generating.id));
    }
};

PELKO_TEST(ReviewSetsTest)

} // namespace pelko

#include "tst_review_sets.moc"
