/*
 * Sorts a failed connection or a provider's error into the wording a user may read and the detail
 * that stays in the log. A refused upgrade is judged by its HTTP status, which a caller can first
 * recover from the websocket's error text; without a telling status the description decides, after
 * a check for provider names. The functions share no state beyond the log category and may be
 * called in any order.
 */
#include "audio/cloud/realtime_errors.h"

#include "core/bilingual_text.h"
#include "core/text_safety.h"

#include <QLoggingCategory>
#include <QRegularExpression>
#include <array>

Q_LOGGING_CATEGORY(lcRealtimeUpstream, "pelko.ai")

using namespace Qt::StringLiterals;

namespace pelko {

QString realtimeGenericErrorText()
{
    return appLocalized(u"实时转录出错"_s);
}

QString logUpstreamError(const QString &upstreamText)
{
    if (lcRealtimeUpstream().isCriticalEnabled())
        qCCritical(lcRealtimeUpstream, "realtime upstream error=%s", qUtf8Printable(redactForLog(upstreamText)));
    return realtimeGenericErrorText();
}

QString publicErrorText(const QString &description)
{
    // Entries must be lower case, since they are looked up in a lowered copy. The match is on
    // substrings, so a host name such as "api.deepgram.com" inside a longer description counts
    // too.
    static constexpr std::array<QLatin1StringView, 3> providerWords{
        QLatin1StringView("deepgram"), QLatin1StringView("soniox"), QLatin1StringView("mistral")};
    const QString lower = description.toLower();
    for (const QLatin1StringView word : providerWords) {
        if (lower.contains(word))
            return logUpstreamError(description);
    }
    return description;
}

CloudRealtimeError connectError(const ConnectFailure &error, std::optional<int> httpStatus,
                                const QString &providerName)
{
    // A decided error wins even when an HTTP status is also given.
    if (const auto *decided = std::get_if<CloudRealtimeError>(&error))
        return *decided;
    const QString &description = std::get<QString>(error);
    if (httpStatus) {
        switch (*httpStatus) {
        case 401:
        case 403: return CloudRealtimeError::badKey(providerName);
        case 402: return CloudRealtimeError::noCredit(providerName);
        case 429:
            return CloudRealtimeError::server(providerName, appLocalized(u"请求太频繁或同时连接太多，请稍后再试"_s));
        default:
            // 503 shows as "HTTP 503", while a status below 400, such as 302, says nothing about
            // the failure and leaves the choice to the description.
            if (*httpStatus >= 400)
                return CloudRealtimeError::server(providerName, u"HTTP "_s + QString::number(*httpStatus));
            break;
        }
    }
    return CloudRealtimeError::server(providerName, publicErrorText(description));
}

CloudRealtimeError unreachableError(const QString &socketError, const QString &providerName)
{
    if (lcRealtimeUpstream().isWarningEnabled())
        qCWarning(lcRealtimeUpstream, "realtime connect failed error=%s", qUtf8Printable(redactForLog(socketError)));
    return CloudRealtimeError::server(providerName, bilingualText(u"连不上云端服务，请检查网络"_s,
                                                                  u"can’t reach the cloud service; check your connection"_s));
}

std::optional<int> upgradeStatusFromErrorText(const QString &errorText)
{
    // Qt writes "… Unhandled http status code: 403 (Forbidden)." for every refusal except 400, which it reports
    // as an "unknown error condition" without the code.
    static const QRegularExpression statusCode(u"\\b([1-5][0-9][0-9]) \\("_s);
    // The space and bracket after the digits are what mark a status: "code: 403 (Forbidden)" gives
    // 403, while a bare "443" elsewhere in the text is passed over.
    const QRegularExpressionMatch match = statusCode.match(errorText);
    if (match.hasMatch())
        return match.captured(1).toInt();
    if (errorText.contains(u"processHandshake: Unknown error condition"_s))
        return 400;
    return std::nullopt;
}

} // namespace pelko
