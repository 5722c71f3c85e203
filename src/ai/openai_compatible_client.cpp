/*
 * Sends chat-completions requests to the gateway and reduces the replies to plain text. complete()
 * builds a request with chatCompletionsRequest(), send() runs it through perform(), and
 * readReply() checks the status, decodes the body and scrubs the text. Failures travel back as
 * LLMFailure values at every step. The client's settings are read while a request is built, so
 * they must be set before the call; readReply() in turn updates the shared usage total and the
 * truncation flag.
 */
#include "ai/openai_compatible_client.h"

#include "account/account_session.h"
#include "ai/model_identity_scrub.h"
#include "core/bilingual_text.h"
#include "model/summary_purpose.h"
#include "platform/api_base_url.h"
#include "platform/network_policy.h"
#include "platform/pending_reply.h"

#include <QCoroNetworkReply>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <cmath>

using namespace Qt::StringLiterals;

namespace pelko {

namespace openai_compatible_client_detail {

// The reply could not be read as a chat-completions reply.
LLMFailure undecodable()
{
    return LLMFailure::decoding(bilingualText(u"未能读取数据，因为它的格式不正确。"_s,
                                              u"The data couldn’t be read because it isn’t in the correct format."));
}

// A whole number, as a decoder of integers accepts it; nothing for any other value.
std::optional<qint64> integer(const QJsonValue &value)
{
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    // The bound lies just below 2^63, about 9.22e18, because converting a larger double to qint64
    // is undefined. 12.0 passes as 12, while 12.5 is refused.
    if (!std::isfinite(number) || number != std::trunc(number) || std::abs(number) >= 9.2e18)
        return std::nullopt;
    return qint64(number);
}

// An optional member: absent and null are nothing; present, it must pass `read`, else the reply is unreadable.
template<typename T, typename Read>
bool readOptional(const QJsonObject &object, const QString &key, std::optional<T> &out, Read read)
{
    // A null "finish_reason" leaves `out` empty and succeeds; the number 5 there fails, since
    // text() does not convert.
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull())
        return true;
    out = read(value);
    return out.has_value();
}

std::optional<QString> text(const QJsonValue &value)
{
    return value.isString() ? std::optional(value.toString()) : std::nullopt;
}

// "content" as a text, or the texts of its "text" chunks run together; nothing for anything else.
std::optional<QString> lenientContent(const QJsonValue &content)
{
    if (content.isString())
        return content.toString();
    if (!content.isArray())
        return std::nullopt;
    QString joined;
    const QJsonArray chunks = content.toArray();
    for (const QJsonValue &element : chunks) {
        // One chunk that is not an object voids the whole content. decodeReply() still succeeds
        // then, and readReply() reports the reply as having no text.
        if (!element.isObject())
            return std::nullopt;
        std::optional<QString> type;
        std::optional<QString> chunkText;
        if (!readOptional(element.toObject(), u"type"_s, type, text)
            || !readOptional(element.toObject(), u"text"_s, chunkText, text))
            return std::nullopt;
        // A chunk without a type counts as text, and other types are skipped: a "text" chunk "a",
        // an "image_url" chunk and an untyped chunk "b" give "ab". An empty array gives an empty
        // string.
        if ((!type || *type == u"text"_s) && chunkText)
            joined += *chunkText;
    }
    return joined;
}

// hasChoice tells an empty "choices" list from a first choice whose content is missing or
// unreadable; `content` is empty in both cases.
struct Reply {
    bool hasChoice = false;
    std::optional<QString> content;
    std::optional<QString> finishReason;
    std::optional<TokenUsage> usage;
};

// The chat-completions reply: "choices" is required and each choice needs a "message" object; the optional
// members must have their types when present. Only the first choice is kept.
std::optional<Reply> decodeReply(const QByteArray &body)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject root = document.object();
    const QJsonValue choices = root.value(u"choices"_s);
    if (!choices.isArray())
        return std::nullopt;
    Reply reply;
    const QJsonArray list = choices.toArray();
    // Later choices are checked although they are not kept, so a second choice without a "message"
    // object makes the whole reply unreadable.
    for (qsizetype i = 0; i < list.size(); ++i) {
        const QJsonObject choice = list.at(i).toObject();
        std::optional<QString> finishReason;
        if (!list.at(i).isObject() || !choice.value(u"message"_s).isObject()
            || !readOptional(choice, u"finish_reason"_s, finishReason, text))
            return std::nullopt;
        if (i == 0) {
            reply.hasChoice = true;
            reply.finishReason = finishReason;
            // Content of an unexpected form is not a decoding failure: a null "content", for
            // example, simply leaves reply.content empty.
            reply.content = lenientContent(choice.value(u"message"_s).toObject().value(u"content"_s));
        }
    }
    const QJsonValue usage = root.value(u"usage"_s);
    if (!usage.isUndefined() && !usage.isNull()) {
        if (!usage.isObject())
            return std::nullopt;
        const QJsonObject counts = usage.toObject();
        std::optional<qint64> prompt;
        std::optional<qint64> completion;
        std::optional<qint64> cacheHit;
        std::optional<qint64> cached;
        std::optional<QJsonObject> details;
        const auto object = [](const QJsonValue &v) { return v.isObject() ? std::optional(v.toObject()) : std::nullopt; };
        // The order matters: `details` must be read before "cached_tokens" is looked up inside it.
        // A count of the wrong type, such as a prompt count sent as a string, fails the whole
        // reply, while a missing one becomes 0 below.
        if (!readOptional(counts, u"prompt_tokens"_s, prompt, integer)
            || !readOptional(counts, u"completion_tokens"_s, completion, integer)
            || !readOptional(counts, u"prompt_cache_hit_tokens"_s, cacheHit, integer)
            || !readOptional(counts, u"prompt_tokens_details"_s, details, object)
            || (details && !readOptional(*details, u"cached_tokens"_s, cached, integer)))
            return std::nullopt;
        // Providers report cache hits under one key or the other; when both are there, they count the same tokens.
        reply.usage = TokenUsage{prompt.value_or(0), completion.value_or(0), cacheHit ? *cacheHit : cached.value_or(0)};
    }
    return reply;
}

// Does not return `cancelled`. perform() must rule out the caller's own cancellation first,
// because that abort also ends in OperationCanceledError and would be reported as a time-out here.
LLMFailure::NetworkKind networkKind(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::OperationCanceledError: // the transfer time-out aborts this way
    case QNetworkReply::TimeoutError:
        return LLMFailure::NetworkKind::timedOut;
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::UnknownNetworkError:
        return LLMFailure::NetworkKind::offline;
    default:
        return LLMFailure::NetworkKind::other;
    }
}

} // namespace openai_compatible_client_detail

OpenAICompatibleClient::OpenAICompatibleClient(const QString &baseURL, const QString &apiKey, const QString &modelName)
    : m_baseURL(baseURL), m_apiKey(apiKey), m_modelName(modelName)
{
}

// `route` takes the place of the model name in requests. The result is null when no token is
// stored, so callers must check it before use.
std::shared_ptr<OpenAICompatibleClient> OpenAICompatibleClient::gateway(const QString &route)
{
    const std::optional<QString> token = AccountSession::storedToken();
    if (!token)
        return nullptr;
    // A refused replacement address still makes a client: its first request then fails the address check and
    // says so, instead of asking a signed-in user to sign in.
    const auto base = gatewayBaseURL();
    const QString address = base ? base->toString() : base.error().endpoint + u"/v1"_s;
    return std::make_shared<OpenAICompatibleClient>(address, *token, route);
}

const QString &OpenAICompatibleClient::identityText()
{
    // The resource is read once, at the first call. If it cannot be opened, the text stays empty
    // for the rest of the run.
    static const QString text = [] {
        QFile file(u":/ai/identity.txt"_s);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }();
    return text;
}

std::expected<QUrl, LLMFailure> OpenAICompatibleClient::endpoint(const QString &path) const
{
    QString base = m_baseURL;
    const auto trimmed = [](QChar c) { return c == u'/' || c == u' '; };
    // Slashes and spaces are trimmed at both ends so that exactly one slash joins the parts: a
    // base ending in "/v1/ " becomes "/v1" before "/chat/completions" is added.
    while (!base.isEmpty() && trimmed(base.front()))
        base.remove(0, 1);
    while (!base.isEmpty() && trimmed(base.back()))
        base.chop(1);
    auto url = NetworkPolicy::checkedURL(base + path);
    if (!url)
        return std::unexpected(LLMFailure::endpoint(url.error()));
    return *url;
}

void OpenAICompatibleClient::addGatewayHeaders(QNetworkRequest &request) const
{
    request.setRawHeader("Authorization", "Bearer " + m_apiKey.toUtf8());
    addMakerIdentificationHeaders(request);
}

// `messages` is taken by value, so the identity text added below stays out of the caller's list.
// complete() depends on this: it builds a second request from the same list without adding the
// identity twice.
std::expected<LLMRequest, LLMFailure> OpenAICompatibleClient::chatCompletionsRequest(QList<ChatMessage> messages,
                                                                                     bool jsonMode,
                                                                                     std::optional<int> maxTokens,
                                                                                     bool stream,
                                                                                     double temperature) const
{
    const auto url = endpoint(u"/chat/completions"_s);
    if (!url)
        return std::unexpected(url.error());

    // The identity text always comes first. An existing leading system message is extended rather
    // than preceded by another, so the caller's instructions follow in the same message.
    if (messages.isEmpty() || messages.front().role != u"system"_s)
        messages.prepend(ChatMessage::system(identityText()));
    else
        messages.front().content = identityText() + u"\n\n"_s + messages.front().content;

    QJsonArray wireMessages;
    for (const ChatMessage &message : std::as_const(messages))
        wireMessages.append(message.toJson());
    QJsonObject body{
        {u"model"_s, m_modelName},
        {u"messages"_s, wireMessages},
        {u"temperature"_s, temperature},
        {u"stream"_s, stream},
    };
    // Without a limit the member is left out altogether, and the choice is the gateway's.
    if (maxTokens)
        body.insert(u"max_tokens"_s, *maxTokens);
    if (jsonMode)
        body.insert(u"response_format"_s, QJsonObject{{u"type"_s, u"json_object"_s}});
    // Disabling thinking has an effect on the summary route alone; on other routes the setting is
    // ignored.
    if (m_thinkingDisabled && m_modelName == QLatin1StringView(kSummaryRoute))
        body.insert(u"thinking"_s, QJsonObject{{u"type"_s, u"disabled"_s}});
    // Likewise, a cache key set on a client for any route but chat or translation is not sent.
    if (m_promptCacheKey
        && (m_modelName == QLatin1StringView(kChatRoute) || m_modelName == QLatin1StringView(kTranslationRoute)))
        body.insert(u"prompt_cache_key"_s, *m_promptCacheKey);

    LLMRequest request;
    request.request = QNetworkRequest(*url);
    // Seconds become milliseconds, 60 giving 60000. Qt applies this to a stretch without any bytes
    // transferred, so a reply that keeps arriving may take longer in total.
    request.request.setTransferTimeout(int(std::lround(m_requestTimeout * 1000.0)));
    request.request.setRawHeader("Content-Type", "application/json");
    addGatewayHeaders(request.request);
    if (m_isChatFollowup)
        request.request.setRawHeader("X-Pelko-Chat-Followup", "1");
    // An explicit usage tag takes precedence. Without one, only the chat route sends a header
    // here, with the value "work" or "study".
    if (m_usageTag)
        request.request.setRawHeader("X-Pelko-Usage", m_usageTag->toUtf8());
    else if (m_modelName == QLatin1StringView(kChatRoute))
        request.request.setRawHeader("V-Uzive-Riroviz",
                                     SummaryPurpose::current() == SummaryPurpose::work ? "work" : "study");
    request.body = QJsonDocument(body).toJson(QJsonDocument::Compact);
    return request;
}

// Runs one request to its end. An HTTP error status is still a successful exchange at this level;
// only cancellation and errors without any HTTP status become failures.
QCoro::Task<AsyncResult<LLMExchange, LLMFailure>> OpenAICompatibleClient::perform(LLMRequest request)
{
    namespace detail = openai_compatible_client_detail;
    using Result = AsyncResult<LLMExchange, LLMFailure>;
    const auto cancelled = [] {
        return Result{std::unexpected(LLMFailure::network(LLMFailure::NetworkKind::cancelled,
                                                          QNetworkReply::OperationCanceledError,
                                                          appLocalized(u"已取消"_s)))};
    };
    // Holds the client through the wait. The lock gives null, without throwing, for a client not
    // owned by a shared_ptr; such a client must be kept alive by its caller.
    const auto keepAlive = weak_from_this().lock();
    // The token is taken once, so assigning another to m_cancel during the wait does not change
    // which one this request follows.
    const CancelToken cancel = m_cancel;
    // A token cancelled beforehand ends the call before anything is sent.
    if (cancel.isCancelled())
        co_return cancelled();

    QNetworkAccessManager &session = NetworkPolicy::session();
    // The QPointer becomes null if the reply is deleted, so the cancel callback below cannot be
    // left holding a dangling pointer.
    QPointer<QNetworkReply> reply = request.method == "GET"
        ? session.get(request.request)
        : session.sendCustomRequest(request.request, request.method, request.body);
    const PendingReply owner(reply);
    const quint64 onCancel = cancel.onCancel([reply] { abortReply(reply); });
    // Waited for directly: a cancelled reply takes no queued call, the wait's own included.
    QNetworkReply *const pending = reply.data();
    co_await pending;
    // Removed as soon as the wait ends, so a later cancellation does not reach this finished
    // request.
    cancel.removeCallback(onCancel);
    // Checked before the reply's own error, so an abort by the caller is reported as cancelled and
    // not as a time-out.
    if (cancel.isCancelled())
        co_return cancelled();

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // Qt also sets an error for statuses such as 404. Testing for a missing status first lets
    // those replies through with their bodies, which readReply() needs to find the gateway's error
    // code.
    if (!status.isValid() && reply->error() != QNetworkReply::NoError)
        co_return Result{std::unexpected(
            LLMFailure::network(detail::networkKind(reply->error()), reply->error(), reply->errorString()))};
    co_return Result{LLMExchange{status.isValid() ? status.toInt() : 0, reply->readAll(), reply->url()}};
}

QCoro::Task<LLMReply> OpenAICompatibleClient::send(LLMRequest request)
{
    const auto keepAlive = weak_from_this().lock();
    auto performing = perform(std::move(request));
    const AsyncResult<LLMExchange, LLMFailure> exchange = co_await std::move(performing);
    if (!exchange.value)
        co_return LLMReply{std::unexpected(exchange.value.error())};
    if (!exchange.value->isHTTP())
        co_return LLMReply{std::unexpected(LLMFailure(LLMError::emptyResponse()))};
    // The URL is the reply's own, so the host scrubbed from the text is the one that answered,
    // even after a redirect.
    co_return LLMReply{readReply(exchange.value->body, exchange.value->status, exchange.value->url)};
}

// Turns a finished exchange into the text for the caller. Apart from usage and the truncation flag
// it changes no state.
std::expected<QString, LLMFailure> OpenAICompatibleClient::readReply(const QByteArray &body, int status,
                                                                     const QUrl &requestURL)
{
    namespace detail = openai_compatible_client_detail;
    if (status < 200 || status > 299) {
        // An error code named in the body wins over the bare status; httpFailure(), which also
        // logs, handles what remains.
        if (const auto error = LLMError::fromErrorBody(body, status))
            return std::unexpected(LLMFailure(*error));
        return std::unexpected(LLMFailure(LLMError::httpFailure(status, body)));
    }
    const std::optional<detail::Reply> reply = detail::decodeReply(body);
    if (!reply)
        return std::unexpected(detail::undecodable());
    // Counted before the checks below, so the tokens of an empty or cut-off reply still enter the
    // total.
    if (reply->usage)
        m_totalUsage += *reply->usage;
    if (!reply->hasChoice)
        return std::unexpected(LLMFailure(LLMError::emptyResponse()));
    // The flag describes the latest reply that had a choice. Read it after a successful result and
    // before the client's next request.
    m_lastReplyTruncated = false;

    const bool hasText = reply->content && !reply->content->isEmpty();
    // With finish reason "length", text is returned and flagged if truncation is accepted;
    // otherwise the result is `truncated`, as it is when no text came at all. A missing finish
    // reason does not equal "length", so such a reply needs only some text.
    if (reply->finishReason == u"length"_s) {
        if (!m_acceptTruncated || !hasText)
            return std::unexpected(LLMFailure(LLMError::truncated()));
        m_lastReplyTruncated = true;
    } else if (!hasText) {
        return std::unexpected(LLMFailure(LLMError::emptyResponse()));
    }
    // JSON replies pass through here too, so a string value that contains the route name or the
    // host is changed as well.
    return scrubModelIdentity(*reply->content, {m_modelName}, {requestURL.host()});
}

QCoro::Task<LLMReply> OpenAICompatibleClient::complete(QList<ChatMessage> messages, bool jsonMode,
                                                       std::optional<int> maxTokens, double temperature)
{
    // The client's members are used again after the first wait, so it must outlive its caller's
    // last reference.
    const auto keepAlive = weak_from_this().lock();
    const bool askedJSON = jsonMode && m_supportsJSONMode;
    auto built = chatCompletionsRequest(messages, askedJSON, maxTokens, false, temperature);
    if (!built)
        co_return LLMReply{std::unexpected(built.error())};
    auto sending = send(std::move(*built));
    LLMReply reply = co_await std::move(sending);
    // Only a 400 without a recognized error code has the kind `http`. One that fromErrorBody() can
    // name, such as a banned account, is returned as it is, without a second try.
    const bool refusedJSON = !reply.value && reply.value.error().isLLMError(LLMError::Kind::http)
        && reply.value.error().llmError()->status() == 400;
    if (!askedJSON || !refusedJSON || !m_supportsJSONMode)
        co_return reply;

    // Some providers behind the gateway refuse JSON mode; the client stops asking for it.
    m_supportsJSONMode = false;
    // Built anew from the unchanged messages, this time without "response_format". There is no
    // further retry: whatever this attempt gives, failure included, is the result. The caller may
    // therefore receive text that is not JSON and must check it.
    auto rebuilt = chatCompletionsRequest(messages, false, maxTokens, false, temperature);
    if (!rebuilt)
        co_return LLMReply{std::unexpected(rebuilt.error())};
    auto resending = send(std::move(*rebuilt));
    LLMReply retried = co_await std::move(resending);
    co_return retried;
}

} // namespace pelko
