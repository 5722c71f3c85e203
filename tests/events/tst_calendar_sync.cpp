/*
 * Runs CalendarSync against a test store and checks what lands in the calendar, which digests are
 * recorded and how many saves and commits it took. A Fixture puts its own settings, clock and
 * store in place of the shared ones and takes them out again at the end, so the tests don't see
 * each other's state. A test builds Specs, hands them to sync() and reads the result back through
 * the Fixture. Several tests rest on one distinction: an unchanged list is skipped, while the same
 * list after forgetSignatures() is compared with the calendar again.
 */
#include "core/clock.h"
#include "core/settings.h"
#include "events/calendar_sync.h"
#include "onboarding/onboarding_state.h"
#include "onboarding/permission_primer.h"
#include "platform/ics_calendar_store.h"
#include "platform/in_memory_calendar_store.h"
#include "support/task_result.h"
#include "support/test_metatypes.h"
#include "support/test_registry.h"
#include "support/time_zone_override.h"
#include "timetable/timetable.h"

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>
#include <QUrlQuery>
#include <memory>

using namespace pelko;
using namespace Qt::Literals::StringLiterals;

namespace pelko::tst_calendar_sync_detail {

using Target = CalendarSync::Target;
using Spec = CalendarSync::Spec;

// The zone is given explicitly, so the instant doesn't depend on the machine's own zone. Summer
// time applies by date: 08:00 on 2 March 2026 is 07:00 UTC, 08:00 on 6 April is 06:00 UTC.
Date berlin(int year, int month, int day, int hour, int minute, int second = 0)
{
    return Date::fromDateTime(QDateTime(QDate(year, month, day), QTime(hour, minute, second),
                                        QTimeZone(QByteArrayLiteral("Europe/Berlin"))));
}

// Leaves alarm, location and the repeat fields as Spec sets them by default, so a test that needs
// one sets it afterwards. With the default 90 minutes, a start at 08:00 gives an end at 09:30.
Spec timed(const QString &key, const QString &title, Date start, double minutes = 90)
{
    Spec spec;
    spec.key = key;
    spec.title = title;
    spec.start = start;
    spec.end = start.addingTimeInterval(minutes * 60);
    return spec;
}

// Zero minutes make the end equal to the start, the same form that put() gives an all-day event.
// The alarm gives outsideEdits() a field to clear when it needs an item whose content has changed.
Spec allDay(const QString &key, const QString &title, Date day)
{
    Spec spec = timed(key, title, day, 0);
    spec.allDay = true;
    spec.alarm = -54000;
    return spec;
}

// Owns all that the static CalendarSync, Settings and Clock point to during a test. It has to
// outlive every sync() call of the test. The zone override is the first member, so it is in force
// before the others are built and is lifted after they are gone.
struct Fixture {
    test::TimeZoneOverride zone{u"Europe/Berlin"_s};
    std::shared_ptr<Settings> settings = std::make_shared<Settings>();
    // Time stands still at 10:00 on 1 March 2026 unless a test advances it. The dates in the tests
    // are chosen around this moment, since the managed window is measured from the clock.
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>(berlin(2026, 3, 1, 10, 0));
    InMemoryCalendarStore memory;
    std::unique_ptr<IcsCalendarStore> files;
    QTemporaryDir dir;

    // With onFiles the events go to calendar files under the temporary directory; otherwise they
    // stay in memory. The store is chosen before setStore(), because store() looks at whether
    // files is set.
    explicit Fixture(bool onFiles = false)
    {
        Settings::setStandard(settings);
        Clock::setShared(clock);
        if (onFiles)
            files = std::make_unique<IcsCalendarStore>(dir.filePath(u"Calendars"_s));
        CalendarSync::setStore(&store());
        CalendarSync::resetForTesting();
        // Switches the export of the events target on for all tests. Those about turning it on
        // first set the key back to false.
        settings->setBool(QString::fromLatin1(CalendarSync::kEventsSyncKey), true);
    }
    // Clears the shared pointers while the members still exist; the stores are destroyed after
    // this body, so CalendarSync would otherwise hold a pointer to a dead object.
    ~Fixture()
    {
        CalendarSync::setStore(nullptr);
        CalendarSync::setPrimer(nullptr);
        CalendarSync::resetForTesting();
        Clock::setShared(nullptr);
        Settings::setStandard(nullptr);
    }

    // Both stores are reached through the in-memory type, so the failure switches and counters are
    // used the same way in either mode.
    InMemoryCalendarStore &store() { return files ? *files : memory; }
    // Read from the settings, where sync() remembers its calendar. Empty as long as no calendar
    // has been made or adopted for the target.
    QString calendarID(Target target = Target::timetable) const
    {
        return settings->stringValue(CalendarSync::calendarIDKey(target)).value_or(QString());
    }
    // Looks twice as far as the managed window in both directions, so that events which a run must
    // leave alone outside the window still show up. A repeating event comes back as one entry per
    // occurrence.
    QList<CalendarEvent> events(Target target = Target::timetable)
    {
        return store().events(clock->now().addingTimeInterval(-CalendarSync::kWindowSeconds * 2),
                              clock->now().addingTimeInterval(CalendarSync::kWindowSeconds * 2), {calendarID(target)});
    }
    // "<key>=<title>" of each event in the calendar, the key "-" without a link of ours.
    QStringList written(Target target = Target::timetable)
    {
        QStringList out;
        for (const CalendarEvent &event : events(target))
            out << CalendarSync::managedKey(event.url).value_or(u"-"_s) + u'=' + event.title.value_or(QString());
        return out;
    }
    // Takes the first match. Without one it returns an empty event, so a test comparing its
    // identifier or alarms sees default values rather than a crash.
    CalendarEvent eventOf(const QString &key, Target target = Target::timetable)
    {
        for (const CalendarEvent &event : events(target)) {
            if (CalendarSync::managedKey(event.url) == key)
                return event;
        }
        return {};
    }
    // The copy is returned after the save because the callers need its identifier, which is not
    // set here.
    CalendarInfo makeCalendar(const QString &title, const QString &source = u"local"_s)
    {
        CalendarInfo calendar{{}, title, {}, source, true};
        store().saveCalendar(calendar);
        return calendar;
    }
    // An event the user (or an earlier run) put in the calendar.
    CalendarEvent put(const QString &calendarID, const QString &title, Date start, const QUrl &url = {},
                      bool isAllDay = false)
    {
        CalendarEvent event;
        event.calendarID = calendarID;
        event.title = title;
        event.start = start;
        event.end = start.addingTimeInterval(isAllDay ? 0 : 3600);
        event.allDay = isAllDay;
        event.url = url;
        store().saveEvent(event, CalendarSpan::thisEvent);
        store().commit();
        return event;
    }
};

} // namespace pelko::tst_calendar_sync_detail

// Qt Test runs the private slots as tests and calls a slot named with _data first to fill the rows
// for its namesake. Each test builds a Fixture of its own, so their order doesn't matter.
class CalendarSyncTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // No calendar is made for nothing, and that is remembered; an export calendar found by its title is emptied of
    // the managed events in the window, and of nothing else.
    void emptyList()
    {
        namespace d = tst_calendar_sync_detail;
        d::Fixture f;
        CalendarSync::sync({}, d::Target::timetable);
        QVERIFY(f.store().calendars().isEmpty());

        // The title is the one sync() gives a new timetable calendar, which is how this one is
        // recognised later.
        const CalendarInfo adopted = f.makeCalendar(u"Pelko Timetable"_s);
        f.put(adopted.identifier, u"Old class"_s, d::berlin(2026, 3, 2, 8, 0), CalendarSync::eventURL(u"tt|old"_s));
        f.put(adopted.identifier, u"Far class"_s, d::berlin(2028, 6, 1, 8, 0), CalendarSync::eventURL(u"tt|far"_s));
        f.put(adopted.identifier, u"Lunch"_s, d::berlin(2026, 3, 2, 12, 0));
        CalendarSync::sync({}, d::Target::timetable);
        // All three events are still there because the empty list equals the one of the first
        // call: the run stops before it looks for a calendar.
        QCOMPARE(f.store().committedItems(adopted.identifier).size(), 3);

        CalendarSync::forgetSignatures();
        CalendarSync::sync({}, d::Target::timetable);
        QCOMPARE(f.calendarID(), adopted.identifier);
        // Of the two events with our link, the one on 2 March 2026 lies in the window and is gone.
        // The one in June 2028 lies beyond it, yet within the doubled range that written() reads.
        // Lunch has no link of ours and stays.
        QCOMPARE(f.written(), (QStringList{u"-=Lunch"_s, u"tt|far=Far class"_s}));
    }

    // An unchanged list does nothing, even after the user edited the calendar, until the signatures are forgotten;
    // then edits are set back, deletions of unchanged items stand, and a deleted item that changed comes back.
    // The notice of that run's own commit leads to a run that commits nothing.
    void outsideEdits()
    {
        namespace d = tst_calendar_sync_detail;
        d::Fixture f;
        const QList<d::Spec> specs{d::timed(u"A"_s, u"Maths"_s, d::berlin(2026, 3, 2, 8, 0)),
                                   d::timed(u"B"_s, u"Physics"_s, d::berlin(2026, 3, 3, 8, 0)),
                                   d::allDay(u"C"_s, u"Essay"_s, d::berlin(2026, 3, 4, 0, 0))};
        CalendarSync::sync(specs, d::Target::timetable);
        QCOMPARE(f.written(), (QStringList{u"A=Maths"_s, u"B=Physics"_s, u"C=Essay"_s}));
        // Kept to show later that the edited event is set back in place and not deleted and made
        // anew.
        const QString idA = f.eventOf(u"A"_s).identifier;

        CalendarEvent edited = f.eventOf(u"A"_s);
        edited.title = u"Maths (moved)"_s;
        f.store().saveEvent(edited, CalendarSpan::thisEvent);
        f.store().removeEvent(f.eventOf(u"B"_s), CalendarSpan::thisEvent);
        f.store().removeEvent(f.eventOf(u"C"_s), CalendarSpan::thisEvent);
        f.store().commit();
        // Read after the user's own commit, so that any further commit must come from sync().
        const int commits = f.store().commitCount();
        CalendarSync::sync(specs, d::Target::timetable);
        QCOMPARE(f.store().commitCount(), commits);
        QCOMPARE(f.written(), QStringList{u"A=Maths (moved)"_s});

        QList<d::Spec> changed = specs;
        // Changes the content of C alone. B was deleted as well but keeps its digest, and this
        // difference decides which of the two comes back.
        changed[2].alarm.reset();
        CalendarSync::forgetSignatures();
        CalendarSync::sync(changed, d::Target::timetable);
        // B is missing since its recorded digest still matches the item, which marks the deletion
        // as the user's wish. C's digest no longer matches, so it is written again, now without an
        // alarm.
        QCOMPARE(f.written(), (QStringList{u"A=Maths"_s, u"C=Essay"_s}));
        QCOMPARE(f.eventOf(u"A"_s).identifier, idA);
        QCOMPARE(f.eventOf(u"C"_s).alarms, QList<double>());

        CalendarSync::forgetSignatures();
        // Forgetting the signatures forces a full comparison, so the equal counters below show
        // that nothing differed, not just that the list was skipped.
        const int settled = f.store().commitCount();
        const int writes = f.store().writeCount();
        CalendarSync::sync(changed, d::Target::timetable);
        QCOMPARE(f.store().commitCount(), settled);
        QCOMPARE(f.store().writeCount(), writes);
    }

    // The same with the user editing the calendar file itself: a renamed item is set back, a deleted one stays
    // deleted, and the user's own event in the file is kept.
    void outsideEditsOfTheFile()
    {
        namespace d = tst_calendar_sync_detail;
        d::Fixture f(true);
        const QList<d::Spec> specs{d::timed(u"A"_s, u"Maths"_s, d::berlin(2026, 3, 2, 8, 0)),
                                   d::timed(u"B"_s, u"Physics"_s, d::berlin(2026, 3, 3, 8, 0))};
        CalendarSync::sync(specs, d::Target::timetable);
        QFile file(f.files->filePath(f.calendarID()));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QByteArray text = file.readAll();
        // Closed before the text is changed, as the same QFile is opened again for writing below.
        file.close();
        text.replace("SUMMARY:Maths", "SUMMARY:Maths (moved)");
        // Searches backwards from the summary to the start of its own block, so the block of Maths
        // before or after it is untouched.
        const qsizetype physics = text.lastIndexOf("BEGIN:VEVENT", text.indexOf("SUMMARY:Physics"));
        // The 12 is the length of "END:VEVENT" with its line break (10 + 2), so the closing line
        // goes too and no blank line is left behind.
        text.remove(physics, text.indexOf("END:VEVENT\r\n", physics) + 12 - physics);
        // Puts the user's event just before the end of the calendar. It has no URL, hence the key
        // "-" below, and 12:00 UTC is 13:00 in Berlin, which sorts it after Maths at 08:00.
        text.replace("END:VCALENDAR", "BEGIN:VEVENT\r\nUID:mine\r\nDTSTART:20260302T120000Z\r\nSUMMARY:Lunch\r\n"
                                      "END:VEVENT\r\nEND:VCALENDAR");
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
        file.close();

        CalendarSync::sync(specs, d::Target::timetable);
        // The store has taken in the changed file, but the list is the same as before, so sync()
        // corrects nothing yet.
        QCOMPARE(f.written(), (QStringList{u"A=Maths (moved)"_s, u"-=Lunch"_s}));
        CalendarSync::forgetSignatures();
        CalendarSync::sync(specs, d::Target::timetable);
        QCOMPARE(f.written(), (QStringList{u"A=Maths"_s, u"-=Lunch"_s}));
    }

    // Two timed items of one course at the same minute: the first is written, events of the second are removed.
    void sameCourseSameMinute()
    {
        namespace d = tst_calendar_sync_detail;
        d::Fixture f;
        // Gives K2 an event from an earlier run, so that the next call has something to remove and
        // not merely something to skip.
        CalendarSync::sync({d::timed(u"K2"_s, u"Old"_s, d::berlin(2026, 3, 2, 9, 0))}, d::Target::timetable);
        QCOMPARE(f.written(), QStringList{u"K2=Old"_s});
        // 08:00:10 and 08:00:50 fall in the same minute, and "CS101" and "cs-101" count as one
        // course code despite case and hyphen. K1 comes first in the list and wins.
        CalendarSync::sync({d::timed(u"K1"_s, u"CS101 Lecture"_s, d::berlin(2026, 3, 2, 8, 0, 10)),
                            d::timed(u"K2"_s, u"cs-101 Lab"_s, d::berlin(2026, 3, 2, 8, 0, 50))},
                           d::Target::timetable);
        QCOMPARE(f.written(), QStringList{u"K1=CS101 Lecture"_s});
        // The digest must go with the event. If it stayed, K2 would later look like an item that
        // the user had deleted, and would not be written again.
        QVERIFY(!CalendarSync::writtenDigests(d::Target::timetable, f.calendarID()).contains(u"K2"_s));
    }

    // An item the user has in a calendar of their own is not written, and an earlier copy of ours goes.
    void itemInAnotherCalendar_data()
    {
        namespace d = tst_calendar_sync_detail;
        // The names of the columns must match those fetched by the test. otherOffset is in seconds
        // from the start of the item; written tells whether our copy is expected.
        QTest::addColumn<bool>("specAllDay");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("otherTitle");
        QTest::addColumn<int>("otherOffset");
        QTest::addColumn<bool>("otherAllDay");
        QTest::addColumn<bool>("written");
        QTest::newRow("all-day, same title key") << true << u"Essay 2"_s << u"essay-2!"_s << 0 << true << false;
        QTest::newRow("all-day, other title") << true << u"Essay 2"_s << u"Essay 3"_s << 0 << true << true;
        // This row and the next fix the limit for timed items with the same title: 59 seconds
        // apart is still the same item, 60 seconds is another.
        QTest::newRow("timed, same title, 59 s") << false << u"Maths"_s << u"MATHS"_s << 59 << false << false;
        QTest::newRow("timed, same title, 60 s") << false << u"Maths"_s << u"Maths"_s << 60 << false << true;
        QTest::newRow("timed, same course code") << false << u"CS101 Lecture"_s << u"cs 101 tutorial"_s << 0 << false
                                                 << false;
        QTest::newRow("timed, other title") << false << u"Maths"_s << u"Physics"_s << 0 << false << true;
        // The timed item starts at 08:00, and 28800 seconds earlier is 00:00 of the same day,
        // where an all-day event starts. The day and title are enough for a match here, though the
        // starts are 8 hours apart.
        QTest::newRow("timed, all-day other") << false << u"Maths"_s << u"maths"_s << -28800 << true << false;
    }
    void itemInAnotherCalendar()
    {
        namespace d = tst_calendar_sync_detail;
        QFETCH(bool, specAllDay);
        QFETCH(QString, title);
        QFETCH(QString, otherTitle);
        QFETCH(int, otherOffset);
        QFETCH(bool, otherAllDay);
        QFETCH(bool, written);
        d::Fixture f;
        const Date start = specAllDay ? d::berlin(2026, 3, 4, 0, 0) : d::berlin(2026, 3, 4, 8, 0);
        const d::Spec spec = specAllDay ? d::allDay(u"K"_s, title, start) : d::timed(u"K"_s, title, start);
        // Same key and time under another title, so each row begins with a copy of ours. It must
        // then either be removed or take the new title.
        d::Spec earlier = spec;
        earlier.title = u"Earlier"_s;
        CalendarSync::sync({earlier}, d::Target::timetable);
        const CalendarInfo personal = f.makeCalendar(u"Personal"_s);
        f.put(personal.identifier, otherTitle, start.addingTimeInterval(otherOffset), {}, otherAllDay);
        CalendarSync::sync({spec}, d::Target::timetable);
        QCOMPARE(f.written(), written ? QStringList{u"K="_s + title} : QStringList());
        // The user's event is never touched, whichever way the row goes.
        QCOMPARE(f.store().committedItems(personal.identifier).size(), 1);
    }

    // A series is left alone while its link carries its digest; a changed digest replaces it with a new series;
    // without a repeat it becomes a single event.
    void repeatingItem()
    {
        namespace d = tst_calendar_sync_detail;
        d::Fixture f;
        d::Spec spec = d::timed(u"tt|X|20260302"_s, u"Maths"_s, d::berlin(2026, 3, 2, 8, 0));
        spec.repeatWeeks = 1;
        // The end of the last class, not its start: 08:00 plus 90 minutes on Monday 20 April.
        // Weekly from 2 March this gives eight classes, the last on 20 April itself.
        spec.repeatUntil = d::berlin(2026, 4, 20, 9, 30);
        CalendarSync::sync({spec}, d::Target::timetable);
        QList<CalendarEvent> events = f.events();
        QCOMPARE(events.size(), 8);
        const QString first = events[0].identifier;
        // The link of a written series holds its digest under "v". A later run can compare this
        // with the item without going through the occurrences.
        QCOMPARE(QUrlQuery(events[0].url).queryItemValue(u"v"_s), CalendarSync::digest(spec));

        CalendarSync::forgetSignatures();
        const int writes = f.store().writeCount();
        CalendarSync::sync({spec}, d::Target::timetable);
        QCOMPARE(f.store().writeCount(), writes);

        // No forgetSignatures() is needed here: the new location changes the list itself.
        spec.location = u"Room 2"_s;
        CalendarSync::sync({spec}, d::Target::timetable);
        events = f.events();
        QCOMPARE(events.size(), 8);
        // A new identifier shows that the old series was replaced, and the location of the last
        // occurrence that the change reached the whole series.
        QVERIFY(events[0].identifier != first);
        QCOMPARE(events[7].location, spec.location);
        QCOMPARE(QUrlQuery(events[0].url).queryItemValue(u"v"_s), CalendarSync::digest(spec));
        // Eight occurrences are one stored item, so a count of one proves that the old series was
        // removed.
        QCOMPARE(f.store().committedItems(f.calendarID()).size(), 1);

        spec.repeatWeeks.reset();
        spec.repeatUntil.reset();
        CalendarSync::sync({spec}, d::Target::timetable);
        events = f.events();
        QCOMPARE(events.size(), 1);
        QVERIFY(!events[0].hasRecurrenceRules());
    }

    // A single item is changed in place, saved only when something differs; extra events under its key go.
    void singleItemUpdatedInPlace()
    {
        namespace d = tst_calendar_sync_detail;
        d::Fixture f;
        d::Spec spec = d::timed(u"A"_s, u"Maths"_s, d::berlin(2026, 3, 2, 8, 0));
        spec.alarm = -900;
        CalendarSync::sync({spec}, d::Target::timetable);
        const QString id = f.eventOf(u"A"_s).identifier;

        CalendarSync::forgetSignatures();
        int writes = f.store().writeCount();
        CalendarSync::sync({spec}, d::Target::timetable);
        QCOMPARE(f.store().writeCount(), writes);

        CalendarEvent moved = f.eventOf(u"A"_s);
        moved.location = u"Hall"_s;
        // The user adds a second alarm and a location that the item doesn't have. Both must go: a
        // field left empty in the item is also empty in the event.
        moved.alarms = {-900, -60};
        f.store().saveEvent(moved, CalendarSpan::thisEvent);
        // A second event under key A, three days later, as a duplicate for the run to clean up.
        f.put(f.calendarID(), u"Maths"_s, d::berlin(2026, 3, 5, 8, 0), CalendarSync::eventURL(u"A"_s));
        CalendarSync::forgetSignatures();
        writes = f.store().writeCount();
        CalendarSync::sync({spec}, d::Target::timetable);
        // One save to set the edited event back and one removal of the duplicate. The unchanged
        // identifier below shows that the original was the one kept.
        QCOMPARE(f.store().writeCount(), writes + 2);
        const QList<CalendarEvent> events = f.events();
        QCOMPARE(events.size(), 1);
        QCOMPARE(events[0].identifier, id);
        QVERIFY(!events[0].location);
        QCOMPARE(events[0].alarms, QList<double>{-900});
    }

    // A failed commit or save leaves nothing recorded for what failed: the same request runs again.
    void failuresRunAgain()
    {
        namespace d = tst_calendar_sync_detail;
        d::Fixture f;
        const QList<d::Spec> specs{d::timed(u"A"_s, u"Maths"_s, d::berlin(2026, 3, 2, 8, 0)),
                                   d::timed(u"B"_s, u"Physics"_s, d::berlin(2026, 3, 3, 8, 0))};
        // The saves go through and the commit fails, so neither events nor digests may remain from
        // this run.
        f.store().setFailingCommit(true);
        CalendarSync::sync(specs, d::Target::timetable);
        QVERIFY(f.written().isEmpty());
        QVERIFY(CalendarSync::writtenDigests(d::Target::timetable, f.calendarID()).isEmpty());

        f.store().setFailingCommit(false);
        f.store().setFailingSave([](const CalendarEvent &event) { return event.title == u"Physics"_s; });
        // The same list as before, without forgetSignatures(). It runs only because the failed
        // attempt left no signature.
        CalendarSync::sync(specs, d::Target::timetable);
        QCOMPARE(f.written(), QStringList{u"A=Maths"_s});
        // The digests are recorded item by item: B failed and is absent, while A is kept even
        // though the run as a whole was not complete.
        QCOMPARE(CalendarSync::writtenDigests(d::Target::timetable, f.calendarID()).keys(), QStringList{u"A"_s});

        f.store().setFailingSave({});
        CalendarSync::sync(specs, d::Target::timetable);
        QCOMPARE(f.written(), (QStringList{u"A=Maths"_s, u"B=Physics"_s}));
    }

    // Requests made while a run is going wait for it; only the last of them is written.
    void requestDuringRun()
    {
        namespace d = tst_calendar_sync_detail;
        d::Fixture f;
        bool asked = false;
        QObject::connect(&f.store(), &CalendarStore::changed, &f.store(), [&] {
            // The first commit of events, inside the run (the new calendar's own notice comes before it).
            if (f.store().commitCount() == 0 || std::exchange(asked, true))
                return;
            CalendarSync::sync({d::timed(u"B"_s, u"B"_s, d::berlin(2026, 3, 3, 8, 0))}, d::Target::timetable);
            CalendarSync::sync({d::timed(u"C"_s, u"C"_s, d::berlin(2026, 3, 4, 8, 0))}, d::Target::timetable);
            // Still A alone: both calls above have returned without writing, since the outer run
            // is not over.
            QCOMPARE(f.written(), QStringList{u"A=A"_s});
        });
        CalendarSync::sync({d::timed(u"A"_s, u"A"_s, d::berlin(2026, 3, 2, 8, 0))}, d::Target::timetable);
        QVERIFY(asked);
        // Once the run for A ends, the waiting request for C is carried out and removes A. B was
        // replaced by C while waiting and never reached the calendar.
        QCOMPARE(f.written(), QStringList{u"C=C"_s});
    }

    // The events target runs only while its export is on; turning it off empties the calendar file of our
    // events and keeps the file and the user's events.
    void eventsExportOnAndOff()
    {
        namespace d = tst_calendar_sync_detail;
        d::Fixture f(true);
        f.settings->setBool(QString::fromLatin1(CalendarSync::kEventsSyncKey), false);
        const QList<d::Spec> specs{d::allDay(u"manual|1"_s, u"Essay"_s, d::berlin(2026, 3, 4, 0, 0))};
        // The switch is off, so not even a calendar is made.
        CalendarSync::sync(specs, d::Target::events);
        QVERIFY(f.store().calendars().isEmpty());

        OnboardingState onboarding{QStringList()};
        PermissionPrimer primer(onboarding);
        CalendarSync::setPrimer(&primer);
        // Starts empty, which differs from false: the comparison below also fails if the task has
        // not finished.
        auto enabled = std::make_shared<std::optional<bool>>();
        QCoro::Task<> enabling = test::keepResult(CalendarSync::enableEventsSync(), enabled);
        QCOMPARE(*enabled, std::optional(true));
        // The store already has access, so nothing is asked and the task ends at once.
        QCOMPARE(primer.pending(), std::nullopt);
        // The same list as the one refused above; that attempt must not count as done.
        CalendarSync::sync(specs, d::Target::events);
        QCOMPARE(f.written(d::Target::events), QStringList{u"manual|1=Essay"_s});
        const CalendarInfo calendar = *f.store().calendar(f.calendarID(d::Target::events));
        QCOMPARE(calendar.title, u"Pelko"_s);
        // Has no link of ours, which is what lets it survive the clean-up.
        f.put(calendar.identifier, u"Mine"_s, d::berlin(2026, 3, 5, 8, 0));

        CalendarSync::disableEventsSync();
        QVERIFY(!CalendarSync::eventsSyncEnabled());
        // With the events gone their digests go too; otherwise turning the export on again would
        // take the items for ones deleted by the user.
        QVERIFY(!f.settings->contains(CalendarSync::writtenKey(d::Target::events, calendar.identifier)));
        QVERIFY(QFile::exists(f.files->filePath(calendar.identifier)));
        // A second store on the same folder reads what is on disk, not what the first one holds in
        // memory.
        IcsCalendarStore reread(f.files->folder());
        QCOMPARE(reread.calendars().size(), 1);
        QCOMPARE(f.written(d::Target::events), QStringList{u"-=Mine"_s});
    }

    // Without access, the primer comes first; the system asks only after "Continue".
    void enableWithoutAccess_data()
    {
        QTest::addColumn<bool>("agree");
        QTest::addColumn<bool>("grant");
        QTest::addColumn<bool>("on");
        // Here the system would grant access if asked. That access is still missing at the end
        // shows that the primer's refusal kept it from being asked.
        QTest::newRow("declined") << false << true << false;
        QTest::newRow("agreed, granted") << true << true << true;
        QTest::newRow("agreed, refused") << true << false << false;
    }
    void enableWithoutAccess()
    {
        namespace d = tst_calendar_sync_detail;
        QFETCH(bool, agree);
        QFETCH(bool, grant);
        QFETCH(bool, on);
        d::Fixture f;
        f.settings->setBool(QString::fromLatin1(CalendarSync::kEventsSyncKey), false);
        f.store().setFullEventAccess(false);
        f.store().setGrantsAccess(grant);
        OnboardingState onboarding{QStringList()};
        PermissionPrimer primer(onboarding);
        CalendarSync::setPrimer(&primer);
        auto enabled = std::make_shared<std::optional<bool>>();
        QCoro::Task<> enabling = test::keepResult(CalendarSync::enableEventsSync(), enabled);
        QCOMPARE(primer.pending(), std::optional(PermissionKind::calendar));
        // The task waits on the primer until this answer, then runs to its end within the call.
        primer.answer(agree);
        QCOMPARE(*enabled, std::optional(on));
        QCOMPARE(CalendarSync::eventsSyncEnabled(), on);
        QCOMPARE(f.store().hasFullEventAccess(), agree && grant);
    }

    // A new calendar goes to an iCloud source, else the default calendar's, else a local one; without any, no
    // calendar is made and nothing is remembered.
    void newCalendarSource_data()
    {
        QTest::addColumn<QList<CalendarSource>>("sources");
        QTest::addColumn<QString>("defaultSource");
        QTest::addColumn<QString>("chosen");
        const CalendarSource local{u"L"_s, u"On My Computer"_s, CalendarSourceType::local};
        const CalendarSource icloud{u"I"_s, u"iCloud"_s, CalendarSourceType::calDAV};
        // Has the same type as the iCloud source, so the type alone can't tell the two apart.
        const CalendarSource google{u"G"_s, u"Google"_s, CalendarSourceType::calDAV};
        // iCloud is last in the list and not the default's source, yet wins, so neither order nor
        // default decides.
        QTest::newRow("icloud first") << QList<CalendarSource>{local, google, icloud} << u"G"_s << u"I"_s;
        QTest::newRow("default calendar's") << QList<CalendarSource>{local, google} << u"G"_s << u"G"_s;
        // Without a default calendar, the Google source is passed over though it is listed first.
        QTest::newRow("local") << QList<CalendarSource>{google, local} << QString() << u"L"_s;
        QTest::newRow("none") << QList<CalendarSource>{google} << QString() << QString();
    }
    void newCalendarSource()
    {
        namespace d = tst_calendar_sync_detail;
        QFETCH(QList<CalendarSource>, sources);
        QFETCH(QString, defaultSource);
        QFETCH(QString, chosen);
        d::Fixture f;
        f.store().setSources(sources);
        // The default source is set through a calendar that lives in it; rows without one have no
        // default calendar at all.
        if (!defaultSource.isEmpty())
            f.store().setDefaultCalendarID(f.makeCalendar(u"Home"_s, defaultSource).identifier);
        const QList<d::Spec> specs{d::timed(u"A"_s, u"Maths"_s, d::berlin(2026, 3, 2, 8, 0))};
        CalendarSync::sync(specs, d::Target::timetable);
        const std::optional<CalendarInfo> made = f.store().calendar(f.calendarID());
        QCOMPARE(made ? made->sourceID : QString(), chosen);
        if (chosen.isEmpty()) {
            f.store().setSources({{u"L"_s, u"On My Computer"_s, CalendarSourceType::local}});
            // Again the same list. It is written as soon as a source exists, so the failed attempt
            // left no signature behind.
            CalendarSync::sync(specs, d::Target::timetable);
            QCOMPARE(f.written(), QStringList{u"A=Maths"_s});
        } else {
            QCOMPARE(made->title, u"Pelko Timetable"_s);
            QCOMPARE(made->color, (CalendarColor{0.3, 0.72, 0.45}));
        }
    }

    // Only reminders with our event link go, at most once in five minutes, and only with reminder access.
    void legacyReminders()
    {
        namespace d = tst_calendar_sync_detail;
        d::Fixture f;
        f.settings->setStringList(u"events.systemReminderIDs"_s, {u"r1"_s});
        // r1 and r2 differ by the slash before the query, and r3 is a web link. After the run two
        // are left: r1 goes, as r4 of the same form does later.
        f.store().setReminders({{u"r1"_s, QUrl(u"pelko://event/?id=A"_s)},
                                {u"r2"_s, QUrl(u"pelko://event?id=B"_s)},
                                {u"r3"_s, QUrl(u"https://example.com"_s)}});
        CalendarSync::removeLegacyReminders();
        // The first call is made without reminder access. Moving on by 600 seconds, more than the
        // five minutes, rules out that the next call is held back by it.
        f.clock->advance(std::chrono::seconds(600));
        f.store().setReminderAccess(true);
        CalendarSync::removeLegacyReminders();
        QVERIFY(!f.settings->contains(u"events.systemReminderIDs"_s));
        QCOMPARE(f.store().reminders().size(), 2);

        // The stored list of IDs is gone by now and never named r4, so it can be found only by its
        // link.
        f.store().setReminders({{u"r4"_s, QUrl(u"pelko://event/?id=C"_s)}});
        // 299 seconds after the last clean-up is too early, and one more second makes 300, which
        // is enough.
        f.clock->advance(std::chrono::seconds(299));
        CalendarSync::removeLegacyReminders();
        QCOMPARE(f.store().reminders().size(), 1);
        f.clock->advance(std::chrono::seconds(1));
        CalendarSync::removeLegacyReminders();
        QVERIFY(f.store().reminders().isEmpty());
    }

    // The timetable's classes in the calendar file: one series per run, 08:00 local on both sides of the spring
    // change, the alert as the alarm.
    void timetableInCalendarFile()
    {
        namespace d = tst_calendar_sync_detail;
        d::Fixture f(true);
        Timetable timetable;
        timetable.id = QUuid::createUuid();
        // A Monday. The term runs to Sunday 12 April, so it holds four Mondays: 16, 23 and 30
        // March and 6 April.
        timetable.termStart = d::berlin(2026, 3, 16, 12, 0);
        timetable.termEnd = d::berlin(2026, 4, 12, 12, 0);
        TimetableCourse course;
        course.id = QUuid::createUuid();
        course.title = u"Maths"_s;
        course.weekday = 1;
        // Weekday 1 is Monday, and the times are minutes since midnight: 480 is 08:00 and 570 is
        // 09:30.
        course.start = 480;
        course.end = 570;
        course.alert = 10;
        timetable.courses = {course};
        CalendarSync::sync(CalendarSync::timetableSpecs(timetable), d::Target::timetable);

        QFile file(f.files->filePath(f.calendarID()));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray text = file.readAll();
        // The start is stored as local time with its zone. A series stored in UTC would move to
        // 09:00 local after the change on 29 March.
        QVERIFY(text.contains("DTSTART;TZID=Europe/Berlin:20260316T080000"));
        QVERIFY(text.contains("TRIGGER:-PT10M"));
        IcsCalendarStore reread(f.files->folder());
        QStringList local;
        for (const CalendarEvent &event : reread.events(d::berlin(2026, 3, 1, 0, 0), d::berlin(2026, 5, 1, 0, 0),
                                                        {f.calendarID()}))
            local << event.start->toDateTime().toTimeZone(QTimeZone("Europe/Berlin")).toString(u"MM-dd HH:mm"_s);
        // The last two dates lie after the change. Seeing 08:00 there as well shows that the
        // repeat is expanded in local time after reading the file back.
        QCOMPARE(local, (QStringList{u"03-16 08:00"_s, u"03-23 08:00"_s, u"03-30 08:00"_s, u"04-06 08:00"_s}));
    }
};

PELKO_TEST(CalendarSyncTest)

#include "tst_calendar_sync.moc"
