#pragma once
// The AI scan of older summaries: recordings whose summaries were written before the model was asked for dated
// events get one request each to the gateway's summary route, and the dated items of the reply are merged into
// the recording's own action items (flagged important, with a due day). The scan writes nothing but those
// summaries, shows nothing and never retries. Each recording goes at most once per device, at most ten requests
// per process, one run at a time. Main thread.
#include "core/cancel_token.h"
#include "core/date.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>
#include <memory>
#include <optional>

namespace pelko {

struct ActionItem;
class LibraryStore;
class MeetingProject;
struct MeetingSummary;
class OpenAICompatibleClient;
struct TranscriptSegment;

class EventScan
{
public:
    static constexpr auto kCutoffKey = "events.scan.cutoff";
    static constexpr auto kScannedKey = "events.scanned";
    // Requests of one process, over all runs.
    static constexpr qint64 kMaxRequests = 10;
    static constexpr qsizetype kTranscriptCharacters = 90000;
    static constexpr int kMaxTokens = 2000;
    static constexpr double kTemperature = 0.1;

    // 2026-11-11 00:00 UTC: summaries written since then were asked for their events already.
    static Date summaryEventsEpoch();
    // The system message of every request (1,984 bytes of UTF-8).
    static const QString &systemPrompt();

    // Sends the candidates among `projects`, in their order, one request after another, each found as the one
    // before is done, with turns of the event loop while it looks. `token` is looked at between two of them: a
    // request under way finishes and its merge is applied.
    static QCoro::Task<> run(QList<MeetingProject *> projects, LibraryStore &context, CancelToken token = {});
    // Cheaper conditions first, so that a recording failing one is never decoded.
    static bool isCandidate(const MeetingProject &project, const LibraryStore &context, Date cutoff,
                            const QSet<QString> &scanned);
    // One request for the recording and the merge of its reply; true when the summary was rewritten.
    static QCoro::Task<bool> scanRecording(QPointer<MeetingProject> project, QPointer<LibraryStore> context,
                                           std::shared_ptr<OpenAICompatibleClient> client);

    // The user message of the request.
    static QString userMessage(const MeetingProject &project, const QList<ActionItem> &items,
                               const QList<TranscriptSegment> &transcript);
    // Merges the reply's events into `items`; true when anything changed. `promptItems` are the action items the
    // request listed, `recordingDate` the recording-date text it gave, `segments` the transcript's segment ids.
    static bool mergeEvents(const QList<QJsonObject> &events, const QList<ActionItem> &promptItems,
                            const QString &recordingDate, const QSet<qint64> &segments, QList<ActionItem> &items);
    // The reply's events: none without a JSON object, or unless "events" is an array of objects only; nothing
    // at all when the reply holds no object.
    static std::optional<QList<QJsonObject>> replyEvents(const QString &reply);

    static bool isRunning() { return state().running; }
    static qint64 requestCount() { return state().requests; }
    static void resetForTesting() { state() = {}; }

private:
    struct State {
        bool running = false;
        qint64 requests = 0;
    };
    static State &state();
    // The stored cut-off (stored as now when absent), capped by the epoch.
    static Date cutoff();
    EventScan() = delete;
};

} // namespace pelko
