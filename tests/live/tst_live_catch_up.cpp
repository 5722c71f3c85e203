// The takeover catch-up against the live-session server: pages merged and sorted into the seed, a failure budget
// of six pauses for the whole paging, notes fetched alongside with three tries, and nothing sent signed out.
#include "core/clock.h"
#include "core/settings.h"
#include "live/wire/live_api.h"
#include "live/live_catch_up.h"
#include "platform/api_base_url.h"
#include "platform/keychain_store.h"
#include "support/fake_server.h"
#include "support/test_registry.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

using namespace pelko;
using namespace pelko::test;
using namespace Qt::Literals::StringLiterals;

namespace tst_live_catch_up_detail {

// Goes into every page built by page(). Replies are decoded strictly, so a session without its
// status would make the whole page undecodable, and the paging tests would count failures instead
// of pages.
QJsonObject session()
{
    return QJsonObject{{u"id"_s, u"S1"_s}, {u"device_id"_s, u"dev-other"_s}, {u"device_name"_s, u"Phone"_s},
                       {u"platform"_s, u"ios"_s}, {u"status"_s, u"recording"_s}};
}

// A null start or seq leaves the key out instead of sending a JSON null, and the default
// QJsonValue is null. The c4 segment below, with 100, {} and false, thus has start_ms 100, no seq
// and final false.
QJsonObject segment(const QString &id, const QString &text, QJsonValue start = {}, QJsonValue seq = {},
                    bool final = true)
{
    QJsonObject json{{u"id"_s, id}, {u"text"_s, text}, {u"final"_s, final}};
    if (!start.isNull())
        json.insert(u"start_ms"_s, start);
    if (!seq.isNull())
        json.insert(u"seq"_s, seq);
    return json;
}

// The following request sends next back as its after parameter. Without a value for more the key
// is left out, which lets a test tell a missing key from an explicit false.
FakeResponse page(const QJsonArray &segments, qint64 next, std::optional<bool> more)
{
    QJsonObject json{{u"session"_s, session()}, {u"segments"_s, segments}, {u"next"_s, next}};
    if (more)
        json.insert(u"more"_s, *more);
    return FakeResponse::json(200, json);
}

// Id and text go into one string per segment, so that a single comparison checks the order, which
// segments were kept and whose text won.
QStringList texts(const QList<LiveSegment> &segments)
{
    QStringList result;
    for (const LiveSegment &segment : segments)
        result.append(segment.id + u' ' + segment.text);
    return result;
}

} // namespace tst_live_catch_up_detail

// Runs catchUp() and LiveAPI with real HTTP requests to a local FakeServer, while time stands on a
// manual clock. init() gives every test a new clock at zero, an empty request log and a valid
// notes reply; a paging test then signs in, routes the events replies and drives the task with
// run(). The pauses cost no real time, so their exact lengths can be compared.
class LiveCatchUpTest : public QObject
{
    Q_OBJECT

    FakeServer m_server;
    std::shared_ptr<ManualClock> m_clock;
    const QString m_events = u"/v1/live/sessions/S1/events"_s;
    const QString m_notes = u"/v1/live/sessions/S1/notes"_s;
    // The manual clock's time of every events request, in seconds.
    QList<double> m_eventTimes;

    static void signIn()
    {
        QVERIFY(KeychainStore::save(uR"({"user":{"id":"U1"},"session_token":"tok-1"})"_s,
                                    KeychainStore::Key::accountSession));
    }
    // Pauses pass on the manual clock only while no request is on its way.
    template<typename T>
    T run(QCoro::Task<T> task)
    {
        // With a request on its way, or nothing scheduled, the real event loop gets 2 ms to
        // deliver replies. Otherwise the clock moves on by half a second, so pauses of whole
        // seconds end exactly on time. Moving it during a request would make the recorded times
        // depend on how fast the server answers.
        while (!task.isReady()) {
            if (LiveAPI::requestsInFlight() == 0 && m_clock->pendingCalls() > 0)
                m_clock->advance(std::chrono::milliseconds(500));
            else
                QTest::qWait(2);
        }
        return QCoro::waitFor(std::move(task));
    }
    void routeEvents(QList<FakeResponse> responses)
    {
        auto queue = std::make_shared<QList<FakeResponse>>(std::move(responses));
        m_server.route("GET", m_events, [this, queue](const RecordedRequest &) {
            m_eventTimes.append(double(m_clock->monotonicNow().count()) / 1000.0);
            // The replies are used up in order and the last one is repeated for as long as
            // requests come. One good page and one failure are therefore enough for endless
            // failures; the list must not be empty.
            return queue->size() > 1 ? queue->takeFirst() : queue->first();
        });
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_server.start()); }
    void init()
    {
        m_server.clearRequests();
        m_eventTimes.clear();
        m_clock = std::make_shared<ManualClock>();
        Clock::setShared(m_clock);
        Settings::setStandard(std::make_shared<Settings>());
        LiveAPI::resetForTesting();
        qputenv(kAPIBaseURLVariable, m_server.baseUrl().toString().toUtf8());
        m_server.route("GET", m_notes,
                       FakeResponse::json(200, QJsonObject{{u"version"_s, 4},
                                                           {u"notes"_s, QJsonObject{{u"format"_s, u"text"_s},
                                                                                    {u"body"_s, u"Plan"_s}}}}));
    }
    void cleanup()
    {
        qunsetenv(kAPIBaseURLVariable);
        // A session left in the keychain would sign in signedOutSendsNothing, which relies on
        // finding none.
        KeychainStore::remove(KeychainStore::Key::accountSession);
        Settings::setStandard(nullptr);
        Clock::setShared(nullptr);
    }

    // Pages are merged by segment id, only final "c" segments are kept, ordered by start and then by sequence.
    void pagesBecomeTheSeed()
    {
        namespace detail = tst_live_catch_up_detail;
        signIn();
        // The second c2 replaces the first by id. s3 falls out for its prefix and c4 because it is
        // not final. c1 has no start and comes first; c6 and c5 both start at 1000, so seq 1 goes
        // before seq 2; c2 at 2000 is last.
        routeEvents({detail::page({detail::segment(u"c2"_s, u"Old two"_s, 2000), detail::segment(u"c1"_s, u"One"_s),
                                   detail::segment(u"s3"_s, u"Interim upload"_s, 500),
                                   detail::segment(u"c4"_s, u"Not final"_s, 100, {}, false)},
                                  5, true),
                     detail::page({detail::segment(u"c2"_s, u"Two"_s, 2000),
                                   detail::segment(u"c5"_s, u"Five"_s, 1000, 2),
                                   detail::segment(u"c6"_s, u"Six"_s, 1000, 1)},
                                  9, std::nullopt)});
        const TakeoverSeed seed = run(catchUp(u"S1"_s));
        // The second page has no more key, and that ends the paging as complete.
        QVERIFY(seed.complete);
        QCOMPARE(detail::texts(seed.segments), (QStringList{u"c1 One"_s, u"c6 Six"_s, u"c5 Five"_s, u"c2 Two"_s}));
        QVERIFY(seed.notes);
        QCOMPARE(seed.notes->version, 4);
        QCOMPARE(seed.notes->notes, (LiveNotesBody{u"text"_s, u"Plan"_s}));

        const QList<RecordedRequest> requests = m_server.requests("GET", m_events);
        QCOMPARE(requests.size(), 2);
        QCOMPARE(requests.at(0).query.queryItemValue(u"after"_s), u"0"_s);
        QCOMPARE(requests.at(1).query.queryItemValue(u"after"_s), u"5"_s);
        QCOMPARE(requests.at(1).query.queryItemValue(u"wait"_s), u"0"_s);
        QCOMPARE(requests.at(1).query.queryItemValue(u"device_id"_s), LiveAPI::liveDeviceID());
        QVERIFY(LiveAPI::liveDeviceID().startsWith(u"dev-"_s));
        QCOMPARE(LiveAPI::liveDeviceID().size(), 40);
        QCOMPARE(requests.at(0).header("authorization"), QByteArray("Bearer tok-1"));
        QCOMPARE(requests.at(0).header("x-pelko-platform"), QByteArray("macOS"));
    }

    // Failures and pages without progress share six pauses; then the seed is what arrived, not complete.
    void sixFailuresEndThePaging_data()
    {
        QTest::addColumn<int>("status");
        QTest::newRow("server busy") << 503;
        QTest::newRow("no progress") << 200;
        QTest::newRow("not decodable") << 204;
    }
    void sixFailuresEndThePaging()
    {
        namespace detail = tst_live_catch_up_detail;
        QFETCH(int, status);
        signIn();
        // The page for status 200 decodes, but its cursor 0 lies behind the 3 already reached and
        // it still promises more. Asking again from there would never end, so it has to use up the
        // budget like an error.
        const FakeResponse failing = status == 200 ? detail::page({}, 0, true) : FakeResponse::text(status, {});
        routeEvents({detail::page({detail::segment(u"c1"_s, u"One"_s)}, 3, true), failing});
        const TakeoverSeed seed = run(catchUp(u"S1"_s));
        QVERIFY(!seed.complete);
        QCOMPARE(detail::texts(seed.segments), QStringList{u"c1 One"_s});
        // The first page arrives at 0 and progress needs no pause, so the second request goes out
        // at 0 too. The failures are then followed by pauses of 1, 2, 4, 8, 15 and 15 s: the
        // doubling stops at 15.
        QCOMPARE(m_eventTimes, (QList<double>{0, 0, 1, 3, 7, 15, 30}));
        // The sixth pause still passes, from 30 to 45 s, but no eighth request follows it.
        QCOMPARE(double(m_clock->monotonicNow().count()) / 1000.0, 45.0);
    }

    // Notes that cannot be read are tried three times; the segments come anyway.
    void notesThatFailAreLeftOut()
    {
        namespace detail = tst_live_catch_up_detail;
        signIn();
        // The version is a string where a number is needed, so the reply arrives with status 200
        // and still fails to decode.
        m_server.route("GET", m_notes, FakeResponse::json(200, QJsonObject{{u"version"_s, u"3"_s}}));
        routeEvents({detail::page({detail::segment(u"c1"_s, u"One"_s)}, 1, false)});
        const TakeoverSeed seed = run(catchUp(u"S1"_s));
        QVERIFY(seed.complete);
        QVERIFY(!seed.notes);
        QCOMPARE(m_server.requests("GET", m_notes).size(), 3);
        // The segments need no pause here, so the 7 s come from the notes: they fit pauses of 1, 2
        // and 4 s, the last one after the third try.
        QCOMPARE(double(m_clock->monotonicNow().count()) / 1000.0, 7.0);
    }

    // Without signIn() the seed must be empty and incomplete. The request check names no path, so
    // it covers the notes fetch as well as the events.
    void signedOutSendsNothing()
    {
        const TakeoverSeed seed = run(catchUp(u"S1"_s));
        QVERIFY(!seed.complete);
        QVERIFY(seed.segments.isEmpty());
        QVERIFY(!seed.notes);
        QVERIFY(m_server.requests().isEmpty());
    }

    // Refusals carry the server's code, or "http_" and the status; busy servers count as offline.
    void refusalsAreToldApartByTheirCode_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("code");
        const int server = int(LiveError::Kind::server);
        const int offline = int(LiveError::Kind::offline);
        QTest::newRow("404 without a body") << 404 << QByteArray() << server << u"http_404"_s;
        QTest::newRow("404 with a code") << 404 << QByteArray(R"({"error":{"code":"not_found"}})") << server
                                         << u"not_found"_s;
        // A null code counts as no code, so the name is made from the status: http_409.
        QTest::newRow("409 with a null code") << 409 << QByteArray(R"({"error":{"code":null}})") << server
                                              << u"http_409"_s;
        QTest::newRow("302 not followed") << 302 << QByteArray() << server << u"http_302"_s;
        QTest::newRow("429") << 429 << QByteArray() << offline << QString();
        QTest::newRow("503") << 503 << QByteArray() << offline << QString();
    }
    void refusalsAreToldApartByTheirCode()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(int, kind);
        QFETCH(QString, code);
        signIn();
        m_server.route("GET", u"/v1/live/active"_s, FakeResponse::text(status, body, "application/json"));
        const LiveReply reply = QCoro::waitFor(LiveAPI::send(u"GET"_s, u"/v1/live/active"_s, std::nullopt, 10.0));
        QVERIFY(!reply.value);
        QCOMPARE(int(reply.value.error().kind), kind);
        QCOMPARE(reply.value.error().code, code);
    }

    void queriesAreSortedByName()
    {
        // A name with an empty value is kept as state= and not dropped.
        QCOMPARE(LiveAPI::query({{u"wait"_s, u"25"_s}, {u"state"_s, QString()}, {u"device_id"_s, u"dev-1"_s}}),
                 u"?device_id=dev-1&state=&wait=25"_s);
    }

    // Strict records: a required field missing or an integer with a fraction fails the record and its reply.
    void recordsDecodeStrictly_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("decodes");
        // An opened but unfinished session object: each row adds its remaining fields and closes
        // it. The outer opening brace is put in front by the test itself.
        const QByteArray session = R"("session":{"id":"S","device_id":"d","device_name":"n","platform":"ios",)";
        QTest::newRow("whole page") << session + R"("status":"recording","elapsed_ms":1200},"segments":[],"next":2})"
                                    << true;
        QTest::newRow("session without status") << session + R"("seq":1},"segments":[],"next":2})" << false;
        QTest::newRow("seq with a fraction") << session + R"("status":"paused","seq":3.5},"segments":[],"next":2})"
                                             << false;
        QTest::newRow("without next") << session + R"("status":"paused"},"segments":[]})" << false;
        QTest::newRow("a segment without final")
            << session + R"("status":"paused"},"segments":[{"id":"c1","text":"x"}],"next":2})" << false;
        // A null in an optional field reads like a missing one, whereas a required field must be
        // there.
        QTest::newRow("null optional") << session + R"("status":"paused","title":null},"segments":[],"next":2})"
                                       << true;
    }
    void recordsDecodeStrictly()
    {
        QFETCH(QByteArray, reply);
        QFETCH(bool, decodes);
        QCOMPARE(LiveEvents::decode("{" + reply).has_value(), decodes);
    }
};

PELKO_TEST(LiveCatchUpTest)
#include "tst_live_catch_up.moc"
