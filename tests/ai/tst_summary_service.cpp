/*
 * Runs the whole summary call against a local fake server and checks the requests it sends, the
 * progress it reports and the result or error it ends with. Each test queues replies with answer()
 * or a route, calls summarize(), and then reads the recorded request bodies and m_progress. A
 * manual clock stands in for real time, so the waits between retries can be measured. The server,
 * the clock and the client are made anew before each test, because the client remembers what it
 * learned about the gateway. Replies are used in order, so the order of a list is also the
 * expected order of the requests.
 */
#include "ai/chat_service.h"
#include "ai/summary_service.h"
#include "core/app_language.h"
#include "core/clock.h"
#include "core/settings.h"
#include "model/transcript_segment.h"
#include "summary_gateway_fixture.h"
#include "support/fake_server.h"
#include "support/test_registry.h"

#include <QJsonObject>
#include <QNetworkReply>
#include <QTest>

using namespace pelko;
using namespace pelko::test;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace tst_summary_service_detail {

// Replies are routed to this path and the sent bodies are read back from it, so both sides must
// use the same constant.
const QString kJobs = u"/v1/summaries/jobs"_s;

// One call of the progress callback. The expected fractions run from 0.1 to 0.95, which matters
// because qFuzzyCompare is of no use when one of the values is zero.
struct ProgressStep {
    QString text;
    double fraction = 0;
    bool operator==(const ProgressStep &other) const
    {
        return text == other.text && qFuzzyCompare(fraction, other.fraction);
    }
};

// `count` lines of `length` characters whose ids start at 7, five seconds each when `timed`.
QList<TranscriptSegment> lines(int count, int length = 10, bool timed = true)
{
    QList<TranscriptSegment> segments;
    for (int i = 0; i < count; ++i) {
        TranscriptSegment segment;
        // Ids from 7 upwards cannot be mistaken for positions in the short transcripts: the first
        // line must be sent as #0, not as #7.
        segment.id = 7 + i;
        if (timed) {
            segment.start = i * 5.0;
            segment.end = i * 5.0 + 4;
        }
        // Each line repeats one letter, a for the first and b for the second, so a sent transcript
        // shows which line went where.
        segment.text = QString(length, QChar(u'a' + i % 26));
        segments.append(segment);
    }
    return segments;
}

// The text goes into the JSON without escaping, so it must not contain quotes or backslashes.
FakeResponse summaryReply(const QString &overview)
{
    return completionReply(u"{\"overview\":\"%1\"}"_s.arg(overview));
}

// The JSON stops inside a string, and "length" marks the reply as stopped by the token limit. The
// service treats this differently from JSON that is merely broken.
FakeResponse cutOff()
{
    return completionReply(u"{\"overview\":\"too lo"_s, u"length"_s);
}

} // namespace tst_summary_service_detail

// Qt Test calls init() and cleanup() around each test function and around each data row, so no
// reply, request or progress step carries over.
class SummaryServiceTest : public QObject
{
    Q_OBJECT

    FakeServer *m_server = nullptr;
    // Shared with Clock, so the code under test reads the same time that summarize() passes to
    // drive().
    std::shared_ptr<ManualClock> m_clock;
    std::shared_ptr<OpenAICompatibleClient> m_client;
    // Collects the steps of each summarize() call in a test. It is emptied in init(), not between
    // two calls in the same test.
    QList<tst_summary_service_detail::ProgressStep> m_progress;

    // The default limits are large enough that short transcripts go out as one request. Tests of
    // the split path pass small limits instead. The service is new for each call but the client is
    // shared, so tests can look at what the client has remembered.
    SummaryResult summarize(const QList<TranscriptSegment> &segments, qsizetype singlePassLimit = 150000,
                            qsizetype chunkSize = 80000, CancelToken token = {})
    {
        SummaryService service(m_client, std::nullopt, singlePassLimit, chunkSize);
        auto progress = [this](const QString &text, double fraction) { m_progress.append({text, fraction}); };
        auto result = drive(service.summarize(segments, u"Sorting"_s, u"Lecture recording"_s,
                                              OutputLanguage::english, progress, token),
                            *m_clock);
        // An empty result means that the call was still waiting. There is no value to return then,
        // so the run is aborted.
        if (!result)
            qFatal("the summary did not end");
        return std::move(*result);
    }

    QList<QJsonObject> sentBodies() const
    {
        QList<QJsonObject> bodies;
        for (const RecordedRequest &request : m_server->requests("POST", tst_summary_service_detail::kJobs))
            bodies.append(request.json().toObject());
        return bodies;
    }

    // Gives one value per request, in the order of sending. A body without the key adds an invalid
    // QVariant, so positions still match the requests and the size is the number of requests.
    QList<QVariant> sent(const QString &key) const
    {
        QList<QVariant> values;
        for (const QJsonObject &body : sentBodies())
            values.append(body.value(key).toVariant());
        return values;
    }

    // The last reply serves for further requests too. In unusableReplies a single reply has to
    // answer three of them.
    void answer(const QList<FakeResponse> &replies)
    {
        m_server->routeSequence("POST", tst_summary_service_detail::kJobs, replies);
    }

private Q_SLOTS:
    // The server must be running before the client is made, since the client is built from it.
    void init()
    {
        Settings::setStandard(std::make_shared<Settings>());
        // Progress texts and part notes are compared with their English wording, so the language
        // is fixed here.
        AppLanguage::applyLive(AppLanguage::en);
        m_server = new FakeServer(this);
        QVERIFY(m_server->start());
        m_clock = std::make_shared<ManualClock>();
        Clock::setShared(m_clock);
        m_client = fakeGatewayClient(*m_server);
        m_progress.clear();
    }

    // The client goes before the server it talks to. The server is deleted here although it has a
    // parent, because otherwise one would pile up per test until the test object dies. Resetting
    // the shared clock keeps later tests from running on the manual one.
    void cleanup()
    {
        m_client.reset();
        delete m_server;
        Clock::setShared(nullptr);
    }

    void singleRequestFromMessyReply()
    {
        using namespace tst_summary_service_detail;
        answer({completionReply(fixture(u"summary_prose_fenced.txt"_s))});
        const SummaryResult result = summarize(lines(3));
        QVERIFY(result.value);
        const MeetingSummary &summary = *result.value;

        // The model sees the lines numbered by position, whatever their stored ids.
        const QJsonObject body = sentBodies().value(0);
        QCOMPARE(body.value(u"transcript"_s).toString().split(u'\n'),
                 (QStringList{u"[#0 00:00:00–00:00:04] aaaaaaaaaa"_s, u"[#1 00:00:05–00:00:09] bbbbbbbbbb"_s,
                              u"[#2 00:00:10–00:00:14] cccccccccc"_s}));
        QCOMPARE(body.value(u"phase"_s).toString(), u"full"_s);
        QCOMPARE(body.value(u"hasTimestamps"_s).toBool(), true);
        QCOMPARE(body.value(u"title"_s).toString(), u"Sorting"_s);
        QCOMPARE(body.value(u"sourceDescription"_s).toString(), u"Lecture recording"_s);
        QCOMPARE(body.value(u"max_tokens"_s).toInt(), 32768);

        // So the sources it gives back point at the right lines.
        QCOMPARE(summary.sections.size(), 1);
        QCOMPARE(summary.sections[0].sources, (QList<qint64>{0, 2}));
        QCOMPARE(summary.sections[0].keyPoints[1].source, std::nullopt);
        QCOMPARE(summary.timeline, (QList<TimelineEntry>{TimelineEntry{u"Merge sort"_s, 1, 2, 5.0, 14.0},
                                                         TimelineEntry{u"Quicksort"_s, 2, 2, 10.0, 14.0}}));
        QCOMPARE(summary.terms.size(), 1);
        QVERIFY(summary.decisions.isEmpty());
        QCOMPARE(summary.actionItems[0].sources, QList<qint64>{1});
        QCOMPARE(summary.basicInfo.topic, u"Sorting"_s);

        // A single request reports two steps: one before the request and one before the check
        // against the transcript.
        QCOMPARE(m_progress, (QList<ProgressStep>{{u"AI is reading the whole recording and organizing topics…"_s, 0.2},
                                                  {u"Checking timestamps and quotes…"_s, 0.95}}));
        QVERIFY(!m_client->thinkingDisabled());
    }

    // A row lists the replies, whether the error detail is the fixed "no JSON found" text, and the
    // thinking_disabled value expected in each of the three requests.
    void unusableReplies_data()
    {
        QTest::addColumn<Replies>("replies");
        QTest::addColumn<bool>("noJSONFound"); // else the decoder's own reason
        QTest::addColumn<QList<QVariant>>("thinkingDisabled");
        // Three times false: a reply that is unusable but not stopped by the limit is asked for
        // again with thinking left on.
        const QList<QVariant> thinking{false, false, false};
        QTest::newRow("no JSON") << Replies{{completionReply(fixture(u"summary_no_json.txt"_s))}} << true
                                 << thinking;
        QTest::newRow("braces the wrong way round")
            << Replies{{completionReply(fixture(u"summary_reversed_braces.txt"_s))}} << true << thinking;
        QTest::newRow("cut off") << Replies{{completionReply(fixture(u"summary_cut_off.txt"_s))}} << false
                                 << thinking;
        QTest::newRow("not one object")
            << Replies{{completionReply(fixture(u"summary_wrong_shape.txt"_s))}} << false << thinking;
        // A reply cut off at the limit is retried without thinking; the third content failure is the last.
        QTest::newRow("cut off at the limit first")
            << Replies{{tst_summary_service_detail::cutOff(),
                                   completionReply(fixture(u"summary_no_json.txt"_s))}}
            << true << QList<QVariant>{false, true, true};
    }
    void unusableReplies()
    {
        QFETCH(Replies, replies);
        QFETCH(bool, noJSONFound);
        QFETCH(QList<QVariant>, thinkingDisabled);
        answer(replies.list);
        const SummaryResult result = summarize(tst_summary_service_detail::lines(3));
        QVERIFY(!result.value);
        QVERIFY(result.value.error().isLLMError(LLMError::Kind::invalidJSON));
        const QString detail = result.value.error().llmFailure()->llmError()->detail();
        // Compared in both directions, so the rows with false must give some other reason, which
        // the next check requires to be non-empty.
        QCOMPARE(detail == u"no JSON found"_s, noJSONFound);
        QVERIFY(!detail.isEmpty());
        // The first try runs at 0.2 and both repeats at 0. Three entries also show that there is
        // no fourth request.
        QCOMPARE(sent(u"temperature"_s), (QList<QVariant>{0.2, 0, 0}));
        QCOMPARE(sent(u"thinking_disabled"_s), thinkingDisabled);
        // Thinking is switched off for the repeated requests alone. The client must not remember
        // it, or later calls would lose it too.
        QVERIFY(!m_client->thinkingDisabled());
        QCOMPARE(m_progress.size(), 1); // never reached the reconciliation
    }

    void cutOffReplyRetriedWithoutThinking()
    {
        // One cut-off reply and one good one: the second request succeeds, so the transcript is
        // not split into halves.
        answer({tst_summary_service_detail::cutOff(), tst_summary_service_detail::summaryReply(u"ok"_s)});
        const SummaryResult result = summarize(tst_summary_service_detail::lines(3));
        QCOMPARE(result.value.value().overview, u"ok"_s);
        QCOMPARE(sent(u"temperature"_s), (QList<QVariant>{0.2, 0}));
        QCOMPARE(sent(u"thinking_disabled"_s), (QList<QVariant>{false, true}));
        QVERIFY(!m_client->thinkingDisabled());
    }

    void jsonModeRefused()
    {
        // The 400 reply leads to the same request without JSON mode, still at 0.2, so it does not
        // count as a content failure. The reply without JSON does count, and the third request
        // goes out at 0.
        answer({FakeResponse::json(400, QJsonObject{{u"error"_s, u"response_format unsupported"_s}}),
                completionReply(fixture(u"summary_no_json.txt"_s)), tst_summary_service_detail::summaryReply(u"ok"_s)});
        QVERIFY(summarize(tst_summary_service_detail::lines(3)).value);
        QCOMPARE(sent(u"json_mode"_s), (QList<QVariant>{true, false, false}));
        QCOMPARE(sent(u"temperature"_s), (QList<QVariant>{0.2, 0.2, 0}));
        // In contrast to the thinking switch, this is remembered by the client, so later requests
        // do not run into the same refusal.
        QVERIFY(!m_client->supportsJSONMode());
    }

    void networkFailures_data()
    {
        QTest::addColumn<Replies>("replies");
        QTest::addColumn<QList<int>>("gaps");
        QTest::addColumn<bool>("succeeds");
        const FakeResponse drop = FakeResponse::dropped();
        // Four numbers stand for four requests: the first try at once and three repeats with
        // growing waits. After the last one the network error is returned.
        QTest::newRow("retried three times") << Replies{{drop}} << QList<int>{0, 5, 15, 30} << false;
        QTest::newRow("back after two") << Replies{{drop, drop, tst_summary_service_detail::summaryReply(u"ok"_s)}}
                                        << QList<int>{0, 5, 15} << true;
    }
    void networkFailures()
    {
        QFETCH(Replies, replies);
        QFETCH(QList<int>, gaps);
        QFETCH(bool, succeeds);
        // The route and the test share the script: the server side notes the time of each request,
        // and the times are read once the call has ended.
        auto script = std::make_shared<ClockScript>(*m_clock, replies.list);
        routeScript(*m_server, "POST", tst_summary_service_detail::kJobs, script);
        // Taken before the call, so the first gap is measured from here and not from whatever
        // value the clock began with.
        const Milliseconds start = m_clock->monotonicNow();
        const SummaryResult result = summarize(tst_summary_service_detail::lines(3));
        QCOMPARE(gapsInSeconds(script->times(), start), gaps);
        QCOMPARE(result.value.has_value(), succeeds);
        if (!succeeds) {
            QVERIFY(result.value.error().chatError());
            QCOMPARE(*result.value.error().chatError(), ChatService::ChatError::network());
        }
    }

    // A reply with status 500 came over a working connection, so it is not repeated as a dropped
    // connection would be. One recorded request proves it.
    void serverErrorEndsAtOnce()
    {
        answer({FakeResponse::json(500, QJsonObject{{u"message"_s, u"boom"_s}})});
        const SummaryResult result = summarize(tst_summary_service_detail::lines(3));
        QVERIFY(result.value.error().isLLMError(LLMError::Kind::http));
        QCOMPARE(result.value.error().llmFailure()->llmError()->status(), 500);
        QCOMPARE(sentBodies().size(), 1);
    }

    // Each row pairs the kind of failure with Qt's error code, since neither alone settles both
    // the chat error and whether to retry. The enums travel as int and are compared or cast back
    // in the test.
    void networkErrorTexts_data()
    {
        using Kind = LLMFailure::NetworkKind;
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("chatError");
        QTest::addColumn<bool>("retryable");
        using Error = ChatService::ChatError::Kind;
        QTest::newRow("no network") << int(Kind::offline) << int(QNetworkReply::TemporaryNetworkFailureError)
                                    << int(Error::offline) << true;
        QTest::newRow("session failed") << int(Kind::offline) << int(QNetworkReply::NetworkSessionFailedError)
                                        << int(Error::offline) << true;
        QTest::newRow("time-out") << int(Kind::timedOut) << int(QNetworkReply::TimeoutError) << int(Error::timeout)
                                  << true;
        // The same Qt code appears again in the "cancelled" row. The kind tells them apart: a
        // time-out is retried, a cancellation is not.
        QTest::newRow("transfer time-out") << int(Kind::timedOut) << int(QNetworkReply::OperationCanceledError)
                                           << int(Error::timeout) << true;
        // The kind is offline, as in the first row, but the code says that a host could not be
        // reached, so the general network error is reported.
        QTest::newRow("refused") << int(Kind::offline) << int(QNetworkReply::ConnectionRefusedError)
                                 << int(Error::network) << true;
        QTest::newRow("unknown host") << int(Kind::offline) << int(QNetworkReply::HostNotFoundError)
                                      << int(Error::network) << true;
        QTest::newRow("connection lost") << int(Kind::other) << int(QNetworkReply::RemoteHostClosedError)
                                         << int(Error::network) << true;
        QTest::newRow("handshake") << int(Kind::other) << int(QNetworkReply::SslHandshakeFailedError)
                                   << int(Error::network) << true;
        // Shares its kind with "connection lost" and "handshake" but is not retried, so here the
        // code decides.
        QTest::newRow("proxy") << int(Kind::other) << int(QNetworkReply::ProxyConnectionRefusedError)
                               << int(Error::network) << false;
        QTest::newRow("cancelled") << int(Kind::cancelled) << int(QNetworkReply::OperationCanceledError)
                                   << int(Error::network) << false;
    }
    void networkErrorTexts()
    {
        QFETCH(int, kind);
        QFETCH(int, code);
        QFETCH(int, chatError);
        QFETCH(bool, retryable);
        const LLMFailure failure = LLMFailure::network(LLMFailure::NetworkKind(kind), code, u"x"_s);
        QCOMPARE(int(ChatService::chatError(failure).kind()), chatError);
        QCOMPARE(SummaryService::isRetryableNetworkError(failure), retryable);
        QVERIFY(!ChatService::chatError(failure).description().isEmpty());
    }

    void longTranscriptInParts()
    {
        using namespace tst_summary_service_detail;
        // Lines cost 10 + 40; a budget of 100 puts two in a part.
        answer({summaryReply(u"A"_s), summaryReply(u"B"_s), summaryReply(u"merged"_s)});
        // A line is 33 characters long with its prefix, so three of them exceed the single-pass
        // limit of 40. Two lines at 50 fill the budget of 100 exactly, and the third goes into
        // part 2.
        const SummaryResult result = summarize(lines(3), 40, 100);
        QCOMPARE(result.value.value().overview, u"merged"_s);
        QCOMPARE(sent(u"phase"_s), (QList<QVariant>{u"part"_s, u"part"_s, u"merge"_s}));
        QCOMPARE(sent(u"partInfo"_s).mid(0, 2),
                 (QList<QVariant>{u"This is part 1 of 2 of a longer session. Summarize only this part."_s,
                                  u"This is part 2 of 2 of a longer session. Summarize only this part."_s}));
        // Part 2 goes on with #2 and does not restart at #0. Its sources are therefore positions
        // in the whole transcript and need no shifting when the parts are merged.
        QVERIFY(sent(u"transcript"_s)[1].toString().startsWith(u"[#2 "_s));
        const QJsonObject merge = sentBodies()[2];
        // The merge request works from the partial summaries alone, so the transcript and the
        // title are empty, while hasTimestamps still describes the recording.
        QCOMPARE(merge.value(u"transcript"_s).toString(), QString());
        QCOMPARE(merge.value(u"title"_s).toString(), QString());
        QCOMPARE(merge.value(u"hasTimestamps"_s).toBool(), true);
        const QString partials = merge.value(u"partialSummaries"_s).toString();
        QVERIFY(partials.startsWith(u"PART 1:\n{\"basicInfo\""_s));
        QVERIFY(partials.contains(u"}\n\nPART 2:\n{"_s));
        QCOMPARE(m_progress, (QList<ProgressStep>{{u"Long recording, analyzing part 1 of 2…"_s, 0.1},
                                                  {u"Long recording, analyzing part 2 of 2…"_s, 0.45},
                                                  {u"Merging the parts together…"_s, 0.85},
                                                  {u"Checking timestamps and quotes…"_s, 0.95}}));
    }

    void cutOffSingleRequestFallsBackToHalves()
    {
        using namespace tst_summary_service_detail;
        // The full request is cut off twice, with and without thinking, which leads to the split.
        // The halves succeed, and then both tries at the merge are cut off.
        answer({cutOff(), cutOff(), summaryReply(u"A"_s), summaryReply(u"B"_s), cutOff(), cutOff()});
        const SummaryResult result = summarize(lines(5));
        // The merge was cut off too: the parts are merged here.
        QCOMPARE(result.value.value().overview, u"A\n\nB"_s);
        QCOMPARE(sent(u"phase"_s),
                 (QList<QVariant>{u"full"_s, u"full"_s, u"part"_s, u"part"_s, u"merge"_s, u"merge"_s}));
        QCOMPARE(sent(u"transcript"_s)[2].toString().count(u'\n'), 1); // 2 of 5 lines
        // The fraction falls from 0.2 back to 0.1 when the call switches to parts, so whoever
        // displays it cannot count on it rising.
        QCOMPARE(m_progress, (QList<ProgressStep>{{u"AI is reading the whole recording and organizing topics…"_s, 0.2},
                                                  {u"Long recording, analyzing part 1 of 2…"_s, 0.1},
                                                  {u"Long recording, analyzing part 2 of 2…"_s, 0.45},
                                                  {u"Merging the parts together…"_s, 0.85},
                                                  {u"Checking timestamps and quotes…"_s, 0.95}}));
        QVERIFY(!m_client->thinkingDisabled());
    }

    // A part that was cut off twice is halved from 16 lines upwards. With 15 or fewer the error is
    // returned.
    void cutOffParts_data()
    {
        QTest::addColumn<int>("lineCount");
        QTest::addColumn<bool>("split");
        QTest::newRow("one line") << 1 << false;
        QTest::newRow("15 lines") << 15 << false;
        QTest::newRow("16 lines") << 16 << true;
    }
    void cutOffParts()
    {
        using namespace tst_summary_service_detail;
        QFETCH(int, lineCount);
        QFETCH(bool, split);
        // One part holding every line, cut off twice.
        answer({cutOff(), cutOff(), summaryReply(u"A"_s), summaryReply(u"B"_s), summaryReply(u"merged"_s)});
        // The limit of 1 forces the path for parts, and the chunk size of 100000 keeps even 16
        // lines, at 50 each, in a single part.
        const SummaryResult result = summarize(lines(lineCount), 1, 100000);
        if (!split) {
            QVERIFY(result.value.error().isLLMError(LLMError::Kind::truncated));
            // The two requests are the first try and the repeat without thinking. The replies left
            // in the queue are not asked for.
            QCOMPARE(sentBodies().size(), 2);
            return;
        }
        QCOMPARE(result.value.value().overview, u"merged"_s);
        const QList<QVariant> partInfo = sent(u"partInfo"_s);
        // Two cut-off tries, two halves and one merge make five requests.
        QCOMPARE(partInfo.size(), 5);
        // The halves keep the label of the part they came from, so they are still announced as
        // part 1 of 1. The fifth value belongs to the merge and is not checked.
        for (int i = 0; i < 4; ++i)
            QCOMPARE(partInfo[i].toString(), u"This is part 1 of 1 of a longer session. Summarize only this part."_s);
        QCOMPARE(sent(u"transcript"_s)[2].toString().count(u'\n'), 7); // 8 lines
        // The second half begins at position 8 and keeps its number in the whole transcript.
        QVERIFY(sent(u"transcript"_s)[3].toString().startsWith(u"[#8 "_s));
    }

    // A transcript over the single-pass limit can still fit in one part. Its summary is then used
    // directly, without a merge request, and progress still ends with the check at 0.95.
    void onePartNeedsNoMerge()
    {
        answer({tst_summary_service_detail::summaryReply(u"only"_s)});
        const SummaryResult result = summarize(tst_summary_service_detail::lines(3), 1, 100000);
        QCOMPARE(result.value.value().overview, u"only"_s);
        QCOMPARE(sent(u"phase"_s), QList<QVariant>{u"part"_s});
        QCOMPARE(m_progress.last().fraction, 0.95);
    }

    // The limit is inclusive: exactly 150000 characters go out in one request, and one more
    // character switches to parts.
    void singlePassLimit_data()
    {
        QTest::addColumn<int>("extra");
        QTest::addColumn<QString>("phase");
        QTest::newRow("150000") << 0 << u"full"_s;
        QTest::newRow("150001") << 1 << u"part"_s;
    }
    void singlePassLimit()
    {
        QFETCH(int, extra);
        QFETCH(QString, phase);
        // "[#0] " and 149995 characters, a flag among them counting once.
        QList<TranscriptSegment> segments = tst_summary_service_detail::lines(1, 149995 - 1 + extra, false);
        // The prefix counts 5, the flag 1 and the letters 149994, together 150000. Counted in code
        // units the flag would be 4, and the first row would already be over the limit.
        segments[0].text.prepend(u"\U0001F1E8\U0001F1F3"_s);
        answer({tst_summary_service_detail::summaryReply(u"ok"_s)});
        // In the second row the line is also longer than the chunk size, so it forms one part by
        // itself and no merge follows.
        QVERIFY(summarize(segments).value);
        QCOMPARE(sent(u"phase"_s), QList<QVariant>{phase});
    }

    // The guard refuses the input before the first progress step and before anything is sent, so
    // the queued reply stays unused.
    void refusedByTheUsageGuard()
    {
        answer({tst_summary_service_detail::summaryReply(u"ok"_s)});
        const SummaryResult result = summarize(tst_summary_service_detail::lines(1, 900000));
        QVERIFY(result.value.error().limit());
        QCOMPARE(result.value.error().limit()->kind(), AIUsageGuard::Limit::Kind::inputTooLarge);
        QVERIFY(m_server->requests().isEmpty());
        QVERIFY(m_progress.isEmpty());
    }

    void cancelled()
    {
        answer({tst_summary_service_detail::summaryReply(u"ok"_s)});
        CancelToken before;
        // A token cancelled beforehand must end the call without sending a request.
        before.cancel();
        QVERIFY(summarize(tst_summary_service_detail::lines(3), 150000, 80000, before).value.error().isCancelled());
        QVERIFY(m_server->requests().isEmpty());

        // Cancelled while the request is out: the request is cut short and the call ends as cancelled, not as a
        // network failure.
        CancelToken during;
        // The handler holds a copy of the token, and cancelling the copy has to reach the one
        // given to summarize(). The delay of 200 ms holds the reply back so that the cancellation
        // comes first.
        m_server->route("POST", tst_summary_service_detail::kJobs, [during](const RecordedRequest &) {
            during.cancel();
            return tst_summary_service_detail::summaryReply(u"late"_s).withDelay(200ms);
        });
        QVERIFY(summarize(tst_summary_service_detail::lines(3), 150000, 80000, during).value.error().isCancelled());
        // One request shows that the aborted one was not taken for a lost connection and sent
        // again.
        QCOMPARE(m_server->requests().size(), 1);
    }
};


PELKO_TEST(SummaryServiceTest)

#include "tst_summary_service.moc"
