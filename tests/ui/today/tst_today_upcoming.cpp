// The Next 7 Days column: its window across clock changes, the due labels, the order, the rows with their done
// box, open button and source line, the More button, and the deferred search of the opened recording.
#include "core/app_language.h"
#include "core/calendar.h"
#include "core/clock.h"
#include "core/date_formatters.h"
#include "core/settings.h"
#include "events/event_records.h"
#include "events/events_state.h"
#include "library/library_store.h"
#include "model/meeting_project.h"
#include "support/test_registry.h"
#include "support/text_measures.h"
#include "support/time_zone_override.h"
#include "support/widget_snapshot.h"
#include "ui/kit/kit_looks.h"
#include "ui/kit/styled_button.h"
#include "ui/today/recent_opened.h"
#include "ui/today/today_upcoming.h"
#include "ui/today/today_view.h"

#include <QAccessible>
#include <QDateTime>
#include <QLabel>
#include <QLocale>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using namespace Qt::StringLiterals;

namespace pelko {
namespace today_upcoming_test {

constexpr auto kZone = "Asia/Shanghai";

// A local wall time in the zone the test set.
Date local(int year, int month, int day, int hour, int minute = 0)
{
    // The wall time is read in the zone in force at the time of the call, so the zone override has
    // to exist first; otherwise the same figures give another instant.
    return Date::fromDateTime(QDateTime(QDate(year, month, day), QTime(hour, minute), Qt::LocalTime));
}

// Builds an event directly, without an events store; a due of nullopt makes it undated.
StudyEvent event(const QString &id, const QString &task, std::optional<Date> due, bool hasTime = true)
{
    StudyEvent made;
    made.id = id;
    made.task = task;
    made.due = due;
    made.hasTime = hasTime;
    return made;
}

QStringList idsOf(const QList<StudyEvent> &events)
{
    QStringList ids;
    for (const StudyEvent &e : events)
        ids.append(e.id);
    return ids;
}

// The manual clock at Tuesday 3 March 2026, 10:00 in Shanghai; user defaults and events in a temporary folder; a
// library with one recording.
struct Fixture {
    // Stands before the clock because members are built in order of declaration, and the clock's
    // start calls local(), which needs Shanghai time.
    test::TimeZoneOverride zone{QString::fromLatin1(kZone)};
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>(local(2026, 3, 3, 10));
    // Declared before the settings and the library so that it is destroyed after them; the folder
    // is removed once its users are gone.
    QTemporaryDir dir;
    Settings settings{dir.filePath(u"defaults.json"_s)};
    RecentOpened recent{settings};
    std::unique_ptr<LibraryStore> store = std::move(LibraryStore::open(dir.filePath(u"lib.sqlite"_s)).value());
    EventsState events;
    // This list and the next two members record what the page's callbacks were asked to do, so
    // tests can check an action without a real recording page or Events page.
    QList<QUuid> opened;
    QStringList pageQueries;
    int eventsOpened = 0;
    std::unique_ptr<TodayView> page;

    Fixture()
    {
        Clock::setShared(clock);
        // An account of its own: the events of an earlier test stay with theirs.
        events.load(u"U-"_s + QUuid::createUuid().toString(QUuid::WithoutBraces));
    }
    ~Fixture()
    {
        // The page goes before the shared clock is taken away and before the sources it points to
        // are destroyed.
        page.reset();
        Clock::setShared(nullptr);
    }
    // Stores a manual event and returns its ID. An undated one still gets a date, because the
    // undated flag alone has to keep it out of the column.
    QUuid addManual(const QString &title, Date date, bool hasTime, const QString &source = {},
                    std::optional<QUuid> recording = std::nullopt, bool undated = false)
    {
        ManualEvent made;
        made.id = QUuid::createUuid();
        made.title = title;
        made.date = date;
        made.hasTime = hasTime;
        made.undated = undated;
        made.sourceTitle = source;
        made.sourceProjectID = recording;
        // An all-day event also needs its calendar day, taken in local time: midnight on 5 March
        // in Shanghai is 16:00 on 4 March in UTC, and the text must still say 2026-03-05.
        if (!hasTime && !undated)
            made.day = QDateTime::fromSecsSinceEpoch(qint64(date.timeIntervalSince1970())).toString(u"yyyy-MM-dd"_s);
        events.addManualEvent(made);
        return made.id;
    }
    // Saves the library, then builds the page on pointers into this fixture and callbacks that
    // capture it, so the fixture must outlive the page. Records the page should start with are
    // added before this call.
    TodayView &open()
    {
        (void)store->save();
        TodayView::Sources sources;
        sources.context = store.get();
        sources.events = &events;
        sources.recent = &recent;
        sources.timetableLines = [] { return QStringList(); };
        sources.openRecording = [this](const QUuid &id) { opened.append(id); };
        sources.showEvents = [this] { ++eventsOpened; };
        // Captures the fixture and not the page, so a search that comes due after the page is gone
        // still has somewhere to arrive.
        sources.setPageQuery = [this](const QString &query) { pageQueries.append(query); };
        page = std::make_unique<TodayView>(std::move(sources));
        page->resize(1000, 1100);
        return *page;
    }
    // Looks the column up through the page on each call, so it needs an open page.
    UpcomingColumn *column() const { return qobject_cast<UpcomingColumn *>(page->upcomingColumn()); }
    // Reads the rows afresh, in the order shown; call it again after a change, as the rows may
    // have been replaced.
    QStringList rowTasks() const
    {
        QStringList tasks;
        for (const UpcomingRow *row : column()->rows())
            tasks.append(row->event().task);
        return tasks;
    }
};

} // namespace today_upcoming_test

class TodayUpcomingTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Runs before every row, so the texts are English unless a test applies another language
    // itself.
    void init() { AppLanguage::applyLive(AppLanguage::en); }
    void cleanup() { AppLanguage::resetForTesting(); }

    // The week ends at midnight after the sixth day, counted in calendar days: a clock change inside the week
    // neither shortens nor lengthens it.
    void windowEndsAtMidnightSevenDaysOn_data()
    {
        QTest::addColumn<QString>("zone");
        QTest::addColumn<QDate>("today");
        // Only the date and time of this value count. Rows are built before the test sets its
        // zone, so the test reads the figures again in the row's zone.
        QTest::addColumn<QDateTime>("due");
        QTest::addColumn<bool>("shown");
        const QDate tuesday(2026, 3, 3);
        QTest::newRow("next Monday 18:00") << u"Asia/Shanghai"_s << tuesday
                                           << QDateTime(QDate(2026, 3, 9), QTime(18, 0)) << true;
        QTest::newRow("next Tuesday 09:00") << u"Asia/Shanghai"_s << tuesday
                                            << QDateTime(QDate(2026, 3, 10), QTime(9, 0)) << false;
        // Together with the row at 00:00 this pins the boundary to the second: 23:59:59 on Monday
        // is in, midnight is out.
        QTest::newRow("last second") << u"Asia/Shanghai"_s << tuesday
                                     << QDateTime(QDate(2026, 3, 9), QTime(23, 59, 59)) << true;
        QTest::newRow("next Tuesday 00:00") << u"Asia/Shanghai"_s << tuesday
                                            << QDateTime(QDate(2026, 3, 10), QTime(0, 0)) << false;
        // The window has no lower end, so unfinished work stays in it however late it is.
        QTest::newRow("three weeks overdue") << u"Asia/Shanghai"_s << tuesday
                                             << QDateTime(QDate(2026, 2, 10), QTime(9, 0)) << true;
        // Clocks go forward on 29 March: seven times 24 hours would end at 01:00 on the Tuesday.
        const QDate springTuesday(2026, 3, 24);
        QTest::newRow("spring forward: Monday 18:00")
            << u"Europe/Berlin"_s << springTuesday << QDateTime(QDate(2026, 3, 30), QTime(18, 0)) << true;
        // Tuesday 24 March 00:00 plus 168 hours is 01:00 on 31 March in summer time, so a window
        // counted in hours would wrongly take in 00:30.
        QTest::newRow("spring forward: Tuesday 00:30")
            << u"Europe/Berlin"_s << springTuesday << QDateTime(QDate(2026, 3, 31), QTime(0, 30)) << false;
        // Clocks go back on 25 October: seven times 24 hours would end at 23:00 on the Monday.
        const QDate autumnTuesday(2026, 10, 20);
        // Counted in hours the window would end at 23:00 on this Monday and lose the event at
        // 23:30.
        QTest::newRow("fall back: Monday 23:30")
            << u"Europe/Berlin"_s << autumnTuesday << QDateTime(QDate(2026, 10, 26), QTime(23, 30)) << true;
        QTest::newRow("fall back: Tuesday 09:00")
            << u"Europe/Berlin"_s << autumnTuesday << QDateTime(QDate(2026, 10, 27), QTime(9, 0)) << false;
    }
    void windowEndsAtMidnightSevenDaysOn()
    {
        QFETCH(QString, zone);
        QFETCH(QDate, today);
        QFETCH(QDateTime, due);
        QFETCH(bool, shown);
        const test::TimeZoneOverride override(zone);
        const Date now = Date::fromDateTime(QDateTime(today, QTime(10, 0), Qt::LocalTime));
        // Rebuilt from date and time under the override, which turns the row's figures into the
        // right instant for that zone.
        const Date dueDate = Date::fromDateTime(QDateTime(due.date(), due.time(), Qt::LocalTime));
        // The undated event goes along in every row and is never expected back, whatever the
        // window.
        const QList<StudyEvent> events{today_upcoming_test::event(u"e"_s, u"Essay"_s, dueDate),
                                       today_upcoming_test::event(u"undated"_s, u"Someday"_s, std::nullopt)};
        const QList<StudyEvent> kept = TodayView::upcomingEvents(events, now, Calendar::current(), {});
        // The IDs are compared as a whole list, so a row that expects nothing also fails if the
        // undated event slips through.
        QCOMPARE(today_upcoming_test::idsOf(kept), shown ? QStringList{u"e"_s} : QStringList());
    }

    void upcomingOrderIsStableWithUndatedLast()
    {
        namespace t = today_upcoming_test;
        const test::TimeZoneOverride zone(QString::fromLatin1(t::kZone));
        // Two events share friday8, so their order can come only from their places in the list.
        const Date friday8 = t::local(2026, 3, 6, 8), thursday17 = t::local(2026, 3, 5, 17);
        QList<StudyEvent> events{t::event(u"undated"_s, u"u"_s, std::nullopt), t::event(u"fri-1"_s, u"a"_s, friday8),
                                 t::event(u"thu"_s, u"b"_s, thursday17), t::event(u"fri-2"_s, u"c"_s, friday8)};
        upcomingEventOrder(events);
        // Both Friday events keep the order they were given in, and the undated one moves from the
        // front to the end.
        QCOMPARE(t::idsOf(events), (QStringList{u"thu"_s, u"fri-1"_s, u"fri-2"_s, u"undated"_s}));
        QList<StudyEvent> none;
        upcomingEventOrder(none);
        QVERIFY(none.isEmpty());
        // The column sorts the same way and searches task and recording title, trimmed of spaces and tabs.
        events[1].projectTitle = u"Linear Algebra"_s;
        // After the sort, index 1 is fri-1, the one event with that title. The query is in lower
        // case and has a space and a tab in front, so the match must ignore case as well as outer
        // blanks.
        const QList<StudyEvent> found =
            TodayView::upcomingEvents(events, t::local(2026, 3, 3, 10), Calendar::current(), u" \talgebra "_s);
        QCOMPARE(t::idsOf(found), QStringList{u"fri-1"_s});
    }

    void dueTexts_data()
    {
        QTest::addColumn<bool>("chinese");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QDateTime>("due");
        QTest::addColumn<bool>("hasTime");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("overdue");
        const QDateTime tuesday10(QDate(2026, 3, 3), QTime(10, 0));
        const QDateTime todayAllDay(QDate(2026, 3, 3), QTime(0, 0));
        // An all-day event is due at 00:00 by its date, yet at 10:00 that day it isn't overdue:
        // its whole day has to pass.
        QTest::newRow("all-day today") << false << tuesday10 << todayAllDay << false << u"Today"_s << false;
        QTest::newRow("all-day today zh") << true << tuesday10 << todayAllDay << false << u"今天"_s << false;
        // Midnight of the next day is the first moment at which an all-day event counts as
        // overdue.
        QTest::newRow("all-day, a day later") << false << QDateTime(QDate(2026, 3, 4), QTime(0, 0)) << todayAllDay
                                              << false << u"Tue, Mar 3 (overdue)"_s << true;
        // From 10:00 to 14:30 is four and a half hours, and only the whole hours are shown.
        QTest::newRow("today 14:30 zh") << true << tuesday10 << QDateTime(QDate(2026, 3, 3), QTime(14, 30)) << true
                                        << u"今天 14:30（余 4 小时）"_s << false;
        // With 45 minutes left there isn't one whole hour, so the text ends after the time instead
        // of showing zero hours.
        QTest::newRow("within the hour") << true << tuesday10 << QDateTime(QDate(2026, 3, 3), QTime(10, 45))
                                         << true << u"今天 10:45"_s << false;
        // An event with a time is overdue as soon as that time has passed, even on the same day,
        // and the overdue mark takes the place of the hours left.
        QTest::newRow("today 09:00, seen at 10:00") << true << tuesday10
                                                    << QDateTime(QDate(2026, 3, 3), QTime(9, 0)) << true
                                                    << u"今天 09:00（已过期）"_s << true;
        QTest::newRow("three weeks ago zh") << true << tuesday10 << QDateTime(QDate(2026, 2, 10), QTime(0, 0))
                                            << false << u"2月10日周二（已过期）"_s << true;
    }
    void dueTexts()
    {
        namespace t = today_upcoming_test;
        QFETCH(bool, chinese);
        QFETCH(QDateTime, now);
        QFETCH(QDateTime, due);
        QFETCH(bool, hasTime);
        QFETCH(QString, text);
        QFETCH(bool, overdue);
        const test::TimeZoneOverride zone(QString::fromLatin1(t::kZone));
        AppLanguage::applyLive(chinese ? AppLanguage::zhHans : AppLanguage::en);
        // As with the window test, the row's figures become instants here, under the Shanghai
        // override.
        const Date nowDate = Date::fromDateTime(QDateTime(now.date(), now.time(), Qt::LocalTime));
        const StudyEvent e =
            t::event(u"e"_s, u"Essay"_s, Date::fromDateTime(QDateTime(due.date(), due.time(), Qt::LocalTime)), hasTime);
        QCOMPARE(TodayView::dueText(e, nowDate, Calendar::current()), text);
        QCOMPARE(TodayView::isOverdue(e, nowDate, Calendar::current()), overdue);
    }

    // A later day shows its weekday, month and day, the time, and the whole hours left (74 from Tuesday 10:00 to
    // Friday 12:00); an undated event has no text.
    // The time on the desktop's clock.
    void laterDayShowsWeekdayAndHoursLeft_data()
    {
        QTest::addColumn<QString>("desktop");
        QTest::addColumn<QString>("ending");
        // The two endings differ just in the clock: the date and the hours left follow the app's
        // language, which stays English for both desktops.
        QTest::newRow("12-hour desktop") << u"en_US"_s << u"12:00 PM (74h left)"_s;
        // The leading space shows that the time comes straight after the date, and the bracket
        // straight after the time, with no AM or PM between them.
        QTest::newRow("24-hour desktop") << u"en_GB"_s << u" 12:00 (74h left)"_s;
    }
    void laterDayShowsWeekdayAndHoursLeft()
    {
        namespace t = today_upcoming_test;
        QFETCH(QString, desktop);
        QFETCH(QString, ending);
        setDesktopClockLocaleForTesting(QLocale(desktop));
        // A failed check returns early, so the desktop's own clock format is put back by a guard
        // and not by a last line.
        const auto systemClock = qScopeGuard([] { setDesktopClockLocaleForTesting(std::nullopt); });
        const test::TimeZoneOverride zone(QString::fromLatin1(t::kZone));
        const StudyEvent friday = t::event(u"f"_s, u"Lab"_s, t::local(2026, 3, 6, 12));
        const QString text = TodayView::dueText(friday, t::local(2026, 3, 3, 10), Calendar::current());
        QVERIFY2(text.startsWith(u"Fri, Mar 6 12:00"_s), qPrintable(text));
        // Some locale data puts a narrow no-break space (U+202F) before PM; turning it into a
        // plain space makes the check hold for both spellings.
        QVERIFY2(QString(text).replace(QChar(0x202F), u' ').endsWith(ending), qPrintable(text));
        QVERIFY(TodayView::dueText(t::event(u"u"_s, u"x"_s, std::nullopt), t::local(2026, 3, 3, 10),
                                   Calendar::current())
                    .isEmpty());
    }

    // Five events: three rows, "More (2)"; ticking a row's box marks it done in the store, the row leaves and the
    // count drops. Undated events and those past the week never show; an event without a recording has no open
    // button and, without a title, no source line.
    void columnRowsDoneAndMore()
    {
        namespace t = today_upcoming_test;
        t::Fixture f;
        auto *recording =
            f.store->insert(std::make_unique<MeetingProject>(u"Optics"_s, SourceKind(SourceKind::recording)));
        f.addManual(u"Read chapter 3"_s, t::local(2026, 3, 2, 9), true, u"Optics"_s, recording->id());
        f.addManual(u"Essay"_s, t::local(2026, 3, 3, 14, 30), true);
        // All-day on Thursday, so its due instant is midnight, which sorts it ahead of Friday's
        // report.
        f.addManual(u"Quiz"_s, t::local(2026, 3, 5, 0), false);
        f.addManual(u"Lab report"_s, t::local(2026, 3, 6, 12), true);
        f.addManual(u"Exam prep"_s, t::local(2026, 3, 8, 18), true);
        // Tuesday 10 March lies just past the week that began on Tuesday 3 March, so this event is
        // in neither the rows nor the count.
        f.addManual(u"Next term"_s, t::local(2026, 3, 10, 9), true);
        // Its date lies inside the week, so the undated flag is the one thing that keeps it out.
        f.addManual(u"Someday"_s, t::local(2026, 3, 4, 9), true, {}, std::nullopt, true);
        TodayView &page = f.open();
        // Five of the seven events are in the window. The three earliest get rows, the overdue one
        // first, and the other two make up the count on the More button.
        QCOMPARE(f.rowTasks(), (QStringList{u"Read chapter 3"_s, u"Essay"_s, u"Quiz"_s}));
        QCOMPARE(f.column()->moreText(), u"More (2)"_s);
        // Its words are drawn by its face; a screen reader reads them as the button's name.
        QCOMPARE(QAccessible::queryAccessibleInterface(f.column()->moreButton())->text(QAccessible::Name),
                 u"More (2)"_s);
        const QList<UpcomingRow *> rows = f.column()->rows();
        QVERIFY(rows.at(0)->overdue());
        // The first row has both a recording to open and a source title; the Essay has neither, so
        // it gets no button and no line.
        QVERIFY(rows.at(0)->openButton() && rows.at(0)->sourceLine());
        QCOMPARE(rows.at(0)->sourceLine()->text(), u"From: Optics"_s);
        QVERIFY(!rows.at(1)->openButton() && !rows.at(1)->sourceLine());
        // The fixture's clock stands at this same moment, so the label must equal the text worked
        // out for 10:00.
        QCOMPARE(rows.at(1)->dueLabel()->text(), TodayView::dueText(rows.at(1)->event(), t::local(2026, 3, 3, 10),
                                                                    Calendar::current()));

        // Copied before the click, because the row leaves the column once its event is done and
        // must not be asked for its event afterwards.
        const QString essayKey = rows.at(1)->event().id;
        QTest::mouseClick(rows.at(1)->doneBox(), Qt::LeftButton);
        // Keeps the event loop running until the store has the key, so the done mark may arrive
        // later than the click itself.
        QTRY_VERIFY(f.events.done().contains(essayKey));
        // Lab report, counted under More until now, moves up into the third row; four events
        // remain, so one is left for the count.
        QCOMPARE(f.rowTasks(), (QStringList{u"Read chapter 3"_s, u"Quiz"_s, u"Lab report"_s}));
        QCOMPARE(f.column()->moreText(), u"More (1)"_s);

        QTest::mouseClick(f.column()->moreButton(), Qt::LeftButton);
        QTest::mouseClick(f.column()->eventsLink(), Qt::LeftButton);
        // The More button and the Events link lead to the same callback, one call for each click.
        QCOMPARE(f.eventsOpened, 2);

        // A search that matches only the recording's title keeps its event.
        page.setSearchQuery(u"optics"_s);
        QCOMPARE(f.rowTasks(), QStringList{u"Read chapter 3"_s});
        // One match fits into the rows, so there is no More button at all rather than one that
        // says zero.
        QVERIFY(!f.column()->moreButton());
        page.setSearchQuery(u"nothing like it"_s);
        QVERIFY(f.column()->rows().isEmpty());
        // A search without a match has its own wording, different from that of a week with nothing
        // due.
        QCOMPARE(f.column()->emptyText()->text(), u"Nothing in the next 7 days matches"_s);
    }

    // The due text keeps its width whichever digits it shows (digits in cells of one width, also in a face whose
    // digits differ), and the task text's lines lie 2 points further apart than a plain label's.
    void rowDueDigitsAndTaskSpacing()
    {
        namespace t = today_upcoming_test;
        t::Fixture f;
        f.addManual(u"Essay"_s, t::local(2026, 3, 3, 14, 30), true);
        f.open();
        const QList<UpcomingRow *> rows = f.column()->rows();
        QCOMPARE(rows.size(), 1);
        // Not every machine has a font whose digits differ in width; without one this part is
        // skipped and the spacing is still checked.
        if (const std::optional<QString> family = test::unevenDigitsFamily()) {
            // A run of narrow ones and a run of wide eights must come out equally wide in the due
            // label.
            const auto [ones, eights] = test::digitRunWidths(rows.at(0)->dueLabel(), *family);
            QCOMPARE(ones, eights);
        }
        // The task label is found by its text, since the row holds several labels; it stays null
        // if none matches, which the check after the loop catches before the label is measured.
        QLabel *task = nullptr;
        for (QLabel *label : rows.at(0)->findChildren<QLabel *>())
            if (label->text() == u"Essay"_s)
                task = label;
        QVERIFY(task);
        QCOMPARE(test::extraLineGap(task, 300), 2.0);
    }

    void emptyColumn()
    {
        today_upcoming_test::Fixture f;
        f.open();
        QVERIFY(f.column()->rows().isEmpty() && !f.column()->moreButton());
        QCOMPARE(f.column()->emptyText()->text(), u"Nothing due in the next 7 days"_s);
        // The column keeps its fixed width even with no rows to fill it.
        QCOMPARE(f.column()->width(), UpcomingColumn::kWidth);
    }

    // The recording opens at once; its page search follows 0.45 s later with the first 24 characters of the task,
    // also when the Today page is gone by then.
    void openSummarySearchesLater_data()
    {
        QTest::addColumn<QString>("task");
        QTest::addColumn<QString>("search");
        QTest::addColumn<bool>("pageClosed");
        const QString thirty = u"Submit the optics lab report by Friday"_s.left(30);
        // The task is cut by count and not at a word: 24 characters leave "Submit the optics lab
        // re".
        QTest::newRow("30 characters") << thirty << thirty.left(24) << false;
        QTest::newRow("page gone meanwhile") << thirty << thirty.left(24) << true;
        QTest::newRow("short task whole") << u"Quiz"_s << u"Quiz"_s << false;
        // This emoji takes two UTF-16 units, so 24 of them are 48 units. Cutting at 24 units would
        // leave just 12 emoji, and an odd cut could split one in half.
        QTest::newRow("emoji kept whole") << QString(u"📚"_s).repeated(30) << QString(u"📚"_s).repeated(24) << false;
    }
    void openSummarySearchesLater()
    {
        namespace t = today_upcoming_test;
        QFETCH(QString, task);
        QFETCH(QString, search);
        QFETCH(bool, pageClosed);
        t::Fixture f;
        TodayView &page = f.open();
        const QUuid recording = QUuid::createUuid();
        // Called directly with an event made on the spot; neither the event nor the recording has
        // to be in a store.
        page.openSummary(recording, t::event(u"e"_s, task, t::local(2026, 3, 4, 9)));
        // Checked before the clock moves, so the opening can't be waiting for the delay.
        QCOMPARE(f.opened, QList<QUuid>{recording});
        if (pageClosed)
            f.page.reset();
        // The manual clock moves only when told, so 449 ms must give no search and one more
        // millisecond, 450 in all, must give it, without any real waiting.
        f.clock->advance(Milliseconds(449));
        QVERIFY(f.pageQueries.isEmpty());
        f.clock->advance(Milliseconds(1));
        // Comparing the whole list also shows that the search was sent once.
        QCOMPARE(f.pageQueries, QStringList{search});
    }

    void pictures_data() { kit_test::addLookAndLanguageRows(); }
    void pictures()
    {
        namespace t = today_upcoming_test;
        // Comes before both fixtures so that it exists when their pages are built and lasts until
        // they are gone.
        const kit_test::RowLook look;
        t::Fixture f;
        auto *recording =
            f.store->insert(std::make_unique<MeetingProject>(u"Optics"_s, SourceKind(SourceKind::recording)));
        f.addManual(u"Read chapter 3 of the optics notes"_s, t::local(2026, 3, 2, 9), true, u"Optics"_s,
                    recording->id());
        f.addManual(u"Essay draft"_s, t::local(2026, 3, 3, 14, 30), true);
        f.addManual(u"Quiz"_s, t::local(2026, 3, 5, 0), false, u"Linear Algebra"_s);
        f.addManual(u"Lab report"_s, t::local(2026, 3, 6, 12), true);
        f.open();
        // This fixture's clock replaces the first one as the shared clock; both stand at the same
        // moment, so the two pages agree on what today is.
        t::Fixture empty;
        empty.open();
        for (t::Fixture *fixture : {&f, &empty}) {
            // Shown alone, at the width the page gives it.
            std::unique_ptr<UpcomingColumn> column(fixture->column());
            // Taken out of the page, the column becomes a window of its own and the unique_ptr its
            // only owner. It is deleted at the end of this turn of the loop, so the fixture's
            // column() must not be used after that.
            column->setParent(nullptr);
            // Has to be set before show(): the widget is then laid out and polished as if visible,
            // but no window appears.
            column->setAttribute(Qt::WA_DontShowOnScreen);
            // At least 360 high, so the empty column's picture isn't cut down to its one line,
            // while longer content gets the height it asks for.
            column->resize(UpcomingColumn::kWidth, std::max(360, column->sizeHint().height()));
            column->show();
            // The look's suffix goes into the name so that the rows of this test write separate
            // pictures instead of replacing each other's.
            test::saveWidgetPng(column.get(), (fixture == &f ? u"today-upcoming-rows-"_s : u"today-upcoming-empty-"_s)
                                                  + look.suffix());
        }
    }
};

PELKO_TEST(TodayUpcomingTest)

} // namespace pelko

#include "tst_today_upcoming.moc"
