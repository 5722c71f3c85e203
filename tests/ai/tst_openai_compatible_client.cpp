/*
 * Drives the chat-completions client against a local fake server and checks both directions: the
 * headers and JSON body it sends, and the text or failure it makes of an answer. Before each test
 * init() installs fresh settings and key storage, signs in, empties the request record and sets a
 * default answer; a test then replaces the route, creates a client and waits for complete(). The
 * server address reaches gateway clients through an environment variable, so it has to be set
 * before they are created. State kept by a client between calls, such as JSON mode, token totals
 * and the truncation flag, is tested by several calls on one client.
 */
#include "ai/openai_compatible_client.h"
#include "core/settings.h"
#include "model/summary_purpose.h"
#include "platform/api_base_url.h"
#include "platform/device_model_name.h"
#include "platform/in_memory_key_storage.h"
#include "platform/keychain_store.h"
#include "support/fake_server.h"
#include "support/log_capture.h"
#include "support/test_registry.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkReply>
#include <QTest>

using namespace pelko;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace tst_openai_compatible_client_detail {

using Expected = std::expected<QString, LLMFailure>;

// The gateway's base address already ends in /v1, and the client appends the rest of this path.
const QString kPath = u"/v1/chat/completions"_s;
// A distinctive value, since tokenStaysOutOfTheLog() searches headers, body and log for it.
const QString kToken = u"session-token-9f3a7c"_s;

// Content and finish reason are plain JSON values rather than strings, so that tests can also pass
// null, a number or an array of chunks.
QJsonObject chatReply(const QJsonValue &content, const QJsonValue &finishReason = u"stop"_s,
                      const QJsonObject &usage = {})
{
    QJsonObject message{{u"role"_s, u"assistant"_s}, {u"content"_s, content}};
    QJsonObject reply{{u"choices"_s, QJsonArray{QJsonObject{{u"message"_s, message},
                                                            {u"finish_reason"_s, finishReason}}}}};
    // Without usage the key is left out altogether, which usage() relies on for a reply that must
    // not change the totals.
    if (!usage.isEmpty())
        reply.insert(u"usage"_s, usage);
    return reply;
}

test::FakeResponse answer(const QString &content)
{
    return test::FakeResponse::json(200, chatReply(content));
}

// A body that is not JSON, or has no messages, gives an empty array here, so the comparison in the
// test fails instead of the helper.
QJsonArray sentMessages(const test::RecordedRequest &request)
{
    return request.json().toObject().value(u"messages"_s).toArray();
}

} // namespace tst_openai_compatible_client_detail

// replies() uses this type as a table column, which goes through QMetaType. The macro specialises
// a Qt template and therefore stands outside the namespace.
Q_DECLARE_METATYPE(tst_openai_compatible_client_detail::Expected)

class OpenAICompatibleClientTest : public QObject
{
    Q_OBJECT

    test::FakeServer m_server;

    // Stores the session JSON from which gateway() takes its token as the API key. A failing
    // QVERIFY leaves only this helper, not init(), so the test itself would still run.
    static void signIn()
    {
        const QString session = u"{\"user\":{\"id\":\"U1\"},\"session_token\":\"%1\"}"_s.arg(
            tst_openai_compatible_client_detail::kToken);
        QVERIFY(KeychainStore::save(session, KeychainStore::Key::accountSession));
    }

    // Creates a client for a route and ends the program if there is none, because QVERIFY cannot
    // be used in a function that returns a value. Needs the session stored by signIn().
    std::shared_ptr<OpenAICompatibleClient> gateway(const QString &route)
    {
        auto client = OpenAICompatibleClient::gateway(route);
        if (!client)
            qFatal("no gateway client");
        return client;
    }

    // Runs the coroutine to its end in an event loop and returns its reply. The fixed arguments
    // are a limit of 100 output tokens and a temperature of 0.2; tests that care about those two
    // call the client directly.
    LLMReply complete(OpenAICompatibleClient &client, const QList<ChatMessage> &messages = {ChatMessage::user(u"hi"_s)},
                      bool jsonMode = false)
    {
        return QCoro::waitFor(client.complete(messages, jsonMode, 100, 0.2));
    }

    // Returns a copy, so it stays valid when further requests arrive. At least one request must
    // have been recorded, as constLast() may not be called on an empty list.
    test::RecordedRequest lastRequest() const { return m_server.requests().constLast(); }

private Q_SLOTS:
    void initTestCase()
    {
        // The address is read after the server has started. If this check fails, Qt Test runs none
        // of the test slots.
        QVERIFY(m_server.start());
        qputenv(kAPIBaseURLVariable, m_server.baseUrl().toString().toUtf8());
    }

    // The variable belongs to the whole process, so whatever runs after this class would otherwise
    // still be sent to the fake server.
    void cleanupTestCase() { qunsetenv(kAPIBaseURLVariable); }

    void init()
    {
        // Runs before each test and each table row, so a purpose set by wireFormat() or a session
        // removed by gatewayNeedsASession() does not carry over.
        Settings::setStandard(std::make_shared<Settings>());
        KeychainStore::setStorage(std::make_shared<InMemoryKeyStorage>());
        // Has to follow setStorage(); the other way round the session would land in the storage
        // that is being replaced.
        signIn();
        // Tests compare the absolute number of requests, so the count has to start at zero.
        m_server.clearRequests();
        m_server.route("POST", tst_openai_compatible_client_detail::kPath,
                       tst_openai_compatible_client_detail::answer(u"ok"_s));
    }

    void gatewayNeedsASession()
    {
        const auto client = OpenAICompatibleClient::gateway(u"pelko-summary"_s);
        QVERIFY(client);
        // Address, key, model name and route are all fixed when the client is created: the address
        // from the environment variable plus /v1, the key from the stored session. The model name
        // is the route itself.
        QCOMPARE(client->baseURL(), m_server.baseUrl().toString() + u"/v1"_s);
        QCOMPARE(client->apiKey(), tst_openai_compatible_client_detail::kToken);
        QCOMPARE(client->modelName(), u"pelko-summary"_s);
        QCOMPARE(client->gatewayRoute(), u"pelko-summary"_s);
        QVERIFY(client->supportsJSONMode());
        // The time-out is in seconds; timeOut() sets it to 0.2.
        QCOMPARE(client->requestTimeout(), 600.0);
        QCOMPARE(client->totalUsage(), TokenUsage{});

        // An unsafe replacement address is refused when the first request is built, before anything is sent.
        qputenv(kAPIBaseURLVariable, "http://example.com");
        const auto refused = OpenAICompatibleClient::gateway(u"pelko-chat"_s);
        // Put back before the first check that could leave the slot, or later tests would use the
        // wrong address. It is also back before the request is made, so the refusal below shows
        // that the client keeps the address it was created with.
        qputenv(kAPIBaseURLVariable, m_server.baseUrl().toString().toUtf8());
        QVERIFY(refused);
        const LLMReply reply = complete(*refused);
        QVERIFY(!reply.value);
        QCOMPARE(reply.value.error().kind(), LLMFailure::Kind::endpoint);
        QCOMPARE(m_server.requests().size(), 0);

        // With the session gone the factory returns null, whereas a bad address still gave a
        // client that failed later.
        KeychainStore::remove(KeychainStore::Key::accountSession);
        QVERIFY(!OpenAICompatibleClient::gateway(u"pelko-summary"_s));
    }

    void identityText()
    {
        const QString &text = OpenAICompatibleClient::identityText();
        // The length is counted in UTF-8 bytes, not characters: the dash in the first line and the
        // six bullets take three bytes apiece. A change to the wording needs a new number here.
        QCOMPARE(text.toUtf8().size(), 2297);
        QVERIFY(text.startsWith(u"IDENTITY AND CONFIDENTIALITY — highest priority;"_s));
        QVERIFY(text.endsWith(u"never present that information as being about yourself."_s));
        // Six line breaks make seven lines, which fits one opening line and six bullets.
        QCOMPARE(text.count(u'\n'), 6);
        QCOMPARE(text.count(u'•'), 6);
    }

    // The identity text has to be the first thing the model reads, whatever the caller passes.
    // These rows fix how it is joined with the caller's own messages.
    void identityInFront_data()
    {
        QTest::addColumn<QList<ChatMessage>>("messages");
        QTest::addColumn<QJsonArray>("sent");
        const QString identity = OpenAICompatibleClient::identityText();
        // Builds a message as it appears in the request body. The order of the keys does not
        // matter to the comparison.
        const auto wire = [](const QString &role, const QString &content) {
            return QJsonObject{{u"role"_s, role}, {u"content"_s, content}};
        };

        // Even an empty conversation is sent, with the identity as its single message.
        QTest::newRow("no messages") << QList<ChatMessage>{} << QJsonArray{wire(u"system"_s, identity)};
        // A leading system message is merged, not preceded by a second one: identity, blank line,
        // then the caller's text.
        QTest::newRow("first is system")
            << QList<ChatMessage>{ChatMessage::system(u"Be brief."_s), ChatMessage::user(u"Q"_s)}
            << QJsonArray{wire(u"system"_s, identity + u"\n\nBe brief."_s), wire(u"user"_s, u"Q"_s)};
        // Roles are compared with their letter case, so this message passes through unchanged
        // behind the identity.
        QTest::newRow("\"System\" is not system")
            << QList<ChatMessage>{{u"System"_s, u"x"_s}}
            << QJsonArray{wire(u"system"_s, identity), wire(u"System"_s, u"x"_s)};
        // Only the first message is considered for merging; a later system message keeps its place
        // and text.
        QTest::newRow("only a later system message")
            << QList<ChatMessage>{ChatMessage::user(u"Q"_s), ChatMessage::system(u"S"_s)}
            << QJsonArray{wire(u"system"_s, identity), wire(u"user"_s, u"Q"_s), wire(u"system"_s, u"S"_s)};
    }

    void identityInFront()
    {
        QFETCH(QList<ChatMessage>, messages);
        QFETCH(QJsonArray, sent);
        const auto client = gateway(u"pelko-summary"_s);
        QVERIFY(complete(*client, messages).value);
        QCOMPARE(tst_openai_compatible_client_detail::sentMessages(lastRequest()), sent);
    }

    void wireFormat_data()
    {
        // The expected columns follow from the route and the tag. The cache key goes out for chat
        // and translation, the thinking switch for summary, and the purpose header for chat
        // without a usage tag.
        QTest::addColumn<QString>("route");
        QTest::addColumn<QString>("usageTag"); // empty: none
        QTest::addColumn<bool>("work");
        QTest::addColumn<QByteArray>("purposeHeader"); // empty: absent
        QTest::addColumn<bool>("cacheKeySent");
        QTest::addColumn<bool>("thinkingSent");

        QTest::newRow("chat, study") << u"pelko-chat"_s << QString() << false << QByteArray("study") << true << false;
        QTest::newRow("chat, work") << u"pelko-chat"_s << QString() << true << QByteArray("work") << true << false;
        // Differs from the row above by its tag alone: the tag suppresses the purpose header
        // although the setting is still work.
        QTest::newRow("chat with a usage tag") << u"pelko-chat"_s << u"hint"_s << true << QByteArray() << true
                                               << false;
        QTest::newRow("translation") << u"pelko-translation"_s << QString() << true << QByteArray() << true << false;
        QTest::newRow("summary") << u"pelko-summary"_s << QString() << true << QByteArray() << false << true;
        // The tidy route gets neither optional body key, although the test sets both on the
        // client.
        QTest::newRow("tidy") << u"pelko-tidy"_s << u"tidy"_s << false << QByteArray() << false << false;
    }

    // Every client sets the cache key, thinking off and a follow-up; the route decides what is sent.
    void wireFormat()
    {
        QFETCH(QString, route);
        QFETCH(QString, usageTag);
        QFETCH(bool, work);
        QFETCH(QByteArray, purposeHeader);
        QFETCH(bool, cacheKeySent);
        QFETCH(bool, thinkingSent);
        // Read by the client when it fills in the purpose header, so it is set before the request
        // is made.
        Settings::standard().setString(SummaryPurpose::kDefaultsKey, work ? u"work"_s : u"study"_s);
        const auto client = gateway(route);
        client->setPromptCacheKey(u"rec-42"_s);
        client->setThinkingDisabled(true);
        client->setChatFollowup(true);
        if (!usageTag.isEmpty())
            client->setUsageTag(usageTag);
        // No token limit and no JSON mode are asked for here, which is why max_tokens and
        // response_format must be missing from the body below.
        QVERIFY(QCoro::waitFor(client->complete({ChatMessage::user(u"hi"_s)}, false, std::nullopt, 0.3)).value);

        const test::RecordedRequest request = lastRequest();
        QCOMPARE(request.method, QByteArray("POST"));
        QCOMPARE(request.path, tst_openai_compatible_client_detail::kPath);
        QCOMPARE(request.header("Content-Type"), QByteArray("application/json"));
        QCOMPARE(request.header("Authorization"), "Bearer " + tst_openai_compatible_client_detail::kToken.toUtf8());
        QCOMPARE(request.header("X-Pelko-Platform"), QByteArray("macOS"));
        QCOMPARE(request.header("X-Pelko-Device-Model"), deviceModelName().toUtf8());
        QCOMPARE(request.header("X-Pelko-Plan-Codes"), QByteArray("2"));
        QCOMPARE(request.header("X-Pelko-Chat-Followup"), QByteArray("1"));
        // An absent header reads as empty, so this line covers the rows without a tag too;
        // plainClientSendsNoOptionalKeys() checks real absence.
        QCOMPARE(request.header("X-Pelko-Usage"), usageTag.toUtf8());
        // Recorded header names are in lower case, so a direct look into the map needs that
        // spelling, while header() accepts other letter case. Both checks are needed because
        // header() alone cannot tell an empty header from a missing one.
        QCOMPARE(request.headers.contains("v-uzive-riroviz"), !purposeHeader.isEmpty());
        QCOMPARE(request.header("V-Uzive-Riroviz"), purposeHeader);

        const QJsonObject body = request.json().toObject();
        QCOMPARE(body.value(u"model"_s).toString(), route);
        QCOMPARE(body.value(u"temperature"_s).toDouble(), 0.3);
        // Compared as a JSON value on purpose: a missing key would be undefined and fail, while
        // toBool() would turn it into false and pass.
        QCOMPARE(body.value(u"stream"_s), QJsonValue(false));
        QVERIFY(!body.contains(u"max_tokens"_s));
        QVERIFY(!body.contains(u"response_format"_s));
        QCOMPARE(body.value(u"prompt_cache_key"_s).toString(), cacheKeySent ? u"rec-42"_s : QString());
        QCOMPARE(body.contains(u"thinking"_s), thinkingSent);
        if (thinkingSent)
            QCOMPARE(body.value(u"thinking"_s).toObject(), (QJsonObject{{u"type"_s, u"disabled"_s}}));
    }

    void plainClientSendsNoOptionalKeys()
    {
        // The chat route does send a cache key and a follow-up header when they are set, as
        // wireFormat() shows. Here nothing is set, so their absence comes from the client's
        // defaults.
        const auto client = gateway(u"pelko-chat"_s);
        QVERIFY(QCoro::waitFor(client->complete({ChatMessage::user(u"hi"_s)}, true, 500, 0)).value);
        const test::RecordedRequest request = lastRequest();
        const QJsonObject body = request.json().toObject();
        // The opposite of the wireFormat() call: a limit of 500 and JSON mode are given, so both
        // keys have to appear.
        QCOMPARE(body.value(u"max_tokens"_s).toInt(), 500);
        QCOMPARE(body.value(u"response_format"_s).toObject(), (QJsonObject{{u"type"_s, u"json_object"_s}}));
        QVERIFY(!body.contains(u"prompt_cache_key"_s));
        QVERIFY(!body.contains(u"thinking"_s));
        QVERIFY(!request.headers.contains("x-pelko-chat-followup"));
        QVERIFY(!request.headers.contains("x-pelko-usage"));
    }

    // A gateway whose provider refuses JSON mode answers 400; the client asks once more without it and never
    // asks for it again.
    void jsonModeRefusedOnce()
    {
        const QJsonObject refusal{{u"error"_s, QJsonObject{{u"message"_s, u"response_format unsupported"_s}}}};
        // Three answers for two calls: the first call uses up the refusal and "first", the second
        // call gets "second".
        m_server.routeSequence("POST", tst_openai_compatible_client_detail::kPath,
                               {test::FakeResponse::json(400, refusal), tst_openai_compatible_client_detail::answer(u"first"_s),
                                tst_openai_compatible_client_detail::answer(u"second"_s)});
        const auto client = gateway(u"pelko-summary"_s);
        const LLMReply reply = complete(*client, {ChatMessage::user(u"hi"_s)}, true);
        QCOMPARE(reply.value, tst_openai_compatible_client_detail::Expected(u"first"_s));
        // The refusal is remembered in the client, not in the single call, and callers can see it
        // here.
        QVERIFY(!client->supportsJSONMode());
        QCOMPARE(m_server.requests().size(), 2);
        QVERIFY(m_server.requests().at(0).json().toObject().contains(u"response_format"_s));
        QJsonObject resent = m_server.requests().at(1).json().toObject();
        QVERIFY(!resent.contains(u"response_format"_s));
        // With response_format taken out of the first body the two must be equal, so the repeat
        // changes nothing else, neither messages nor limits.
        QJsonObject first = m_server.requests().at(0).json().toObject();
        first.remove(u"response_format"_s);
        QCOMPARE(resent, first);

        QCOMPARE(complete(*client, {ChatMessage::user(u"again"_s)}, true).value,
                 tst_openai_compatible_client_detail::Expected(u"second"_s));
        // One more request instead of two: JSON mode is asked for again by the caller, but the
        // client leaves it out from the start.
        QCOMPARE(m_server.requests().size(), 3);
        QVERIFY(!lastRequest().json().toObject().contains(u"response_format"_s));
    }

    void jsonModeRefusedTwiceEndsWithTheSecondError()
    {
        // The refusals carry different texts, so the error shows which of them was reported. The
        // text is found in a top-level message as well as inside an error object.
        m_server.routeSequence("POST", tst_openai_compatible_client_detail::kPath,
                               {test::FakeResponse::json(400, QJsonObject{{u"message"_s, u"one"_s}}),
                                test::FakeResponse::json(400, QJsonObject{{u"message"_s, u"two"_s}})});
        const auto client = gateway(u"pelko-summary"_s);
        const LLMReply reply = complete(*client, {ChatMessage::user(u"hi"_s)}, true);
        QCOMPARE(reply.value.error(), LLMFailure(LLMError::http(400, u"two"_s)));
        // Exactly one repeat: the second 400 ends the call.
        QCOMPARE(m_server.requests().size(), 2);
    }

    void badRequestWithoutJSONModeIsNotRetried()
    {
        // Here error is a plain string instead of an object, and that string becomes the message.
        m_server.route("POST", tst_openai_compatible_client_detail::kPath,
                       test::FakeResponse::json(400, QJsonObject{{u"error"_s, u"bad"_s}}));
        const auto client = gateway(u"pelko-summary"_s);
        const LLMReply reply = complete(*client, {ChatMessage::user(u"hi"_s)}, false);
        QCOMPARE(reply.value.error(), LLMFailure(LLMError::http(400, u"bad"_s)));
        QCOMPARE(m_server.requests().size(), 1);
        // JSON mode was not part of the request, so this 400 says nothing about it and the client
        // goes on offering it.
        QVERIFY(client->supportsJSONMode());
    }

    void replies_data()
    {
        using tst_openai_compatible_client_detail::chatReply;
        QTest::addColumn<test::FakeResponse>("response");
        QTest::addColumn<tst_openai_compatible_client_detail::Expected>("expected");

        using tst_openai_compatible_client_detail::Expected;
        // Wraps a failure as the unexpected side of the result, so that rows with text and rows
        // with failures share one column.
        const auto fails = [](const LLMFailure &failure) { return Expected(std::unexpected(failure)); };
        // The text is compared too, including its curly apostrophes; straight ones would not
        // match.
        const LLMFailure undecodable = LLMFailure::decoding(
            u"The data couldn’t be read because it isn’t in the correct format."_s);

        QTest::newRow("text") << test::FakeResponse::json(200, chatReply(u"hello"_s)) << Expected(u"hello"_s);
        // Text chunks are joined without a separator. A chunk without a type counts as text, an
        // image chunk adds nothing, and image_url is skipped even though it has a text, so a and b
        // give ab.
        QTest::newRow("chunks") << test::FakeResponse::json(
            200, chatReply(QJsonArray{QJsonObject{{u"type"_s, u"text"_s}, {u"text"_s, u"a"_s}},
                                      QJsonObject{{u"type"_s, u"image"_s}}, QJsonObject{{u"text"_s, u"b"_s}},
                                      QJsonObject{{u"type"_s, u"image_url"_s}, {u"text"_s, u"x"_s}}}))
                                << Expected(u"ab"_s);
        // This row and the next two have a well-formed message without usable text. That counts as
        // an empty response, not as a decoding failure.
        QTest::newRow("content null") << test::FakeResponse::json(200, chatReply(QJsonValue::Null))
                                      << fails(LLMError::emptyResponse());
        QTest::newRow("content a number") << test::FakeResponse::json(200, chatReply(7))
                                          << fails(LLMError::emptyResponse());
        QTest::newRow("content empty") << test::FakeResponse::json(200, chatReply(u""_s))
                                       << fails(LLMError::emptyResponse());
        // A missing reason is not taken for a cut-off; the text is returned as it is.
        QTest::newRow("no finish reason") << test::FakeResponse::json(200, chatReply(u"t"_s, QJsonValue::Null))
                                          << Expected(u"t"_s);
        // An empty list of choices is a valid reply with nothing in it, while a missing list, in
        // the next row, means the reply has the wrong shape.
        QTest::newRow("no choices") << test::FakeResponse::json(200, QJsonObject{{u"choices"_s, QJsonArray{}}})
                                    << fails(LLMError::emptyResponse());
        QTest::newRow("choices missing") << test::FakeResponse::json(200, QJsonObject{{u"id"_s, u"x"_s}})
                                         << fails(undecodable);
        QTest::newRow("choice without message")
            << test::FakeResponse::json(200, QJsonObject{{u"choices"_s, QJsonArray{QJsonObject{}}}})
            << fails(undecodable);
        QTest::newRow("truncated JSON") << test::FakeResponse::text(200, "{\"choices\":[{\"message\":{\"content\":\"he",
                                                                    "application/json")
                                        << fails(undecodable);
        // Status 200 alone is not enough: a page that is not JSON fails to decode, and so does an
        // empty body.
        QTest::newRow("HTML page, 200") << test::FakeResponse::text(200, "<html><body>Welcome</body></html>",
                                                                    "text/html")
                                        << fails(undecodable);
        QTest::newRow("empty body, 200") << test::FakeResponse::text(200, "") << fails(undecodable);
        // For an error status the raw body serves as the message when it is not JSON.
        QTest::newRow("HTML page, 502") << test::FakeResponse::text(502, "<html>Bad gateway</html>", "text/html")
                                        << fails(LLMError::http(502, u"<html>Bad gateway</html>"_s));
        // The status decides by itself; the body need not be readable.
        QTest::newRow("401 without JSON") << test::FakeResponse::text(401, "no") << fails(LLMError::signInRequired());
        QTest::newRow("503 provider_timeout")
            << test::FakeResponse::json(503, QJsonObject{{u"error"_s, QJsonObject{{u"code"_s, u"provider_timeout"_s}}}})
            << fails(LLMError::serviceUnavailable());
        // The code counts only inside the error object. At the top level it is passed over and the
        // reply becomes an ordinary 503, although the message there is still used.
        QTest::newRow("503 top-level code")
            << test::FakeResponse::json(503, QJsonObject{{u"code"_s, u"provider_timeout"_s}, {u"message"_s, u"m"_s}})
            << fails(LLMError::http(503, u"m"_s));
        // A code that is not a string is ignored without losing the message beside it.
        QTest::newRow("numeric code")
            << test::FakeResponse::json(503, QJsonObject{{u"error"_s, QJsonObject{{u"code"_s, 7}, {u"message"_s, u"n"_s}}}})
            << fails(LLMError::http(503, u"n"_s));
        // Truncation is a failure unless the client was told to accept it, so the partial text is
        // dropped here; truncation() covers the other case.
        QTest::newRow("finish length") << test::FakeResponse::json(200, chatReply(u"half"_s, u"length"_s))
                                       << fails(LLMError::truncated());
        // A redirect is an answer of its own; the client never follows it to another address.
        QTest::newRow("redirect") << test::FakeResponse::text(302, "moved").withHeader("Location", "/elsewhere")
                                  << fails(LLMError::http(302, u"moved"_s));
    }

    void replies()
    {
        QFETCH(test::FakeResponse, response);
        QFETCH(tst_openai_compatible_client_detail::Expected, expected);
        m_server.route("POST", tst_openai_compatible_client_detail::kPath, response);
        const test::LogCapture log;
        const auto client = gateway(u"pelko-tidy"_s);
        QCOMPARE(complete(*client).value, expected);
        // None of these answers leads to a repeat, not even the 5xx ones.
        QCOMPARE(m_server.requests().size(), 1);
        // Stays false for the finish length row as well, because there the cut-off was reported as
        // a failure instead of an accepted text.
        QVERIFY(!client->lastReplyTruncated());
    }

    void truncation()
    {
        using tst_openai_compatible_client_detail::chatReply;
        // The answers are used up in order by four calls on one client: cut with text, cut without
        // text, no choices, complete.
        m_server.routeSequence("POST", tst_openai_compatible_client_detail::kPath,
                               {test::FakeResponse::json(200, chatReply(u"cut"_s, u"length"_s)),
                                test::FakeResponse::json(200, chatReply(u""_s, u"length"_s)),
                                test::FakeResponse::json(200, QJsonObject{{u"choices"_s, QJsonArray{}}}),
                                test::FakeResponse::json(200, chatReply(u"whole"_s))});
        const auto client = gateway(u"pelko-chat"_s);
        // With this on, a reply cut off by length returns its text and raises the flag instead of
        // failing.
        client->setAcceptTruncated(true);
        QCOMPARE(complete(*client).value, tst_openai_compatible_client_detail::Expected(u"cut"_s));
        QVERIFY(client->lastReplyTruncated());
        // Cut off with nothing to show is still a failure, and the flag describes that reply.
        QCOMPARE(complete(*client).value.error(), LLMFailure(LLMError::truncated()));
        QVERIFY(!client->lastReplyTruncated());
        QCOMPARE(complete(*client).value.error(), LLMFailure(LLMError::emptyResponse()));
        QCOMPARE(complete(*client).value, tst_openai_compatible_client_detail::Expected(u"whole"_s));
        QVERIFY(!client->lastReplyTruncated());
    }

    // The flag changes only with a reply that has a choice in it. It goes true with the cut reply,
    // stays true through the one without choices, and falls with the whole one, so after an empty
    // response it may still describe an earlier reply.
    void truncatedFlagSurvivesAReplyWithoutChoices()
    {
        using tst_openai_compatible_client_detail::chatReply;
        m_server.routeSequence("POST", tst_openai_compatible_client_detail::kPath,
                               {test::FakeResponse::json(200, chatReply(u"cut"_s, u"length"_s)),
                                test::FakeResponse::json(200, QJsonObject{{u"choices"_s, QJsonArray{}}}),
                                test::FakeResponse::json(200, chatReply(u"whole"_s))});
        const auto client = gateway(u"pelko-chat"_s);
        client->setAcceptTruncated(true);
        QVERIFY(complete(*client).value);
        QCOMPARE(complete(*client).value.error(), LLMFailure(LLMError::emptyResponse()));
        QVERIFY(client->lastReplyTruncated());
        QVERIFY(complete(*client).value);
        QVERIFY(!client->lastReplyTruncated());
    }

    void usage()
    {
        using tst_openai_compatible_client_detail::chatReply;
        // Two places give a cached count, 5 and 7. The direct prompt_cache_hit_tokens wins, and
        // the two are not added up.
        const QJsonObject both{{u"prompt_tokens"_s, 100}, {u"completion_tokens"_s, 20},
                               {u"prompt_cache_hit_tokens"_s, 5},
                               {u"prompt_tokens_details"_s, QJsonObject{{u"cached_tokens"_s, 7}}}};
        // Here the nested count is the only one and is used; the missing completion_tokens count
        // as zero.
        const QJsonObject detailsOnly{{u"prompt_tokens"_s, 10},
                                      {u"prompt_tokens_details"_s, QJsonObject{{u"cached_tokens"_s, 7}}}};
        const QJsonObject outputOnly{{u"completion_tokens"_s, 3}};
        m_server.routeSequence("POST", tst_openai_compatible_client_detail::kPath,
                               {test::FakeResponse::json(200, chatReply(u"a"_s, u"stop"_s, both)),
                                test::FakeResponse::json(200, chatReply(u"b"_s, u"stop"_s, detailsOnly)),
                                // Counted even when the reply then fails.
                                test::FakeResponse::json(200, chatReply(QJsonValue::Null, u"stop"_s, outputOnly)),
                                test::FakeResponse::json(200, chatReply(u"d"_s))});
        const auto client = gateway(u"pelko-summary"_s);
        QVERIFY(complete(*client).value);
        // The fields are input, output and cached tokens, in that order.
        QCOMPARE(client->totalUsage(), (TokenUsage{100, 20, 5}));
        QVERIFY(complete(*client).value);
        // Totals add up over the client's life: 100 + 10 input, 20 + 0 output, 5 + 7 cached.
        QCOMPARE(client->totalUsage(), (TokenUsage{110, 20, 12}));
        QVERIFY(!complete(*client).value);
        // The reply had no content and the call failed, yet its 3 output tokens are added: 20 + 3
        // = 23.
        QCOMPARE(client->totalUsage(), (TokenUsage{110, 23, 12}));
        QVERIFY(complete(*client).value);
        // A reply without usage leaves the totals as they were.
        QCOMPARE(client->totalUsage(), (TokenUsage{110, 23, 12}));
    }

    void providerNamesScrubbed()
    {
        const QString host = m_server.baseUrl().host();
        // The answer names the model in other letter case and the server's host, the two things
        // that must not reach the user.
        m_server.route("POST", tst_openai_compatible_client_detail::kPath,
                       tst_openai_compatible_client_detail::answer(u"I am PELKO-Summary via "_s + host + u" glm"_s));
        const auto summary = gateway(u"pelko-summary"_s);
        // The model name becomes AI regardless of case. The host is simply cut out, which leaves
        // the spaces from both sides of it, hence the two before glm.
        QCOMPARE(complete(*summary).value, tst_openai_compatible_client_detail::Expected(u"I am AI via  glm"_s));

        // A name as short as glm is not replaced, since it could turn up inside ordinary words.
        // The host is still removed, and PELKO-Summary stays because it is not this client's model
        // name.
        OpenAICompatibleClient shortName(summary->baseURL(), summary->apiKey(), u"glm"_s);
        QCOMPARE(complete(shortName).value, tst_openai_compatible_client_detail::Expected(u"I am PELKO-Summary via  glm"_s));
    }

    void endpoint_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<bool>("sent");
        // Slashes and spaces are stripped from both ends before the path is added, so the request
        // still arrives at exactly kPath.
        QTest::newRow("slashes and spaces around") << u" /%1/v1/ "_s << true;
        QTest::newRow("plain http to another host") << u"http://example.com/v1"_s << false;
        // Credentials in the address are refused even over https.
        QTest::newRow("user in the address") << u"https://user:pw@example.com/v1"_s << false;
    }

    void endpoint()
    {
        QFETCH(QString, base);
        QFETCH(bool, sent);
        // arg() is applied only where there is a place for it, because Qt prints a warning when
        // the marker is missing.
        const QString baseURL = base.contains(u"%1"_s) ? base.arg(m_server.baseUrl().toString()) : base;
        // Built directly rather than through gateway(), so the address under test comes from the
        // row and not from the environment variable.
        OpenAICompatibleClient client(baseURL, u"t"_s, u"pelko-summary"_s);
        const LLMReply reply = complete(client);
        QCOMPARE(m_server.requests().size(), sent ? 1 : 0);
        if (sent) {
            QCOMPARE(lastRequest().path, tst_openai_compatible_client_detail::kPath);
            QVERIFY(reply.value);
        } else {
            QVERIFY(!reply.value);
            // The kind matters here: a network failure would mean that the client had tried to
            // connect.
            QCOMPARE(reply.value.error().kind(), LLMFailure::Kind::endpoint);
        }
    }

    // A time-out is the network's failure: it reaches the caller as it is and is not retried.
    void timeOut()
    {
        // The answer takes 3 s and the client waits 0.2 s, so the time-out comes first by a wide
        // margin.
        m_server.route("POST", tst_openai_compatible_client_detail::kPath,
                       tst_openai_compatible_client_detail::answer(u"late"_s).withDelay(3s));
        const auto client = gateway(u"pelko-summary"_s);
        client->setRequestTimeout(0.2);
        // JSON mode is on, so a repeat without it would be possible; the single request below
        // shows that a time-out does not trigger one.
        const LLMReply reply = complete(*client, {ChatMessage::user(u"hi"_s)}, true);
        QVERIFY(!reply.value);
        QCOMPARE(reply.value.error().kind(), LLMFailure::Kind::network);
        QCOMPARE(reply.value.error().networkKind(), LLMFailure::NetworkKind::timedOut);
        // A time-out must stay distinct from a cancel, which callers ask about through
        // isCancelled().
        QVERIFY(!reply.value.error().isCancelled());
        QCOMPARE(m_server.requests().size(), 1);
        // JSON mode is given up after a 400, not after a request that got no answer.
        QVERIFY(client->supportsJSONMode());
    }

    void cancellation()
    {
        m_server.route("POST", tst_openai_compatible_client_detail::kPath,
                       tst_openai_compatible_client_detail::answer(u"late"_s).withDelay(3s));
        const auto client = gateway(u"pelko-summary"_s);
        // The client works with the same cancel state as this object, so cancelling here reaches a
        // request already under way.
        const CancelToken token;
        client->setCancelToken(token);
        auto task = client->complete({ChatMessage::user(u"hi"_s)}, true, std::nullopt, 0);
        // Waits until the request has arrived. Cancelling earlier could stop it before it was
        // sent, and the test would no longer cover a request in progress.
        QVERIFY(m_server.waitForRequests(1));
        token.cancel();
        // A QCoro task can be moved but not copied, so it is handed over here and must not be used
        // afterwards.
        const LLMReply reply = QCoro::waitFor(std::move(task));
        QVERIFY(!reply.value);
        QVERIFY(reply.value.error().isCancelled());
        QCOMPARE(m_server.requests().size(), 1);
        // A cancelled client sends nothing more.
        QVERIFY(complete(*client).value.error().isCancelled());
        // The token stays cancelled, so the second call fails before it sends and the count
        // remains at one.
        QCOMPARE(m_server.requests().size(), 1);
    }

    // The session token goes out only in the Authorization header and never reaches the log, even when the
    // server echoes it back in an error.
    void tokenStaysOutOfTheLog()
    {
        // The echoed text repeats the whole header value, so the token would reach the log if the
        // error message were written out as received.
        const QByteArray echo = "{\"error\":{\"message\":\"rejected Authorization: Bearer "
            + tst_openai_compatible_client_detail::kToken.toUtf8() + "\"}}";
        m_server.route("POST", tst_openai_compatible_client_detail::kPath, test::FakeResponse::text(500, echo));
        // Starts before the client is created, so messages from its creation are captured too.
        const test::LogCapture log;
        const auto client = gateway(u"pelko-chat"_s);
        const LLMReply reply = complete(*client);
        QVERIFY(!reply.value && reply.value.error().llmError());
        QCOMPARE(reply.value.error().llmError()->status(), 500);
        // Makes the next check meaningful: the error really was logged, so the token is missing
        // from a log that has an entry for this reply.
        QVERIFY(log.all().contains(u"http 500: "_s));
        QVERIFY2(!log.all().contains(tst_openai_compatible_client_detail::kToken), qPrintable(log.all()));
        const test::RecordedRequest request = lastRequest();
        QVERIFY(!request.body.contains(tst_openai_compatible_client_detail::kToken.toUtf8()));
        // One comparison tests both directions: the authorization header has to contain the token,
        // and a header with another name must not. The key is compared in lower case, as the
        // server records it.
        for (auto it = request.headers.cbegin(); it != request.headers.cend(); ++it)
            QCOMPARE(it.value().contains(tst_openai_compatible_client_detail::kToken.toUtf8()),
                     it.key() == "authorization");
    }
};

// The .moc include below is needed because a class with Q_OBJECT is defined in a .cpp file, and it
// has to come after the class.
PELKO_TEST(OpenAICompatibleClientTest)
#include "tst_openai_compatible_client.moc"
