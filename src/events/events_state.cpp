#include "events/events_state.h"

#include "core/bilingual_text.h"
#include "core/date.h"
#include "core/settings.h"
#include "core/snackbar_center.h"
#include "events/event_days.h"
#include "events/deadline_day.h"
#include "events/event_rows.h"
#include "library/library_store.h"
#include "model/decode_cache.h"
#include "model/meeting_project.h"
#include "model/meeting_summary.h"

#include <QFileSystemWatcher>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QCoroFuture>
#include <QCoroTimer>
#include <QPointer>
#include <QtConcurrent/qtconcurrentmap.h>
#include <QtConcurrent/qtconcurrentrun.h>
#include <algorithm>
#include <chrono>
#include <ctime>
#include <unicode/timezone.h>

using namespace Qt::StringLiterals;

namespace pelko {

namespace events_state_detail {

// How long the store's toasts stay on screen.
constexpr double kToastSeconds = 6;

inline constexpr QLatin1StringView kZoneFolder{"/etc"};

// The system files whose replacement means the device's zone changed; Linux sends no notification.
const QStringList &zoneFiles()
{
    static const QStringList files{u"/etc/localtime"_s, u"/etc/timezone"_s};
    return files;
}

// The zone's identifier and its current offset from GMT in seconds ("America/New_York-18000").
QString zoneStamp()
{
    const std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createDefault());
    int32_t raw = 0;
    int32_t dst = 0;
    UErrorCode status = U_ZERO_ERROR;
    zone->getOffset(Date::now().timeIntervalSince1970() * 1000.0, false, raw, dst, status);
    const qint64 offset = U_SUCCESS(status) ? qint64(raw + dst) / 1000 : 0;
    return currentTimeZoneID() + QString::number(offset);
}

// The whole list, or none when one object fails: a partial list would be taken for the user's real one.
std::optional<QList<ManualEvent>> decodeManualList(const QByteArray &data)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(data, &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return std::nullopt;
    QList<ManualEvent> events;
    for (const QJsonValue &value : document.array()) {
        std::optional<ManualEvent> event = ManualEvent::fromJson(value);
        if (!event)
            return std::nullopt;
        events.append(std::move(*event));
    }
    return events;
}

// The set with every key put in (when `in`) or taken out.
QSet<QString> withKeys(QSet<QString> set, const QStringList &keys, bool in)
{
    for (const QString &key : keys) {
        if (in)
            set.insert(key);
        else
            set.remove(key);
    }
    return set;
}

QSet<QString> storedSet(const std::optional<QStringList> &texts)
{
    return texts ? QSet<QString>(texts->begin(), texts->end()) : QSet<QString>();
}

// The most lists kept: the events page, the today page and the home cards each ask with their own recordings.
constexpr qsizetype kMemoEntries = 4;
// From this many summaries to read again on, they are decoded on the pool.
constexpr qsizetype kDecodedOnPool = 64;
// Recordings whose values a prepared build takes between two turns of the event loop: a microsecond or two each.
constexpr qsizetype kPreparedPerTurn = 2000;
// Entries of recordings outside the latest build kept before the per-recording rows are pruned.
constexpr qsizetype kKeptStaleRows = 256;

std::optional<QString> nonEmpty(const QString &text)
{
    return text.isEmpty() ? std::nullopt : std::optional(text);
}

// What the rows of a recording read of it, taken where the record lives so that the rows can be read anywhere.
struct RecordingFacts {
    QUuid id;
    QString title;
    Date createdAt;
};

RecordingFacts factsOf(const MeetingProject &recording)
{
    return {recording.id(), recording.displayTitle(), recording.createdAt()};
}

// The start of each due-day text met in one build.
using DueDays = QHash<QString, std::optional<Date>>;

// The rows of the recording's dated important items, from its summary as decoded.
QList<StudyEvent> foundRows(const RecordingFacts &recording, const std::optional<MeetingSummary> &summary,
                            bool remind, DueDays &dueDays)
{
    QList<StudyEvent> rows;
    if (!summary)
        return rows;
    QSet<QString> seenTasks;
    for (const ActionItem &item : summary->actionItems) {
        if (item.task.isEmpty() || !item.important)
            continue;
        const QString deadline = item.deadline.value_or(QString()).trimmed();
        // The task counts as seen before its day is looked for: a later item of the same task without a day of
        // its own must not stand in for one that had none either.
        const QString taskKey = normalizedTask(item.task);
        if (seenTasks.contains(taskKey))
            continue;
        seenTasks.insert(taskKey);
        // Relative words ("next Friday", "明天") mean the day as said in the recording, not as read today.
        std::optional<Date> due;
        if (item.dueDate) {
            // Reading a day text builds a date parser; a library holds a few hundred distinct days at most.
            auto known = dueDays.constFind(*item.dueDate);
            if (known == dueDays.cend())
                known = dueDays.insert(*item.dueDate, item.dueDay());
            due = *known;
        }
        if (!due)
            due = detectDeadlineDay(deadline, recording.createdAt);
        if (!due)
            continue;
        StudyEvent row;
        row.id = aiEventKey(recording.id, item.task);
        row.projectID = recording.id;
        row.projectTitle = recording.title;
        row.task = item.task;
        row.deadlineText = nonEmpty(deadline);
        row.due = due;
        row.notes = item.notes;
        row.remind = remind;
        row.location = item.location;
        row.sameAs = item.sameAs;
        rows.append(std::move(row));
    }
    return rows;
}

StudyEvent manualRow(const ManualEvent &event, const QString &zone)
{
    StudyEvent row;
    row.id = manualEventKey(event.id);
    row.projectID = event.sourceProjectID;
    row.projectTitle = event.sourceTitle;
    row.task = event.title;
    if (!event.undated)
        row.due = event.dueDate(zone);
    row.hasTime = event.hasTime;
    row.remind = event.remind;
    row.leadMinutes = event.leadMinutes;
    row.notes = nonEmpty(stripSourceLines(event.notes));
    row.location = nonEmpty(event.location.trimmed());
    row.manualID = event.id;
    return row;
}

// Whether the recordings handed to a build are all still there after a turn of the event loop. Those of one store
// (every list a fetch answers) are, while the store is and its count of removals has not moved; any other list is
// guarded record by record.
class HeldRecordings
{
public:
    explicit HeldRecordings(const QList<MeetingProject *> &recordings)
    {
        LibraryStore *store = recordings.isEmpty() ? nullptr : LibraryStore::holding(*recordings.first());
        const bool oneStore =
            store && std::all_of(recordings.begin(), recordings.end(), [store](const MeetingProject *recording) {
                return LibraryStore::holding(*recording) == store;
            });
        if (oneStore) {
            m_store = store;
            m_removals = store->removalCount();
            return;
        }
        m_each.reserve(recordings.size());
        for (MeetingProject *recording : recordings)
            m_each.append(recording);
    }

    // The recording at `at`, or nothing when it may be gone.
    MeetingProject *alive(const QList<MeetingProject *> &recordings, qsizetype at) const
    {
        if (!m_each.isEmpty())
            return m_each[at].data();
        return m_store && m_store->removalCount() == m_removals ? recordings[at] : nullptr;
    }

private:
    QPointer<LibraryStore> m_store;
    quint64 m_removals = 0;
    QList<QPointer<MeetingProject>> m_each;
};

} // namespace events_state_detail

EventsState &EventsState::shared()
{
    static EventsState *const state = new EventsState;
    return *state;
}

EventsState::EventsState(QObject *parent) : QObject(parent), m_zone(currentTimeZoneID())
{
    m_zoneSeen = events_state_detail::zoneStamp();
    watchZoneFiles();
}

EventsState::~EventsState() = default;

QString EventsState::userKey(const QString &base, const std::optional<QString> &userID)
{
    return base + u'.' + userID.value_or(u"guest"_s);
}

void EventsState::setScanning(bool scanning)
{
    if (m_scanning == scanning)
        return;
    m_scanning = scanning;
    Q_EMIT scanningChanged();
}

void EventsState::setDoneSet(QSet<QString> done)
{
    if (m_done == done)
        return;
    m_done = std::move(done);
    ++m_stateRevision;
    Q_EMIT doneChanged();
}

void EventsState::setHiddenSet(QSet<QString> hidden)
{
    if (m_hidden == hidden)
        return;
    m_hidden = std::move(hidden);
    ++m_stateRevision;
    Q_EMIT hiddenChanged();
}

void EventsState::setManualList(QList<ManualEvent> manual)
{
    if (m_manual == manual)
        return;
    m_manual = std::move(manual);
    ++m_stateRevision;
    Q_EMIT manualChanged();
}

void EventsState::report(const QString &recordKey) const
{
    if (m_onLocalChange)
        m_onLocalChange(recordKey);
}

void EventsState::saveDone()
{
    if (!m_userID)
        return;
    const QStringList texts(m_done.begin(), m_done.end());
    Settings::standard().setStringList(key(u"events.done"_s), texts);
}

void EventsState::saveHidden()
{
    if (!m_userID)
        return;
    const QStringList texts(m_hidden.begin(), m_hidden.end());
    Settings::standard().setStringList(key(u"events.hidden"_s), texts);
}

void EventsState::saveManual()
{
    if (!m_userID)
        return;
    Settings &settings = Settings::standard();
    const QString manualKey = key(u"events.manual"_s);
    if (m_keepUnreadable) {
        // The list that failed to read is about to be replaced: keep its bytes once, so the user's events can
        // still be recovered by hand. An earlier copy is never overwritten.
        m_keepUnreadable = false;
        const QString asideKey = manualKey + u".unreadable"_s;
        const std::optional<QByteArray> unreadable = settings.bytesValue(manualKey);
        if (unreadable && !settings.contains(asideKey))
            settings.setBytes(asideKey, *unreadable);
    }
    JsonArray array;
    array.reserve(m_manual.size());
    for (const ManualEvent &event : m_manual)
        array.emplace_back(event.toJson());
    // A list that cannot be written leaves the stored one as it was.
    if (const std::optional<QByteArray> data = writeJson(JsonValue(std::move(array))))
        settings.setBytes(manualKey, *data);
}

void EventsState::scheduleReminder(const ManualEvent &event) const
{
    if (m_reminders.schedule)
        m_reminders.schedule(event);
}

void EventsState::withdrawReminder(const QUuid &id) const
{
    if (m_reminders.withdraw)
        m_reminders.withdraw(uuidText(id));
}

void EventsState::claimLegacy(const QString &userID)
{
    Settings &settings = Settings::standard();
    const QString doneKey = userKey(u"events.done"_s, userID);
    const QString manualKey = userKey(u"events.manual"_s, userID);
    if (settings.contains(doneKey) || settings.contains(manualKey)
        || settings.stringValue(u"events.legacyClaimedBy"_s))
        return;
    const Settings::WriteBatch batch(settings);
    if (const std::optional<QStringList> done = settings.stringListValue(u"events.done"_s))
        settings.setStringList(doneKey, *done);
    if (const std::optional<QByteArray> manual = settings.bytesValue(u"events.manual"_s))
        settings.setBytes(manualKey, *manual);
    settings.setString(u"events.legacyClaimedBy"_s, userID);
}

void EventsState::forgetGuestEntries()
{
    Settings &settings = Settings::standard();
    const Settings::WriteBatch batch(settings);
    for (const QString &base : {u"events.done"_s, u"events.hidden"_s, u"events.manual"_s})
        settings.remove(userKey(base, std::nullopt));
}

void EventsState::load(const std::optional<QString> &userID)
{
    if (!userID)
        forgetGuestEntries();
    if (userID && m_userID == userID)
        return;
    if (!userID && !m_userID && m_done.isEmpty())
        return;
    for (const ManualEvent &event : std::as_const(m_manual))
        withdrawReminder(event.id);
    const bool userChanged = m_userID != userID;
    m_userID = userID;
    m_keepUnreadable = false;
    if (userID) {
        claimLegacy(*userID);
        const Settings &settings = Settings::standard();
        setDoneSet(events_state_detail::storedSet(settings.stringListValue(key(u"events.done"_s))));
        setHiddenSet(events_state_detail::storedSet(settings.stringListValue(key(u"events.hidden"_s))));
        const std::optional<QByteArray> data = settings.bytesValue(key(u"events.manual"_s));
        std::optional<QList<ManualEvent>> events =
            data ? events_state_detail::decodeManualList(*data) : QList<ManualEvent>();
        m_manualLoadFailed = !events;
        m_keepUnreadable = m_manualLoadFailed;
        setManualList(events.value_or(QList<ManualEvent>()));
    } else {
        setDoneSet({});
        setHiddenSet({});
        setManualList({});
        m_manualLoadFailed = false;
    }
    if (userChanged)
        Q_EMIT userIDChanged();
    rescheduleManualReminders();
    // The rows found in each recording stay: they follow the recording alone (its revision, which no other record
    // ever has, says whether it changed), not whose done, hidden and manual events these are. The account's
    // settings are read once the start has made the first page, whose rows would else all be found again.
    m_memo.clear();
}

QStringList EventsState::matesOf(const QString &eventKey) const
{
    const auto found = m_groupMates.constFind(eventKey);
    return found != m_groupMates.cend() ? *found : QStringList{eventKey};
}

void EventsState::followManualDone(const QString &eventKey) const
{
    if (!isManualEventKey(eventKey))
        return;
    for (const ManualEvent &event : m_manual) {
        if (manualEventKey(event.id) != eventKey)
            continue;
        if (m_done.contains(eventKey))
            withdrawReminder(event.id);
        else
            scheduleReminder(event);
        return;
    }
}

void EventsState::setDone(const QString &eventKey, bool done)
{
    const QStringList keys = matesOf(eventKey);
    if (std::all_of(keys.begin(), keys.end(), [&](const QString &k) { return m_done.contains(k) == done; }))
        return;
    setDoneSet(events_state_detail::withKeys(m_done, keys, done));
    saveDone();
    for (const QString &k : keys)
        report(eventMarkRecordKey(k));
    if (!isManualEventKey(eventKey)) {
        if (m_onAIDoneChange)
            m_onAIDoneChange(keys, done);
        return;
    }
    followManualDone(eventKey);
}

void EventsState::hide(const QString &eventKey, bool hidden)
{
    setHiddenSet(events_state_detail::withKeys(m_hidden, {eventKey}, hidden));
    saveHidden();
    report(eventMarkRecordKey(eventKey));
}

void EventsState::deleteRow(const StudyEvent &row)
{
    const QPointer<EventsState> self(this);
    if (!row.manualID) {
        const QStringList keys = matesOf(row.id);
        for (const QString &k : keys)
            hide(k, true);
        SnackbarCenter::shared().show(bilingualText(u"已从 Events 移除"_s, LocalizedText(u"Removed from Events"_s)),
                                      [self, keys] {
                                          if (!self)
                                              return;
                                          for (const QString &k : keys)
                                              self->hide(k, false);
                                      },
                                      events_state_detail::kToastSeconds);
        return;
    }
    const std::optional<ManualEvent> copy = manualEvent(*row.manualID);
    if (!copy)
        return;
    removeManualEvent(copy->id);
    SnackbarCenter::shared().show(bilingualText(u"已删除事件"_s, LocalizedText(u"Event deleted"_s)),
                                  [self, event = *copy] {
                                      if (self)
                                          self->addManualEvent(event);
                                  },
                                  events_state_detail::kToastSeconds);
}

void EventsState::addManualEvent(const ManualEvent &event)
{
    QList<ManualEvent> events = m_manual;
    events.append(event);
    setManualList(std::move(events));
    saveManual();
    scheduleReminder(event);
    report(manualEventRecordKey(event.id));
}

void EventsState::updateManualEvent(const ManualEvent &event)
{
    const auto found = std::find_if(m_manual.cbegin(), m_manual.cend(),
                                    [&](const ManualEvent &held) { return held.id == event.id; });
    if (found == m_manual.cend()) {
        addManualEvent(event);
        return;
    }
    withdrawReminder(event.id);
    QList<ManualEvent> events = m_manual;
    events[found - m_manual.cbegin()] = event;
    setManualList(std::move(events));
    saveManual();
    if (!m_done.contains(manualEventKey(event.id)))
        scheduleReminder(event);
    report(manualEventRecordKey(event.id));
}

void EventsState::removeManualEvent(const QUuid &id)
{
    QList<ManualEvent> events = m_manual;
    events.removeIf([&](const ManualEvent &held) { return held.id == id; });
    setManualList(std::move(events));
    saveManual();
    withdrawReminder(id);
    report(manualEventRecordKey(id));
}

std::optional<ManualEvent> EventsState::manualEvent(const QUuid &id) const
{
    for (const ManualEvent &event : m_manual) {
        if (event.id == id)
            return event;
    }
    return std::nullopt;
}

void EventsState::rescheduleManualReminders()
{
    for (const ManualEvent &event : std::as_const(m_manual)) {
        if (!m_done.contains(manualEventKey(event.id)))
            scheduleReminder(event);
    }
}

void EventsState::applyRemoteMark(const QString &eventKey, bool done)
{
    if (m_done.contains(eventKey) == done)
        return;
    setDoneSet(events_state_detail::withKeys(m_done, {eventKey}, done));
    saveDone();
    followManualDone(eventKey);
}

void EventsState::applyRemoteHidden(const QString &eventKey, bool hidden)
{
    if (m_hidden.contains(eventKey) == hidden)
        return;
    setHiddenSet(events_state_detail::withKeys(m_hidden, {eventKey}, hidden));
    saveHidden();
}

void EventsState::applyRemoteManualEvent(const std::optional<ManualEvent> &event, const QUuid &id)
{
    const bool existed = manualEvent(id).has_value();
    QList<ManualEvent> events = m_manual;
    events.removeIf([&](const ManualEvent &held) { return held.id == id; });
    if (event) {
        events.append(*event);
        sortManualEvents(events);
    }
    setManualList(std::move(events));
    saveManual();
    if (existed)
        withdrawReminder(id);
    if (event && !m_done.contains(manualEventKey(event->id)))
        scheduleReminder(*event);
}

EventsState::MemoKey EventsState::memoKey(const QList<MeetingProject *> &recordings) const
{
    MemoKey key;
    key.stateRevision = m_stateRevision;
    key.autoRemind = autoRemindEnabled();
    // A new day gives a new list: the rows' sections and the folding follow the day.
    const QString zone = currentTimeZoneID();
    key.day = dayString(Date::now(), zone).value_or(QString());
    key.zone = m_zone;
    key.untitledName = MeetingProject::untitledTitle();
    // One number per recording: reading the values themselves (dates, ids, titles) of ten thousand recordings took
    // longer than the rest of a build. A build sorts the recordings itself, so the order they come in is no input:
    // two lists of the same recordings in other orders share their entry.
    key.revisions.reserve(size_t(recordings.size()));
    for (const MeetingProject *recording : recordings)
        key.revisions.push_back(recording->revision());
    std::sort(key.revisions.begin(), key.revisions.end());
    return key;
}

QList<StudyEvent> EventsState::studyEvents(const QList<MeetingProject *> &all)
{
    // Only the recordings with a summary give rows (see buildRows): the kept lists are looked up by those alone, so
    // a library of many thousands without summaries (a first sync) costs a look at two values of each.
    QList<MeetingProject *> recordings;
    for (MeetingProject *recording : all) {
        if (!recording->isAbsent(int(MeetingProject::Property::summaryData)) && !recording->deletedAt())
            recordings.append(recording);
    }
    MemoKey key = memoKey(recordings);
    const auto hit = std::find_if(m_memo.begin(), m_memo.end(), [&key](const MemoEntry &entry) {
        return entry.key == key;
    });
    if (hit != m_memo.end()) {
        m_memo.move(hit - m_memo.begin(), 0);
        m_groupMates = m_memo.first().groupMates;
        return m_memo.first().rows;
    }
    QList<StudyEvent> rows = buildRows(recordings);
    // Reading a summary the store had not loaded yet gives its recording a new revision: the list is kept under
    // the revisions after the build, which the next ask sees.
    key.revisions.clear();
    for (const MeetingProject *recording : recordings)
        key.revisions.push_back(recording->revision());
    std::sort(key.revisions.begin(), key.revisions.end());
    keepList(std::move(key), rows, m_groupMates);
    return rows;
}

void EventsState::keepList(MemoKey key, const QList<StudyEvent> &rows, const QHash<QString, QStringList> &groupMates)
{
    m_memo.prepend(MemoEntry{std::move(key), rows, groupMates});
    if (m_memo.size() > events_state_detail::kMemoEntries)
        m_memo.removeLast();
}

void EventsState::dropCacheUnless(const CacheInputs &inputs)
{
    if (inputs != m_cacheInputs) {
        m_cache.clear();
        m_cacheInputs = inputs;
    }
}

MergedEvents EventsState::foldedRows(const QList<StudyEvent> &found, const QSet<QString> &done,
                                     const QSet<QString> &hidden, const QList<ManualEvent> &manual,
                                     const QString &zone)
{
    MergedEvents merged = mergeDuplicateEvents(found, done, hidden);
    for (const ManualEvent &event : manual)
        merged.rows.append(events_state_detail::manualRow(event, zone));
    merged.rows.removeIf([&hidden](const StudyEvent &row) { return hidden.contains(row.id); });
    sortEventRows(merged.rows);
    return merged;
}

QList<StudyEvent> EventsState::buildRows(const QList<MeetingProject *> &recordings)
{
    namespace d = events_state_detail;
    // Only a recording with a stored summary gives rows; whether it has one is known without reading it. The
    // others are left out before the sort, which is stable, so the rest keep their order.
    QList<MeetingProject *> live;
    for (MeetingProject *recording : recordings) {
        if (!recording->isAbsent(int(MeetingProject::Property::summaryData)) && !recording->deletedAt())
            live.append(recording);
    }
    sortRecordingsOldestFirst(live);
    dropCacheUnless({MeetingProject::untitledTitle(), currentTimeZoneID(), autoRemindEnabled()});
    const bool remind = m_cacheInputs.autoRemind;
    // The summaries to read again are decoded on the pool ahead of the rows: a library's worth of them took longer
    // on this thread than the rest of the start together. Their bytes are read here, where the records live.
    struct Unread {
        const MeetingProject *recording = nullptr;
        QUuid id;
        std::optional<QByteArray> bytes;
        std::optional<MeetingSummary> summary;
    };
    std::vector<Unread> unread;
    for (const MeetingProject *recording : std::as_const(live)) {
        const auto cached = m_cache.constFind(recording);
        if (cached == m_cache.cend() || cached->revision != recording->revision())
            unread.push_back({recording, {}, {}, {}});
    }
    m_recordingsReadHere += unread.size();
    QHash<const MeetingProject *, const std::optional<MeetingSummary> *> decoded;
    if (qsizetype(unread.size()) >= d::kDecodedOnPool) {
        for (Unread &entry : unread) {
            entry.id = entry.recording->id();
            entry.bytes = entry.recording->summaryData();
        }
        QtConcurrent::blockingMap(unread, [](Unread &entry) {
            if (entry.bytes)
                entry.summary = DecodeCache::shared().summary(entry.id, *entry.bytes);
        });
        decoded.reserve(qsizetype(unread.size()));
        for (const Unread &entry : unread)
            decoded.insert(entry.recording, &entry.summary);
    }
    QList<StudyEvent> found;
    d::DueDays dueDays;
    for (const MeetingProject *recording : std::as_const(live)) {
        const auto ahead = decoded.constFind(recording);
        const auto cached = m_cache.constFind(recording);
        if (ahead == decoded.cend() && cached != m_cache.cend() && cached->revision == recording->revision()) {
            found.append(cached->rows);
            continue;
        }
        QList<StudyEvent> rows = ahead != decoded.cend()
                                     ? d::foundRows(d::factsOf(*recording), **ahead, remind, dueDays)
                                     : d::foundRows(d::factsOf(*recording), recording->summary(), remind, dueDays);
        // After the read, which may have loaded the summary and so changed the revision.
        CachedRows entry{recording->revision(), rows};
        found.append(std::move(rows));
        m_cache.insert(recording, std::move(entry));
    }
    // Recordings of a library no longer open, or gone, leave their entries behind: once they outnumber those of
    // this build, only this build's stay.
    if (m_cache.size() > 2 * live.size() + d::kKeptStaleRows) {
        QHash<const MeetingProject *, CachedRows> kept;
        kept.reserve(live.size());
        for (const MeetingProject *recording : std::as_const(live))
            kept.insert(recording, m_cache.value(recording));
        m_cache = std::move(kept);
    }
    MergedEvents merged = foldedRows(found, m_done, m_hidden, m_manual, currentTimeZoneID());
    m_groupMates = std::move(merged.groupMates);
    return std::move(merged.rows);
}

// One recording of a build prepared on the pool: its values as read here, and its rows when they were kept.
struct EventsState::Prepared {
    const MeetingProject *recording = nullptr;
    quint64 revision = 0;
    events_state_detail::RecordingFacts facts;
    std::optional<QByteArray> summaryBytes;
    std::optional<QList<StudyEvent>> rows;
};

QCoro::Task<> EventsState::prepareStudyEvents(QList<MeetingProject *> all)
{
    namespace d = events_state_detail;
    const QPointer<EventsState> self(this);
    // Held across the turns below by the store that holds them: it deletes none of its records before its count of
    // removals has moved, and the build is then left to the next ask. A guard of each record's own, made before the
    // first turn, held a library of a hundred thousand for longer than a frame.
    const d::HeldRecordings held(all);
    const quint64 stateRevision = m_stateRevision;
    const CacheInputs inputs{MeetingProject::untitledTitle(), currentTimeZoneID(), autoRemindEnabled()};
    const QString day = dayString(Date::now(), inputs.zone).value_or(QString());
    dropCacheUnless(inputs);
    std::vector<Prepared> taken;
    taken.reserve(size_t(all.size()));
    MemoKey key;
    key.stateRevision = stateRevision;
    key.autoRemind = inputs.autoRemind;
    key.day = day;
    key.zone = m_zone;
    key.untitledName = inputs.untitledName;
    key.revisions.reserve(size_t(all.size()));
    qsizetype sinceTurn = 0;
    for (qsizetype at = 0; at < all.size(); ++at) {
        if (++sinceTurn > d::kPreparedPerTurn) {
            sinceTurn = 0;
            auto turn = QCoro::sleepFor(std::chrono::milliseconds(0));
            co_await std::move(turn);
            if (!self)
                co_return;
        }
        MeetingProject *recording = held.alive(all, at);
        if (!recording)
            co_return;
        if (recording->isAbsent(int(MeetingProject::Property::summaryData)) || recording->deletedAt())
            continue;
        // The values are read before the revision: one the store had not loaded yet gives its record a new one.
        Prepared entry;
        entry.recording = recording;
        entry.facts = d::factsOf(*recording);
        const auto cached = m_cache.constFind(recording);
        if (cached != m_cache.cend() && cached->revision == recording->revision())
            entry.rows = cached->rows;
        else
            entry.summaryBytes = recording->summaryData();
        entry.revision = recording->revision();
        key.revisions.push_back(entry.revision);
        taken.push_back(std::move(entry));
    }
    struct Built {
        std::vector<Prepared> read;
        MergedEvents merged;
    };
    // Handed back whole: the future's answer is copied out of it.
    QFuture<std::shared_ptr<Built>> building = QtConcurrent::run(
        [taken = std::move(taken), remind = inputs.autoRemind, done = m_done, hidden = m_hidden, manual = m_manual,
         zone = inputs.zone]() mutable {
            std::stable_sort(taken.begin(), taken.end(), [](const Prepared &a, const Prepared &b) {
                return isOlderRecording(a.facts.createdAt, a.facts.id, b.facts.createdAt, b.facts.id);
            });
            d::DueDays dueDays;
            QList<StudyEvent> found;
            for (Prepared &entry : taken) {
                if (!entry.rows) {
                    std::optional<MeetingSummary> summary;
                    if (entry.summaryBytes) {
                        if (auto decoded = MeetingSummary::decode(*entry.summaryBytes))
                            summary = std::move(*decoded);
                    }
                    entry.rows = d::foundRows(entry.facts, summary, remind, dueDays);
                    entry.summaryBytes.reset();
                } else {
                    // Kept already: nothing to hand back.
                    entry.recording = nullptr;
                }
                found.append(*entry.rows);
            }
            std::erase_if(taken, [](const Prepared &entry) { return !entry.recording; });
            return std::make_shared<Built>(Built{std::move(taken), foldedRows(found, done, hidden, manual, zone)});
        });
    std::shared_ptr<Built> built = co_await building;
    // A mark, an event or a setting changed meanwhile: the list is another one, which the next ask builds.
    if (!self || m_stateRevision != stateRevision || !(m_cacheInputs == inputs))
        co_return;
    // Kept under the revisions they were read at: a recording changed since never takes them.
    for (Prepared &entry : built->read)
        m_cache.insert(entry.recording, CachedRows{entry.revision, std::move(*entry.rows)});
    std::sort(key.revisions.begin(), key.revisions.end());
    keepList(std::move(key), built->merged.rows, built->merged.groupMates);
}

void EventsState::watchZoneFiles()
{
    if (!m_zoneWatcher) {
        m_zoneWatcher = std::make_unique<QFileSystemWatcher>();
        // A replaced file drops out of the watch, and may be missing for a moment while it is replaced: the
        // folder's change arms it again.
        const auto changed = [this] {
            watchZoneFiles();
            checkTimeZone();
        };
        connect(m_zoneWatcher.get(), &QFileSystemWatcher::fileChanged, this, changed);
        connect(m_zoneWatcher.get(), &QFileSystemWatcher::directoryChanged, this, changed);
        if (QFile::exists(events_state_detail::kZoneFolder))
            m_zoneWatcher->addPath(events_state_detail::kZoneFolder);
    }
    const QStringList watched = m_zoneWatcher->files();
    for (const QString &file : events_state_detail::zoneFiles()) {
        if (!watched.contains(file) && QFile::exists(file))
            m_zoneWatcher->addPath(file);
    }
}

void EventsState::checkTimeZone()
{
    // The C library and ICU cache the zone they read at start; read the system's again.
    tzset();
    icu::TimeZone::adoptDefault(icu::TimeZone::detectHostTimeZone());
    if (events_state_detail::zoneStamp() == m_zoneSeen)
        return;
    timeZoneChanged();
}

void EventsState::timeZoneChanged()
{
    m_zoneSeen = events_state_detail::zoneStamp();
    if (m_zone != m_zoneSeen) {
        m_zone = m_zoneSeen;
        Q_EMIT zoneChanged();
    }
    rescheduleManualReminders();
}

} // namespace pelko
