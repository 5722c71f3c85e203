// The new event sheet: how it opens for a new event, a manual event and a found event, what Add saves field by
// field, the end kept after the start (past midnight on the next day), a blank title that cannot be saved, and
// a course deleted while the sheet is open.
#include "core/app_language.h"
#include "core/clock.h"
#include "platform/reduce_motion.h"
#include "support/animation_stepper.h"
#include "library/library_store.h"
#include "model/course_category.h"
#include "support/test_registry.h"
#include "support/time_zone_override.h"
#include "support/widget_snapshot.h"
#include "ui/events/new_event_sheet.h"
#include "ui/kit/elastic_switch.h"
#include "ui/kit/kit_looks.h"
#include "ui/kit/shape_effect.h"
#include "ui/kit/styled_button.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTime>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QTest>
#include <QTimeEdit>
#include <memory>

using namespace Qt::StringLiterals;
using namespace pelko;

namespace tst_new_event_sheet_detail {

// Opens the new event sheet on a small in-memory library, fills in its fields as a user would and
// compares the event that reaches the save callback. The fixture fixes the zone, the clock and the
// language, owns the library and one sheet at a time, and gathers the saved events of successive
// sheets in one list. Opening a sheet replaces the one before, so a reference to the earlier sheet
// must not be used afterwards. Dates are built and compared in local time, which ties every
// expected value to the zone the fixture was given.
inline Date at(int year, int month, int day, int hour = 0, int minute = 0)
{
    return Date::fromDateTime(QDateTime(QDate(year, month, day), QTime(hour, minute), Qt::LocalTime));
}

// Holds two courses, stored in the opposite order to the one they are shown in: Linear Algebra is
// inserted first with order 1, Physics second with order 0. In the course menu that makes index 0
// "All", 1 Physics and 2 Linear Algebra, and the tests pick courses by these numbers.
struct Fixture {
    explicit Fixture(const QString &timeZone = u"Asia/Shanghai"_s)
        : zone(timeZone), clock(std::make_shared<ManualClock>(at(2026, 3, 18, 14, 20)))
    {
        Clock::setShared(clock);
        AppLanguage::applyLive(AppLanguage::en);
        library = LibraryStore::openInMemory().value();
        // The library takes over the object, so the id is read from the pointer that insert
        // returns.
        algebra = library->insert(std::make_unique<CourseCategory>(u"Linear Algebra"_s, 1))->id();
        physics = library->insert(std::make_unique<CourseCategory>(u"Physics"_s, 0))->id();
        window = std::make_unique<QWidget>();
        window->resize(600, 900);
        window->show();
    }
    ~Fixture()
    {
        // The sheet goes first. It is a child of the window, which would otherwise delete it and
        // leave the unique_ptr to delete it again, and it was given a plain pointer to the
        // library.
        sheet.reset();
        window.reset();
        library.reset();
        Clock::setShared(nullptr);
        AppLanguage::resetForTesting();
    }
    // Shows a sheet and returns it ready for input. The new sheet is built before the assignment
    // deletes the old one, so for a moment both exist.
    NewEventSheet &open(Date initial, std::optional<ManualEvent> existing = std::nullopt,
                        std::optional<StudyEvent> prefill = std::nullopt)
    {
        sheet = std::make_unique<NewEventSheet>(initial, std::move(existing), std::move(prefill), library.get(),
                                                [this](const ManualEvent &event) { saved.append(event); },
                                                window.get());
        sheet->show();
        // Keyboard focus belongs to the active window. Without this and the event round after it,
        // a test that asks for the focus widget could get none.
        QApplication::setActiveWindow(sheet.get());
        QCoreApplication::processEvents();
        return *sheet;
    }

    // Declared before the clock because members are initialised in this order and the clock's
    // 14:20 is read in this zone.
    test::TimeZoneOverride zone;
    std::shared_ptr<ManualClock> clock;
    std::unique_ptr<LibraryStore> library;
    QUuid algebra;
    QUuid physics;
    std::unique_ptr<QWidget> window;
    std::unique_ptr<NewEventSheet> sheet;
    // Not cleared between sheets: the second sheet of a test saves to index 1.
    QList<ManualEvent> saved;
};

// A timed event with a reminder, a place and a source, so that an edit which drops one of them
// shows up in a comparison. Each call makes new ids, so a test has to keep the event it opened and
// compare with that one.
inline ManualEvent manual(const QString &title)
{
    ManualEvent event;
    event.id = QUuid::createUuid();
    event.title = title;
    event.date = at(2026, 4, 2, 15, 30);
    event.hasTime = true;
    event.endDate = at(2026, 4, 2, 17, 0);
    event.remind = true;
    event.leadMinutes = 30;
    event.sourceTitle = u"Lecture 4"_s;
    event.sourceProjectID = QUuid::createUuid();
    event.location = u"Room 204"_s;
    return event;
}

} // namespace tst_new_event_sheet_detail

class NewEventSheetOpeningTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void newEventOpensOnTheSelectedDay()
    {
        namespace d = tst_new_event_sheet_detail;
        d::Fixture f;
        NewEventSheet &sheet = f.open(d::at(2026, 3, 24));
        QCOMPARE(sheet.headerText(), u"New Event"_s);
        QCOMPARE(sheet.dateEdit()->date(), QDate(2026, 3, 24));
        QVERIFY(sheet.dateEdit()->isVisible());
        QVERIFY(!sheet.noDateButton()->isVisible());
        QVERIFY(!sheet.allDaySwitch()->isChecked());
        QVERIFY(sheet.timeRow()->isVisible());
        // The hours are the sheet's own start values. They come neither from the date passed in,
        // which is midnight, nor from the clock, which stands at 14:20.
        QCOMPARE(sheet.startEdit()->time(), QTime(9, 0));
        QCOMPARE(sheet.endEdit()->time(), QTime(10, 0));
        QVERIFY(!sheet.remindSwitch()->isChecked());
        QVERIFY(!sheet.leadRow()->isVisible());
        QCOMPARE(sheet.courseLabel(), u"All"_s);
        QCOMPARE(sheet.courseMenu()->currentText(), u"All"_s);
        // The folders follow their order.
        QCOMPARE(sheet.courseMenu()->itemText(1), u"Physics"_s);
        QCOMPARE(sheet.courseMenu()->itemText(2), u"Linear Algebra"_s);
        QCOMPARE(QApplication::focusWidget(), sheet.titleField());
        QTest::keyClicks(sheet.titleField(), u"Quiz"_s);
        QCOMPARE(sheet.title(), u"Quiz"_s);
        QCOMPARE(sheet.addButton()->text(), u"Add"_s);
    }

    void blankTitleCannotBeSaved()
    {
        namespace d = tst_new_event_sheet_detail;
        d::Fixture f;
        NewEventSheet &sheet = f.open(d::at(2026, 3, 24));
        QVERIFY(!sheet.addButton()->isEnabled());
        sheet.titleField()->setPlainText(u"  \n \t\n"_s);
        QVERIFY(!sheet.addButton()->isEnabled());
        // Return is tried both in the title field and on the sheet itself, since either could
        // reach the save. Neither may do so while the title is only white space.
        QTest::keyClick(sheet.titleField(), Qt::Key_Return);
        QTest::keyClick(&sheet, Qt::Key_Return);
        QVERIFY(f.saved.isEmpty());
        QVERIFY(sheet.isVisible());
        // Return in the title does not break the line.
        QCOMPARE(sheet.title(), u"  \n \t\n"_s);

        sheet.titleField()->setPlainText(u"  Midterm exam \n"_s);
        QVERIFY(sheet.addButton()->isEnabled());
        QTest::keyClick(sheet.titleField(), Qt::Key_Return);
        QCOMPARE(f.saved.size(), 1);
        // The title is trimmed when it is saved. Until then the sheet keeps the text as typed, as
        // the comparison with the blank text above shows.
        QCOMPARE(f.saved[0].title, u"Midterm exam"_s);
        QVERIFY(!sheet.isVisible());
    }

    void escapeCancelsWithoutSaving()
    {
        namespace d = tst_new_event_sheet_detail;
        d::Fixture f;
        NewEventSheet &sheet = f.open(d::at(2026, 3, 24));
        sheet.titleField()->setPlainText(u"Essay"_s);
        QTest::keyClick(&sheet, Qt::Key_Escape);
        QVERIFY(!sheet.isVisible());
        // Checks the dialog's result as well as its visibility, because a successful save hides
        // the sheet too.
        QCOMPARE(sheet.result(), int(QDialog::Rejected));
        QVERIFY(f.saved.isEmpty());
    }
};

class NewEventSheetSavingTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void timedEventSavesItsTimesAndCourse()
    {
        namespace d = tst_new_event_sheet_detail;
        d::Fixture f;
        NewEventSheet &sheet = f.open(d::at(2026, 3, 24));
        sheet.titleField()->setPlainText(u"Lab report"_s);
        sheet.locationField()->setText(u"  Lab 3 "_s);
        sheet.notesField()->setText(u" bring goggles "_s);
        sheet.courseMenu()->setCurrentIndex(2);
        // QComboBox emits activated for a choice made by the user, not for setCurrentIndex, so the
        // test sends the signal itself.
        Q_EMIT sheet.courseMenu()->activated(2);
        QCOMPARE(sheet.courseLabel(), u"Linear Algebra"_s);
        // Moving the start keeps the span; an end near the start keeps fifteen minutes.
        sheet.startEdit()->setTime(QTime(11, 0));
        QCOMPARE(sheet.endEdit()->time(), QTime(12, 0));
        sheet.endEdit()->setTime(QTime(11, 5));
        QCOMPARE(sheet.endEdit()->time(), QTime(11, 15));
        sheet.startEdit()->setTime(QTime(13, 0));
        QCOMPARE(sheet.endEdit()->time(), QTime(13, 15));
        sheet.setRemind(true);
        QVERIFY(sheet.leadRow()->isVisible());
        QVERIFY(!sheet.allDayNote()->isVisible());
        QCOMPARE(sheet.leadMenu()->currentText(), u"15 min before"_s);
        QCOMPARE(sheet.leadMenu()->count(), 9);
        QCOMPARE(sheet.leadMenu()->itemText(5), u"2 hours before"_s);
        QCOMPARE(sheet.leadMenu()->itemText(8), u"1 week before"_s);
        // Index 4 is the one-hour entry, just before "2 hours before" at index 5, and is saved as
        // 60 minutes.
        Q_EMIT sheet.leadMenu()->activated(4);
        QTest::mouseClick(sheet.addButton(), Qt::LeftButton);
        QCOMPARE(f.saved.size(), 1);
        const ManualEvent &event = f.saved[0];
        QVERIFY(!event.id.isNull());
        QCOMPARE(event.date, d::at(2026, 3, 24, 13, 0));
        QCOMPARE(event.endDate, std::optional<Date>(d::at(2026, 3, 24, 13, 15)));
        QVERIFY(event.hasTime);
        QCOMPARE(event.location, u"Lab 3"_s);
        QCOMPARE(event.notes, u"bring goggles"_s);
        QCOMPARE(event.categoryID, std::optional<QUuid>(f.algebra));
        QVERIFY(event.remind);
        QCOMPARE(event.leadMinutes, 60);
        QVERIFY(!event.undated);
        // The day is kept as text for all-day events; a timed event is placed by its date alone.
        QVERIFY(!event.day);
        QVERIFY(!event.sourceProjectID);
        QVERIFY(event.sourceTitle.isEmpty());
    }

    // New York's clocks go from 02:00 to 03:00 on 14 March 2027. A time the clock skips that day is read as the
    // first moment after the change, whether it is typed on that day or the event is moved there: dropped, the
    // event kept its 9:00; saved at the day's midnight, it showed and reminded hours early.
    void timeSkippedByTheClockChange_data()
    {
        QTest::addColumn<QTime>("start");
        QTest::addColumn<QTime>("end");
        QTest::addColumn<QTime>("savedStart");
        QTest::addColumn<QTime>("savedEnd");
        QTest::addColumn<int>("openedOn");
        const auto row = [](const char *name, QTime start, QTime end, QTime savedStart, QTime savedEnd, int openedOn) {
            QTest::newRow(name) << start << end << savedStart << savedEnd << openedOn;
        };
        // 2:30 does not exist on that day and becomes 3:00. The end at 3:30 does exist and stays,
        // so the saved event lasts half an hour.
        row("start inside the skipped hour", QTime(2, 30), QTime(3, 30), QTime(3, 0), QTime(3, 30), 14);
        row("start where the hour is skipped", QTime(2, 0), QTime(4, 0), QTime(3, 0), QTime(4, 0), 14);
        // The rule holds for the end alone as well: 0:30 is before the change and stays, while
        // 2:45 becomes 3:00.
        row("end inside the skipped hour", QTime(0, 30), QTime(2, 45), QTime(0, 30), QTime(3, 0), 14);
        row("both before the change", QTime(0, 30), QTime(1, 30), QTime(0, 30), QTime(1, 30), 14);
        // On 10 March 2:30 is an ordinary time and the field takes it. It only becomes a skipped
        // one when the date moves to the 14th.
        row("set on another day, moved to the change", QTime(2, 30), QTime(3, 30), QTime(3, 0), QTime(3, 30), 10);
    }
    void timeSkippedByTheClockChange()
    {
        namespace d = tst_new_event_sheet_detail;
        QFETCH(QTime, start);
        QFETCH(QTime, end);
        QFETCH(QTime, savedStart);
        QFETCH(QTime, savedEnd);
        QFETCH(int, openedOn);
        // The zone goes in through the fixture, which applies it before it builds any date.
        d::Fixture f(u"America/New_York"_s);
        NewEventSheet &sheet = f.open(d::at(2027, 3, openedOn));
        sheet.titleField()->setPlainText(u"Night lab"_s);
        sheet.startEdit()->setTime(start);
        sheet.endEdit()->setTime(end);
        // Moves the event only in the row opened on the 10th. In the others the field already
        // holds this date.
        sheet.dateEdit()->setDate(QDate(2027, 3, 14));
        QTest::mouseClick(sheet.addButton(), Qt::LeftButton);
        QCOMPARE(f.saved.size(), 1);
        // Compares date and clock time as New York reads them, so an event saved at midnight or on
        // a neighbouring day fails.
        const QDateTime saved = f.saved[0].date.toDateTime().toLocalTime();
        QCOMPARE(saved, QDateTime(QDate(2027, 3, 14), savedStart, Qt::LocalTime));
        QVERIFY(f.saved[0].endDate);
        QCOMPARE(f.saved[0].endDate->toDateTime().toLocalTime(), QDateTime(QDate(2027, 3, 14), savedEnd, Qt::LocalTime));
    }

    void endPastMidnightIsOnTheNextDay()
    {
        namespace d = tst_new_event_sheet_detail;
        d::Fixture f;
        NewEventSheet &sheet = f.open(d::at(2026, 3, 24));
        sheet.titleField()->setPlainText(u"Night lab"_s);
        sheet.startEdit()->setTime(QTime(23, 0));
        // One hour after 23:00 is 24:00, which the field shows as 0:00 and which belongs to the
        // next day.
        QCOMPARE(sheet.endEdit()->time(), QTime(0, 0));
        sheet.endEdit()->setTime(QTime(1, 0));
        // Moving the day afterwards keeps the crossing.
        sheet.dateEdit()->setDate(QDate(2026, 3, 26));
        sheet.save();
        QCOMPARE(f.saved.size(), 1);
        QCOMPARE(f.saved[0].date, d::at(2026, 3, 26, 23, 0));
        // The end at 1:00 is earlier on the clock than the start at 23:00, so it counts for the
        // day after. With the event moved to the 26th, that is the 27th.
        QCOMPARE(f.saved[0].endDate, std::optional<Date>(d::at(2026, 3, 27, 1, 0)));
    }

    void rowsFadeInWithTheirToggles_data()
    {
        QTest::addColumn<bool>("reduceMotion");
        QTest::newRow("motion") << false;
        QTest::newRow("reduce motion") << true;
    }
    // Turning the reminder on brings the alert row in with a fade along the toggle spring, and turning all-day off
    // brings the time row back the same way; rows taken away go at once. With reduce motion they come at once.
    void rowsFadeInWithTheirToggles()
    {
        namespace d = tst_new_event_sheet_detail;
        QFETCH(bool, reduceMotion);
        ReduceMotion::shared().setOn(reduceMotion);
        // Reduce motion is shared by the process, so it is switched off again even when a check
        // ends the test early.
        const auto restore = qScopeGuard([] { ReduceMotion::shared().setOn(false); });
        d::Fixture f;
        NewEventSheet &sheet = f.open(d::at(2026, 3, 24));
        const auto opacity = [](QWidget *row) { return ShapeEffect::of(row)->opacity(); };
        const auto click = [](ElasticSwitch *toggle) {
            // Aims at the switch inside the widget. Without a position the click would land in the
            // middle of the widget, which need not be on the switch.
            QTest::mouseClick(toggle, Qt::LeftButton, {}, toggle->switchRect().center().toPoint());
        };
        // A failed check in here returns from the lambda and not from the test: the failure is
        // recorded and the next steps still run.
        const auto fadesIn = [&](QWidget *row) {
            QVERIFY(row->isVisible());
            if (!reduceMotion) {
                test::stepAnimations(row, 60);
                QVERIFY2(opacity(row) > 0 && opacity(row) < 1, qPrintable(QString::number(opacity(row))));
                test::stepAnimations(row, 2000);
            }
            QCOMPARE(opacity(row), 1.0);
        };
        click(sheet.remindSwitch());
        fadesIn(sheet.leadRow());
        click(sheet.allDaySwitch());
        // Asked right after the click with no animation step in between, so a row that faded out
        // first would still be visible and fail.
        QVERIFY(!sheet.timeRow()->isVisible());
        click(sheet.allDaySwitch());
        fadesIn(sheet.timeRow());
    }

    void allDayEvent_data()
    {
        QTest::addColumn<bool>("remind");
        QTest::newRow("without reminder") << false;
        QTest::newRow("with reminder") << true;
    }
    void allDayEvent()
    {
        namespace d = tst_new_event_sheet_detail;
        QFETCH(bool, remind);
        d::Fixture f;
        NewEventSheet &sheet = f.open(d::at(2026, 3, 24));
        sheet.titleField()->setPlainText(u"Field trip"_s);
        QTest::mouseClick(sheet.allDaySwitch(), Qt::LeftButton, {}, sheet.allDaySwitch()->switchRect().center().toPoint());
        QVERIFY(sheet.allDay());
        QVERIFY(!sheet.timeRow()->isVisible());
        sheet.setRemind(remind);
        QCOMPARE(sheet.allDayNote()->isVisible(), remind);
        sheet.save();
        const ManualEvent &event = f.saved.at(0);
        QVERIFY(!event.hasTime);
        QVERIFY(!event.endDate);
        // An all-day event with a reminder is dated 9:00, which gives the reminder a time to count
        // back from. Without one it is dated midnight.
        QCOMPARE(event.date, remind ? d::at(2026, 3, 24, 9, 0) : d::at(2026, 3, 24));
        QCOMPARE(event.day, std::optional<QString>(u"2026-03-24"_s));
        QCOMPARE(event.remind, remind);
        // 15 minutes is the lead a reminder starts with when none is chosen; with the reminder
        // off, 0 is saved.
        QCOMPARE(event.leadMinutes, remind ? 15 : 0);
    }

    void editingAManualEventKeepsItsIdentity()
    {
        namespace d = tst_new_event_sheet_detail;
        d::Fixture f;
        ManualEvent existing = d::manual(u"Presentation"_s);
        existing.categoryID = f.physics;
        // The row has only its key and the manual id. The title, the times, the lead and the
        // course that the sheet shows must therefore come from the manual event.
        StudyEvent row;
        row.id = manualEventKey(existing.id);
        row.manualID = existing.id;
        NewEventSheet &sheet = f.open(existing.date, existing, row);
        QCOMPARE(sheet.headerText(), u"Edit Event"_s);
        QCOMPARE(sheet.addButton()->text(), u"Add"_s);
        QCOMPARE(sheet.title(), u"Presentation"_s);
        QCOMPARE(sheet.startEdit()->time(), QTime(15, 30));
        QCOMPARE(sheet.endEdit()->time(), QTime(17, 0));
        QCOMPARE(sheet.leadMenu()->currentText(), u"30 min before"_s);
        QCOMPARE(sheet.courseLabel(), u"Physics"_s);
        sheet.save();
        ManualEvent expected = existing;
        // Nothing was touched, so the whole event is compared. That covers the id, the place and
        // the source, which this test does not look up in the sheet.
        QCOMPARE(f.saved.at(0), expected);
    }

    // An end before the start (14:00 against 15:30), a lead of 45 minutes and a course that is not
    // in the library are all shown without being corrected. Saving an untouched sheet writes them
    // back as they were, so opening an event does not change it.
    void badStoredValuesStayUntilChanged()
    {
        namespace d = tst_new_event_sheet_detail;
        d::Fixture f;
        ManualEvent existing = d::manual(u"Odd"_s);
        existing.endDate = d::at(2026, 4, 2, 14, 0);
        existing.leadMinutes = 45;
        existing.categoryID = QUuid::createUuid();
        NewEventSheet &sheet = f.open(existing.date, existing);
        QCOMPARE(sheet.courseLabel(), u"All"_s);
        QCOMPARE(sheet.leadMenu()->currentText(), u"45 min before"_s);
        sheet.save();
        QCOMPARE(f.saved.at(0), existing);
    }

    void editingAnUndatedManualEvent()
    {
        namespace d = tst_new_event_sheet_detail;
        d::Fixture f;
        ManualEvent existing = d::manual(u"Read chapter 5"_s);
        // The flag alone makes the event undated: its date still holds 2 April, yet the sheet
        // shows "No Date" in place of it.
        existing.undated = true;
        existing.remind = false;
        existing.leadMinutes = 0;
        existing.endDate.reset();
        NewEventSheet &sheet = f.open(d::at(2026, 3, 18), existing);
        QVERIFY(sheet.noDateButton()->isVisible());
        QCOMPARE(sheet.noDateButton()->text(), u"No Date"_s);
        QVERIFY(!sheet.dateEdit()->isVisible());
        QVERIFY(!sheet.allDaySwitch()->isVisible());
        QVERIFY(!sheet.timeRow()->isVisible());
        // Asks for a reminder on purpose. An event without a date has nothing to count back from,
        // and the checks below expect it to be saved with the reminder off.
        sheet.setRemind(true);
        sheet.save();
        const ManualEvent &event = f.saved.at(0);
        QVERIFY(event.undated);
        QVERIFY(!event.remind);
        QVERIFY(!event.day);
        QCOMPARE(event.id, existing.id);

        // This open deletes the first sheet, so its reference is dead from here on. The second
        // sheet shows that a click on "No Date" brings the date field back.
        NewEventSheet &again = f.open(d::at(2026, 3, 18), existing);
        QTest::mouseClick(again.noDateButton(), Qt::LeftButton);
        QVERIFY(again.dateEdit()->isVisible());
        QVERIFY(again.hasDate());
    }

    void editingAFoundEventWithoutDueDate()
    {
        namespace d = tst_new_event_sheet_detail;
        d::Fixture f;
        // A found event has a project and a task but no manual id. The sheet opens in its edit
        // form, yet saving makes a new manual event that takes the task as its title and remembers
        // the project as its source.
        StudyEvent row;
        row.projectID = QUuid::createUuid();
        row.projectTitle = u"Lecture 7"_s;
        row.task = u"Hand in problem set"_s;
        row.id = aiEventKey(*row.projectID, row.task);
        row.remind = true;
        NewEventSheet &sheet = f.open(d::at(2026, 3, 18), std::nullopt, row);
        QCOMPARE(sheet.headerText(), u"Edit Event"_s);
        QVERIFY(sheet.noDateButton()->isVisible());
        sheet.save();
        const ManualEvent &event = f.saved.at(0);
        QVERIFY(!event.id.isNull());
        QCOMPARE(event.title, u"Hand in problem set"_s);
        QCOMPARE(event.sourceProjectID, row.projectID);
        QCOMPARE(event.sourceTitle, u"Lecture 7"_s);
        QVERIFY(event.undated);
        // The row asks for a reminder, but without a due date it is dropped.
        QVERIFY(!event.remind);

        // With a due time it opens on that day at 9:00 – 10:00.
        row.due = d::at(2026, 3, 30, 16, 45);
        row.hasTime = true;
        NewEventSheet &dated = f.open(d::at(2026, 3, 18), std::nullopt, row);
        QCOMPARE(dated.dateEdit()->date(), QDate(2026, 3, 30));
        QCOMPARE(dated.startEdit()->time(), QTime(9, 0));
        dated.save();
        QCOMPARE(f.saved.at(1).date, d::at(2026, 3, 30, 9, 0));
        // Each sheet opened from a found event gives the saved one an id of its own. The list is
        // read again here, as the second append may have moved the entry that the reference above
        // points to.
        QVERIFY(f.saved.at(1).id != f.saved.at(0).id);
    }

    void courseDeletedWhileOpen()
    {
        namespace d = tst_new_event_sheet_detail;
        d::Fixture f;
        NewEventSheet &sheet = f.open(d::at(2026, 3, 24));
        sheet.titleField()->setPlainText(u"Problem set"_s);
        Q_EMIT sheet.courseMenu()->activated(1);
        QCOMPARE(sheet.courseLabel(), u"Physics"_s);
        f.library->remove(f.library->category(f.physics));
        // Lets queued updates run, so that the sheet has taken in the deletion before its menu is
        // read.
        QCoreApplication::processEvents();
        QCOMPARE(sheet.courseLabel(), u"All"_s);
        QCOMPARE(sheet.courseMenu()->currentText(), u"All"_s);
        QCOMPARE(sheet.courseMenu()->count(), 2);
        sheet.save();
        // The menu falls back to "All" because the course can no longer be listed, but that is
        // display only. The id chosen earlier stays in the event until the user picks something
        // else.
        QCOMPARE(f.saved.at(0).categoryID, std::optional<QUuid>(f.physics));
    }
};

// Three sheets for each look and language: a new one, an all-day one with a reminder and a course,
// and one without a date. Each picture has to be taken before the next open, which deletes the
// sheet it shows.
class NewEventSheetPicturesTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void pictures_data() { kit_test::addLookAndLanguageRows(); }
    void pictures()
    {
        namespace d = tst_new_event_sheet_detail;
        d::Fixture f;
        // Follows the fixture because its constructor sets English; a language applied earlier
        // would be lost.
        const kit_test::RowLook look;
        NewEventSheet &fresh = f.open(d::at(2026, 3, 24));
        QVERIFY(!test::saveWidgetPng(&fresh, u"new-event-sheet-new-"_s + look.suffix()).isEmpty());

        NewEventSheet &allDay = f.open(d::at(2026, 3, 24));
        allDay.titleField()->setPlainText(u"Field trip to the science museum"_s);
        allDay.setAllDay(true);
        allDay.setRemind(true);
        Q_EMIT allDay.courseMenu()->activated(1);
        QCoreApplication::processEvents();
        QVERIFY(!test::saveWidgetPng(&allDay, u"new-event-sheet-allday-"_s + look.suffix()).isEmpty());

        ManualEvent undated = d::manual(u"Read chapter 5"_s);
        undated.undated = true;
        undated.remind = false;
        NewEventSheet &noDate = f.open(d::at(2026, 3, 18), undated);
        QVERIFY(!test::saveWidgetPng(&noDate, u"new-event-sheet-undated-"_s + look.suffix()).isEmpty());
    }
};

PELKO_TEST(NewEventSheetOpeningTest)
PELKO_TEST(NewEventSheetSavingTest)
PELKO_TEST(NewEventSheetPicturesTest)
#include "tst_new_event_sheet.moc"
