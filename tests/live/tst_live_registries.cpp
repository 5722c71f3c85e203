// The relay's registries in the user defaults: own sessions, unsent ends and their sweeps, and the hand-off
// snapshots, on a settings file and against the fake server.
#include "core/stored_json.h"
#include "live/relay/handoff_pending.h"
#include "live_relay_fixture.h"
#include "model/stable_hash.h"
#include "support/test_registry.h"

using namespace pelko;
using namespace pelko::test;
using namespace Qt::Literals::StringLiterals;

class LiveRegistriesTest : public QObject
{
    Q_OBJECT

    LiveRelayFixture f;

    QStringList sweep()
    {
        f.server->clearRequests();
        QCoro::waitFor(f.relay->retryPendingEnds());
        QStringList tried;
        for (const RecordedRequest &request : f.server->requests())
            tried.append(request.path.section(u'/', 4, 4));
        return tried;
    }
    void answerEnd(const QString &sessionID, FakeResponse response)
    {
        f.server->route("POST", u"/v1/live/sessions/"_s + sessionID + u"/end"_s, std::move(response));
    }
    static FakeResponse refusal(const QString &code)
    {
        return FakeResponse::json(409, QJsonObject{{u"error"_s, QJsonObject{{u"code"_s, code}}}});
    }

private Q_SLOTS:
    void init() { f.setUp(); }
    void cleanup() { f.tearDown(); }

    void ownSessionsAreRememberedAndForgotten()
    {
        const QUuid recording = QUuid::createUuid();
        // A value of the wrong type reads as empty and is replaced by the next write.
        Settings::standard().setString(QString::fromLatin1(kLiveMySessionsKey), u"garbage"_s);
        QCOMPARE(LiveRelay::ownSession(recording), std::nullopt);
        LiveRelay::rememberOwnSession(recording, u"S1"_s);
        QCOMPARE(Settings::standard().dictValue(QString::fromLatin1(kLiveMySessionsKey)),
                 std::optional(QVariantMap{{uuidText(recording), u"S1"_s}}));
        LiveRelay::forgetOwnSession(QUuid::createUuid());
        QCOMPARE(LiveRelay::ownSession(recording), std::optional(u"S1"_s));
        LiveRelay::forgetOwnSession(recording);
        QCOMPARE(LiveRelay::ownSession(recording), std::nullopt);
    }

    // Entries are "<recording>,<elapsed>" with nothing and -1 for unknown parts; the retry sends the elapsed
    // time only when it is known.
    void queuedEndsAndTheirBodies()
    {
        const QUuid recording = QUuid::createUuid();
        LiveRelay::queueEnd(u"S1"_s, std::nullopt, std::nullopt);
        LiveRelay::queueEnd(u"S2"_s, recording, 0);
        LiveRelay::queueEnd(u"S2"_s, recording, 4200);
        QCOMPARE(LiveRelay::pendingEnds(),
                 (QMap<QString, QString>{{u"S1"_s, u",-1"_s}, {u"S2"_s, uuidText(recording) + u",4200"_s}}));
        LiveRelay::queueEnd(u"S3"_s, recording, 0);
        f.server->routePrefix("POST", u"/v1/live/sessions/"_s, [](const RecordedRequest &request) {
            return FakeResponse::json(200, LiveRelayFixture::session(request.path.section(u'/', 4, 4)));
        });
        QCOMPARE(sweep(), (QStringList{u"S1"_s, u"S2"_s, u"S3"_s}));
        const QList<RecordedRequest> requests = f.server->requests();
        QCOMPARE(requests.at(0).json().toObject(), (QJsonObject{{u"device_id"_s, LiveAPI::liveDeviceID()}}));
        QCOMPARE(requests.at(1).json().toObject().value(u"elapsed_ms"_s), QJsonValue(4200));
        QCOMPARE(requests.at(2).json().toObject().value(u"elapsed_ms"_s), QJsonValue(0));
        QVERIFY(LiveRelay::pendingEnds().isEmpty());
    }

    // Gone codes drop the entry and the sweep goes on; any other failure stops it, and the entry that failed
    // moves behind the ones not tried yet.
    void sweepsStopAtAFailureAndTryTheLongestWaitingFirst()
    {
        for (const QString &id : {u"S1"_s, u"S2"_s, u"S3"_s, u"S4"_s})
            LiveRelay::queueEnd(id, std::nullopt, 10);
        answerEnd(u"S1"_s, refusal(u"not_recording_device"_s));
        answerEnd(u"S2"_s, FakeResponse::json(200, LiveRelayFixture::session(u"S2"_s)));
        answerEnd(u"S3"_s, FakeResponse::text(503, {}));
        answerEnd(u"S4"_s, FakeResponse::text(404, {}));
        QCOMPARE(sweep(), (QStringList{u"S1"_s, u"S2"_s, u"S3"_s}));
        QCOMPARE(LiveRelay::pendingEnds().keys(), (QStringList{u"S3"_s, u"S4"_s}));

        f.clock->advance(std::chrono::seconds(60));
        answerEnd(u"S4"_s, FakeResponse::text(200, "not a session"));
        QCOMPARE(sweep(), (QStringList{u"S4"_s}));
        f.clock->advance(std::chrono::seconds(60));
        // Both failed once now: the one that failed longer ago goes first.
        QCOMPARE(sweep(), (QStringList{u"S3"_s}));
        answerEnd(u"S3"_s, refusal(u"session_ended"_s));
        answerEnd(u"S4"_s, FakeResponse::json(200, LiveRelayFixture::session(u"S4"_s)));
        f.clock->advance(std::chrono::seconds(60));
        QCOMPARE(sweep(), (QStringList{u"S4"_s, u"S3"_s}));
        QVERIFY(LiveRelay::pendingEnds().isEmpty());
    }

    void signedOutSweepsSendNothing()
    {
        LiveRelay::queueEnd(u"S1"_s, std::nullopt, 10);
        LiveRelayFixture::signOut();
        QVERIFY(sweep().isEmpty());
        QCOMPARE(LiveRelay::pendingEnds().size(), 1);
    }

    // An end the server reports as taken over marks its recording handed off, unless it is in the bin.
    void takenOverEndsMarkTheRecording()
    {
        MeetingProject *kept = f.addProject(u"Kept"_s);
        MeetingProject *binned = f.addProject(u"Binned"_s);
        binned->setDeletedAt(f.clock->now());
        kept->setStatusRaw(u"recording"_s);
        binned->setStatusRaw(u"recording"_s);
        QVERIFY(f.library().save());
        LiveRelay::queueEnd(u"S1"_s, kept->id(), 10);
        LiveRelay::queueEnd(u"S2"_s, binned->id(), 10);
        LiveRelay::queueEnd(u"S3"_s, std::nullopt, 10);
        QJsonObject takenOver = LiveRelayFixture::session(u"S"_s);
        takenOver.insert(u"status"_s, u"ended"_s);
        takenOver.insert(u"end_reason"_s, u"taken_over"_s);
        f.server->routePrefix("POST", u"/v1/live/sessions/"_s,
                             [takenOver](const RecordedRequest &) { return FakeResponse::json(200, takenOver); });
        QCOMPARE(sweep().size(), 3);
        QCOMPARE(kept->statusRaw(), u"handedOff"_s);
        QCOMPARE(kept->statusMessage(), std::optional(u"another device"_s));
        QVERIFY(HandoffPending::snap(kept->id()));
        QCOMPARE(binned->statusRaw(), u"recording"_s);
        QVERIFY(!HandoffPending::snap(binned->id()));
        QVERIFY(LiveRelay::pendingEnds().isEmpty());
    }

    // The snapshot of a recording: hashes of its title and notes, its course, and when it was taken.
    void snapshotsOfHandedOffRecordings()
    {
        MeetingProject *plain = f.addProject(QString());
        MeetingProject *broken = f.addProject(u"Broken notes"_s);
        broken->setNotesDocData(QByteArray("{not a document"));
        const QUuid course = QUuid::createUuid();
        broken->setCategoryID(course);
        HandoffPending::remember(*plain);
        HandoffPending::remember(*broken);
        QCOMPARE(HandoffPending::snap(plain->id()),
                 (HandoffPending::Snap{-3750763034362895579, std::nullopt, 0, f.clock->now()}));
        QCOMPARE(HandoffPending::snap(broken->id()),
                 (HandoffPending::Snap{fnv1aHash(u"Broken notes"_s), uuidText(course), 0, f.clock->now()}));
        // Stored as a data value that reads back the same.
        QVERIFY(Settings::standard().bytesValue(QString::fromLatin1(kHandoffPendingKey)));
    }
};

PELKO_TEST(LiveRegistriesTest)
#include "tst_live_registries.moc"
