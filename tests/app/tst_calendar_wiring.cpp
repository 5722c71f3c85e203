// The timetable store and the reminders reach the calendar export through the hooks the application installs:
// a changed timetable is written into its calendar after the store's delay, a calendar edited outside is set back
// after its change notice, and the calendar-copy rule follows what the calendar store says of its alarms.
#include "app/notification_wiring.h"
#include "core/clock.h"
#include "core/settings.h"
#include "events/calendar_sync.h"
#include "events/local_reminders.h"
#include "platform/in_memory_calendar_store.h"
#include "support/test_registry.h"
#include "support/time_zone_override.h"
#include "timetable/timetable_store.h"

#include <QDateTime>
#include <QTest>
#include <QTimeZone>
#include <memory>

using namespace pelko;
using namespace Qt::StringLiterals;

namespace pelko::tst_calendar_wiring_detail {

Date berlin(int year, int month, int day, int hour)
{
    return Date::fromDateTime(
        QDateTime(QDate(year, month, day), QTime(hour, 0), QTimeZone(QByteArrayLiteral("Europe/Berlin"))));
}

QStringList titles(InMemoryCalendarStore &store)
{
    QStringList out;
    for (const CalendarInfo &calendar : store.calendars()) {
        for (const InMemoryCalendarStore::Item &item : store.committedItems(calendar.identifier))
            out << calendar.title + u": "_s + item.event.title.value_or(QString());
    }
    return out;
}

} // namespace pelko::tst_calendar_wiring_detail

class CalendarWiringTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void timetableAndRemindersReachTheCalendar()
    {
        namespace d = tst_calendar_wiring_detail;
        test::TimeZoneOverride zone(u"Europe/Berlin"_s);
        auto settings = std::make_shared<Settings>();
        Settings::setStandard(settings);
        auto clock = std::make_shared<ManualClock>(d::berlin(2026, 3, 1, 10));
        Clock::setShared(clock);
        InMemoryCalendarStore store;
        CalendarSync::setStore(&store);
        CalendarSync::resetForTesting();
        installNotificationHooks();

        TimetableStore &timetables = TimetableStore::shared();
        timetables.load(u"calendar-wiring"_s);
        Timetable timetable;
        timetable.id = QUuid::createUuid();
        timetable.termStart = d::berlin(2026, 3, 2, 12);
        timetable.termEnd = d::berlin(2026, 3, 8, 12);
        timetable.calendar = u"apple"_s;
        TimetableCourse course;
        course.id = QUuid::createUuid();
        course.title = u"Maths"_s;
        course.weekday = 2;
        course.start = 480;
        course.end = 570;
        timetable.courses = {course};
        timetables.save(timetable);
        QVERIFY(d::titles(store).isEmpty());
        clock->advance(TimetableStore::kCalendarDelay);
        QCOMPARE(d::titles(store), QStringList{u"Pelko Timetable: Maths"_s});

        // The user renames the class in the calendar: the change notice brings it back after the delay.
        const QString calendarID = store.calendars()[0].identifier;
        CalendarEvent renamed =
            store.events(d::berlin(2026, 3, 1, 0), d::berlin(2026, 3, 9, 0), {calendarID}).value(0);
        renamed.title = u"Maths (moved)"_s;
        QVERIFY(store.saveEvent(renamed, CalendarSpan::thisEvent));
        QVERIFY(store.commit());
        clock->advance(TimetableStore::kCalendarDelay);
        QCOMPARE(d::titles(store), QStringList{u"Pelko Timetable: Maths"_s});

        timetable.calendar = u"none"_s;
        timetables.save(timetable);
        clock->advance(TimetableStore::kCalendarDelay);
        QVERIFY(d::titles(store).isEmpty());

        // Exported events keep their local reminders while the calendar rings nothing itself.
        settings->setBool(QString::fromLatin1(CalendarSync::kEventsSyncKey), true);
        QVERIFY(!LocalReminders::shared().calendarCopyRuleHolds());
        store.setDeliversAlarms(true);
        QVERIFY(LocalReminders::shared().calendarCopyRuleHolds());

        timetables.load(std::nullopt);
        CalendarSync::setStore(nullptr);
        CalendarSync::resetForTesting();
        Clock::setShared(nullptr);
        Settings::setStandard(nullptr);
    }
};

PELKO_TEST(CalendarWiringTest)

#include "tst_calendar_wiring.moc"
