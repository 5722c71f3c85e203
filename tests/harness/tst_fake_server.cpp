// The fake maker's server is what every client test leans on, so its own behaviour is pinned here.
#include "support/fake_server.h"
#include "support/test_registry.h"

#include <QCoroNetworkReply>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTest>

using namespace pelko;
using namespace pelko::test;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace tst_fake_server_detail {

// Starts a fake server on a local address, sends real requests to it through Qt's network stack,
// and checks both the answers and what the server recorded. Each test makes its own server and
// network manager, so routes and recorded requests do not carry over. The send coroutine performs
// one request and returns this struct, and the tests block on it with QCoro::waitFor, which keeps
// the event loop running meanwhile.
struct Answer {
    int status = 0;
    QByteArray body;
    QByteArray header;
};

// The request, method and body are taken by value, so the coroutine holds its own copies while
// suspended. The manager is a reference and must outlive the call.
QCoro::Task<Answer> send(QNetworkAccessManager &network, QNetworkRequest request, QByteArray method,
                         QByteArray body = {})
{
    // Redirects are not followed, so a test sees the status the server itself sent.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    std::unique_ptr<QNetworkReply> reply(network.sendCustomRequest(request, method, body));
    co_await reply.get();
    // Everything is copied out before the reply is destroyed with the coroutine. With no HTTP
    // answer at all the status attribute is unset and toInt gives 0.
    co_return Answer{reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->readAll(),
                     reply->rawHeader("X-Test")};
}

} // namespace

class FakeServerTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void scriptedRoutesAndRecordedRequests()
    {
        FakeServer server;
        QVERIFY(server.start());
        // The route is given without a query, yet it must answer the request for /v1/items?since=3
        // below.
        server.route("POST", u"/v1/items"_s,
                     FakeResponse::json(201, QJsonObject{{u"ok"_s, true}}).withHeader("X-Test", "yes"));
        QNetworkAccessManager network;
        QNetworkRequest request(server.baseUrl().resolved(QUrl(u"/v1/items?since=3"_s)));
        request.setRawHeader("Authorization", "Bearer t");
        request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
        const tst_fake_server_detail::Answer answer = QCoro::waitFor(tst_fake_server_detail::send(network, request, "POST", R"({"a":1})"));
        QCOMPARE(answer.status, 201);
        QCOMPARE(answer.body, QByteArray(R"({"ok":true})"));
        QCOMPARE(answer.header, QByteArray("yes"));

        QCOMPARE(server.requests().size(), 1);
        const RecordedRequest recorded = server.requests().first();
        QCOMPARE(recorded.method, QByteArray("POST"));
        QCOMPARE(recorded.path, u"/v1/items"_s);
        QCOMPARE(recorded.query.queryItemValue(u"since"_s), u"3"_s);
        // Sent as "Authorization" and looked up in lower case, so the lookup must ignore case.
        QCOMPARE(recorded.header("authorization"), QByteArray("Bearer t"));
        QCOMPARE(recorded.json().toObject().value(u"a"_s).toInt(), 1);
    }

    void unknownRoutesAndSequences()
    {
        FakeServer server;
        QVERIFY(server.start());
        server.routeSequence("GET", u"/poll"_s,
                             {FakeResponse::json(202, QJsonObject{}), FakeResponse::json(200, QJsonObject{})});
        QNetworkAccessManager network;
        const QNetworkRequest poll(server.baseUrl().resolved(QUrl(u"/poll"_s)));
        QCOMPARE(QCoro::waitFor(tst_fake_server_detail::send(network, poll, "GET")).status, 202);
        QCOMPARE(QCoro::waitFor(tst_fake_server_detail::send(network, poll, "GET")).status, 200);
        // The sequence holds two answers; the third request must get the last one, 200, again.
        QCOMPARE(QCoro::waitFor(tst_fake_server_detail::send(network, poll, "GET")).status, 200);
        const QNetworkRequest other(server.baseUrl().resolved(QUrl(u"/nowhere"_s)));
        QCOMPARE(QCoro::waitFor(tst_fake_server_detail::send(network, other, "GET")).status, 404);
        // Counts the repeated answer too, but not the request to /nowhere.
        QCOMPARE(server.requests("GET", u"/poll"_s).size(), 3);
    }

    void delayedAnswerAndHandler()
    {
        FakeServer server;
        QVERIFY(server.start());
        // A handler builds its answer from the request, here sending the body back after 50 ms.
        server.route("PUT", u"/echo"_s, [](const RecordedRequest &request) {
            return FakeResponse::text(200, request.body).withDelay(50ms);
        });
        QNetworkAccessManager network;
        const QNetworkRequest request(server.baseUrl().resolved(QUrl(u"/echo"_s)));
        const QByteArray large(300'000, 'x'); // arrives in several reads
        const tst_fake_server_detail::Answer answer = QCoro::waitFor(tst_fake_server_detail::send(network, request, "PUT", large));
        // Equal length shows that all 300,000 bytes survived both directions; the content is not
        // compared.
        QCOMPARE(answer.body.size(), large.size());
    }
};

PELKO_TEST(FakeServerTest)
#include "tst_fake_server.moc"
