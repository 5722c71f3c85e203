// The relay's loop against a recorder the test drives: one start per process, the launch retries, the idle wait
// and the wake-up, binding and re-binding recordings, the maintenance cadence, and session registration.
#include "core/stored_json.h"
#include "live_relay_fixture.h"
#include "support/test_registry.h"

#include <QSignalSpy>

using namespace pelko;
using namespace pelko::test;
using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;
using Phase = LiveRecorder::Phase;

// Runs a relay against one fixture's recorder, fake server and clock, then checks the requests it
// sent and the state it was left in. The loop tests start the relay, change the recorder's phase
// and let the clock run, so cycle counts follow from the elapsed time. The registration tests
// mostly skip the loop: they bind a recording, then await registerSession directly. Binding comes
// first because a reply is kept only while its recording is still the bound one. Held replies keep
// a request open so that a test can act while it is in flight.
class LiveRelayTest : public QObject
{
    Q_OBJECT

    LiveRelayFixture f;

    // Registers a session for a recording being made, as the loop does.
    MeetingProject *recordWithSession(const QString &title, const QString &sessionID)
    {
        MeetingProject *project = f.addProject(title);
        // The route is set before the recorder changes, since the loop may register as soon as it
        // sees the recording phase. A second call replaces the answer for the same path, which is
        // how one test gets S-A and then S-B.
        f.server->route("POST", u"/v1/live/sessions"_s,
                       FakeResponse::json(200, LiveRelayFixture::session(sessionID, uuidText(project->id()))));
        f.acceptUploads();
        f.recorder->setProject(project);
        f.recorder->setPhase(Phase::recording);
        return project;
    }
    // Picks the session ends out of everything the server recorded, in order of arrival and with
    // repeats kept, so the size of the list counts attempts and not sessions.
    QList<QString> endPaths() const
    {
        QList<QString> paths;
        for (const RecordedRequest &request : f.server->requests()) {
            if (request.path.endsWith(u"/end"_s))
                paths.append(request.path);
        }
        return paths;
    }

private Q_SLOTS:
    // Qt Test calls init and cleanup around each test function and, for data-driven ones, around
    // each row, so queued ends, routes and clock changes of one row don't reach the next.
    void init() { f.setUp(); }
    void cleanup() { f.tearDown(); }

    // The first cycle finds nothing recorded and retries the unsent ends at once; 3 s after the start the
    // start-up task retries them again. A second start adds neither a loop nor a start-up task.
    void startsOnceAndRetriesEndsAtLaunch()
    {
        LiveRelay::queueEnd(u"S1"_s, std::nullopt, std::nullopt);
        // A 503 leaves the entry queued, so each later retry shows up as one more request. With a
        // success the first retry would empty the queue and the later ones would go unseen.
        f.server->route("POST", u"/v1/live/sessions/S1/end"_s, FakeResponse::text(503, {}));
        f.relay->start();
        f.relay->start();
        f.settle();
        QCOMPARE(f.relay->cycles(), quint64(1));
        QCOMPARE(endPaths().size(), 1);
        // Stops 0.1 s short of the start-up retry: 2.9 s in there is still one request, and the
        // next 0.1 s brings the second.
        f.run(2900ms);
        QCOMPARE(endPaths().size(), 1);
        f.run(100ms);
        QCOMPARE(endPaths().size(), 2);
        // Only the one start-up task and the one loop (one cycle per 15 s) ran.
        f.run(12000ms);
        // 2.9 + 0.1 + 12 s make 15 s, just enough for the second idle cycle. That cycle sends no
        // end, because the last retry was only 12 s ago and the loop waits a minute between them.
        QCOMPARE(f.relay->cycles(), quint64(2));
        QCOMPARE(endPaths().size(), 2);
        QCOMPARE(LiveRelay::pendingEnds().keys(), QStringList{u"S1"_s});
    }

    void idleLoopWaitsAndWakesOnARecording()
    {
        f.relay->start();
        f.settle();
        QCOMPARE(f.relay->cycles(), quint64(1));
        f.run(14900ms);
        QCOMPARE(f.relay->cycles(), quint64(1));
        f.run(100ms);
        QCOMPARE(f.relay->cycles(), quint64(2));

        f.recorder->setProject(f.addProject(u"Lecture"_s));
        f.recorder->setPhase(Phase::starting);
        // The clock stands still here, so the third cycle can only come from the recorder's change
        // waking the loop; the idle wait had 15 s left to go.
        f.settle();
        QCOMPARE(f.relay->cycles(), quint64(3));
        // While starting nothing is sent; the cycles follow every 0.5 s.
        f.run(1500ms);
        // 1.5 s at one cycle per 0.5 s adds three to the three before.
        QCOMPARE(f.relay->cycles(), quint64(6));
        QVERIFY(f.registrations().isEmpty());
        f.recorder->setPhase(Phase::recording);
        f.run(500ms);
        QCOMPARE(f.registrations().size(), 1);
    }

    void signedOutRecordingSendsNothing()
    {
        LiveRelayFixture::signOut();
        f.recorder->setProject(f.addProject(u"Lecture"_s));
        f.recorder->setPhase(Phase::recording);
        f.relay->start();
        f.run(2000ms);
        // One cycle at the start and four more in 2 s: being signed out doesn't slow the loop to
        // its idle pace, it only keeps it from binding and sending.
        QCOMPARE(f.relay->cycles(), quint64(5));
        QVERIFY(f.server->requests().isEmpty());
        QCOMPARE(f.relay->recordingID, std::nullopt);
    }

    // A new recording first lets go of the old one's session, then binds and registers anew; the watcher hears
    // of every binding.
    void replacedRecordingEndsTheOldSessionFirst()
    {
        // Both listeners are attached before the start, so the first binding and the first session
        // are counted too.
        QSignalSpy bound(f.relay.get(), &LiveRelay::recordingBound);
        QStringList events;
        // A cleared session is written as "-", which makes the gap between two sessions visible in
        // the list.
        connect(f.relay.get(), &LiveRelay::sessionIDChanged, this,
                [&events](const std::optional<QString> &id) { events.append(id.value_or(u"-"_s)); });
        f.relay->start();
        MeetingProject *first = recordWithSession(u"First"_s, u"S-A"_s);
        f.run(500ms);
        QCOMPARE(f.relay->sessionID(), std::optional(u"S-A"_s));
        QCOMPARE(f.relay->recordingID, std::optional(first->id()));
        // Set by hand so that the check further down can show that moving on to another recording
        // clears it.
        f.relay->setHandoffProjectID(first->id());

        MeetingProject *second = recordWithSession(u"Second"_s, u"S-B"_s);
        f.run(1000ms);
        // The "-" in the middle is the point: the old session was let go before the new one
        // arrived, and S-B didn't simply overwrite S-A.
        QCOMPARE(events, (QStringList{u"S-A"_s, u"-"_s, u"S-B"_s}));
        QCOMPARE(f.relay->recordingID, std::optional(second->id()));
        QCOMPARE(f.relay->handoffProjectID(), std::nullopt);
        QCOMPARE(f.registrations().last().json().toObject().value(u"recording_id"_s).toString(),
                 uuidText(second->id()));

        f.recorder->setPhase(Phase::finished);
        f.run(1000ms);
        QCOMPARE(f.relay->sessionID(), std::nullopt);
        QCOMPARE(f.relay->recordingID, std::nullopt);
        // Three signals: the first recording, the second and the final unbinding. Going from one
        // recording straight to the next gives one signal, not an unbinding and a binding.
        QCOMPARE(bound.size(), 3);
        QCOMPARE(bound.last().value(0).toBool(), false);
    }

    void maintenanceStartsAtMostOncePerMinute_data()
    {
        // The rows lie on either side of the 60 s limit: 59 s since the last retry is too early,
        // 61 s is due.
        QTest::addColumn<int>("sinceLast");
        QTest::addColumn<bool>("starts");
        QTest::newRow("59 s") << 59 << false;
        QTest::newRow("61 s") << 61 << true;
    }
    void maintenanceStartsAtMostOncePerMinute()
    {
        QFETCH(int, sinceLast);
        QFETCH(bool, starts);
        LiveRelay::queueEnd(u"S1"_s, std::nullopt, 5);
        // The end is held open so that the first maintenance run is still going when the second is
        // asked for.
        const auto end = f.hold("POST", u"/v1/live/sessions/S1/end"_s);
        f.relay->lastEndRetry = f.clock->now().addingTimeInterval(-sinceLast);
        f.relay->retryEndsIfDue();
        f.settle();
        QCOMPARE(end->waiting(), starts ? 1 : 0);
        if (!starts)
            return;
        // None starts while one runs, even when one is due.
        f.relay->lastEndRetry = Date::distantPast();
        f.relay->retryEndsIfDue();
        f.settle();
        // Still one request although the retry time was set far in the past: the run in progress
        // blocks the second one, not the cadence.
        QCOMPARE(f.server->requests().size(), 1);
        end->release(FakeResponse::json(200, LiveRelayFixture::session(u"S1"_s)));
        f.settle();
        // The flag must drop once the run is over, or no later maintenance could start.
        QVERIFY(!f.relay->maintaining);
        QVERIFY(LiveRelay::pendingEnds().isEmpty());
    }

    void bindingResetsTheSessionState()
    {
        const QUuid recording = QUuid::createUuid();
        f.relay->bindRecording(recording);
        f.relay->setSessionID(u"S1"_s);
        f.relay->setDetached(true);
        f.relay->failures = 3;
        f.relay->sessionBase = 12.0;
        f.relay->seededCount = 7;
        f.relay->bindRecording(std::nullopt);
        // Unbinding keeps the seeded count while it clears the session, failures and timeline.
        // Only the next binding sets it to 0, even when that is the same recording again.
        QCOMPARE(f.relay->seededCount, qint64(7));
        QCOMPARE(f.relay->sessionID(), std::nullopt);
        QVERIFY(!f.relay->detached());
        QCOMPARE(f.relay->failures, 0);
        QCOMPARE(f.relay->sessionBase, 0.0);
        QCOMPARE(f.relay->sessionSince, LiveRelay::kNoSession);
        f.relay->bindRecording(recording);
        QCOMPARE(f.relay->seededCount, qint64(0));
    }

    // The body of a registration, and what the reply leaves in the relay.
    void registrationBodyAndReply_data()
    {
        QTest::addColumn<double>("recorded");
        QTest::addColumn<QString>("speech");
        QTest::addColumn<bool>("translation");
        QTest::addColumn<bool>("course");
        QTest::addColumn<QJsonObject>("reply");
        // Holds only the keys a row cares about; the test compares these and ignores others in the
        // body. An empty object checks nothing here.
        QTest::addColumn<QJsonObject>("expected");
        // "COURSE" stands for the course's id, which is created in the test body and so can't be
        // written in a row.
        QTest::addColumn<QString>("synced");
        QTest::addColumn<double>("base");
        const QJsonObject plain = LiveRelayFixture::session(u"S1"_s);
        QJsonObject withCourse = plain;
        withCourse.insert(u"category_id"_s, u"none"_s);
        withCourse.insert(u"offset_ms"_s, 60000);
        // 0.8 s recorded becomes 800 ms, and the unsupported speech code "xx-YY" is sent as en-US.
        // With no course on either side the synced value is "none".
        QTest::newRow("short recording, nothing optional")
            << 0.8 << u"xx-YY"_s << false << false << plain
            << QJsonObject{{u"elapsed_ms"_s, 800}, {u"source_language"_s, u"en-US"_s}} << u"none"_s << 0.0;
        // The project's translation language is always "xx", so zh-Hans is what the relay falls
        // back to. The reply names no course, so the one that was sent counts as synced.
        QTest::newRow("course kept when the reply has none")
            << 0.5 << u"zh-CN"_s << true << true << plain
            << QJsonObject{{u"source_language"_s, u"zh-CN"_s}, {u"target_language"_s, u"zh-Hans"_s}}
            << u"COURSE"_s << 0.0;
        // The reply wins over what was sent: its "none" replaces the course, and its offset of
        // 60000 ms becomes a base of 60.0 s.
        QTest::newRow("the reply's course and offset")
            << 0.5 << u"zh-CN"_s << false << true << withCourse << QJsonObject() << u"none"_s << 60.0;
    }
    void registrationBodyAndReply()
    {
        QFETCH(double, recorded);
        QFETCH(QString, speech);
        QFETCH(bool, translation);
        QFETCH(bool, course);
        QFETCH(QJsonObject, reply);
        QFETCH(QJsonObject, expected);
        QFETCH(QString, synced);
        QFETCH(double, base);
        MeetingProject *project = f.addProject(QString(250, u'T'));
        project->setSpeechLanguageRaw(speech);
        project->setTranslationEnabled(translation);
        project->setTranslationLanguageRaw(u"xx"_s);
        const QUuid category = QUuid::createUuid();
        if (course)
            project->setCategoryID(category);
        f.recorder->seconds = recorded;
        f.server->route("POST", u"/v1/live/sessions"_s, FakeResponse::json(200, reply));
        f.relay->bindRecording(project->id());
        QCoro::waitFor(f.relay->registerSession(f.recorder.get(), project));

        // The recorded times stay below a second, so registering goes ahead without asking for an
        // active session first.
        QVERIFY(f.server->requests("GET", u"/v1/live/active"_s).isEmpty());
        QCOMPARE(f.registrations().size(), 1);
        const QJsonObject body = f.registrations().first().json().toObject();
        for (auto it = expected.constBegin(); it != expected.constEnd(); ++it)
            QCOMPARE(body.value(it.key()), it.value());
        QCOMPARE(body.value(u"platform"_s).toString(), u"mac"_s);
        QCOMPARE(body.value(u"device_id"_s).toString(), LiveAPI::liveDeviceID());
        QCOMPARE(body.value(u"recording_id"_s).toString(), uuidText(project->id()));
        // The title has 250 characters and is cut to 200 in the body.
        QCOMPARE(body.value(u"title"_s).toString(), QString(200, u'T'));
        QCOMPARE(body.contains(u"target_language"_s), translation);
        // Without a course the key may be missing altogether; a missing value reads as an empty
        // string and so still matches.
        QCOMPARE(body.value(u"category_id"_s).toString(), course ? uuidText(category) : QString());

        QCOMPARE(f.relay->sessionID(), std::optional(u"S1"_s));
        QCOMPARE(f.relay->categorySynced, std::optional(synced == u"COURSE"_s ? uuidText(category) : synced));
        QCOMPARE(f.relay->sessionBase, base);
        QCOMPARE(LiveRelay::ownSession(project->id()), std::optional(u"S1"_s));
        // The clock counts in milliseconds and the relay keeps seconds. The two can be compared
        // exactly because the fake clock doesn't move during the call.
        QCOMPARE(f.relay->sessionSince, double(f.clock->monotonicNow().count()) / 1000.0);
    }

    // With more than a second recorded, this device's own open session of the recording keeps the timeline;
    // a pre-check that times out after 8 s leaves the whole recorded time.
    void preCheckFindsTheTimeline_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("thisDevice");
        QTest::addColumn<bool>("timesOut");
        QTest::addColumn<int>("elapsed");
        // 90 s recorded less the session's offset of 60 s leaves 30000 ms. The other rows can't
        // use that offset and send the full 90000.
        QTest::newRow("own open session") << u"recording"_s << true << false << 30000;
        QTest::newRow("own ended session") << u"ended"_s << true << false << 90000;
        QTest::newRow("another device's") << u"recording"_s << false << false << 90000;
        QTest::newRow("no answer in 8 s") << u"recording"_s << true << true << 90000;
    }
    void preCheckFindsTheTimeline()
    {
        QFETCH(QString, status);
        QFETCH(bool, thisDevice);
        QFETCH(bool, timesOut);
        MeetingProject *project = f.addProject(u"Lecture"_s);
        // The id is put in lower case, and the first row passes only if it is still recognised as
        // this recording.
        QJsonObject own = LiveRelayFixture::session(u"S0"_s, uuidText(project->id()).toLower());
        own.insert(u"status"_s, status);
        own.insert(u"this_device"_s, thisDevice);
        own.insert(u"offset_ms"_s, 60000);
        std::shared_ptr<HeldReply> active;
        if (timesOut)
            active = f.hold("GET", u"/v1/live/active"_s);
        else
            f.server->route("GET", u"/v1/live/active"_s,
                           FakeResponse::json(200, QJsonObject{{u"session"_s, own}, {u"state"_s, u"s"_s}}));
        f.server->route("POST", u"/v1/live/sessions"_s, FakeResponse::json(200, LiveRelayFixture::session(u"S1"_s)));
        f.recorder->seconds = 90.0;
        f.relay->bindRecording(project->id());
        // The task is kept and not awaited yet, because in the timeout row the test itself has to
        // move the clock while the pre-check is waiting.
        QCoro::Task<void> registering = f.relay->registerSession(f.recorder.get(), project);
        if (timesOut) {
            f.run(7900ms);
            // At 7.9 s registration is still waiting for the pre-check; the next 0.1 s reaches the
            // limit and lets it go on.
            QVERIFY(f.registrations().isEmpty());
            f.run(100ms);
        }
        QCoro::waitFor(std::move(registering));
        const QList<RecordedRequest> checks = f.server->requests("GET", u"/v1/live/active"_s);
        QCOMPARE(checks.size(), 1);
        QCOMPARE(checks.first().target,
                 "/v1/live/active?device_id=" + LiveAPI::liveDeviceID().toUtf8() + "&state=&wait=0");
        QCOMPARE(f.registrations().size(), 1);
        QTEST(f.registrations().first().json().toObject().value(u"elapsed_ms"_s).toInt(), "elapsed");
    }

    // Plain failures back off 2, 4, 8, 15 s; "conflict" retries after 0.5 s without counting.
    void refusedRegistrationsBackOff()
    {
        MeetingProject *project = f.addProject(u"Lecture"_s);
        f.relay->bindRecording(project->id());
        // The first four answers count as failures alike, including the 200 whose body can't be
        // read. The fifth is the conflict and the sixth succeeds.
        f.server->routeSequence("POST", u"/v1/live/sessions"_s,
                               {FakeResponse::text(500, {}), FakeResponse::json(400, QJsonObject()),
                                FakeResponse::text(200, "not json"), FakeResponse::text(429, {}),
                                FakeResponse::json(409, QJsonObject{{u"error"_s, QJsonObject{{u"code"_s, u"conflict"_s}}}}),
                                FakeResponse::json(200, LiveRelayFixture::session(u"S1"_s))});
        QList<double> waits;
        for (int attempt = 0; attempt < 5; ++attempt) {
            // Called directly, so the attempts follow one another without the clock moving;
            // retryAt is only set here and doesn't hold the next call back.
            QCoro::waitFor(f.relay->registerSession(f.recorder.get(), project));
            waits.append(f.relay->retryAt.timeIntervalSince(f.clock->now()));
        }
        QCOMPARE(waits, (QList<double>{2.0, 4.0, 8.0, 15.0, 0.5}));
        // Four after five refusals, as the conflict left the count alone. The success below brings
        // it back to 0.
        QCOMPARE(f.relay->failures, 4);
        QCoro::waitFor(f.relay->registerSession(f.recorder.get(), project));
        QCOMPARE(f.relay->failures, 0);
        QCOMPARE(f.relay->sessionID(), std::optional(u"S1"_s));
    }

    // Another device records another recording (or one the body does not name): this one stays here, with a
    // toast naming that device, and no further registration is tried while it records on.
    void anotherDeviceRecordingDetaches_data()
    {
        QTest::addColumn<QJsonObject>("body");
        QTest::addColumn<QString>("device");
        QJsonObject blocking = LiveRelayFixture::session(u"S9"_s, QUuid::createUuid().toString(QUuid::WithoutBraces));
        blocking.insert(u"device_name"_s, u"Lin’s phone"_s);
        const QJsonObject error{{u"code"_s, u"another_device_recording"_s}};
        QTest::newRow("another recording") << QJsonObject{{u"error"_s, error}, {u"session"_s, blocking}}
                                           << u"Lin’s phone"_s;
        // The session's id is a number where text is needed, so the whole session is unreadable
        // and the toast uses a general name.
        QTest::newRow("no readable session")
            << QJsonObject{{u"error"_s, error}, {u"session"_s, QJsonObject{{u"id"_s, 3}}}} << u"Another device"_s;
    }
    void anotherDeviceRecordingDetaches()
    {
        QFETCH(QJsonObject, body);
        QFETCH(QString, device);
        f.server->route("POST", u"/v1/live/sessions"_s, FakeResponse::json(409, body));
        f.recorder->setProject(f.addProject(u"Lecture"_s));
        f.recorder->setPhase(Phase::recording);
        f.relay->start();
        // 3 s is longer than the first back-off of 2 s, so a refusal treated as a plain failure
        // would show up as a second registration.
        f.run(3000ms);
        QVERIFY(f.relay->detached());
        QCOMPARE(f.registrations().size(), 1);
        QCOMPARE(SnackbarCenter::shared().current().value_or(SnackbarCenter::Item()).message,
                 device + u" is recording. This one stays here."_s);
    }

    // The same recording, continued on another device, is handed on; nothing is shown here.
    void sameRecordingElsewhereIsContinuedThere()
    {
        MeetingProject *project = f.addProject(u"Lecture"_s);
        QJsonObject blocking = LiveRelayFixture::session(u"S9"_s, uuidText(project->id()).toLower());
        blocking.insert(u"this_device"_s, false);
        f.server->route("POST", u"/v1/live/sessions"_s,
                       FakeResponse::json(409, QJsonObject{{u"error"_s, QJsonObject{{u"code"_s, u"another_device_recording"_s}}},
                                                           {u"session"_s, blocking}}));
        // A message that is already showing and lasts 60 s serves as the marker: a toast from the
        // relay would take its place.
        SnackbarCenter::shared().show(u"earlier"_s, {}, 60.0);
        f.relay->bindRecording(project->id());
        QCoro::waitFor(f.relay->registerSession(f.recorder.get(), project));
        QVERIFY(f.relay->detached());
        QCOMPARE(SnackbarCenter::shared().current().value_or(SnackbarCenter::Item()).message, u"earlier"_s);
    }

    void lateReplyForAnotherRecordingIsDropped()
    {
        MeetingProject *project = f.addProject(u"Lecture"_s);
        const auto registering = f.hold("POST", u"/v1/live/sessions"_s);
        f.relay->bindRecording(project->id());
        QCoro::Task<void> task = f.relay->registerSession(f.recorder.get(), project);
        // Lets the request reach the server before the binding changes; otherwise the reply
        // wouldn't be late for the recording that asked.
        f.settle();
        QCOMPARE(registering->waiting(), 1);
        f.relay->bindRecording(QUuid::createUuid());
        registering->release(FakeResponse::json(200, LiveRelayFixture::session(u"S1"_s)));
        QCoro::waitFor(std::move(task));
        QCOMPARE(f.relay->sessionID(), std::nullopt);
        // The reply mustn't leave a trace in the stored sessions either, not even under the
        // recording it was meant for.
        QCOMPARE(LiveRelay::ownSession(project->id()), std::nullopt);
    }
};

PELKO_TEST(LiveRelayTest)
#include "tst_live_relay.moc"
