// The reminder sync with its real inputs: a library with recordings, the events and timetable stores, the local
// reminders over a notification centre in a temporary folder, the calendar files in a temporary folder, the Google
// calendar client against the fake server, and the manual clock. The scan it triggers is counted, not run.
#include "core/app_language.h"
#include "core/stored_settings.h"
#include "events/calendar_sync.h"
#include "events/event_records.h"
#include "events/events_reminder_sync.h"
#include "events/events_state.h"
#include "events/google_calendar_store.h"
#include "events/local_reminders.h"
#include "events_ai_fixture.h"
#include "onboarding/onboarding_state.h"
#include "onboarding/permission_primer.h"
#include "pending_identifiers.h"
#include "platform/desktop_notifications.h"
#include "platform/ics_calendar_store.h"
#include "platform/local_notification_center.h"
#include "support/test_registry.h"
#include "timetable/timetable_store.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using namespace pelko;
using namespace pelko::test;
using namespace Qt::StringLiterals;

namespace tst_events_reminder_sync_detail {

// Every file under the folder with its bytes: a run that wrote nothing leaves this unchanged.
QMap<QString, QByteArray> folderContents(const QString &path)
{
    QMap<QString, QByteArray> contents;
    QDirIterator it(path, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        file.open(QIODevice::ReadOnly);
        contents.insert(file.fileName(), file.readAll());
    }
    return contents;
}

struct Parts {
    QTemporaryDir folder;
    OnboardingState onboarding{QStringList()};
    PermissionPrimer primer{onboarding};
    std::unique_ptr<LocalNotificationCenter> center;
    std::unique_ptr<LocalReminders> reminders;
    std::unique_ptr<IcsCalendarStore> calendar;
    EventsState events;
    TimetableStore timetable;
    std::unique_ptr<GoogleCalendarStore> google;
    int scans = 0;
    std::unique_ptr<EventsReminderSync> sync;

    Parts(EventsAIFixture &fixture)
    {
        QFile authorization(folder.filePath(u"notification-authorization.json"_s));
        authorization.open(QIODevice::WriteOnly);
        authorization.write(R"({"authorized":true})");
        authorization.close();
        center = std::make_unique<LocalNotificationCenter>(folder.path(), &fixture.clock(),
                                                           DesktopNotifications::shared());
        reminders = std::make_unique<LocalReminders>(*center, primer, &fixture.clock());
        calendar = std::make_unique<IcsCalendarStore>(folder.filePath(u"Calendars"_s));
        CalendarSync::setStore(calendar.get());
        CalendarSync::resetForTesting();
        events.load(u"U1"_s);
        timetable.load(u"U1"_s);
        google = std::make_unique<GoogleCalendarStore>(CalendarAPI(fixture.server().baseUrl().toString()));
    }
    ~Parts()
    {
        sync.reset();
        CalendarSync::setStore(nullptr);
        CalendarSync::resetForTesting();
    }

    EventsReminderSync &start(LibraryStore &library)
    {
        EventsReminderSync::Inputs inputs;
        inputs.context = &library;
        inputs.events = &events;
        inputs.timetable = &timetable;
        inputs.reminders = reminders.get();
        inputs.google = google.get();
        inputs.scan = [this](CancelToken) -> QCoro::Task<> {
            ++scans;
            co_return;
        };
        sync = std::make_unique<EventsReminderSync>(std::move(inputs));
        sync->appear();
        return *sync;
    }

    QStringList pending(const QString &prefix) const { return pendingIdentifiers(*center, prefix); }
    // The keys of the managed events of the target's calendar.
    static QStringList written(CalendarSync::Target target)
    {
        QStringList keys;
        if (const std::optional<CalendarInfo> calendar = CalendarSync::existingCalendar(target)) {
            for (const CalendarEvent &event : CalendarSync::managedEvents(*calendar))
                keys << CalendarSync::managedKey(event.url).value_or(QString());
        }
        keys.sort();
        keys.removeDuplicates();
        return keys;
    }
    void saveTimetable(const QString &choice)
    {
        Timetable table;
        table.id = QUuid(u"{6f1c3a52-0c1e-4f43-9b8e-2b1f7a1c0d11}"_s);
        table.name = u"This Term"_s;
        table.termStart = Date::fromDateTime(QDateTime(QDate(2026, 3, 2), QTime(0, 0)));
        table.termEnd = Date::fromDateTime(QDateTime(QDate(2026, 7, 1), QTime(0, 0)));
        table.calendar = choice;
        timetable.save(table);
    }
};

void settle(ManualClock &clock, std::chrono::milliseconds by)
{
    clock.advance(by);
    QCoreApplication::processEvents();
}

} // namespace tst_events_reminder_sync_detail

class EventsReminderSyncTest : public QObject
{
    Q_OBJECT
    EventsAIFixture m_fixture;
    QString m_essayKey;
    QString m_quizKey;

    FakeServer &server() { return m_fixture.server(); }
    // A recording with two dated events and an undated one.
    void addLecture()
    {
        MeetingProject *lecture =
            m_fixture.recording(u"Lecture 3"_s, atOffset(2026, 3, 9, 10, 0, 8),
                                {EventsAIFixture::item(u"Essay 2"_s, u"2026-03-14"_s),
                                 EventsAIFixture::item(u"Quiz"_s, u"2026-03-18"_s), EventsAIFixture::item(u"Read"_s)});
        m_essayKey = aiEventKey(lecture->id(), u"Essay 2"_s);
        m_quizKey = aiEventKey(lecture->id(), u"Quiz"_s);
    }
    QString autoID(const QString &key) const { return u"auto|"_s + key; }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_fixture.startServer()); }
    void cleanupTestCase() { EventsAIFixture::stopServer(); }
    void init()
    {
        m_fixture.reset(atOffset(2026, 3, 10, 10, 0, 8));
        AppLanguage::applyLive(AppLanguage::en);
        server().route("POST", QString::fromLatin1(CalendarAPI::kSettingsPath), FakeResponse::json(200, {}));
        addLecture();
    }
    void cleanup() { m_fixture.release(); }

    // The body: the due day in the in-app language, " · " and the recording's title.
    void reminderBodies()
    {
        StudyEvent event;
        event.projectTitle = u"Lecture 3"_s;
        event.due = atOffset(2026, 3, 14, 23, 59, 8);
        QCOMPARE(EventsReminderSync::reminderBody(event), u"Saturday, Mar 14 · Lecture 3"_s);
        AppLanguage::applyLive(AppLanguage::zhHans);
        QCOMPARE(EventsReminderSync::reminderBody(event), u"3月14日星期六 · Lecture 3"_s);
        AppLanguage::applyLive(AppLanguage::fr);
        QCOMPARE(EventsReminderSync::reminderBody(event), u"samedi 14 mars · Lecture 3"_s);
    }

    // Dated found events get automatic reminders; switching them off withdraws every one and tells the Google
    // calendar; marking one done withdraws its own.
    void automaticReminders()
    {
        tst_events_reminder_sync_detail::Parts parts(m_fixture);
        parts.center->add(LocalNotificationRequest{u"class|x|1"_s, u"C"_s, u"C"_s, FireComponents{2030, 1, 1, 9, 0}, {}});
        parts.start(m_fixture.store());
        QCOMPARE(parts.pending(u"auto|"_s), (QStringList{autoID(m_essayKey), autoID(m_quizKey)}));

        parts.events.setDone(m_essayKey, true);
        QCOMPARE(parts.pending(u"auto|"_s), QStringList{autoID(m_quizKey)});

        m_fixture.settings().setBool(QString::fromLatin1(kEventsAutoRemindKey), false);
        QVERIFY(parts.pending(u"auto|"_s).isEmpty());
        QCOMPARE(parts.pending(u"class|"_s), QStringList{u"class|x|1"_s});
        QVERIFY(server().waitForRequests(1));
        const QList<RecordedRequest> reports = server().requests("POST", QString::fromLatin1(CalendarAPI::kSettingsPath));
        QCOMPARE(reports.size(), 1);
        QCOMPARE(reports[0].json()[u"auto_remind"_s], QJsonValue(false));

        m_fixture.settings().setBool(QString::fromLatin1(kEventsAutoRemindKey), true);
        QCOMPARE(parts.pending(u"auto|"_s), QStringList{autoID(m_quizKey)});
        // Only a change is reported: writing the same value again sends nothing more.
        m_fixture.settings().setBool(QString::fromLatin1(kEventsAutoRemindKey), true);
        QVERIFY(server().waitForRequests(2));
        QCOMPARE(server().requests("POST", QString::fromLatin1(CalendarAPI::kSettingsPath)).size(), 2);
    }

    // With the export off an event change leaves the calendar files alone; switching it on writes every open
    // dated event 0.8 s later; a burst of changes leads to one run after the last.
    void eventsExport()
    {
        namespace d = tst_events_reminder_sync_detail;
        d::Parts parts(m_fixture);
        parts.start(m_fixture.store());
        d::settle(m_fixture.clock(), std::chrono::seconds(2));
        const QMap<QString, QByteArray> before = d::folderContents(parts.folder.filePath(u"Calendars"_s));
        parts.events.setDone(m_quizKey, true);
        d::settle(m_fixture.clock(), std::chrono::seconds(2));
        QCOMPARE(d::folderContents(parts.folder.filePath(u"Calendars"_s)), before);

        m_fixture.settings().setBool(QString::fromLatin1(CalendarSync::kEventsSyncKey), true);
        d::settle(m_fixture.clock(), std::chrono::milliseconds(799));
        QVERIFY(d::Parts::written(CalendarSync::Target::events).isEmpty());
        d::settle(m_fixture.clock(), std::chrono::milliseconds(1));
        QCOMPARE(d::Parts::written(CalendarSync::Target::events), QStringList{m_essayKey});
        // Exported events ring their own alarms only where the calendar does; here it does not, so the
        // automatic reminders stay.
        QCOMPARE(parts.pending(u"auto|"_s), QStringList{autoID(m_essayKey)});
        d::settle(m_fixture.clock(), std::chrono::seconds(2));

        const int commits = parts.calendar->commitCount();
        const qint64 tick = parts.sync->calendarTick();
        parts.events.setDone(m_quizKey, false);
        d::settle(m_fixture.clock(), std::chrono::milliseconds(250));
        parts.events.setDone(m_essayKey, true);
        d::settle(m_fixture.clock(), std::chrono::milliseconds(250));
        parts.events.setDone(m_essayKey, false);
        d::settle(m_fixture.clock(), std::chrono::milliseconds(799));
        QCOMPARE(parts.calendar->commitCount(), commits);
        d::settle(m_fixture.clock(), std::chrono::milliseconds(1));
        QCOMPARE(parts.calendar->commitCount(), commits + 1);
        QCOMPARE(d::Parts::written(CalendarSync::Target::events), (QStringList{m_essayKey, m_quizKey}));
        // The calendar's notice of our own commit runs the exports once more in full; they find nothing to change.
        d::settle(m_fixture.clock(), std::chrono::seconds(5));
        QCOMPARE(parts.calendar->commitCount(), commits + 1);
        QCOMPARE(parts.sync->calendarTick(), tick + 1);
    }

    // A timetable that does not ask for the calendar runs the timetable export with an empty list, which removes
    // the classes written before; without full access nothing is touched.
    void timetableExport()
    {
        namespace d = tst_events_reminder_sync_detail;
        d::Parts parts(m_fixture);
        CalendarSync::Spec lecture;
        lecture.key = u"tt|course|20260311"_s;
        lecture.title = u"CS101 Lecture"_s;
        lecture.start = atOffset(2026, 3, 11, 8, 0, 8);
        lecture.end = atOffset(2026, 3, 11, 9, 30, 8);
        CalendarSync::sync({lecture}, CalendarSync::Target::timetable);
        QCOMPARE(d::Parts::written(CalendarSync::Target::timetable), QStringList{lecture.key});
        parts.saveTimetable(u"apple"_s);

        parts.calendar->setFullEventAccess(false);
        EventsReminderSync &sync = parts.start(m_fixture.store());
        parts.saveTimetable(u"none"_s);
        QCOMPARE(sync.timetableRev(), qint64(1));
        d::settle(m_fixture.clock(), std::chrono::seconds(2));
        parts.calendar->setFullEventAccess(true);
        QCOMPARE(d::Parts::written(CalendarSync::Target::timetable), QStringList{lecture.key});

        parts.saveTimetable(u"apple"_s);
        parts.saveTimetable(u"none"_s);
        QCOMPARE(sync.timetableRev(), qint64(3));
        d::settle(m_fixture.clock(), std::chrono::milliseconds(799));
        QCOMPARE(d::Parts::written(CalendarSync::Target::timetable), QStringList{lecture.key});
        d::settle(m_fixture.clock(), std::chrono::milliseconds(1));
        QVERIFY(d::Parts::written(CalendarSync::Target::timetable).isEmpty());
    }

    // A calendar change notice matters only while the events export is on or the timetable asks for the calendar.
    void calendarNotices()
    {
        namespace d = tst_events_reminder_sync_detail;
        d::Parts parts(m_fixture);
        parts.saveTimetable(u"none"_s);
        EventsReminderSync &sync = parts.start(m_fixture.store());
        d::settle(m_fixture.clock(), std::chrono::seconds(2));
        const size_t key = sync.calendarKey();
        const int writes = parts.calendar->writeCount();
        Q_EMIT parts.calendar->changed();
        d::settle(m_fixture.clock(), std::chrono::seconds(2));
        QCOMPARE(sync.calendarTick(), qint64(0));
        QCOMPARE(sync.calendarKey(), key);
        QCOMPARE(parts.calendar->writeCount(), writes);

        parts.saveTimetable(u"apple"_s);
        Q_EMIT parts.calendar->changed();
        QCOMPARE(sync.calendarTick(), qint64(1));
        QVERIFY(sync.calendarKey() != key);
    }

    // The scan starts 3 s after the content appears, once; content gone within those 3 s never scans.
    void scanTrigger()
    {
        namespace d = tst_events_reminder_sync_detail;
        {
            d::Parts parts(m_fixture);
            parts.start(m_fixture.store());
            d::settle(m_fixture.clock(), std::chrono::milliseconds(2999));
            QCOMPARE(parts.scans, 0);
            d::settle(m_fixture.clock(), std::chrono::milliseconds(1));
            QCOMPARE(parts.scans, 1);
            parts.sync->appear();
            d::settle(m_fixture.clock(), std::chrono::seconds(10));
            QCOMPARE(parts.scans, 1);
        }
        d::Parts parts(m_fixture);
        parts.start(m_fixture.store());
        d::settle(m_fixture.clock(), std::chrono::seconds(2));
        parts.sync.reset();
        d::settle(m_fixture.clock(), std::chrono::seconds(10));
        QCOMPARE(parts.scans, 0);
    }
};

PELKO_TEST(EventsReminderSyncTest)
#include "tst_events_reminder_sync.moc"
