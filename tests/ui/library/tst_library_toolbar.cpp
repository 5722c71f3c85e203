// The day filter's calendar and the library toolbar's date button and title over a real library file: grid dates
// of months starting on a Wednesday, a Sunday and a Saturday, weekday headings, which month opens, what a pick
// reports, how cells are drawn; the button's clear state; the calendar's marks by folder with the bin left out;
// the count against the filters it stands for. Manual clock, fixed time zone. Pictures in light and dark,
// Chinese and English.
#include "core/app_language.h"
#include "core/clock.h"
#include "core/date_formatters.h"
#include "core/settings.h"
#include "library/library_filtering.h"
#include "library/library_store.h"
#include "model/course_category.h"
#include "model/meeting_project.h"
#include "support/test_registry.h"
#include "support/time_zone_override.h"
#include "support/widget_snapshot.h"
#include "ui/kit/kit_looks.h"
#include "ui/kit/styled_button.h"
#include "ui/kit/theme_colors.h"
#include "ui/library/calendar_popover.h"
#include "ui/library/library_toolbar.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>
#include <unicode/dtfmtsym.h>
#include <unicode/locid.h>

using namespace Qt::StringLiterals;
using namespace pelko;

namespace tst_library_toolbar_detail {

// The zone the expected dates are built and read in. It has to name the same zone as the override
// in initTestCase(), because the tests compare these dates with results from Calendar::current().
const QByteArray kZone = QByteArrayLiteral("Asia/Shanghai");

// Noon is the default so that a date given without a time is plainly not a day start. Tests that
// need midnight go through dayStart().
Date at(int year, int month, int day, int hour = 12, int minute = 0)
{
    return Date::fromDateTime(QDateTime(QDate(year, month, day), QTime(hour, minute), QTimeZone(kZone)));
}

QDate localDay(Date date)
{
    // The zone must be given here. Midnight on 1 April in Shanghai is 16:00 on 31 March in UTC, so
    // reading the instant as UTC would name the day before.
    return QDateTime::fromMSecsSinceEpoch(qint64(date.timeIntervalSince1970() * 1000), QTimeZone(kZone)).date();
}

Date dayStart(int year, int month, int day)
{
    return at(year, month, day, 0, 0);
}

} // namespace tst_library_toolbar_detail

// The tests share one library, filled once in initTestCase() and only read afterwards, so a test
// that changed it would upset the counts and marks of the others. The clock also stays at 15 April
// 2026, 10:30, throughout. Settings and language are renewed around each test and data row by
// init() and cleanup().
class LibraryToolbarTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        namespace d = tst_library_toolbar_detail;
        // Put in place before any date is worked out, so that Calendar::current() and the fixed
        // dates agree on where a day begins.
        m_zone = std::make_unique<test::TimeZoneOverride>(u"Asia/Shanghai"_s);
        m_clock = std::make_shared<ManualClock>(d::at(2026, 4, 15, 10, 30));
        Clock::setShared(m_clock);
        QVERIFY(m_dir.isValid());
        auto opened = LibraryStore::open(m_dir.filePath(u"library.sqlite"_s));
        QVERIFY(opened.has_value());
        m_store = std::move(*opened);
        m_folderA = m_store->insert(std::make_unique<CourseCategory>(u"Linear Algebra"_s, 0))->id();
        m_folderB = m_store->insert(std::make_unique<CourseCategory>(u"周会"_s, 1))->id();
        // Ownership passes to the store with the insert; the pointer that comes back is used only
        // to fill in the fields. Passing std::nullopt as the folder makes a recording that belongs
        // to none.
        const auto add = [&](const QString &title, Date created, std::optional<QUuid> folder, bool binned = false) {
            auto *project = m_store->insert(std::make_unique<MeetingProject>(title, SourceKind::recording));
            project->setCreatedAt(created);
            project->setCategoryID(folder);
            // A deletion time is what puts a recording in the bin. One minute after creation keeps
            // it on the same day.
            if (binned)
                project->setDeletedAt(created.addingTimeInterval(60));
        };
        // Seven recordings stay active: three in folder A, two in folder B and two without a
        // folder. They fall on five days, as 13 and 15 April have two each. The expected counts
        // and marks further down rest on these numbers.
        add(u"Lecture 9: eigenvalues"_s, d::at(2026, 4, 15, 9, 0), m_folderA);
        add(u"Lecture 8"_s, d::at(2026, 4, 13, 14, 5), m_folderA);
        add(u"Lecture 7"_s, d::at(2026, 4, 2, 9, 0), m_folderA);
        add(u"周会记录"_s, d::at(2026, 4, 15, 8, 0), m_folderB);
        // Same title as the one before, a week earlier, so a search that finds only one of the two
        // must have gone by the date.
        add(u"周会记录"_s, d::at(2026, 4, 8, 8, 0), m_folderB);
        add(u"Résumé workshop"_s, d::at(2026, 4, 13, 18, 0), std::nullopt);
        add(u""_s, d::at(2025, 12, 30, 21, 0), std::nullopt);
        // The binned recordings lie on 20 and 9 April, days without an active recording, so either
        // one slipping through would add a mark to the calendar as well as raise a count.
        add(u"Lecture 6 (deleted)"_s, d::at(2026, 4, 20, 9, 0), m_folderA, true);
        add(u"Old draft (deleted)"_s, d::at(2026, 4, 9, 9, 0), std::nullopt, true);
        QVERIFY(m_store->save().has_value());
    }
    void init()
    {
        // A fresh Settings object for each run keeps what one test stores away from the next.
        // English is the starting point; tests that need another language switch after this.
        Settings::setStandard(std::make_shared<Settings>());
        AppLanguage::applyLive(AppLanguage::en);
    }
    void cleanup()
    {
        // Qt Test calls cleanup() after a failed test too, so a language applied by a failing row
        // does not leak into the next one.
        AppLanguage::resetForTesting();
        Settings::setStandard(nullptr);
    }
    void cleanupTestCase()
    {
        // Taken down in the reverse order of initTestCase(): the store closes while the manual
        // clock and the zone are still in force.
        m_store.reset();
        Clock::setShared(nullptr);
        m_zone.reset();
    }

    // The first cell is the Sunday on or before the 1st, and the last is 41 days later. 1 April
    // 2026 is a Wednesday, so the grid goes back three days to 29 March and ends on 9 May.
    void gridDates_data()
    {
        QTest::addColumn<QDate>("month");
        QTest::addColumn<QDate>("first");
        QTest::addColumn<QDate>("last");
        QTest::newRow("starts on a Wednesday") << QDate(2026, 4, 1) << QDate(2026, 3, 29) << QDate(2026, 5, 9);
        // The 28 days fill exactly four rows, yet the grid keeps its six and runs on to 14 March.
        QTest::newRow("starts on a Sunday, 28 days") << QDate(2026, 2, 1) << QDate(2026, 2, 1) << QDate(2026, 3, 14);
        QTest::newRow("starts on a Saturday") << QDate(2026, 8, 1) << QDate(2026, 7, 26) << QDate(2026, 9, 5);
        QTest::newRow("across a year") << QDate(2027, 1, 1) << QDate(2026, 12, 27) << QDate(2027, 2, 6);
    }
    void gridDates()
    {
        namespace d = tst_library_toolbar_detail;
        QFETCH(QDate, month);
        QFETCH(QDate, first);
        QFETCH(QDate, last);
        const Calendar calendar = Calendar::current();
        // Starting from the 17th at 23:59 shows that both the day and the time are dropped, not
        // just one of them.
        const std::optional<Date> start = startOfMonth(d::at(month.year(), month.month(), 17, 23, 59), calendar);
        QVERIFY(start.has_value());
        QCOMPARE(*start, d::dayStart(month.year(), month.month(), 1));
        QCOMPARE(d::localDay(calendarGridDate(*start, 0, 0, calendar)), first);
        QCOMPARE(d::localDay(calendarGridDate(*start, 5, 6, calendar)), last);
        // Every cell is the start of its day, one day after the one before it.
        for (int cell = 1; cell < 42; ++cell) {
            // Cells count row by row: cell 10 is row 1, column 3, which for April 2026 is 29 March
            // plus ten days, 8 April.
            const Date date = calendarGridDate(*start, cell / 7, cell % 7, calendar);
            QCOMPARE(d::localDay(date), first.addDays(cell));
            // Recording days are kept as day starts in a set, so a cell even a second off midnight
            // would not match its entry.
            QCOMPARE(calendar.startOfDay(date), date);
        }
    }

    // The language travels as an int, a type Qt Test columns take without registration, and is
    // turned back into an AppLanguage::Value in the test. Each list begins with Sunday, whatever
    // the language, to match the columns of the grid.
    void weekdayHeadings_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("English") << int(AppLanguage::en)
                                 << QStringList{u"Su"_s, u"Mo"_s, u"Tu"_s, u"We"_s, u"Th"_s, u"Fr"_s, u"Sa"_s};
        QTest::newRow("Chinese") << int(AppLanguage::zhHans)
                                 << QStringList{u"日"_s, u"一"_s, u"二"_s, u"三"_s, u"四"_s, u"五"_s, u"六"_s};
        QTest::newRow("Japanese") << int(AppLanguage::ja)
                                  << QStringList{u"日"_s, u"月"_s, u"火"_s, u"水"_s, u"木"_s, u"金"_s, u"土"_s};
        // One letter per day here, so the two M entries for Tuesday and Wednesday are both
        // expected.
        QTest::newRow("French") << int(AppLanguage::fr)
                                << QStringList{u"D"_s, u"L"_s, u"M"_s, u"M"_s, u"J"_s, u"V"_s, u"S"_s};
    }
    void weekdayHeadings()
    {
        QFETCH(int, language);
        QFETCH(QStringList, expected);
        // Applied before the popover is built, so the headings are made in the row's language from
        // the start.
        AppLanguage::applyLive(AppLanguage(AppLanguage::Value(language)));
        QCOMPARE(CalendarPopover::weekdaySymbols(), expected);
        CalendarPopover popover(std::nullopt, {}, {});
        QCOMPARE(popover.weekdays(), expected);
    }

    void openingMonth_data()
    {
        QTest::addColumn<bool>("chosen");
        QTest::addColumn<QDate>("shown");
        QTest::addColumn<QString>("title");
        QTest::newRow("a chosen day in January") << true << QDate(2026, 1, 1) << u"January 2026"_s;
        QTest::newRow("no chosen day") << false << QDate(2026, 4, 1) << u"April 2026"_s;
    }
    void openingMonth()
    {
        namespace d = tst_library_toolbar_detail;
        QFETCH(bool, chosen);
        QFETCH(QDate, shown);
        QFETCH(QString, title);
        // The chosen time is an afternoon in the middle of the month, while month() must still
        // give midnight on the 1st.
        CalendarPopover popover(chosen ? std::optional(d::at(2026, 1, 12, 16, 0)) : std::nullopt, {}, {});
        popover.show();
        QCOMPARE(popover.month(), d::dayStart(shown.year(), shown.month(), 1));
        QCOMPARE(popover.monthTitle(), title);
        // 1 January 2026 is a Thursday, so the grid starts on 28 December. The 12th is 15 days on,
        // which is row 2, column 1.
        if (chosen)
            QVERIFY(popover.cellLook(2, 1).chosen); // Monday 12 January, third row
    }

    void picks()
    {
        namespace d = tst_library_toolbar_detail;
        // Collects what the callback reports, in order, so both the values and their number can be
        // checked at the end.
        QList<std::optional<Date>> picked;
        CalendarPopover popover(std::nullopt, {}, [&](std::optional<Date> day) { picked.append(day); });
        popover.show();
        // A dimmed day of the previous month: shown, pickable, reported as the start of that day.
        QVERIFY(!popover.cellLook(0, 0).inMonth);
        popover.dayButton(0, 0)->click();
        QCOMPARE(picked.value(0), std::optional(d::dayStart(2026, 3, 29)));
        // Stepping moves the month; the today button comes back and reports the instant, not the day's start.
        popover.stepMonth(-3);
        // Three months back from April is January. This also shows that picking 29 March left the
        // calendar on April; had it moved to March, the step would have ended in December.
        QCOMPARE(popover.month(), d::dayStart(2026, 1, 1));
        popover.nextButton()->click();
        QCOMPARE(popover.month(), d::dayStart(2026, 2, 1));
        popover.todayButton()->click();
        QCOMPARE(popover.month(), d::dayStart(2026, 4, 1));
        // The manual clock has not moved, so this is exactly 10:30 on 15 April; a day start would
        // fail the comparison.
        QCOMPARE(picked.value(1), std::optional(m_clock->now()));
        // Two entries for two picks: stepMonth() and the next button changed the month without
        // reporting a day.
        QCOMPARE(picked.size(), 2);
    }

    // The month a step brings fades in over the grid: drawn while it fades, the day buttons (which paint their own
    // content) are drawn without a painter fighting another over them.
    void monthStepFadesCleanly()
    {
        CalendarPopover popover(std::nullopt, {}, {});
        popover.show();
        // The window has to be on screen before the step, so that the change happens to a visible
        // grid.
        QVERIFY(QTest::qWaitForWindowExposed(&popover));
        popover.previousButton()->click();
        for (int frame = 0; frame < 6; ++frame) {
            // grab() renders the widget at once, so each pass runs the paint code at another
            // moment after the step, about 30 ms apart.
            QVERIFY(!popover.grab().isNull());
            QTest::qWait(30);
        }
        // Steps back and grabs without a wait, to catch the grid right after the month changes.
        popover.nextButton()->click();
        QVERIFY(!popover.grab().isNull());
    }

    void cellLooks()
    {
        namespace d = tst_library_toolbar_detail;
        AppLanguage::applyLive(AppLanguage::zhHans);
        // The set holds day starts, the same values the grid cells carry.
        const std::set<Date> days{d::dayStart(2026, 4, 13), d::dayStart(2026, 4, 15)};
        // Chosen at 20:00, although the cell stands for midnight: a chosen day is matched by day,
        // not by instant.
        CalendarPopover popover(d::at(2026, 4, 15, 20, 0), days, {});
        popover.show();
        // Wednesday 15 April (today and chosen) in the third row; Monday 13 April has recordings, 14 has none.
        const CalendarPopover::CellLook both = popover.cellLook(2, 3);
        // The grid starts on 29 March, so row 2, column 3 is 17 days on: 15 April. All four
        // properties hold at once, none hiding another.
        QVERIFY(both.chosen && both.today && both.hasRecordings && both.inMonth);
        QVERIFY(popover.cellLook(2, 1).hasRecordings && !popover.cellLook(2, 1).chosen);
        QVERIFY(!popover.cellLook(2, 2).hasRecordings);
        QCOMPARE(popover.dayButton(2, 1)->toolTip(), u"这一天有录音"_s);
        QCOMPARE(popover.dayButton(2, 2)->toolTip(), QString());
        QCOMPARE(popover.todayButton()->toolTip(), u"选中今天"_s);
        QCOMPARE(popover.previousButton()->toolTip(), u"上个月"_s);
        // Chosen wins over today: the cell is filled with the brand colour, not the soft tint.
        const QImage cell = popover.dayButton(2, 3)->grab().toImage();
        // Sampled halfway across and two pixels below the top edge. The width comes from the image
        // itself, so the point stays in the middle at a higher screen scale too.
        const QColor corner = cell.pixelColor(cell.width() / 2, 2);
        QCOMPARE(corner.rgb(), themeBrandColor().color().rgb());
        const QImage plain = popover.dayButton(2, 2)->grab().toImage();
        // The same point in the cell for 14 April must differ; otherwise the check above would
        // also pass if each cell were filled.
        QVERIFY(plain.pixelColor(plain.width() / 2, 2).rgb() != themeBrandColor().color().rgb());
    }

    void dateButtonStates()
    {
        namespace d = tst_library_toolbar_detail;
        ToolbarDateButton button;
        QList<std::optional<Date>> requested;
        // Only records the request. The test then plays the owner's part and hands the day back
        // through setFilterDate().
        connect(&button, &ToolbarDateButton::filterDateRequested, &button,
                [&](std::optional<Date> day) { requested.append(day); });
        button.setProjects(active());
        button.show();
        // The state without a day, checked at the start and again after clearing, so that clearing
        // is shown to bring everything back. A failed check returns from the lambda only; the test
        // is still marked as failed.
        const auto expectBare = [&] {
            QCOMPARE(button.labelText(), u"Date"_s);
            QVERIFY(button.showsChevron());
            QCOMPARE(button.trailingInset(), 14);
            QVERIFY(!button.clearButton());
            QCOMPARE(button.labelButton()->toolTip(), u"Filter by date"_s);
        };
        expectBare();
        const int bareWidth = button.labelButton()->width();

        button.showPicker();
        QVERIFY(button.pickerShown());
        button.picker()->dayButton(2, 1)->click(); // Monday 13 April
        // Compares the whole list, so a pick that emitted twice would fail here.
        QCOMPARE(requested, (QList<std::optional<Date>>{d::dayStart(2026, 4, 13)}));
        QVERIFY(!button.pickerShown());
        button.setFilterDate(requested.last());
        // The expected text comes from dayLabel() with the same clock and calendar, so the test
        // follows the app's wording instead of fixing it.
        QCOMPARE(button.labelText(), dayLabel(d::dayStart(2026, 4, 13), m_clock->now(), Calendar::current()));
        QVERIFY(!button.showsChevron());
        QCOMPARE(button.trailingInset(), 10);
        QVERIFY(button.clearButton());
        QCOMPARE(button.clearButton()->toolTip(), u"Clear date filter"_s);
        QCOMPARE(button.labelButton()->toolTip(), u"Pick another day"_s);
        QVERIFY(button.labelButton()->width() != bareWidth);

        // Picking again while a day is set replaces it; the calendar opens on the chosen day's month.
        button.showPicker();
        QCOMPARE(button.picker()->month(), d::dayStart(2026, 4, 1));
        QVERIFY(button.picker()->cellLook(2, 1).chosen);
        // Row 1, column 4 is 11 days after 29 March. Only a binned recording lies on 9 April, so
        // this pick also covers a day without a mark.
        button.picker()->dayButton(1, 4)->click(); // Thursday 9 April
        QCOMPARE(requested.last(), std::optional(d::dayStart(2026, 4, 9)));
        button.setFilterDate(requested.last());

        button.clearButton()->click();
        // Clearing uses the same signal as picking, with an empty optional in place of a day.
        QCOMPARE(requested.last(), std::optional<Date>());
        button.setFilterDate(std::nullopt);
        expectBare();
        QCOMPARE(button.labelButton()->width(), bareWidth);
    }

    // The folder column holds a key that filter() resolves when the row runs, since the folder ids
    // exist only once the library has been filled.
    void calendarMarks_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QList<QDate>>("days");
        // Five days for seven recordings: two recordings on one day make one mark.
        QTest::newRow("all, the bin left out")
            << u"all"_s
            << QList<QDate>{QDate(2025, 12, 30), QDate(2026, 4, 2), QDate(2026, 4, 8), QDate(2026, 4, 13),
                            QDate(2026, 4, 15)};
        QTest::newRow("one folder") << u"A"_s
                                    << QList<QDate>{QDate(2026, 4, 2), QDate(2026, 4, 13), QDate(2026, 4, 15)};
        // A folder id that matches nothing gives no marks; it does not fall back to the whole
        // library.
        QTest::newRow("deleted folder") << u"gone"_s << QList<QDate>{};
    }
    void calendarMarks()
    {
        namespace d = tst_library_toolbar_detail;
        QFETCH(QString, folder);
        QFETCH(QList<QDate>, days);
        ToolbarDateButton button;
        button.setProjects(active());
        button.setLibraryFilter(filter(folder));
        // A chosen day does not thin the marks (the button never sees the search text at all).
        button.setFilterDate(d::at(2026, 4, 13));
        std::set<Date> expected;
        for (const QDate &day : days)
            expected.insert(d::dayStart(day.year(), day.month(), day.day()));
        QCOMPARE(button.recordingDays(), expected);
        button.show();
        button.showPicker();
        // 15 April is marked for the whole library and for folder A but not for the deleted
        // folder, so the drawn mark is checked both ways.
        QCOMPARE(button.picker()->cellLook(2, 3).hasRecordings, expected.contains(d::dayStart(2026, 4, 15)));
        button.picker()->close();
    }

    // The wording follows the narrowest filter in use: a search gives "found", a day alone "after
    // filtering", and a folder alone still "in total". With both a day and a search, the search
    // decides.
    void titleAndCount_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("day"); // "yyyy-MM-dd" or empty
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("countText");
        QTest::newRow("everything") << u"all"_s << u""_s << u""_s << u"All Recordings"_s << 7 << u"7 in total"_s;
        QTest::newRow("folder") << u"A"_s << u""_s << u""_s << u"Linear Algebra"_s << 3 << u"3 in total"_s;
        // Two recordings lie on 13 April, but the workshop has no folder, which leaves Lecture 8.
        QTest::newRow("folder and day") << u"A"_s << u"2026-04-13"_s << u""_s << u"Linear Algebra"_s << 1
                                        << u"1 after filtering"_s;
        // The plain "resume" has to find "Résumé workshop", so case and accents do not count in a
        // search.
        QTest::newRow("day and search") << u"all"_s << u"2026-04-13"_s << u"resume"_s << u"All Recordings"_s << 1
                                        << u"1 found"_s;
        // No title contains "today". The match comes from the recording on the clock's own day, 15
        // April, and the one on 8 April drops out.
        QTest::newRow("folder and search") << u"B"_s << u""_s << u"today"_s << u"周会"_s << 1 << u"1 found"_s;
        // Blanks alone leave all seven recordings in, but the text changes because the query is
        // not empty.
        QTest::newRow("spaces: nothing filtered, the found text") << u"all"_s << u""_s << u"   "_s
                                                                  << u"All Recordings"_s << 7 << u"7 found"_s;
        // The title falls back to the one for the whole library while the count stays at zero, so
        // the two do not move together here.
        QTest::newRow("deleted folder") << u"gone"_s << u""_s << u""_s << u"All Recordings"_s << 0
                                        << u"0 in total"_s;
    }
    void titleAndCount()
    {
        namespace d = tst_library_toolbar_detail;
        QFETCH(QString, folder);
        QFETCH(QString, day);
        QFETCH(QString, query);
        QFETCH(QString, title);
        QFETCH(int, count);
        QFETCH(QString, countText);
        std::optional<Date> chosen;
        if (!day.isEmpty()) {
            const QDate date = QDate::fromString(day, u"yyyy-MM-dd"_s);
            // 15:00 lies between the day's recordings at 14:05 and 18:00 and equals neither, so
            // only a match by day can find them.
            chosen = d::at(date.year(), date.month(), date.day(), 15, 0);
        }
        ToolbarLibraryTitle bar;
        bar.setProjects(active());
        bar.setCategories(categories());
        bar.setLibraryFilter(filter(folder));
        bar.setFilterDate(chosen);
        bar.setSearchQuery(query);
        QCOMPARE(bar.titleText(), title);
        QCOMPARE(bar.count(), qint64(count));
        // Works out the count a second time from the filter functions, so the number in the bar
        // cannot drift from what those filters let through.
        QCOMPARE(bar.count(), qint64(projectsMatching(projectsInFolder(active(), filter(folder)), chosen, query).size()));
        QCOMPARE(bar.countText(), countText);
        QVERIFY(bar.sizeHint().width() <= ToolbarLibraryTitle::kMaxTitleWidth + 120);
    }

    void pictures_data() { kit_test::addLookAndLanguageRows(); }
    void pictures()
    {
        namespace d = tst_library_toolbar_detail;
        // Kept alive for the whole function; its suffix also goes into the names of the saved
        // pictures.
        const kit_test::RowLook row;
        QWidget window;
        window.setAutoFillBackground(true);
        // QPalette built from one colour uses it for the window role too, and that is the role
        // autoFillBackground paints with.
        window.setPalette(QPalette(themeWindowBackground().color()));
        auto *layout = new QHBoxLayout(&window);
        // The window is the parent and lives on the stack, so it deletes the title and both
        // buttons when the test returns.
        auto *title = new ToolbarLibraryTitle(&window);
        title->setProjects(active());
        title->setCategories(categories());
        title->setLibraryFilter(filter(u"A"_s));
        layout->addWidget(title);
        layout->addStretch(1);
        auto *bare = new ToolbarDateButton(&window);
        layout->addWidget(bare);
        auto *chosen = new ToolbarDateButton(&window);
        chosen->setFilterDate(d::at(2026, 4, 13));
        layout->addWidget(chosen);
        window.resize(620, 56);
        window.show();
        QVERIFY(!test::saveWidgetPng(&window, u"library-toolbar-"_s + row.suffix()).isEmpty());

        // 1 May falls in the last rows of the April grid, so the picture also shows a mark on a
        // dimmed day.
        CalendarPopover popover(d::at(2026, 4, 13), {d::dayStart(2026, 4, 2), d::dayStart(2026, 4, 13),
                                                     d::dayStart(2026, 4, 15), d::dayStart(2026, 5, 1)}, {});
        popover.setAutoFillBackground(true);
        popover.setPalette(QPalette(themeSurfaceColor().color()));
        popover.show();
        QCOMPARE(popover.width(), CalendarPopover::kWidth);
        QVERIFY(!test::saveWidgetPng(&popover, u"library-calendar-"_s + row.suffix()).isEmpty());
    }

private:
    QList<MeetingProject *> active()
    {
        // The bin is left out by this query, before a widget sees the list. The recordings still
        // belong to m_store, so callers must not delete them. A failed fetch gives an empty list,
        // which then shows up as wrong counts.
        auto fetched = m_store->fetchProjects(activeProjectsQuery());
        return fetched ? *fetched : QList<MeetingProject *>{};
    }
    QList<CourseCategory *> categories()
    {
        // Sorted by the index given at insertion, so "Linear Algebra" (0) comes before "周会" (1).
        auto fetched = m_store->fetchCategories(
            RecordQuery{{}, {SortOrder::by(CourseCategory::Property::sortIndex)}});
        return fetched ? *fetched : QList<CourseCategory *>{};
    }
    LibraryFilter filter(const QString &folder) const
    {
        if (folder == u"all")
            return LibraryFilter::all();
        if (folder == u"A")
            return LibraryFilter::category(m_folderA);
        if (folder == u"B")
            return LibraryFilter::category(m_folderB);
        // A fresh random id stands for a folder that no longer exists. Each key other than "all",
        // "A" and "B" ends up here, a mistyped one included.
        return LibraryFilter::category(QUuid::createUuid());
    }

    std::unique_ptr<test::TimeZoneOverride> m_zone;
    std::shared_ptr<ManualClock> m_clock;
    QTemporaryDir m_dir;
    // Declared after m_dir, so it is destroyed first and the library closes before its directory
    // is removed.
    std::unique_ptr<LibraryStore> m_store;
    QUuid m_folderA;
    QUuid m_folderB;
};

PELKO_TEST(LibraryToolbarTest)

#include "tst_library_toolbar.moc"
