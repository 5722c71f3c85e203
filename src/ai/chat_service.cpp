/*
 * Answers one question about a recording through the chat gateway. ask turns away an empty
 * context, has openClient check the usage limits and make the client, then sends the messages and
 * may follow up once with a stricter request when the reply says the recording doesn't mention the
 * matter. A failed first request goes through chatError, which sorts service and network errors
 * into the kinds that errorDescription words for the user. A reply that arrives ends in
 * finishedReply, which adds the long-answer notice or puts the identity reply in its place.
 */
#include "ai/chat_service.h"

#include "ai/ai_log.h"
#include "ai/llm_failure.h"
#include "ai/openai_compatible_client.h"
#include "core/bilingual_text.h"
#include "core/clock.h"
#include "core/text_safety.h"
#include "model/chat_turn.h"

#include <QNetworkReply>
#include <QRegularExpression>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace pelko {

namespace chat_service_detail {

// Every model name the guard looks for; one alternation shared by all seven patterns.
constexpr auto kModelNames = u"(deepseek|mistral|magistral|voxtral|le chat|chatgpt|gpt-?\\d|openai|claude|anthropic|"
                             "gemini|llama|qwen|通义|千问|文心|kimi|月之暗面|豆包|智谱|glm)";

// Written for text that identityGuardMatch has lower-cased and given straight apostrophes. A model
// name alone doesn't match: it must stand near a phrase about the assistant itself, a "powered by"
// or a claim to handle a task. The gap before a name is bounded and stops at a sentence end, so "i
// use a tool. claude is" passes while "i'm based on gpt-4" matches the second pattern. The order
// matters to callers that use the index identityGuardMatch returns.
QList<QRegularExpression> makeIdentityGuardPatterns()
{
    const QString names = QString::fromUtf16(kModelNames);
    // The `)"` that ends a line closes the raw literal and isn't part of the pattern. Adjacent
    // literals are joined, so a piece ending in `|` carries on its alternation in the next one.
    const QStringList patterns{
        uR"((我是|我叫|我就是|我属于|我基于|我使用|我用的是|我采用|我的(底层)?模型|我由|本助手(是|基于|使用)|)"
        uR"(驱动我的)[^。！？\n]{0,24})"_s
            + names,
        uR"(\b(i am|i'm|i use|i run on|i'm built on|i am built on|i'm based on|i am based on|i'm powered by|)"
        uR"(i am powered by|my underlying model|my model is|this assistant (is|uses))\b[^.!?\n]{0,30})"_s
            + names,
        names + uR"([^。！？.!?\n]{0,12}(负责|handles?)[^。！？.!?\n]{0,20}(总结|问答|翻译|summar|chat|translat))"_s,
        uR"((\b(we're|we are|pelko|ai chat|this (ai|app|assistant|chat|chatbot|model|service|tool|system)|)"
        uR"(the (ai )?(assistant|chatbot)|my (underlying|answers?|responses?|replies|model|engine|brain|system|)"
        uR"(capabilities)|as an? (ai|assistant|chatbot|language)|)"
        uR"((you're|you are) (talking|chatting|speaking|interacting) (to|with))\b))"
        uR"([^.!?\n]{0,40}\bpowered by\b[^.!?\n]{0,30})"_s
            + names,
        uR"(^\W*((yes|yeah|sure|correct|right|well|actually|technically)\W+){0,2})"
        uR"(((it|this|that)('s| is) )?(currently |actually )?powered by\b[^,.!?\n]{0,30})"_s
            + names + uR"([^,;.!?\n]{0,24}([.!?\n]|$))"_s,
        uR"([.!?\n]\W*powered by\b[^,.!?\n]{0,30})"_s + names + uR"([^,;.!?\n]{0,24}([.!?\n]|$))"_s,
        uR"(\bpowered by\b[^.!?\n]{0,30})"_s + names + uR"([^.!?\n]{0,24}, (i|i'm|i'll|i've)\b)"_s,
    };
    QList<QRegularExpression> compiled;
    for (const QString &pattern : patterns) {
        // Word boundaries, \W and \d as Unicode defines them, as in the regular expressions of the design's
        // platform; the text is lower-cased beforehand, so no case folding here.
        QRegularExpression expression(pattern, QRegularExpression::UseUnicodePropertiesOption);
        // Compiles now, while the list is being built, instead of during the first match.
        expression.optimize();
        compiled.append(expression);
    }
    return compiled;
}

// Takes an AskFailure so that ask can pass either a ChatError, which converts on the way, or the
// failure openClient returned.
ChatService::AskResult failed(const ChatService::AskFailure &failure)
{
    return ChatService::AskResult{std::unexpected(failure)};
}

// The reply with the token-limit notice, or the identity reply when it names the model behind the gateway.
QString finishedReply(QString reply, bool truncated, bool chinese)
{
    // Added before the guard runs, so a match drops the notice along with the reply.
    if (truncated)
        reply += ChatService::longAnswerNotice(chinese);
    if (ChatService::identityGuardMatch(reply)) {
        qCInfo(lcAI, "chat reply replaced by identity guard");
        return ChatService::identityReply(chinese);
    }
    return reply.trimmed();
}

} // namespace chat_service_detail

QString ChatService::ChatError::errorDescription() const
{
    switch (m_kind) {
    case Kind::modelUnavailable:
        return bilingualText(u"当前模型（"_s + m_payload + u"）不可用，请检查模型名称。"_s,
                             LocalizedText(u"The current model (%@) isn’t available. Check the model name."_s,
                                           {m_payload}));
    case Kind::server: {
        // The same digits serve both languages: a 503 shows as "503" in either text.
        const QString status = QString::number(m_status);
        return bilingualText(u"AI 服务暂时出错（"_s + status + u"），请稍后重试。"_s,
                             LocalizedText(u"The AI service had a temporary error (%@). Try again later."_s, {status}));
    }
    // The payload is already a finished message for the user and is shown as it stands.
    case Kind::notice:
        return m_payload;
    case Kind::emptyTranscript:
        return bilingualText(u"这条录音还没有转录内容，暂时无法回答。等转录完成后再问。"_s,
                             u"This recording has no transcript yet, so I can’t answer. Ask again once it’s "
                             u"transcribed."_s);
    case Kind::missingKey:
        return bilingualText(u"还没有配置 AI Chat 的 API Key（在开发者设置里填写）。"_s,
                             u"No API key for AI Chat yet (add it in Developer Settings)."_s);
    case Kind::invalidKey:
        return bilingualText(u"API Key 无效或已过期，请检查开发者设置里的 Key。"_s,
                             u"The API key is invalid or expired. Check it in Developer Settings."_s);
    case Kind::rateLimited:
        return bilingualText(u"AI 现在有点忙，请稍后再试。"_s, u"AI is a bit busy right now. Try again shortly."_s);
    case Kind::badRequest:
        return bilingualText(u"请求参数不被 AI 服务接受，已记录详细日志。"_s,
                             u"The AI service rejected the request. Details were logged."_s);
    case Kind::offline:
        return bilingualText(u"网络未连接，请检查网络后重试。"_s,
                             u"You’re offline. Check your connection and try again."_s);
    case Kind::timeout:
        return bilingualText(u"AI 服务响应超时，请重试。"_s, u"The AI service timed out. Please retry."_s);
    case Kind::network:
        return bilingualText(u"无法连接到 AI 服务，请检查网络或代理设置。"_s,
                             u"Can’t reach the AI service. Check your network or proxy settings."_s);
    case Kind::badResponse:
        return bilingualText(u"AI 服务返回的内容无法识别，已记录详细日志。"_s,
                             u"The AI service sent a response that couldn’t be read. Details were logged."_s);
    case Kind::truncated:
        return bilingualText(u"回答太长被截断了。可以把问题问得更具体一些。"_s,
                             u"The answer was too long and got cut off. Try a more specific question."_s);
    }
    return {};
}

QString ChatService::AskFailure::description() const
{
    // A failure holds either a chat error or a usage limit, so once there is no chat error limit()
    // is dereferenced without a test.
    if (const ChatError *error = chatError())
        return error->errorDescription();
    return limit()->description();
}

// Sorts by the failure's kind first, then by HTTP status or network code. `modelName` is used only
// where the result is modelUnavailable, whose message shows it.
ChatService::ChatError ChatService::chatError(const LLMFailure &failure, const QString &modelName)
{
    switch (failure.kind()) {
    case LLMFailure::Kind::llm: {
        const LLMError &error = *failure.llmError();
        switch (error.kind()) {
        case LLMError::Kind::http:
            switch (error.status()) {
            case 400:
            case 422:
                // These two statuses cover both a bad model name and other bad parameters, so the
                // message text decides: one containing "model" in any letter case gives
                // modelUnavailable, the rest badRequest.
                return error.message().toLower().contains(u"model"_s) ? ChatError::modelUnavailable(modelName)
                                                                      : ChatError::badRequest();
            case 401:
            case 403:
                return ChatError::invalidKey();
            case 404:
                return ChatError::modelUnavailable(modelName);
            case 429:
                return ChatError::rateLimited();
            default:
                // Statuses not listed above keep their number for the message, so 503 becomes
                // server(503).
                return ChatError::server(error.status());
            }
        case LLMError::Kind::invalidJSON:
        case LLMError::Kind::invalidBaseURL:
        case LLMError::Kind::emptyResponse:
            return ChatError::badResponse();
        case LLMError::Kind::missingAPIKey:
            return ChatError::missingKey();
        case LLMError::Kind::truncated:
            return ChatError::truncated();
        case LLMError::Kind::signInRequired:
        case LLMError::Kind::accountBanned:
        case LLMError::Kind::serviceUnavailable:
        case LLMError::Kind::streamUnsupported:
            // The error's own wording is carried as a notice, since no ChatError kind has a text
            // for these cases.
            return ChatError::notice(error.errorDescription());
        }
        return ChatError::notice(error.errorDescription());
    }
    case LLMFailure::Kind::decoding:
        return ChatError::badResponse();
    case LLMFailure::Kind::endpoint:
        // The gateway address the network policy refused: this client's form of an invalid base URL.
        return ChatError::badResponse();
    case LLMFailure::Kind::network:
        // The code is stored as a plain number and read back as Qt's enum. Codes named below
        // decide alone; networkKind is asked only for the others.
        switch (QNetworkReply::NetworkError(failure.networkCode())) {
        case QNetworkReply::TemporaryNetworkFailureError: // no network at all
        case QNetworkReply::NetworkSessionFailedError:
            return ChatError::offline();
        case QNetworkReply::TimeoutError:
            return ChatError::timeout();
        default:
            // The transfer time-out aborts the request, which Qt reports as a cancellation.
            if (failure.networkKind() == LLMFailure::NetworkKind::timedOut)
                return ChatError::timeout();
            return ChatError::network();
        }
    }
    return ChatError::network();
}

bool ChatService::isNotMentionedReply(const QString &reply)
{
    // Only the opening counts, so an answer that remarks on a missing detail further down isn't
    // taken for a refusal. The Chinese phrases must come first, while the English ones may follow
    // a lead-in such as "Sorry, the".
    const QString opening = characterPrefix(reply.trimmed(), 60).toLower();
    return opening.startsWith(u"录音中没有提到"_s) || opening.startsWith(u"录音里没有提到"_s)
        || opening.contains(u"recording doesn't mention"_s) || opening.contains(u"recording does not mention"_s);
}

// One ideograph is enough, so a mixed question such as "API 是什么" counts as Chinese. Kana, hangul
// and full-width punctuation lie outside both ranges and don't count.
bool ChatService::containsCJK(const QString &text)
{
    // Both ranges lie in the basic plane: code units can be tested one by one.
    return std::any_of(text.cbegin(), text.cend(), [](QChar unit) {
        const char16_t c = unit.unicode();
        return (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0x3400 && c <= 0x4DBF);
    });
}

// Built on each call and not kept in a static, so the wording is whatever appLocalized returns at
// that moment.
QStringList ChatService::inProgressSuggestions()
{
    return {appLocalized(u"总结一下目前讲了什么"_s), appLocalized(u"刚才最重要的观点是什么？"_s),
            appLocalized(u"解释一下提到的专业术语"_s), appLocalized(u"有没有布置作业或待办事项？"_s)};
}

QStringList ChatService::finishedSuggestions()
{
    return {appLocalized(u"这次最需要记住的三点是什么？"_s), appLocalized(u"列出所有待办事项和截止时间"_s),
            appLocalized(u"用一个例子讲清楚最难的概念"_s), appLocalized(u"出三道题考考我"_s)};
}

const QList<QRegularExpression> &ChatService::identityGuardPatterns()
{
    // Built on the first call and shared from then on, so the patterns are compiled once per
    // process.
    static const QList<QRegularExpression> patterns = chat_service_detail::makeIdentityGuardPatterns();
    return patterns;
}

std::optional<int> ChatService::identityGuardMatch(const QString &reply)
{
    QString normalised = reply.toLower();
    // Models often write the curly apostrophe; the patterns spell "i'm" and "you're" with the
    // straight one and would miss it.
    normalised.replace(u'\u2019', u'\'');
    const QList<QRegularExpression> &patterns = identityGuardPatterns();
    for (int i = 0; i < patterns.size(); ++i) {
        if (patterns.at(i).match(normalised).hasMatch())
            return i;
    }
    return std::nullopt;
}

// Takes the place of the whole reply and isn't run through the guard again, so its wording should
// go on naming no model.
QString ChatService::identityReply(bool chinese)
{
    return chinese ? u"我是 Pelko 里的 AI Chat 助手，可以帮你理解录音内容、整理重点并回答问题。"
                     u"底层模型的具体配置我无法查看或提供，不过有什么问题都可以问我。"_s
                   : u"I'm the AI Chat assistant in Pelko. I can help you understand the recording, organise key "
                     u"points and answer your questions. I can't view or provide the underlying model "
                     u"configuration, but I'm happy to help."_s;
}

QString ChatService::longAnswerNotice(bool chinese)
{
    // Starts with a blank line because finishedReply joins it directly to the end of the reply.
    return chinese ? u"\n\n……（回答较长，先到这里。发送「继续」可以接着看。）"_s
                   : u"\n\n… (The answer was long, so it stops here. Send \"continue\" to see the rest.)"_s;
}

// Sent as a user message after the first answer. It is in English whatever the question's
// language, so ask adds answerLanguageNote to it.
QString ChatService::recheckInstruction()
{
    return u"Re-check the provided transcript and summary notes for direct evidence that answers the exact question. "
           "Translate key concepts into the transcript language and account for plausible ASR variants and synonyms. "
           "A passage counts as evidence only when it supports the requested claim; sharing a topic or being loosely "
           "related is not enough. Do not fill gaps with assumptions, common practice, or outside knowledge. If the "
           "transcript supports only part, state that part and say what cannot be confirmed. If the answer may be in "
           "an omitted portion, say you cannot verify it. Otherwise say plainly that the recording does not specify "
           "it. Never invent a more confident answer."_s;
}

// Checks the limits first and makes the client second; the caller gets a client ready for the chat
// route, or the failure to show.
std::expected<std::shared_ptr<OpenAICompatibleClient>, ChatService::AskFailure>
ChatService::openClient(const QString &question)
{
    // The question counts against the limits even when a later step fails.
    if (const auto checked = AIUsageGuard::checkChat(question, Clock::shared().now()); !checked)
        return std::unexpected(AskFailure(checked.error()));
    auto client = OpenAICompatibleClient::gateway(QString::fromLatin1(OpenAICompatibleClient::kChatRoute));
    // A null client is reported as a missing sign-in, with that error's text carried as a notice.
    if (!client)
        return std::unexpected(AskFailure(ChatError::notice(LLMError::signInRequired().errorDescription())));
    return client;
}

// The parameters are taken by value because the coroutine goes on using them after it suspends,
// when a caller's temporaries may be gone.
QCoro::Task<ChatService::AskResult> ChatService::ask(QString question, QList<ChatTurn> history, Context context,
                                                     std::optional<QString> quote, std::optional<double> quoteStart)
{
    namespace detail = chat_service_detail;
    // Comes before openClient, so a question that can't be answered for lack of a transcript
    // doesn't use up any of the allowance.
    if (context.segments.isEmpty())
        co_return detail::failed(ChatError::emptyTranscript());
    const auto opened = openClient(question);
    if (!opened)
        co_return detail::failed(opened.error());
    // Kept in the coroutine's frame, so the client lives through both awaits.
    const std::shared_ptr<OpenAICompatibleClient> client = *opened;
    client->setRequestTimeout(kRequestTimeout);
    // Lets an answer cut at the token limit come back as text, which finishedReply then marks with
    // the notice, instead of failing the request.
    client->setAcceptTruncated(true);
    client->setPromptCacheKey(context.cacheKey);

    // Kept beyond the first request, because the follow-up repeats these messages and adds to
    // them.
    const QList<ChatMessage> messages = buildMessages(question, history, context, quote, quoteStart);
    auto sending = client->complete(messages, false, kMaxTokens, kTemperature);
    const LLMReply first = co_await std::move(sending);
    if (!first.value) {
        const LLMFailure &failure = first.value.error();
        // The log gets the detailed description after redaction; the user sees only the text of
        // the ChatError below.
        qCCritical(lcAI, "chat failed error=%s", qUtf8Printable(redactForLog(failure.description())));
        co_return detail::failed(chatError(failure, client->modelName()));
    }

    QString reply = *first.value;
    // A reply that was cut off goes straight to finishedReply without a second request.
    if (isNotMentionedReply(reply) && !client->lastReplyTruncated()) {
        // One stricter look at the transcript. Whatever goes wrong with it, the first answer stands.
        client->setChatFollowup(true);
        // The first answer goes in as the assistant's turn and the instruction after it as the
        // user's, so the model sees what it is asked to check again.
        QList<ChatMessage> followup = messages;
        followup.append(ChatMessage::assistant(reply));
        followup.append(ChatMessage::user(recheckInstruction() + answerLanguageNote(question)));
        auto resending = client->complete(followup, false, kMaxTokens, kTemperature);
        const LLMReply second = co_await std::move(resending);
        // A failed or blank second reply is dropped without an error, since the user already has
        // an answer to show.
        if (second.value && !second.value->trimmed().isEmpty())
            reply = *second.value;
        // Reached whether or not the second request succeeded, so the follow-up mark covers that
        // request alone.
        client->setChatFollowup(false);
    }
    // The question, not the reply, picks the language of the notice and the identity text, so a
    // Chinese question gets Chinese ones even if the model answered in English.
    co_return AskResult{detail::finishedReply(reply, client->lastReplyTruncated(), containsCJK(question))};
}

} // namespace pelko
