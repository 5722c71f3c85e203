/*
 * Fetches a notice reply as a JSON object, turns its fields into clean text and sends a notice's
 * link to the app or to the desktop. Requests keep nothing between calls; the one piece of state
 * is the deep-link opener, which setPopupDeepLinkOpener fills and openPopupLink reads.
 */
#include "notices/notice_api.h"

#include "core/grapheme_text.h"
#include "core/private_files.h"
#include "notices/plain_get.h"
#include "platform/api_base_url.h"
#include "platform/network_policy.h"

#include <QJsonDocument>
#include <QJsonParseError>
#include <QNetworkRequest>
#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace pelko {

namespace notice_api_detail {

// A function-local static is built on first use, so the opener does not depend on the order in
// which static objects are set up.
std::function<void(DeepLinkKind)> &deepLinkOpener()
{
    static std::function<void(DeepLinkKind)> opener;
    return opener;
}

} // namespace notice_api_detail

std::optional<QUrl> NoticeAPI::requestURL(const QString &path, const QList<QueryItem> &query)
{
    std::optional<QUrl> url = apiEndpointURL(path);
    if (!url)
        return std::nullopt;
    if (!query.isEmpty()) {
        QStringList items;
        // A value of "x&y=1" is written as "x%26y%3D1" and so stays one value.
        for (const auto &[name, value] : query)
            items << QString::fromLatin1(QUrl::toPercentEncoding(name) + '=' + QUrl::toPercentEncoding(value));
        url->setQuery(items.join(u'&'), QUrl::StrictMode);
    }
    if (!url->isValid())
        return std::nullopt;
    return url;
}

QCoro::Task<std::optional<QJsonObject>> NoticeAPI::getJSON(QString path, QList<QueryItem> query)
{
    const std::optional<QUrl> url = requestURL(path, query);
    if (!url)
        co_return std::nullopt;
    QNetworkRequest request(*url);
    request.setRawHeader("Accept", "application/json");
    addMakerPlatformHeaders(request);

    QCoro::Task<PlainGetReply> sending = plainGet(request, Clock::shared(), kTimeout);
    const PlainGetReply reply = co_await std::move(sending);
    // The shared manager follows no redirect: a 3xx arrives here as it came and is refused with every other status.
    if (reply.status != 200)
        co_return std::nullopt;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(reply.body, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        co_return std::nullopt;
    co_return document.object();
}

QString cleanText(const QJsonValue &value, qsizetype limit)
{
    if (!value.isString())
        return QString();
    // Trimmed before the cut, so blanks at the start do not use up the limit; a negative limit
    // counts as 0.
    return graphemePrefix(value.toString().trimmed(), std::max<qsizetype>(limit, 0));
}

QString noticeID(const QJsonValue &value)
{
    if (value.isDouble()) {
        const double number = value.toDouble();
        // 42.0 gives "42" and 1.5 gives "1.5". The 1e15 bound keeps the cast well inside the range
        // of qint64, and 17 digits tell any two different doubles apart.
        return (std::trunc(number) == number && std::abs(number) < 1e15) ? QString::number(qint64(number))
                                                                          : QString::number(number, 'g', 17);
    }
    return value.isString() ? value.toString() : QString();
}

void openPopupLink(const QUrl &url)
{
    if (!url.scheme().isEmpty() && isDeepLink(url)) {
        DeepLinkKind kind = deepLinkKind(url);
        if (kind == DeepLinkKind::invalid)
            kind = DeepLinkKind::home;
        // A deep link ends here even when no opener is set; it does not fall through to the
        // desktop.
        if (const auto &open = notice_api_detail::deepLinkOpener())
            open(kind);
        return;
    }
    private_files::openWithDesktop(url);
}

void setPopupDeepLinkOpener(std::function<void(DeepLinkKind)> opener)
{
    notice_api_detail::deepLinkOpener() = std::move(opener);
}

} // namespace pelko
