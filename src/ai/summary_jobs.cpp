// The gateway's job calls: summaries and timetable reading can take the model minutes, longer than a request
// should stay open, so the work is posted, answered 202 with a job id, and polled until its reply is ready.
#include "ai/openai_compatible_client.h"

#include "ai/summary_prompt_request.h"
#include "ai/summary_service.h"
#include "core/clock.h"
#include "core/stored_json.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QStringView>
#include <chrono>
#include <cmath>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace pelko {
namespace summary_jobs_detail {

constexpr int kSubmitTimeoutMs = 60'000;
constexpr int kPollTimeoutMs = 30'000;

// How one kind of job is polled.
struct Polling {
    int limit = 0;        // polls before the call gives up
    int failureLimit = 0; // consecutive network failures that end the call
    QString timeoutMessage;
    std::function<Milliseconds(int polls, int failures)> wait;
};

// `end` must be read first: `reply` holds an empty text, not an error, when the submission was not
// answered, and `jobID` is filled only for accepted.
struct Submission {
    enum class End { answered, noJobEndpoint, accepted };
    End end = End::answered;
    std::expected<QString, LLMFailure> reply; // answered: the final reply's text or the call's error
    QString jobID;                            // accepted
};

struct PollOutcome {
    enum class End { finished, lost, networkFailed };
    // For lost, `reply` is merely an empty text and carries no meaning.
    End end = End::finished;
    // finished: the reply's text or the call's error; networkFailed: the network failure.
    std::expected<QString, LLMFailure> reply;
};

// Letters and digits in the Unicode sense, "_" and "-": safe as one more path component of the poll address.
bool isValidJobID(const QString &id)
{
    // An empty id would leave the poll address ending in a slash, naming no job.
    if (id.isEmpty())
        return false;
    // Judged by code point, so a letter stored as two UTF-16 units is seen whole. "ab-12_x"
    // passes; "a/b" and "a?b" do not, so an id cannot change the shape of the address.
    for (const char32_t c : QStringView(id).toUcs4()) {
        if (!QChar::isLetterOrNumber(c) && c != U'_' && c != U'-')
            return false;
    }
    return true;
}

// The id of a 202 that accepted a job; nothing when the body holds no usable one.
std::optional<QString> acceptedJobID(const LLMExchange &exchange)
{
    // No other status counts as acceptance, even with an id in its body.
    if (exchange.status != 202)
        return std::nullopt;
    // A body that is not a JSON object ends up as an undefined value here, which the isString()
    // test below turns away.
    const QJsonValue id = QJsonDocument::fromJson(exchange.body).object().value(u"id"_s);
    if (!id.isString() || !isValidJobID(id.toString()))
        return std::nullopt;
    return id.toString();
}

LLMRequest postRequest(const OpenAICompatibleClient &client, const QUrl &url, int timeoutMs, QByteArray body)
{
    LLMRequest request;
    request.request = QNetworkRequest(url);
    // Qt's transfer timeout ends a request after that long without bytes moving; it is not a cap
    // on the total time.
    request.request.setTransferTimeout(timeoutMs);
    request.request.setRawHeader("Content-Type", "application/json");
    client.addGatewayHeaders(request.request);
    request.body = std::move(body);
    return request;
}

// Posts a job. Servers without job endpoints answer 404 or 405; anything but a 202 with a usable id is the final
// reply.
QCoro::Task<Submission> submit(OpenAICompatibleClient &client, LLMRequest request)
{
    using End = Submission::End;
    auto performing = client.perform(std::move(request));
    const AsyncResult<LLMExchange, LLMFailure> exchange = co_await std::move(performing);
    if (!exchange.value)
        co_return Submission{End::answered, std::unexpected(exchange.value.error())};
    if (!exchange.value->isHTTP())
        co_return Submission{End::answered, std::unexpected(LLMFailure(LLMError::emptyResponse()))};
    // Must come before readReply(), which would otherwise turn these two statuses into the final
    // reply and cut off the caller's fallback.
    if (exchange.value->status == 404 || exchange.value->status == 405)
        co_return Submission{End::noJobEndpoint};
    if (const std::optional<QString> id = acceptedJobID(*exchange.value))
        co_return Submission{End::accepted, {}, *id};
    // A server may answer the submission directly instead of opening a job; a 202 without a usable
    // id also lands here.
    co_return Submission{End::answered,
                         client.readReply(exchange.value->body, exchange.value->status, exchange.value->url)};
}

// Polls the job `id` under `jobURL` until it ends, is lost, the network gives up or the poll limit is reached.
QCoro::Task<PollOutcome> poll(OpenAICompatibleClient &client, QUrl jobURL, QString id, Polling polling)
{
    using End = PollOutcome::End;
    // `jobURL` is this coroutine's own copy, so the caller can use its address again for a second
    // submission.
    jobURL.setPath(jobURL.path() + u'/' + id);
    LLMRequest request;
    request.request = QNetworkRequest(jobURL);
    request.request.setTransferTimeout(kPollTimeoutMs);
    request.method = "GET";
    client.addGatewayHeaders(request.request);

    int polls = 0;
    int failures = 0;
    // The job was only just posted, or is being picked up again, so the first poll waits a second.
    // A sleep that yields false is reported as a cancellation.
    auto firstWait = Clock::shared().sleep(1s, client.cancelToken());
    if (!co_await std::move(firstWait))
        co_return PollOutcome{End::finished, std::unexpected(SummaryService::cancellation())};
    for (;;) {
        auto performing = client.perform(request);
        const AsyncResult<LLMExchange, LLMFailure> exchange = co_await std::move(performing);
        if (!exchange.value) {
            // Only network failures are worth another poll; any other failure ends the job at once
            // as its final result.
            if (exchange.value.error().kind() != LLMFailure::Kind::network)
                co_return PollOutcome{End::finished, std::unexpected(exchange.value.error())};
            // Equality is enough, as the count rises by one and restarts at 0: with a limit of 13,
            // the thirteenth failure in a row ends the polling.
            if (++failures == polling.failureLimit)
                co_return PollOutcome{End::networkFailed, std::unexpected(exchange.value.error())};
        } else if (exchange.value->status == 202) {
            // The job is still running, and an answer from the server ends the row of failures.
            failures = 0;
        } else if (exchange.value->status == 404) {
            // The server no longer knows the id. This is kept apart from an error so that the
            // caller can submit the work again.
            co_return PollOutcome{End::lost, {}};
        } else if (exchange.value->isHTTP()) {
            // Any other HTTP status is final, error statuses included; readReply() makes it a text
            // or a failure.
            co_return PollOutcome{End::finished, client.readReply(exchange.value->body, exchange.value->status,
                                                                   exchange.value->url)};
        }
        // Failed polls count towards the limit too. `polls` is still one behind here, so with a
        // limit of 200 the call ends right after the 200th poll, without a last wait.
        if (polls + 1 == polling.limit)
            co_return PollOutcome{End::finished,
                                  std::unexpected(LLMFailure(LLMError::http(504, polling.timeoutMessage)))};
        ++polls;
        // `polls` was just raised, so the first call of wait() sees 1, and `failures` is 0 unless
        // the latest polls failed.
        auto waiting = Clock::shared().sleep(polling.wait(polls, failures), client.cancelToken());
        if (!co_await std::move(waiting))
            co_return PollOutcome{End::finished, std::unexpected(SummaryService::cancellation())};
    }
}

} // namespace summary_jobs_detail

// Tries the job route first, falls back to one long direct request when the server has no job
// endpoint, and submits a lost job a second time at most.
QCoro::Task<LLMReply> OpenAICompatibleClient::summarize(SummaryPromptRequest promptInput, bool jsonMode,
                                                        std::optional<int> maxTokens, double temperature)
{
    namespace detail = summary_jobs_detail;
    using End = detail::PollOutcome::End;
    // Holds the client alive across the suspensions below. lock() gives null for a client not
    // owned by a shared_ptr, where shared_from_this() would throw.
    const auto keepAlive = weak_from_this().lock();

    // Both addresses are resolved before anything is sent, so a bad endpoint fails without a
    // request.
    const auto directURL = endpoint(u"/summaries/completions"_s);
    if (!directURL)
        co_return LLMReply{std::unexpected(directURL.error())};
    const auto jobURL = endpoint(u"/summaries/jobs"_s);
    if (!jobURL)
        co_return LLMReply{std::unexpected(jobURL.error())};

    // Kept apart from `body` because the fingerprint below is made from the input alone.
    // Temperature, token limit and recording id are not part of it, so a call differing only in
    // those still picks up the interrupted job.
    const JsonObject input = promptInput.toJson();
    JsonObject body = input;
    body.insert(u"temperature"_s, temperature);
    if (maxTokens)
        body.insert(u"max_tokens"_s, qint64(*maxTokens));
    body.insert(u"json_mode"_s, jsonMode);
    body.insert(u"thinking_disabled"_s, m_thinkingDisabled);
    body.insertIf(u"recording_id"_s, m_recordingID);
    const std::optional<QByteArray> bodyJson = writeJson(body);
    if (!bodyJson) // only a temperature that is not a number gets here
        co_return LLMReply{std::unexpected(LLMFailure::decoding(u"The request could not be written as JSON."_s))};
    // The timeout is held in seconds: 180 becomes 180000 ms. This request is the fallback and also
    // the template for the submission.
    const LLMRequest direct = detail::postRequest(*this, *directURL, int(std::lround(m_requestTimeout * 1000.0)),
                                                  *bodyJson);

    // The same input, JSON mode and thinking switch make the same call; only that call may pick up a job whose
    // polling was cut off by the network.
    const QByteArray fingerprint = writeJson(input, {.sortedKeys = true}).value_or(QByteArray())
        + char(jsonMode ? 1 : 0) + char(m_thinkingDisabled ? 1 : 0);
    std::optional<QString> jobID;
    if (m_interruptedJob && m_interruptedJob->key == fingerprint)
        jobID = m_interruptedJob->id;
    // Cleared whether or not it matched: a matching id now lives in `jobID`, and a different call
    // drops the old job for good.
    m_interruptedJob.reset();

    // The poll limit grows with the request timeout: 180 seconds gives 180 / 3 + 60 = 120 polls.
    // Thirteen network failures in a row end the polling.
    const detail::Polling polling{
        int(m_requestTimeout / 3) + 60, 13, u"Summary timed out"_s, [](int polls, int failures) -> Milliseconds {
            // The larger threshold must be tested first, as six failures also satisfy the next
            // test. Without failures, the waits after polls 1 to 10 are 3 s and later ones 5 s;
            // three to five failures in a row also give 5 s, six or more 10 s.
            if (failures >= 6)
                return 10s;
            if (failures >= 3 || polls >= 11)
                return 5s;
            return 3s;
        }};
    bool resubmitted = false;
    for (;;) {
        if (!jobID) {
            // A copy with the same body and headers; only address and timeout change, so `direct`
            // stays intact for the fallback.
            LLMRequest submitRequest = direct;
            submitRequest.request.setUrl(*jobURL);
            submitRequest.request.setTransferTimeout(detail::kSubmitTimeoutMs);
            auto submitting = detail::submit(*this, std::move(submitRequest));
            detail::Submission submission = co_await std::move(submitting);
            // The direct request stays open until the model has answered, which is why it carries
            // the full request timeout and not the short one for submitting.
            if (submission.end == detail::Submission::End::noJobEndpoint) {
                auto sending = send(direct);
                co_return co_await std::move(sending);
            }
            if (submission.end == detail::Submission::End::answered)
                co_return LLMReply{std::move(submission.reply)};
            jobID = submission.jobID;
        }

        // An id taken over from an interrupted call arrives here without any submission.
        auto polling_ = detail::poll(*this, *jobURL, *jobID, polling);
        detail::PollOutcome outcome = co_await std::move(polling_);
        switch (outcome.end) {
        case End::finished:
            co_return LLMReply{std::move(outcome.reply)};
        case End::networkFailed:
            // Remembered only when the network gave up, since the job may still be running; the
            // next matching call polls it instead of posting the work again.
            m_interruptedJob = InterruptedJob{fingerprint, *jobID};
            co_return LLMReply{std::move(outcome.reply)};
        case End::lost:
            // `resubmitted` starts false for a resumed job as well, so a resumed job that is lost
            // still gets one fresh submission.
            if (resubmitted)
                co_return LLMReply{std::unexpected(LLMFailure(LLMError::http(504, u"Summary timed out"_s)))};
            resubmitted = true;
            jobID.reset();
            // Leaves the switch, not the loop; with `jobID` empty the next turn submits again.
            break;
        }
    }
}

// A success holding no text means the server has no job endpoint, which the caller must tell apart
// from a reply and from a failure. `onJobID` hands out the id of each accepted job, and an empty
// value once that id is of no more use.
QCoro::Task<AsyncResult<std::optional<QString>, LLMFailure>>
OpenAICompatibleClient::timetableJob(QString kind, QString text, QString fileName, QString today,
                                     std::optional<QString> resumeJobID, JobIDCallback onJobID)
{
    namespace detail = summary_jobs_detail;
    using End = detail::PollOutcome::End;
    using Result = AsyncResult<std::optional<QString>, LLMFailure>;
    const auto keepAlive = weak_from_this().lock();
    const auto report = [&onJobID](const std::optional<QString> &id) {
        if (onJobID)
            onJobID(id);
    };

    const auto jobURL = endpoint(u"/timetable/jobs"_s);
    if (!jobURL)
        co_return Result{std::unexpected(jobURL.error())};
    const JsonObject body{{u"kind"_s, kind}, {u"text"_s, text}, {u"fileName"_s, fileName}, {u"today"_s, today}};
    const LLMRequest submitRequest =
        detail::postRequest(*this, *jobURL, detail::kSubmitTimeoutMs, writeJson(body).value_or(QByteArray()));

    // The wait is the same after each poll. With the first second, a job gets up to 1 + 199 × 2 =
    // 399 seconds of waiting, besides the time of the requests themselves.
    const detail::Polling polling{200, 21, u"Timetable timed out"_s, [](int, int) -> Milliseconds { return 2s; }};
    // A resumed id is not reported back, as the caller supplied it.
    std::optional<QString> jobID = resumeJobID;
    bool resubmitted = false;
    for (;;) {
        if (!jobID) {
            auto submitting = detail::submit(*this, submitRequest);
            const detail::Submission submission = co_await std::move(submitting);
            if (submission.end == detail::Submission::End::noJobEndpoint)
                co_return Result{std::optional<QString>()};
            if (submission.end == detail::Submission::End::answered) {
                if (!submission.reply)
                    co_return Result{std::unexpected(submission.reply.error())};
                // No id needs clearing here: either none was reported, or the lost one was already
                // withdrawn before this second submission.
                co_return Result{std::optional<QString>(*submission.reply)};
            }
            jobID = submission.jobID;
            // Reported before the first poll, so the caller holds the id during the whole wait and
            // can pass it as `resumeJobID` later.
            report(jobID);
        }

        auto polling_ = detail::poll(*this, *jobURL, *jobID, polling);
        detail::PollOutcome outcome = co_await std::move(polling_);
        switch (outcome.end) {
        case End::finished:
            // A failure, which includes a cancelled wait and the poll limit, returns without
            // withdrawing the id; only a finished text does that.
            if (!outcome.reply)
                co_return Result{std::unexpected(outcome.reply.error())};
            report(std::nullopt);
            co_return Result{std::optional<QString>(*outcome.reply)};
        case End::networkFailed:
            // The id stays with the caller here too, so a later call can go on polling the same
            // job.
            co_return Result{std::unexpected(outcome.reply.error())};
        case End::lost:
            if (resubmitted)
                co_return Result{std::unexpected(LLMFailure(LLMError::http(504, u"Timetable timed out"_s)))};
            // Withdrawn before the new submission, so that if it fails the caller is not left with
            // the id of a lost job.
            report(std::nullopt);
            resubmitted = true;
            jobID.reset();
            break;
        }
    }
}

} // namespace pelko
