// The relay's upload step against the fake server: which final lines, interim text, status and course go out,
// the batches of a full push, the heartbeat of a quiet session, and what a failure or a late reply changes.
#include "core/grapheme_text.h"
#include "core/stored_json.h"
#include "live_relay_fixture.h"
#include "support/test_registry.h"

#include <QJsonArray>

using namespace pelko;
using namespace pelko::test;
using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;
using Phase = LiveRecorder::Phase;

class LiveUploadTest : public QObject
{
    Q_OBJECT

    LiveRelayFixture f;
    MeetingProject *project = nullptr;

    // A recording with session S1, as registration leaves it, on a server that takes every upload.
    void recordWithSession()
    {
        project = f.addProject(u"Lecture"_s);
        f.recorder->setProject(project);
        f.recorder->setPhase(Phase::recording);
        f.relay->bindRecording(project->id());
        f.relay->setSessionID(u"S1"_s);
        f.acceptUploads();
    }

    // One upload step as the loop runs it, with the refresh that comes first.
    void step()
    {
        LiveRelay &relay = *f.relay;
        relay.lastSegments = f.recorder->segments();
        relay.lastTranslate = f.recorder->translationOn();
        if (relay.lastTranslate)
            relay.lastTranslations = relay.collectTranslations(*f.recorder);
        relay.push(f.recorder.get(), project, relay.sessionID().value_or(QString()));
        f.settle();
    }

    QList<QJsonObject> bodies(const QString &endpoint) const
    {
        QList<QJsonObject> result;
        for (const RecordedRequest &request : f.sessionRequests(u"S1"_s, endpoint))
            result.append(request.json().toObject());
        return result;
    }
    QJsonArray lastSegments() const { return bodies(u"segments"_s).last().value(u"segments"_s).toArray(); }
    int requestCount() const { return int(f.server->requests().size()); }

private Q_SLOTS:
    void init() { f.setUp(); }
    void cleanup() { f.tearDown(); }

    // A new session sends its status even with nothing said; a status change alone sends an empty list; a
    // quiet session sends one heartbeat 10 s after its last accepted request and nothing before.
    void statusAloneAndHeartbeat()
    {
        recordWithSession();
        f.recorder->seconds = 3.25;
        step();
        QCOMPARE(bodies(u"segments"_s).size(), 1);
        QCOMPARE(bodies(u"segments"_s).last(),
                 (QJsonObject{{u"device_id"_s, LiveAPI::liveDeviceID()},
                              {u"status"_s, u"recording"_s},
                              {u"elapsed_ms"_s, 3250},
                              {u"segments"_s, QJsonArray()}}));
        f.recorder->setPhase(Phase::paused);
        step();
        QCOMPARE(bodies(u"segments"_s).size(), 2);
        QCOMPARE(bodies(u"segments"_s).last().value(u"status"_s), u"paused"_s);
        QCOMPARE(lastSegments(), QJsonArray());

        f.clock->advance(9900ms);
        step();
        QCOMPARE(requestCount(), 2);
        f.clock->advance(100ms);
        step();
        step();
        QCOMPARE(bodies(u"heartbeat"_s).size(), 1);
        QCOMPARE(bodies(u"heartbeat"_s).last().value(u"status"_s), u"paused"_s);
        QVERIFY(!bodies(u"heartbeat"_s).last().contains(u"segments"_s));
    }

    // A new interim id goes out at once; a changing text under the same id at most every 0.8 s; a text that
    // empties under the same id at once; an empty interim under a new id is only recorded.
    void interimText()
    {
        recordWithSession();
        f.recorder->addLine(u"First line"_s, 1.0);
        step();
        f.recorder->interim = u"  Hel\n"_s;
        step();
        QCOMPARE(lastSegments(), (QJsonArray{QJsonObject{
                                     {u"id"_s, u"s1"_s}, {u"text"_s, u"Hel"_s}, {u"final"_s, false}, {u"start_ms"_s, 2000}}}));
        const int afterFirst = requestCount();
        f.recorder->interim = u"Hello"_s;
        f.clock->advance(700ms);
        step();
        QCOMPARE(requestCount(), afterFirst);
        f.clock->advance(100ms);
        step();
        QCOMPARE(requestCount(), afterFirst + 1);
        QCOMPARE(lastSegments().at(0).toObject().value(u"text"_s), u"Hello"_s);

        f.recorder->interim.clear();
        step();
        QCOMPARE(requestCount(), afterFirst + 2);
        QCOMPARE(lastSegments(), (QJsonArray{QJsonObject{
                                     {u"id"_s, u"s1"_s}, {u"text"_s, QString()}, {u"final"_s, false}, {u"start_ms"_s, 2000}}}));

        f.recorder->addLine(u"Hello there"_s, 2.0);
        step();
        QCOMPARE(lastSegments().size(), 1);
        QCOMPARE(lastSegments().at(0).toObject().value(u"id"_s), u"s1"_s);
        QCOMPARE(lastSegments().at(0).toObject().value(u"final"_s), true);
        QCOMPARE(f.relay->pushedInterimID, u"s2"_s);
        step();
        QCOMPARE(requestCount(), afterFirst + 3);
    }

    // 150 lines go out in two batches; the first holds 99 finals and no interim, the second the rest and the
    // interim; only then is the full push over.
    void fullPushInBatches()
    {
        recordWithSession();
        for (int i = 0; i < 150; ++i)
            f.recorder->addLine(u"Line %1"_s.arg(i), i);
        f.recorder->interim = u"and then"_s;
        step();
        QCOMPARE(lastSegments().size(), 99);
        for (const QJsonValue &record : lastSegments())
            QVERIFY(record.toObject().value(u"final"_s).toBool());
        QVERIFY(f.relay->fullPush);
        step();
        QCOMPARE(lastSegments().size(), 52);
        QCOMPARE(lastSegments().last().toObject().value(u"id"_s), u"s150"_s);
        QVERIFY(!f.relay->fullPush);
        step();
        QCOMPARE(bodies(u"segments"_s).size(), 2);
    }

    // Nothing to send and a full push pending: the heartbeat 10 s later ends the full push. A status the relay
    // does not know is no reason to give the session up.
    void acceptedHeartbeatEndsFullPush_data()
    {
        QTest::addColumn<QString>("status");
        QTest::newRow("recording") << u"recording"_s;
        QTest::newRow("unknown status") << u"resting"_s;
    }
    void acceptedHeartbeatEndsFullPush()
    {
        QFETCH(QString, status);
        recordWithSession();
        QJsonObject reply = LiveRelayFixture::session(u"S1"_s);
        reply.insert(u"status"_s, status);
        f.server->route("POST", u"/v1/live/sessions/S1/heartbeat"_s, FakeResponse::json(200, reply));
        f.relay->lastStatus = u"recording"_s;
        f.relay->lastSentAt = f.clock->now();
        f.clock->advance(10s);
        step();
        QCOMPARE(bodies(u"heartbeat"_s).size(), 1);
        QVERIFY(!f.relay->fullPush);
        QCOMPARE(f.relay->lastSentAt, f.clock->now());
        QCOMPARE(f.relay->sessionID(), std::optional(u"S1"_s));
        QVERIFY(!f.relay->detached());
    }

    // Texts are cut by grapheme clusters, never inside one; an unchanged line is not sent again, a changed
    // translation or speaker is.
    void longLineSentOnceCut()
    {
        recordWithSession();
        f.recorder->offered = true;
        QString text;
        for (int i = 0; i < 3000; ++i)
            text += u"a👍🏽"_s;
        TranscriptSegment &line = f.recorder->addLine(text, 0.0);
        line.speaker = QString(50, u'S');
        TranslationSegment translation;
        translation.text = QString(6000, u't');
        f.recorder->translated.insert(0, translation);
        step();
        const QJsonObject record = lastSegments().at(0).toObject();
        QCOMPARE(record.value(u"text"_s).toString(), graphemePrefix(text, 5000));
        QCOMPARE(graphemeCount(record.value(u"text"_s).toString()), 5000);
        QVERIFY(record.value(u"text"_s).toString().endsWith(u"👍🏽"_s));
        QCOMPARE(record.value(u"translation"_s).toString().size(), 5000);
        QCOMPARE(record.value(u"speaker"_s).toString().size(), 40);
        QCOMPARE(record.value(u"start_ms"_s), 0);
        QCOMPARE(record.value(u"end_ms"_s), 1000);

        f.clock->advance(1s);
        step();
        QCOMPARE(bodies(u"segments"_s).size(), 1);
        f.recorder->lines[0].speaker = u"Ann"_s;
        step();
        QCOMPARE(bodies(u"segments"_s).size(), 2);
        f.recorder->translated[0].text = u"changed"_s;
        step();
        QCOMPARE(bodies(u"segments"_s).size(), 3);
        QCOMPARE(lastSegments().at(0).toObject().value(u"translation"_s), u"changed"_s);
    }

    void whichLinesAreSent_data()
    {
        QTest::addColumn<double>("start");
        QTest::addColumn<qint64>("seeded");
        QTest::addColumn<bool>("sent");
        QTest::addColumn<int>("startMs");
        // The session's timeline starts at 10 s of recording time.
        QTest::newRow("after the base") << 12.3456 << qint64(0) << true << 2345;
        QTest::newRow("just inside the tolerance") << 9.995 << qint64(0) << true << 0;
        QTest::newRow("before the base") << 9.98 << qint64(0) << false << 0;
        QTest::newRow("seeded from another device") << 12.0 << qint64(1) << false << 0;
    }
    void whichLinesAreSent()
    {
        QFETCH(double, start);
        QFETCH(qint64, seeded);
        QFETCH(bool, sent);
        QFETCH(int, startMs);
        recordWithSession();
        f.relay->sessionBase = 10.0;
        f.relay->seededCount = seeded;
        f.recorder->addLine(u"A line"_s, start);
        step();
        QCOMPARE(lastSegments().size(), sent ? 1 : 0);
        if (sent)
            QCOMPARE(lastSegments().at(0).toObject().value(u"start_ms"_s), startMs);
    }

    // An acknowledgement never shown as interim text sends nothing; one that was shown is taken back once.
    void backchannelLines()
    {
        recordWithSession();
        f.recorder->addLine(u"ok"_s, 0.0);
        step();
        QCOMPARE(lastSegments(), QJsonArray());

        f.recorder->interim = u"Mm-hmm"_s;
        f.clock->advance(1s);
        step();
        QCOMPARE(f.relay->interimIDs, QSet<QString>{u"s1"_s});
        f.recorder->interim.clear();
        f.recorder->addLine(u"Mm-hmm"_s, 1.0);
        f.clock->advance(1s);
        step();
        QCOMPARE(lastSegments(), (QJsonArray{QJsonObject{{u"id"_s, u"s1"_s}, {u"text"_s, QString()}, {u"final"_s, true}}}));
        const int sent = requestCount();
        f.relay->fullPush = true;
        step();
        QCOMPARE(requestCount(), sent);
    }

    // The course goes out only when the server's course is known and differs: with the next segments request,
    // or alone in a heartbeat at once.
    void courseChanges()
    {
        recordWithSession();
        const QUuid course = QUuid::createUuid();
        project->setCategoryID(course);
        step();
        QVERIFY(!bodies(u"segments"_s).last().contains(u"category_id"_s));

        f.relay->categorySynced = uuidText(course);
        project->setCategoryID(std::nullopt);
        f.clock->advance(1s);
        step();
        QCOMPARE(bodies(u"heartbeat"_s).size(), 1);
        QCOMPARE(bodies(u"heartbeat"_s).last().value(u"category_id"_s), QJsonValue(QJsonValue::Null));
        QCOMPARE(f.relay->categorySynced, std::optional(u"none"_s));

        project->setCategoryID(course);
        f.recorder->addLine(u"New words"_s, 1.0);
        step();
        QCOMPARE(bodies(u"segments"_s).last().value(u"category_id"_s), uuidText(course));
        QCOMPARE(bodies(u"heartbeat"_s).size(), 1);
        QCOMPARE(f.relay->categorySynced, std::optional(uuidText(course)));
    }

    // A reply that comes back after the session was replaced records nothing for the new session.
    void lateReplyLeavesTheNewSessionAlone()
    {
        recordWithSession();
        const std::shared_ptr<HeldReply> reply = f.hold("POST", u"/v1/live/sessions/S1/segments"_s);
        f.recorder->addLine(u"Words"_s, 0.0);
        step();
        QCOMPARE(reply->waiting(), 1);
        f.relay->setSessionID(u"S2"_s);
        reply->release(FakeResponse::json(200, QJsonObject()));
        f.settle();
        QVERIFY(f.relay->pushed.isEmpty());
        QVERIFY(f.relay->lastStatus.isEmpty());
        QVERIFY(f.relay->fullPush);
        QCOMPARE(f.relay->lastSentAt, Date::distantPast());
    }

    // Failures back off 2, 4, 8 s and bring back the full push; a reply that does not read counts as one. The
    // server's "not found" loses the session instead, with no back-off of its own.
    void failuresBackOff_data()
    {
        QTest::addColumn<FakeResponse>("answer");
        QTest::addColumn<bool>("lost");
        QTest::newRow("server busy") << FakeResponse::text(503, {}) << false;
        QTest::newRow("dropped connection") << FakeResponse::dropped() << false;
        QTest::newRow("other refusal") << FakeResponse::json(400, QJsonObject{{u"error"_s, QJsonObject{{u"code"_s, u"bad"_s}}}})
                                       << false;
        QTest::newRow("heartbeat reply unreadable") << FakeResponse::text(200, "[1]") << false;
        QTest::newRow("not found") << FakeResponse::json(404, QJsonObject{{u"error"_s, QJsonObject{{u"code"_s, u"not_found"_s}}}})
                                   << true;
    }
    void failuresBackOff()
    {
        QFETCH(FakeResponse, answer);
        QFETCH(bool, lost);
        recordWithSession();
        f.relay->lastStatus = u"recording"_s;
        f.relay->fullPush = false;
        f.server->route("POST", u"/v1/live/sessions/S1/heartbeat"_s, answer);
        f.clock->advance(10s);
        step();
        if (lost) {
            QCOMPARE(f.relay->sessionID(), std::nullopt);
            QCOMPARE(f.relay->failures, 1);
            return;
        }
        QVERIFY(f.relay->fullPush);
        QCOMPARE(f.relay->lastStatus, u"recording"_s);
        for (const int wait : {2, 4, 8}) {
            QCOMPARE(f.relay->retryAt, f.clock->now().addingTimeInterval(wait));
            QVERIFY(f.relay->fullPush);
            step();
        }
        QCOMPARE(f.relay->failures, 4);
    }
};

PELKO_TEST(LiveUploadTest)
#include "tst_live_upload.moc"
