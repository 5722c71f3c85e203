/*
 * Drives the timetable editor sheet with simulated clicks and keys, then checks both what its
 * widgets show and what its model or the timetable store holds. Tests build courses with
 * sheetCourse(), wrap them in a term and show them through open(), which hands back a sheet owned
 * by the test. The snackbar with its Undo, the timetable store and the reduce-motion switch are
 * shared by the whole process, so state left in them would reach the next test; the fixture is set
 * up and torn down around every one. Scrolling and motion are moved on by hand, through the
 * fixture's clock and the animation stepper, before positions are read.
 */
#include "core/snackbar_center.h"
#include "ui/timetable/timetable_editor_fixture.h"
#include "events/local_reminders.h"
#include "platform/reduce_motion.h"
#include "support/animation_stepper.h"
#include "support/test_registry.h"
#include "support/widget_snapshot.h"
#include "timetable/timetable_store.h"
#include "ui/kit/kit_looks.h"
#include "ui/kit/styled_button.h"
#include "ui/timetable/timetable_category_offer.h"
#include "ui/timetable/timetable_class_card.h"
#include "ui/timetable/timetable_class_summary_row.h"
#include "ui/timetable/timetable_duplicate_notice.h"
#include "ui/timetable/timetable_editor_sheet.h"
#include "ui/timetable/timetable_editor_widgets.h"
#include "ui/timetable/timetable_meeting_times.h"

#include <QAction>
#include <QCoreApplication>
#include <QDateEdit>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimeEdit>

using namespace pelko;
using namespace Qt::Literals::StringLiterals;

namespace tst_timetable_editor_sheet_detail {

// Start and end are minutes after midnight, so 840 and 935 mean 14:00 and 15:35; weekdays count
// from Monday as 1. The new id lets a test name the class to open and look up its slots in the
// model.
TimetableCourse sheetCourse(const QString &title, int weekday, qint64 start, qint64 end)
{
    TimetableCourse made = test::CoursesFixture::course(title, weekday, start, end);
    made.id = QUuid::createUuid();
    return made;
}

} // namespace tst_timetable_editor_sheet_detail

// Qt Test runs the private slots and calls init() and cleanup() around each data row too. A sheet
// held by a test's local pointer is therefore destroyed before tearDown() runs.
class TimetableEditorSheetTest : public QObject
{
    Q_OBJECT
    using Fixture = test::TimetableEditorFixture;

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_fixture.startServer()); }
    // Runs once after the last test, so the base URL variable does not stay in the process
    // environment.
    void cleanupTestCase() { qunsetenv(kAPIBaseURLVariable); }
    void init() { m_fixture.setUp(); }
    void cleanup() { m_fixture.tearDown(); }

    // Follows one class from a single meeting time to two and back, checking that the card's rows
    // and the model's slots agree.
    void meetingTimeRows()
    {
        using namespace tst_timetable_editor_sheet_detail;
        const TimetableCourse calc = sheetCourse(u"Calc"_s, 1, 840, 935);
        auto sheet = open(Fixture::term({calc}), false, false, calc.id);
        TimetableMeetingTimes *times = sheet->openCard()->meetingTimes();
        QCOMPARE(times->rows().size(), 1);
        // A lone time has no remove button, the pointer being null, so a class cannot lose its
        // last time here. Once a second row exists, both rows have one.
        QVERIFY(!times->rows()[0].remove);
        QTest::mouseClick(times->anotherTime(), Qt::LeftButton);
        QCOMPARE(times->rows().size(), 2);
        QVERIFY(times->rows()[0].remove && times->rows()[1].remove);
        // A new time takes over the hours of the existing one, 14:00 to 15:35, but no weekday,
        // which is left to be picked.
        QCOMPARE(times->rows()[1].start->time(), QTime(14, 0));
        QCOMPARE(times->rows()[1].end->time(), QTime(15, 35));
        for (TimetableDayChip *chip : times->rows()[1].chips)
            QVERIFY(!chip->isChecked());
        QCOMPARE(times->rows()[0].chips[0]->text(), u"Mon"_s);

        // Chips are indexed from 0 at Monday while stored days count from 1, so chips[2] is
        // Wednesday and is stored as 3.
        QTest::mouseClick(times->rows()[1].chips[2], Qt::LeftButton);
        QVERIFY(times->rows()[1].chips[2]->isChecked());
        QCOMPARE(sheet->model().slots().value(calc.id)[1].days, QSet<int>{3});

        // An end equal to the start shows the red line at once; a later end takes it away.
        TimetableClassCard *card = sheet->openCard();
        QVERIFY(card->invalidTimeLine()->isHidden());
        // The start moves first, while the end is still 15:35, so the row stays valid until the
        // end is set to 10:00 as well.
        times->rows()[1].start->setTime(QTime(10, 0));
        times->rows()[1].end->setTime(QTime(10, 0));
        QVERIFY(!card->invalidTimeLine()->isHidden());
        times->rows()[1].end->setTime(QTime(10, 45));
        QVERIFY(card->invalidTimeLine()->isHidden());
        // 10:45 is 10 * 60 + 45 = 645 minutes, which shows that the edit reached the model and not
        // just the widget.
        QCOMPARE(sheet->model().slots().value(calc.id)[1].end, qint64(645));

        QTest::mouseClick(times->rows()[0].remove, Qt::LeftButton);
        QCOMPARE(times->rows().size(), 1);
        QCOMPARE(m_fixture.toast()->message, u"Time removed"_s);
        SnackbarCenter::shared().undo();
        QCOMPARE(times->rows().size(), 2);
        // The other row now starts at 10:00, so finding 14:00 at index 0 proves that undo puts the
        // time back in its old place instead of appending it.
        QCOMPARE(times->rows()[0].start->time(), QTime(14, 0));
    }

    // Checks how courses fold into summary rows and that opening one class closes the card of
    // another.
    void summaryRowsOpenOneCard()
    {
        using namespace tst_timetable_editor_sheet_detail;
        TimetableCourse calc = sheetCourse(u"Calc"_s, 1, 480, 570);
        // The tags must come out as typed in the row's detail text, not be taken as markup.
        calc.location = u"Hall <b>A</b>"_s;
        calc.weeks = QList<qint64>{1, 2, 3, 4, 5, 6, 7, 8, 10};
        // An empty title together with an end equal to the start gives the row both its
        // placeholder name and its warning.
        const TimetableCourse unnamed = sheetCourse(QString(), 2, 600, 600);
        // Same class on another day under its own id. It folds into the first entry, so three
        // courses make two classes and the row reads "Mon, Wed".
        TimetableCourse wednesday = calc;
        wednesday.id = QUuid::createUuid();
        wednesday.weekday = 3;
        auto sheet = open(Fixture::term({calc, unnamed, wednesday}), false, false, std::nullopt);
        QCOMPARE(sheet->classesHeader()->text(), u"Classes (2)"_s);
        QCOMPARE(sheet->entries().size(), 2);
        // An entry is either a summary row or the open card, so the cast gives null for a card.
        // With no class focused, both casts must succeed.
        auto *first = qobject_cast<TimetableClassSummaryRow *>(sheet->entries()[0]);
        auto *second = qobject_cast<TimetableClassSummaryRow *>(sheet->entries()[1]);
        QVERIFY(first && second);
        QCOMPARE(first->nameText(), u"Calc"_s);
        // 480 and 570 minutes print as 08:00 and 09:30; weeks 1 to 8 collapse into a range, and 10
        // stands alone because 9 is missing.
        QCOMPARE(first->detailText(), u"Mon, Wed 08:00 – 09:30 · Hall <b>A</b> · Weeks 1-8, 10"_s);
        QVERIFY(!first->showsWarning());
        QCOMPARE(second->nameText(), u"Class name"_s);
        QVERIFY(second->showsWarning());

        QTest::mouseClick(first, Qt::LeftButton);
        QCOMPARE(sheet->openCard()->classID(), calc.id);
        QTest::mouseClick(sheet->entries()[1], Qt::LeftButton);
        QCOMPARE(sheet->openCard()->classID(), unnamed.id);
        // Opening the second class has turned the first one back into a summary row.
        QVERIFY(qobject_cast<TimetableClassSummaryRow *>(sheet->entries()[0]));
        QTest::mouseClick(sheet->openCard()->collapseButton(), Qt::LeftButton);
        QVERIFY(!sheet->openCard());
    }

    // Checks that two readings of one class raise a notice, and that merging, undoing and keeping
    // both each update the list of notices.
    void duplicateNotices()
    {
        using namespace tst_timetable_editor_sheet_detail;
        const TimetableCourse a = sheetCourse(u"CS 101"_s, 1, 480, 575);
        // The pair still matches despite different case, a hyphen for the space, the extra word
        // "Lecture" and an end five minutes later, 580 against 575.
        TimetableCourse b = sheetCourse(u"cs-101 Lecture"_s, 1, 480, 580);
        // Shares title and hours with b, so the two fold into one class. That leaves two entries
        // and a single notice rather than one per weekday.
        TimetableCourse bWednesday = b;
        bWednesday.id = QUuid::createUuid();
        bWednesday.weekday = 3;
        auto sheet = open(Fixture::term({a, b, bWednesday}), false, true, b.id);
        QCOMPARE(sheet->notices().size(), 1);
        QCOMPARE(sheet->notices()[0]->message()->text(),
                 u"“CS 101” and “cs-101 Lecture” are the same course at the same time. It may be one class read two "
                 u"ways."_s);
        // With equal names the message names the course once, since quoting the same title twice
        // would tell the reader nothing.
        QCOMPARE(TimetableDuplicateNotice::messageText(u"Physics"_s, u"Physics"_s),
                 u"“Physics” appears twice at the same time. It may be the same class."_s);
        QCOMPARE(sheet->openCard()->classID(), b.id);
        QTest::mouseClick(sheet->notices()[0]->merge(), Qt::LeftButton);
        // The open class was one of the merged pair, so its card closes along with the merge.
        QVERIFY(!sheet->openCard());
        QCOMPARE(sheet->entries().size(), 1);
        QVERIFY(sheet->notices().isEmpty());
        QCOMPARE(m_fixture.toast()->message, u"Merged into one class"_s);
        SnackbarCenter::shared().undo();
        QCOMPARE(sheet->entries().size(), 2);
        // Undo brings back the notice as well as the second entry, so the choice can be made
        // again.
        QCOMPARE(sheet->notices().size(), 1);
        QTest::mouseClick(sheet->notices()[0]->keepBoth(), Qt::LeftButton);
        QVERIFY(sheet->notices().isEmpty());
    }

    // Both rows use the same 15 minute lead; only the calendar differs, which decides whether that
    // lead is shown as the class's default alert.
    void alertPicker_data()
    {
        QTest::addColumn<QString>("calendar");
        QTest::addColumn<QString>("shown");
        QTest::newRow("no calendar") << u"none"_s << u"None"_s;
        QTest::newRow("system calendar with a lead") << u"apple"_s << u"15 min before"_s;
    }
    void alertPicker()
    {
        QFETCH(QString, calendar);
        QFETCH(QString, shown);
        using namespace tst_timetable_editor_sheet_detail;
        const TimetableCourse calc = sheetCourse(u"Calc"_s, 1, 480, 570);
        Timetable timetable = Fixture::term({calc});
        timetable.calendar = calendar;
        timetable.leadMinutes = 15;
        auto sheet = open(timetable, false, false, calc.id);
        TimetableClassCard *card = sheet->openCard();
        QCOMPARE(card->alertButton()->text(), shown);
        QStringList titles;
        for (QAction *action : card->alertMenu()->actions())
            titles.append(action->text());
        QCOMPARE(titles, (QStringList{u"None"_s, u"At start of class"_s, u"5 min before"_s, u"10 min before"_s,
                                      u"15 min before"_s, u"30 min before"_s, u"1 hour before"_s,
                                      u"2 hours before"_s, u"1 day before"_s}));
        card->alertMenu()->actions().first()->trigger();
        // Choosing None stores -1 rather than leaving the value empty, so an explicit choice can
        // be told from an unset one. In the "no calendar" row the button read None already, so
        // this check is what proves the choice was stored.
        QCOMPARE(sheet->model().classes().first().alert, std::optional<qint64>(-1));
        QCOMPARE(card->alertButton()->text(), u"None"_s);
    }

    // Checks that a colour picked on one class also reaches the other class of the same course,
    // but not an unrelated one.
    void swatchesColourTheCourse()
    {
        using namespace tst_timetable_editor_sheet_detail;
        const TimetableCourse lecture = sheetCourse(u"CS 101 Lecture"_s, 1, 480, 570);
        const TimetableCourse lab = sheetCourse(u"CS101 Lab"_s, 2, 480, 570);
        const TimetableCourse physics = sheetCourse(u"Physics"_s, 3, 480, 570);
        auto sheet = open(Fixture::term({lecture, lab, physics}), false, false, lecture.id);
        TimetableClassCard *card = sheet->openCard();
        const int defaultRing = card->ringedSwatch();
        QVERIFY(defaultRing >= 0);
        // Wraps within eight swatches and lands on a different one than the default: from 6 it
        // gives (6 + 3) % 8 = 1.
        const int other = (defaultRing + 3) % 8;
        QTest::mouseClick(card->swatches()[other], Qt::LeftButton);
        QCOMPARE(card->ringedSwatch(), other);
        // Only the lecture's card was clicked. The lab gets the colour too because "CS 101
        // Lecture" and "CS101 Lab" count as one course; Physics stays without a colour.
        QCOMPARE(sheet->model().classes()[1].color, std::optional<qint64>(other));
        QCOMPARE(sheet->model().classes()[2].color, std::nullopt);
    }

    void deleteOpenClassAndUndo()
    {
        using namespace tst_timetable_editor_sheet_detail;
        TimetableCourse calc = sheetCourse(u"Calc"_s, 1, 480, 570);
        calc.location = u"Hall A"_s;
        calc.teacher = u"Dr. Lee"_s;
        const TimetableCourse art = sheetCourse(u"Art"_s, 2, 480, 570);
        auto sheet = open(Fixture::term({calc, art}), false, false, calc.id);
        TimetableClassCard *card = sheet->openCard();
        // Typed in the sheet and absent from the course it was opened with, so undo has to restore
        // edits and not just the original data.
        QTest::keyClicks(card->weeksField(), u"1-8, 10"_s);
        QTest::mouseClick(card->deleteButton(), Qt::LeftButton);
        QVERIFY(!sheet->openCard());
        QCOMPARE(sheet->entries().size(), 1);
        QCOMPARE(m_fixture.toast()->message, u"Class deleted"_s);
        SnackbarCenter::shared().undo();
        // Fetched again because the delete left the sheet without an open card; the earlier
        // pointer must not be used after that.
        card = sheet->openCard();
        QVERIFY(card);
        QCOMPARE(sheet->entries().indexOf(card), 0);
        QCOMPARE(card->locationField()->text(), u"Hall A"_s);
        QCOMPARE(card->teacherField()->text(), u"Dr. Lee"_s);
        QCOMPARE(card->weeksField()->text(), u"1-8, 10"_s);

        // The sheet's own Undo goes with the sheet, however it closes.
        QTest::mouseClick(card->deleteButton(), Qt::LeftButton);
        QVERIFY(m_fixture.toast());
        sheet->reject();
        QVERIFY(!m_fixture.toast());
        auto dropped = open(Fixture::term({calc}), false, false, calc.id);
        QTest::mouseClick(dropped->openCard()->deleteButton(), Qt::LeftButton);
        QVERIFY(m_fixture.toast());
        // Destroys the sheet without closing it first, the second way its Undo has to disappear.
        dropped.reset();
        QVERIFY(!m_fixture.toast());
    }

    // Compares a new timetable read with AI against an ordinary edit, with the same timetable in
    // the store for both.
    void titleAndDeleteButton()
    {
        using namespace tst_timetable_editor_sheet_detail;
        const Timetable stored = Fixture::term({sheetCourse(u"Calc"_s, 1, 480, 570)});
        TimetableStore::shared().save(stored);
        auto review = open(stored, true, true, std::nullopt);
        QCOMPARE(review->titleLabel()->text(), u"Review Timetable"_s);
        QVERIFY(review->aiWarning());
        // The button stays hidden in review even though a stored timetable exists.
        QVERIFY(review->deleteTimetableButton()->isHidden());

        auto edit = open(stored, false, false, std::nullopt);
        QCOMPARE(edit->titleLabel()->text(), u"Edit Timetable"_s);
        QVERIFY(!edit->aiWarning());
        QVERIFY(!edit->deleteTimetableButton()->isHidden());
        TimetableStore::shared().deleteTimetable();
        // The open sheet follows the store: once the timetable is gone there, nothing is left to
        // delete.
        QVERIFY(edit->deleteTimetableButton()->isHidden());
    }

    void termCard()
    {
        using namespace tst_timetable_editor_sheet_detail;
        Timetable timetable = Fixture::term({});
        // 3 March 2026 is a Tuesday and 8 March the Sunday after it, so both lie in the one week
        // that starts on Monday 2 March.
        timetable.termStart = test::CoursesFixture::at(QDate(2026, 3, 3), 0, 0);
        timetable.termEnd = test::CoursesFixture::at(QDate(2026, 3, 8), 0, 0);
        auto sheet = open(timetable, false, false, std::nullopt);
        QCOMPARE(sheet->weekNote()->text(), u"Week 1 is the week of the first day (from Monday) · 1 weeks"_s);
        // Asks whether the text would show within the sheet, so the answer does not depend on the
        // window itself being on screen.
        QVERIFY(sheet->emptyText()->isVisibleTo(sheet.get()));
        // 20 March is a Friday in the week of 16 March, the third after those of 2 and 9 March.
        sheet->lastDay()->setDate(QDate(2026, 3, 20));
        QCOMPARE(sheet->weekNote()->text(), u"Week 1 is the week of the first day (from Monday) · 3 weeks"_s);
        sheet->firstDay()->setDate(QDate(2026, 3, 25));
        // The first day was moved past the last one, 25 against 20 March, so the last day is
        // pulled along and the term never ends before it starts.
        QCOMPARE(sheet->lastDay()->date(), QDate(2026, 3, 25));
        QTest::mouseClick(sheet->addClassButton(), Qt::LeftButton);
        QVERIFY(!sheet->emptyText()->isVisibleTo(sheet.get()));
        QVERIFY(sheet->openCard());
    }

    // Escape in the name field must drop the edit, and Return must save it; both are sent to the
    // field to show that it lets them reach the sheet.
    void keysCloseAndSave()
    {
        using namespace tst_timetable_editor_sheet_detail;
        const Timetable stored = Fixture::term({sheetCourse(u"Calc"_s, 1, 480, 570)});
        TimetableStore::shared().save(stored);
        auto cancelled = open(stored, false, false, std::nullopt);
        cancelled->nameField()->setFocus();
        QTest::keyClicks(cancelled->nameField(), u" II"_s);
        QTest::keyClick(cancelled->nameField(), Qt::Key_Escape);
        QVERIFY(!cancelled->isVisible());
        QCOMPARE(cancelled->result(), int(QDialog::Rejected));
        // Compares the whole timetable, so any edit that leaked into the store before saving would
        // show.
        QCOMPARE(TimetableStore::shared().timetable(), std::optional(stored));

        auto saved = open(stored, false, false, std::nullopt);
        QTest::keyClicks(saved->nameField(), u" II"_s);
        QTest::keyClick(saved->nameField(), Qt::Key_Return);
        QVERIFY(!saved->isVisible());
        QCOMPARE(TimetableStore::shared().timetable()->name, u"Spring II"_s);
    }

    // Opens a class far down a long list and checks that the sheet scrolls to it only after the
    // focus delay.
    void focusedClassScrollsToTheTop()
    {
        using namespace tst_timetable_editor_sheet_detail;
        QList<TimetableCourse> classes;
        // Titles and times all differ; class 9, for example, falls on Friday from 570 to 630, that
        // is 09:30 to 10:30.
        for (int i = 0; i < 12; ++i)
            classes.append(sheetCourse(u"Class %1"_s.arg(i), i % 5 + 1, 480 + i * 10, 540 + i * 10));
        auto sheet = open(Fixture::term(classes), false, false, classes[9].id);
        QCOMPARE(sheet->scrollArea()->verticalScrollBar()->value(), 0);
        m_fixture.clock->advance(TimetableEditorSheet::kFocusDelay);
        QWidget *entry = sheet->openCard();
        // Near the end of the list the scroll bar may stop before the card reaches the top, so the
        // target is capped at its maximum.
        QCOMPARE(sheet->scrollArea()->verticalScrollBar()->value(),
                 std::min(entry->y(), sheet->scrollArea()->verticalScrollBar()->maximum()));
        // Without this, a list short enough to fit would pass the comparison above with 0 on both
        // sides.
        QVERIFY(sheet->scrollArea()->verticalScrollBar()->value() > 0);
    }

    // Three changes, each with and without reduced motion, make six rows. The layer column holds
    // the object name of the helper widget expected while the list moves.
    void listChangesMove_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("reduceMotion");
        QTest::addColumn<QString>("layer");
        for (const bool reduce : {false, true}) {
            const QString suffix = reduce ? u", reduce motion"_s : QString();
            QTest::newRow(qPrintable(u"delete"_s + suffix)) << u"delete"_s << reduce << u"GoneEntryPicture"_s;
            QTest::newRow(qPrintable(u"undo"_s + suffix)) << u"undo"_s << reduce << u"ComingEntryVeil"_s;
            QTest::newRow(qPrintable(u"open"_s + suffix)) << u"open"_s << reduce << u"ComingEntryVeil"_s;
        }
    }
    // A class that comes or goes takes or gives up its place along the standard spring while the entries that
    // stay keep their widgets and close up or make room; with reduce motion everything stands in place at once.
    void listChangesMove()
    {
        using namespace tst_timetable_editor_sheet_detail;
        QFETCH(QString, change);
        QFETCH(bool, reduceMotion);
        QFETCH(QString, layer);
        const TimetableCourse calc = sheetCourse(u"Calc"_s, 1, 480, 570);
        const TimetableCourse art = sheetCourse(u"Art"_s, 2, 480, 570);
        const TimetableCourse bio = sheetCourse(u"Bio"_s, 3, 480, 570);
        auto sheet = open(Fixture::term({calc, art, bio}), false, false,
                          change == u"open"_s ? std::nullopt : std::optional(calc.id));
        // Positions are read below, so the window must be exposed and its pending layout events
        // delivered first.
        QVERIFY(QTest::qWaitForWindowExposed(sheet.get()));
        QCoreApplication::sendPostedEvents();
        // Undo needs an earlier delete. Its motion is run out here so that the starting position
        // is that of a settled list.
        if (change == u"undo"_s) {
            QTest::mouseClick(sheet->openCard()->deleteButton(), Qt::LeftButton);
            test::stepAnimations(sheet.get(), 2000);
            QCoreApplication::sendPostedEvents();
        }
        // Set after the preparing delete, so it governs only the change under test. The guard
        // resets it even when a failed check returns early.
        ReduceMotion::shared().setOn(reduceMotion);
        const auto restore = qScopeGuard([] { ReduceMotion::shared().setOn(false); });
        // The last class's row stays through every change, below the one that changes.
        QWidget *witness = sheet->entries().last();
        const int start = witness->y();
        if (change == u"delete"_s)
            QTest::mouseClick(sheet->openCard()->deleteButton(), Qt::LeftButton);
        else if (change == u"undo"_s)
            SnackbarCenter::shared().undo();
        else
            QTest::mouseClick(sheet->entries()[1], Qt::LeftButton);
        // The same pointer means the row kept its widget through the change instead of being
        // rebuilt.
        QCOMPARE(sheet->entries().last(), witness);
        QCOMPARE(sheet->entries().size(), change == u"delete"_s ? 2 : 3);
        int mid = 0;
        // Catches the list part way, where the helper layer must exist, then steps far enough for
        // the motion to finish. With reduced motion this is skipped, so the checks that follow
        // hold straight after the change.
        if (!reduceMotion) {
            QVERIFY(sheet->listMoving());
            test::stepAnimations(sheet.get(), 60);
            mid = witness->y();
            QVERIFY(sheet->findChild<QWidget *>(layer));
            test::saveWidgetPng(sheet.get(), u"timetable-editor-list-"_s + change + u"-mid"_s);
            test::stepAnimations(sheet.get(), 2000);
        }
        QVERIFY(!sheet->listMoving());
        QVERIFY(!sheet->findChild<QWidget *>(layer));
        // Read before and after the pending layout events; a difference would be a visible jump
        // when the layout takes over from the motion.
        const int stepped = witness->y();
        QCoreApplication::sendPostedEvents();
        const int end = witness->y();
        QVERIFY(end != start);
        if (!reduceMotion) {
            // Where the motion ends is where the list lays its entries out.
            QCOMPARE(stepped, end);
            // Rows move up on delete and down on undo, so min and max let one check serve both
            // directions. Both bounds are strict: a row that had not moved yet, or had jumped
            // straight to its end, fails.
            QVERIFY2(std::min(start, end) < mid && mid < std::max(start, end),
                     qPrintable(u"%1 %2 %3"_s.arg(start).arg(mid).arg(end)));
        }
    }

    void pictures_data() { kit_test::addLookAndLanguageRows(); }
    // Saves pictures of the sheet in its review and edit forms for each look and language row.
    void pictures()
    {
        using namespace tst_timetable_editor_sheet_detail;
        // Declared before the sheets, so it is destroyed after them; its suffix keeps the rows'
        // pictures apart.
        const kit_test::RowLook look;
        TimetableCourse a = sheetCourse(u"CS 101 Intro"_s, 1, 480, 575);
        a.location = u"Hall A"_s;
        a.weeks = QList<qint64>{1, 2, 3, 4, 5, 6, 7, 8, 10};
        TimetableCourse b = sheetCourse(u"cs-101 Lecture"_s, 1, 480, 580);
        // Markup in the title and an end equal to the start put the focused card in its invalid
        // state for the picture.
        TimetableCourse physics = sheetCourse(u"Physics <i>Lab</i>"_s, 3, 600, 600);
        physics.location = u"B-204"_s;
        physics.color = 2;
        auto review = open(Fixture::term({a, b, physics}), true, true, physics.id);
        // Lets the delayed scroll to the focused class happen before the picture is taken.
        m_fixture.clock->advance(TimetableEditorSheet::kFocusDelay);
        QCoreApplication::sendPostedEvents();
        const QString reviewPath = test::saveWidgetPng(review.get(), u"timetable-editor-review-"_s + look.suffix());
        // Reads the file back: a picture that was not written loads as a null image of size 0 by 0
        // and fails here.
        QCOMPARE(QImage(reviewPath).size(), review->size());

        TimetableStore::shared().save(Fixture::term({a, physics}));
        auto edit = open(*TimetableStore::shared().timetable(), false, false, a.id);
        // Adds the second meeting time through the model rather than by a click; the posted events
        // are then delivered before the sheet is drawn.
        edit->model().addSlot(a.id);
        QCoreApplication::sendPostedEvents();
        const QString editPath = test::saveWidgetPng(edit.get(), u"timetable-editor-edit-"_s + look.suffix());
        QCOMPARE(QImage(editPath).size(), edit->size());
    }

private:
    // Builds and shows a sheet on the fixture's services. A focus id opens that class's card,
    // while nullopt leaves all classes as summary rows. The caller owns the sheet, and letting go
    // of the pointer destroys it.
    std::unique_ptr<TimetableEditorSheet> open(const Timetable &timetable, bool usedAI, bool isNew,
                                               std::optional<QUuid> focus)
    {
        auto sheet = std::make_unique<TimetableEditorSheet>(timetable, usedAI, isNew, focus, m_fixture.services());
        sheet->show();
        return sheet;
    }

    Fixture m_fixture;
};

// Registers the class with the test runner. The moc include below is needed because a Q_OBJECT
// class is declared in this source file rather than in a header.
PELKO_TEST(TimetableEditorSheetTest)
#include "tst_timetable_editor_sheet.moc"
