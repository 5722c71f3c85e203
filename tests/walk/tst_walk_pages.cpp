// The walk through the window's pages, as a user goes: every sidebar row (with a course folder and the recording
// filed in it), every toolbar button, every tab of a recording's page, the settings and each of their pages, the bin
// with a deleted recording, the upload page's ways in, the events page with its new-event sheet, the review set's
// study modes, and every control of those pages a user clicks (its buttons, and the cards, rows and chips that open
// or choose something: a recording's, an event's, a class's, a review set's), each pressed once (those that delete,
// remove or restore too: their question is checked and cancelled, a restore undone) and named for a screen reader,
// with what it opens or changes on the page, and every control of each tab of the sheets they open (each kind of
// sheet walked once, see walk_controls.h). Each screen is visited at the window's smallest size (960×620), at
// 1024×700 and at 1600×1000, signed in and as the guest, light and dark, in English and Chinese. A control a page or
// a sheet showed that the walk did not press is a finding.
#include "app/app_router.h"
#include "app/main_window.h"
#include "app/pelko_app.h"
#include "app/root_view.h"
#include "core/clock.h"
#include "core/dialog_center.h"
#include "core/snackbar_center.h"
#include "library/library_store.h"
#include "model/course_category.h"
#include "model/meeting_project.h"
#include "review/review_set.h"
#include "review/review_store.h"
#include "timetable/timetable_store.h"
#include "support/screen_check.h"
#include "support/test_registry.h"
#include "ui/detail/project_detail_view.h"
#include "ui/review/review_set_card_view.h"
#include "ui/sidebar/account/account_area.h"
#include "ui/sidebar/account/account_menu_card.h"
#include "ui/sidebar/account/menu_row.h"
#include "ui/sidebar/app_sidebar.h"
#include "ui/sidebar/support/sidebar_row_button.h"
#include "ui/kit/styled_button.h"
#include "ui/library/library_toolbar.h"
#include "walk/walk_controls.h"
#include "walk/walk_recordings.h"
#include "walk/walk_timetable.h"
#include "walk/walk_window.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPointer>
#include <QScopeGuard>
#include <QSet>
#include <QTest>
#include <QUuid>
#include <algorithm>
#include <optional>

using namespace Qt::StringLiterals;

namespace pelko::tst_walk_pages_detail {

using namespace test::walk_controls;
using test::finishedRecording;
using test::Size;
using test::WalkWindow;

// The library a walk finds: a course folder with a finished recording in it (transcript and summary), a second
// finished recording outside it, and one in the bin.
struct Seeded
{
    QUuid folder;
    QUuid filed;
    QUuid loose;
    QUuid binned;
};

Seeded seed(LibraryStore &store)
{
    Seeded seeded;
    CourseCategory *folder = store.insert(std::make_unique<CourseCategory>(u"Physics"_s, 0));
    seeded.folder = folder->id();
    MeetingProject *filed = finishedRecording(store, u"Optics lecture"_s);
    filed->setCategoryID(folder->id());
    seeded.filed = filed->id();
    seeded.loose = finishedRecording(store, u"Release planning"_s)->id();
    MeetingProject *binned = finishedRecording(store, u"Old notes"_s);
    binned->setDeletedAt(Date::now());
    seeded.binned = binned->id();
    [&] { QVERIFY(store.save()); }();
    return seeded;
}

// A review set with cards, a quiz and practice, for the study modes.
ReviewSet studySet()
{
    ReviewSet set;
    set.id = QUuid::createUuid();
    set.title = u"Membranes"_s;
    set.kind = u"custom"_s;
    set.cards = {ReviewCard{u"c1"_s, u"Cell"_s, u"The unit of life"_s, std::nullopt, std::nullopt, std::nullopt, {}},
                 ReviewCard{u"c2"_s, u"Osmosis"_s, u"Water moving through a membrane"_s, std::nullopt, std::nullopt,
                            std::nullopt, {}}};
    ReviewQuestion question;
    question.id = u"k1"_s;
    question.question = u"What lets water through a membrane?"_s;
    question.choices = {u"Osmosis"_s, u"Combustion"_s, u"Erosion"_s};
    question.answer = 0;
    question.explanation = u"Water follows the gradient."_s;
    set.questions = {question};
    ReviewPracticeItem item;
    item.id = u"q1"_s;
    item.question = u"What does the membrane of a cell do?"_s;
    item.answer = u"It controls what enters and leaves the cell."_s;
    item.points = {u"Controls what goes in and out"_s};
    set.practice = QList<ReviewPracticeItem>{item};
    return set;
}


// The pages' walk: the sheets their controls open are walked as every walk walks them (walk_controls.h).
class PagesWalk : public test::walk_controls::SheetWalk
{
public:
    using SheetWalk::SheetWalk;

    RootView *root() const { return m_walk.root(); }
    AppRouter &router() const { return m_walk.app().router(); }

    AppSidebar *sidebar() const { return root() ? root()->findChild<AppSidebar *>() : nullptr; }

    // A sidebar row by the user's click; the page it opens visited.
    void sidebarRow(SidebarRowButton *row, const QString &trail)
    {
        if (!row) {
            m_walk.note(trail, u"the sidebar has no such row"_s);
            return;
        }
        // The row of the page already shown changes nothing when clicked: the walk comes to it from another page,
        // so that the click is seen to open its page.
        if (row->isSelected()) {
            router().navigate(row == sidebar()->eventsRow() ? Route::today() : Route::events());
            m_walk.settle();
        }
        pressControl(row, trail);
        visitEachSize(trail);
    }

    // The account menu's row `pick` (settings, bin), as the user opens it from the sidebar's account button.
    bool accountMenuRow(MenuRow *(AccountMenuCard::*pick)() const, const QString &trail)
    {
        auto *area = root() ? root()->findChild<AccountArea *>() : nullptr;
        if (!area || !area->mainButton()) {
            m_walk.note(trail, u"no account button in the sidebar"_s);
            return false;
        }
        // Signed in, the account button opens the menu; the guest's opens the sign-in sheet, and the guest reaches
        // the menu by the chevron beside it.
        const bool guest = m_walk.account() == test::WalkAccount::guest;
        QAbstractButton *opener = guest ? area->chevron() : area->mainButton();
        // The walk before may have left the sidebar folded away; the user opens it before reaching for its button.
        if (opener && !opener->isVisible() && root()->sidebarToggleButton())
            pressControl(root()->sidebarToggleButton(), trail + u" > sidebar toggle"_s);
        if (opener && !opener->isVisible()) {
            m_walk.note(trail, u"the account button stays out of sight"_s);
            return false;
        }
        pressControl(opener, u"account menu"_s);
        AccountMenuCard *card = area->card();
        MenuRow *row = card ? (card->*pick)() : nullptr;
        if (!row || !row->isVisible()) {
            m_walk.note(trail, u"the account menu has no such row"_s);
            m_walk.closeWindows();
            return false;
        }
        pressControl(row, trail);
        return true;
    }

    // What a click on a page brought up over it, or where it led.
    bool somethingOpened(const Route &before) const
    {
        if (router().currentRoute() != before || DialogCenter::shared().current() || shownQuestion()
            || SnackbarCenter::shared().current())
            return true;
        MainWindow *main = m_walk.window();
        for (QWidget *top : QApplication::topLevelWidgets()) {
            if (top != main && test::isShownWindow(top))
                return true;
        }
        return false;
    }

    // More clicks than any page of the program has buttons: a page that showed new ones for ever would not end.
    static constexpr int kMostClicks = 150;

    // Every button of the page `area()` finds, each pressed once by its identity, in the order the page shows them,
    // the buttons a click brought into sight included: what a click opens is visited at each size, walked and
    // closed, a page a click changed in place is visited at each size as it was left, and the page is shown again
    // by `back` when the click led away from it. A button the page showed that the walk could not press (it was
    // gone by its turn, and did not come back when the page was shown again) is a finding.
    void everyButton(const std::function<QWidget *()> &area, const QString &trail, const std::function<void()> &back)
    {
        Pressed pressed;
        int clicks = 0;
        for (;;) {
            QWidget *button = pressed.next(pageButtons(area()), area());
            if (!button) {
                // A press took them out of sight (a switch turned off the row it shows): that press again, as the
                // user turns it back on, shows them.
                if (const std::optional<QString> by = pressed.disablerToTry(pressed.seenPlaces() - shownPlaces(area()))) {
                    if (QWidget *again = placed(area(), *by); again && again->isEnabled()) {
                        const Route page = router().currentRoute();
                        pressControl(again, trail + u" > "_s + describe(again) + u" again"_s);
                        m_walk.closeWindows();
                        if (router().currentRoute() != page) {
                            back();
                            m_walk.settleAtRest();
                        }
                        pressed.shownAgain(*by);
                    }
                    continue;
                }
                // A click took the rest out of sight (a tab's tools, a panel closed, a pasted text cleared): the
                // page shown again, and the button that first brought them pressed again, may show them again.
                const std::optional<QString> opener = pressed.openerToTry();
                if (!opener)
                    break;
                back();
                m_walk.settle();
                for (QWidget *shown : pageButtons(area())) {
                    if (!opener->isEmpty() && placeOf(shown, area()) == *opener) {
                        const Route page = router().currentRoute();
                        const QList<QWidget *> windowsBefore = shownWindows();
                        pressControl(shown, trail + u" > "_s + describe(shown) + u" again"_s);
                        // One that leads away (a link to another page) is followed back, as after its first press,
                        // and what it opened over the page (walked at its first press) is closed: what it brought
                        // into sight is on this page as it was shown again.
                        if (shownWindows() != windowsBefore)
                            m_walk.closeWindows();
                        if (router().currentRoute() != page) {
                            m_walk.closeWindows();
                            back();
                            m_walk.settle();
                        }
                        break;
                    }
                }
                continue;
            }
            if (++clicks > kMostClicks) {
                m_walk.note(trail, u"the page still showed new buttons after %1 clicks"_s.arg(kMostClicks));
                return;
            }
            const QString place = placeOf(button, area());
            pressed.add(button, place);
            const QSet<QString> before = shownPlaces(area());
            pressOnPage(button, place, trail + u" > "_s + describe(button), area, back);
            for (const QString &gone : before - shownPlaces(area()))
                pressed.disabledBy(gone, place);
        }
        for (const QString &name : pressed.unpressed())
            m_walk.note(trail, u"the walk did not press %1, a button the page showed"_s.arg(name));
    }

    // One button of a page (at `place` in `area()`), pressed; what it brought up checked and left; the page shown
    // again when it led away.
    void pressOnPage(QWidget *button, const QString &place, const QString &step,
                     const std::function<QWidget *()> &area, const std::function<void()> &back)
    {
        const Route before = router().currentRoute();
        const std::optional<Date> dayBefore = router().filterDate();
        const QList<QWidget *> windowsBefore = shownWindows();
        const QUuid questionBefore = shownQuestionID();
        const int editsBefore = m_editCount;
        const QPointer<QWidget> pressed = button;
        const bool ends = endsSomething(button);
        // The choice of the set of exclusive choices `button` is one of (a filter's chips) chosen before the press.
        QPointer<QAbstractButton> chosenBefore;
        if (const auto *choice = qobject_cast<const QAbstractButton *>(button);
            choice && choice->isCheckable() && choice->autoExclusive() && choice->parentWidget()) {
            for (QAbstractButton *sibling : choice->parentWidget()->findChildren<QAbstractButton *>(Qt::FindDirectChildrenOnly)) {
                if (sibling != choice && sibling->isCheckable() && sibling->autoExclusive() && sibling->isChecked())
                    chosenBefore = sibling;
            }
        }
        const bool changed = pressControl(button, step);
        const bool question = !shownQuestionID().isNull() && shownQuestionID() != questionBefore;
        // A filter the press chose is put back as the walk found it once its screen is visited (below): what it
        // hides (the cards of recordings without to-dos) would otherwise stay out of the walk's reach.
        const auto putChoiceBack = qScopeGuard([this, chosenBefore, step] {
            if (chosenBefore && chosenBefore->isVisible() && chosenBefore->isEnabled() && !chosenBefore->isChecked())
                pressControl(chosenBefore, step + u" > "_s + describe(chosenBefore) + u" again"_s);
        });
        if (somethingOpened(before)) {
            // What a click opens is visited at each size, as the pages themselves are; a sheet it opens has its own
            // buttons walked.
            visitEachSize(step);
            // Guarded: a sheet's walk may close or delete another.
            QList<QPointer<QWidget>> sheets;
            for (QWidget *sheet : shownWindows()) {
                if (!windowsBefore.contains(sheet) && hasOwnButtons(sheet))
                    sheets.append(sheet);
            }
            // A sheet a click closed is opened again by this button, from the page as it was: the page is shown
            // again first when the click led away from it or took the button out of sight.
            const QString path = pressed ? placeOf(pressed, area(), false) : QString();
            const auto reopen = [this, &area, &back, before, place, path, step, pressed](const QMetaObject *kind) {
                m_walk.closeWindows();
                // By the widget while it lives (a choice in its sheet may have renamed it: "Filter by date" becomes
                // "Pick another day"), else by its place, with its name or, renamed and built anew, without.
                const auto opener = [&]() -> QWidget * {
                    if (pressed && pageButtons(area()).contains(pressed.data()))
                        return pressed.data();
                    QWidget *found = placed(area(), place);
                    return found ? found : placed(area(), path, false);
                };
                if (router().currentRoute() != before || !opener()) {
                    back();
                    m_walk.settle();
                }
                return pressAgain(opener(), step, kind);
            };
            // Each kind of sheet has its controls walked the first time a control of any page opens it (a button,
            // a card or a row: the timetable's editor opens from Edit Timetable and from each class's row); opened
            // again, it is visited at each size.
            for (const QPointer<QWidget> &sheet : std::as_const(sheets)) {
                if (sheet && test::isShownWindow(sheet) && firstOfKind(sheet))
                    everySheetButton(sheet, step, reopen);
            }
            // A day the calendar's walk picked stays chosen, on this page and the others, and a day with no
            // recordings hides the page's cards: the day is cleared as the user clears it, by the date button's
            // clear button, and the page is shown again as the walk found it.
            if (router().filterDate() != dayBefore) {
                m_walk.closeWindows();
                clearDay(area(), step);
                back();
                m_walk.settle();
            }
        } else if (changed) {
            // The page changed in place (a panel opened, a filter chosen, a switch turned, a form shown): that is a
            // screen of its own.
            visitEachSize(step);
        }
        if (question)
            cancelQuestion(step);
        else if (changed)
            putBack(pressed, ends, step, editsBefore);
        m_walk.closeWindows();
        // The page shown again builds its cards on the turns after it shows: the walk looks for its next control
        // once they are there.
        if (router().currentRoute() != before) {
            back();
            m_walk.settleAtRest();
        }
    }

    // The day chosen in the date filter on `page`, cleared by its clear button, and the page as that left it
    // visited; a date button that shows no clear button with a day chosen is a finding.
    void clearDay(QWidget *page, const QString &trail)
    {
        if (!page)
            return;
        for (ToolbarDateButton *date : page->findChildren<ToolbarDateButton *>()) {
            if (!date->isVisible() || !date->filterDate())
                continue;
            StyledButton *clear = date->clearButton();
            if (!clear || !clear->isVisible()) {
                m_walk.note(trail, u"a day is chosen and its date button shows no clear button"_s);
                return;
            }
            const QString step = trail + u" > "_s + describe(clear);
            pressControl(clear, step);
            visitEachSize(step);
            return;
        }
    }


};

} // namespace pelko::tst_walk_pages_detail

class WalkPagesTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void everyPage_data()
    {
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<int>("look");
        for (const bool signedIn : {true, false}) {
            const QList<pelko::test::Look> looks = pelko::test::Look::all();
            for (int look = 0; look < looks.size(); ++look)
                QTest::newRow(qPrintable((signedIn ? u"signed in, "_s : u"guest, "_s) + looks.at(look).name()))
                    << signedIn << look;
        }
    }

    void everyPage()
    {
        using namespace pelko;
        using namespace pelko::test;
        using namespace pelko::tst_walk_pages_detail;
        QFETCH(bool, signedIn);
        QFETCH(int, look);
        WalkWindow walk(signedIn ? WalkAccount::signedIn : WalkAccount::guest, Look::all().at(look));
        const Seeded seeded = seed(walk.library());
        QVERIFY(!QTest::currentTestFailed());
        const ReviewSet set = studySet();
        walk.start([&set](PelkoApp &app) { app.review().upsertSet(set); });
        QVERIFY(!QTest::currentTestFailed());
        // Once the window has loaded the account's timetable (none); a guest keeps none.
        if (signedIn) {
            QVERIFY(TimetableStore::shared().userID().has_value());
            TimetableStore::shared().save(test::walkTimetable());
            QVERIFY(TimetableStore::shared().timetable().has_value());
        }
        PagesWalk pages(walk);
        QVERIFY(pages.sidebar());
        const auto page = [&pages] { return pages.root() ? pages.root()->page() : nullptr; };
        // A page shown again as the walk found it: at its route, with no day chosen in the date filter.
        const auto backTo = [&pages](const Route &route) {
            return [&pages, route] {
                pages.router().navigate(route);
                pages.router().setFilterDate(std::nullopt);
            };
        };

        pages.visitEachSize(u"start"_s);

        // The sidebar's rows and the pages they open, each page's buttons one click deep.
        pages.sidebarRow(pages.sidebar()->homeRow(), u"sidebar > Home"_s);
        pages.everyButton(page, u"Home"_s, backTo(Route::today()));
        pages.sidebarRow(pages.sidebar()->libraryRow(), u"sidebar > Library"_s);
        pages.everyButton(page, u"Library"_s, backTo(Route::home()));
        pages.sidebarRow(pages.sidebar()->eventsRow(), u"sidebar > Events"_s);
        pages.everyButton(page, u"Events"_s, backTo(Route::events()));

        // The course folder, opened, and the recording filed in it.
        pages.sidebar()->flush();
        // Open unless a press on the pages before opened it already (a course's card opens its folder).
        if (StyledButton *chevron = pages.sidebar()->folderChevron(seeded.folder);
            chevron && !pages.sidebar()->expandedIDs().contains(seeded.folder))
            walk.click(chevron, u"sidebar > Physics > expand"_s);
        pages.sidebar()->flush();
        pages.sidebarRow(pages.sidebar()->folderRow(seeded.folder), u"sidebar > Physics"_s);
        pages.sidebar()->flush();
        pages.sidebarRow(pages.sidebar()->recordingRow(seeded.filed), u"sidebar > Physics > Optics lecture"_s);

        // A recording's page: every tab by its button, then the page's buttons.
        if (auto *detail = page() ? page()->findChild<ProjectDetailView *>() : nullptr) {
            for (const ProjectDetailView::Tab tab : ProjectDetailView::kAllTabs) {
                const QString trail = u"Optics lecture > tab "_s + ProjectDetailView::tabRaw(tab);
                auto *button = detail->findChild<QAbstractButton *>(ProjectDetailView::tabRaw(tab));
                if (!button || !button->isVisible()) {
                    walk.note(trail, u"no visible tab button"_s);
                    continue;
                }
                // The tab shown already is only looked at: a click on it changes nothing.
                if (detail->tab() != tab)
                    walk.click(button, trail);
                pages.visitEachSize(trail);
            }
        } else {
            walk.note(u"sidebar > Physics > Optics lecture"_s, u"the recording's page did not open"_s);
        }
        pages.everyButton(page, u"Optics lecture"_s, backTo(Route::detail(seeded.filed)));

        // The toolbar: each of its buttons, from the recording's page.
        const auto toolbar = [&pages] { return pages.root() ? pages.root()->toolbarOverlay() : nullptr; };
        pages.everyButton(toolbar, u"toolbar"_s, backTo(Route::detail(seeded.filed)));
        if (QAbstractButton *toggle = pages.root()->sidebarToggleButton()) {
            walk.click(toggle, u"toolbar > sidebar toggle"_s);
            pages.visitEachSize(u"toolbar > sidebar toggle"_s);
            walk.click(pages.root()->sidebarToggleButton(), u"toolbar > sidebar toggle again"_s);
        }

        // The upload page and its ways in.
        pages.router().navigate(Route::upload());
        walk.settle();
        pages.visitEachSize(u"Upload"_s);
        pages.everySegment(page(), u"Upload"_s);
        pages.everyButton(page, u"Upload"_s, backTo(Route::upload()));

        // The review page, the set's card and its study modes; the set is looked for before the page's buttons
        // are walked, since a course chip clicked there stays chosen and hides a set of no course.
        pages.sidebarRow(pages.sidebar()->reviewRow(), u"sidebar > Review"_s);
        {
            ReviewSetCardView *card = nullptr;
            for (ReviewSetCardView *shown : page() ? page()->findChildren<ReviewSetCardView *>() : QList<ReviewSetCardView *>())
                card = shown->isVisible() ? shown : card;
            if (card) {
                walk.clickWidget(card, u"Review > Membranes"_s);
                pages.visitEachSize(u"Review > Membranes"_s);
                pages.everySegment(page(), u"Review > Membranes"_s);
            } else {
                walk.note(u"Review"_s, u"no card of the review set"_s);
            }
        }
        pages.router().navigate(Route::review());
        walk.settle();
        pages.everyButton(page, u"Review"_s, backTo(Route::review()));

        // The settings and the bin, from the account menu.
        if (pages.accountMenuRow(&AccountMenuCard::settingsRow, u"account menu > Settings"_s)) {
            pages.visitEachSize(u"Settings"_s);
            pages.everyButton(page, u"Settings"_s, backTo(Route::settings()));
        }
        if (pages.accountMenuRow(&AccountMenuCard::binRow, u"account menu > Bin"_s)) {
            pages.visitEachSize(u"Bin"_s);
            pages.everyButton(page, u"Bin"_s, backTo(Route::trash()));
        }
        walk.verifyClean();
    }
};

PELKO_TEST(WalkPagesTest)
#include "tst_walk_pages.moc"
