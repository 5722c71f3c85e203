#pragma once
// Turns one recording's transcript into a structured summary through the gateway: in one request when the
// rendered transcript is short enough, else part by part with a merge, then checked against the transcript.
// Requests go one after another on the service's own client, which the service changes while it works (JSON
// mode, the thinking switch); a service and its client serve one summary. Main thread.
#include "ai/chat_service.h"
#include "ai/ai_usage_guard.h"
#include "ai/llm_failure.h"
#include "core/async_result.h"
#include "core/cancel_token.h"
#include "core/date.h"
#include "model/meeting_summary.h"
#include "model/output_language.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <variant>

namespace pelko {

class OpenAICompatibleClient;
struct SummaryPromptRequest;
struct TranscriptSegment;

// Why a summary could not be made: the usage guard's refusal, a gateway failure (a cancellation included), or
// the chat service's error for a network failure that is no longer retried.
class SummaryFailure
{
public:
    SummaryFailure(const LLMFailure &failure) : m_value(failure) {}
    SummaryFailure(const ChatService::ChatError &error) : m_value(error) {}
    SummaryFailure(const AIUsageGuard::Limit &limit) : m_value(limit) {}

    const LLMFailure *llmFailure() const { return std::get_if<LLMFailure>(&m_value); }
    const ChatService::ChatError *chatError() const { return std::get_if<ChatService::ChatError>(&m_value); }
    const AIUsageGuard::Limit *limit() const { return std::get_if<AIUsageGuard::Limit>(&m_value); }
    bool isLLMError(LLMError::Kind kind) const { return llmFailure() && llmFailure()->isLLMError(kind); }
    bool isCancelled() const { return llmFailure() && llmFailure()->isCancelled(); }
    QString description() const;

    bool operator==(const SummaryFailure &) const = default;

private:
    std::variant<LLMFailure, ChatService::ChatError, AIUsageGuard::Limit> m_value;
};

using SummaryResult = AsyncResult<MeetingSummary, SummaryFailure>;

class SummaryService
{
public:
    // Characters (grapheme clusters) of rendered transcript that go in one request, and the budget of one part.
    static constexpr qsizetype kSinglePassLimit = 150000;
    static constexpr qsizetype kChunkSize = 80000;
    static constexpr int kMaxOutputTokens = 32768;

    // A progress text in the in-app language and the fraction done, 0 to 1.
    using Progress = std::function<void(const QString &text, double fraction)>;

    SummaryService(std::shared_ptr<OpenAICompatibleClient> client, std::optional<Date> recordingDate = {},
                   qsizetype singlePassLimit = kSinglePassLimit, qsizetype chunkSize = kChunkSize);
    ~SummaryService();

    const std::shared_ptr<OpenAICompatibleClient> &client() const { return m_client; }

    // The reconciled summary of `segments` (in transcript order). Model and token counts stay on the client.
    // Cancelling `token` ends the call at its next check, during a wait or by aborting the request in flight.
    QCoro::Task<SummaryResult> summarize(QList<TranscriptSegment> segments, QString title,
                                         QString sourceDescription, OutputLanguage language, Progress progress,
                                         CancelToken token = {});

    // Parts that follow segment boundaries: a segment costs its text's characters plus 40 for its line prefix,
    // and a part closes before a segment that would take it past `budget` (a segment over budget stands alone).
    static QList<QList<TranscriptSegment>> splitIntoParts(const QList<TranscriptSegment> &segments,
                                                          qsizetype budget);
    // The first n/2 segments and the rest; fewer than two segments stay one part.
    static QList<QList<TranscriptSegment>> halves(const QList<TranscriptSegment> &segments);
    // "PART 1:\n{…}\n\nPART 2:\n{…}": what the merge request gets to work from.
    static QString mergeInputText(const QList<MeetingSummary> &partials);

    // The summary with its citations checked against `transcript`, whose positions the source numbers are:
    // unknown sources dropped, the timeline's times read from the transcript, unsupported items removed.
    static MeetingSummary checkAgainstTranscript(MeetingSummary summary, const QList<TranscriptSegment> &transcript);
    // The parts' summaries folded into the first, in order, for when the server's merge was cut off.
    static MeetingSummary mergeLocally(const QList<MeetingSummary> &partials);

    // What a cancelled summary ends with: the same failure as a request the cancellation cut short.
    static LLMFailure cancellation();
    // Network failures worth another try: the connection lost or refused, no network, a time-out, a host that
    // cannot be found, a failed secure handshake.
    static bool isRetryableNetworkError(const LLMFailure &failure);

private:
    struct Run;
    QCoro::Task<SummaryResult> summarizeInParts(Run &run, QList<QList<TranscriptSegment>> parts);
    QCoro::Task<AsyncResult<QList<MeetingSummary>, SummaryFailure>> summarizePart(Run &run,
                                                                                 QList<TranscriptSegment> segments,
                                                                                 int number, int count);
    QCoro::Task<SummaryResult> requestSummary(Run &run, SummaryPromptRequest input);

    std::shared_ptr<OpenAICompatibleClient> m_client;
    std::optional<Date> m_recordingDate;
    qsizetype m_singlePassLimit;
    qsizetype m_chunkSize;
};

} // namespace pelko
