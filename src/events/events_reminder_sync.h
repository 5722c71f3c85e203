#pragma once
// Keeps what lies outside the application and depends on the events in step with them, whichever page is on
// screen: the automatic reminders of events found in recordings, the copies of events and of the timetable's
// classes in the application's calendars, the clean-up of old system reminders, and the automatic-reminder
// setting of a connected Google calendar. It watches the recordings outside the bin, the events store, the two
// settings, the timetable and the calendar store's change notice. Each piece of work belongs to a key computed
// from the inputs it reads; when an input signals a change the keys are computed again, and a task whose key
// changed is cancelled and started afresh, so a burst of changes leads to one run. It also carries the scan
// trigger. The main window's root view owns one for the life of its content. Main thread.
#include "core/cancel_token.h"
#include "core/clock.h"
#include "core/next_turn_call.h"
#include "timetable/timetable.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace pelko {

class EventsState;
class GoogleCalendarStore;
class LibraryStore;
class LocalReminders;
class MeetingProject;
class TimetableStore;
struct AutoReminderItem;
struct StudyEvent;

// Starts the AI scan of the recordings for deadlines once, kDelay after it appears; nothing when it goes away
// first. The scan bounds itself (each recording once per device, a few requests per process), so the trigger may
// start it with every new main window content.
class EventScanTrigger : public QObject
{
    Q_OBJECT
public:
    static constexpr Milliseconds kDelay{3000};
    // Runs the scan; checks the token between requests.
    using Scan = std::function<QCoro::Task<>(CancelToken)>;

    explicit EventScanTrigger(Scan scan, QObject *parent = nullptr);
    ~EventScanTrigger() override;

    // The content appeared: the scan starts kDelay from now. A second call does nothing.
    void appear();
    // The content went away: a scan not started yet never starts.
    void disappear();

private:
    Scan m_scan;
    std::optional<CancelToken> m_run;
};

class EventsReminderSync : public QObject
{
    Q_OBJECT
public:
    // The wait of both exports after the last change.
    static constexpr Milliseconds kExportDelay{800};

    struct Inputs {
        // The recordings' library; their events and the scan's context.
        LibraryStore *context = nullptr;
        EventsState *events = nullptr;
        TimetableStore *timetable = nullptr;
        LocalReminders *reminders = nullptr;
        GoogleCalendarStore *google = nullptr;
        // The scan the trigger starts; without one the AI scan of the library's recordings.
        EventScanTrigger::Scan scan;
    };

    // Null members take the process's shared instances. Nothing runs before appear().
    explicit EventsReminderSync(Inputs inputs, QObject *parent = nullptr);
    ~EventsReminderSync() override;

    // From this many recordings on, appear() starts the tasks once the events are built on the pool.
    static constexpr qsizetype kPreparedFrom = 64;

    // The window's content appeared: every task starts, and the scan trigger with them. A second call does nothing.
    void appear();
    // The content goes away: every task is cancelled and a scan not started yet never starts.
    void disappear();

    // Fingerprints of what the reminder and calendar tasks read.
    size_t reminderKey();
    size_t calendarKey();
    qint64 timetableRev() const { return m_timetableRev; }
    qint64 calendarTick() const { return m_calendarTick; }
    bool autoRemind() const;
    bool calendarOn() const;

    // The body of an automatic reminder: the due day (abbreviated month, day, full weekday in the in-app
    // language), " · " and the recording's title.
    static QString reminderBody(const StudyEvent &event);
    static QString reminderBody(const StudyEvent &event, const QString &dayText);
    // The automatic reminders wanted for the rows: found events that are not done and have a due moment.
    static QList<AutoReminderItem> autoReminderItems(const QList<StudyEvent> &rows, const QSet<QString> &done,
                                                     bool autoRemind);

private:
    class KeyedTask;
    void reloadRecordings();
    // Computes the keys again once the events of this turn are handled: a save edits many records at a time.
    void recordingsEdited();
    QList<StudyEvent> rows();
    QCoro::Task<> appearOncePrepared();
    // Computes the keys again and restarts the tasks whose key changed.
    void inputsChanged();
    void timetableChanged();
    void calendarStoreChanged();
    void settingChanged(const QString &key);

    void scheduleAutoReminders();
    QCoro::Task<> exportEvents(CancelToken token);
    QCoro::Task<> exportTimetable(CancelToken token);

    Inputs m_inputs;
    QPointer<LibraryStore> m_context;
    bool m_appeared = false;
    bool m_preparing = false;
    NextTurnCall m_inputsChange{this, [this] { inputsChanged(); }};
    bool m_lastAutoRemind = true;
    std::optional<Timetable> m_lastTimetable;
    QList<MeetingProject *> m_recordings;
    qint64 m_timetableRev = 0;
    qint64 m_calendarTick = 0;
    std::unique_ptr<KeyedTask> m_reminderTask;
    std::unique_ptr<KeyedTask> m_eventsExport;
    std::unique_ptr<KeyedTask> m_timetableExport;
    std::unique_ptr<KeyedTask> m_cleanUp;
    EventScanTrigger *m_trigger;
};

} // namespace pelko
