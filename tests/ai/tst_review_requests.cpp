// The review calls to the fake maker's server: what a request carries, how each status and error body becomes a
// result or a text, and what happens signed out, offline and after a time-out.
#include "core/notification_hub.h"
#include "platform/in_memory_key_storage.h"
#include "platform/keychain_store.h"
#include "review_jobs_fixture.h"
#include "support/test_registry.h"

#include <QCoroTask>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>

using namespace pelko;
using namespace pelko::test;
using namespace Qt::StringLiterals;

using GenError = ReviewGenerator::GenError;
using SendResult = ReviewGenerator::SendResult;

// Each test sets a route on the fixture's fake server, runs a static ReviewGenerator call to its
// end with QCoro::waitFor, and then checks the reply, the recorded requests or the posted
// notifications. Two calls are compared throughout. send turns a refusal into an error with a text
// for the user, while fetchIfOK stays quiet: an empty optional means nothing came, and an error is
// left for a transfer that failed. Routes and spies have to be in place before the call, because a
// spy records only what is emitted after it is built.
class ReviewRequestsTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<ReviewJobsFixture> m_fixture;

    // The hub's one signal carries the name of the notification as its first argument, so the
    // count filters by that name and other posts don't disturb it. value(0) yields an invalid
    // variant for an empty argument list, which compares as an empty string instead of asserting.
    static int accountChecks(QSignalSpy &spy)
    {
        return int(std::count_if(spy.cbegin(), spy.cend(), [](const QList<QVariant> &arguments) {
            return arguments.value(0).toString() == QLatin1String(kAccountCheckNotification);
        }));
    }

private Q_SLOTS:
    // Qt Test runs this before every data row as well as every plain test, so no route or recorded
    // request carries over from one row to the next.
    void init() { m_fixture = std::make_unique<ReviewJobsFixture>(); }
    // Destroys the fixture before the next init. Without it, the assignment there would build the
    // new fixture while the old one still existed.
    void cleanup() { m_fixture.reset(); }

    // Each row is one method, status and body, and the outcome send must make of them. The texts
    // are spelled out in full, so a changed wording fails here.
    void repliesAndRefusals_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        // The body handed back, "-" for nothing, else the error text.
        QTest::addColumn<QString>("outcome");
        // Needed beside the outcome, since a string alone doesn't tell whether it is a body handed
        // back or an error text.
        QTest::addColumn<bool>("isError");

        const QString generic = u"Couldn’t make the review. Please try again later."_s;
        const QString tooMany = u"Too many reviews are being made right now. Try again shortly."_s;
        const QString grading = u"You’ve used today’s grading. Come back tomorrow."_s;
        const QString notEnough = u"There isn’t enough material to make a review from."_s;
        // What 202 means depends on the method: a POST gets the body with the job's id, while a
        // GET, which asks for a finished result, gets success with no body.
        QTest::newRow("POST 202 gives the job") << "POST"_ba << 202 << R"({"id":"j1"})"_ba << uR"({"id":"j1"})"_s << false;
        QTest::newRow("GET 202 is no result yet") << "GET"_ba << 202 << R"({"id":"j1"})"_ba << u"-"_s << false;
        QTest::newRow("GET 200") << "GET"_ba << 200 << "{}"_ba << u"{}"_s << false;
        QTest::newRow("POST 201") << "POST"_ba << 201 << "ok"_ba << u"ok"_s << false;
        // Not every 2xx status is a success: 200 and 201 hand back the body, but 204 ends in the
        // generic error.
        QTest::newRow("204") << "GET"_ba << 204 << QByteArray() << generic << true;
        QTest::newRow("301 is not followed") << "GET"_ba << 301 << QByteArray() << generic << true;
        // Two codes, bad_count and not_enough_content, lead to the same text.
        QTest::newRow("400 bad_count inside error") << "POST"_ba << 400 << R"({"error":{"code":"bad_count"}})"_ba
                                                    << notEnough << true;
        QTest::newRow("400 not_enough_content") << "POST"_ba << 400
                                                << R"({"error":{"code":"not_enough_content"}})"_ba << notEnough << true;
        QTest::newRow("400 no_text inside error") << "POST"_ba << 400 << R"({"error":{"code":"no_text"}})"_ba
                                                  << u"These lectures have no summary yet."_s << true;
        // For a 400 the code counts only inside the "error" object. The same code at the top level
        // is ignored and gives the generic text, unlike the 429 rows below.
        QTest::newRow("400 no_text only at the top") << "POST"_ba << 400 << R"({"code":"no_text"})"_ba << generic
                                                     << true;
        QTest::newRow("400 not JSON") << "POST"_ba << 400 << "oops"_ba << generic << true;
        QTest::newRow("404") << "GET"_ba << 404 << QByteArray()
                             << u"Generation was interrupted. Tap again to retry."_s << true;
        QTest::newRow("413") << "POST"_ba << 413 << QByteArray()
                             << u"That’s too much material. Pick fewer lectures and try again."_s << true;
        // A 429 is read in two places: the code inside "error" first, and the top-level one if
        // there is none inside.
        QTest::newRow("429 grading only at the top") << "POST"_ba << 429 << R"({"code":"grade_limit_reached"})"_ba
                                                     << grading << true;
        QTest::newRow("429 grading inside error wins") << "POST"_ba << 429
                                                       << R"({"error":{"code":"grade_limit_reached"},"code":"x"})"_ba
                                                       << grading << true;
        // An "error" object without a code doesn't count as an answer, so the top-level code is
        // still used.
        QTest::newRow("429 empty error falls back") << "POST"_ba << 429
                                                    << R"({"error":{},"code":"grade_limit_reached"})"_ba << grading
                                                    << true;
        // Here "busy" inside "error" settles it. The top-level grade_limit_reached is not
        // consulted, and the text is the general one for too many reviews.
        QTest::newRow("429 other code inside error") << "POST"_ba << 429
                                                     << R"({"error":{"code":"busy"},"code":"grade_limit_reached"})"_ba
                                                     << tooMany << true;
        QTest::newRow("429 codes compare case") << "POST"_ba << 429 << R"({"code":"Grade_Limit_Reached"})"_ba
                                                << tooMany << true;
        QTest::newRow("429 without body") << "POST"_ba << 429 << QByteArray() << tooMany << true;
        QTest::newRow("500") << "GET"_ba << 500 << QByteArray() << generic << true;
    }
    void repliesAndRefusals()
    {
        QFETCH(QByteArray, method);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, outcome);
        QFETCH(bool, isError);
        m_fixture->server.route(method, u"/v1/x"_s, FakeResponse::text(status, body, "application/json"));
        QSignalSpy hub(&NotificationHub::shared(), &NotificationHub::posted);

        // The method is a byte array for the route and a QString for send, hence the conversion.
        const SendResult reply = QCoro::waitFor(ReviewGenerator::send(QString::fromLatin1(method), u"/v1/x"_s));
        // The reply has two layers: an outer value or error, and within the value an optional
        // body. The outer layer is compared first, because error() may be read only when there is
        // no value.
        QCOMPARE(!reply.value.has_value(), isError);
        if (isError)
            QCOMPARE(reply.value.error(), GenError::message(outcome));
        else if (outcome == u"-"_s)
            QVERIFY(!reply.value->has_value());
        else
            QCOMPARE(reply.value->value_or("-"_ba), outcome.toUtf8());
        // No row uses 401, the status that asks for an account check, so none of these refusals
        // may post one.
        QCOMPARE(accountChecks(hub), 0);
    }

    void unauthorizedAsksForAnAccountCheckOnce()
    {
        m_fixture->server.route("GET", u"/v1/x"_s, FakeResponse::text(401, "{}"));
        QSignalSpy hub(&NotificationHub::shared(), &NotificationHub::posted);
        const SendResult reply = QCoro::waitFor(ReviewGenerator::send(u"GET"_s, u"/v1/x"_s));
        QCOMPARE(reply.value.error(), GenError::message(u"Please sign in again."_s));
        // The notification may arrive after the reply, so this runs the event loop until the count
        // reaches 1. It stops at the first one, which is why the wait and second comparison below
        // are needed to notice a duplicate.
        QTRY_COMPARE(accountChecks(hub), 1);
        QTest::qWait(20);
        QCOMPARE(accountChecks(hub), 1);

        // The quiet GET reports no refusal at all.
        const ReviewGenerator::FetchResult quiet = QCoro::waitFor(ReviewGenerator::fetchIfOK(u"GET"_s, u"/v1/x"_s));
        // Checks both layers: the call itself did not fail, and it brought no body.
        QVERIFY(quiet.value && !quiet.value->has_value());
        QTest::qWait(20);
        // The spy has been counting since the first call, so a total still at 1 means the quiet
        // GET added nothing.
        QCOMPARE(accountChecks(hub), 1);
    }

    void headersInOrderAndBody()
    {
        m_fixture->server.route("POST", u"/v1/x"_s, FakeResponse::text(200, "{}"));
        m_fixture->server.route("GET", u"/v1/x"_s, FakeResponse::text(200, "{}"));
        const QJsonObject body{{u"language"_s, u"en"_s}, {u"auto"_s, true}};
        QVERIFY(QCoro::waitFor(ReviewGenerator::send(u"POST"_s, u"/v1/x"_s, body)).value);
        QVERIFY(QCoro::waitFor(ReviewGenerator::send(u"GET"_s, u"/v1/x"_s)).value);

        // Lower-case names in the order they must be sent. content-type stands last so that the
        // first five are exactly what a request without a body carries.
        const QList<QByteArray> ours{"x-pelko-platform", "x-pelko-device-model", "x-pelko-plan-codes", "accept",
                                     "authorization", "content-type"};
        // Drops the headers that the network stack adds by itself and keeps the order of the rest.
        // It works on a copy of the recorded names, and a header sent twice would stay in twice
        // and fail the comparison.
        const auto sentOrder = [&](const RecordedRequest &request) {
            QList<QByteArray> names = request.headerNames;
            names.removeIf([&](const QByteArray &name) { return !ours.contains(name); });
            return names;
        };
        // value(0) gives an empty request if none was recorded, so the comparisons below fail in
        // the normal way instead of reading past the end of the list.
        const RecordedRequest post = m_fixture->server.requests("POST", u"/v1/x"_s).value(0);
        QCOMPARE(sentOrder(post), ours);
        QCOMPARE(post.header("X-Pelko-Platform"), "macOS"_ba);
        QCOMPARE(post.header("X-Pelko-Device-Model"), NetworkPolicy::deviceModel().toUtf8());
        QCOMPARE(post.header("X-Pelko-Plan-Codes"), "2"_ba);
        QCOMPARE(post.header("Accept"), "application/json"_ba);
        QCOMPARE(post.header("Authorization"), "Bearer tok-1"_ba);
        QCOMPARE(post.header("Content-Type"), "application/json"_ba);
        // Compared as parsed JSON, so spacing and key order in the sent bytes don't matter.
        QCOMPARE(post.json().toObject(), body);

        const RecordedRequest get = m_fixture->server.requests("GET", u"/v1/x"_s).value(0);
        // No body was passed, so content-type must be absent and the other five keep their order.
        QCOMPARE(sentOrder(get), ours.mid(0, 5));
        QCOMPARE(get.header("X-Pelko-Plan-Codes"), "2"_ba);
        QVERIFY(get.body.isEmpty());
    }

    void signedOutSendsNothing()
    {
        // The fixture starts out signed in, as the bearer token in the header test shows. Removing
        // the stored session is enough to make the next call count as signed out.
        KeychainStore::remove(KeychainStore::Key::accountSession);
        const SendResult reply = QCoro::waitFor(ReviewGenerator::send(u"POST"_s, u"/v1/x"_s, QJsonObject{}));
        QCOMPARE(reply.value.error(), GenError::message(u"Please sign in first."_s));
        const ReviewGenerator::FetchResult quiet = QCoro::waitFor(ReviewGenerator::fetchIfOK(u"GET"_s, u"/v1/x"_s));
        // Being signed out is an error with a text for send, but just nothing for the quiet GET.
        QVERIFY(quiet.value && !quiet.value->has_value());
        // Gives a request that was sent after all time to reach the server before the list is
        // checked.
        QTest::qWait(20);
        QVERIFY(m_fixture->server.requests().isEmpty());
    }

    void baseWithTrailingSlashes()
    {
        // Has to be set before the call. Plain joining would request "////v1/review/jobs", while
        // the target recorded below must have a single leading slash.
        qputenv(kAPIBaseURLVariable, m_fixture->server.baseUrl().toString().toUtf8() + "///");
        m_fixture->server.route("POST", u"/v1/review/jobs"_s, FakeResponse::text(200, "{}"));
        QVERIFY(QCoro::waitFor(ReviewGenerator::send(u"POST"_s, u"/v1/review/jobs"_s, QJsonObject{})).value);
        QCOMPARE(m_fixture->server.requests().value(0).target, "/v1/review/jobs"_ba);
    }

    // A body up to the byte limit is handed back; past it the transfer is cut off and the call fails with its own
    // text (the quiet GET gives nothing), whatever the status.
    void repliesAreBound_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<bool>("taken");
        constexpr qint64 limit = ReviewGenerator::kReplyByteLimit;
        QTest::newRow("a real reply") << qint64(40 * 1024) << true;
        // This row and the next pin the limit as inclusive: exactly the limit is taken, one byte
        // more is not.
        QTest::newRow("at the limit") << limit << true;
        QTest::newRow("a byte past the limit") << limit + 1 << false;
        QTest::newRow("sixteen times the limit") << 16 * limit << false;
    }
    void repliesAreBound()
    {
        QFETCH(qint64, size);
        QFETCH(bool, taken);
        // A run of "x" is not JSON, although the content type says so. send hands the bytes back
        // unparsed, so only their number matters here.
        const QByteArray body(size, 'x');
        m_fixture->server.route("GET", u"/v1/x"_s, FakeResponse::text(200, body, "application/json"));
        const SendResult reply = QCoro::waitFor(ReviewGenerator::send(u"GET"_s, u"/v1/x"_s));
        QCOMPARE(reply.value.has_value(), taken);
        if (taken)
            QCOMPARE(reply.value->value_or(QByteArray()).size(), size);
        else
            QCOMPARE(reply.value.error(), GenError::message(ReviewGenerator::tooLargeText()));

        const ReviewGenerator::FetchResult quiet = QCoro::waitFor(ReviewGenerator::fetchIfOK(u"GET"_s, u"/v1/x"_s));
        // An oversized reply is no error for the quiet GET: the outer value is present and only
        // the optional inside is empty.
        QVERIFY(quiet.value);
        QCOMPARE(quiet.value->has_value(), taken);
    }

    void quietGet_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("gives");
        QTest::newRow("200") << 200 << true;
        // Stricter than send, which hands back the body of a POST answered with 201 or 202: here
        // 200 alone gives a body.
        QTest::newRow("201") << 201 << false;
        QTest::newRow("202") << 202 << false;
        QTest::newRow("401") << 401 << false;
        QTest::newRow("500") << 500 << false;
    }
    void quietGet()
    {
        QFETCH(int, status);
        QFETCH(bool, gives);
        m_fixture->server.route("GET", u"/v1/review/running"_s, FakeResponse::text(status, "[1]"));
        const ReviewGenerator::FetchResult reply
            = QCoro::waitFor(ReviewGenerator::fetchIfOK(u"GET"_s, u"/v1/review/running"_s));
        QVERIFY(reply.value);
        QCOMPARE(reply.value->has_value(), gives);
        // The first star opens the outer result, the second the optional body.
        if (gives)
            QCOMPARE(**reply.value, "[1]"_ba);
        QVERIFY(!m_fixture->server.requests().value(0).headers.contains("content-type"));
    }

    void failedTransfers()
    {
        // A dropped connection.
        m_fixture->server.route("GET", u"/v1/x"_s, FakeResponse::dropped());
        const SendResult dropped = QCoro::waitFor(ReviewGenerator::send(u"GET"_s, u"/v1/x"_s));
        QCOMPARE(dropped.value.error(), GenError::offline());
        QCOMPARE(dropped.value.error().description(), u"You’re offline. Connect and try again."_s);
        const ReviewGenerator::FetchResult quietDropped
            = QCoro::waitFor(ReviewGenerator::fetchIfOK(u"GET"_s, u"/v1/x"_s));
        // A broken connection is where the quiet GET does report an error, so a caller can tell it
        // from a server that answered with a refusal.
        QVERIFY(!quietDropped.value);

        // A reply held past the time-outs: 60 seconds for a call, 20 for the quiet GET.
        m_fixture->server.route("GET", u"/v1/held"_s, FakeResponse::text(200, "{}").withDelay(std::chrono::minutes(10)));
        // Empty until the call ends, which lets the test ask at each step of the clock whether it
        // is still pending.
        std::optional<SendResult> held;
        // waitFor would block here before the clock could be moved, so the call runs detached. The
        // pointer is a parameter and not a capture: parameters are copied into the coroutine's
        // frame, while captures live in the temporary lambda, which is gone after this statement.
        runDetached([](std::optional<SendResult> *out) -> QCoro::Task<> {
            *out = co_await ReviewGenerator::send(u"GET"_s, u"/v1/held"_s);
        }(&held));
        std::optional<ReviewGenerator::FetchResult> quietHeld;
        runDetached([](std::optional<ReviewGenerator::FetchResult> *out) -> QCoro::Task<> {
            *out = co_await ReviewGenerator::fetchIfOK(u"GET"_s, u"/v1/held"_s);
        }(&quietHeld));
        // Both requests must have reached the server before time moves. The number is counted from
        // those already recorded, so the earlier calls of this test don't satisfy the wait.
        QVERIFY(m_fixture->server.waitForRequests(m_fixture->server.requests().size() + 2));
        // The clock is the fixture's and moves only when told. The steps add up to 19, 20, 59 and
        // 60 seconds, so each time-out is checked one second before it is due and at the moment it
        // is.
        m_fixture->base.clock->advance(std::chrono::seconds(19));
        // Real milliseconds, in which a time-out that fired too early would get through the event
        // loop and show up.
        QTest::qWait(20);
        QVERIFY(!quietHeld);
        m_fixture->base.clock->advance(std::chrono::seconds(1));
        QTRY_VERIFY(quietHeld.has_value());
        // The quiet GET passes on the raw network error of the cancelled transfer, where send
        // turns the same event into its offline error.
        QCOMPARE(quietHeld->value.error(), QNetworkReply::OperationCanceledError);
        m_fixture->base.clock->advance(std::chrono::seconds(39));
        QTest::qWait(20);
        QVERIFY(!held);
        m_fixture->base.clock->advance(std::chrono::seconds(1));
        QTRY_VERIFY(held.has_value());
        QCOMPARE(held->value.error(), GenError::offline());
    }

    void languageCodeFollowsTheApp()
    {
        AppLanguage::applyLive(AppLanguage::zhHans);
        QCOMPARE(ReviewGenerator::appLanguageCode(), u"zh-Hans"_s);
        // The second switch shows that the code is read afresh at each call and not kept from the
        // first.
        AppLanguage::applyLive(AppLanguage::en);
        QCOMPARE(ReviewGenerator::appLanguageCode(), u"en"_s);
    }

    void jobPathsStayOneSegment_data()
    {
        QTest::addColumn<QString>("id");
        // An empty path stands for no path at all, since the comparison turns a missing value into
        // an empty string.
        QTest::addColumn<QString>("path");
        QTest::newRow("plain") << u"j1-AB_c.9"_s << u"/v1/review/jobs/j1-AB_c.9"_s;
        // Characters that would end the segment are percent-encoded: "/" becomes %2F, "?" becomes
        // %3F and "#" becomes %23.
        QTest::newRow("slash and query escaped") << u"a/b?c#d"_s << u"/v1/review/jobs/a%2Fb%3Fc%23d"_s;
        QTest::newRow("empty") << QString() << QString();
        // Dots need no escaping, but a segment of one or two dots means "here" or "one up" in a
        // URL and would change which path is asked for, so such an id gets no path.
        QTest::newRow("dot") << u"."_s << QString();
        QTest::newRow("dot dot") << u".."_s << QString();
        // Refused outright, although escaping the slash would have left a single segment.
        QTest::newRow("dot dot inside") << u"../x"_s << QString();
    }
    void jobPathsStayOneSegment()
    {
        QFETCH(QString, id);
        QFETCH(QString, path);
        QCOMPARE(ReviewGenerator::jobPath(id).value_or(QString()), path);
    }
};

PELKO_TEST(ReviewRequestsTest)
#include "tst_review_requests.moc"
