// Reading an import's text by language model: the on-device model against its deadline, the server's reading job,
// and the direct chat completion when the server has no such jobs; what each of them is sent, and how replies
// become classes, exams or failures. The server is the fake one, the on-device model a scripted one, time the
// manual clock.
#include "ai/summary_gateway_fixture.h"
#include "ai/summary_prompt_text.h"
#include "core/settings.h"
#include "platform/api_base_url.h"
#include "platform/in_memory_key_storage.h"
#include "platform/keychain_store.h"
#include "support/gateway_replies.h"
#include "support/test_registry.h"
#include "timetable/import/on_device_extraction.h"
#include "timetable/import/reading_instructions.h"
#include "timetable/import/timetable_reading.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

using namespace pelko;
using namespace pelko::TimetableImporter;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace tst_timetable_reading_detail {

// Jobs are posted to this exact path, and a running job is read with GET at the same path plus "/"
// and its ID, so T7 is polled at /v1/timetable/jobs/T7. A route set for one does not answer the
// other.
const QString kJobs = u"/v1/timetable/jobs"_s;
const QString kChat = u"/v1/chat/completions"_s;

// Serves both as the on-device model's answer and as the server's reply, so either source can be
// checked by counting two courses. The empty termStart must read as no date, and the second class
// carries weeks [1,2] so that a test can follow a list through to the result.
const char *const kTwoClasses = R"({"termStart":"","termEnd":"","courses":[
    {"title":"Physics","weekday":1,"start":"08:00","end":"09:40","location":"","teacher":"","weeks":[]},
    {"title":"Optics","weekday":3,"start":"10:00","end":"11:40","location":"B2","teacher":"Li","weeks":[1,2]}]})";

// Text that does not parse, or that holds an array at the top, gives an empty object here and no
// error. A slip in a scripted answer would therefore look like a model that found nothing.
QJsonObject object(const char *text)
{
    return QJsonDocument::fromJson(text).object();
}

// A model that answers what the test scripts, after `delay` on the clock; cancelled, it fails at once.
class ScriptedModel final : public LocalLanguageModel
{
public:
    // One entry for each respond() call, holding what the model was sent. Of the schema only the
    // name is kept, which is enough to tell which kind of result was asked for.
    struct Call {
        QString instructions;
        QString prompt;
        QString schema;
    };

    // When this is false the reading goes straight to the server, which the tests of jobs and chat
    // completions use to keep the model out of the way.
    bool available = true;
    // Left unset, the prompt budget is reckoned from 4096 tokens, as tokenBudget() shows. A large
    // value lets a long text through to the model.
    std::optional<int> context;
    // The model's own count of a prompt's tokens. While it is unset the importer falls back on its
    // estimate; once set, it decides in place of the estimate.
    std::optional<int> count;
    Milliseconds delay{0};
    std::optional<QJsonObject> answer;
    QList<Call> calls;
    // Counts the answers cut short during their delay. It stays 0 when the model fails for lack of
    // an answer, so a test can tell a passed deadline from a failed generation.
    int cancelled = 0;

    bool isAvailable() const override { return available; }
    std::optional<int> contextSize() const override { return context; }
    QCoro::Task<std::optional<int>> tokenCount(QString) override { co_return count; }
    QCoro::Task<AsyncResult<QJsonObject, QString>> respond(QString instructions, QString prompt,
                                                           GenerationSchema schema, CancelToken cancel) override
    {
        // Recorded before the delay and before the answer is looked at, so a call that is later
        // cancelled or fails still counts as made.
        calls.append({instructions, prompt, schema.name});
        // Without a delay the model never touches the clock. tokenBudget() relies on this: it
        // waits with QCoro::waitFor and does not drive the manual clock, so a sleep there would
        // have nothing to end it.
        if (delay > Milliseconds(0)) {
            auto sleeping = Clock::shared().sleep(delay, cancel);
            // The sleep gives true when its time ran out and false when the token was cancelled
            // first. Only the second case counts as cancelled, and it ends at once without looking
            // at the answer.
            const bool ranOut = co_await std::move(sleeping);
            if (!ranOut) {
                ++cancelled;
                co_return AsyncResult<QJsonObject, QString>{std::unexpected(u"cancelled"_s)};
            }
        }
        if (!answer)
            co_return AsyncResult<QJsonObject, QString>{std::unexpected(u"generation failed"_s)};
        co_return AsyncResult<QJsonObject, QString>{*answer};
    }
};

} // namespace tst_timetable_reading_detail

// Each test scripts m_model and the routes of m_server, then calls read(), which runs organize()
// while the manual clock is moved on. The checks look at three things together: the result, the
// calls the model recorded and the requests the server recorded. Address, settings, key storage
// and clock are process-wide, so init() replaces them before a test touches the importer.
class TimetableReadingTest : public QObject
{
    Q_OBJECT

    test::FakeServer *m_server = nullptr;
    // The same object is installed as the shared clock, so the model's delay, the reading's
    // deadline and the times the tests measure run on one time line, and 20 seconds pass without
    // real waiting.
    std::shared_ptr<ManualClock> m_clock;
    std::shared_ptr<tst_timetable_reading_detail::ScriptedModel> m_model;

    // The server path needs this stored session: with it removed, a reading that reaches that path
    // ends in signInRequired before a request is sent. QVERIFY here leaves only this function,
    // although the failure is still recorded for the test.
    static void signIn()
    {
        QVERIFY(KeychainStore::save(u"{\"user\":{\"id\":\"U1\"},\"session_token\":\"token-9\"}"_s,
                                    KeychainStore::Key::accountSession));
    }

    // Runs one whole reading to its end. The file name is fixed to week.png, which the tests of
    // the job body and the chat message expect. A jobID resumes that job; without one the model is
    // tried first, then a new job.
    ReadingResult read(const QString &text, Kind kind, std::optional<QString> jobID = std::nullopt,
                       OpenAICompatibleClient::JobIDCallback onJob = {})
    {
        std::optional<ReadingResult> result =
            test::drive(organize(text, u"week.png"_s, kind, jobID, std::move(onJob), m_model), *m_clock);
        // QVERIFY returns without a value, so it cannot be used in a function that returns a
        // result. qFatal ends the whole test program, which is acceptable for a reading that never
        // finishes.
        if (!result)
            qFatal("the reading did not end");
        return std::move(*result);
    }

    QList<test::RecordedRequest> chats() const { return m_server->requests("POST", tst_timetable_reading_detail::kChat); }
    // Counts submitted jobs only. Polls are GET requests to a path that includes the job's ID, so
    // tests that care about them ask the server separately.
    QList<test::RecordedRequest> jobs() const { return m_server->requests("POST", tst_timetable_reading_detail::kJobs); }

private Q_SLOTS:
    // Qt Test runs this before each test function and again for each data row, so recorded calls,
    // routes and clock time do not carry over from one row to the next.
    void init()
    {
        m_server = new test::FakeServer(this);
        QVERIFY(m_server->start());
        // Set after start(), once the server has its address, and before a reading is begun, so
        // that the client is pointed at the fake server.
        qputenv(kAPIBaseURLVariable, m_server->baseUrl().toString().toUtf8());
        Settings::setStandard(std::make_shared<Settings>());
        // The storage has to be swapped before signIn(), because the session is written to
        // whichever storage is installed at that moment.
        KeychainStore::setStorage(std::make_shared<InMemoryKeyStorage>());
        signIn();
        m_clock = std::make_shared<ManualClock>();
        Clock::setShared(m_clock);
        m_model = std::make_shared<tst_timetable_reading_detail::ScriptedModel>();
    }

    void cleanup()
    {
        // Takes the manual clock out of the process-wide slot, so that code running after this
        // test does not wait on a clock that nobody moves.
        Clock::setShared(nullptr);
        qunsetenv(kAPIBaseURLVariable);
        // The server is also a child of the test object. Deleting it here detaches it from that
        // parent, so it is not deleted twice, and servers do not pile up over the data rows.
        delete m_server;
    }

    // The system's model must report itself unavailable here, both direct on-device calls must
    // then give no value instead of an error, and organize() must pass on to the server with the
    // same model object.
    void linuxModelIsUnavailable()
    {
        using namespace tst_timetable_reading_detail;
        const auto model = LocalLanguageModel::system();
        QVERIFY(!model->isAvailable());
        QCOMPARE(QCoro::waitFor(onDeviceTimetable(u"Mon 9:00 Physics"_s, u"a.png"_s, model)), std::nullopt);
        QCOMPARE(QCoro::waitFor(onDeviceExams(u"Exam"_s, u"a.png"_s, true, model)), std::nullopt);

        // The POST is answered with the finished completion instead of a job ID. The reading has
        // to accept that directly; no GET route exists for it to poll.
        m_server->route("POST", kJobs, test::completionReply(QString::fromUtf8(kTwoClasses)));
        const auto result =
            test::drive(organize(u"Mon 9:00 Physics"_s, u"a.png"_s, Kind::classes, std::nullopt, {}, model), *m_clock);
        QCOMPARE(result->value.value().courses.size(), 2);
        QCOMPARE(jobs().size(), 1);
    }

    void onDeviceAnswerWithinTheDeadline()
    {
        using namespace tst_timetable_reading_detail;
        // With the session gone, a reading that slipped through to the server would fail with
        // signInRequired, so success here can only come from the model.
        KeychainStore::remove(KeychainStore::Key::accountSession);
        m_model->delay = 3s;
        m_model->answer = object(kTwoClasses);
        const Milliseconds start = m_clock->monotonicNow();
        const ReadingResult result = read(u"Mon 8:00 Physics"_s, Kind::classes);
        QVERIFY(result.value);
        QCOMPARE(result.value->courses.size(), 2);
        // Shows the fields survive the conversion: the list [1,2] arrives as it was given, and the
        // empty termStart text becomes an absent date, not an invalid one.
        QCOMPARE(result.value->courses[1].weeks, (std::optional<QList<qint64>>{{1, 2}}));
        QCOMPARE(result.value->termStart, std::nullopt);
        // The model answers after 3 seconds of clock time, well inside the 20 second deadline. A
        // reading that waited out the deadline in any case would fail here.
        QVERIFY(m_clock->monotonicNow() - start < 20s);
        QVERIFY(m_server->requests().isEmpty());
        QCOMPARE(m_model->calls.size(), 1);
        QCOMPARE(m_model->calls[0].instructions, onDeviceTimetableInstructions());
        QCOMPARE(m_model->calls[0].schema, u"OnDeviceTimetableResult"_s);
    }

    void onDeviceTooSlowOrEmptyGoesToTheServer_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("delaySeconds");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("reply");
        // The answer itself is a good one, so only the deadline can send this row to the server:
        // at 20 seconds the model still has 10 to go.
        QTest::newRow("classes still running at 20 s") << int(Kind::classes) << 30 << QByteArray(tst_timetable_reading_detail::kTwoClasses)
                                                       << QString::fromUtf8(tst_timetable_reading_detail::kTwoClasses);
        QTest::newRow("no usable class") << int(Kind::classes) << 1
                                         << QByteArray(R"({"termStart":"","termEnd":"","courses":[]})")
                                         << QString::fromUtf8(tst_timetable_reading_detail::kTwoClasses);
        QTest::newRow("an empty exam list") << int(Kind::exams) << 1 << QByteArray(R"({"exams":[]})")
                                            << u"{\"exams\":[{\"title\":\"Quiz\",\"date\":\"2026-01-10\"}]}"_s;
        // The title is a number where text is expected. Such an answer is treated like a missing
        // one and leads to the server, not to an error for the user.
        QTest::newRow("a mistyped answer") << int(Kind::finals) << 1 << QByteArray(R"({"exams":[{"title":1}]})")
                                           << u"{\"exams\":[{\"title\":\"Final\",\"date\":\"2026-01-10\"}]}"_s;
    }
    void onDeviceTooSlowOrEmptyGoesToTheServer()
    {
        using namespace tst_timetable_reading_detail;
        QFETCH(int, kind);
        QFETCH(int, delaySeconds);
        QFETCH(QByteArray, answer);
        QFETCH(QString, reply);
        m_model->delay = std::chrono::seconds(delaySeconds);
        m_model->answer = object(answer.constData());
        m_server->route("POST", kJobs, test::completionReply(reply));
        const Milliseconds start = m_clock->monotonicNow();
        const ReadingResult result = read(u"text"_s, TimetableImportKindCase(kind));
        QVERIFY(result.value);
        QVERIFY(!result.value->courses.isEmpty() || !result.value->exams.isEmpty());
        QCOMPARE(jobs().size(), 1);
        // Each row asks the model exactly once, and then submits exactly one job; a poor answer is
        // not tried again on the device.
        QCOMPARE(m_model->calls.size(), 1);
        if (delaySeconds > 20) {
            // The late model must be cancelled, not just ignored; left alone it would go on
            // generating until its 30 seconds were over.
            QCOMPARE(m_model->cancelled, 1);
            QVERIFY(m_clock->monotonicNow() - start >= 20s);
        }
    }

    // A known job ID goes before the model: although the model is available and has a good answer,
    // it is not asked. The job is fetched with a single GET and no new one is submitted, so an
    // interrupted import does not start its work twice.
    void resumedJobSkipsTheModel()
    {
        using namespace tst_timetable_reading_detail;
        m_model->answer = object(kTwoClasses);
        m_server->route("GET", kJobs + u"/T7"_s, test::completionReply(QString::fromUtf8(kTwoClasses)));
        QList<std::optional<QString>> told;
        const ReadingResult result = read(u"text"_s, Kind::classes, u"T7"_s,
                                          [&told](const std::optional<QString> &id) { told.append(id); });
        QCOMPARE(result.value.value().courses.size(), 2);
        QVERIFY(m_model->calls.isEmpty());
        QVERIFY(jobs().isEmpty());
        QCOMPARE(m_server->requests("GET", kJobs + u"/T7"_s).size(), 1);
    }

    void newJobIsReportedAndRead()
    {
        using namespace tst_timetable_reading_detail;
        m_model->available = false;
        m_server->route("POST", kJobs, test::jobAccepted(u"T1"_s));
        // The job's reply has prose in front of the JSON, so this also shows that job replies go
        // through the same tolerant reading as chat replies.
        m_server->route("GET", kJobs + u"/T1"_s, test::completionReply(u"Here you go: "_s + QString::fromUtf8(kTwoClasses)));
        QList<std::optional<QString>> told;
        const ReadingResult result = read(u"text"_s, Kind::classes, std::nullopt,
                                          [&told](const std::optional<QString> &id) { told.append(id); });
        QCOMPARE(result.value.value().courses.size(), 2);
        // The order matters to whoever stores the ID for resuming: first the accepted ID, then an
        // empty value once the job is over and there is nothing left to resume.
        QCOMPARE(told, (QList<std::optional<QString>>{u"T1"_s, std::nullopt}));
        const QJsonObject body = jobs().front().json().toObject();
        QCOMPARE(body.value(u"kind"_s).toString(), u"classes"_s);
        QCOMPARE(body.value(u"fileName"_s).toString(), u"week.png"_s);
        // The job body carries the bare date: the first ten characters, as in 2026-01-10, without
        // the weekday that follows in the full text.
        QCOMPARE(body.value(u"today"_s).toString(), weekdayDateText(m_clock->now()).left(10));
    }

    // Being signed out matters only once the device has failed: the model is asked first, and the
    // reading then ends in signInRequired without one request leaving for the server.
    void signedOutWithoutAnOnDeviceAnswer()
    {
        KeychainStore::remove(KeychainStore::Key::accountSession);
        m_model->answer = std::nullopt;
        const ReadingResult result = read(u"text"_s, Kind::exams);
        QVERIFY(!result.value);
        QVERIFY(std::get<LLMFailure>(result.value.error()).isLLMError(LLMError::Kind::signInRequired));
        QCOMPARE(m_model->calls.size(), 1);
        QVERIFY(m_server->requests().isEmpty());
    }

    // Both 404 and 405 on the job route mean a server without reading jobs, and lead to the chat
    // completion. The token limit follows the kind: 6000 for classes, 4000 for both exam kinds.
    void serverWithoutJobsGetsOneChatCompletion_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("reply");
        QTest::addColumn<int>("maxTokens");
        QTest::newRow("404, classes") << 404 << int(Kind::classes) << QString::fromUtf8(tst_timetable_reading_detail::kTwoClasses) << 6000;
        QTest::newRow("405, finals") << 405 << int(Kind::finals)
                                     << u"{\"exams\":[{\"title\":\"Final\",\"date\":\"2026-01-10\"}]}"_s << 4000;
        QTest::newRow("404, exams") << 404 << int(Kind::exams)
                                    << u"{\"exams\":[{\"title\":\"Quiz\",\"date\":\"2026-01-10\"}]}"_s << 4000;
    }
    void serverWithoutJobsGetsOneChatCompletion()
    {
        using namespace tst_timetable_reading_detail;
        QFETCH(int, status);
        QFETCH(int, kind);
        QFETCH(QString, reply);
        QFETCH(int, maxTokens);
        m_model->available = false;
        m_server->route("POST", kJobs, test::FakeResponse::json(status, QJsonObject()));
        m_server->route("POST", kChat, test::completionReply(reply));
        const ReadingResult result = read(u"Mon 8:00"_s, TimetableImportKindCase(kind));
        QVERIFY(result.value);
        QCOMPARE(chats().size(), 1);
        const test::RecordedRequest chat = chats().front();
        const Kind asked(TimetableImportKindCase{quint8(kind)});
        const QString system = test::messageContent(chat, u"system"_s);
        // The gateway client puts its identity text in front of the caller's system message.
        const QString identity = OpenAICompatibleClient::identityText() + u"\n\n"_s;
        if (asked == Kind::classes)
            QCOMPARE(system, identity + classInstruction());
        else
            QCOMPARE(system, identity + examInstruction(asked == Kind::finals));
        // The comparison above uses the importer's own instruction functions and would pass
        // whatever they returned. These literal phrases tie each kind to its wording, and so catch
        // finals and ordinary exams being swapped.
        QVERIFY(system.contains(asked == Kind::classes ? u"weekly class timetable"_s
                                : asked == Kind::finals ? u"a student's final exam timetable. The input"_s
                                                       : u"a student's exam schedule (quizzes, midterms, tests, "
                                                         u"practical exams). The input"_s));
        const QString user = test::messageContent(chat, u"user"_s);
        // The date comes first because texts often leave out the year, and the model has to work
        // it out from today. The recognised text comes last, after its heading.
        QVERIFY2(user.startsWith(u"Today: "_s + weekdayDateText(m_clock->now()) + u"\nFile name: week.png\n\nOCR text:\nMon 8:00"_s),
                 qPrintable(user));
        QVERIFY(weekdayDateText(m_clock->now()).endsWith(u"day)"_s));
        const QJsonObject body = chat.json().toObject();
        QCOMPARE(body.value(u"max_tokens"_s).toInt(), maxTokens);
        QCOMPARE(body.value(u"temperature"_s).toDouble(), 0.1);
    }

    // The texts are part of what the models are sent, so an accidental edit should show. Line
    // counts, first and last words and a few places inside are pinned instead of the whole text.
    void instructionsKeptByteForByte()
    {
        const QString classes = classInstruction();
        QCOMPARE(classes.split(u'\n').size(), 13);
        QVERIFY(!classes.endsWith(u'\n'));
        QVERIFY(classes.startsWith(u"You turn a student's weekly class timetable into structured data."_s));
        // The en dashes and ellipses are written as escapes so that they cannot be mistaken for a
        // hyphen or three full stops; a text retyped with those would fail here.
        QVERIFY(classes.contains(u"x = left\u2013right edge"_s) && classes.contains(u"all 0\u20131 with"_s));
        QVERIFY(classes.contains(u"1 = Monday \u2026 7 = Sunday."_s) && classes.contains(u"= 1\u202616,"_s));
        QVERIFY(classes.endsWith(u"\"weeks\":null,\"guessedTime\":false}]}"_s));
        const QString finals = examInstruction(true);
        QCOMPARE(finals.split(u'\n').size(), 8);
        QVERIFY(finals.startsWith(u"You extract the exams from a student's final exam timetable. The input is OCR"_s));
        QVERIFY(finals.contains(u"(x = left\u2013right, y = top, h = text height, 0\u20131 from the top-left)"_s));
        QVERIFY(finals.endsWith(u"\"location\":\"\",\"notes\":\"\"}]}"_s));
        // The two exam texts may differ in length only by the phrase naming the source: 57
        // characters against 20, so 37 more for ordinary exams. An edit that lengthens just one
        // variant breaks the equation.
        QCOMPARE(examInstruction(false).size() - finals.size(),
                 QString(u"exam schedule (quizzes, midterms, tests, practical exams)"_s).size()
                     - QString(u"final exam timetable"_s).size());
        QCOMPARE(onDeviceExamInstructions(false),
                 u"You extract the exams from OCR text of a student's exam schedule. Each line is one text box with "
                 u"its position (x, y from the top-left). Ignore text that isn't about exams; list an exam shown twice "
                 u"only once. Never invent exams that are not in the text. If the year is missing, use the first such "
                 u"date on or after today."_s);
        QVERIFY(onDeviceTimetableInstructions().endsWith(u"Never invent classes that are not in the text. Ignore "
                                                         u"titles, notes and legends."_s));
    }

    void longTextIsCutForTheServerOnly()
    {
        using namespace tst_timetable_reading_detail;
        // The text below is 50,000 Latin letters, about 16,700 tokens by the estimate. Without
        // this large context it would exceed the budget and the model would not be called at all.
        m_model->context = 1000000;
        m_model->answer = object(R"({"termStart":"","termEnd":"","courses":[]})");
        m_server->route("POST", kJobs, test::FakeResponse::json(404, QJsonObject()));
        m_server->route("POST", kChat, test::completionReply(QString::fromUtf8(kTwoClasses)));
        // The change of letter marks the limit: the server may get the 40,000 a's and not a single
        // b, in the job as well as in the chat message, while the on-device prompt keeps both.
        const QString text = QString(40000, u'a') + QString(10000, u'b');
        QVERIFY(read(text, Kind::classes).value);
        QCOMPARE(jobs().front().json().toObject().value(u"text"_s).toString(), QString(40000, u'a'));
        QVERIFY(test::messageContent(chats().front(), u"user"_s).endsWith(u"OCR text:\n"_s + QString(40000, u'a')));
        QVERIFY(m_model->calls.front().prompt.endsWith(u"OCR text:\n"_s + text));
    }

    void repliesReadOrRefused_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<bool>("read");
        QTest::newRow("prose around one object") << u"Sure! "_s + QString::fromUtf8(tst_timetable_reading_detail::kTwoClasses) + u" Hope it helps."_s << true;
        QTest::newRow("code fence") << u"```json\n"_s + QString::fromUtf8(tst_timetable_reading_detail::kTwoClasses) + u"\n```"_s << true;
        QTest::newRow("no braces") << u"No timetable here."_s << false;
        QTest::newRow("array at the top") << u"[{\"title\":\"x\"}]"_s << false;
        // From the first brace to the last this is not one JSON value, and neither object is
        // picked over the other: the reply is refused.
        QTest::newRow("two objects") << u"{\"courses\":[]} and {\"courses\":[]}"_s << false;
        // The first opening brace comes after the last closing one, so a span taken between them
        // would have a negative length. It must end as a plain refusal.
        QTest::newRow("braces the wrong way") << u"} {"_s << false;
    }
    void repliesReadOrRefused()
    {
        using namespace tst_timetable_reading_detail;
        QFETCH(QString, reply);
        QFETCH(bool, read);
        m_model->available = false;
        m_server->route("POST", kJobs, test::FakeResponse::json(404, QJsonObject()));
        m_server->route("POST", kChat, test::completionReply(reply));
        // The fetched bool named read hides the member function of that name, hence the explicit
        // this.
        const ReadingResult result = this->read(u"text"_s, Kind::classes);
        QCOMPARE(bool(result.value), read);
        if (!read)
            QCOMPARE(std::get<ImportError>(result.value.error()), ImportError::nothingFound);
    }

    void failuresHandedOnUnchanged()
    {
        using namespace tst_timetable_reading_detail;
        m_model->available = false;
        m_server->route("POST", kJobs, test::jobAccepted(u"T2"_s));
        // A job that never ends: the client gives up and reports the gateway's time-out.
        m_server->route("GET", kJobs + u"/T2"_s, test::FakeResponse::json(202, QJsonObject()));
        // Returns although the job never ends, because the manual clock is moved on until the
        // client stops polling. The server only ever sent 202, so the 504 checked below is made by
        // the client.
        const ReadingResult timedOut = read(u"text"_s, Kind::classes);
        QVERIFY(!timedOut.value);
        const LLMFailure &failure = std::get<LLMFailure>(timedOut.value.error());
        QVERIFY(failure.llmError());
        QCOMPARE(failure.llmError()->status(), 504);
        QCOMPARE(failure.llmError()->message(), u"Timetable timed out"_s);

        // From here the same server plays one without jobs, whose chat completion fails too. Its
        // record of requests is kept across both halves.
        m_server->route("POST", kJobs, test::FakeResponse::json(404, QJsonObject()));
        m_server->route("POST", kChat, test::FakeResponse::json(500, QJsonObject()));
        // Has to be announced before the reading that logs it; Qt Test fails the test if the
        // message does not come.
        QTest::ignoreMessage(QtCriticalMsg, "http 500: {}");
        const ReadingResult chatFailed = read(u"text"_s, Kind::exams);
        QVERIFY(!chatFailed.value);
        QVERIFY(std::holds_alternative<LLMFailure>(chatFailed.value.error()));
        // One request over both halves: the timed-out job did not fall back to a chat completion,
        // and the failed completion was not repeated.
        QCOMPARE(chats().size(), 1);
    }

    // Chinese characters and Hangul syllables count one token each, other characters a third,
    // rounded down over their sum. So "ab" gives 0 and "calculus" 8 / 3 = 2; the mixed text has 4
    // ideographs and 13 other characters, which makes 4 + 4 = 8.
    void estimatedTokenCount_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("tokens");
        QTest::newRow("empty") << QString() << 0;
        QTest::newRow("two Latin letters") << u"ab"_s << 0;
        QTest::newRow("four Chinese characters") << u"高等数学"_s << 4;
        QTest::newRow("an eight-letter word") << u"calculus"_s << 2;
        QTest::newRow("three Hangul syllables") << u"수학과"_s << 3;
        QTest::newRow("mixed") << u"高等数学 calculus 101"_s << 8;
        // Three emoji are six UTF-16 units. Counted as scalars they give 3 / 3 = 1; counting units
        // would give 2.
        QTest::newRow("an emoji is one scalar") << u"😀😀😀"_s << 1;
    }
    void estimatedTokenCount()
    {
        QFETCH(QString, text);
        QTEST(TimetableImporter::estimatedTokenCount(text), "tokens");
    }

    // The prompt must stay strictly below the budget: 2696 tokens for exams and 2496 for classes.
    // A prompt of exactly that size is not sent; one token less is.
    void tokenBudget_data()
    {
        QTest::addColumn<bool>("exams");
        QTest::addColumn<int>("belowBudget");
        QTest::addColumn<bool>("called");
        QTest::newRow("exams at 4096 - 1400") << true << 0 << false;
        QTest::newRow("exams one token less") << true << 1 << true;
        QTest::newRow("classes at 4096 - 1600") << false << 0 << false;
        QTest::newRow("classes one token less") << false << 1 << true;
    }
    void tokenBudget()
    {
        QFETCH(bool, exams);
        QFETCH(int, belowBudget);
        QFETCH(bool, called);
        const int budget = 4096 - (exams ? 1400 : 1600);
        const QString base = onDevicePrompt(QString(), u"week.png"_s, m_clock->now());
        // Latin characters count a third each, so they are padded to a whole token; CJK characters fill the rest.
        const QString latin((3 - base.size() % 3) % 3, u'x');
        // With a base prompt of 200 Latin characters, one x makes 201, which is 67 tokens. For
        // exams at the full budget, 2696 - 67 = 2629 ideographs follow.
        const qsizetype ideographs = budget - belowBudget - (base.size() + latin.size()) / 3;
        const QString text = latin + QString(ideographs, u'课');
        // Confirms that the built text lands exactly on the intended count. Without this, a change
        // to the prompt's wording could move the rows off the boundary unnoticed.
        QCOMPARE(TimetableImporter::estimatedTokenCount(onDevicePrompt(text, u"week.png"_s, m_clock->now())),
                 budget - belowBudget);
        // What comes back is not looked at; the test asks only whether the model was called, so
        // one answer does for both kinds.
        m_model->answer = QJsonObject{{u"exams"_s, QJsonArray()}};
        if (exams)
            QCoro::waitFor(onDeviceExams(text, u"week.png"_s, false, m_model));
        else
            QCoro::waitFor(onDeviceTimetable(text, u"week.png"_s, m_model));
        QCOMPARE(m_model->calls.size(), called ? 1 : 0);

        // The model's own count, where it has one, decides instead.
        m_model->calls.clear();
        // A count of 1 is below either budget, so the rows that were refused by the estimate must
        // now reach the model with the same text.
        m_model->count = 1;
        if (exams)
            QCoro::waitFor(onDeviceExams(text, u"week.png"_s, false, m_model));
        else
            QCoro::waitFor(onDeviceTimetable(text, u"week.png"_s, m_model));
        QCOMPARE(m_model->calls.size(), 1);
    }
};

PELKO_TEST(TimetableReadingTest)

#include "tst_timetable_reading.moc"
