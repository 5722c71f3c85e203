// The notes relay of the recording made here: it wakes with the recorder, follows the live session's notes through
// one model per session over the recording's stored notes, pushes local edits, takes in newer server notes as a
// reload, and checks the session's notes version on every third pass.
#include "live/notes/live_notes_fixture.h"
#include "live/notes/recording_notes_relay.h"
#include "support/test_registry.h"

#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

using namespace pelko;
using namespace pelko::test;
using namespace Qt::Literals::StringLiterals;

// The tests drive the relay against a fake notes server whose session S1 starts with the same text
// as the project. After start() the relay's own loop does the passes over fixture time; without it
// each tick() is one pass, which lets a test count them. A session id on f.relay and a recording
// recorder are separate inputs, and the tests set both before they expect a model.
class RecordingNotesRelayTest : public QObject
{
    Q_OBJECT

    LiveRelayFixture f;
    FakeNotesServer m_notes;
    // Built from *f.relay in init(), so it has to go before the fixture is torn down.
    std::unique_ptr<RecordingNotesRelay> m_relay;
    MeetingProject *m_project = nullptr;
    int m_activeChecks = 0;

    // The project is set before the phase, so the recorder already names its recording when the
    // relay hears of the change. The relay is told by a direct call.
    void record()
    {
        f.recorder->setProject(m_project);
        f.recorder->setPhase(LiveRecorder::Phase::recording);
        m_relay->recorderPhaseChanged(LiveRecorder::Phase::recording);
    }
    // Waits for one whole pass, so what follows sees its effects.
    void tick() { finishTask(f, m_relay->tick()); }
    QList<RecordedRequest> activeChecks() const
    {
        return f.server->requests("GET", u"/v1/live/active"_s);
    }

private Q_SLOTS:
    void init()
    {
        f.setUp();
        NotesEditState::shared().resetForTesting();
        m_notes = FakeNotesServer();
        m_notes.install(*f.server, u"S1"_s);
        // Same text as the project gets below, so neither side has anything to send at first.
        m_notes.setDocument(notesOf({u"Agenda"_s}), 1);
        m_relay = std::make_unique<RecordingNotesRelay>(*f.relay);
        m_project = f.addProject(u"Lecture"_s);
        m_project->setNotesDocument(notesOf({u"Agenda"_s}));
        // The version is read from m_notes at each request, so a later setDocument() shows up in
        // the next check without a new route.
        f.server->route("GET", u"/v1/live/active"_s, [this](const RecordedRequest &) {
            QJsonObject session = LiveRelayFixture::session(u"S1"_s);
            session.insert(u"notes_version"_s, m_notes.version);
            return FakeResponse::json(200, QJsonObject{{u"session"_s, session}, {u"state"_s, u"a"_s}});
        });
    }
    void cleanup()
    {
        // The relay goes first, and settling then lets its remaining work end while the fixture
        // still stands.
        m_relay.reset();
        f.settle();
        NotesEditState::shared().resetForTesting();
        f.tearDown();
    }

    void aRecordingStartedWhileIdleWakesTheRelay()
    {
        m_relay->start();
        f.run(std::chrono::seconds(2));
        QVERIFY(!m_relay->model());
        f.relay->setSessionID(u"S1"_s);
        f.recorder->setProject(m_project);
        f.recorder->setPhase(LiveRecorder::Phase::recording);
        // Live but not yet followed.
        QVERIFY(m_relay->isLive(m_project->id()));
        QVERIFY(!m_relay->follows(m_project->id()));
        // This call is the wake-up: the model is there after settle(), with no f.run() to bring on
        // a later pass.
        m_relay->recorderPhaseChanged(LiveRecorder::Phase::recording);
        f.settle();
        QVERIFY(m_relay->model());
        QVERIFY(m_relay->follows(m_project->id()));
        QCOMPARE(m_notes.gets().size(), 1);
        QVERIFY(m_relay->model()->loaded());
        QCOMPARE(m_relay->model()->recordingID, uuidText(m_project->id()));
        QVERIFY(!m_relay->isLive(QUuid::createUuid()));
    }

    void localEditsGoUpOnce()
    {
        f.relay->setSessionID(u"S1"_s);
        record();
        m_relay->start();
        f.settle();
        QVERIFY(m_relay->model());
        // The edit goes into the project, not through the model, so it is the loop that has to
        // notice and send it.
        m_project->setNotesDocument(notesOf({u"Agenda"_s, u"Mine"_s}));
        f.run(std::chrono::seconds(2));
        QCOMPARE(m_notes.puts().size(), 1);
        QCOMPARE(m_notes.document()->plainText(), u"Agenda\nMine"_s);

        m_project->setNotesDocument(notesOf({u"Agenda"_s, u"Mine"_s, u"More"_s}));
        NotesEditState::shared().locked.insert(uuidText(m_project->id()), true);
        // Sent at once although another device holds the lock, and not a second time by the loop.
        finishTask(f, m_relay->pushLocalNow(), std::chrono::milliseconds(1));
        QCOMPARE(m_notes.puts().size(), 2);
        NotesEditState::shared().locked.insert(uuidText(m_project->id()), false);
        // Four seconds of passes with the lock open again: had pushLocalNow() not noted the text
        // as sent, a third PUT would show here.
        f.run(std::chrono::seconds(4));
        QCOMPARE(m_notes.puts().size(), 2);
        QCOMPARE(m_notes.document()->plainText(), u"Agenda\nMine\nMore"_s);
    }

    void serverNotesAreAReloadNotAnEdit()
    {
        f.relay->setSessionID(u"S1"_s);
        record();
        QSignalSpy reloads(m_relay.get(), &RecordingNotesRelay::reloadsChanged);
        tick();
        // The pass that creates the model neither counts nor checks.
        QCOMPARE(m_relay->pollCount(), 0);
        // The server jumps from version 1 to 4 while the relay still has the notes of version 1.
        m_notes.setDocument(notesOf({u"Agenda"_s, u"Theirs"_s}), 4);
        // These two passes bring the count to 1 and 2 and ask nothing. The third makes it 3, asks
        // for the active session, sees version 4 and fetches the notes.
        tick();
        tick();
        QCOMPARE(activeChecks().size(), 0);
        tick();
        QCOMPARE(m_relay->pollCount(), 3);
        QCOMPARE(activeChecks().size(), 1);
        QCOMPARE(activeChecks().front().query.queryItemValue(u"device_id"_s), LiveAPI::liveDeviceID());
        QCOMPARE(m_relay->reloads(m_project->id()), 1);
        QCOMPARE(reloads.size(), 1);
        QCOMPARE(m_project->notesDocument()->plainText(), u"Agenda\nTheirs"_s);
        // Stored in the library.
        QVERIFY(!f.library().hasChanges());
        // The project's text has just changed, but through the relay. If that were taken for a
        // local edit, this pass or the next three seconds would send it back as a PUT.
        tick();
        f.run(std::chrono::seconds(3));
        QCOMPARE(m_notes.puts().size(), 0);
        QCOMPARE(m_relay->reloads(m_project->id()), 1);
    }

    void aNewSessionClosesTheOldModelFirst()
    {
        f.relay->setSessionID(u"S1"_s);
        record();
        tick();
        // The shared pointer keeps the old model alive once the relay has let go of it, so
        // closed() can still be asked.
        const std::shared_ptr<LiveNotesModel> first = m_relay->sharedModel();
        QVERIFY(first);
        // The key is made from the recording's id alone, so models of different sessions of one
        // recording share this entry.
        const QString key = LiveNotesModel::baseKey(uuidText(m_project->id()));
        QVERIFY(Settings::standard().stringValue(key));
        FakeNotesServer second;
        second.install(*f.server, u"S2"_s);
        second.setDocument(notesOf({u"Agenda"_s}), 1);
        // From here the list holds only the requests of the switch.
        f.server->clearRequests();
        f.relay->setSessionID(u"S2"_s);
        tick();
        QVERIFY(first->closed());
        QCOMPARE(m_relay->model()->sessionID(), u"S2"_s);
        QStringList paths;
        for (const RecordedRequest &request : f.server->requests())
            paths.append(QString::fromLatin1(request.method) + u' ' + request.path);
        // The S1 request belongs to closing the old model and comes before the new model's first
        // load from S2. Both end up within a single pass.
        QCOMPARE(paths, (QStringList{u"GET /v1/live/sessions/S1/notes"_s, u"GET /v1/live/sessions/S2/notes"_s}));

        // The session ends: the model goes, the recording stays live while it is recorded.
        f.relay->setSessionID(std::nullopt);
        tick();
        QVERIFY(!m_relay->model());
        QVERIFY(!m_relay->follows(m_project->id()));
        QVERIFY(m_relay->isLive(m_project->id()));
        // With no session left to follow, the stored base is gone too.
        QVERIFY(!Settings::standard().stringValue(key));
    }

    void pullLatestRefreshesAFollowedRecordingElseSyncs()
    {
        double syncLimit = 0.0;
        // Stands in for the library sync and notes the time limit it was given; 0.0 therefore
        // means it was not called.
        LivePresenceModel::syncNowAndWait = [&syncLimit](double seconds) -> QCoro::Task<> {
            syncLimit = seconds;
            co_return;
        };
        // Nothing is recorded or followed yet, so the pull falls back to a sync of at most 8
        // seconds.
        finishTask(f, LivePresenceModel::pullLatest(m_project->id(), *m_relay));
        QCOMPARE(syncLimit, 8.0);
        f.relay->setSessionID(u"S1"_s);
        record();
        tick();
        syncLimit = 0.0;
        m_notes.setDocument(notesOf({u"Theirs"_s}), 2);
        // Now the relay follows the recording: the newer notes come through its model and the sync
        // stays unused.
        finishTask(f, LivePresenceModel::pullLatest(m_project->id(), *m_relay));
        QCOMPARE(syncLimit, 0.0);
        QCOMPARE(m_project->notesDocument()->plainText(), u"Theirs"_s);
        // The hook refers to the local syncLimit, so it must not stay set once this test returns.
        LivePresenceModel::resetForTesting();
    }
};

PELKO_TEST(RecordingNotesRelayTest)
#include "tst_recording_notes_relay.moc"
