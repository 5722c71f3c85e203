// What the relay does when its session ends behind its back (start over, follow the device that continued the
// recording and stop it here, or detach with a notice), the course kept in step both ways, the check of our
// session when another device's shows up, and the recorder's pause and stop hooks.
#include "core/stored_json.h"
#include "live_relay_fixture.h"
#include "support/test_registry.h"

#include <QJsonArray>
#include <QSignalSpy>

using namespace pelko;
using namespace pelko::test;
using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;
using Phase = LiveRecorder::Phase;

// The tests put the relay into a state by hand, mostly with recordWithSession(), call one of its
// entry points and, where requests are involved, let them finish with f.settle() or f.run(). What
// the relay decided is read from its own fields, the snackbar, the stops noted by the fixture's
// recorder and the requests that reached the server. A stop with a device is a hand-off, one
// without is a plain stop.
class LiveNoticesTest : public QObject
{
    Q_OBJECT

    LiveRelayFixture f;
    // Filled by recordWithSession(). Qt runs all test functions on one object, so the pointer
    // means nothing in a test that has not called it; such tests use a local recording instead.
    MeetingProject *project = nullptr;

    // Brings about a registered session without a request: the recorder has a project and a phase,
    // the relay is bound to it and holds S1. The remembered own session is kept per recording,
    // apart from the relay's session id, so both have to be set to look like a real registration.
    void recordWithSession(Phase phase = Phase::recording)
    {
        project = f.addProject(u"Lecture"_s);
        f.recorder->setProject(project);
        f.recorder->setPhase(phase);
        f.relay->bindRecording(project->id());
        f.relay->setSessionID(u"S1"_s);
        LiveRelay::rememberOwnSession(project->id(), u"S1"_s);
    }
    static QString toast()
    {
        return SnackbarCenter::shared().current().value_or(SnackbarCenter::Item()).message;
    }
    // An empty reason leaves end_reason out altogether, which stands for a session that ended
    // without telling why.
    static QJsonObject ended(const QString &reason)
    {
        QJsonObject session = LiveRelayFixture::session(u"S1"_s);
        session.insert(u"status"_s, u"ended"_s);
        if (!reason.isEmpty())
            session.insert(u"end_reason"_s, reason);
        return session;
    }
    // The result is session S2 on a device other than this one; recording is the id of the
    // recording it claims to carry on. Some tests pass that id in lower case, since it must match
    // the local recording whatever its case.
    LiveSession otherDevice(const QString &name, const QString &recording) const
    {
        QJsonObject json = LiveRelayFixture::session(u"S2"_s, recording);
        json.insert(u"device_name"_s, name);
        json.insert(u"this_device"_s, false);
        return *LiveSession::fromJson(json);
    }
    static const QString &tooShort()
    {
        static const QString text = u"The recording was too short, so no AI summary was made. The transcript is in the Transcript tab."_s;
        return text;
    }

private Q_SLOTS:
    void init()
    {
        f.setUp();
        // A notice that is already up. As long as toast() still reads "earlier", the relay has
        // shown nothing of its own, which an empty snackbar could not tell from a notice that has
        // gone again.
        SnackbarCenter::shared().show(u"earlier"_s, {}, 600.0);
    }
    void cleanup() { f.tearDown(); }

    // A heartbeat reply "ended" for a timeout while recording starts over quietly: a new session 2 s later.
    void timeoutWhileRecordingStartsOver()
    {
        MeetingProject *lecture = f.addProject(u"Lecture"_s);
        f.server->routeSequence("POST", u"/v1/live/sessions"_s,
                                {FakeResponse::json(200, LiveRelayFixture::session(u"S1"_s, uuidText(lecture->id()))),
                                 FakeResponse::json(200, LiveRelayFixture::session(u"S2"_s, uuidText(lecture->id())))});
        f.acceptUploads();
        f.server->route("POST", u"/v1/live/sessions/S1/heartbeat"_s, FakeResponse::json(200, ended(u"timeout"_s)));
        f.recorder->setProject(lecture);
        f.recorder->setPhase(Phase::recording);
        f.relay->start();
        // By 10.5 s one heartbeat has been answered with the ended session, and the 2 s wait for
        // the new one is not over yet.
        f.run(10500ms);
        QCOMPARE(f.sessionRequests(u"S1"_s, u"heartbeat"_s).size(), 1);
        QCOMPARE(f.relay->sessionID(), std::nullopt);
        // Staying attached is what lets the relay register again; a detached one would keep the
        // recording local.
        QVERIFY(!f.relay->detached());
        QCOMPARE(toast(), u"earlier"_s);
        QCOMPARE(f.registrations().size(), 1);
        f.run(2000ms);
        QCOMPARE(f.registrations().size(), 2);
        QCOMPARE(f.relay->sessionID(), std::optional(u"S2"_s));
    }

    // The decision by code and end reason, with the reply of the active-session lookup where one is made.
    void lostSessionDecisions_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<Phase>("phase");
        QTest::addColumn<QJsonObject>("active");
        QTest::addColumn<bool>("detached");
        QTest::addColumn<QString>("toast");
        QTest::addColumn<int>("stops");
        const QJsonObject nobody{{u"state"_s, u"x"_s}};
        QJsonObject ipad = LiveRelayFixture::session(u"S2"_s);
        ipad.insert(u"device_name"_s, u"iPad"_s);
        ipad.insert(u"this_device"_s, false);
        const QJsonObject ipadActive{{u"session"_s, ipad}, {u"state"_s, u"x"_s}};
        const QString disconnected = u"Disconnected from your devices. Recording kept here."_s;

        // The same timeout starts over quietly while recording. Here the recorder is already
        // stopping, so a new session would have nothing to carry, and the relay detaches with a
        // notice.
        QTest::newRow("timeout, recording no longer active")
            << u"session_ended"_s << u"timeout"_s << Phase::stopping << nobody << true << disconnected << 0;
        // With no reason the lookup decides: nobody there means a quiet detach, another device
        // means a hand-off as in the next row.
        QTest::newRow("ended, no reason, nobody else") << u"session_ended"_s << QString() << Phase::recording << nobody
                                                       << true << u"earlier"_s << 0;
        QTest::newRow("ended, no reason, another device records")
            << u"session_ended"_s << QString() << Phase::recording << ipadActive << true
            << u"Recording continued on iPad"_s << 1;
        // The reason taken_over is enough for a hand-off. When the lookup finds nobody, just the
        // name is missing and the notice speaks of another device.
        QTest::newRow("taken over, nobody seen") << u"session_ended"_s << u"taken_over"_s << Phase::recording << nobody
                                                 << true << u"Recording continued on another device"_s << 1;
        // The iPad is active here as well, but a reason such as admin is not treated as a
        // hand-off: the recording goes on and just the connection ends.
        QTest::newRow("ended for another reason") << u"session_ended"_s << u"admin"_s << Phase::recording << ipadActive
                                                  << true << disconnected << 0;
        QTest::newRow("not the recording device") << u"not_recording_device"_s << QString() << Phase::recording
                                                  << nobody << true << disconnected << 0;
        // A paused recording still counts as active, so the relay stays attached and can register
        // again. With a finished one, in the next row, it detaches without a word.
        QTest::newRow("not found while recording") << u"not_found"_s << QString() << Phase::paused << nobody << false
                                                   << u"earlier"_s << 0;
        QTest::newRow("not found, nothing recorded") << u"http_404"_s << QString() << Phase::finished << nobody << true
                                                     << u"earlier"_s << 0;
    }
    void lostSessionDecisions()
    {
        QFETCH(QString, code);
        QFETCH(QString, reason);
        QFETCH(Phase, phase);
        QFETCH(QJsonObject, active);
        QFETCH(bool, detached);
        QFETCH(QString, toast);
        QFETCH(int, stops);
        recordWithSession(phase);
        f.server->route("GET", u"/v1/live/active"_s, FakeResponse::json(200, active));
        f.relay->sessionLost(code, LiveSession::fromJson(ended(reason)));
        f.settle();
        QCOMPARE(f.relay->sessionID(), std::nullopt);
        QCOMPARE(f.relay->detached(), detached);
        QCOMPARE(LiveNoticesTest::toast(), toast);
        QCOMPARE(f.recorder->stops.size(), stops);
        if (stops)
            QVERIFY(f.recorder->stops.first().device);
    }

    // While the recorder is already stopping, the device goes to the pending hand-offs and nothing is shown;
    // with nothing recorded the relay only detaches and forgets the own session.
    void handoffWhileStoppingOrIdle()
    {
        recordWithSession(Phase::stopping);
        // The recorder is already on its way to the end, so a second stop would have no use. The
        // device name is kept under the recording's id instead.
        f.relay->continuedElsewhere(otherDevice(u"iPad"_s, uuidText(project->id()).toLower()));
        QCOMPARE(f.relay->pendingHandoff.value(project->id()), u"iPad"_s);
        QCOMPARE(toast(), u"earlier"_s);
        QVERIFY(f.recorder->stops.isEmpty());

        f.recorder->setPhase(Phase::finished);
        // Clears the traces of the first hand-off and gives the relay its session back, so that
        // the checks below can be met by the second call alone.
        f.relay->pendingHandoff.clear();
        f.relay->setSessionID(u"S1"_s);
        f.relay->setDetached(false);
        LiveRelay::rememberOwnSession(project->id(), u"S1"_s);
        f.relay->continuedElsewhere(std::nullopt);
        QVERIFY(f.relay->detached());
        // Left in place, S1 would look like a session that endSessionFor() still has to end.
        QCOMPARE(LiveRelay::ownSession(project->id()), std::nullopt);
        QVERIFY(f.relay->pendingHandoff.isEmpty());
        QCOMPARE(toast(), u"earlier"_s);
        QVERIFY(f.recorder->stops.isEmpty());
    }

    // A first stop that leaves the recorder active is followed by exactly one more 1.5 s later; a second report
    // meanwhile shows nothing and stops nothing. Afterwards the finished recorder is reset and the session shown.
    void handoffStopIsRepeatedOnce()
    {
        recordWithSession();
        std::optional<LiveSession> shown;
        int shownCount = 0;
        f.relay->setHandoffShown([&](const std::optional<LiveSession> &session) {
            shown = session;
            ++shownCount;
        });
        // Both the first stop and the repeated one fail, which shows that the repeat is the last
        // try. With 1 the second stop would take hold, and a missing limit would go unnoticed.
        f.recorder->stopsThatFail = 2;
        const LiveSession ipad = otherDevice(u"iPad"_s, uuidText(project->id()));
        f.relay->continuedElsewhere(ipad);
        f.settle();
        QCOMPARE(toast(), u"Recording continued on iPad"_s);
        QCOMPARE(f.relay->handoffProjectID(), std::optional(project->id()));
        QCOMPARE(f.recorder->stops.size(), 1);
        QCOMPARE(f.recorder->stops.first().device, std::optional(u"iPad"_s));
        QCOMPARE(f.recorder->stops.first().note, std::nullopt);

        // The notice on show is replaced, because a second iPad notice would have the same text as
        // the first and could not be told from it.
        SnackbarCenter::shared().show(u"later"_s, {}, 600.0);
        f.relay->continuedElsewhere(ipad);
        // 1400 ms and then 100 ms more close in on the 1.5 s: no second stop before, one right
        // after.
        f.run(1400ms);
        QCOMPARE(toast(), u"later"_s);
        QCOMPARE(f.recorder->stops.size(), 1);
        f.run(100ms);
        QCOMPARE(f.recorder->stops.size(), 2);
        f.run(5000ms);
        QCOMPARE(f.recorder->stops.size(), 2);
        // The hand-off ends although the recorder is still active. The flag has to go even then,
        // or the relay would go on counting itself as busy with this hand-off.
        QVERIFY(!f.relay->stoppingForHandoff);
        QCOMPARE(f.relay->handoffProjectID(), std::nullopt);
        QCOMPARE(shownCount, 1);
        QCOMPARE(shown, std::optional(ipad));
        QCOMPARE(f.recorder->resets, 0);

        // A stop that takes hold leaves a finished recorder, which is reset.
        recordWithSession();
        // The two failing stops are used up, so this one succeeds at the first try.
        f.relay->continuedElsewhere(otherDevice(u"iPad"_s, uuidText(project->id())));
        f.settle();
        QCOMPARE(f.recorder->resets, 1);
    }

    // A session of another recording still shows the notice but stops this one without hand-off: a short
    // recording is completed with the Too short note.
    void sessionOfAnotherRecordingStopsPlainly_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<QString>("words");
        QTest::addColumn<std::optional<QString>>("note");
        const QString forty(40, u'w');
        // One limit missed is enough. 44.9 s with 40 characters is short, so is 60 s with 39,
        // while exactly 45 s and 40 characters are already long enough.
        QTest::newRow("under 45 s") << 44.9 << forty << std::optional(tooShort());
        QTest::newRow("under 40 characters") << 60.0 << QString(39, u'w') << std::optional(tooShort());
        QTest::newRow("long enough") << 45.0 << forty << std::optional<QString>();
    }
    void sessionOfAnotherRecordingStopsPlainly()
    {
        QFETCH(double, seconds);
        QFETCH(QString, words);
        QFETCH(std::optional<QString>, note);
        recordWithSession();
        f.recorder->clockSeconds = seconds;
        // The blanks at both ends must not count: with them the 39 characters would be 43 and pass
        // the limit of 40.
        f.recorder->addLine(u"  "_s + words + u"  "_s, 0.0);
        // A fresh id that belongs to no recording here, so the other session cannot be the
        // continuation of this one.
        f.relay->continuedElsewhere(otherDevice(u"iPad"_s, QUuid::createUuid().toString(QUuid::WithoutBraces)));
        f.settle();
        QCOMPARE(toast(), u"Recording continued on iPad"_s);
        QCOMPARE(f.recorder->stops.size(), 1);
        QCOMPARE(f.recorder->stops.first().device, std::nullopt);
        QCOMPARE(f.recorder->stops.first().note, note);
    }

    // Without a coordinator to take the recording on, nothing is stopped and the flags are cleared.
    void handoffStopWithoutCoordinator()
    {
        recordWithSession();
        // The recorder can no longer be stopped through the hand-off. It has to be called off
        // completely, or the relay would still report a hand-off for a recording that simply goes
        // on.
        f.recorder->stoppable = false;
        f.relay->continuedElsewhere(std::nullopt);
        f.settle();
        QVERIFY(f.recorder->stops.isEmpty());
        QVERIFY(!f.relay->stoppingForHandoff);
        QCOMPARE(f.relay->handoffProjectID(), std::nullopt);
    }

    // A course chosen elsewhere is taken while the local course is unchanged; a local change not sent yet wins.
    // "NONE" and "" are no course.
    void adoptServerCourse_data()
    {
        QTest::addColumn<bool>("localCourse");
        QTest::addColumn<bool>("localChangeUnsent");
        QTest::addColumn<QString>("server");
        QTest::addColumn<bool>("taken");
        // The id is made in the test itself, so the row holds a mark that is replaced there. The
        // lower-case mark becomes the id in lower case; the replacement is case-sensitive, so the
        // two do not mix.
        QTest::newRow("chosen elsewhere") << false << false << u"@NEW@"_s << true;
        QTest::newRow("chosen elsewhere, lower case") << false << false << u"@new@"_s << true;
        QTest::newRow("local change unsent") << false << true << u"@NEW@"_s << false;
        QTest::newRow("cleared elsewhere") << true << false << u"NONE"_s << true;
        QTest::newRow("cleared elsewhere, empty") << true << false << QString() << true;
        QTest::newRow("none in capitals matches none") << false << false << u"NONE"_s << false;
    }
    void adoptServerCourse()
    {
        QFETCH(bool, localCourse);
        QFETCH(bool, localChangeUnsent);
        QFETCH(QString, server);
        QFETCH(bool, taken);
        recordWithSession();
        const QUuid old = QUuid::createUuid();
        const QUuid fresh = QUuid::createUuid();
        if (localCourse)
            project->setCategoryID(old);
        // categorySynced is the course the server is known to have. Equal to the local one it
        // means that nothing is unsent; the change below makes the two differ, and that difference
        // is the sign of an unsent local choice.
        f.relay->categorySynced = LiveRelay::courseString(*project);
        if (localChangeUnsent)
            project->setCategoryID(QUuid::createUuid());
        const std::optional<QUuid> before = project->categoryID();
        server.replace(u"@NEW@"_s, uuidText(fresh)).replace(u"@new@"_s, uuidText(fresh).toLower());
        QJsonObject json = LiveRelayFixture::session(u"S1"_s);
        json.insert(u"category_id"_s, server);
        f.relay->adoptServerCategory(*LiveSession::fromJson(json));
        if (!taken) {
            QCOMPARE(project->categoryID(), before);
            return;
        }
        const std::optional<QUuid> expected = server.isEmpty() || server == u"NONE"_s ? std::nullopt : std::optional(fresh);
        QCOMPARE(project->categoryID(), expected);
        // Both sides move together. With the old value left here, the course just taken would look
        // like a local change still to be sent.
        QCOMPARE(f.relay->categorySynced, std::optional(LiveRelay::courseString(*project)));
    }

    // A course the user chose goes to the session at once; the server's course is known only after it took it.
    void userCourseSentNow_data()
    {
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<bool>("hasCourse");
        QTest::newRow("accepted") << true << true;
        QTest::newRow("cleared, accepted") << true << false;
        QTest::newRow("refused") << false << true;
    }
    void userCourseSentNow()
    {
        QFETCH(bool, accepted);
        QFETCH(bool, hasCourse);
        recordWithSession();
        f.relay->categorySynced = u"old"_s;
        const QUuid course = QUuid::createUuid();
        if (hasCourse)
            project->setCategoryID(course);
        f.server->route("POST", u"/v1/live/sessions/S1/category"_s,
                        accepted ? FakeResponse::json(200, QJsonObject()) : FakeResponse::text(503, {}));
        f.relay->reportCategory();
        f.settle();
        const QList<RecordedRequest> sent = f.sessionRequests(u"S1"_s, u"category"_s);
        QCOMPARE(sent.size(), 1);
        // value() gives Undefined for a missing key, which is not equal to Null, so a cleared
        // course has to be sent as an explicit null.
        QCOMPARE(sent.first().json().toObject().value(u"category_id"_s),
                 hasCourse ? QJsonValue(uuidText(course)) : QJsonValue(QJsonValue::Null));
        // After a refusal the old value stays and still differs from the local course, so the
        // choice keeps counting as unsent.
        QCOMPARE(f.relay->categorySynced, std::optional(accepted ? LiveRelay::courseString(*project) : u"old"_s));

        f.relay->setSessionID(std::nullopt);
        f.relay->reportCategory();
        f.settle();
        QCOMPARE(f.sessionRequests(u"S1"_s, u"category"_s).size(), 1);
    }

    // The server's course applied to a recording: only a change is written, recorded as the user's choice; a
    // value that is no course id clears the course.
    void applyServerCourse_data()
    {
        QTest::addColumn<bool>("hasCourse");
        QTest::addColumn<QString>("course");
        QTest::addColumn<bool>("changed");
        QTest::newRow("none, no course") << false << u"none"_s << false;
        QTest::newRow("none, a course") << true << u"none"_s << true;
        QTest::newRow("not a course id") << true << u"garbage"_s << true;
        QTest::newRow("a course") << false << u"@NEW@"_s << true;
    }
    void applyServerCourse()
    {
        QFETCH(bool, hasCourse);
        QFETCH(QString, course);
        QFETCH(bool, changed);
        MeetingProject *recording = f.addProject(u"Lecture"_s);
        if (hasCourse)
            recording->setCategoryID(QUuid::createUuid());
        QVERIFY(f.library().save());
        const Date before = recording->updatedAt();
        // The manual clock stands still by itself. Without these 5 s a write would leave updatedAt
        // with the same time and could not be seen.
        f.clock->advance(5s);
        const QUuid fresh = QUuid::createUuid();
        course.replace(u"@NEW@"_s, uuidText(fresh));
        f.relay->applyServerCategory(course, recording);
        QCOMPARE(recording->updatedAt() != before, changed);
        QCOMPARE(recording->categoryID(), course == uuidText(fresh) ? std::optional(fresh) : std::nullopt);
    }

    // Another device's session that does not continue ours makes one verification heartbeat, none while it
    // runs; one that continues ours is a hand-off.
    void watchedSessions()
    {
        recordWithSession();
        // Our session dates from 5.0. A sighting at 4.0 is older than that and says nothing about
        // it, so it is ignored; 6.0 and 7.0 are newer.
        f.relay->sessionSince = 5.0;
        // The recorder is recording, yet the heartbeat below reports paused: it repeats the status
        // last sent and does not ask the recorder.
        f.relay->lastStatus = u"paused"_s;
        // The reply is held back to keep the verification running while the sighting at 7.0 comes
        // in.
        const std::shared_ptr<HeldReply> heartbeat = f.hold("POST", u"/v1/live/sessions/S1/heartbeat"_s);
        LiveSession other = otherDevice(u"iPad"_s, uuidText(QUuid::createUuid()));
        other.continuedFrom = u"S0"_s;
        f.relay->checkWatchedSession(other, 4.0);
        f.settle();
        QCOMPARE(heartbeat->waiting(), 0);
        f.relay->checkWatchedSession(other, 6.0);
        f.relay->checkWatchedSession(other, 7.0);
        f.settle();
        QCOMPARE(heartbeat->waiting(), 1);
        QCOMPARE(f.sessionRequests(u"S1"_s, u"heartbeat"_s).first().json().toObject().value(u"status"_s), u"paused"_s);
        heartbeat->release(FakeResponse::json(200, LiveRelayFixture::session(u"S1"_s)));
        f.settle();
        QVERIFY(!f.relay->verifying);
        QCOMPARE(f.relay->sessionID(), std::optional(u"S1"_s));

        // Now the other session names S1 as the one it continues, and that is enough for a
        // hand-off.
        other.continuedFrom = u"S1"_s;
        f.relay->checkWatchedSession(other, 8.0);
        f.settle();
        QCOMPARE(toast(), u"Recording continued on iPad"_s);
        QVERIFY(f.relay->detached());
    }

    // Pausing with a session uploads "paused" at once and leaves the status to be sent again; pausing without
    // one, detached or for another recording uploads nothing. The notes are pushed in every case.
    void pauseHook_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<bool>("uploads");
        QTest::newRow("with a session") << u"session"_s << true;
        QTest::newRow("no session") << u"none"_s << false;
        QTest::newRow("detached") << u"detached"_s << false;
        QTest::newRow("another recording") << u"other"_s << false;
    }
    void pauseHook()
    {
        QFETCH(QString, state);
        QFETCH(bool, uploads);
        recordWithSession(Phase::paused);
        f.acceptUploads();
        f.relay->lastStatus = u"recording"_s;
        // Something has been sent at this very moment, so the upload expected below is caused by
        // the pause and not by being due.
        f.relay->lastSentAt = f.clock->now();
        if (state == u"none"_s)
            f.relay->setSessionID(std::nullopt);
        if (state == u"detached"_s)
            f.relay->setDetached(true);
        if (state == u"other"_s)
            f.relay->recordingID = QUuid::createUuid();
        QSignalSpy notes(f.relay.get(), &LiveRelay::notesPushRequested);
        f.relay->recordingPaused();
        f.settle();
        QCOMPARE(notes.size(), 1);
        const QList<RecordedRequest> sent = f.sessionRequests(u"S1"_s, u"segments"_s);
        QCOMPARE(sent.size(), uploads ? 1 : 0);
        if (uploads) {
            QCOMPARE(sent.first().json().toObject().value(u"status"_s), u"paused"_s);
            // Emptying the last status makes it differ from paused, so the next upload carries the
            // status again even if this one was lost.
            QVERIFY(f.relay->lastStatus.isEmpty());
        }
    }

    // A stopped recording with an own session the relay does not serve: the session goes to the unsent ends
    // and its end is sent at once. One the relay serves is left to the relay.
    void stopHookEndsLeftOverSessions()
    {
        recordWithSession();
        f.acceptUploads();
        // The relay still serves S1 and is left to end it; ending it here too would send the end
        // twice.
        f.relay->endSessionFor(project->id());
        QCOMPARE(LiveRelay::ownSession(project->id()), std::optional(u"S1"_s));
        QVERIFY(LiveRelay::pendingEnds().isEmpty());

        f.relay->setSessionID(std::nullopt);
        // A retry has just been noted, so the end request expected below must come from the hook
        // and not from a retry that was due.
        f.relay->lastEndRetry = f.clock->now();
        f.relay->endSessionFor(project->id());
        QCOMPARE(LiveRelay::ownSession(project->id()), std::nullopt);
        // The entry is the recording's id and the elapsed time, with -1 for unknown; the request
        // then leaves elapsed_ms out. It is read before settle(), because an accepted end removes
        // the entry.
        QCOMPARE(LiveRelay::pendingEnds().value(u"S1"_s), uuidText(project->id()) + u",-1"_s);
        f.settle();
        QCOMPARE(f.sessionRequests(u"S1"_s, u"end"_s).size(), 1);
        QVERIFY(!f.sessionRequests(u"S1"_s, u"end"_s).first().json().toObject().contains(u"elapsed_ms"_s));
        QVERIFY(LiveRelay::pendingEnds().isEmpty());
    }

    // Before a resume here: a recording another device continues is marked (only while it still counts as live),
    // its own session forgotten and the other session shown; no mark while the session is this device's or this
    // computer still serves it.
    void markHandedOffBeforeResume_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("watched");
        QTest::addColumn<bool>("result");
        QTest::addColumn<QString>("finalStatus");
        // A completed recording keeps its status, but the result is still true: its own session is
        // forgotten and the other one shown.
        QTest::newRow("completed, shown elsewhere") << u"completed"_s << u"other"_s << true << u"completed"_s;
        QTest::newRow("interrupted, shown elsewhere") << u"interrupted"_s << u"other"_s << true << u"handedOff"_s;
        QTest::newRow("watcher's session is ours") << u"interrupted"_s << u"mine"_s << false << u"interrupted"_s;
        // The iPad is seen with this recording here too. The relay's own S1 weighs more, as the
        // recording is still being served from this computer.
        QTest::newRow("still served here") << u"paused"_s << u"served"_s << false << u"paused"_s;
        QTest::newRow("nothing watched") << u"paused"_s << QString() << false << u"paused"_s;
    }
    void markHandedOffBeforeResume()
    {
        QFETCH(QString, status);
        QFETCH(QString, watched);
        QFETCH(bool, result);
        QFETCH(QString, finalStatus);
        MeetingProject *recording = f.addProject(u"Lecture"_s);
        recording->setStatusRaw(status);
        QVERIFY(f.library().save());
        LiveRelay::rememberOwnSession(recording->id(), u"S1"_s);
        if (!watched.isEmpty()) {
            LiveSession other = otherDevice(u"iPad"_s, uuidText(recording->id()).toLower());
            other.thisDevice = watched == u"mine"_s;
            f.relay->watchedOther = other;
        }
        if (watched == u"served"_s) {
            f.relay->bindRecording(recording->id());
            f.relay->setSessionID(u"S1"_s);
        }
        QList<QUuid> cancelled;
        // A static hook that writes to a local list. It is taken off before the checks, because a
        // failing QCOMPARE returns at once and would leave the hook pointing to a list that is
        // gone.
        LiveRelay::cancelProcessing = [&cancelled](const MeetingProject &project) { cancelled.append(project.id()); };
        QSignalSpy presented(f.relay.get(), &LiveRelay::presentRequested);
        const bool marked = f.relay->markHandedOff(recording);
        LiveRelay::cancelProcessing = nullptr;
        QCOMPARE(marked, result);
        QCOMPARE(recording->statusRaw(), finalStatus);
        QCOMPARE(LiveRelay::ownSession(recording->id()).has_value(), !result);
        QCOMPARE(presented.size(), result ? 1 : 0);
        QCOMPARE(cancelled.size(), finalStatus == u"handedOff"_s ? 1 : 0);
        if (finalStatus == u"handedOff"_s)
            QCOMPARE(recording->statusMessage(), std::optional(u"iPad"_s));
        QVERIFY(!f.relay->markHandedOff(nullptr));
    }

    // A recording the server reports taken over is marked handed off with its processing cancelled, unless it is
    // in the bin or nobody is signed in.
    void markRecordingHandedOff_data()
    {
        QTest::addColumn<bool>("inBin");
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<bool>("marked");
        QTest::addColumn<bool>("watched");
        QTest::newRow("in the library") << false << true << true << false;
        QTest::newRow("named by the watcher") << false << true << true << true;
        QTest::newRow("in the bin") << true << true << false << false;
        QTest::newRow("signed out") << false << false << false << false;
    }
    void markRecordingHandedOff()
    {
        QFETCH(bool, inBin);
        QFETCH(bool, signedIn);
        QFETCH(bool, marked);
        QFETCH(bool, watched);
        MeetingProject *recording = f.addProject(u"Lecture"_s);
        // Unlike in markHandedOff(), a completed status is replaced here as well, because the
        // takeover is already certain.
        recording->setStatusRaw(u"completed"_s);
        // The method is static and looks at the shared relay, so the watcher's session is set
        // there. It is taken back before the checks, which may leave the test early.
        if (watched)
            LiveRelay::shared().watchedOther = otherDevice(u"iPad"_s, uuidText(recording->id()).toLower());
        if (inBin)
            recording->setDeletedAt(f.clock->now());
        QVERIFY(f.library().save());
        if (!signedIn)
            LiveRelayFixture::signOut();
        QList<QUuid> cancelled;
        LiveRelay::cancelProcessing = [&cancelled](const MeetingProject &project) { cancelled.append(project.id()); };
        LiveRelay::markRecordingHandedOff(recording->id());
        LiveRelay::cancelProcessing = nullptr;
        LiveRelay::shared().watchedOther.reset();
        QCOMPARE(recording->statusRaw(), marked ? u"handedOff"_s : u"completed"_s);
        QCOMPARE(cancelled, marked ? QList<QUuid>{recording->id()} : QList<QUuid>());
        // The watcher supplies the name if it has this recording; otherwise the general words are
        // used.
        if (marked)
            QCOMPARE(recording->statusMessage(), std::optional(watched ? u"iPad"_s : u"another device"_s));
    }
};

PELKO_TEST(LiveNoticesTest)
#include "tst_live_notices.moc"
