// The anonymous GET of the server's notices against the fake server, the cleaning of reply texts and the opening
// of notice links.
#include "account/account_fixture.h"
#include "notices/notice_api.h"
#include "support/opened_urls.h"
#include "support/task_result.h"
#include "support/test_registry.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSet>
#include <QTest>

using namespace pelko;
using namespace pelko::test;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

// Sends NoticeAPI::getJSON through real requests to the fixture's fake server, then checks two
// helpers that need no server. Qt Test runs init() and cleanup() around each data row, so the
// exact request counts below rely on setUp() giving every row an empty request record.
class NoticeAPITest : public QObject
{
    Q_OBJECT
    AccountFixture f;
    // One recorder lives as long as the test object, so links from an earlier row would stay in
    // its list unless init() emptied it.
    OpenedURLs m_opened;

private Q_SLOTS:
    // The opener is set through a free function and outlives this object; clearing it last leaves
    // none of this class's lambdas installed for whatever runs next in the process.
    void cleanupTestCase() { setPopupDeepLinkOpener({}); }
    void init()
    {
        f.setUp();
        m_opened.urls.clear();
    }
    void cleanup() { f.tearDown(); }

    // Only a 200 carrying a JSON object is an answer, whatever another status carries.
    void answers_data()
    {
        QTest::addColumn<FakeResponse>("answer");
        QTest::addColumn<bool>("read");
        // The refused statuses carry this same readable body, so their rows can fail on the status
        // alone.
        const QJsonObject object{{u"items"_s, QJsonArray{1}}};
        QTest::newRow("200 object") << FakeResponse::json(200, object) << true;
        QTest::newRow("204 object") << FakeResponse::json(204, object) << false;
        QTest::newRow("304 object") << FakeResponse::json(304, object) << false;
        QTest::newRow("500 object") << FakeResponse::json(500, object) << false;
        QTest::newRow("302 to an object")
            << FakeResponse::json(302, object).withHeader("Location", "/v1/test/moved") << false;
        QTest::newRow("200 array") << FakeResponse::json(200, QJsonArray{object}) << false;
        QTest::newRow("200 not json") << FakeResponse::text(200, "{\"items\":") << false;
        QTest::newRow("dropped") << FakeResponse::dropped() << false;
    }
    void answers()
    {
        QFETCH(FakeResponse, answer);
        QFETCH(bool, read);
        f.server->route("GET", u"/v1/test"_s, answer);
        // The redirect's target holds a good object, so a client that followed the redirect would
        // return a value and also leave a request here.
        f.server->route("GET", u"/v1/test/moved"_s, FakeResponse::json(200, QJsonObject{{u"moved"_s, true}}));
        const std::optional<QJsonObject> reply = await(NoticeAPI::getJSON(u"/v1/test"_s, {}));
        QCOMPARE(reply.has_value(), read);
        if (read)
            QCOMPARE(reply->value(u"items"_s), QJsonValue(QJsonArray{1}));
        QCOMPARE(f.server->requests("GET", u"/v1/test/moved"_s).size(), 0);
    }

    // The items arrive in the caller's order, each value encoded whole, with exactly the three headers of ours.
    void request()
    {
        f.server->route("GET", u"/v1/test"_s, FakeResponse::json(200, QJsonObject{}));
        // Chinese as the live language gives the last check its meaning: an Accept-Language header
        // taken from the program's language would contain zh.
        AppLanguage::applyLive(AppLanguage::zhHans);
        const QList<NoticeAPI::QueryItem> query{
            {u"platform"_s, u"linux"_s}, {u"lang"_s, u"zh-Hans"_s}, {u"version"_s, u"2.4 beta&x=1+é"_s}};
        QVERIFY(await(NoticeAPI::getJSON(u"/v1/test"_s, query)));
        AppLanguage::applyLive(AppLanguage::en);
        QCOMPARE(f.server->requests().size(), 1);
        const RecordedRequest sent = f.server->requests().first();
        // The reserved characters must be escaped inside the value: a raw & would start another
        // item named x, and a raw + is often read as a space. The é becomes its two UTF-8 bytes,
        // C3 A9.
        QCOMPARE(sent.target, QByteArray("/v1/test?platform=linux&lang=zh-Hans&version=2.4%20beta%26x%3D1%2B%C3%A9"));
        // Qt's HTTP layer adds its transport headers (and a system-locale language no client can remove).
        const QSet<QByteArray> transport{"host", "connection", "accept-encoding", "accept-language", "user-agent"};
        QList<QByteArray> ours;
        for (const QByteArray &name : sent.headerNames) {
            if (!transport.contains(name.toLower()))
                ours << name.toLower();
        }
        QCOMPARE(ours.join(','), QByteArray("accept,x-pelko-platform,x-pelko-device-model"));
        QCOMPARE(sent.header("Accept"), QByteArray("application/json"));
        QCOMPARE(sent.header("X-Pelko-Platform"), QByteArray("macOS"));
        QVERIFY(!sent.header("X-Pelko-Device-Model").isEmpty());
        QVERIFY(!sent.header("Accept-Language").contains("zh"));
    }

    void timeoutAndRefusedBase()
    {
        f.server->route("GET", u"/v1/test"_s, FakeResponse::json(200, QJsonObject{}).withDelay(10min));
        // The outer optional tells whether the call has ended, the inner one what it returned, so
        // a finished call without an object differs from one still running.
        auto result = std::make_shared<std::optional<std::optional<QJsonObject>>>();
        auto running = keepResult(NoticeAPI::getJSON(u"/v1/test"_s, {}), result);
        // The clock moves only once the request has reached the server, so the timeout is measured
        // on a request that is really under way.
        QVERIFY(f.server->waitForRequests(1));
        f.clock->advance(NoticeAPI::kTimeout - 1ms);
        QCoreApplication::processEvents();
        QVERIFY(!result->has_value());
        f.clock->advance(1ms);
        // The expiry reaches the caller through the event loop, so the result is polled under a
        // real-time limit instead of being read at once.
        QTRY_VERIFY_WITH_TIMEOUT(result->has_value(), int(kHangLimit.count()));
        QVERIFY(!result->value());

        // A base that fails the network policy is never asked.
        qputenv(kAPIBaseURLVariable, "http://example.com");
        QVERIFY(!await(NoticeAPI::getJSON(u"/v1/test"_s, {})));
        QCOMPARE(f.server->requests().size(), 1);
    }

    void cleanText_data()
    {
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<int>("limit");
        QTest::addColumn<QString>("cleaned");
        // Trimming comes before cutting: cutting to 5 first would keep two spaces and "Hel".
        QTest::newRow("trimmed and cut") << QJsonValue(u"  Hello world  "_s) << 5 << u"Hello"_s;
        QTest::newRow("line breaks trimmed") << QJsonValue(u"\n\tHi\u2028\r\n"_s) << 5 << u"Hi"_s;
        // Each thumb with its skin tone is one grapheme of four UTF-16 units. A limit of 2 units
        // would leave one thumb without its tone.
        QTest::newRow("graphemes, not code units") << QJsonValue(u"👍🏽👍🏽👍🏽"_s) << 2 << u"👍🏽👍🏽"_s;
        // A number is not turned into the text 42; a value that is not a string gives an empty
        // text.
        QTest::newRow("number") << QJsonValue(42) << 5 << QString();
        QTest::newRow("null") << QJsonValue(QJsonValue::Null) << 5 << QString();
        QTest::newRow("absent") << QJsonValue(QJsonValue::Undefined) << 5 << QString();
        QTest::newRow("spaces only") << QJsonValue(u"   "_s) << 5 << QString();
    }
    void cleanText()
    {
        QFETCH(QJsonValue, value);
        QFETCH(int, limit);
        QFETCH(QString, cleaned);
        QCOMPARE(pelko::cleanText(value, limit), cleaned);
    }

    void popupLinks_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<int>("kind"); // -1: the desktop's handler
        QTest::newRow("deep link") << u"pelko://events"_s << int(DeepLinkKind::events);
        // QUrl lowercases the scheme while parsing, so the capitals are gone before the link is
        // judged.
        QTest::newRow("deep link in capitals") << u"PELKO://events"_s << int(DeepLinkKind::events);
        QTest::newRow("unknown kind") << u"pelko://nowhere"_s << int(DeepLinkKind::home);
        QTest::newRow("web link") << u"https://pelko.app/news"_s << -1;
    }
    void popupLinks()
    {
        QFETCH(QString, link);
        QFETCH(int, kind);
        QList<DeepLinkKind> opened;
        setPopupDeepLinkOpener([&opened](DeepLinkKind k) { opened << k; });
        openPopupLink(QUrl(link));
        // Cleared before the comparisons, because a failing QCOMPARE returns at once and would
        // leave a lambda that refers to the dead local list.
        setPopupDeepLinkOpener({});
        QCOMPARE(opened, kind < 0 ? QList<DeepLinkKind>() : QList<DeepLinkKind>{DeepLinkKind(kind)});
        QCOMPARE(m_opened.urls, kind < 0 ? QList<QUrl>{QUrl(link)} : QList<QUrl>());
    }
};

PELKO_TEST(NoticeAPITest)

#include "tst_notice_api.moc"
