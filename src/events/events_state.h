#pragma once
// The per-user events store: the keys of the events the user marked done, the keys they hid from the list, and
// their manual events, kept in the user defaults under keys that carry the user's id. A guest's events live only
// while the program runs, like the rest of the guest library: nothing of them is written, and what an earlier
// version wrote under "guest" is removed. Every local change is reported as a sync record key; changes pulled
// from the user's other devices are applied without being reported back. Also holds the working state of the event list
// (group mates) and a time-zone stamp that changes whenever the device's zone or its offset does. Main thread.
#include "events/event_records.h"
#include "events/event_rows.h"
#include "model/meeting_summary.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QFileSystemWatcher;

namespace pelko {

class MeetingProject;

class EventsState : public QObject
{
    Q_OBJECT
public:
    // The reminders of manual events. Without hooks nothing is scheduled or withdrawn.
    struct ReminderHooks {
        // Schedules the event's reminder (the scheduler decides whether one is due at all).
        std::function<void(const ManualEvent &)> schedule;
        // Removes the pending reminder whose identifier is the given one (a manual event's upper-case id).
        std::function<void(const QString &)> withdraw;
    };

    // Made on first use and kept for the life of the process.
    static EventsState &shared();
    explicit EventsState(QObject *parent = nullptr);
    ~EventsState() override;

    // The account whose events are held; none while none is loaded.
    const std::optional<QString> &userID() const { return m_userID; }
    const QSet<QString> &done() const { return m_done; }
    const QList<ManualEvent> &manual() const { return m_manual; }
    // Stored manual events exist but did not read at the last load.
    bool manualLoadFailed() const { return m_manualLoadFailed; }
    const QSet<QString> &hidden() const { return m_hidden; }
    bool scanning() const { return m_scanning; }
    // The device's zone identifier; after a zone change, followed by its offset from GMT in seconds.
    const QString &zone() const { return m_zone; }
    const QHash<QString, QStringList> &groupMates() const { return m_groupMates; }

    void setScanning(bool scanning);
    void setGroupMates(QHash<QString, QStringList> mates) { m_groupMates = std::move(mates); }
    // The sync hook: receives the record key of every local change.
    void setOnLocalChange(std::function<void(const QString &)> callback) { m_onLocalChange = std::move(callback); }
    // Receives the keys of found events whose done mark the user changed here, and their new state.
    void setOnAIDoneChange(std::function<void(const QStringList &, bool)> callback)
    {
        m_onAIDoneChange = std::move(callback);
    }
    void setReminderHooks(ReminderHooks hooks) { m_reminders = std::move(hooks); }

    // Switches the store to the account (none: signed out, which reads and writes nothing and starts empty).
    void load(const std::optional<QString> &userID);
    // Marks the event and its group mates done or not done.
    void setDone(const QString &eventKey, bool done);
    void hide(const QString &eventKey, bool hidden);
    // Takes the row off the list with an Undo toast: a found event is hidden with its mates, a manual one removed.
    void deleteRow(const StudyEvent &row);
    // The keys folded with `eventKey` at the last build (itself included), or the key alone.
    QStringList matesOf(const QString &eventKey) const;

    void addManualEvent(const ManualEvent &event);
    // Replaces the event with the same id in place, or appends it.
    void updateManualEvent(const ManualEvent &event);
    void removeManualEvent(const QUuid &id);
    std::optional<ManualEvent> manualEvent(const QUuid &id) const;
    // Schedules the reminder of every manual event that is not done.
    void rescheduleManualReminders();

    // Changes pulled from the user's other devices: saved, never reported.
    void applyRemoteMark(const QString &eventKey, bool done);
    void applyRemoteHidden(const QString &eventKey, bool hidden);
    // `event` none: the item was deleted.
    void applyRemoteManualEvent(const std::optional<ManualEvent> &event, const QUuid &id);

    // The event rows of the recordings (any order; those in the bin give none) and the manual events, folded,
    // without hidden rows, by due time. The last four lists are kept, so asking again with unchanged inputs costs
    // a look at each recording's summary, bin date and, where it has a summary, revision.
    QList<StudyEvent> studyEvents(const QList<MeetingProject *> &recordings);
    // The same without the kept lists; a recording's rows are read again only when the recording changed (see
    // StoredRecord::revision) or what they read besides it did (the in-app language, the zone, the automatic
    // reminders). Recordings without a summary give none and cost a look at two of their values.
    QList<StudyEvent> buildRows(const QList<MeetingProject *> &recordings);
    // Builds what studyEvents(recordings) answers on the pool and keeps it, so that the ask once this is done
    // costs a look at each recording: this thread only takes the recordings' values, a part at a time between
    // turns of the event loop. Every summary of a large library read and its rows folded took more than half a
    // second at once. What changed meanwhile is left to the next ask, which reads it here as before.
    QCoro::Task<> prepareStudyEvents(QList<MeetingProject *> recordings);
    // The recordings whose rows were read on this thread (by studyEvents or buildRows) since the store was made.
    quint64 recordingsReadHere() const { return m_recordingsReadHere; }

    // Compares the device's zone and offset with the stamp and reacts to a change. The application calls it when
    // it becomes active; the watcher of the system's zone files calls it too.
    void checkTimeZone();
    // Restamps the zone with its offset and reschedules the manual reminders.
    void timeZoneChanged();

    // The settings keys, "<base>.<user>".
    static QString userKey(const QString &base, const std::optional<QString> &userID);

Q_SIGNALS:
    void userIDChanged();
    void doneChanged();
    void manualChanged();
    void hiddenChanged();
    void scanningChanged();
    void zoneChanged();

private:
    QString key(const QString &base) const { return userKey(base, m_userID); }
    void report(const QString &recordKey) const;
    void saveDone();
    void saveHidden();
    void saveManual();
    void setDoneSet(QSet<QString> done);
    void setHiddenSet(QSet<QString> hidden);
    void setManualList(QList<ManualEvent> manual);
    void scheduleReminder(const ManualEvent &event) const;
    void withdrawReminder(const QUuid &id) const;
    // Step after a done change of a manual key: its event's reminder follows the mark.
    void followManualDone(const QString &eventKey) const;
    void claimLegacy(const QString &userID);
    // Removes the "guest" entries that earlier versions wrote and never read.
    static void forgetGuestEntries();
    void watchZoneFiles();
    struct MemoKey;
    MemoKey memoKey(const QList<MeetingProject *> &recordings) const;
    struct Prepared;

    struct CachedRows {
        // The recording's revision when its rows were read: any write of it, and any load of a value it had not
        // read yet, gives a new one.
        quint64 revision = 0;
        QList<StudyEvent> rows;
    };
    // Everything a build reads, compared in full: the revision of each recording in the order given (a revision
    // is never shared by two records, so equal lists mean the same recordings with the same values), and the
    // state's own inputs.
    struct MemoKey {
        quint64 stateRevision = 0;
        bool autoRemind = false;
        QString day;
        QString zone;
        QString untitledName;
        std::vector<quint64> revisions;

        bool operator==(const MemoKey &) const = default;
    };
    struct MemoEntry {
        MemoKey key;
        QList<StudyEvent> rows;
        QHash<QString, QStringList> groupMates;
    };

    std::optional<QString> m_userID;
    QSet<QString> m_done;
    QList<ManualEvent> m_manual;
    bool m_manualLoadFailed = false;
    // Set with m_manualLoadFailed; cleared once the unreadable bytes are kept aside.
    bool m_keepUnreadable = false;
    QSet<QString> m_hidden;
    bool m_scanning = false;
    std::function<void(const QString &)> m_onLocalChange;
    QString m_zone;
    // The zone and offset seen last, so a check without a change does nothing.
    QString m_zoneSeen;
    std::function<void(const QStringList &, bool)> m_onAIDoneChange;
    QHash<QString, QStringList> m_groupMates;
    // Counts the changes of the done and hidden marks and of the manual events.
    quint64 m_stateRevision = 0;
    // The rows of each recording with a summary, by record; a record made where a deleted one was has a revision
    // of its own, so it never takes the deleted one's rows.
    QHash<const MeetingProject *, CachedRows> m_cache;
    // What the kept rows read besides their recording: the name an untitled recording shows, the zone their days
    // are read in and whether found events remind. Another value of any drops them.
    struct CacheInputs {
        QString untitledName;
        QString zone;
        bool autoRemind = false;

        bool operator==(const CacheInputs &) const = default;
    };
    CacheInputs m_cacheInputs;
    // Drops the kept rows when they were read with other inputs than these.
    void dropCacheUnless(const CacheInputs &inputs);
    void keepList(MemoKey key, const QList<StudyEvent> &rows, const QHash<QString, QStringList> &groupMates);
    // The found rows folded, the manual ones added, the hidden ones left out, by due time.
    static MergedEvents foldedRows(const QList<StudyEvent> &found, const QSet<QString> &done,
                                   const QSet<QString> &hidden, const QList<ManualEvent> &manual,
                                   const QString &zone);
    // Newest first.
    QList<MemoEntry> m_memo;
    ReminderHooks m_reminders;
    std::unique_ptr<QFileSystemWatcher> m_zoneWatcher;
    quint64 m_recordingsReadHere = 0;
};

} // namespace pelko
