/*
 * Takes a transcript to a checked summary through a chain of coroutines. summarize() numbers the
 * lines, asks the usage guard, then sends one request or lets summarizeInParts() collect partial
 * summaries and have them merged. Model requests go through requestSummary(), which holds the
 * retry rules and flips the client's JSON mode and thinking switch. A cut-off reply leads to
 * smaller work: the whole falls back to halves, a longer part is halved again, and a merge is done
 * locally.
 */
#include "ai/summary_service.h"

#include "ai/ai_log.h"
#include "ai/openai_compatible_client.h"
#include "ai/reply_json.h"
#include "ai/summary_prompt_request.h"
#include "ai/summary_prompt_text.h"
#include "core/bilingual_text.h"
#include "core/clock.h"
#include "core/grapheme_text.h"
#include "model/summary_purpose.h"
#include "model/transcript_segment.h"

#include <QNetworkReply>
#include <QStringList>
#include <array>
#include <chrono>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace pelko {

namespace summary_service_detail {

// The waits before the first, second and third retry of a network failure.
constexpr std::array<Milliseconds, 3> kRetryWaits{5s, 15s, 30s};

} // namespace summary_service_detail

// What one summarize() call shares with its helpers. It lives in that coroutine's frame and is
// passed on by reference, so the helper tasks must finish before summarize() does.
struct SummaryService::Run {
    SummaryPromptRequest::Common common;
    Progress progress;
    CancelToken token;

    void report(const QString &text, double fraction) const
    {
        // Calling an empty std::function throws, so a caller without a progress display may pass
        // none.
        if (progress)
            progress(text, fraction);
    }
};

QString SummaryFailure::description() const
{
    // Every type in the variant needs its own description() for this to compile.
    return std::visit([](const auto &value) { return value.description(); }, m_value);
}

SummaryService::SummaryService(std::shared_ptr<OpenAICompatibleClient> client, std::optional<Date> recordingDate,
                               qsizetype singlePassLimit, qsizetype chunkSize)
    : m_client(std::move(client)), m_recordingDate(recordingDate), m_singlePassLimit(singlePassLimit),
      m_chunkSize(chunkSize)
{
}

SummaryService::~SummaryService() = default;

LLMFailure SummaryService::cancellation()
{
    return LLMFailure::network(LLMFailure::NetworkKind::cancelled, QNetworkReply::OperationCanceledError,
                               appLocalized(u"已取消"_s));
}

bool SummaryService::isRetryableNetworkError(const LLMFailure &failure)
{
    // A cancellation is also of the network kind, so it has to be ruled out before the codes are
    // looked at.
    if (failure.kind() != LLMFailure::Kind::network || failure.isCancelled())
        return false;
    switch (QNetworkReply::NetworkError(failure.networkCode())) {
    case QNetworkReply::RemoteHostClosedError:        // connection lost
    case QNetworkReply::TemporaryNetworkFailureError: // not connected
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::TimeoutError:
    case QNetworkReply::ConnectionRefusedError: // cannot connect to the host
    case QNetworkReply::HostNotFoundError:      // DNS lookup failed, host not found
    case QNetworkReply::SslHandshakeFailedError:
        return true;
    default:
        // The transfer time-out aborts the request, which Qt reports as a cancellation.
        return failure.networkKind() == LLMFailure::NetworkKind::timedOut;
    }
}

QCoro::Task<SummaryResult> SummaryService::summarize(QList<TranscriptSegment> segments, QString title,
                                                     QString sourceDescription, OutputLanguage language,
                                                     Progress progress, CancelToken token)
{
    // The model cites lines by the number in front of them, and every reader of a summary takes those numbers as
    // positions in the transcript; numbering the lines by position makes the two agree whatever the stored ids.
    segments = TranscriptSegment::renumbered(std::move(segments));
    // The text measured here, line prefixes included, is the same text a single-pass request
    // sends.
    const QString rendered = promptTranscript(segments);
    const qsizetype length = graphemeCount(rendered);
    if (const auto allowed = AIUsageGuard::checkSummary(length); !allowed)
        co_return SummaryResult{std::unexpected(SummaryFailure(allowed.error()))};

    m_client->setCancelToken(token);
    Run run{{title, sourceDescription,
             m_recordingDate ? std::optional(weekdayDateText(*m_recordingDate)) : std::nullopt, language.toRaw(),
             TranscriptSegment::hasTimestamps(segments),
             SummaryPurpose::current() == SummaryPurpose::work ? u"work"_s : u"study"_s},
            std::move(progress), token};

    // A starting value only; both branches below replace it.
    std::expected<MeetingSummary, SummaryFailure> summary = std::unexpected(SummaryFailure(cancellation()));
    // The limit itself still fits: by default 150000 characters go in one request and 150001 are
    // split.
    if (length > m_singlePassLimit) {
        auto inParts = summarizeInParts(run, splitIntoParts(segments, m_chunkSize));
        SummaryResult result = co_await std::move(inParts);
        summary = std::move(result.value);
    } else {
        run.report(bilingualText(u"AI 正在阅读全文并整理主题…"_s,
                                 u"AI is reading the whole recording and organizing topics…"_s),
                   0.2);
        auto whole = requestSummary(run, SummaryPromptRequest::full(run.common, rendered));
        SummaryResult result = co_await std::move(whole);
        summary = std::move(result.value);
        // requestSummary() answers a cut-off reply by trying with thinking off while its request
        // limit allows, so a truncation that gets this far is met with less input instead.
        if (!summary && summary.error().isLLMError(LLMError::Kind::truncated)) {
            qCInfo(lcAI, "summary truncated in single pass, falling back to parts");
            auto inHalves = summarizeInParts(run, halves(segments));
            SummaryResult halved = co_await std::move(inHalves);
            summary = std::move(halved.value);
        }
    }
    if (!summary)
        co_return SummaryResult{std::move(summary)};

    run.report(bilingualText(u"正在核对时间戳和引用…"_s, u"Checking timestamps and quotes…"_s), 0.95);
    // Checked against the renumbered segments, because those are the positions the prompts showed
    // the model.
    co_return SummaryResult{checkAgainstTranscript(std::move(*summary), segments)};
}

QCoro::Task<SummaryResult> SummaryService::summarizeInParts(Run &run, QList<QList<TranscriptSegment>> parts)
{
    const qsizetype count = parts.size();
    QList<MeetingSummary> partials;
    for (qsizetype k = 0; k < count; ++k) {
        if (run.token.isCancelled())
            co_return SummaryResult{std::unexpected(SummaryFailure(cancellation()))};
        // The parts share the range from 0.1 up to 0.8: part 1 of 4 reports 0.1 and part 3 reports
        // 0.1 + 0.7 * 2 / 4 = 0.45, which leaves the merge its later step at 0.85.
        run.report(bilingualText(u"内容较长，正在分段分析（%1/%2）…"_s.arg(k + 1).arg(count),
                                 LocalizedText(u"Long recording, analyzing part %@ of %@…"_s,
                                               {QString::number(k + 1), QString::number(count)})),
                   0.1 + 0.7 * double(k) / double(count));
        auto part = summarizePart(run, parts[k], int(k + 1), int(count));
        const AsyncResult<QList<MeetingSummary>, SummaryFailure> summaries = co_await std::move(part);
        // One failed part ends the whole summary; the partial results gathered so far are not
        // returned.
        if (!summaries.value)
            co_return SummaryResult{std::unexpected(summaries.value.error())};
        partials += *summaries.value;
    }
    // Counts the summaries, not the parts: a part that was halved adds more than one, so even a
    // single part can need a merge.
    if (partials.size() == 1)
        co_return SummaryResult{partials.front()};

    run.report(bilingualText(u"正在合并各部分内容…"_s, u"Merging the parts together…"_s), 0.85);
    auto merging = requestSummary(run, SummaryPromptRequest::merge(run.common, mergeInputText(partials)));
    SummaryResult merged = co_await std::move(merging);
    // Only a cut-off merge falls back to the local one. Other failures, a cancellation among them,
    // go to the caller.
    if (!merged.value && merged.value.error().isLLMError(LLMError::Kind::truncated)) {
        qCInfo(lcAI, "summary merge truncated, merging locally");
        co_return SummaryResult{mergeLocally(partials)};
    }
    co_return merged;
}

QCoro::Task<AsyncResult<QList<MeetingSummary>, SummaryFailure>>
SummaryService::summarizePart(Run &run, QList<TranscriptSegment> segments, int number, int count)
{
    using Result = AsyncResult<QList<MeetingSummary>, SummaryFailure>;
    // The segments keep their numbers from the whole transcript, so what a part cites needs no
    // translation later.
    auto requesting =
        requestSummary(run, SummaryPromptRequest::part(run.common, promptTranscript(segments), number, count));
    const SummaryResult summary = co_await std::move(requesting);
    if (summary.value)
        co_return Result{QList<MeetingSummary>{*summary.value}};
    // A part cut off is halved while it is long enough for halves to say something; a short one ends the call.
    if (!summary.value.error().isLLMError(LLMError::Kind::truncated) || segments.size() <= 15)
        co_return Result{std::unexpected(summary.value.error())};
    QList<MeetingSummary> summaries;
    // The halves run one after the other, which keeps the summaries in transcript order, and both
    // carry the number and count of the part they came from. Each level is shorter, so the
    // recursion ends: 40 segments may go to 20 and then 10, where another cut-off reply is
    // returned as the failure.
    for (const QList<TranscriptSegment> &half : halves(segments)) {
        auto halfPart = summarizePart(run, half, number, count);
        const Result result = co_await std::move(halfPart);
        if (!result.value)
            co_return result;
        summaries += *result.value;
    }
    co_return Result{summaries};
}

QCoro::Task<SummaryResult> SummaryService::requestSummary(Run &run, SummaryPromptRequest input)
{
    namespace detail = summary_service_detail;
    // The switches set on this client outlast the loop, so they carry over to the next request of
    // the same summary unless they are set back.
    OpenAICompatibleClient &client = *m_client;
    std::optional<LLMFailure> lastFailure;
    double temperature = 0.2;
    int networkRetries = 0;
    int requests = 0;
    // Every way out with an error leaves the client thinking again.
    const auto fail = [&client](SummaryFailure failure) {
        client.setThinkingDisabled(false);
        return SummaryResult{std::unexpected(std::move(failure))};
    };

    for (;;) {
        // Three requests are the usual limit, and only a network failure as the latest result
        // allows more. Network failures alone end at the fourth request, after waits of 5, 15 and
        // 30 seconds; two unreadable replies followed by three network failures allow a sixth.
        // Each pass that loops back sets lastFailure, so it holds a value here.
        if (requests >= 3) {
            const bool networkFailure = lastFailure && lastFailure->kind() == LLMFailure::Kind::network;
            if (!(networkFailure && requests <= 6 && networkRetries <= 3))
                co_return fail(*lastFailure);
        }
        if (run.token.isCancelled())
            co_return fail(cancellation());

        ++requests;
        auto sending = client.summarize(input, client.supportsJSONMode(), kMaxOutputTokens, temperature);
        LLMReply reply = co_await std::move(sending);
        // Status 400 with JSON mode on is taken as a refusal of that mode. The mode is turned off
        // on the client and the same input is sent again at once, without counting towards
        // `requests`; the second reply then goes through the same handling as a first one.
        if (!reply.value && reply.value.error().isLLMError(LLMError::Kind::http)
            && reply.value.error().llmError()->status() == 400 && client.supportsJSONMode()) {
            client.disableJSONMode();
            auto resending = client.summarize(input, false, kMaxOutputTokens, temperature);
            reply = co_await std::move(resending);
        }

        if (reply.value) {
            const std::optional<QByteArray> json = jsonObjectData(*reply.value);
            if (!json) {
                lastFailure = LLMError::invalidJSON(bilingualText(u"没有找到 JSON"_s, u"no JSON found"_s));
            } else if (auto summary = MeetingSummary::decode(*json); !summary) {
                lastFailure = LLMError::invalidJSON(summary.error().description());
            } else {
                // An earlier try may have turned thinking off after a cut-off reply; the next
                // request should start with it on again.
                client.setThinkingDisabled(false);
                co_return SummaryResult{std::move(*summary)};
            }
            // After an unreadable reply the remaining tries run at temperature 0; the opening 0.2
            // does not come back.
            temperature = 0;
            continue;
        }

        // Refers into `reply`, which ends with this pass, so what must survive is copied into
        // lastFailure.
        const LLMFailure &failure = reply.value.error();
        if (failure.isLLMError(LLMError::Kind::truncated)) {
            // Cut off even without thinking: another try would change little, so the callers get
            // the truncation and reduce the input.
            if (client.thinkingDisabled())
                co_return fail(failure);
            client.setThinkingDisabled(true);
            lastFailure = failure;
            temperature = 0;
            continue;
        }
        // Other failures, such as an HTTP error that remains after the resend above, end the
        // request without a retry.
        if (failure.kind() != LLMFailure::Kind::network)
            co_return fail(failure);
        // A request cut short because the summary was cancelled is the cancellation, not a network problem.
        if (failure.isCancelled() || run.token.isCancelled())
            co_return fail(cancellation());
        // The failure is turned into a chat error here, so isLLMError() and isCancelled() are
        // false for it and no caller falls back to smaller parts.
        if (!isRetryableNetworkError(failure) || networkRetries >= 3)
            co_return fail(ChatService::chatError(failure));
        ++networkRetries;
        qCInfo(lcAI, "summary network error %ld, retry %ld", long(failure.networkCode()), long(networkRetries));
        // networkRetries is 1 to 3 at this point, thanks to the check above, so the index stays
        // within the three waits. A false result from the wait is treated as a cancellation.
        auto waiting = Clock::shared().sleep(detail::kRetryWaits[networkRetries - 1], run.token);
        if (!co_await std::move(waiting))
            co_return fail(cancellation());
        lastFailure = failure;
    }
}

QList<QList<TranscriptSegment>> SummaryService::splitIntoParts(const QList<TranscriptSegment> &segments,
                                                               qsizetype budget)
{
    // With a budget of 200, texts of 30, 20 and 50 characters cost 70, 60 and 90. The first two
    // make 130, the third would make 220, so the parts hold two segments and one.
    QList<QList<TranscriptSegment>> parts;
    QList<TranscriptSegment> current;
    qsizetype total = 0;
    for (const TranscriptSegment &segment : segments) {
        const qsizetype cost = graphemeCount(segment.text) + 40;
        // The test for an empty part keeps a first segment that is over budget from leaving an
        // empty part before it.
        if (!current.isEmpty() && total + cost > budget) {
            parts.append(std::move(current));
            // A moved-from list is not relied on to be empty, so it is set anew.
            current = {};
            total = 0;
        }
        current.append(segment);
        total += cost;
    }
    // Adds the last open part; an empty transcript gives no parts at all.
    if (!current.isEmpty())
        parts.append(std::move(current));
    return parts;
}

QList<QList<TranscriptSegment>> SummaryService::halves(const QList<TranscriptSegment> &segments)
{
    // Splitting a single segment would make an empty first half.
    if (segments.size() < 2)
        return {segments};
    // With an odd count the second half is the longer one: five segments give two and three.
    const qsizetype half = segments.size() / 2;
    return {segments.first(half), segments.sliced(half)};
}

QString SummaryService::mergeInputText(const QList<MeetingSummary> &partials)
{
    QStringList blocks;
    for (qsizetype i = 0; i < partials.size(); ++i) {
        // A summary the writer cannot encode (a NaN time) leaves its block empty rather than failing the merge.
        const std::optional<QByteArray> json = writeJson(partials[i].toJson(), {.escapeSlashes = false});
        // arg() runs on the heading before the JSON is appended, so a "%1" inside a summary is not
        // taken for a place marker.
        blocks.append(u"PART %1:\n"_s.arg(i + 1) + QString::fromUtf8(json.value_or(QByteArray())));
    }
    return blocks.join(u"\n\n"_s);
}

} // namespace pelko
