#include "platform/api_base_url.h"
#include "core/app_language.h"
#include "platform/network_policy.h"
#include "platform/pending_reply.h"
#include "core/notification_hub.h"
#include "support/fake_server.h"
#include "support/hang_limit.h"
#include "support/log_capture.h"
#include "support/test_registry.h"

#include <QAuthenticator>
#include <QJsonObject>
#include <QCoroNetworkReply>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>
#include <memory>

using namespace pelko;
using namespace pelko::test;
using namespace Qt::StringLiterals;

namespace tst_network_policy_detail {

struct Answer {
    int status = 0;
    QByteArray body;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    bool sessionReplaced = false;
};

QCoro::Task<Answer> get(QNetworkRequest request)
{
    std::unique_ptr<QNetworkReply> reply(NetworkPolicy::session().get(request));
    co_await reply.get();
    co_return Answer{reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->readAll(),
                     reply->error(), NetworkPolicy::isSessionReplaced(reply.get())};
}

Answer getNow(const QUrl &url, const QByteArray &authorization = {})
{
    QNetworkRequest request(url);
    if (!authorization.isNull())
        request.setRawHeader("Authorization", authorization);
    return QCoro::waitFor(get(request));
}

// Records every "pelko.sessionReplaced" posted while it lives.
class SessionReplacedSpy : public QObject
{
public:
    SessionReplacedSpy()
    {
        connect(&NotificationHub::shared(), &NotificationHub::posted, this,
                [this](const QString &name, const QVariantMap &userInfo) {
                    if (name == QLatin1String(kSessionReplacedNotification))
                        posts << userInfo;
                });
    }
    QList<QVariantMap> posts;
};

} // namespace

class NetworkPolicyTest : public QObject
{
    Q_OBJECT
    FakeServer m_server;

    // The network thread handles its work in order: whatever it still had for a cancelled reply reaches this thread
    // before a later reply's answer does. Once that answer is in, nothing came late: no warning, the cancel kept.
    void expectNothingLateFor(const QNetworkReply &cancelled)
    {
        std::unique_ptr<QNetworkReply> after(
            NetworkPolicy::session().get(QNetworkRequest(m_server.baseUrl().resolved(QUrl(u"/after"_s)))));
        QTRY_VERIFY_WITH_TIMEOUT(after->isFinished(), kHangLimitMs);
        QCOMPARE(after->readAll(), QByteArray("ok"));
        QCoreApplication::processEvents();

        QVERIFY2(LogCapture::warnings().isEmpty(), qPrintable(LogCapture::warnings().join(u'\n')));
        QCOMPARE(cancelled.error(), QNetworkReply::OperationCanceledError);
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_server.start()); }
    void init()
    {
        m_server.clearRequests();
        qputenv(kAPIBaseURLVariable, m_server.baseUrl().toString().toUtf8());
    }
    void cleanup() { qunsetenv(kAPIBaseURLVariable); }

    void checkedURL_data()
    {
        QTest::addColumn<QString>("endpoint");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("https") << u"https://api.example.com/v1"_s << true;
        QTest::newRow("wss") << u"wss://relay.example.com/live"_s << true;
        QTest::newRow("scheme in capitals") << u"HTTPS://api.example.com/V1"_s << true;
        QTest::newRow("http localhost") << u"http://localhost:8080/v1/x?y=1"_s << true;
        QTest::newRow("LOCALHOST") << u"http://LOCALHOST"_s << true;
        QTest::newRow("ws loopback") << u"ws://127.0.0.1:9000"_s << true;
        QTest::newRow("http ::1") << u"http://[::1]:8080/v1"_s << true;
        QTest::newRow("http other loopback") << u"http://127.0.0.2"_s << false;
        QTest::newRow("localhost.localdomain") << u"http://localhost.localdomain"_s << false;
        QTest::newRow("private network") << u"http://192.168.1.10:8080"_s << false;
        QTest::newRow("http public host") << u"http://api.example.com"_s << false;
        QTest::newRow("ftp localhost") << u"ftp://localhost/file"_s << false;
        QTest::newRow("user") << u"https://user@api.example.com"_s << false;
        QTest::newRow("user and password") << u"https://user:pw@api.example.com"_s << false;
        QTest::newRow("no host") << u"https:///v1"_s << false;
        QTest::newRow("empty host") << u"https://"_s << false;
        QTest::newRow("no scheme") << u"api.example.com/v1"_s << false;
        QTest::newRow("host:port only") << u"localhost:8080"_s << false;
        QTest::newRow("empty") << u""_s << false;
        QTest::newRow("does not parse") << u"http://exa mple.com"_s << false;
    }
    void checkedURL()
    {
        QFETCH(QString, endpoint);
        QFETCH(bool, accepted);
        const auto url = NetworkPolicy::checkedURL(endpoint);
        QCOMPARE(url.has_value(), accepted);
        if (accepted)
            QCOMPARE(url->path(), QUrl(endpoint).path()); // as given, path letter case kept
        else
            QCOMPARE(url.error(), (NetworkPolicy::Rejected{NetworkPolicy::Rejected::Kind::insecure, endpoint}));
    }

    void rejectionDescription()
    {
        const NetworkPolicy::Rejected rejected{NetworkPolicy::Rejected::Kind::insecure, u"http://x.example"_s};
        AppLanguage::applyLive(AppLanguage::zhHans);
        QCOMPARE(rejected.description(),
                 u"AI 服务地址必须使用 https（只有本机调试地址可以用 http），已阻止发送 API Key。"_s);
        AppLanguage::applyLive(AppLanguage::en);
        QVERIFY(rejected.description().startsWith(u"The AI service address must use https"_s));
        QVERIFY(!rejected.description().contains(u"x.example"_s));
    }

    void makerAddress()
    {
        qunsetenv(kAPIBaseURLVariable);
        QCOMPARE(apiBaseURL().value(), QUrl(u"https://api.pelko.app"_s));
        QCOMPARE(gatewayBaseURL().value(), QUrl(u"https://api.pelko.app/v1"_s));
        qputenv(kAPIBaseURLVariable, "http://localhost:8080/api/");
        QCOMPARE(gatewayBaseURL().value(), QUrl(u"http://localhost:8080/api/v1"_s));
        QVERIFY(isMakerAPIURL(QUrl(u"http://LOCALHOST:8080/v1/auth"_s)));
        QVERIFY(!isMakerAPIURL(QUrl(u"http://localhost:8081/v1/auth"_s)));
        QVERIFY(!isMakerAPIURL(QUrl(u"https://localhost:8080/v1/auth"_s)));

        // A replacement that would send the session in clear to another host is refused before any request.
        const QString insecure = u"http://pelko.example:%1"_s.arg(m_server.port());
        qputenv(kAPIBaseURLVariable, insecure.toUtf8());
        QCOMPARE(apiBaseURL().error().endpoint, insecure);
        QVERIFY(!gatewayBaseURL());
        QVERIFY(!isMakerAPIURL(QUrl(insecure)));
        QVERIFY(m_server.requests().isEmpty());
    }

    void redirectIsNotFollowed()
    {
        const QUrl target = m_server.baseUrl().resolved(QUrl(u"/new"_s));
        m_server.route("GET", u"/old"_s,
                       FakeResponse::text(302, "moved").withHeader("Location", target.toString().toUtf8()));
        m_server.route("GET", u"/new"_s, FakeResponse::text(200, "new"));
        QNetworkRequest request(m_server.baseUrl().resolved(QUrl(u"/old"_s)));
        // Not even a caller that asks for redirects gets one.
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
        const tst_network_policy_detail::Answer answer = QCoro::waitFor(tst_network_policy_detail::get(request));
        QCOMPARE(answer.status, 302);
        QCOMPARE(answer.body, QByteArray("moved"));
        QCOMPARE(m_server.requests().size(), 1);
        QCOMPARE(m_server.requests().first().path, u"/old"_s);
    }

    void noCookiesAndTheDeviceNameOnlyForTheMaker()
    {
        m_server.route("GET", u"/set"_s, FakeResponse::text(200, "").withHeader("Set-Cookie", "sid=abc; Path=/"));
        m_server.route("GET", u"/check"_s, FakeResponse::text(200, ""));
        tst_network_policy_detail::getNow(m_server.baseUrl().resolved(QUrl(u"/set"_s)));
        tst_network_policy_detail::getNow(m_server.baseUrl().resolved(QUrl(u"/check"_s)));
        const RecordedRequest check = m_server.requests().last();
        QVERIFY(check.header("cookie").isEmpty());
        QCOMPARE(check.header("x-pelko-device-model"), NetworkPolicy::deviceModel().toUtf8());

        FakeServer userEndpoint;
        QVERIFY(userEndpoint.start());
        userEndpoint.route("GET", u"/v1/models"_s, FakeResponse::text(200, ""));
        tst_network_policy_detail::getNow(userEndpoint.baseUrl().resolved(QUrl(u"/v1/models"_s)));
        QCOMPARE(userEndpoint.requests().size(), 1);
        QVERIFY(!userEndpoint.requests().first().headers.contains("x-pelko-device-model"));
    }

    void sessionReplacedAnswer_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("authError"); // null: header absent
        QTest::addColumn<QByteArray>("authorization");
        QTest::addColumn<bool>("replaced");
        QTest::addColumn<QVariantMap>("userInfo");
        const QVariantMap tokenT{{u"token"_s, u"T"_s}};
        QTest::newRow("with token") << 401 << QByteArray("Session_Replaced") << QByteArray("Bearer T") << true
                                    << tokenT;
        // Only a request that carried a session token can have been replaced, so only that one is reported.
        QTest::newRow("no authorization") << 401 << QByteArray("session_replaced") << QByteArray() << true
                                          << QVariantMap();
        QTest::newRow("lower-case bearer") << 401 << QByteArray("session_replaced") << QByteArray("bearer T")
                                           << true << QVariantMap();
        QTest::newRow("other reason") << 401 << QByteArray("expired") << QByteArray("Bearer T") << false
                                      << QVariantMap();
        QTest::newRow("no header") << 401 << QByteArray() << QByteArray("Bearer T") << false << QVariantMap();
        QTest::newRow("403") << 403 << QByteArray("session_replaced") << QByteArray("Bearer T") << false
                             << QVariantMap();
    }
    void sessionReplacedAnswer()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, authError);
        QFETCH(QByteArray, authorization);
        QFETCH(bool, replaced);
        QFETCH(QVariantMap, userInfo);
        FakeResponse response = FakeResponse::json(status, QJsonObject{{u"error"_s, u"unauthorized"_s}});
        if (!authError.isNull())
            response.withHeader("X-Pelko-Auth-Error", authError);
        m_server.route("GET", u"/v1/me"_s, response);

        tst_network_policy_detail::SessionReplacedSpy spy;
        const tst_network_policy_detail::Answer answer = tst_network_policy_detail::getNow(m_server.baseUrl().resolved(QUrl(u"/v1/me"_s)), authorization);
        QCOMPARE(answer.status, status); // the caller still sees its answer
        QCOMPARE(answer.sessionReplaced, replaced);
        QCoreApplication::processEvents();
        QCOMPARE(spy.posts.size(), userInfo.isEmpty() ? 0 : 1);
        if (!userInfo.isEmpty())
            QCOMPARE(spy.posts.first(), userInfo);
    }

    // A request cancelled while the server's refusal is on its way (a long poll stopped at sign-out): the answer the
    // network thread has already read must not reach the cancelled reply as a second error, which Qt reports with a
    // warning.
    void abortedReplyTakesNoLateError_data()
    {
        QTest::addColumn<int>("status");
        QTest::newRow("not found") << 404;
        QTest::newRow("server error") << 503;
        QTest::newRow("refused session") << 401;
    }
    void abortedReplyTakesNoLateError()
    {
        QFETCH(int, status);
        m_server.route("GET", u"/refused"_s, FakeResponse::text(status, ""));
        m_server.route("GET", u"/after"_s, FakeResponse::text(200, "ok"));
        const LogCapture log;

        // The refusal's headers reach this thread while the rest of the answer, already read by the network
        // thread, is still queued for the reply: the reply is cancelled then.
        std::unique_ptr<QNetworkReply> reply(
            NetworkPolicy::session().get(QNetworkRequest(m_server.baseUrl().resolved(QUrl(u"/refused"_s)))));
        QObject::connect(reply.get(), &QNetworkReply::metaDataChanged, reply.get(),
                         [raw = reply.get()] { abortReply(raw); });
        QTRY_VERIFY_WITH_TIMEOUT(reply->isFinished(), kHangLimitMs);
        QCOMPARE(reply->error(), QNetworkReply::OperationCanceledError);

        expectNothingLateFor(*reply);
    }

    // A time-out or a cancel that comes while the network thread is still working on the server's answer: here
    // the answer asks for credentials, and the network thread waits for this thread's reply to that before it goes
    // on, so the cancel is done by the time it reports the refusal. What it reports after the cancel must not
    // reach the cancelled reply as a second error, which Qt reports with a warning.
    void replyCancelledWhileItsAnswerIsReadTakesNoLateError()
    {
        m_server.route("GET", u"/guarded"_s,
                       FakeResponse::text(401, "no").withHeader("WWW-Authenticate", "Basic realm=\"pelko\""));
        m_server.route("GET", u"/after"_s, FakeResponse::text(200, "ok"));
        const LogCapture log;

        std::unique_ptr<QNetworkReply> reply(
            NetworkPolicy::session().get(QNetworkRequest(m_server.baseUrl().resolved(QUrl(u"/guarded"_s)))));
        int asked = 0;
        QObject::connect(&NetworkPolicy::session(), &QNetworkAccessManager::authenticationRequired, reply.get(),
                         [&asked](QNetworkReply *asking) {
                             ++asked;
                             abortReply(asking);
                         });
        QTRY_VERIFY_WITH_TIMEOUT(reply->isFinished(), kHangLimitMs);
        QCOMPARE(asked, 1);
        QCOMPARE(reply->error(), QNetworkReply::OperationCanceledError);

        expectNothingLateFor(*reply);
    }

    // The request's own transfer time-out running out while the network thread holds the server's answer (it waits
    // for this thread's reply to the credentials question, and this thread lets the time pass): the reply ends
    // cancelled, as a time-out always ends it, and the refusal the network thread reports afterwards must not
    // reach it as a second error, which Qt reports with a warning.
    void transferTimeoutWhileTheAnswerIsReadTakesNoLateError()
    {
        m_server.route("GET", u"/guarded"_s,
                       FakeResponse::text(401, "no").withHeader("WWW-Authenticate", "Basic realm=\"pelko\""));
        m_server.route("GET", u"/after"_s, FakeResponse::text(200, "ok"));
        const LogCapture log;

        QNetworkRequest request(m_server.baseUrl().resolved(QUrl(u"/guarded"_s)));
        request.setTransferTimeout(100);
        std::unique_ptr<QNetworkReply> reply(NetworkPolicy::session().get(request));
        int asked = 0;
        bool endedWhileAsking = false;
        QObject::connect(&NetworkPolicy::session(), &QNetworkAccessManager::authenticationRequired, reply.get(),
                         [&asked, &endedWhileAsking](QNetworkReply *asking) {
                             ++asked;
                             QTRY_VERIFY_WITH_TIMEOUT(asking->isFinished(), kHangLimitMs);
                             endedWhileAsking = true;
                         });
        QTRY_VERIFY_WITH_TIMEOUT(reply->isFinished(), kHangLimitMs);
        QCOMPARE(asked, 1);
        QVERIFY(endedWhileAsking);
        QCOMPARE(reply->error(), QNetworkReply::OperationCanceledError);

        expectNothingLateFor(*reply);
    }

    // The transfer time-out counts the time in which nothing moves, not the whole transfer: a server that stops
    // answering is given up on, one that keeps sending is read to the end however long that takes.
    // Qt reports a reply's progress once more as it finishes or is aborted (as when the process exits with a request
    // under way); the quiet-time limit must not start counting again then.
    void aFinishedReplyStartsNoQuietTime()
    {
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost));
        QNetworkRequest request(QUrl(u"http://127.0.0.1:%1/held"_s.arg(server.serverPort())));
        request.setTransferTimeout(60'000);
        std::unique_ptr<QNetworkReply> reply(NetworkPolicy::session().get(request));
        const auto quietTimers = [&reply] {
            qsizetype active = 0;
            for (const QTimer *timer : reply->findChildren<QTimer *>())
                active += timer->isActive() ? 1 : 0;
            return active;
        };
        QCOMPARE(quietTimers(), 1);
        QSignalSpy finished(reply.get(), &QNetworkReply::finished);
        reply->abort();
        QCOMPARE(finished.count(), 1);
        QCOMPARE(quietTimers(), 0);
        Q_EMIT reply->downloadProgress(0, 0);
        Q_EMIT reply->uploadProgress(0, 0);
        QCOMPARE(quietTimers(), 0);
    }

    void transferTimeoutCountsQuietTime_data()
    {
        QTest::addColumn<bool>("keepsSending");
        QTest::newRow("server stops") << false;
        QTest::newRow("server keeps sending") << true;
    }
    void transferTimeoutCountsQuietTime()
    {
        QFETCH(bool, keepsSending);
        constexpr int kLimitMs = 1000;
        constexpr int kPieces = 8; // one every fifth of the limit: well past the limit in all
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost));
        int sent = 0;
        QTimer trickle;
        trickle.setInterval(kLimitMs / 5);
        QPointer<QTcpSocket> client;
        QObject::connect(&server, &QTcpServer::newConnection, &server, [&] {
            client = server.nextPendingConnection();
            QObject::connect(client, &QTcpSocket::readyRead, client, [&] {
                client->readAll();
                if (trickle.isActive() || sent > 0)
                    return;
                client->write("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: "
                              + QByteArray::number(kPieces) + "\r\nConnection: close\r\n\r\n");
                if (keepsSending)
                    trickle.start();
            });
        });
        QObject::connect(&trickle, &QTimer::timeout, &server, [&] {
            if (client)
                client->write("x");
            if (++sent == kPieces)
                trickle.stop();
        });
        const LogCapture log;

        QNetworkRequest request(QUrl(u"http://127.0.0.1:%1/slow"_s.arg(server.serverPort())));
        request.setTransferTimeout(kLimitMs);
        std::unique_ptr<QNetworkReply> reply(NetworkPolicy::session().get(request));
        QTRY_VERIFY_WITH_TIMEOUT(reply->isFinished(), kHangLimitMs);
        QVERIFY2(LogCapture::warnings().isEmpty(), qPrintable(LogCapture::warnings().join(u'\n')));
        if (keepsSending) {
            QCOMPARE(reply->error(), QNetworkReply::NoError);
            QCOMPARE(reply->readAll(), QByteArray(kPieces, 'x'));
        } else {
            QCOMPARE(reply->error(), QNetworkReply::OperationCanceledError);
            QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
        }
    }

    // A time-out or a cancel that comes once the server's refusal has reached the reply, while its "finished" is
    // still on the way (here from the reply's own errorOccurred, the earliest such moment): the reply keeps the
    // server's answer and ends with it, and is not cancelled into a second error, which Qt reports with a warning.
    void refusedReplyIsNotCancelledAgain_data() { abortedReplyTakesNoLateError_data(); }
    void refusedReplyIsNotCancelledAgain()
    {
        QFETCH(int, status);
        m_server.route("GET", u"/refused"_s, FakeResponse::text(status, "no"));
        const LogCapture log;

        std::unique_ptr<QNetworkReply> reply(
            NetworkPolicy::session().get(QNetworkRequest(m_server.baseUrl().resolved(QUrl(u"/refused"_s)))));
        bool finishedWhenCancelled = true;
        QObject::connect(reply.get(), &QNetworkReply::errorOccurred, reply.get(),
                         [raw = reply.get(), &finishedWhenCancelled] {
                             finishedWhenCancelled = raw->isFinished();
                             abortReply(raw);
                         });
        QTRY_VERIFY_WITH_TIMEOUT(reply->isFinished(), kHangLimitMs);
        QVERIFY(!finishedWhenCancelled);
        QVERIFY2(LogCapture::warnings().isEmpty(), qPrintable(LogCapture::warnings().join(u'\n')));
        QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), status);
        QVERIFY(reply->error() != QNetworkReply::NoError);
        QVERIFY(reply->error() != QNetworkReply::OperationCanceledError);
        QCOMPARE(reply->readAll(), QByteArray("no"));
    }

    void sessionReplacedOnlyFromTheMaker()
    {
        FakeServer other;
        QVERIFY(other.start());
        other.route("GET", u"/v1/me"_s,
                    FakeResponse::text(401, "").withHeader("X-Pelko-Auth-Error", "session_replaced"));
        tst_network_policy_detail::SessionReplacedSpy spy;
        const tst_network_policy_detail::Answer answer = tst_network_policy_detail::getNow(other.baseUrl().resolved(QUrl(u"/v1/me"_s)), "Bearer T");
        QVERIFY(answer.sessionReplaced);
        QCoreApplication::processEvents();
        QVERIFY(spy.posts.isEmpty());
    }
};

PELKO_TEST(NetworkPolicyTest)
#include "tst_network_policy.moc"
