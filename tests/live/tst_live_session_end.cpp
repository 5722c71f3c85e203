// Closing live sessions against the fake server: the ordinary end with its closing segments, retry and queue; the
// blocking end at quit; and the launch check of sessions a quit or crash left open.
#include "core/stored_json.h"
#include "live/relay/handoff_pending.h"
#include "live_relay_fixture.h"
#include "support/test_registry.h"

#include <QJsonArray>

using namespace pelko;
using namespace pelko::test;
using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;
using Phase = LiveRecorder::Phase;

// Each test puts the relay and recorder into a state by hand, triggers one way of ending a
// session, and compares what the fake server received with what stays stored. The ordinary end
// goes through finishSession, the quit through endOnQuit, and leftovers through
// checkParkedSessions. Two stores tie these together: the own-session entry per recording and the
// queue of pending ends. Where the server's answer matters, routes are set before the trigger.
// Settle then delivers the work without passing the waits, and run moves the clock over them.
class LiveSessionEndTest : public QObject
{
    Q_OBJECT

    LiveRelayFixture f;

    // A recording relayed through session S1 whose own-session entry is stored.
    MeetingProject *relayed()
    {
        MeetingProject *project = f.addProject(u"Lecture"_s);
        f.recorder->setProject(project);
        f.recorder->setPhase(Phase::recording);
        f.relay->bindRecording(project->id());
        f.relay->setSessionID(u"S1"_s);
        // The stored entry is separate from the id the relay holds, and the tests watch the two
        // part: endOnQuit clears the relay's id but leaves this entry, while finishSession keeps
        // it until the attempts at the end are over.
        LiveRelay::rememberOwnSession(project->id(), u"S1"_s);
        return project;
    }

    // A body that is not a JSON object reads as an empty object, so a malformed request shows up
    // as a failed comparison.
    QJsonObject body(const RecordedRequest &request) const { return request.json().toObject(); }
    QStringList endpoints() const
    {
        QStringList paths;
        // The leading slash makes field 0 empty, so in "/v1/live/sessions/S1/end" the id "S1" is
        // field 4 and everything from field 5 on is "end". A shorter path adds an empty string, so
        // an unexpected request still changes the compared list.
        for (const RecordedRequest &request : f.server->requests())
            paths.append(request.path.section(u'/', 5));
        return paths;
    }

    // Nests the code the way the server reports errors: refusal("bad") gives
    // {"error":{"code":"bad"}}. The HTTP status comes separately from the row that uses it.
    static QJsonObject refusal(const QString &code)
    {
        return QJsonObject{{u"error"_s, QJsonObject{{u"code"_s, code}}}};
    }

private Q_SLOTS:
    // Qt Test runs this before each data row too, not just once per test function, so rows do not
    // build on each other.
    void init() { f.setUp(); }
    void cleanup() { f.tearDown(); }

    // The elapsed time goes with the end only while the recorder still holds the recording.
    void elapsedOnlyWhileTheRecorderHoldsTheRecording_data()
    {
        QTest::addColumn<bool>("holds");
        QTest::newRow("recorder holds it") << true;
        QTest::newRow("recorder reset") << false;
    }
    void elapsedOnlyWhileTheRecorderHoldsTheRecording()
    {
        QFETCH(bool, holds);
        relayed();
        f.acceptUploads();
        // The end reports time within the session, not the recording: 7.5 s recorded minus the
        // base of 2.0 s gives the 5500 ms expected below.
        f.relay->sessionBase = 2.0;
        f.recorder->seconds = 7.5;
        // Only the recorder lets go here. The relay keeps its session id and bound recording, so
        // the end must still be sent, just without a time.
        if (!holds)
            f.recorder->setProject(nullptr);
        f.relay->finishSession(u"S1"_s);
        // Checked before settle: the relay gives up the session at once and does not wait for the
        // server's answer.
        QCOMPARE(f.relay->sessionID(), std::nullopt);
        f.settle();
        QCOMPARE(endpoints(), QStringList{u"end"_s});
        QJsonObject expected{{u"device_id"_s, LiveAPI::liveDeviceID()}};
        if (holds)
            expected.insert(u"elapsed_ms"_s, 5500);
        // Comparing the whole body proves that elapsed_ms is absent after a reset, rather than
        // sent as zero.
        QCOMPARE(body(f.server->requests().last()), expected);
    }

    // An interim text the server still shows and no line replaces is cleared before the end; a line that took
    // its id, or no interim text at all, sends no segments request.
    void closingSegmentsBeforeTheEnd_data()
    {
        QTest::addColumn<QString>("pushedVolatile");
        QTest::addColumn<bool>("lineTookTheId");
        QTest::addColumn<bool>("closes");
        QTest::newRow("interim left on the server") << u"half a sentence"_s << false << true;
        QTest::newRow("a final line took its id") << u"half a sentence"_s << true << false;
        QTest::newRow("nothing shown") << QString() << false << false;
    }
    void closingSegmentsBeforeTheEnd()
    {
        QFETCH(QString, pushedVolatile);
        QFETCH(bool, lineTookTheId);
        QFETCH(bool, closes);
        relayed();
        f.acceptUploads();
        TranscriptSegment line;
        line.id = 0;
        line.text = u"Said before"_s;
        f.relay->lastSegments = {line};
        f.relay->pushed.insert(u"s0"_s, 1);
        f.relay->lastStatus = u"paused"_s;
        // The line with id 0 is "s0" on the server. An interim text pushed under "s0" has been
        // replaced by that line, while one under "s1" has no line to replace it and would stay
        // visible.
        f.relay->pushedInterimID = lineTookTheId ? u"s0"_s : u"s1"_s;
        f.relay->pushedVolatile = pushedVolatile;
        // The pushed hash of s0 is not the line's, so the line itself goes again: keep it out of the way.
        f.relay->seededCount = 1;
        f.relay->finishSession(u"S1"_s);
        f.settle();
        if (!closes) {
            QCOMPARE(endpoints(), QStringList{u"end"_s});
            return;
        }
        // The order counts: the clearing has to arrive while the session is still open, so the end
        // goes second.
        QCOMPARE(endpoints(), (QStringList{u"segments"_s, u"end"_s}));
        const QJsonObject segments = body(f.server->requests().first());
        QCOMPARE(segments.value(u"status"_s), u"paused"_s);
        // The clearing reuses the id "s1" with an empty, non-final text, so no new line appears in
        // the transcript. The exact array also proves that the seeded "s0" is not sent again.
        QCOMPARE(segments.value(u"segments"_s),
                 (QJsonArray{QJsonObject{{u"id"_s, u"s1"_s}, {u"text"_s, QString()}, {u"final"_s, false}}}));
        // The relay's own note of the shown text is emptied too, in step with what the server now
        // shows.
        QVERIFY(f.relay->pushedVolatile.isEmpty());
    }

    // Gone codes end at once; "taken over" marks the recording; other failures are tried again 2 s later and
    // then queued with the elapsed time. The own-session entry goes in every case.
    void endOutcomes_data()
    {
        QTest::addColumn<FakeResponse>("answer");
        QTest::addColumn<int>("attempts");
        QTest::addColumn<bool>("queued");
        QTest::addColumn<QString>("status");
        QJsonObject ended = LiveRelayFixture::session(u"S1"_s);
        ended.insert(u"status"_s, u"ended"_s);
        // Copied after the status was set, so it is also "ended". The later insert changes this
        // copy only, and the "ended" row stays without an end_reason.
        QJsonObject takenOver = ended;
        takenOver.insert(u"end_reason"_s, u"taken_over"_s);
        QTest::newRow("ended") << FakeResponse::json(200, ended) << 1 << false << u"recording"_s;
        QTest::newRow("taken over") << FakeResponse::json(200, takenOver) << 1 << false << u"handedOff"_s;
        QTest::newRow("session_ended") << FakeResponse::json(409, refusal(u"session_ended"_s)) << 1 << false
                                       << u"recording"_s;
        // The status alone settles this one; no error code has to be readable in the body.
        QTest::newRow("404 without body") << FakeResponse::text(404, {}) << 1 << false << u"recording"_s;
        QTest::newRow("server busy") << FakeResponse::text(503, {}) << 2 << true << u"recording"_s;
        // A 200 is not enough by itself. Without a readable session in the reply the end counts as
        // unconfirmed and takes the same path as a 503.
        QTest::newRow("unreadable reply") << FakeResponse::text(200, "nope") << 2 << true << u"recording"_s;
        QTest::newRow("other refusal") << FakeResponse::json(400, refusal(u"bad"_s)) << 2 << true << u"recording"_s;
    }
    void endOutcomes()
    {
        QFETCH(FakeResponse, answer);
        QFETCH(int, attempts);
        QFETCH(bool, queued);
        QFETCH(QString, status);
        MeetingProject *project = relayed();
        // A known starting status makes the one change visible: the "taken over" row must turn it
        // into "handedOff", the others must leave it alone.
        project->setStatusRaw(u"recording"_s);
        f.recorder->seconds = 4.0;
        f.server->route("POST", u"/v1/live/sessions/S1/end"_s, answer);
        f.relay->finishSession(u"S1"_s);
        f.settle();
        QCOMPARE(f.sessionRequests(u"S1"_s, u"end"_s).size(), 1);
        // 1900 ms and then 100 ms bracket the retry: at 1.9 s there is still one request, at 2.0 s
        // the second one is out. Rows that finish at once stay at one throughout.
        f.run(1900ms);
        QCOMPARE(f.sessionRequests(u"S1"_s, u"end"_s).size(), 1);
        f.run(100ms);
        QCOMPARE(f.sessionRequests(u"S1"_s, u"end"_s).size(), attempts);
        if (attempts == 2) {
            QCOMPARE(body(f.sessionRequests(u"S1"_s, u"end"_s).last()).value(u"elapsed_ms"_s), 4000);
            // 3.9 s after the second attempt nothing is queued yet, and the own-session entry must
            // still be there. The session is thus on record during the wait, even if the app goes
            // away in the middle of it.
            f.run(3900ms);
            QVERIFY(LiveRelay::pendingEnds().isEmpty());
            QVERIFY(LiveRelay::ownSession(project->id()));
            f.run(100ms);
        }
        // Long enough for a third attempt to show itself; the count must not move.
        f.run(5000ms);
        QCOMPARE(f.sessionRequests(u"S1"_s, u"end"_s).size(), attempts);
        QMap<QString, QString> expectedEnds;
        // The queue is keyed by session id and holds the recording's id and the elapsed
        // milliseconds, parted by a comma. With the recorder at 4.0 s the value ends in ",4000".
        if (queued)
            expectedEnds.insert(u"S1"_s, uuidText(project->id()) + u",4000"_s);
        QCOMPARE(LiveRelay::pendingEnds(), expectedEnds);
        QCOMPARE(LiveRelay::ownSession(project->id()), std::nullopt);
        QCOMPARE(project->statusRaw(), status);
    }

    // At quit with unfinished text: the last lines with status "paused" and the text as a final line, then the
    // end with reason "app_quit"; the own-session entry stays for the next launch.
    void quitSendsTheLastWordsAndTheEnd()
    {
        MeetingProject *project = relayed();
        f.acceptUploads();
        f.recorder->addLine(u"One"_s, 0.0);
        f.recorder->addLine(u"Two"_s, 2.0);
        // "s0" counts as pushed, but with a value that does not match the line. "One" therefore
        // goes again beside "Two" and the unfinished text, which makes the three records checked
        // below.
        f.relay->pushed.insert(u"s0"_s, 0);
        // The blanks and the line break around the text must be gone when it is sent: "  and three
        // \n" becomes "and three".
        f.recorder->interim = u"  and three \n"_s;
        f.recorder->seconds = 5.0;
        f.relay->endOnQuit();
        // There is no settle after endOnQuit. It has to block until its requests are through,
        // because no event loop runs on after a quit.
        QCOMPARE(f.relay->sessionID(), std::nullopt);
        QCOMPARE(endpoints(), (QStringList{u"segments"_s, u"end"_s}));
        const QJsonObject segments = body(f.server->requests().first());
        // The status is "paused" although the recorder is still in its recording phase, and the
        // reason belongs to the end request alone.
        QCOMPARE(segments.value(u"status"_s), u"paused"_s);
        QVERIFY(!segments.contains(u"reason"_s));
        const QJsonArray records = segments.value(u"segments"_s).toArray();
        QCOMPARE(records.size(), 3);
        // The unfinished text becomes a final line under the next free id, "s2" after "s0" and
        // "s1". Its start of 3000 ms lies after the start of "Two" at 2000 ms and before the end
        // at 5000 ms.
        QCOMPARE(records.last(), (QJsonValue(QJsonObject{
                                     {u"id"_s, u"s2"_s}, {u"text"_s, u"and three"_s}, {u"final"_s, true}, {u"start_ms"_s, 3000}})));
        QCOMPARE(body(f.server->requests().last()), (QJsonObject{{u"device_id"_s, LiveAPI::liveDeviceID()},
                                                                 {u"elapsed_ms"_s, 5000},
                                                                 {u"reason"_s, u"app_quit"_s}}));
        QCOMPARE(LiveRelay::ownSession(project->id()), std::optional(u"S1"_s));
        // Nothing needs queueing, since the entry kept above is enough: the launch check asks the
        // server about S1 and drops the entry once the session is reported as ended.
        QVERIFY(LiveRelay::pendingEnds().isEmpty());
    }

    // A server that never answers costs the quit at most the two short waits; without a session nothing goes.
    void quitAgainstASilentServerReturns()
    {
        // This call has to come before relayed(), while the relay holds no session yet; later it
        // would send requests and the count of zero would fail.
        f.relay->endOnQuit();
        QCOMPARE(f.server->requests().size(), 0);
        relayed();
        f.hold("POST", u"/v1/live/sessions/S1/segments"_s);
        f.hold("POST", u"/v1/live/sessions/S1/end"_s);
        // No lines were added, so this text is the only thing the segments request has to carry.
        // Without it the first of the two waits would not be exercised.
        f.recorder->interim = u"unfinished"_s;
        f.relay->endOnQuit();
        // The end goes out even though the segments request was left unanswered, so one silent
        // request does not cost the other its chance.
        QCOMPARE(endpoints(), (QStringList{u"segments"_s, u"end"_s}));
    }

    // The launch check of own sessions, by the recording's state and the server's answers.
    void parkedSessions_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("deleted");
        QTest::addColumn<FakeResponse>("events");
        QTest::addColumn<FakeResponse>("active");
        QTest::addColumn<bool>("kept");
        QTest::addColumn<bool>("endQueued");
        QTest::addColumn<QString>("finalStatus");
        QTest::addColumn<std::optional<QString>>("message");

        QJsonObject ended = LiveRelayFixture::session(u"S1"_s);
        ended.insert(u"status"_s, u"ended"_s);
        QJsonObject takenOver = ended;
        takenOver.insert(u"end_reason"_s, u"taken_over"_s);
        // Wraps a session as the events endpoint answers it, with no segments, so the outcome
        // depends on the session's status and end_reason alone.
        const auto eventsOf = [](const QJsonObject &session) {
            return FakeResponse::json(200, QJsonObject{{u"session"_s, session}, {u"segments"_s, QJsonArray()}, {u"next"_s, 0}});
        };
        // A readable answer without a "session" key means that no device has an active session.
        const FakeResponse noActive = FakeResponse::json(200, QJsonObject{{u"state"_s, u"x"_s}});
        // Fills the events column in the rows whose outcome follows from the recording itself:
        // deleted, completed or already handed off.
        const FakeResponse unused = FakeResponse::text(500, {});
        const std::optional<QString> none;

        QTest::newRow("recording deleted") << u"interrupted"_s << true << unused << noActive << false << false
                                           << QString() << none;
        // The recording is finished but its session may still be open on the server, so the entry
        // is exchanged for a queued end.
        QTest::newRow("completed") << u"completed"_s << false << unused << noActive << false << true
                                   << u"completed"_s << none;
        QTest::newRow("handed off already") << u"handedOff"_s << false << unused << noActive << false << false
                                            << u"handedOff"_s << none;
        // The recording's id does not exist yet when the rows are built, so a marker stands in the
        // active answer and the test swaps in a real session.
        QTest::newRow("taken over, other device named")
            << u"interrupted"_s << false << eventsOf(takenOver) << FakeResponse::json(200, QJsonObject{{u"session"_s, u"@RECORDING@"_s}})
            << false << false << u"handedOff"_s << std::optional(u"iPad"_s);
        // The take-over is known from the events answer, so a failed active request costs only the
        // device's name and the message falls back to "another device".
        QTest::newRow("taken over, active request failed")
            << u"paused"_s << false << eventsOf(takenOver) << FakeResponse::text(503, {}) << false << false
            << u"handedOff"_s << std::optional(u"another device"_s);
        QTest::newRow("ended for another reason") << u"interrupted"_s << false << eventsOf(ended) << noActive << false
                                                  << false << u"interrupted"_s << none;
        QTest::newRow("session still open") << u"interrupted"_s << false << eventsOf(LiveRelayFixture::session(u"S1"_s))
                                            << noActive << true << false << u"interrupted"_s << none;
        QTest::newRow("events refused") << u"interrupted"_s << false << FakeResponse::text(404, {}) << noActive << false
                                        << false << u"interrupted"_s << none;
        // Compare with the 404 above: a refusal settles that the session is gone, while a lost
        // connection says nothing about it, so the entry stays for a later check.
        QTest::newRow("events dropped") << u"interrupted"_s << false << FakeResponse::dropped() << noActive << true
                                        << false << u"interrupted"_s << none;
    }
    void parkedSessions()
    {
        QFETCH(QString, status);
        QFETCH(bool, deleted);
        QFETCH(FakeResponse, events);
        QFETCH(FakeResponse, active);
        QFETCH(bool, kept);
        QFETCH(bool, endQueued);
        QFETCH(QString, finalStatus);
        QFETCH(std::optional<QString>, message);
        MeetingProject *project = f.addProject(u"Left open"_s);
        project->setStatusRaw(status);
        // Copied now, because in the deleted row there is no project left to ask later.
        const QUuid id = project->id();
        QVERIFY(f.library().save());
        if (deleted) {
            f.library().remove(project);
            QVERIFY(f.library().save());
            project = nullptr;
        }
        // Stored after the removal, so if the entry is gone at the end, the check dropped it and
        // not the deletion.
        LiveRelay::rememberOwnSession(id, u"S1"_s);
        if (active.body.contains("@RECORDING@")) {
            // The recording id goes out in lower case, and the check must still recognise it as
            // this recording to name the iPad.
            QJsonObject other = LiveRelayFixture::session(u"S2"_s, uuidText(id).toLower());
            other.insert(u"device_name"_s, u"iPad"_s);
            other.insert(u"this_device"_s, false);
            active = FakeResponse::json(200, QJsonObject{{u"session"_s, other}, {u"state"_s, u"x"_s}});
        }
        f.server->route("GET", u"/v1/live/active"_s, active);
        f.server->route("GET", u"/v1/live/sessions/S1/events"_s, events);

        f.relay->checkParkedSessions();
        f.settle();
        // The time is noted even when a request was refused or dropped.
        // parkedCheckSignedOutOrEmpty shows the cases where it is not.
        QCOMPARE(f.relay->lastParkedCheck, f.clock->now());
        QCOMPARE(LiveRelay::ownSession(id).has_value(), kept);
        QCOMPARE(LiveRelay::pendingEnds().contains(u"S1"_s), endQueued);
        // An end queued by the launch check carries -1 where finishSession stores the elapsed
        // milliseconds.
        if (endQueued)
            QCOMPARE(LiveRelay::pendingEnds().value(u"S1"_s), uuidText(id) + u",-1"_s);
        if (!project)
            return;
        QCOMPARE(project->statusRaw(), finalStatus);
        // Only rows in which the check itself made the hand-off; the recording that was
        // "handedOff" from the start gets no new message.
        if (finalStatus == u"handedOff"_s && status != u"handedOff"_s) {
            QCOMPARE(project->statusMessage(), message);
            QVERIFY(HandoffPending::snap(id));
            // One events request is enough to learn of the take-over. The other device's name
            // comes from the active request.
            const QList<RecordedRequest> asked = f.server->requests("GET", u"/v1/live/sessions/S1/events"_s);
            QCOMPARE(asked.size(), 1);
            QCOMPARE(asked.first().query.queryItemValue(u"after"_s), u"999999999"_s);
            QCOMPARE(asked.first().query.queryItemValue(u"wait"_s), u"0"_s);
        }
    }

    // A session in use here is skipped; paused without a relayed session it is checked, and a take-over drops
    // the recorder's pending resume.
    void parkedSessionInUseHere_data()
    {
        QTest::addColumn<Phase>("phase");
        QTest::addColumn<bool>("relayHasSession");
        QTest::addColumn<bool>("checked");
        QTest::newRow("recording") << Phase::recording << false << false;
        QTest::newRow("stopping") << Phase::stopping << false << false;
        QTest::newRow("paused with a session") << Phase::paused << true << false;
        QTest::newRow("paused without one") << Phase::paused << false << true;
    }
    void parkedSessionInUseHere()
    {
        QFETCH(Phase, phase);
        QFETCH(bool, relayHasSession);
        QFETCH(bool, checked);
        MeetingProject *project = f.addProject(u"Here"_s);
        project->setStatusRaw(u"paused"_s);
        LiveRelay::rememberOwnSession(project->id(), u"S1"_s);
        f.recorder->setProject(project);
        f.recorder->setPhase(phase);
        // The relay holds S9 while S1 is the parked one, so a paused recording is skipped even
        // when the relayed session is a different one.
        if (relayHasSession)
            f.relay->setSessionID(u"S9"_s);
        QJsonObject takenOver = LiveRelayFixture::session(u"S1"_s);
        takenOver.insert(u"status"_s, u"ended"_s);
        takenOver.insert(u"end_reason"_s, u"taken_over"_s);
        // The hand-off must go through without the other device's name, so this failure may not
        // hold it back.
        f.server->route("GET", u"/v1/live/active"_s, FakeResponse::text(503, {}));
        f.server->route("GET", u"/v1/live/sessions/S1/events"_s,
                        FakeResponse::json(200, QJsonObject{{u"session"_s, takenOver}, {u"segments"_s, QJsonArray()}, {u"next"_s, 0}}));
        f.relay->checkParkedSessions();
        f.settle();
        // In the skipped rows the server would report a take-over, but it must not even be asked,
        // and the recording stays "paused".
        QCOMPARE(f.server->requests("GET", u"/v1/live/sessions/S1/events"_s).size(), checked ? 1 : 0);
        QCOMPARE(f.recorder->droppedResumes, checked ? 1 : 0);
        QCOMPARE(project->statusRaw(), checked ? u"handedOff"_s : u"paused"_s);
    }

    // Signed out, or with nothing parked, the check sends nothing and leaves the time of the last check, so the
    // maintenance asks again.
    void parkedCheckSignedOutOrEmpty()
    {
        f.relay->checkParkedSessions();
        f.settle();
        // Now something is parked, so being signed out is the only reason left for the check to
        // stop.
        LiveRelay::rememberOwnSession(QUuid::createUuid(), u"S1"_s);
        LiveRelayFixture::signOut();
        f.relay->checkParkedSessions();
        f.settle();
        QCOMPARE(f.server->requests().size(), 0);
        // One comparison covers both calls: if either had noted its time, the value would have
        // moved off distantPast.
        QCOMPARE(f.relay->lastParkedCheck, Date::distantPast());
    }
};

PELKO_TEST(LiveSessionEndTest)
#include "tst_live_session_end.moc"
