/*
 * Sends older recordings to a language model to find dated events that their summaries lack, and
 * merges the answers into the summaries' action items. A run walks the given recordings, filters
 * them through isCandidate, marks each one as scanned and then awaits its request, so one request
 * is out at a time. The process-wide state holds the running flag and the request count, while the
 * cutoff and the list of scanned recordings persist in the settings. Because the user can change
 * or delete things during an await, objects are held through QPointer and checked again
 * afterwards.
 */
#include "events/event_scan.h"

#include "account/account_session.h"
#include "ai/ai_usage_guard.h"
#include "ai/chat_message.h"
#include "ai/openai_compatible_client.h"
#include "ai/summary_prompt_text.h"
#include "core/grapheme_text.h"
#include "core/json_value.h"
#include "core/settings.h"
#include "events/event_rows.h"
#include "events/events_ai_common.h"
#include "events/events_state.h"
#include "library/library_store.h"
#include "model/meeting_project.h"
#include "model/meeting_summary.h"
#include "model/transcript_segment.h"

#include <QCoroTimer>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace pelko {

namespace event_scan_detail {

// Keeps the run's flags up for as long as it sends, whichever way it ends.
class RunningGuard
{
public:
    // Make one only while the flag is down: the destructor lowers it unconditionally and would end
    // another run's claim.
    explicit RunningGuard(bool &running) : m_running(running)
    {
        m_running = true;
        EventsState::shared().setScanning(true);
    }
    ~RunningGuard()
    {
        m_running = false;
        EventsState::shared().setScanning(false);
    }
    RunningGuard(const RunningGuard &) = delete;
    RunningGuard &operator=(const RunningGuard &) = delete;

private:
    // Held by reference, so the flag has to outlive the guard; run passes one from the static
    // state.
    bool &m_running;
};

// The longest stretch of the walk over the recordings between two turns of the event loop.
constexpr qint64 kWalkSliceMs = 8;

// A sleep of zero milliseconds suspends the coroutine until the event loop comes round again.
// Other code may run in between, so callers must recheck what they hold.
QCoro::Task<> nextTurn()
{
    auto turn = QCoro::sleepFor(std::chrono::milliseconds(0));
    co_await std::move(turn);
}

QString uuidText(const QUuid &id)
{
    return id.toString(QUuid::WithoutBraces).toUpper();
}

bool hasDatedImportantItem(const MeetingSummary &summary)
{
    return std::any_of(summary.actionItems.begin(), summary.actionItems.end(),
                       [](const ActionItem &item) { return item.important && item.dueDate; });
}

// Plain code-point order, as the merge compares day texts.
bool sortsBefore(const QString &a, const QString &b)
{
    // QString compares UTF-16 units, which places characters beyond the basic plane before some
    // that have lower code points; converting first gives the true code-point order.
    const QList<uint> left = a.toUcs4();
    const QList<uint> right = b.toUcs4();
    return std::lexicographical_compare(left.begin(), left.end(), right.begin(), right.end());
}

QString textValue(const QJsonObject &object, QLatin1StringView key)
{
    const QJsonValue value = object.value(key);
    return value.isString() ? value.toString() : QString();
}

// The integers of `value` that are segment numbers, in order; none unless it is an array of integers only.
QList<qint64> sourcesOf(const QJsonValue &value, const QSet<qint64> &segments)
{
    QList<qint64> sources;
    if (!value.isArray())
        return sources;
    for (const QJsonValue &element : value.toArray()) {
        // One element that is no integer voids the list, while an unknown number is merely left
        // out: with segment 3 present and 99 not, [3, 99] gives [3], but [3, "x"] gives nothing.
        const std::optional<qint64> number = jsonInteger(element);
        if (!number)
            return {};
        if (segments.contains(*number))
            sources.append(*number);
    }
    return sources;
}

} // namespace event_scan_detail

// Shared by all runs in the process. The request count is kept here, so it carries over from one
// run to the next.
EventScan::State &EventScan::state()
{
    static State state;
    return state;
}

// Serves both as the upper limit of cutoff() and as the threshold for a summary's generation date
// in isCandidate, so moving it shifts both tests.
Date EventScan::summaryEventsEpoch()
{
    return Date::fromUnixSeconds(1794355200.0);
}

const QString &EventScan::systemPrompt()
{
    static const QString text = resourceText(u":/ai/event-scan-system.txt"_s);
    return text;
}

// The first call stores the current moment and later calls read it back, so recordings made
// afterwards stay outside the scan for good. The result is never later than summaryEventsEpoch():
// a first call before that moment gives its own time, one after it gives the epoch.
Date EventScan::cutoff()
{
    Settings &settings = Settings::standard();
    const QString key = QString::fromLatin1(kCutoffKey);
    const Date now = Date::now();
    if (!settings.contains(key))
        settings.setDouble(key, now.timeIntervalSinceReferenceDate());
    const std::optional<double> stored = settings.doubleValue(key);
    const Date date = stored ? Date::fromReferenceSeconds(*stored) : now;
    return std::min(date, summaryEventsEpoch());
}

// The cheap tests come first; the summary and the transcript, which have to be decoded, are read
// only for recordings that pass them.
bool EventScan::isCandidate(const MeetingProject &project, const LibraryStore &context, Date cutoff,
                            const QSet<QString> &scanned)
{
    namespace d = event_scan_detail;
    if (!recordingAttached(&project, &context) || project.createdAt() >= cutoff)
        return false;
    if (scanned.contains(d::uuidText(project.id())) || project.deletedAt())
        return false;
    // A summary without a generation date counts as very old and stays eligible.
    if (project.summaryGeneratedAt().value_or(Date::distantPast()) >= summaryEventsEpoch())
        return false;
    const std::optional<MeetingSummary> summary = project.summary();
    if (!summary || d::hasDatedImportantItem(*summary))
        return false;
    return !project.transcript().isEmpty();
}

// The recordings come by value, since the coroutine outlives the caller's statement. After an
// await the store may be gone, so the loop uses the QPointer made below and not the `context`
// reference.
QCoro::Task<> EventScan::run(QList<MeetingProject *> projects, LibraryStore &context, CancelToken token)
{
    namespace d = event_scan_detail;
    // Taken before the early returns, so the cutoff is fixed by the first run even if that run
    // sends nothing.
    const Date cut = cutoff();
    State &scan = state();
    if (scan.running || scan.requests >= kMaxRequests)
        co_return;
    const std::optional<QString> startUser = AccountSession::storedUserID();
    if (!startUser)
        co_return;
    Settings &settings = Settings::standard();
    const QString scannedKey = QString::fromLatin1(kScannedKey);
    const QStringList stored = settings.stringListValue(scannedKey).value_or(QStringList());
    QSet<QString> scanned(stored.begin(), stored.end());

    // Each recording is looked at as the requests reach it: no more than kMaxRequests are ever sent, and telling
    // whether a recording is a candidate decodes its summary and its transcript, which for a whole library of them
    // would hold this thread for seconds. The event loop turns every few milliseconds of the walk.
    const QList<QPointer<MeetingProject>> pending(projects.begin(), projects.end());
    const QPointer<LibraryStore> store(&context);
    std::shared_ptr<OpenAICompatibleClient> client;
    // Stays empty until the first candidate turns up, so a walk that finds none never shows as
    // scanning. Once filled, it is released on whichever path leaves the coroutine.
    std::optional<d::RunningGuard> guard;
    QElapsedTimer slice;
    slice.start();
    for (const QPointer<MeetingProject> &project : pending) {
        if (slice.elapsed() >= d::kWalkSliceMs) {
            co_await d::nextTurn();
            slice.restart();
        }
        // Checked anew for each recording, because cancelling, another run's requests or the
        // store's end can happen during an await.
        if (token.isCancelled() || state().requests >= kMaxRequests || !store)
            break;
        if (!project || !isCandidate(*project, *store, cut, scanned))
            continue;
        if (!guard) {
            // Another run got to its requests while this one walked: one run sends at a time.
            if (scan.running)
                co_return;
            client = OpenAICompatibleClient::gateway(QString::fromLatin1(OpenAICompatibleClient::kSummaryRoute));
            if (!client)
                co_return;
            guard.emplace(scan.running);
        }
        // The recordings were listed for the user signed in at the start; after a sign-out or a
        // switch of account nothing more is sent.
        if (AccountSession::storedUserID() != startUser)
            break;
        {
            // The day's count and the mark in one write of the settings file: each write is the whole file, tens
            // of milliseconds of this thread once the file has grown.
            const Settings::WriteBatch batch(settings);
            // A refusal ends the run before the recording is marked, so it remains a candidate for
            // a later run.
            if (!AIUsageGuard::checkSummary(0))
                break;
            // Counts attempts, not successes: a failed request uses up the budget too.
            ++state().requests;
            // Marked before the request: whatever becomes of it, the recording is never sent again.
            scanned.insert(d::uuidText(project->id()));
            settings.setStringList(scannedKey, QStringList(scanned.begin(), scanned.end()));
        }
        QCoro::Task<bool> step = scanRecording(project, store, client);
        const bool rewritten = co_await std::move(step);
        // Only a merge that changed something is saved, and only if the store survived the wait.
        if (rewritten && store)
            (void)store->save();
        // Time spent waiting for the reply is not walking time, so the slice starts afresh.
        slice.restart();
    }
}

QString EventScan::userMessage(const MeetingProject &project, const QList<ActionItem> &items,
                               const QList<TranscriptSegment> &transcript)
{
    QStringList itemLines;
    // Items are numbered from 0 because the model's "actionItem" answer is used directly as an
    // index into this same list in mergeEvents.
    for (qsizetype n = 0; n < items.size(); ++n) {
        QString line = QString::number(n) + u". "_s + items[n].task;
        if (items[n].deadline)
            line += u" (deadline: "_s + *items[n].deadline + u')';
        itemLines.append(line);
    }
    QStringList transcriptLines;
    transcriptLines.reserve(transcript.size());
    // The bracketed numbers are the segment ids that the reply's "sources" are checked against.
    for (const TranscriptSegment &segment : transcript)
        transcriptLines.append(u'[' + QString::number(segment.id) + u"] "_s + segment.text);
    const QString transcriptText = transcriptLines.join(u'\n');
    // Only the transcript is cut to length, from its end; the date, calendar, title and action
    // items always go in whole.
    return u"Recording date: "_s + weekdayDateText(project.createdAt()) + u"\nCalendar (date and weekday): "_s
           + weekdayCalendarText(project.createdAt()) + u"\nTitle: "_s + project.displayTitle()
           + u"\n\nExisting action items:\n"_s + (itemLines.isEmpty() ? u"(none)"_s : itemLines.join(u'\n'))
           + u"\n\nTranscript (segment numbers in brackets):\n"_s
           + graphemePrefix(transcriptText, kTranscriptCharacters);
}

// Nothing is returned when the reply holds no object at all, and an empty list when it has no
// usable "events". A single element that is not an object discards the whole list.
std::optional<QList<QJsonObject>> EventScan::replyEvents(const QString &reply)
{
    const std::optional<QJsonObject> object = replyObject(reply);
    if (!object)
        return std::nullopt;
    QList<QJsonObject> events;
    const QJsonValue value = object->value("events"_L1);
    if (!value.isArray())
        return events;
    for (const QJsonValue &event : value.toArray()) {
        if (!event.isObject())
            return QList<QJsonObject>();
        events.append(event.toObject());
    }
    return events;
}

// Changes `items` in place and tells whether anything changed. An event either upgrades the action
// item it points to or is appended as a new one; without a task or a later due date it is skipped.
bool EventScan::mergeEvents(const QList<QJsonObject> &events, const QList<ActionItem> &promptItems,
                            const QString &recordingDate, const QSet<qint64> &segments, QList<ActionItem> &items)
{
    namespace d = event_scan_detail;
    bool changed = false;
    // Searches the list as it stands now, including items appended earlier in this loop, so a task
    // the model repeats is added once. The iterator must not be used after an append.
    const auto itemWithKey = [&items](const QString &key) {
        return std::find_if(items.begin(), items.end(),
                            [&key](const ActionItem &item) { return normalizedTask(item.task) == key; });
    };
    for (const QJsonObject &event : events) {
        const QString task = d::textValue(event, "task"_L1).trimmed();
        if (task.isEmpty())
            continue;
        const QJsonValue dueValue = event.value("dueDate"_L1);
        // Ten characters is the length of a day such as "2025-03-07"; a text that also carries a
        // time is longer and is dropped.
        if (!dueValue.isString() || graphemeCount(dueValue.toString()) != 10)
            continue;
        const QString due = dueValue.toString();
        std::optional<QString> deadline;
        // Models sometimes write the word "null" as a string, so it is treated like a missing
        // value here and for the notes.
        if (const QString text = d::textValue(event, "deadline"_L1); !text.isEmpty() && text != "null"_L1)
            deadline = text;
        std::optional<QString> notes;
        if (const QString text = d::textValue(event, "notes"_L1).trimmed(); !text.isEmpty() && text != "null"_L1)
            notes = text;
        // The recording-date text is the day followed by the weekday, so a due date on that day sorts after it
        // only when it is a later day.
        if (!d::sortsBefore(recordingDate, due))
            continue;

        // The index refers to the list the model was shown, not to `items`, which may have changed
        // meanwhile. It is therefore range-checked and turned into a task text, and that text is
        // looked up in the current list.
        if (const std::optional<qint64> index = jsonInteger(event.value("actionItem"_L1));
            index && *index >= 0 && *index < promptItems.size()) {
            const auto match = itemWithKey(normalizedTask(promptItems[*index].task));
            // If the item is no longer there, the event falls through and may be appended as a new
            // one.
            if (match != items.end()) {
                // The due date is overwritten, whereas an existing deadline text or note is kept
                // and only gaps are filled.
                match->important = true;
                match->dueDate = due;
                if (!match->deadline)
                    match->deadline = deadline;
                if (!match->notes)
                    match->notes = notes;
                changed = true;
                continue;
            }
        }
        // An item with the same normalized task is left as it is, and the event does not count as
        // a change.
        if (itemWithKey(normalizedTask(task)) != items.end())
            continue;
        ActionItem item;
        item.task = task;
        item.deadline = deadline;
        item.sources = d::sourcesOf(event.value("sources"_L1), segments);
        item.important = true;
        item.dueDate = due;
        item.notes = notes;
        items.append(item);
        changed = true;
    }
    return changed;
}

// Takes its pointers by value so that they stay valid as objects of the coroutine while it waits.
// True means that the summary was rewritten and the caller has to save the store; each failure
// gives false and leaves the recording untouched.
QCoro::Task<bool> EventScan::scanRecording(QPointer<MeetingProject> project, QPointer<LibraryStore> context,
                                           std::shared_ptr<OpenAICompatibleClient> client)
{
    if (!project || !client)
        co_return false;
    const std::optional<MeetingSummary> promptSummary = project->summary();
    if (!promptSummary)
        co_return false;
    // Serves as a version stamp: if it differs after the reply, the summary was regenerated and
    // the answer no longer fits it.
    const std::optional<Date> promptGeneratedAt = project->summaryGeneratedAt();
    const QList<TranscriptSegment> transcript = project->transcript();
    QSet<qint64> segments;
    for (const TranscriptSegment &segment : transcript)
        segments.insert(segment.id);
    const QString recordingDate = weekdayDateText(project->createdAt());
    const QList<ChatMessage> messages{ChatMessage::system(systemPrompt()),
                                      ChatMessage::user(userMessage(*project, promptSummary->actionItems, transcript))};

    QCoro::Task<LLMReply> request = client->complete(messages, true, kMaxTokens, kTemperature);
    const LLMReply reply = co_await std::move(request);
    if (!reply.value)
        co_return false;
    const std::optional<QList<QJsonObject>> events = replyEvents(*reply.value);
    if (!events)
        co_return false;
    // The user may have binned, deleted or regenerated the recording while the model was answering.
    if (!recordingAttached(project, context) || project->deletedAt()
        || project->summaryGeneratedAt() != promptGeneratedAt)
        co_return false;
    // Read again after the wait, because merging into the copy taken for the prompt would undo
    // edits the user made to the summary in the meantime.
    std::optional<MeetingSummary> summary = project->summary();
    if (!summary || events->isEmpty())
        co_return false;
    if (!mergeEvents(*events, promptSummary->actionItems, recordingDate, segments, summary->actionItems))
        co_return false;
    project->setSummary(summary);
    co_return true;
}

} // namespace pelko
