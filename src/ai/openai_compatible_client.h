#pragma once
// The client of the maker's language-model gateway, which speaks the chat-completions dialect of the OpenAI API.
// One instance per job, shared by that job's steps one after another (no lock). It builds every request (the
// identity system text in front of each conversation, the body keys of the route, the gateway headers), sends it
// on the shared network session, and reads the reply leniently: token totals, truncation, and model and host
// names scrubbed from the text. Main thread (the shared session lives there).
#include "ai/llm_client.h"
#include "core/cancel_token.h"

#include <QByteArray>
#include <QNetworkRequest>
#include <QString>
#include <QUrl>
#include <expected>
#include <functional>
#include <memory>

namespace pelko {

struct SummaryPromptRequest;

// A request ready to go: the network request (URL, headers, time-out), its method and its body.
struct LLMRequest {
    QNetworkRequest request;
    QByteArray method = "POST";
    QByteArray body;
};

// What came back from one request: the HTTP status (0 when the reply was not an HTTP reply), the body and the
// address it was sent to.
struct LLMExchange {
    int status = 0;
    QByteArray body;
    QUrl url;
    bool isHTTP() const { return status != 0; }
};

class OpenAICompatibleClient : public LLMClient, public std::enable_shared_from_this<OpenAICompatibleClient>
{
public:
    // The routes the gateway knows; a client's model name is its route.
    static constexpr auto kSummaryRoute = "pelko-summary";
    static constexpr auto kChatRoute = "pelko-chat";
    static constexpr auto kTranslationRoute = "pelko-translation";
    static constexpr auto kTidyRoute = "pelko-tidy";
    static constexpr double kDefaultRequestTimeout = 600;

    // A summary job that was not followed to its end: the fingerprint of its call and the server's job id.
    struct InterruptedJob {
        QByteArray key;
        QString id;
        bool operator==(const InterruptedJob &) const = default;
    };

    OpenAICompatibleClient(const QString &baseURL, const QString &apiKey, const QString &modelName);

    // A client for `route` with the signed-in user's session token and the gateway address (the API base URL +
    // "/v1"); nullptr when no session is stored, and the caller raises its own sign-in error.
    static std::shared_ptr<OpenAICompatibleClient> gateway(const QString &route);

    // The identity text put in front of every conversation (2,297 bytes of UTF-8).
    static const QString &identityText();

    QString baseURL() const { return m_baseURL; }
    QString apiKey() const { return m_apiKey; }
    QString modelName() const { return m_modelName; }
    QString gatewayRoute() const { return m_modelName; }
    bool supportsJSONMode() const { return m_supportsJSONMode; }
    TokenUsage totalUsage() const override { return m_totalUsage; }

    double requestTimeout() const { return m_requestTimeout; }
    void setRequestTimeout(double seconds) { m_requestTimeout = seconds; }
    bool acceptTruncated() const { return m_acceptTruncated; }
    void setAcceptTruncated(bool accept) { m_acceptTruncated = accept; }
    bool lastReplyTruncated() const { return m_lastReplyTruncated; }
    std::optional<QString> promptCacheKey() const { return m_promptCacheKey; }
    void setPromptCacheKey(const std::optional<QString> &key) { m_promptCacheKey = key; }
    bool thinkingDisabled() const { return m_thinkingDisabled; }
    void setThinkingDisabled(bool disabled) { m_thinkingDisabled = disabled; }
    bool isChatFollowup() const { return m_isChatFollowup; }
    void setChatFollowup(bool followup) { m_isChatFollowup = followup; }
    std::optional<QString> recordingID() const { return m_recordingID; }
    void setRecordingID(const std::optional<QString> &id) { m_recordingID = id; }
    std::optional<QString> usageTag() const { return m_usageTag; }
    void setUsageTag(const std::optional<QString> &tag) { m_usageTag = tag; }
    std::optional<InterruptedJob> interruptedJob() const { return m_interruptedJob; }
    void setInterruptedJob(const std::optional<InterruptedJob> &job) { m_interruptedJob = job; }
    // Cancelling this token aborts the request in flight; the call then ends with a cancelled network failure.
    CancelToken cancelToken() const { return m_cancel; }
    void setCancelToken(const CancelToken &token) { m_cancel = token; }

    // `baseURL` without "/" and spaces at either end, then `path`, checked by the network policy.
    std::expected<QUrl, LLMFailure> endpoint(const QString &path) const;
    // The headers every gateway request carries: "Authorization", "X-Pelko-Platform", "X-Pelko-Device-Model" and
    // "X-Pelko-Plan-Codes".
    void addGatewayHeaders(QNetworkRequest &request) const;

    std::expected<LLMRequest, LLMFailure> chatCompletionsRequest(QList<ChatMessage> messages, bool jsonMode,
                                                                 std::optional<int> maxTokens, bool stream,
                                                                 double temperature) const;
    // Performs the request once on the shared session. Network errors come back as failures; any HTTP status is
    // an exchange.
    QCoro::Task<AsyncResult<LLMExchange, LLMFailure>> perform(LLMRequest request);
    // Performs the request and reads its reply.
    QCoro::Task<LLMReply> send(LLMRequest request);
    // The reply text of a chat-completions reply, or its error; adds the reply's usage to totalUsage and keeps
    // lastReplyTruncated.
    std::expected<QString, LLMFailure> readReply(const QByteArray &body, int status, const QUrl &requestURL);
    // The one-shot call: JSON mode while the client supports it; a 400 to a JSON-mode request turns JSON mode
    // off for good and sends the same request once more without it.
    QCoro::Task<LLMReply> complete(QList<ChatMessage> messages, bool jsonMode, std::optional<int> maxTokens,
                                   double temperature) override;

    // JSON mode only ever goes off: the summary service turns it off for good when the gateway refused it.
    void disableJSONMode() { m_supportsJSONMode = false; }

    // Long work as a job (summary_jobs.cpp): posted, answered 202 with an id, then polled until its reply is
    // ready. Servers without job endpoints get the direct request (summaries) or nothing (timetables). A summary
    // job whose polling failed on the network is kept in interruptedJob and picked up by the next identical call.
    QCoro::Task<LLMReply> summarize(SummaryPromptRequest request, bool jsonMode, std::optional<int> maxTokens,
                                    double temperature);
    // Called with the id of an accepted timetable job, and with nothing once that job has ended or was lost.
    using JobIDCallback = std::function<void(const std::optional<QString> &id)>;
    // The reply text, or nothing when the server has no timetable jobs. `resumeJobID` polls that job at once.
    QCoro::Task<AsyncResult<std::optional<QString>, LLMFailure>> timetableJob(QString kind, QString text,
                                                                             QString fileName, QString today,
                                                                             std::optional<QString> resumeJobID,
                                                                             JobIDCallback onJobID = {});

private:
    QString m_baseURL;
    QString m_apiKey;
    QString m_modelName;
    bool m_supportsJSONMode = true;
    TokenUsage m_totalUsage;
    double m_requestTimeout = kDefaultRequestTimeout;
    bool m_acceptTruncated = false;
    bool m_lastReplyTruncated = false;
    std::optional<QString> m_promptCacheKey;
    bool m_thinkingDisabled = false;
    bool m_isChatFollowup = false;
    std::optional<QString> m_recordingID;
    std::optional<QString> m_usageTag;
    std::optional<InterruptedJob> m_interruptedJob;
    CancelToken m_cancel;
};

} // namespace pelko
