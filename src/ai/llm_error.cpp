/*
 * Turns failed gateway replies into LLMError values, and those values into text for the user.
 * fromErrorBody() recognises known error codes in the JSON body and returns nothing for the rest,
 * while httpFailure() builds the general error from the status and the server's message and logs
 * it. errorDescription() then picks the wording by kind and, for HTTP errors, by status. The
 * sign-in sentence is also matched as text, so its two constants serve both for writing and for
 * recognising it.
 */
#include "ai/llm_error.h"

#include "ai/ai_log.h"
#include "core/bilingual_text.h"
#include "core/notification_hub.h"
#include "core/server_error_message.h"
#include "core/text_safety.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaObject>
#include <algorithm>
#include <array>

using namespace Qt::StringLiterals;

namespace pelko {

Q_LOGGING_CATEGORY(lcAI, "pelko.ai")

namespace llm_error_detail {

QString serviceUnavailableText()
{
    return bilingualText(u"AI 服务暂时不可用，请稍后再试。"_s, u"AI is temporarily unavailable. Try again later.");
}

// isSignInRequiredText() compares against these exact sentences, so after a change of wording it
// no longer recognises text produced earlier.
const QString kSignInRequiredZh = u"请先登录 Pelko 账户再使用 AI 功能（左下角账户菜单 → 登录）。"_s;
const QString kSignInRequiredEn = u"Sign in to your Pelko account to use AI features (account menu → Sign In)."_s;

// The app checks the signed-in account once the error has been returned; the caller does not wait for it.
void requestAccountCheck()
{
    // The queued call runs later from the event loop of the hub's thread, so receivers of the
    // notification do not run in the middle of fromErrorBody().
    NotificationHub &hub = NotificationHub::shared();
    QMetaObject::invokeMethod(
        &hub, [&hub] { hub.post(QString::fromLatin1(kAccountCheckNotification)); }, Qt::QueuedConnection);
}

} // namespace llm_error_detail

QString LLMError::errorDescription() const
{
    switch (m_kind) {
    case Kind::http:
        // The wording depends on the status alone; the server's message kept in the error is not
        // shown. A status without its own sentence, such as 500, reads as a temporary outage.
        if (m_status == 429)
            return bilingualText(u"AI 现在有点忙，请稍后再试。"_s, u"AI is a bit busy right now. Try again shortly.");
        if (m_status == 402)
            return bilingualText(u"账户余额不足（402）。"_s, u"Insufficient account balance (402). ");
        if (m_status == 401)
            return bilingualText(u"API Key 无效或已过期（401）。"_s, u"The API key is invalid or expired (401). ");
        return llm_error_detail::serviceUnavailableText();
    case Kind::invalidJSON:
        return bilingualText(u"AI 返回的内容格式不正确，请重试。（"_s + m_text + u"）"_s,
                             LocalizedText(u"The AI response wasn’t in the expected format. Please retry. (%@)"_s,
                                           {m_text}));
    case Kind::missingAPIKey:
        return bilingualText(u"尚未填写 AI 服务的 API Key。请到「设置 → AI 服务」中填写。"_s,
                             u"No API key for the AI service yet. Add it in Settings → AI Service.");
    case Kind::signInRequired:
        return bilingualText(llm_error_detail::kSignInRequiredZh, llm_error_detail::kSignInRequiredEn);
    case Kind::accountBanned:
        return bilingualText(u"这个账户已被停用，暂时不能使用 AI 功能。"_s,
                             u"This account has been disabled, so AI features aren’t available.");
    case Kind::serviceUnavailable:
        return llm_error_detail::serviceUnavailableText();
    case Kind::invalidBaseURL:
        return bilingualText(u"AI 服务的接口地址无效。"_s, u"The AI service address is invalid.");
    case Kind::emptyResponse:
        return bilingualText(u"AI 服务没有返回内容。"_s, u"The AI service returned nothing.");
    case Kind::streamUnsupported:
        return bilingualText(u"当前服务暂不支持流式回复。"_s, u"Streaming is unavailable for this service.");
    case Kind::truncated:
        return bilingualText(u"AI 输出过长被截断，请点「重试」。"_s,
                             u"The AI output was too long and got cut off. Click Retry.");
    }
    // The switch has no default, which lets the compiler warn when a new kind lacks its text. This
    // line is for a value outside the listed kinds.
    return {};
}

QString LLMError::signInRequiredText(AppLanguage language)
{
    return bilingualText(llm_error_detail::kSignInRequiredZh, llm_error_detail::kSignInRequiredEn, language);
}

bool LLMError::isSignInRequiredText(const QString &text)
{
    const std::array<AppLanguage, 12> &languages = AppLanguage::allCases();
    namespace detail = llm_error_detail;
    // The text may have been made under another in-app language than the current one, so it is
    // rendered in each language and compared. The match is exact: extra words or spaces around the
    // sentence make it fail.
    return std::any_of(languages.begin(), languages.end(), [&text](AppLanguage language) {
        return bilingualText(detail::kSignInRequiredZh, detail::kSignInRequiredEn, language) == text;
    });
}

std::optional<LLMError> LLMError::fromErrorBody(const QByteArray &body, int status)
{
    // A body that is not JSON, or has no error object, passes through these calls as empty values
    // and ends as a non-string code, so no separate parse check is needed.
    const QJsonValue code = QJsonDocument::fromJson(body).object().value(u"error"_s).toObject().value(u"code"_s);
    if (code.isString()) {
        const QString name = code.toString();
        // The code is tried before the status, so a 401 whose code is "account_banned" is reported
        // as a disabled account and not as a missing sign-in.
        if (name == u"unauthorized"_s)
            return signInRequired();
        if (name == u"stream_unsupported"_s)
            return streamUnsupported();
        if (name == u"account_banned"_s) {
            llm_error_detail::requestAccountCheck();
            return accountBanned();
        }
        if (name == u"ai_paused"_s || name == u"provider_unavailable"_s || name == u"provider_timeout"_s)
            return serviceUnavailable();
    }
    // Reached without a recognised code: a 401 with an empty body still asks for sign-in, while a
    // 500 gives nothing and leaves the choice of error to the caller.
    if (status == 401)
        return signInRequired();
    return std::nullopt;
}

LLMError LLMError::httpFailure(int status, const QByteArray &body)
{
    const QString message = serverErrorMessage(body);
    // The message comes from the server and may repeat user data, so it goes through
    // redactForLog() before it is written to the log.
    qCCritical(lcAI, "http %d: %s", status, qUtf8Printable(redactForLog(message)));
    return http(status, message);
}

} // namespace pelko
