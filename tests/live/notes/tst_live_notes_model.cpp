// The shared notes model against the maker's notes routes: the first load's reconciliation by the remembered
// digest, local edits against newer server copies, refused saves, the lock, and replies that are not what they
// should be.
#include "core/settings.h"
#include "live/notes/live_notes_model.h"
#include "live/notes/live_notes_fixture.h"
#include "sync/content_hashes.h"
#include "support/test_registry.h"

#include <QJsonObject>
#include <QTest>

using namespace pelko;
using namespace pelko::test;
using namespace Qt::Literals::StringLiterals;

// Drives one notes model at a time against a fake notes server, with a plain document standing in
// for the local notes. A test sets the local side, the server side and the shared edit state
// (lock, last typing, last confirmation), runs a load, save, refresh or close on the manual clock,
// then compares both documents, the versions and the number of requests. Most tests start from a
// model already loaded on equal copies, so what they count comes from the step under test. Edit
// state and settings are process-wide, so setup and cleanup frame every row.
class LiveNotesModelTest : public QObject
{
    Q_OBJECT

    LiveRelayFixture f;
    // The installed routes capture this object's address, so it is a member that lives as long as
    // the server it answers for.
    FakeNotesServer m_notes;
    // One id keys both the remembered digest in the settings and the entries in the shared edit
    // state. Every test uses it, so an entry left behind would reach the next test.
    const QString m_recording = u"0F6A7C2E-1111-4222-8333-444455556666"_s;
    SummaryDocument m_local = LiveNotesModel::defaultLocal();
    // Counts the model's writes into the local notes. Direct assignments to `m_local` by a test
    // are not counted.
    int m_writes = 0;

    // The callbacks read and write `m_local` at the moment they are called, so a test can replace
    // the document after the load and the model sees it as a local edit. The session id has to
    // match the one the fake routes are installed for in `init()`.
    std::unique_ptr<LiveNotesModel> makeModel()
    {
        auto model = std::make_unique<LiveNotesModel>(u"S1"_s);
        model->recordingID = m_recording;
        model->rememberBase = true;
        model->readLocal = [this] { return m_local; };
        model->writeLocal = [this](const SummaryDocument &document) {
            m_local = document;
            ++m_writes;
        };
        return model;
    }
    // Plants the digest as if both sides had last agreed on `document`. The hash is dereferenced
    // unchecked, so the document must be one that can be hashed.
    void remember(const SummaryDocument &document)
    {
        Settings::standard().setString(LiveNotesModel::baseKey(m_recording), *contentHashOfSummaryDocument(document));
    }
    std::optional<QString> remembered() const
    {
        return Settings::standard().stringValue(LiveNotesModel::baseKey(m_recording));
    }
    // A model loaded on the server's document `lines` at `version`, the local document the same.
    std::unique_ptr<LiveNotesModel> loadedOn(const QStringList &lines, qint64 version)
    {
        m_notes.setDocument(notesOf(lines), version);
        m_local = notesOf(lines);
        std::unique_ptr<LiveNotesModel> model = makeModel();
        finishTask(f, model->load());
        // Drops the load's own requests from the record, so later counts start at zero. The routes
        // stay in place and keep answering.
        f.server->clearRequests();
        return model;
    }
    // Sets the time relative to the clock as it stands now. Call it after the load, since
    // finishing a load may move the clock and make the typing older than asked for.
    void typedAgo(std::chrono::milliseconds ago)
    {
        NotesEditState::shared().lastTyping.insert(m_recording, f.clock->monotonicNow() - ago);
    }

private Q_SLOTS:
    // Qt Test runs this before every test function and every data row. `setUp()` comes first
    // because it creates the clock and the server used below.
    void init()
    {
        f.setUp();
        // Room for times in the past on the monotonic clock.
        f.clock->advance(std::chrono::minutes(5));
        NotesEditState::shared().resetForTesting();
        // Assign before installing: the assignment also clears the path and server pointer that
        // `install()` sets, and `gets()` and `puts()` need both. The server is new for each test,
        // so the routes have to be installed again each time.
        m_notes = FakeNotesServer();
        m_notes.install(*f.server, u"S1"_s);
        m_local = LiveNotesModel::defaultLocal();
        m_writes = 0;
    }
    void cleanup()
    {
        NotesEditState::shared().resetForTesting();
        f.tearDown();
    }

    void emptyNotesOnBothSidesPutNothing_data()
    {
        QTest::addColumn<QString>("local");
        QTest::addColumn<int>("puts");
        QTest::newRow("empty") << QString() << 0;
        QTest::newRow("white space only") << u"  \n\t \n"_s << 0;
        QTest::newRow("written") << u"Plan"_s << 1;
    }
    // The server starts at version 0 without notes. White space counts as empty, so only "Plan" is
    // sent up. No row may write locally, as a server without notes must not blank the local ones.
    void emptyNotesOnBothSidesPutNothing()
    {
        QFETCH(QString, local);
        QFETCH(int, puts);
        m_local.blocks.front().runs = {DocRun{local}};
        std::unique_ptr<LiveNotesModel> model = makeModel();
        finishTask(f, model->load());
        // Gives a delayed save time to fire, so that zero puts means none was scheduled rather
        // than none was due yet.
        f.run(std::chrono::seconds(3));
        QVERIFY(model->loaded());
        QCOMPARE(m_notes.puts().size(), puts);
        QCOMPARE(m_writes, 0);
    }

    // The first load by the digest remembered when both sides last agreed.
    void firstLoadReconcilesByTheRememberedDigest_data()
    {
        QTest::addColumn<QStringList>("agreed");
        QTest::addColumn<QStringList>("local");
        QTest::addColumn<QStringList>("server");
        QTest::addColumn<QStringList>("after");
        QTest::addColumn<int>("revision");
        QTest::addColumn<int>("puts");
        // With "Agenda" agreed, a side that differs from it has changed. When both have, the merge
        // keeps the server's added line ahead of the local one, which costs one local write and
        // one put.
        const QStringList a{u"Agenda"_s}, mine{u"Agenda"_s, u"Mine"_s}, theirs{u"Agenda"_s, u"Theirs"_s};
        QTest::newRow("only the server changed") << a << a << theirs << theirs << 1 << 0;
        QTest::newRow("only the local notes changed") << a << mine << a << mine << 0 << 1;
        QTest::newRow("both changed") << a << mine << theirs << QStringList{u"Agenda"_s, u"Theirs"_s, u"Mine"_s} << 1
                                      << 1;
        // An empty `agreed` list means no digest is stored. Without it the model can't tell which
        // side changed, so the server's copy wins and the local "Mine" line is dropped without a
        // put.
        QTest::newRow("nothing remembered") << QStringList() << mine << theirs << theirs << 1 << 0;
    }
    void firstLoadReconcilesByTheRememberedDigest()
    {
        QFETCH(QStringList, agreed);
        QFETCH(QStringList, local);
        QFETCH(QStringList, server);
        QFETCH(QStringList, after);
        QFETCH(int, revision);
        QFETCH(int, puts);
        if (!agreed.isEmpty())
            remember(notesOf(agreed));
        m_local = notesOf(local);
        m_notes.setDocument(notesOf(server), 5);
        // Another device holds the lock: the reconciling put goes up all the same.
        NotesEditState::shared().locked.insert(m_recording, true);
        std::unique_ptr<LiveNotesModel> model = makeModel();
        finishTask(f, model->load());
        f.settle();
        QCOMPARE(SummaryDocument::canonical(m_local.blocks).plainText(), after.join(u'\n'));
        QCOMPARE(model->revision(), revision);
        // Each write into the local notes goes with exactly one step of the revision, so both
        // counts share a column.
        QCOMPARE(m_writes, revision);
        QCOMPARE(m_notes.puts().size(), puts);
        if (puts > 0) {
            // The put must name the version just loaded, 5. The fake refuses any other base, which
            // would show up as a second put or a wrong digest below.
            QCOMPARE(m_notes.puts().front().json()[u"base_version"].toInteger(), 5);
            QCOMPARE(FakeNotesServer::sent(m_notes.puts().front()), SummaryDocument::canonical(m_local.blocks));
            QCOMPARE(m_notes.puts().front().json()[u"notes"][u"format"].toString(), u"pelko-doc"_s);
        }
        // The digest of what the server now holds is remembered.
        QCOMPARE(remembered(), contentHashOfSummaryDocument(*m_notes.document()));
    }

    void serverBodiesThatAreNoDocumentNeverReplaceTheNotes()
    {
        m_local = notesOf({u"Mine"_s});
        // The format name is a known one but the body is not a valid document: `blocks` is a
        // number. The load has to finish without writing anything.
        m_notes.notes = LiveNotesBody{u"pelko-doc"_s, u"{\"blocks\": 3}"_s};
        m_notes.version = 2;
        std::unique_ptr<LiveNotesModel> model = makeModel();
        finishTask(f, model->load());
        f.settle();
        QCOMPARE(m_writes, 0);
        QCOMPARE(m_local.plainText(), u"Mine"_s);
        // A newer copy of another format name is not taken in either.
        m_notes.notes = LiveNotesBody{u"Markdown"_s, u"# Theirs"_s};
        m_notes.version = 9;
        finishTask(f, model->refresh());
        QCOMPARE(m_local.plainText(), u"Mine"_s);
        // The version moves on to 9 although the body was not taken in: the model keeps track of
        // the server's version apart from its text.
        QCOMPARE(model->version, 9);
    }

    void newerCopyWhileTyping_data()
    {
        QTest::addColumn<int>("typedAgoMs");
        QTest::addColumn<QString>("after");
        // The limit is exclusive: at 2900 ms the user still counts as typing and keeps the local
        // text, at exactly 3000 ms the newer copy goes in.
        QTest::newRow("typed 2.9 s ago") << 2900 << u"Agenda"_s;
        QTest::newRow("typed 3 s ago") << 3000 << u"Theirs"_s;
    }
    void newerCopyWhileTyping()
    {
        QFETCH(int, typedAgoMs);
        QFETCH(QString, after);
        std::unique_ptr<LiveNotesModel> model = loadedOn({u"Agenda"_s}, 1);
        typedAgo(std::chrono::milliseconds(typedAgoMs));
        model->receiveRemote(LiveNotes{2, LiveNotesBody{u"text"_s, u"Theirs"_s}, u"Phone"_s, std::nullopt});
        QCOMPARE(m_local.plainText(), after);
        // Version 2 is adopted in both rows. When the local text is kept, a put is left pending to
        // send it up and no last editor is shown. When the copy is taken, the editor is set and
        // nothing is pending.
        QCOMPARE(model->version, 2);
        QCOMPARE(model->lastEditor().has_value(), after == u"Theirs"_s);
        QCOMPARE(model->hasPutTask(), after == u"Agenda"_s);
    }

    void refusedSaves_data()
    {
        QTest::addColumn<int>("confirmedAgoS");
        QTest::addColumn<bool>("alwaysRefused");
        QTest::addColumn<int>("puts");
        QTest::addColumn<QString>("after");
        // The fake is at version 4 while the model still believes 1. Confirmed 29 s ago, the first
        // put is refused with version 4 and the second, based on 4, is accepted as 5. From 30 s on
        // the model gives way after one refusal.
        QTest::newRow("confirmed 29 s ago: sent again") << 29 << false << 2 << u"Mine"_s;
        QTest::newRow("confirmed 30 s ago: server copy taken") << 30 << false << 1 << u"Theirs"_s;
        QTest::newRow("refused three times: two retries") << 1 << true << 3 << u"Mine"_s;
    }
    void refusedSaves()
    {
        QFETCH(int, confirmedAgoS);
        QFETCH(bool, alwaysRefused);
        QFETCH(int, puts);
        QFETCH(QString, after);
        std::unique_ptr<LiveNotesModel> model = loadedOn({u"Agenda"_s}, 1);
        m_notes.setDocument(notesOf({u"Theirs"_s}), 4);
        m_notes.alwaysConflict = alwaysRefused;
        NotesEditState::shared().confirmedAt.insert(m_recording,
                                                    f.clock->monotonicNow() - std::chrono::seconds(confirmedAgoS));
        m_local = notesOf({u"Mine"_s});
        model->schedulePut(false, 0.0);
        f.run(std::chrono::seconds(5));
        QCOMPARE(m_notes.puts().size(), puts);
        QCOMPARE(m_local.plainText(), after);
        // Only the row with two puts ends in an accepted save, 4 + 1 = 5. The others stop at the 4
        // learned from the refusal, and no put task may be left running to try again.
        QCOMPARE(model->version, puts == 2 ? 5 : 4);
        QVERIFY(!model->hasPutTask());
    }

    void aConflictWithoutAVersionChangesNothing()
    {
        std::unique_ptr<LiveNotesModel> model = loadedOn({u"Agenda"_s}, 3);
        m_local = notesOf({u"Mine"_s});
        // The refusal carries the error code but neither a version nor notes, so there is nothing
        // to rebase on. The save ends as `done`, not as a retry.
        m_notes.scriptedPuts = {FakeResponse::json(409, QJsonObject{{u"error"_s, QJsonObject{{u"code"_s, u"notes_conflict"_s}}}})};
        QCOMPARE(finishTask(f, model->putOnce(false)), LiveNotesModel::PutOutcome::done);
        QCOMPARE(model->version, 3);
        QCOMPARE(m_local.plainText(), u"Mine"_s);
    }

    void lockedDeviceSendsOnlyWhenForced()
    {
        std::unique_ptr<LiveNotesModel> model = loadedOn({u"Agenda"_s}, 1);
        NotesEditState::shared().locked.insert(m_recording, true);
        m_local = notesOf({u"Mine"_s});
        QVERIFY(!model->editable());
        // `done` is also the outcome when nothing was sent, so the request count is what tells the
        // two cases apart.
        QCOMPARE(finishTask(f, model->putOnce(false)), LiveNotesModel::PutOutcome::done);
        QCOMPARE(m_notes.puts().size(), 0);
        QCOMPARE(finishTask(f, model->putOnce(true)), LiveNotesModel::PutOutcome::done);
        QCOMPARE(m_notes.puts().size(), 1);
        QCOMPARE(model->version, 2);
        QCOMPARE(model->base(), SummaryDocument::canonical(m_local.blocks));
    }

    // Edits made while the saves failed are kept by a refresh that finds nothing newer on the server.
    void refreshKeepsUnsentEditsAgainstTheSameVersion_data()
    {
        QTest::addColumn<qint64>("serverVersion");
        QTest::addColumn<bool>("locked");
        QTest::addColumn<QString>("after");
        QTest::addColumn<int>("puts");
        // "Mine" survives only if the server is still at 3 and this device may edit, and then it
        // is sent. A lock held elsewhere or version 4 makes the server's "Agenda" replace it.
        QTest::newRow("same version, may edit") << qint64(3) << false << u"Mine"_s << 1;
        QTest::newRow("same version, locked out") << qint64(3) << true << u"Agenda"_s << 0;
        QTest::newRow("newer version") << qint64(4) << false << u"Agenda"_s << 0;
    }
    void refreshKeepsUnsentEditsAgainstTheSameVersion()
    {
        QFETCH(qint64, serverVersion);
        QFETCH(bool, locked);
        QFETCH(QString, after);
        QFETCH(int, puts);
        std::unique_ptr<LiveNotesModel> model = loadedOn({u"Agenda"_s}, 3);
        // Exactly as many failures as the flush has tries. Once they are used up the fake answers
        // normally again, so the put after the refresh can succeed.
        m_notes.scriptedPuts = {FakeResponse::json(503, QJsonObject()), FakeResponse::json(503, QJsonObject()),
                                FakeResponse::json(503, QJsonObject())};
        m_local = notesOf({u"Mine"_s});
        // Well past the 3 s typing limit, so recent typing can't be the reason the edit is kept.
        typedAgo(std::chrono::minutes(1));
        // Offline: the flush gives up after three tries and the edit stays local.
        finishTask(f, model->flush());
        QCOMPARE(m_notes.puts().size(), 3);
        f.server->clearRequests();
        // Only the number changes. The server's text stays "Agenda", so in the last row the newer
        // version alone decides.
        m_notes.version = serverVersion;
        NotesEditState::shared().locked.insert(m_recording, locked);
        finishTask(f, model->refresh());
        f.run(std::chrono::seconds(2));
        QCOMPARE(m_local.plainText(), after);
        QCOMPARE(m_notes.puts().size(), puts);
        if (puts > 0)
            QCOMPARE(m_notes.document()->plainText(), u"Mine"_s);
    }

    void closingForgetsTheRememberedDigest()
    {
        remember(notesOf({u"Agenda"_s}));
        // A model that never loaded closes without asking the server, yet still removes the stored
        // digest.
        std::unique_ptr<LiveNotesModel> never = makeModel();
        finishTask(f, never->close());
        QCOMPARE(m_notes.gets().size(), 0);
        QVERIFY(!remembered());
        QVERIFY(never->closed());

        std::unique_ptr<LiveNotesModel> model = loadedOn({u"Agenda"_s}, 2);
        QVERIFY(remembered());
        m_local = notesOf({u"Mine"_s});
        finishTask(f, model->close());
        // The last edit went up before the model closed.
        QCOMPARE(m_notes.gets().size(), 1);
        QCOMPARE(m_notes.document()->plainText(), u"Mine"_s);
        QVERIFY(!remembered());
    }

    void putRepliesMustCarryAnIntegerVersion_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("integer beside other keys") << QByteArray(R"({"version":7,"updated_at":"x"})") << true;
        QTest::newRow("missing") << QByteArray(R"({"updated_at":"x"})") << false;
        QTest::newRow("null") << QByteArray(R"({"version":null})") << false;
        QTest::newRow("text") << QByteArray(R"({"version":"7"})") << false;
        QTest::newRow("fraction") << QByteArray(R"({"version":7.5})") << false;
        QTest::newRow("no object") << QByteArray(R"([7])") << false;
    }
    // A 200 status is not enough. Without a whole-number version the save backs off and leaves
    // version and base as they were, so the edit still counts as unsent. An accepted reply's
    // version is taken as given, here from 1 straight to 7.
    void putRepliesMustCarryAnIntegerVersion()
    {
        QFETCH(QByteArray, reply);
        QFETCH(bool, accepted);
        std::unique_ptr<LiveNotesModel> model = loadedOn({u"Agenda"_s}, 1);
        const SummaryDocument before = model->base();
        m_notes.scriptedPuts = {FakeResponse::text(200, reply, "application/json")};
        m_local = notesOf({u"Mine"_s});
        const LiveNotesModel::PutOutcome outcome = finishTask(f, model->putOnce(false));
        QCOMPARE(outcome, accepted ? LiveNotesModel::PutOutcome::done : LiveNotesModel::PutOutcome::backOff);
        QCOMPARE(model->version, accepted ? 7 : 1);
        QCOMPARE(model->base(), accepted ? SummaryDocument::canonical(m_local.blocks) : before);
    }

    void firstLoadFailures_data()
    {
        QTest::addColumn<FakeResponse>("answer");
        QTest::addColumn<int>("gets");
        QTest::addColumn<bool>("ended");
        const QJsonObject ended{{u"error"_s, QJsonObject{{u"code"_s, u"session_ended"_s}}}};
        QTest::newRow("session ended") << FakeResponse::json(410, ended) << 1 << true;
        QTest::newRow("not found") << FakeResponse::json(404, QJsonObject()) << 1 << true;
        QTest::newRow("busy") << FakeResponse::json(503, QJsonObject()) << 4 << false;
        // The network stack may send a dropped request again by itself: at least four.
        QTest::newRow("dropped") << FakeResponse::dropped() << -4 << false;
    }
    void firstLoadFailures()
    {
        QFETCH(FakeResponse, answer);
        QFETCH(int, gets);
        QFETCH(bool, ended);
        m_local = notesOf({u"Mine"_s});
        // Eight answers where the model asks four times, so repeats by the network stack still
        // meet the same failure instead of an ordinary reply.
        m_notes.scriptedGets = {answer, answer, answer, answer, answer, answer, answer, answer};
        std::unique_ptr<LiveNotesModel> model = makeModel();
        const std::chrono::milliseconds start = f.clock->monotonicNow();
        finishTask(f, model->load());
        QVERIFY(model->loaded());
        QCOMPARE(model->ended(), ended);
        if (gets > 0)
            QCOMPARE(m_notes.gets().size(), gets);
        else
            QVERIFY(m_notes.gets().size() >= -gets);
        // Pauses of 1, 2, 4 and 8 s before giving up.
        if (!ended)
            QVERIFY(f.clock->monotonicNow() - start >= std::chrono::seconds(15));
        QCOMPARE(m_local.plainText(), u"Mine"_s);
        // An ended model sends nothing more.
        model->schedulePut(true, 0.0);
        f.run(std::chrono::seconds(1));
        QCOMPARE(m_notes.puts().size(), ended ? 0 : 1);
    }
};

// The generated moc source is included below because a `Q_OBJECT` class declared in a .cpp file
// needs its meta-object code in the same translation unit.
PELKO_TEST(LiveNotesModelTest)
#include "tst_live_notes_model.moc"
