#include "platform/network_policy.h"

#include "platform/api_base_url.h"
#include "core/bilingual_text.h"
#include "platform/device_model_name.h"
#include "core/notification_hub.h"
#include "platform/pending_reply.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>
#include <QTimer>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace pelko {

namespace network_policy_detail {

const QStringList &localHosts()
{
    static const QStringList hosts = {u"localhost"_s, u"127.0.0.1"_s, u"::1"_s};
    return hosts;
}

// Neither keeps nor hands out a cookie, whatever a server sets.
class NoCookieJar final : public QNetworkCookieJar
{
public:
    using QNetworkCookieJar::QNetworkCookieJar;
    QList<QNetworkCookie> cookiesForUrl(const QUrl &) const override { return {}; }
    bool setCookiesFromUrl(const QList<QNetworkCookie> &, const QUrl &) override { return false; }
};

// Cancels `reply` through abortReply once no byte has moved either way for `limit`: what the request's transfer
// time-out asks for. Qt's own timer aborts the reply directly, and an answer the network thread reads just then
// would still reach the cancelled reply as a second error.
void limitQuietTime(QNetworkReply *reply, int limit)
{
    auto *timer = new QTimer(reply);
    timer->setSingleShot(true);
    timer->setInterval(limit);
    // A reply that ends (or is aborted as the process exits) still reports its progress after it has finished;
    // no quiet time is left to count then, and at exit the thread has no event loop left to keep a timer.
    const auto restart = [timer, reply] {
        if (!reply->isFinished())
            timer->start();
    };
    QObject::connect(reply, &QNetworkReply::metaDataChanged, timer, restart);
    QObject::connect(reply, &QNetworkReply::readyRead, timer, restart);
    QObject::connect(reply, &QNetworkReply::downloadProgress, timer, restart);
    QObject::connect(reply, &QNetworkReply::uploadProgress, timer, restart);
    QObject::connect(reply, &QNetworkReply::finished, timer, &QTimer::stop);
    QObject::connect(timer, &QTimer::timeout, reply, [reply] { abortReply(reply); });
    timer->start();
}

} // namespace

// Settles every request's policy here, so no request attribute a caller sets can bring redirects back.
class PolicyNetworkAccessManager final : public QNetworkAccessManager
{
public:
    PolicyNetworkAccessManager()
    {
        setCookieJar(new network_policy_detail::NoCookieJar(this));
        setCache(nullptr);
        setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
        setStrictTransportSecurityEnabled(false);
        connect(this, &QNetworkAccessManager::finished, this,
                [](QNetworkReply *reply) { NetworkPolicy::reportSessionReplaced(reply); });
    }

protected:
    QNetworkReply *createRequest(Operation op, const QNetworkRequest &original, QIODevice *outgoingData) override
    {
        QNetworkRequest request(original);
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        if (request.url().scheme().compare(u"https"_s, Qt::CaseInsensitive) == 0) {
            QSslConfiguration tls = request.sslConfiguration();
            if (tls.protocol() != QSsl::TlsV1_3OrLater) {
                tls.setProtocol(QSsl::TlsV1_2OrLater);
                request.setSslConfiguration(tls);
            }
        }
        // The device name is for the maker's server only; a user's own endpoint never learns it.
        if (!request.hasRawHeader(kDeviceModelHeader) && isMakerAPIURL(request.url()))
            request.setRawHeader(kDeviceModelHeader, NetworkPolicy::deviceModel().toUtf8());
        // The transfer time-out is kept here rather than by Qt; see limitQuietTime.
        const int quietLimit = request.transferTimeout();
        request.setTransferTimeout(0);
        QNetworkReply *reply = QNetworkAccessManager::createRequest(op, request, outgoingData);
        if (quietLimit > 0)
            network_policy_detail::limitQuietTime(reply, quietLimit);
        return reply;
    }
};

void addMakerPlatformHeaders(QNetworkRequest &request)
{
    request.setRawHeader("X-Pelko-Platform", kMakerPlatformName);
    request.setRawHeader(kDeviceModelHeader, NetworkPolicy::deviceModel().toUtf8());
}

void addMakerIdentificationHeaders(QNetworkRequest &request)
{
    addMakerPlatformHeaders(request);
    // A fixed value of the wire format; it carries no logic.
    request.setRawHeader("X-Pelko-Plan-Codes", "2");
}

bool isHeaderValueSafe(QByteArrayView value)
{
    return std::all_of(value.begin(), value.end(), [](char c) { return c == '\t' || (c >= 0x20 && c <= 0x7e); });
}

QString NetworkPolicy::Rejected::description() const
{
    return appLocalized(CatalogueKey(u"AI 服务地址必须使用 https（只有本机调试地址可以用 http），已阻止发送 API Key。"_s));
}

std::expected<QUrl, NetworkPolicy::Rejected> NetworkPolicy::checkedURL(const QString &endpoint)
{
    const auto reject = [&endpoint] { return std::unexpected(Rejected{Rejected::Kind::insecure, endpoint}); };
    const QUrl url(endpoint, QUrl::TolerantMode);
    if (!url.isValid())
        return reject();
    const QString scheme = url.scheme().toLower();
    const QString host = url.host().toLower();
    if (scheme.isEmpty() || host.isEmpty())
        return reject();
    if (!url.userName().isEmpty() || !url.password().isEmpty() || !url.userInfo().isEmpty())
        return reject();
    if (scheme == u"https"_s || scheme == u"wss"_s)
        return url;
    if (!network_policy_detail::localHosts().contains(host))
        return reject();
    if (scheme == u"http"_s || scheme == u"ws"_s)
        return url;
    return reject();
}

QNetworkAccessManager &NetworkPolicy::session()
{
    // Never deleted: requests may still be finishing while the process ends.
    static PolicyNetworkAccessManager *manager = [] {
        auto *m = new PolicyNetworkAccessManager;
        if (QCoreApplication::instance())
            m->moveToThread(QCoreApplication::instance()->thread());
        return m;
    }();
    return *manager;
}

bool NetworkPolicy::isSessionReplaced(const QNetworkReply *reply)
{
    if (!reply)
        return false;
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid() || status.toInt() != 401 || !reply->hasRawHeader(kAuthErrorHeader))
        return false;
    return reply->rawHeader(kAuthErrorHeader).toLower() == "session_replaced";
}

QString NetworkPolicy::deviceModel()
{
    static const QString model = deviceModelName();
    return model;
}

void NetworkPolicy::reportSessionReplaced(const QNetworkReply *reply)
{
    // Only the maker's server may end the user's session; another host's 401 says nothing about it.
    if (!isMakerAPIURL(reply->url()) || !isSessionReplaced(reply))
        return;
    // A request without a session token cannot have been replaced; a notice without a token would end whatever
    // session is current.
    const QByteArray authorization = reply->request().rawHeader("Authorization");
    static constexpr QByteArrayView bearer = "Bearer ";
    if (!authorization.startsWith(bearer))
        return;
    const QVariantMap userInfo{{u"token"_s, QString::fromUtf8(authorization.mid(bearer.size()))}};
    // Posted as a task of its own on the main thread, once the reply's own handlers have run: an observer may sign
    // out, and the caller handles its 401 first.
    NotificationHub &hub = NotificationHub::shared();
    QMetaObject::invokeMethod(
        &hub, [&hub, userInfo] { hub.post(QString::fromLatin1(kSessionReplacedNotification), userInfo); },
        Qt::QueuedConnection);
}

} // namespace pelko
