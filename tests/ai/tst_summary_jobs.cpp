/*
 * Runs the client's summary and timetable calls against a fake server and a hand-driven clock, so
 * that minutes of polling pass without real waiting. A call POSTs its input and gets either the
 * finished reply or a 202 with a job id, which it then polls with GET until there is a reply, a
 * loss, a limit or too many network failures. The tests route answers first, then drive the call
 * to its end and compare its result with the requests and poll times recorded. The client also
 * remembers an interrupted summary job between calls, so some tests make two calls on the same
 * client.
 */
#include "ai/openai_compatible_client.h"
#include "ai/summary_prompt_request.h"
#include "core/clock.h"
#include "summary_gateway_fixture.h"
#include "support/fake_server.h"
#include "support/test_registry.h"

#include <QJsonObject>
#include <QTest>

using namespace pelko;
using namespace pelko::test;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace tst_summary_jobs_detail {

// Jobs are submitted to this path and polled at the same path followed by "/" and the job id.
const QString kJobs = u"/v1/summaries/jobs"_s;
// Answers in a single request, and is used for a summary when the server does not know the jobs
// path.
const QString kDirect = u"/v1/summaries/completions"_s;
const QString kTimetable = u"/v1/timetable/jobs"_s;

// Calls with the default text build equal requests. Tests that resume a job depend on this, since
// the client compares a new call with the interrupted one.
SummaryPromptRequest input(const QString &transcript = u"[#0] Hello"_s)
{
    return SummaryPromptRequest::full({u"Title"_s, u"Lecture"_s, std::nullopt, u"english"_s, false, u"study"_s},
                                      transcript);
}

using TimetableResult = AsyncResult<std::optional<QString>, LLMFailure>;

} // namespace tst_summary_jobs_detail

class SummaryJobsTest : public QObject
{
    Q_OBJECT

    FakeServer *m_server = nullptr;
    // Installed as the shared clock and also passed to drive(), so the client's waits and the
    // test's measurements use the same time.
    std::shared_ptr<ManualClock> m_clock;
    std::shared_ptr<OpenAICompatibleClient> m_client;

    // Token limit and temperature are fixed here, and directReplyWithoutPolling() looks for them
    // in the body. A call that does not end stops the whole process through qFatal(), because a
    // QVERIFY can leave a void function but not one that must return a reply.
    LLMReply summarize(const SummaryPromptRequest &request = tst_summary_jobs_detail::input(), bool jsonMode = true)
    {
        std::optional<LLMReply> reply = drive(m_client->summarize(request, jsonMode, 32768, 0.2), *m_clock);
        if (!reply)
            qFatal("the summary call did not end");
        return *reply;
    }

    // The result has two layers: an error when the job failed, and otherwise an optional text that
    // is empty when the server has no timetable jobs. `resume` names a job to go on polling
    // instead of submitting a new one.
    tst_summary_jobs_detail::TimetableResult timetable(std::optional<QString> resume,
                                                       OpenAICompatibleClient::JobIDCallback onJobID)
    {
        auto result = drive(m_client->timetableJob(u"classes"_s, u"Mon 9:00 Physics"_s, u"plan.pdf"_s,
                                                   u"2025-03-14"_s, resume, std::move(onJobID)),
                            *m_clock);
        if (!result)
            qFatal("the timetable call did not end");
        return *result;
    }

    // Routes the answers one after another and records the clock time of each request. Tests pass
    // a single answer and expect many polls, so the last one has to serve for the requests that
    // follow. The returned script is how a test reads the times.
    std::shared_ptr<ClockScript> script(const QByteArray &method, const QString &path, QList<FakeResponse> answers)
    {
        auto result = std::make_shared<ClockScript>(*m_clock, std::move(answers));
        routeScript(*m_server, method, path, result);
        return result;
    }

private Q_SLOTS:
    void init()
    {
        m_server = new FakeServer(this);
        QVERIFY(m_server->start());
        // A fresh clock per test, installed before the client is built, so that the client does
        // not meet the clock of the test before.
        m_clock = std::make_shared<ManualClock>();
        Clock::setShared(m_clock);
        m_client = fakeGatewayClient(*m_server);
    }

    void cleanup()
    {
        // The client goes before the server it talks to, and the shared clock is taken back last,
        // once nothing made by the test is left to use it.
        m_client.reset();
        delete m_server;
        Clock::setShared(nullptr);
    }

    // A server may answer the submission with the finished reply. The call then ends after one
    // request, without a job id and without a wait.
    void directReplyWithoutPolling()
    {
        m_client->setRecordingID(u"REC-1"_s);
        m_server->route("POST", tst_summary_jobs_detail::kJobs, completionReply(u"{\"overview\":\"done\"}"_s));
        const LLMReply reply = summarize();
        QCOMPARE(reply.value, u"{\"overview\":\"done\"}"_s);
        QCOMPARE(m_server->requests().size(), 1);

        const RecordedRequest post = m_server->requests().front();
        QCOMPARE(post.header("Authorization"), QByteArray("Bearer token-7"));
        QCOMPARE(post.header("X-Pelko-Platform"), QByteArray("macOS"));
        QCOMPARE(post.header("X-Pelko-Plan-Codes"), QByteArray("2"));
        QCOMPARE(post.header("Content-Type"), QByteArray("application/json"));
        const QJsonObject body = post.json().toObject();
        QCOMPARE(body.value(u"phase"_s).toString(), u"full"_s);
        QCOMPARE(body.value(u"transcript"_s).toString(), u"[#0] Hello"_s);
        QCOMPARE(body.value(u"temperature"_s).toDouble(), 0.2);
        QCOMPARE(body.value(u"max_tokens"_s).toInt(), 32768);
        QCOMPARE(body.value(u"json_mode"_s).toBool(), true);
        QCOMPARE(body.value(u"thinking_disabled"_s).toBool(), false);
        QCOMPARE(body.value(u"recording_id"_s).toString(), u"REC-1"_s);
        // input() has no date, and an absent date is left out of the body instead of being sent as
        // null.
        QVERIFY(!body.contains(u"recordingDate"_s));
    }

    // On the submission both codes mean that the server has no jobs path. This differs from a 404
    // on a poll, which means that a known job is gone.
    void serverWithoutJobs_data()
    {
        QTest::addColumn<int>("status");
        QTest::newRow("404") << 404;
        QTest::newRow("405") << 405;
    }
    void serverWithoutJobs()
    {
        QFETCH(int, status);
        m_server->route("POST", tst_summary_jobs_detail::kJobs, FakeResponse::json(status, QJsonObject()));
        m_server->route("POST", tst_summary_jobs_detail::kDirect, completionReply(u"direct"_s));
        m_server->route("POST", tst_summary_jobs_detail::kTimetable, FakeResponse::json(status, QJsonObject()));
        QCOMPARE(summarize().value, u"direct"_s);
        const QList<RecordedRequest> direct = m_server->requests("POST", tst_summary_jobs_detail::kDirect);
        // One fallback request is enough. Both endpoints take the same body, so falling back does
        // not lose or change a setting.
        QCOMPARE(direct.size(), 1);
        // The same body goes to the direct endpoint.
        QCOMPARE(direct[0].body, m_server->requests("POST", tst_summary_jobs_detail::kJobs)[0].body);

        int calls = 0;
        const auto result = timetable(std::nullopt, [&calls](const std::optional<QString> &) { ++calls; });
        QVERIFY(result.value.has_value());
        // For a timetable there is no direct endpoint to turn to. The call succeeds with an empty
        // optional, and the callback stays silent since there was no job to report.
        QCOMPARE(*result.value, std::nullopt);
        QCOMPARE(calls, 0);
    }

    // The id becomes part of the poll path, so one with a space or a slash would ask for something
    // else. The ids accepted in these tests consist of letters, digits, "_" and "-".
    void acceptedWithoutUsableID_data()
    {
        QTest::addColumn<Replies>("submission");
        QTest::addColumn<bool>("emptyResponse"); // else a decoding failure
        QTest::newRow("space") << Replies{{jobAccepted(u"job 1"_s)}} << false;
        QTest::newRow("slash") << Replies{{jobAccepted(u"job/1"_s)}} << false;
        QTest::newRow("empty") << Replies{{jobAccepted(u""_s)}} << false;
        QTest::newRow("number") << Replies{{jobAccepted(7)}} << false;
        // "choices" marks the body as a chat reply despite the 202, so it is judged as one. It
        // holds no text, which gives an empty response and not a decoding failure.
        QTest::newRow("chat reply without choices")
            << Replies{{FakeResponse::json(202, QJsonObject{{u"id"_s, u"a b"_s}, {u"choices"_s, QJsonArray()}})}}
            << true;
    }
    void acceptedWithoutUsableID()
    {
        QFETCH(Replies, submission);
        QFETCH(bool, emptyResponse);
        m_server->route("POST", tst_summary_jobs_detail::kJobs, submission.list.front());
        const LLMReply reply = summarize();
        QVERIFY(!reply.value);
        if (emptyResponse)
            QVERIFY(reply.value.error().isLLMError(LLMError::Kind::emptyResponse));
        else
            QCOMPARE(reply.value.error().kind(), LLMFailure::Kind::decoding);
        QCOMPARE(m_server->requests().size(), 1); // never polled
    }

    // Each gap is the wait before the poll at the same position, the first counted from the start
    // of the call. A list has one gap for each answer.
    void pollWaits_data()
    {
        QTest::addColumn<Replies>("polls");
        QTest::addColumn<QList<int>>("gaps");
        const FakeResponse running = FakeResponse::json(202, QJsonObject());
        const FakeResponse drop = FakeResponse::dropped();
        const FakeResponse done = completionReply(u"ready"_s);
        // Twelve unfinished answers and a finished one make 13 polls: 1 s before the first, 3 s
        // before polls 2 to 11, and 5 s before polls 12 and 13.
        QList<FakeResponse> healthy(12, running);
        healthy << done;
        QTest::newRow("healthy") << Replies{healthy} << QList<int>{1, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 5, 5};
        // Three failures in a row wait 5 s before the eleventh poll, six 10 s; a 202 starts the count again.
        QTest::newRow("failures")
            << Replies{{drop, drop, drop, running, drop, drop, drop, drop, drop, drop, done}}
            << QList<int>{1, 3, 3, 5, 3, 3, 3, 5, 5, 5, 10};
    }
    void pollWaits()
    {
        QFETCH(Replies, polls);
        QFETCH(QList<int>, gaps);
        m_server->route("POST", tst_summary_jobs_detail::kJobs, jobAccepted(u"job_1-x"_s));
        const auto poll = script("GET", tst_summary_jobs_detail::kJobs + u"/job_1-x"_s, polls.list);
        // Read before the call starts, since the first gap of 1 s is measured from here.
        const Milliseconds start = m_clock->monotonicNow();
        QCOMPARE(summarize().value, u"ready"_s);
        QCOMPARE(gapsInSeconds(poll->times(), start), gaps);
        // Polls are separate requests and have to carry the session and plan headers themselves.
        const RecordedRequest get = m_server->requests("GET", tst_summary_jobs_detail::kJobs + u"/job_1-x"_s).front();
        QCOMPARE(get.header("Authorization"), QByteArray("Bearer token-7"));
        QCOMPARE(get.header("X-Pelko-Plan-Codes"), QByteArray("2"));
    }

    // When polling fails on the network the job may still be running on the server. The client
    // therefore keeps its id, and the next call with equal input polls that job instead of paying
    // for a new one.
    void interruptedJobResumedByTheSameCall()
    {
        using namespace tst_summary_jobs_detail;
        m_server->route("POST", kJobs, jobAccepted(u"J1"_s));
        const auto poll = script("GET", kJobs + u"/J1"_s, {FakeResponse::dropped()});
        const Milliseconds start = m_clock->monotonicNow();
        const LLMReply failed = summarize();
        QVERIFY(!failed.value);
        QCOMPARE(failed.value.error().kind(), LLMFailure::Kind::network);
        // The thirteenth failure in a row ends the call. The waits add up to exactly the time of
        // that poll, so no further wait follows it.
        QCOMPARE(poll->times().size(), 13);
        QCOMPARE((m_clock->monotonicNow() - start), Milliseconds(92s)); // 1 + 3·2 + 5·3 + 10·7
        QVERIFY(m_client->interruptedJob().has_value());
        QCOMPARE(m_client->interruptedJob()->id, u"J1"_s);

        // Replaces the failing script for the same path. Clearing the requests lets the counts
        // below speak for the second call alone.
        m_server->route("GET", kJobs + u"/J1"_s, completionReply(u"resumed"_s));
        m_server->clearRequests();
        QCOMPARE(summarize().value, u"resumed"_s);
        QCOMPARE(m_server->requests("POST", kJobs).size(), 0);
        QCOMPARE(m_server->requests("GET", kJobs + u"/J1"_s).size(), 1);
        // Once the job has delivered, it is forgotten, so another equal call would submit afresh.
        QVERIFY(!m_client->interruptedJob());
    }

    // Each row changes one thing about the second call. A reply made for other input or other
    // settings must not be handed out, so any of the three is enough to drop the job.
    void interruptedJobDroppedByAnotherCall_data()
    {
        QTest::addColumn<bool>("sameInput");
        QTest::addColumn<bool>("jsonMode");
        QTest::addColumn<bool>("thinkingDisabled");
        QTest::newRow("other input") << false << true << false;
        QTest::newRow("JSON mode off") << true << false << false;
        QTest::newRow("thinking switched off") << true << true << true;
    }
    void interruptedJobDroppedByAnotherCall()
    {
        using namespace tst_summary_jobs_detail;
        QFETCH(bool, sameInput);
        QFETCH(bool, jsonMode);
        QFETCH(bool, thinkingDisabled);
        // Interrupt a real call first, so the fingerprint is the client's own.
        m_server->route("POST", kJobs, jobAccepted(u"J1"_s));
        m_server->route("GET", kJobs + u"/J1"_s, FakeResponse::dropped());
        QVERIFY(!summarize().value);
        QVERIFY(m_client->interruptedJob().has_value());

        m_server->route("POST", kJobs, completionReply(u"new"_s));
        m_server->clearRequests();
        // Set after the interruption, so that the first call is remembered with thinking on and
        // the second differs from it in the last row.
        m_client->setThinkingDisabled(thinkingDisabled);
        QCOMPARE(summarize(sameInput ? input() : input(u"[#0] Other"_s), jsonMode).value, u"new"_s);
        QCOMPARE(m_server->requests("POST", kJobs).size(), 1);
        QCOMPARE(m_server->requests("GET", kJobs + u"/J1"_s).size(), 0);
        // The old job is given up for good, not kept for a later call that might match it again.
        QVERIFY(!m_client->interruptedJob());
    }

    // A 404 on a poll means that the server no longer has the job. It is submitted once more, and
    // a second loss ends the call as a 504 timeout, hence two submissions and two polls.
    void lostJobs()
    {
        using namespace tst_summary_jobs_detail;
        m_server->route("POST", kJobs, jobAccepted(u"J2"_s));
        m_server->route("GET", kJobs + u"/J2"_s, FakeResponse::json(404, QJsonObject()));
        const LLMReply reply = summarize();
        QVERIFY(!reply.value);
        QVERIFY(reply.value.error().isLLMError(LLMError::Kind::http));
        QCOMPARE(reply.value.error().llmError()->status(), 504);
        QCOMPARE(reply.value.error().llmError()->message(), u"Summary timed out"_s);
        QCOMPARE(m_server->requests("POST", kJobs).size(), 2);
        QCOMPARE(m_server->requests("GET", kJobs + u"/J2"_s).size(), 2);
    }

    // A job that stays unfinished is given up after a number of polls that depends on the request
    // timeout. Healthy polls are 3 s or more apart after the first, so 90 of them last well beyond
    // 90 s: the timeout does not cap the total wait.
    void pollLimit_data()
    {
        QTest::addColumn<double>("requestTimeout");
        QTest::addColumn<int>("polls");
        QTest::newRow("90 s") << 90.0 << 90;
        QTest::newRow("default") << 600.0 << 260;
    }
    void pollLimit()
    {
        using namespace tst_summary_jobs_detail;
        QFETCH(double, requestTimeout);
        QFETCH(int, polls);
        // Has to be set before the call, because the test wants the limit that follows from it.
        m_client->setRequestTimeout(requestTimeout);
        m_server->route("POST", kJobs, jobAccepted(u"J3"_s));
        m_server->route("GET", kJobs + u"/J3"_s, FakeResponse::json(202, QJsonObject()));
        const LLMReply reply = summarize();
        QVERIFY(!reply.value);
        QCOMPARE(reply.value.error().llmError()->message(), u"Summary timed out"_s);
        QCOMPARE(m_server->requests("GET", kJobs + u"/J3"_s).size(), polls);
    }

    // The callback gives the id on acceptance and an empty value once the job is over, so a caller
    // can store the id and clear it again.
    void timetableJobReportsItsID()
    {
        using namespace tst_summary_jobs_detail;
        m_server->route("POST", kTimetable, jobAccepted(u"T1"_s));
        const auto poll = script("GET", kTimetable + u"/T1"_s,
                                 {FakeResponse::json(202, QJsonObject()), FakeResponse::dropped(),
                                  FakeResponse::json(202, QJsonObject()), completionReply(u"classes"_s)});
        QList<std::optional<QString>> reported;
        const Milliseconds start = m_clock->monotonicNow();
        const auto result = timetable(std::nullopt, [&reported](const std::optional<QString> &id) {
            reported.append(id);
        });
        QCOMPARE(result.value.value(), std::optional(u"classes"_s));
        QCOMPARE(reported, (QList<std::optional<QString>>{u"T1"_s, std::nullopt}));
        // Timetable polls keep a steady 2 s after the first one. The dropped poll in second place
        // neither lengthens the next wait nor ends the call.
        QCOMPARE(gapsInSeconds(poll->times(), start), (QList<int>{1, 2, 2, 2}));
        const QJsonObject body = m_server->requests("POST", kTimetable).front().json().toObject();
        // Comparing the whole object also catches an additional key, which checks of single keys
        // would miss.
        QCOMPARE(body, (QJsonObject{{u"kind"_s, u"classes"_s}, {u"text"_s, u"Mon 9:00 Physics"_s},
                                    {u"fileName"_s, u"plan.pdf"_s}, {u"today"_s, u"2025-03-14"_s}}));
    }

    // Given a job id, the call starts with polling and submits nothing. Its reply does not depend
    // on the text passed along.
    void timetableJobResumed()
    {
        using namespace tst_summary_jobs_detail;
        m_server->route("GET", kTimetable + u"/T9"_s, completionReply(u"exams"_s));
        QList<std::optional<QString>> reported;
        const auto result = timetable(u"T9"_s, [&reported](const std::optional<QString> &id) { reported.append(id); });
        QCOMPARE(result.value.value(), std::optional(u"exams"_s));
        QCOMPARE(m_server->requests("POST", kTimetable).size(), 0);
        // The caller already knows the id it passed in, so reporting it again would be wrong. An
        // empty value at the end is allowed but not required here.
        for (const std::optional<QString> &id : std::as_const(reported))
            QVERIFY(!id.has_value());
    }

    void timetableJobLostAndLimits()
    {
        using namespace tst_summary_jobs_detail;
        m_server->route("POST", kTimetable, jobAccepted(u"T2"_s));
        m_server->route("GET", kTimetable + u"/T2"_s, FakeResponse::json(404, QJsonObject()));
        QList<std::optional<QString>> reported;
        auto lost = timetable(std::nullopt, [&reported](const std::optional<QString> &id) { reported.append(id); });
        QCOMPARE(lost.value.error().llmError()->message(), u"Timetable timed out"_s);
        // The first loss clears the stored id and the new submission reports one again, equal
        // because the route always gives T2. The second loss ends the call without another empty
        // report.
        QCOMPARE(reported, (QList<std::optional<QString>>{u"T2"_s, std::nullopt, u"T2"_s}));

        m_server->route("GET", kTimetable + u"/T2"_s, FakeResponse::json(202, QJsonObject()));
        m_server->clearRequests();
        // An empty function is accepted as the callback, so callers that do not keep the id can
        // leave it out. The request list was cleared because the polls of the lost job are in it
        // too.
        auto slow = timetable(std::nullopt, {});
        QCOMPARE(slow.value.error().llmError()->message(), u"Timetable timed out"_s);
        QCOMPARE(m_server->requests("GET", kTimetable + u"/T2"_s).size(), 200);

        const auto poll = script("GET", kTimetable + u"/T2"_s, {FakeResponse::dropped()});
        auto offline = timetable(std::nullopt, {});
        QCOMPARE(offline.value.error().kind(), LLMFailure::Kind::network);
        // A timetable job bears more failures than a summary job: 21 dropped polls in a row here
        // against 13 there.
        QCOMPARE(poll->times().size(), 21);
    }
};

PELKO_TEST(SummaryJobsTest)

#include "tst_summary_jobs.moc"
