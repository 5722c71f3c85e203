// The month grid: its cells and rows by the locale's first weekday, selecting and clearing a day, month changes
// that clear a selection outside the new month, swipes by mouse and by touchpad read alike, and the sizes that
// follow the cell.
#include "core/app_language.h"
#include "core/clock.h"
#include "platform/reduce_motion.h"
#include "support/animation_stepper.h"
#include "support/test_registry.h"
#include "support/time_zone_override.h"
#include "support/widget_snapshot.h"
#include "ui/events/month_calendar.h"
#include "ui/kit/kit_looks.h"
#include "ui/kit/styled_button.h"

#include <QApplication>
#include <QDateTime>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>
#include <QWidget>
#include <memory>

using namespace Qt::StringLiterals;
using namespace pelko;

namespace tst_month_calendar_detail {

// Drives the month calendar with clicks, drags and wheel events, then compares the month, the
// selection and the animated values it reports. Dates come from one helper that reads its numbers
// in the local time zone, so a zone override has to be in place before the first date is made.
// Tests that need a widget share a fixture that fixes the zone, the clock and the language and
// puts the calendar in a shown window; the cell and weekday tests call static functions instead.
// The clock, the language and the reduce motion setting are shared by the whole process, so they
// are put back after use.
inline Date at(int year, int month, int day, int hour = 0, int minute = 0)
{
    return Date::fromDateTime(QDateTime(QDate(year, month, day), QTime(hour, minute), Qt::LocalTime));
}

// One calendar on March 2026 in a shown window, with the clock at 10:00 on 18 March and the app in
// English. The clock and the language are set before the calendar is built, so it starts out with
// both.
struct Fixture {
    Fixture()
        : zone(u"Asia/Shanghai"_s), clock(std::make_shared<ManualClock>(at(2026, 3, 18, 10, 0)))
    {
        Clock::setShared(clock);
        AppLanguage::applyLive(AppLanguage::en);
        window = std::make_unique<QWidget>();
        window->resize(320, 320);
        calendar = new MonthCalendar(at(2026, 3, 1), std::nullopt, window.get());
        calendar->setGeometry(10, 10, 300, 300);
        window->show();
    }
    ~Fixture()
    {
        // The calendar is a child of the window and is deleted with it, so no widget is left when
        // the shared clock and the language go back.
        window.reset();
        Clock::setShared(nullptr);
        AppLanguage::resetForTesting();
    }
    // Sends a wheel event straight to the calendar, at the middle of its 300 by 300 area. The
    // delta travels as the pixel delta and the angle delta stays empty, so the phase is what tells
    // a touchpad gesture from a wheel notch in these tests.
    void wheel(QPointF delta, Qt::ScrollPhase phase) const
    {
        QWheelEvent event(QPointF(150, 150), calendar->mapToGlobal(QPointF(150, 150)), delta.toPoint(), QPoint(),
                          Qt::NoButton, Qt::NoModifier, phase, false);
        QApplication::sendEvent(calendar, &event);
    }
    // Fingers moving by `travel` in steps, as a touchpad reports them (content moving the other way).
    void touchpadSwipe(QPointF travel) const
    {
        wheel(QPointF(), Qt::ScrollBegin);
        // The five updates add up to the whole travel: (-45, 20) is sent as five deltas of (9,
        // -4). The travels in use divide by five into whole pixels; one that does not could lose
        // some, as each delta is rounded to a QPoint.
        for (int i = 0; i < 5; ++i)
            wheel(-travel / 5, Qt::ScrollUpdate);
        wheel(QPointF(), Qt::ScrollEnd);
    }
    void mouseSwipe(QPointF travel) const
    {
        const QPoint from(150, 150);
        QTest::mousePress(calendar, Qt::LeftButton, {}, from);
        // Positions count from the press, not from the last move: for a travel of -45 the mouse
        // passes 9, 18, 27, 36 and 45 pixels to the left, and the release repeats the last of
        // them.
        for (int i = 1; i <= 5; ++i)
            QTest::mouseMove(calendar, from + (travel * i / 5).toPoint());
        QTest::mouseRelease(calendar, Qt::LeftButton, {}, from + travel.toPoint());
    }

    // Has to stay above the clock: members are initialised in the order they are declared, and the
    // clock's first moment is built as local time. The other way round, 10:00 would be read in the
    // machine's own zone.
    test::TimeZoneOverride zone;
    std::shared_ptr<ManualClock> clock;
    std::unique_ptr<QWidget> window;
    MonthCalendar *calendar = nullptr;
};

} // namespace tst_month_calendar_detail

class MonthCalendarGridTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Some tests here switch the language without a fixture. Qt Test runs this after each data
    // row, even when a failed comparison has left the test early.
    void cleanup() { AppLanguage::resetForTesting(); }

    void leadingBlanksAndRows_data()
    {
        QTest::addColumn<bool>("chinese");
        QTest::addColumn<QDate>("month");
        QTest::addColumn<int>("blanks");
        QTest::addColumn<int>("rows");
        // English weeks start on Sunday, Chinese ones on Monday.
        QTest::newRow("en month from Sunday") << false << QDate(2026, 3, 1) << 0 << 5;
        QTest::newRow("zh month from Monday") << true << QDate(2026, 6, 1) << 0 << 5;
        // A Sunday start falls in the last column of a Monday week, so six blanks come first. 6 +
        // 31 = 37 cells, two more than five rows hold, which gives the sixth row.
        QTest::newRow("zh month from Sunday") << true << QDate(2026, 3, 1) << 6 << 6;
        QTest::newRow("en 31 days from Saturday") << false << QDate(2025, 3, 1) << 6 << 6;
        QTest::newRow("zh 31 days from Sunday") << true << QDate(2026, 3, 1) << 6 << 6;
        // 28 days without a blank fill exactly four rows, the fewest a month can take. A row count
        // that rounds up wrongly on a full last row would show five here.
        QTest::newRow("en February 2026 from Sunday") << false << QDate(2026, 2, 1) << 0 << 4;
        QTest::newRow("zh February 2027 from Monday") << true << QDate(2027, 2, 1) << 0 << 4;
    }
    void leadingBlanksAndRows()
    {
        QFETCH(bool, chinese);
        QFETCH(QDate, month);
        QFETCH(int, blanks);
        QFETCH(int, rows);
        // Comes before any date is made, so that the first of the month is midnight in Berlin. The
        // clocks there go forward late in March, so the March rows cover a month with a 23-hour
        // day.
        test::TimeZoneOverride zone(u"Europe/Berlin"_s);
        AppLanguage::applyLive(chinese ? AppLanguage::zhHans : AppLanguage::en);
        // Weekdays count from 1 for Sunday, so 2 is Monday.
        QCOMPARE(MonthCalendar::firstWeekday(), chinese ? 2 : 1);
        const Date first = tst_month_calendar_detail::at(month.year(), month.month(), 1);
        const QList<std::optional<Date>> cells = MonthCalendar::days(first, Calendar::current(),
                                                                     MonthCalendar::firstWeekday());
        int leading = 0;
        while (leading < cells.size() && !cells[leading])
            ++leading;
        QCOMPARE(leading, blanks);
        // Everything after the leading blanks is a day of the month: the list ends with the last
        // day and is not padded to a full row. A mismatch returns here, so the cells dereferenced
        // below do exist.
        QCOMPARE(cells.size() - leading, qsizetype(month.daysInMonth()));
        QCOMPARE(*cells[leading], first);
        QCOMPARE(Calendar::current().dayOfMonth(*cells.last()), month.daysInMonth());
        QCOMPARE(MonthCalendar::rowCount(int(cells.size())), rows);
    }

    void weekdaySymbolsStartOnTheFirstWeekday()
    {
        AppLanguage::applyLive(AppLanguage::en);
        QCOMPARE(MonthCalendar::weekdaySymbols(), QStringList({u"S"_s, u"M"_s, u"T"_s, u"W"_s, u"T"_s, u"F"_s, u"S"_s}));
        AppLanguage::applyLive(AppLanguage::zhHans);
        QCOMPARE(MonthCalendar::weekdaySymbols(), QStringList({u"一"_s, u"二"_s, u"三"_s, u"四"_s, u"五"_s, u"六"_s, u"日"_s}));
    }

    void titleInTheAppLanguage()
    {
        tst_month_calendar_detail::Fixture f;
        QCOMPARE(f.calendar->title(), u"March 2026"_s);
        AppLanguage::applyLive(AppLanguage::zhHans);
        // The same calendar answers in the new language; it is not built again.
        QCOMPARE(f.calendar->title(), u"2026年3月"_s);
    }

    void sizesFollowTheCell_data()
    {
        QTest::addColumn<qreal>("cell");
        QTest::addColumn<qreal>("title");
        QTest::addColumn<qreal>("weekday");
        QTest::addColumn<qreal>("number");
        QTest::addColumn<qreal>("spacing");
        QTest::newRow("26") << 26.0 << 14.0 << 12.5 << 15.5 << 2.0;
        // The spacing does not grow with the cell: it is 6 at a cell of 32 and 2 at the smaller
        // and larger cells around it. The type sizes go in steps too, with 32 and 34 sharing all
        // three.
        QTest::newRow("32") << 32.0 << 16.0 << 12.5 << 18.0 << 6.0;
        QTest::newRow("34") << 34.0 << 16.0 << 12.5 << 18.0 << 2.0;
        QTest::newRow("40") << 40.0 << 19.0 << 14.0 << 21.0 << 2.0;
    }
    void sizesFollowTheCell()
    {
        QFETCH(qreal, cell);
        tst_month_calendar_detail::Fixture f;
        f.calendar->setCell(cell);
        QFETCH(qreal, title);
        QFETCH(qreal, weekday);
        QFETCH(qreal, number);
        QFETCH(qreal, spacing);
        QCOMPARE(f.calendar->titleSize(), title);
        QCOMPARE(f.calendar->weekdaySize(), weekday);
        QCOMPARE(f.calendar->numberSize(), number);
        QCOMPARE(f.calendar->rowSpacing(), spacing);
        // The second row sits one row and one spacing below the first.
        QCOMPARE(f.calendar->cellRect(7).top() - f.calendar->cellRect(0).top(), cell + 8 + spacing);
    }
};

class MonthCalendarActionsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void clickSelectsAndClickAgainClears()
    {
        namespace d = tst_month_calendar_detail;
        d::Fixture f;
        QSignalSpy changes(f.calendar, &MonthCalendar::selectedChanged);
        // March 2026 starts on Sunday in English: the 10th is index 9.
        const QPoint tenth = f.calendar->cellRect(9).center().toPoint();
        QTest::mouseClick(f.calendar, Qt::LeftButton, {}, tenth);
        QCOMPARE(f.calendar->selected(), std::optional<Date>(d::at(2026, 3, 10)));
        const QPoint twelfth = f.calendar->cellRect(11).center().toPoint();
        QTest::mouseClick(f.calendar, Qt::LeftButton, {}, twelfth);
        QCOMPARE(f.calendar->selected(), std::optional<Date>(d::at(2026, 3, 12)));
        QTest::mouseClick(f.calendar, Qt::LeftButton, {}, twelfth);
        QVERIFY(!f.calendar->selected());
        // Select, move to another day and clear are one signal each. Moving from the 10th to the
        // 12th does not report an empty selection in between, which would make four.
        QCOMPARE(changes.count(), 3);
        // A blank cell selects nothing (April 2026 starts on Wednesday).
        f.calendar->setMonth(d::at(2026, 4, 1));
        QTest::mouseClick(f.calendar, Qt::LeftButton, {}, f.calendar->cellRect(0).center().toPoint());
        QVERIFY(!f.calendar->selected());
    }

    void selectingADayFillsItsCircle_data()
    {
        QTest::addColumn<bool>("reduceMotion");
        QTest::newRow("motion") << false;
        QTest::newRow("reduce motion") << true;
    }
    // A click fills the day's circle along the toggle spring while the circle of the day it leaves empties; with
    // reduce motion both stand at once.
    void selectingADayFillsItsCircle()
    {
        namespace d = tst_month_calendar_detail;
        QFETCH(bool, reduceMotion);
        ReduceMotion::shared().setOn(reduceMotion);
        // The setting outlives the test, and a failed check returns early, so a guard puts it back
        // on every way out. It is declared before the fixture and therefore runs after the
        // calendar is gone.
        const auto restore = qScopeGuard([] { ReduceMotion::shared().setOn(false); });
        d::Fixture f;
        QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
        const Date tenth = d::at(2026, 3, 10);
        const Date twelfth = d::at(2026, 3, 12);
        // Both ends are left out on purpose: 0 would mean that the fill has not begun, and 1 that
        // it jumped to the end.
        const auto between = [](qreal amount) { return amount > 0 && amount < 1; };
        QTest::mouseClick(f.calendar, Qt::LeftButton, {}, f.calendar->cellRect(9).center().toPoint());
        if (!reduceMotion) {
            test::stepAnimations(f.calendar, 60);
            QVERIFY2(between(f.calendar->selectionAmount(tenth)), qPrintable(QString::number(f.calendar->selectionAmount(tenth))));
            test::stepAnimations(f.calendar, 2000);
        }
        // With reduce motion no animation step has run by now, so the click alone must have
        // brought the amount to 1.
        QCOMPARE(f.calendar->selectionAmount(tenth), 1.0);

        QTest::mouseClick(f.calendar, Qt::LeftButton, {}, f.calendar->cellRect(11).center().toPoint());
        if (!reduceMotion) {
            test::stepAnimations(f.calendar, 60);
            QVERIFY(between(f.calendar->selectionAmount(twelfth)));
            // The two days have an amount each and are part-filled at the same moment, so the old
            // circle does not wait for the new one or vanish at once.
            QVERIFY(between(f.calendar->selectionAmount(tenth)));
            test::saveWidgetPng(f.calendar, u"month-calendar-selecting"_s);
            test::stepAnimations(f.calendar, 2000);
        }
        QCOMPARE(f.calendar->selectionAmount(twelfth), 1.0);
        QCOMPARE(f.calendar->selectionAmount(tenth), 0.0);
    }

    void monthButtonsShiftAndClearASelectionOutside()
    {
        namespace d = tst_month_calendar_detail;
        d::Fixture f;
        QSignalSpy months(f.calendar, &MonthCalendar::monthChanged);
        f.calendar->setSelected(d::at(2026, 3, 10));
        QTest::mouseClick(f.calendar->nextButton(), Qt::LeftButton);
        QCOMPARE(f.calendar->month(), d::at(2026, 4, 1));
        QCOMPARE(f.calendar->direction(), 1);
        QVERIFY(!f.calendar->selected());
        QCOMPARE(months.count(), 1);
        // A selection inside the new month stays; going back never selects a day.
        f.calendar->setSelected(d::at(2026, 3, 31));
        QTest::mouseClick(f.calendar->previousButton(), Qt::LeftButton);
        QCOMPARE(f.calendar->month(), d::at(2026, 3, 1));
        QCOMPARE(f.calendar->direction(), -1);
        QCOMPARE(f.calendar->selected(), std::optional<Date>(d::at(2026, 3, 31)));
        // The slide runs to its end.
        QVERIFY(f.calendar->transitionProgress() < 1);
        test::stepAnimations(f.calendar, 3000);
        QCOMPARE(f.calendar->transitionProgress(), 1.0);
    }

    void swipes_data()
    {
        QTest::addColumn<bool>("touchpad");
        QTest::addColumn<QPointF>("travel");
        QTest::addColumn<int>("monthsMoved");
        // Each travel runs on both devices with the same expected result. 45 across is enough to
        // change the month and 30 is not; 45 across with 35 down is too steep, while 20 down still
        // passes. Moving left leads to the next month, moving right to the one before.
        for (bool touchpad : {false, true}) {
            const char *device = touchpad ? "touchpad" : "mouse";
            QTest::addRow("%s left 45 down 20", device) << touchpad << QPointF(-45, 20) << 1;
            QTest::addRow("%s left 45 down 35", device) << touchpad << QPointF(-45, 35) << 0;
            QTest::addRow("%s right 60 up 10", device) << touchpad << QPointF(60, -10) << -1;
            QTest::addRow("%s right 30", device) << touchpad << QPointF(30, 0) << 0;
        }
    }
    void swipes()
    {
        namespace d = tst_month_calendar_detail;
        QFETCH(bool, touchpad);
        QFETCH(QPointF, travel);
        QFETCH(int, monthsMoved);
        d::Fixture f;
        f.calendar->setSelected(d::at(2026, 3, 10));
        if (touchpad)
            f.touchpadSwipe(travel);
        else
            f.mouseSwipe(travel);
        const Date expected = *Calendar::current().addingMonths(monthsMoved, d::at(2026, 3, 1));
        QCOMPARE(f.calendar->month(), expected);
        // A swipe never selects a day.
        QCOMPARE(f.calendar->selected().has_value(), monthsMoved == 0);
        test::stepAnimations(f.calendar, 3000);
        // Whether or not the month changed, the grid comes back to rest with no offset.
        QCOMPARE(f.calendar->dragX(), 0.0);
    }

    void gridFollowsTheDragByAThird()
    {
        tst_month_calendar_detail::Fixture f;
        QTest::mousePress(f.calendar, Qt::LeftButton, {}, QPoint(150, 150));
        QTest::mouseMove(f.calendar, QPoint(100, 150));
        QTest::mouseMove(f.calendar, QPoint(50, 150));
        // Read while the button is still down, as letting go ends the drag. The mouse is 100
        // pixels left of the press and the grid has moved 35.
        QCOMPARE(f.calendar->dragX(), -35.0);
        QTest::mouseRelease(f.calendar, Qt::LeftButton, {}, QPoint(50, 150));
    }

    void wheelNotchesNeverSwipe()
    {
        tst_month_calendar_detail::Fixture f;
        // 600 pixels in all, far beyond the 45 that turn the month in a touchpad gesture, but
        // without a begin and an end phase they do not count as a swipe.
        for (int i = 0; i < 5; ++i)
            f.wheel(QPointF(120, 0), Qt::NoScrollPhase);
        QCOMPARE(f.calendar->month(), tst_month_calendar_detail::at(2026, 3, 1));
    }
};

class MonthCalendarPicturesTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void pictures_data() { kit_test::addLookAndLanguageRows(); }
    void pictures()
    {
        namespace d = tst_month_calendar_detail;
        d::Fixture f;
        // Made after the fixture, whose constructor switches to English and would override a
        // language applied before it.
        const kit_test::RowLook look;
        for (qreal cell : {26.0, 32.0, 40.0}) {
            f.calendar->setCell(cell);
            f.calendar->setSelected(d::at(2026, 3, 12));
            // The marks cover the selected day (12), the clock's today (18) and two plain days, so
            // a picture shows a mark in each of these states.
            f.calendar->setMarked({d::at(2026, 3, 3), d::at(2026, 3, 12), d::at(2026, 3, 18), d::at(2026, 3, 27)});
            const QSize size = f.calendar->sizeHint();
            // The fixture's fixed 300 by 300 would not follow the cell, so the calendar takes the
            // size it asks for before each picture.
            f.calendar->resize(size);
            QVERIFY(!test::saveWidgetPng(f.calendar, u"month-calendar-%1-"_s.arg(int(cell)) + look.suffix()).isEmpty());
        }
    }
};

// The Q_OBJECT classes are declared in a .cpp, so the generated moc code has to be included below
// them.
PELKO_TEST(MonthCalendarGridTest)
PELKO_TEST(MonthCalendarActionsTest)
PELKO_TEST(MonthCalendarPicturesTest)
#include "tst_month_calendar.moc"
