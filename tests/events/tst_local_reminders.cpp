/*
 * Checks which notification requests LocalReminders queues for manual events, automatic items and
 * class meetings, and the label texts for leads and alerts. The scheduling tests build a Fixture
 * at a fixed Berlin time, call a schedule method and then read the queue of a
 * LocalNotificationCenter that they never start. Requests are told apart by identifier: the bare
 * UUID text for a manual event, the prefix auto| for an automatic item and class| for a meeting.
 * The fixture installs its settings and clock for the whole process, so two fixtures must not be
 * alive at once.
 */
#include "core/clock.h"
#include "core/settings.h"
#include "core/stored_json.h"
#include "events/event_records.h"
#include "events/local_reminders.h"
#include "onboarding/onboarding_state.h"
#include "pending_identifiers.h"
#include "onboarding/permission_primer.h"
#include "platform/desktop_notifications.h"
#include "platform/local_notification_center.h"
#include "support/test_metatypes.h"
#include "support/test_registry.h"
#include "support/time_zone_override.h"
#include "timetable/timetable.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>
#include <chrono>
#include <memory>

using namespace pelko;
using namespace Qt::Literals::StringLiterals;

namespace pelko::tst_local_reminders_detail {

// The zone is named outright because the _data functions build their rows before any Fixture has
// set the process zone. 14:00 on 12 March 2026 is therefore 13:00 UTC on every machine.
QDateTime berlinTime(int year, int month, int day, int hour, int minute)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute), QTimeZone(QByteArrayLiteral("Europe/Berlin")));
}

// The same wall time as a Date, the type that the clock, the events and the items take.
Date berlin(int year, int month, int day, int hour, int minute)
{
    return Date::fromDateTime(berlinTime(year, month, day, hour, minute));
}

// An invalid time stands for none in the tables.
std::optional<Date> optionalDate(const QDateTime &time)
{
    // A row that expects no request passes QDateTime(), so has_value() of the result doubles as
    // the expectation that a request exists.
    return time.isValid() ? std::optional(Date::fromDateTime(time)) : std::nullopt;
}

// The members depend on each other: reminders is built from center and primer, and both center and
// reminders get the raw pointer of clock. The declaration order keeps folder, settings and clock
// alive until those three are gone.
struct Fixture {
    // Declared first, so it is constructed before the other members and destroyed after them.
    test::TimeZoneOverride zone{u"Europe/Berlin"_s};
    QTemporaryDir folder;
    std::shared_ptr<Settings> settings;
    std::shared_ptr<ManualClock> clock;
    OnboardingState onboarding{QStringList()};
    std::unique_ptr<PermissionPrimer> primer;
    std::unique_ptr<LocalNotificationCenter> center;
    std::unique_ptr<LocalReminders> reminders;
    // Plays the store of manual events: the holdsManualEvent hook answers from this list, so a
    // test adds the event's id before it schedules the event.
    QList<QUuid> held;
    // The hook reads this at each call, so a test may change it after the fixture is built.
    bool deliversAlarms = false;

    // With authorized false no authorization file is written and the permission starts out
    // undecided, which the primer test needs.
    explicit Fixture(Date now, bool authorized = true)
    {
        settings = std::make_shared<Settings>(folder.filePath(u"settings.json"_s));
        Settings::setStandard(settings);
        // One clock serves both ways of reaching it, the shared one and the pointer passed below,
        // so advancing it moves the time for all of them.
        clock = std::make_shared<ManualClock>(now);
        Clock::setShared(clock);
        // Written before the center is built on the same folder, so the permission is on disk
        // whenever the center first looks for it.
        if (authorized) {
            QFile file(folder.filePath(u"notification-authorization.json"_s));
            file.open(QIODevice::WriteOnly);
            file.write(R"({"authorized":true})");
        }
        primer = std::make_unique<PermissionPrimer>(onboarding);
        // Not started: nothing fires while a test looks at what is queued.
        center = std::make_unique<LocalNotificationCenter>(folder.path(), clock.get(), DesktopNotifications::shared());
        reminders = std::make_unique<LocalReminders>(*center, *primer, clock.get());
        // The guest hooks stay unset here. The lambdas capture this, which holds because the
        // unique_ptr members and the declared destructor leave Fixture neither copyable nor
        // movable.
        reminders->setHooks({
            .calendarDeliversAlarms = [this] { return deliversAlarms; },
            .holdsManualEvent = [this](const QUuid &id) { return held.contains(id); },
        });
    }
    ~Fixture()
    {
        // Users go before what they use: reminders was given center and primer. The process-wide
        // clock and settings are cleared last, so the next test cannot pick up this one's.
        reminders.reset();
        center.reset();
        primer.reset();
        Clock::setShared(nullptr);
        Settings::setStandard(nullptr);
    }

    // Returns a copy, so a test can keep the result while later calls change the queue. No match
    // gives nullopt.
    std::optional<LocalNotificationRequest> pending(const QString &identifier) const
    {
        for (const LocalNotificationRequest &request : center->pendingRequests()) {
            if (request.identifier == identifier)
                return request;
        }
        return std::nullopt;
    }
    // With the default empty prefix the list covers requests of every kind, which lets a test
    // prove that nothing else was added or lost.
    QStringList identifiers(const QString &prefix = QString()) const
    {
        return test::pendingIdentifiers(*center, prefix);
    }
    // Goes straight to the center, past LocalReminders. The date in 2030 lies far after every test
    // clock, and the text "Old" tells a request that was left alone from one that was replaced.
    void seed(const QString &identifier)
    {
        center->add(LocalNotificationRequest{identifier, u"Old"_s, u"Old"_s, FireComponents{2030, 1, 1, 9, 0}, {}});
    }
};

// Each event gets a fresh id that the fixture does not know yet; the caller has to put it into
// held.
ManualEvent manualEvent(bool hasTime, Date date, qint64 lead, bool remind = true)
{
    ManualEvent event;
    event.id = QUuid::createUuid();
    event.title = u"Essay 2"_s;
    event.date = date;
    event.hasTime = hasTime;
    event.remind = remind;
    event.leadMinutes = lead;
    // Only an all-day event carries a day text. The instant is turned into Berlin time before its
    // date is taken: 00:30 on 12 March in Berlin is still 11 March in UTC and would give the wrong
    // day.
    if (!hasTime)
        event.day = date.toDateTime().toTimeZone(QTimeZone(QByteArrayLiteral("Europe/Berlin"))).date().toString(
            u"yyyy-MM-dd"_s);
    return event;
}

// Term from Monday 2 March 2026; `courses` as given.
Timetable timetable(QList<TimetableCourse> courses, const QString &calendar = u"none"_s)
{
    Timetable made;
    // A new id at every call. Two timetables made from one course still share that course's id,
    // and classIdentifier names a meeting by course id and start alone.
    made.id = QUuid::createUuid();
    made.termStart = berlin(2026, 3, 2, 12, 0);
    made.termEnd = berlin(2026, 7, 10, 12, 0);
    made.courses = std::move(courses);
    made.calendar = calendar;
    return made;
}

// Weekdays count from 1 for Monday, and start is in minutes after midnight: course(2, 480, 10) is
// Tuesday 08:00 with an alert at 07:50. Every course lasts 100 minutes, so that one ends at 580,
// or 09:40.
TimetableCourse course(int weekday, qint64 start, std::optional<qint64> alert, const QString &location = {})
{
    TimetableCourse made;
    made.title = u"Maths"_s;
    made.weekday = weekday;
    made.start = start;
    made.end = start + 100;
    made.alert = alert;
    made.location = location;
    return made;
}

// The key appears in the title and, after the prefix, in the identifier: key A gives "Task A" and
// auto|A.
AutoReminderItem item(const QString &key, Date due, const QString &body = u"Body"_s)
{
    return AutoReminderItem{key, u"Task "_s + key, due, body};
}

} // namespace pelko::tst_local_reminders_detail

class LocalRemindersTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void manualEventReminder_data()
    {
        namespace d = tst_local_reminders_detail;
        // The clock stands at 10 March, 10:00. An all-day event counts its lead back from 09:00 of
        // its day, whatever time its date holds: 1440 minutes before 12 March 09:00 is 11 March
        // 09:00. A timed event counts back from its own start.
        QTest::addColumn<bool>("hasTime");
        QTest::addColumn<QDateTime>("dateTime");
        QTest::addColumn<qint64>("lead");
        QTest::addColumn<bool>("remind");
        QTest::addColumn<QDateTime>("fireTime");
        QTest::newRow("all day, lead 0") << false << d::berlinTime(2026, 3, 12, 12, 0) << qint64(0) << true
                                         << d::berlinTime(2026, 3, 12, 9, 0);
        QTest::newRow("all day, lead 1 day") << false << d::berlinTime(2026, 3, 12, 12, 0) << qint64(1440) << true
                                             << d::berlinTime(2026, 3, 11, 9, 0);
        QTest::newRow("timed, lead 15") << true << d::berlinTime(2026, 3, 12, 14, 0) << qint64(15) << true
                                        << d::berlinTime(2026, 3, 12, 13, 45);
        // The event itself is still five minutes ahead, but 10:05 less 15 minutes is 09:50, which
        // the clock has already passed.
        QTest::newRow("moment passed") << true << d::berlinTime(2026, 3, 10, 10, 5) << qint64(15) << true
                                       << QDateTime();
        // Same time and lead as the "timed, lead 15" row, so only the remind flag can be what
        // keeps the request away.
        QTest::newRow("remind off") << true << d::berlinTime(2026, 3, 12, 14, 0) << qint64(15) << false
                                    << QDateTime();
    }
    // The event's own pending request is always replaced or withdrawn.
    void manualEventReminder()
    {
        namespace d = tst_local_reminders_detail;
        QFETCH(bool, hasTime);
        QFETCH(QDateTime, dateTime);
        const Date date = Date::fromDateTime(dateTime);
        QFETCH(qint64, lead);
        QFETCH(bool, remind);
        QFETCH(QDateTime, fireTime);
        const std::optional<Date> fire = d::optionalDate(fireTime);
        d::Fixture f(d::berlin(2026, 3, 10, 10, 0));
        ManualEvent event = d::manualEvent(hasTime, date, lead, remind);
        // The blanks and the newline around the note show that it is trimmed before it becomes the
        // last line of the body.
        event.notes = u"  Bring ID \n"_s;
        f.held << event.id;
        // An older request under the event's own identifier. Without it, the rows with no fire
        // time would pass even if nothing were withdrawn. The auto| request beside it must survive
        // in every row.
        f.seed(uuidText(event.id));
        f.seed(u"auto|other"_s);
        f.reminders->scheduleManualEventReminder(event);
        const std::optional<LocalNotificationRequest> request = f.pending(uuidText(event.id));
        // QCOMPARE leaves the test function when it fails, so the dereferences of request further
        // down are reached only when it holds a value.
        QCOMPARE(request.has_value(), fire.has_value());
        QVERIFY(f.pending(u"auto|other"_s));
        if (!fire)
            return;
        QCOMPARE(request->fire, FireComponents::of(*fire));
        QCOMPARE(request->title, u"Essay 2"_s);
        QVERIFY2(request->body.endsWith(u"\nBring ID"_s), qPrintable(request->body));
        QVERIFY(request->userInfo.isEmpty());
    }

    void guestRemindersLastThisRunOnly_data()
    {
        QTest::addColumn<bool>("guest");
        QTest::newRow("signed in") << false;
        QTest::newRow("guest") << true;
    }
    // A guest's events and classes live only while the program runs; so do their reminders: the next launch's
    // centre, reading the same folder, holds none of them and rings none.
    void guestRemindersLastThisRunOnly()
    {
        namespace d = tst_local_reminders_detail;
        QFETCH(bool, guest);
        // Monday 07:00 puts all three moments ahead: the class at 09:50, the event at 13:45 and
        // the item on 3 March at 09:00.
        d::Fixture f(d::berlin(2026, 3, 2, 7, 0));
        // This replaces the fixture's hooks as a set, so the first two are given again along with
        // the guest ones.
        f.reminders->setHooks({
            .calendarDeliversAlarms = [] { return false; },
            .holdsManualEvent = [&f](const QUuid &id) { return f.held.contains(id); },
            .eventsOfGuest = [guest] { return guest; },
            .classesOfGuest = [guest] { return guest; },
        });
        const ManualEvent event = d::manualEvent(true, d::berlin(2026, 3, 2, 14, 0), 15);
        f.held << event.id;
        f.reminders->scheduleManualEventReminder(event);
        f.reminders->scheduleAutoEventReminders({d::item(u"A"_s, d::berlin(2026, 3, 4, 12, 0))});
        const Timetable timetable = d::timetable({d::course(1, 600, 10)});
        f.reminders->scheduleClassReminders(timetable);
        const QString classID = LocalReminders::classIdentifier(timetable.courses[0].id, d::berlin(2026, 3, 2, 10, 0));
        const QStringList queued{uuidText(event.id), u"auto|A"_s, classID};
        // Both rows must pass here: a guest's reminders are queued for this run like those of a
        // signed-in user.
        for (const QString &id : queued)
            QVERIFY2(f.pending(id), qPrintable(id));

        // The first center is still alive when the second one reads the folder, so in the
        // signed-in row the requests must already be on disk and not wait for a destructor.
        LocalNotificationCenter next(f.folder.path(), f.clock.get(), DesktopNotifications::shared());
        QCOMPARE(test::pendingIdentifiers(next), guest ? QStringList() : test::pendingIdentifiers(*f.center));
    }

    // Undecided permission, the primer declined two days ago: no kind of reminder shows it again (a manual event
    // neither) until three days have passed since the "no"; then the next one does.
    void primerDeclinedTwoDaysAgo()
    {
        namespace d = tst_local_reminders_detail;
        d::Fixture f(d::berlin(2026, 3, 10, 10, 0), false);
        // The "no" is written straight into the settings as seconds since the reference date, here
        // 8 March 10:00, so the test needs no earlier run of the primer.
        f.settings->setDouble(primerDeclinedKey(PermissionKind::notifications),
                              f.clock->now().addingTimeInterval(-2 * 86400).timeIntervalSinceReferenceDate());
        const ManualEvent event = d::manualEvent(true, d::berlin(2026, 3, 14, 14, 0), 15);
        f.held << event.id;
        // All three have a moment ahead, the class on Wednesday 11 March at 07:50, the item on 13
        // March at 09:00 and the event on 14 March at 13:45. An empty queue is therefore due to
        // the permission and not to a lack of things to schedule.
        f.reminders->scheduleAutoEventReminders({d::item(u"A"_s, d::berlin(2026, 3, 14, 12, 0))});
        f.reminders->scheduleClassReminders(d::timetable({d::course(3, 480, 10)}));
        f.reminders->scheduleManualEventReminder(event);
        QCOMPARE(f.primer->pending(), std::nullopt);
        QVERIFY(f.center->pendingRequests().isEmpty());

        // Now exactly 72 hours have passed since the "no", so the test also fixes the edge: three
        // full days are enough.
        f.clock->advance(std::chrono::hours(24));
        f.reminders->scheduleManualEventReminder(event);
        QCOMPARE(f.primer->pending(), std::optional(PermissionKind::notifications));
        // A second refusal must not let through the event whose scheduling brought up the primer.
        f.primer->answer(false);
        QVERIFY(f.center->pendingRequests().isEmpty());
    }

    void autoFireMoment_data()
    {
        namespace d = tst_local_reminders_detail;
        // The first choice is 09:00 on the day before the item is due. Once that has passed, 08:00
        // on the due day takes its place, and once that has passed too, nothing is queued.
        QTest::addColumn<QDateTime>("nowTime");
        QTest::addColumn<QDateTime>("fireTime");
        // Due on 12 March.
        QTest::newRow("days ahead") << d::berlinTime(2026, 3, 9, 10, 0) << d::berlinTime(2026, 3, 11, 9, 0);
        QTest::newRow("day before, morning") << d::berlinTime(2026, 3, 11, 8, 0)
                                             << d::berlinTime(2026, 3, 11, 9, 0);
        // At 10:00 on 11 March the 09:00 moment is gone, so the reminder falls back to 12 March,
        // 08:00.
        QTest::newRow("day before, after nine") << d::berlinTime(2026, 3, 11, 10, 0)
                                                << d::berlinTime(2026, 3, 12, 8, 0);
        QTest::newRow("due day after eight") << d::berlinTime(2026, 3, 12, 8, 30) << QDateTime();
    }
    void autoFireMoment()
    {
        namespace d = tst_local_reminders_detail;
        QFETCH(QDateTime, nowTime);
        const Date now = Date::fromDateTime(nowTime);
        QFETCH(QDateTime, fireTime);
        const std::optional<Date> fire = d::optionalDate(fireTime);
        d::Fixture f(now);
        // Only the due day counts, not the time: due at 23:59, the item still rings at 09:00 the
        // day before. The key holds a bar itself and follows the prefix unchanged, which gives
        // auto|R|Essay.
        f.reminders->scheduleAutoEventReminders({d::item(u"R|Essay"_s, d::berlin(2026, 3, 12, 23, 59))});
        const std::optional<LocalNotificationRequest> request = f.pending(u"auto|R|Essay"_s);
        QCOMPARE(request.has_value(), fire.has_value());
        if (fire)
            QCOMPARE(request->fire, FireComponents::of(*fire));
    }

    // Unchanged items cause no churn, a changed body replaces, a dropped item loses only its own request.
    void autoReconciliation()
    {
        namespace d = tst_local_reminders_detail;
        d::Fixture f(d::berlin(2026, 3, 9, 10, 0));
        const QString manual = uuidText(QUuid::createUuid());
        // One request of each other kind, and an auto| one whose key is in no list. Only the last
        // may disappear when the automatic items are scheduled.
        for (const QString &id : {u"class|X|1"_s, u"summary|Y"_s, manual, u"auto|stale"_s})
            f.seed(id);
        QList<AutoReminderItem> items{d::item(u"A"_s, d::berlin(2026, 3, 12, 12, 0)),
                                      d::item(u"B"_s, d::berlin(2026, 3, 13, 12, 0))};
        f.reminders->scheduleAutoEventReminders(items);
        QCOMPARE(f.identifiers(u"auto|"_s), (QStringList{u"auto|A"_s, u"auto|B"_s}));

        // Created after the first scheduling, so the counts below cover only the later calls.
        QSignalSpy changes(f.center.get(), &LocalNotificationCenter::pendingChanged);
        f.reminders->scheduleAutoEventReminders(items);
        QCOMPARE(changes.size(), 0);

        items[1].body = u"Renamed recording"_s;
        f.reminders->scheduleAutoEventReminders(items);
        // One signal for two items: B is replaced, while A is left alone because its request would
        // come out the same.
        QCOMPARE(changes.size(), 1);
        QCOMPARE(f.pending(u"auto|B"_s)->body, u"Renamed recording"_s);

        items.removeFirst();
        f.reminders->scheduleAutoEventReminders(items);
        // The full list, without a prefix, shows that the manual, class and summary requests
        // outlived all four calls.
        QCOMPARE(f.identifiers(), (QStringList{manual, u"auto|B"_s, u"class|X|1"_s, u"summary|Y"_s}));
    }

    // Six classes each weekday, all alerted: the 40 earliest meetings of the next 14 days are queued.
    void classRemindersCappedToTheEarliest()
    {
        namespace d = tst_local_reminders_detail;
        // At 07:00 on Monday even the first alert, 07:50 for the 08:00 class, is still ahead, so
        // this day counts in full.
        d::Fixture f(d::berlin(2026, 3, 2, 7, 0));
        QList<TimetableCourse> courses;
        for (int weekday = 1; weekday <= 5; ++weekday) {
            // Hours 8 to 13 on five days make 30 meetings a week and 60 within the 14 days, well
            // above the cap. The 100-minute classes overlap, which has no bearing on their
            // reminders.
            for (int hour = 8; hour < 14; ++hour)
                courses << d::course(weekday, hour * 60, 10);
        }
        // The stale meeting belongs to no course and has to go, so it cannot take up one of the
        // capped places.
        f.seed(u"class|stale|1"_s);
        f.seed(u"auto|keep"_s);
        f.reminders->scheduleClassReminders(d::timetable(courses));
        const QStringList classes = f.identifiers(u"class|"_s);
        QCOMPARE(classes.size(), LocalReminders::kClassCap);
        QVERIFY(!classes.contains(u"class|stale|1"_s));
        QVERIFY(f.pending(u"auto|keep"_s));
        // Six days of six classes, then the first four of Tuesday 10 March.
        std::optional<Date> latest;
        // Looks for the latest moment over the whole queue, so the test does not depend on the
        // order in which the center lists its requests.
        for (const LocalNotificationRequest &request : f.center->pendingRequests()) {
            if (request.identifier.startsWith(u"class|"_s) && (!latest || *request.fire.date() > *latest))
                latest = request.fire.date();
        }
        // Monday 2 to Monday 9 March gives 36 meetings. The four left over are Tuesday's at 8, 9,
        // 10 and 11 o'clock, and the last of them rings ten minutes early, at 10:50.
        QCOMPARE(latest, std::optional(d::berlin(2026, 3, 10, 10, 50)));
        QCOMPARE(f.pending(LocalReminders::classIdentifier(courses[0].id, d::berlin(2026, 3, 2, 8, 0)))->fire,
                 (FireComponents{2026, 3, 2, 7, 50}));
    }

    void classAlert_data()
    {
        namespace d = tst_local_reminders_detail;
        QTest::addColumn<std::optional<qint64>>("alert");
        QTest::addColumn<QString>("location");
        QTest::addColumn<QDateTime>("fireTime");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("body");
        // Tuesday 3 March, 08:00 to 09:40.
        QTest::newRow("absent") << std::optional<qint64>() << QString() << QDateTime() << QString()
                                << QString();
        // -1 is a stored value that means no alert, just like an absent one.
        QTest::newRow("-1") << std::optional<qint64>(-1) << QString() << QDateTime() << QString()
                            << QString();
        // Zero is a real alert at the start of class, so it must not be taken for none.
        QTest::newRow("0") << std::optional<qint64>(0) << QString() << d::berlinTime(2026, 3, 3, 8, 0)
                           << u"Maths · Starting now"_s << u"08:00 – 09:40"_s;
        // A full day before Tuesday 08:00 is Monday 08:00, one hour after the test clock. The room
        // is added to the body only when there is one.
        QTest::newRow("1 day, with a room")
            << std::optional<qint64>(1440) << u"Room 101"_s << d::berlinTime(2026, 3, 2, 8, 0)
            << u"Maths · Starts in 1 day"_s << u"08:00 – 09:40 · Room 101"_s;
    }
    void classAlert()
    {
        namespace d = tst_local_reminders_detail;
        QFETCH(std::optional<qint64>, alert);
        QFETCH(QString, location);
        QFETCH(QDateTime, fireTime);
        const std::optional<Date> fire = d::optionalDate(fireTime);
        QFETCH(QString, title);
        QFETCH(QString, body);
        d::Fixture f(d::berlin(2026, 3, 2, 7, 0));
        // Kept in a variable because its id is needed below to work out the identifier of the
        // meeting.
        const TimetableCourse tuesday = d::course(2, 480, alert, location);
        f.reminders->scheduleClassReminders(d::timetable({tuesday}));
        const std::optional<LocalNotificationRequest> first =
            f.pending(LocalReminders::classIdentifier(tuesday.id, d::berlin(2026, 3, 3, 8, 0)));
        QCOMPARE(first.has_value(), fire.has_value());
        // Two Tuesdays, 3 and 10 March, have a meeting within the 14 days; 17 March lies beyond
        // them.
        QCOMPARE(f.identifiers(u"class|"_s).size(), fire ? 2 : 0);
        if (!fire)
            return;
        QCOMPARE(first->fire, FireComponents::of(*fire));
        QCOMPARE(first->title, title);
        QCOMPARE(first->body, body);
    }

    // Meetings already queued follow a changed alert instead of ringing at the old lead.
    void changedAlertMovesQueuedMeetings()
    {
        namespace d = tst_local_reminders_detail;
        d::Fixture f(d::berlin(2026, 3, 2, 7, 0));
        TimetableCourse tuesday = d::course(2, 480, 10);
        f.reminders->scheduleClassReminders(d::timetable({tuesday}));
        // The course id and the start stay the same, and so does the identifier. The change shows
        // only in the fire time and the text, so a comparison of identifiers alone would miss it.
        tuesday.alert = 30;
        f.reminders->scheduleClassReminders(d::timetable({tuesday}));
        const std::optional<LocalNotificationRequest> first =
            f.pending(LocalReminders::classIdentifier(tuesday.id, d::berlin(2026, 3, 3, 8, 0)));
        QVERIFY(first);
        QCOMPARE(first->fire, (FireComponents{2026, 3, 3, 7, 30}));
        QCOMPARE(first->title, u"Maths · Starts in 30 min"_s);
        // Still two requests: the new ones took the place of the old ones instead of joining them.
        QCOMPARE(f.identifiers(u"class|"_s).size(), 2);
    }

    // The file calendar rings nothing, so exported events and classes keep their local reminders; a calendar
    // that rings its alarms takes them over.
    void calendarCopyRule_data()
    {
        QTest::addColumn<bool>("deliversAlarms");
        QTest::newRow("file calendar") << false;
        QTest::newRow("calendar with alarms") << true;
    }
    void calendarCopyRule()
    {
        namespace d = tst_local_reminders_detail;
        QFETCH(bool, deliversAlarms);
        d::Fixture f(d::berlin(2026, 3, 2, 7, 0));
        f.deliversAlarms = deliversAlarms;
        // Sync is on for events and the timetable below names a calendar in both rows, so the
        // hook's answer is the only difference between them.
        f.settings->setBool(u"events.calendarSync"_s, true);
        const ManualEvent event = d::manualEvent(true, d::berlin(2026, 3, 12, 14, 0), 15);
        f.held << event.id;
        f.reminders->scheduleManualEventReminder(event);
        f.reminders->scheduleAutoEventReminders({d::item(u"A"_s, d::berlin(2026, 3, 12, 12, 0))});
        f.reminders->scheduleClassReminders(d::timetable({d::course(2, 480, 10)}, u"apple"_s));
        // Manual events, automatic items and classes follow the same rule. Without alarms from the
        // calendar both Tuesdays, 3 and 10 March, stay queued.
        QCOMPARE(f.pending(uuidText(event.id)).has_value(), !deliversAlarms);
        QCOMPARE(f.pending(u"auto|A"_s).has_value(), !deliversAlarms);
        QCOMPARE(f.identifiers(u"class|"_s).size(), deliversAlarms ? 0 : 2);
    }

    void labels_data()
    {
        QTest::addColumn<QString>("function");
        QTest::addColumn<qint64>("minutes");
        QTest::addColumn<QString>("english");
        // Builds the row name from function and minutes, so each pair may appear once and a
        // failure names its case.
        const auto row = [](const char *function, qint64 minutes, const QString &english) {
            QTest::addRow("%s %lld", function, minutes) << QString::fromLatin1(function) << minutes << english;
        };
        row("classStartsInText", 0, u"Starting now"_s);
        row("classStartsInText", 60, u"Starts in 1 hour"_s);
        row("classStartsInText", 120, u"Starts in 2 hours"_s);
        // 90 is not a whole number of hours, so it stays in minutes, while 60 and 120 turn into
        // hours.
        row("classStartsInText", 90, u"Starts in 90 min"_s);
        row("classStartsInText", 1440, u"Starts in 1 day"_s);
        row("classStartsInText", 2880, u"Starts in 2 days"_s);
        row("eventLeadLabel", 0, u"At time of event"_s);
        row("eventLeadLabel", 15, u"15 min before"_s);
        row("eventLeadLabel", 90, u"1 hour before"_s);
        // Several days are given in hours here, 4320 / 60 = 72, while a full week of 10080 minutes
        // has a wording of its own.
        row("eventLeadLabel", 4320, u"72 hours before"_s);
        row("eventLeadLabel", 10080, u"1 week before"_s);
        row("classAlertLabel", 0, u"At start of class"_s);
        row("classAlertLabel", -1, u"None"_s);
        row("classAlertLabel", 120, u"2 hours before"_s);
        row("classAlertLabel", 1440, u"1 day before"_s);
    }
    void labels()
    {
        QFETCH(QString, function);
        QFETCH(qint64, minutes);
        QFETCH(QString, english);
        // The last branch takes every other name, so rows for a further function need a branch of
        // their own.
        const QString text = function == u"classStartsInText"_s ? classStartsInText(minutes)
                             : function == u"eventLeadLabel"_s  ? eventLeadLabel(minutes)
                                                                : classAlertLabel(minutes);
        QCOMPARE(text, english);
    }
};

// The class with Q_OBJECT lives in a .cpp file, so the moc output has to be included below or its
// meta-object would be missing at link time.
PELKO_TEST(LocalRemindersTest)

#include "tst_local_reminders.moc"
