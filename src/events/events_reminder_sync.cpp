/*
 * Keeps the automatic reminders and the calendar copies of events and classes in step with the
 * library, the timetable and the settings. Signals lead to inputsChanged(), which hashes what each
 * piece of work depends on into a key and hands it to that work's KeyedTask; only a changed key
 * starts the work again. Both exports wait out a delay first, so a burst of changes ends in one
 * write. Keys are handed out only between appear() and disappear(). appear() also starts the
 * trigger that scans the recordings for events after a delay of its own.
 */
#include "events/events_reminder_sync.h"

#include "core/date_formatters.h"
#include "core/detached_task.h"
#include "core/settings.h"
#include "core/stored_settings.h"
#include "events/calendar_sync.h"
#include "events/event_records.h"
#include "events/event_rows.h"
#include "events/event_scan.h"
#include "events/events_state.h"
#include "events/google_calendar_store.h"
#include "events/local_reminders.h"
#include "library/library_filtering.h"
#include "library/library_store.h"
#include "model/meeting_project.h"
#include "timetable/timetable_store.h"

#include <QHash>
#include <QHashFunctions>

using namespace Qt::StringLiterals;

namespace pelko {

// One piece of work and the key it was started for: a new key cancels the running piece and starts it again.
class EventsReminderSync::KeyedTask
{
public:
    using Work = std::function<QCoro::Task<>(CancelToken)>;
    explicit KeyedTask(Work work) : m_work(std::move(work)) {}
    ~KeyedTask() { stop(); }

    void update(size_t key)
    {
        // The token stays set after the work has finished, so an unchanged key does not repeat
        // finished work either; stop() is what makes the same key count as new.
        if (m_token && m_key == key)
            return;
        stop();
        m_key = key;
        // Key and token are set before the work starts, because it runs at once up to its first
        // wait: an update() with the same key made from inside it then returns above.
        m_token = CancelToken();
        runDetached(m_work(*m_token));
    }
    void stop()
    {
        if (m_token)
            m_token->cancel();
        m_token.reset();
    }

private:
    Work m_work;
    size_t m_key = 0;
    std::optional<CancelToken> m_token;
};

EventScanTrigger::EventScanTrigger(Scan scan, QObject *parent)
    : QObject(parent)
    , m_scan(std::move(scan))
{
}

EventScanTrigger::~EventScanTrigger()
{
    disappear();
}

void EventScanTrigger::appear()
{
    // m_run stays set after disappear(), so one trigger starts at most one scan, however often it
    // appears.
    if (m_run)
        return;
    m_run = CancelToken();
    // The lambda captures nothing and takes its data as parameters: these are copied into the
    // coroutine and outlive the first wait, whereas captures would die with the temporary lambda
    // at the end of this statement.
    runDetached([](Scan scan, CancelToken token) -> QCoro::Task<> {
        QCoro::Task<bool> waiting = Clock::shared().sleep(kDelay, token);
        const bool waited = co_await std::move(waiting);
        if (!waited || token.isCancelled())
            co_return;
        QCoro::Task<> scanning = scan(token);
        co_await std::move(scanning);
    }(m_scan, *m_run));
}

void EventScanTrigger::disappear()
{
    if (m_run)
        m_run->cancel();
}

EventsReminderSync::EventsReminderSync(Inputs inputs, QObject *parent)
    : QObject(parent)
    , m_inputs(std::move(inputs))
    , m_context(m_inputs.context)
{
    if (!m_inputs.events)
        m_inputs.events = &EventsState::shared();
    if (!m_inputs.timetable)
        m_inputs.timetable = &TimetableStore::shared();
    if (!m_inputs.reminders)
        m_inputs.reminders = &LocalReminders::shared();
    if (!m_inputs.google)
        m_inputs.google = &GoogleCalendarStore::shared();
    EventScanTrigger::Scan scan = m_inputs.scan;
    if (!scan) {
        // Not a coroutine itself: it reads m_recordings when called, which is after the trigger's
        // delay, and hands on the scan's task. Without a library it returns a task that does
        // nothing.
        scan = [this](CancelToken token) -> QCoro::Task<> {
            if (!m_context)
                return []() -> QCoro::Task<> { co_return; }();
            return EventScan::run(m_recordings, *m_context, std::move(token));
        };
    }
    m_trigger = new EventScanTrigger(std::move(scan), this);

    // This work never waits, so the reminders are set before update() returns, and its token has
    // nothing to cancel.
    m_reminderTask = std::make_unique<KeyedTask>([this](CancelToken) -> QCoro::Task<> {
        scheduleAutoReminders();
        co_return;
    });
    m_eventsExport = std::make_unique<KeyedTask>([this](CancelToken token) { return exportEvents(token); });
    m_timetableExport = std::make_unique<KeyedTask>([this](CancelToken token) { return exportTimetable(token); });
    m_cleanUp = std::make_unique<KeyedTask>([](CancelToken) -> QCoro::Task<> {
        CalendarSync::removeLegacyReminders();
        co_return;
    });

    // The starting values are taken before the signals are connected, so that the first signal is
    // compared with the state at construction and counts only if something differs.
    m_lastAutoRemind = autoRemind();
    m_lastTimetable = m_inputs.timetable->timetable();
    reloadRecordings();
    if (m_context) {
        connect(m_context, &LibraryStore::contentsChanged, this, [this] {
            reloadRecordings();
            inputsChanged();
        });
        connect(m_context, &LibraryStore::recordEdited, this, [this](StoredRecord *record, int property) {
            // Of the edits to a recording, only deletedAt makes the list be fetched again here;
            // the others leave the list as it is and just have the keys checked.
            if (qobject_cast<MeetingProject *>(record) && property == int(MeetingProject::Property::deletedAt))
                reloadRecordings();
            recordingsEdited();
        });
    }
    EventsState *events = m_inputs.events;
    for (const auto signal : {&EventsState::doneChanged, &EventsState::manualChanged, &EventsState::hiddenChanged,
                              &EventsState::userIDChanged, &EventsState::zoneChanged})
        connect(events, signal, this, &EventsReminderSync::inputsChanged);
    connect(m_inputs.timetable, &TimetableStore::timetableChanged, this, &EventsReminderSync::timetableChanged);
    connect(&Settings::standard(), &Settings::valueChanged, this, &EventsReminderSync::settingChanged);
    connect(&CalendarSync::store(), &CalendarStore::changed, this, &EventsReminderSync::calendarStoreChanged);
}

EventsReminderSync::~EventsReminderSync()
{
    disappear();
}

void EventsReminderSync::appear()
{
    if (m_appeared)
        return;
    // Must come before inputsChanged(), which does nothing while this is false.
    m_appeared = true;
    if (m_recordings.size() >= kPreparedFrom)
        runDetached(appearOncePrepared());
    else
        inputsChanged();
    m_trigger->appear();
}

QCoro::Task<> EventsReminderSync::appearOncePrepared()
{
    // The object can be destroyed during the wait below, so no member may be touched after it
    // until this pointer has been checked.
    const QPointer<EventsReminderSync> self(this);
    // The keys read every event of the library: its events are built on the pool first, and the keys wait for
    // them (a change meanwhile included).
    m_preparing = true;
    auto preparing = m_inputs.events->prepareStudyEvents(m_recordings);
    co_await std::move(preparing);
    if (!self)
        co_return;
    // Cleared before the call, which would otherwise return early. Calls dropped during the wait
    // are made good by this one, as keys are worked out from the present state; after a
    // disappear() meanwhile it does nothing.
    m_preparing = false;
    inputsChanged();
}

void EventsReminderSync::disappear()
{
    // Stopping drops each task's token, so the next appear() runs all four again even with
    // unchanged keys. The destructor comes through here too, which cancels exports still waiting.
    m_appeared = false;
    m_trigger->disappear();
    m_reminderTask->stop();
    m_eventsExport->stop();
    m_timetableExport->stop();
    m_cleanUp->stop();
}

bool EventsReminderSync::autoRemind() const
{
    return autoRemindEnabled();
}

bool EventsReminderSync::calendarOn() const
{
    return CalendarSync::eventsSyncEnabled();
}

void EventsReminderSync::reloadRecordings()
{
    m_recordings.clear();
    // A failed fetch counts as no recordings.
    if (m_context)
        m_recordings = m_context->fetchProjects(activeProjectsQuery()).value_or(QList<MeetingProject *>());
}

void EventsReminderSync::recordingsEdited()
{
    m_inputsChange.schedule();
}

QList<StudyEvent> EventsReminderSync::rows()
{
    return m_inputs.events->studyEvents(m_recordings);
}

size_t EventsReminderSync::reminderKey()
{
    QtPrivate::QHashCombine combine;
    size_t key = 0;
    key = combine(key, autoRemind());
    key = combine(key, calendarOn());
    const QSet<QString> &done = m_inputs.events->done();
    for (const StudyEvent &event : rows()) {
        // The same filter as in autoReminderItems, and the two must stay alike: an event skipped
        // only here could change its day without its reminder being set again. An event that is
        // ticked off leaves the key and so changes it.
        if (event.isManual() || !event.due || done.contains(event.id))
            continue;
        key = combine(key, event.id);
        key = combine(key, event.due->timeIntervalSinceReferenceDate());
        key = combine(key, event.task);
    }
    return key;
}

size_t EventsReminderSync::calendarKey()
{
    QtPrivate::QHashCombine combine;
    size_t key = 0;
    key = combine(key, calendarOn());
    // The tick is the only part that moves when the calendar was changed from outside; without it
    // the key would stay equal and the export would not run.
    key = combine(key, m_calendarTick);
    // With the export off the events do not matter, so the cost of building and hashing them is
    // saved.
    if (!calendarOn())
        return key;
    key = combine(key, autoRemind());
    const QList<StudyEvent> events = rows();
    key = combine(key, events.size());
    for (const StudyEvent &event : events)
        key = combine(key, qHash(event));
    // The hash of a QSet does not depend on its iteration order, so equal sets give equal keys.
    key = combine(key, qHash(m_inputs.events->done()));
    return key;
}

void EventsReminderSync::inputsChanged()
{
    if (!m_appeared || m_preparing)
        return;
    m_reminderTask->update(reminderKey());
    const size_t calendar = calendarKey();
    m_eventsExport->update(calendar);
    // The "#" keeps the two numbers apart: revision 1 with tick 12 and revision 11 with tick 2
    // would both read "112" without it.
    m_timetableExport->update(qHash(QString::number(m_timetableRev) + u'#' + QString::number(m_calendarTick)));
    m_cleanUp->update(calendar);
}

void EventsReminderSync::timetableChanged()
{
    const std::optional<Timetable> &timetable = m_inputs.timetable->timetable();
    // The signal may come without a real change; comparing with the kept copy saves a needless
    // export.
    if (timetable == m_lastTimetable)
        return;
    m_lastTimetable = timetable;
    ++m_timetableRev;
    inputsChanged();
}

void EventsReminderSync::calendarStoreChanged()
{
    const std::optional<Timetable> &timetable = m_inputs.timetable->timetable();
    const bool classesMirrored = timetable && timetable->calendarChoice() == TimetableCalendar::apple;
    // With neither events nor classes mirrored, a change in the calendar concerns nothing here.
    if (!calendarOn() && !classesMirrored)
        return;
    // The calendar changed outside the last runs: the next ones compare with the calendar itself.
    CalendarSync::forgetSignatures();
    // Part of both export keys, so events and classes are each compared with the calendar again.
    ++m_calendarTick;
    inputsChanged();
}

void EventsReminderSync::settingChanged(const QString &key)
{
    if (key == QLatin1String(kEventsAutoRemindKey)) {
        const bool on = autoRemind();
        // Only a real flip is pushed to Google; a signal that repeats the known value just goes on
        // to the key check.
        if (on != m_lastAutoRemind) {
            m_lastAutoRemind = on;
            m_inputs.google->pushSettings(on);
        }
    } else if (key != QLatin1String(CalendarSync::kEventsSyncKey)) {
        return;
    }
    inputsChanged();
}

QString EventsReminderSync::reminderBody(const StudyEvent &event)
{
    return reminderBody(event, event.due ? skeletonDateText(*event.due, appLanguageLocale(), u"MMMdEEEE"_s) : QString());
}

QString EventsReminderSync::reminderBody(const StudyEvent &event, const QString &dayText)
{
    return dayText + u" · "_s + event.projectTitle;
}

QList<AutoReminderItem> EventsReminderSync::autoReminderItems(const QList<StudyEvent> &rows,
                                                              const QSet<QString> &done, bool autoRemind)
{
    QList<AutoReminderItem> items;
    if (!autoRemind)
        return items;
    // Writing a day out takes a formatter's work: a library's events fall on a few hundred days, each written once.
    QHash<double, QString> dayTexts;
    for (const StudyEvent &event : rows) {
        if (event.isManual() || done.contains(event.id) || !event.due)
            continue;
        // The exact instant is the key, so only events with an identical due value share a text.
        const double at = event.due->timeIntervalSinceReferenceDate();
        auto day = dayTexts.constFind(at);
        // An insert can invalidate older iterators of the hash, so `day` is replaced by the one
        // insert returns.
        if (day == dayTexts.cend())
            day = dayTexts.insert(at, skeletonDateText(*event.due, appLanguageLocale(), u"MMMdEEEE"_s));
        items.append(AutoReminderItem{event.id, event.task, *event.due, reminderBody(event, *day)});
    }
    return items;
}

void EventsReminderSync::scheduleAutoReminders()
{
    // With automatic reminders off the list is empty, which withdraws every pending one.
    m_inputs.reminders->scheduleAutoEventReminders(
        autoReminderItems(rows(), m_inputs.events->done(), autoRemind()));
}

QCoro::Task<> EventsReminderSync::exportEvents(CancelToken token)
{
    // Switching the export off ends here without a sync, so this method removes nothing from the
    // calendar; exportTimetable, by contrast, syncs an empty list.
    if (!calendarOn())
        co_return;
    // Each new key cancels the wait of the run before it, so several changes within the delay lead
    // to one export.
    QCoro::Task<bool> waiting = Clock::shared().sleep(kExportDelay, token);
    const bool waited = co_await std::move(waiting);
    // Cancelled: a newer change (or the content going away) owns the work now.
    if (!waited || token.isCancelled())
        co_return;
    // Gathered after the wait, so the export carries the rows, ticks and settings as they are now,
    // not as they were when the key changed.
    const QList<CalendarSync::Spec> specs =
        CalendarSync::eventSpecs(rows(), m_inputs.events->done(), m_inputs.events->manual(), autoRemind());
    CalendarSync::sync(specs, CalendarSync::Target::events);
}

QCoro::Task<> EventsReminderSync::exportTimetable(CancelToken token)
{
    // Classes go to the calendar whenever the timetable asks for it, whatever the events export does.
    if (!CalendarSync::store().hasFullEventAccess())
        co_return;
    QCoro::Task<bool> waiting = Clock::shared().sleep(kExportDelay, token);
    const bool waited = co_await std::move(waiting);
    // Has to come before any member is used: the destructor cancels the token, and a run that
    // resumes after that must leave here.
    if (!waited || token.isCancelled())
        co_return;
    // Read after the wait, so a calendar choice changed meanwhile decides between writing the
    // classes and removing them.
    const std::optional<Timetable> &timetable = m_inputs.timetable->timetable();
    const bool mirrored = timetable && timetable->calendarChoice() == TimetableCalendar::apple;
    // An empty list removes the classes written before.
    CalendarSync::sync(mirrored ? CalendarSync::timetableSpecs(*timetable) : QList<CalendarSync::Spec>(),
                       CalendarSync::Target::timetable);
}

} // namespace pelko
