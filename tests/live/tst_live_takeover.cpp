// Continuing another device's recording here: the viewer's request and its freshness, the claim's body, its
// retries and the messages of a failed claim, the adoption of the claimed session, and the question before a
// paused recording is resumed here.
#include "core/bilingual_text.h"
#include "core/stored_json.h"
#include "live/watcher/live_watcher.h"
#include "live_relay_fixture.h"
#include "support/test_metatypes.h"
#include "support/test_registry.h"

#include <QSignalSpy>

using namespace pelko;
using namespace pelko::test;
using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;
using Phase = LiveRecorder::Phase;

namespace tst_live_takeover_detail {

const QString kSessions = u"/v1/live/sessions"_s;
// Keep the lower case: claimBody expects this exact spelling in the request, while claimed() sends
// the id back in upper case, so the tests cover both forms.
const QString kRecording = u"7d3f0a52-9c1e-4b8a-a0f1-22c3d4e5f601"_s;

// Passing nullopt leaves the recording id or the title out, which is not the same as an empty
// string; claimBody tries both for the title.
LiveSession from(const std::optional<QString> &recording = kRecording, const std::optional<QString> &title = u"Physics"_s)
{
    LiveSession session;
    session.id = u"S-ipad"_s;
    session.deviceID = u"dev-ipad"_s;
    session.deviceName = u"iPad"_s;
    session.platform = u"ios"_s;
    session.status = u"recording"_s;
    session.recordingID = recording;
    session.title = title;
    return session;
}

// The server's answer to a claim: this device's new session "S-here" for the same recording, plus
// the fields a row is about. claimed({{"offset_ms", 5000}}) is that session with an offset of 5 s.
QJsonObject claimed(const QJsonObject &extra)
{
    QJsonObject json = LiveRelayFixture::session(u"S-here"_s, kRecording.toUpper());
    // Insert replaces a key that is already there, so a field in extra wins over the fixture's
    // default.
    for (auto it = extra.begin(); it != extra.end(); ++it)
        json.insert(it.key(), it.value());
    return json;
}

} // namespace tst_live_takeover_detail

// A test marks another device's session with markTakeover, runs the claim through claim(), and
// then looks at the plan, the toast and the relay's state. Answers are queued with answerClaims
// beforehand, and the manual clock drives both the age of a request and the waits between
// attempts. The outcomes are a dropped request, a failed claim, a new session that is ended again,
// or an adopted one. The resume question at the end needs no claim and works from state set by
// hand.
class LiveTakeoverTest : public QObject
{
    Q_OBJECT

    LiveRelayFixture f;
    // Arrival of each claim in seconds. The test object lives on across rows, so init has to empty
    // this list.
    QList<double> m_times;

    // Answers the claims in turn (the last answer repeats), noting when each came on the manual clock.
    void answerClaims(const QList<FakeResponse> &answers)
    {
        // The route keeps the handler after this function has returned, and takeFirst has to
        // change the list from inside it. A shared pointer gives both: the queue lives as long as
        // the handler, and copies of the handler share it.
        auto queue = std::make_shared<QList<FakeResponse>>(answers);
        f.server->route("POST", tst_live_takeover_detail::kSessions, [this, queue](const RecordedRequest &) {
            m_times.append(double(f.clock->monotonicNow().count()) / 1000.0);
            // Removes answers until one is left and then keeps giving that one: with 503, 503, 200
            // the third claim and later ones get the 200. The list must hold at least one answer,
            // since first() needs an element.
            return queue->size() > 1 ? queue->takeFirst() : queue->first();
        });
    }
    std::optional<LiveTakeoverPlan> claim()
    {
        QCoro::Task<std::optional<LiveTakeoverPlan>> task = f.relay->claimTakeover();
        // The waits between attempts run on the manual clock, which moves only through run.
        // Waiting for the task directly would block at the first retry, so time is advanced in
        // small steps until the task is done.
        while (!task.isReady())
            f.run(100ms);
        // The task is finished by now, so this only takes out its result.
        return QCoro::waitFor(std::move(task));
    }
    QList<RecordedRequest> claims() const { return f.server->requests("POST", tst_live_takeover_detail::kSessions); }

private Q_SLOTS:
    void init()
    {
        f.setUp();
        m_times.clear();
        f.acceptUploads();
    }
    void cleanup() { f.tearDown(); }

    // A request that is stale or names no usable recording is dropped without a word and without a request.
    void unusableRequestsAreDropped_data()
    {
        QTest::addColumn<std::optional<QString>>("recording");
        QTest::addColumn<int>("age");
        QTest::addColumn<bool>("pending");
        QTest::newRow("31 s old") << std::optional(tst_live_takeover_detail::kRecording) << 31 << false;
        QTest::newRow("without a recording id") << std::optional<QString>() << 0 << false;
        // The request still counts as pending, because takeoverPending does not judge the form of
        // the id; the claim does. This text would lead to another path if it were ever put into a
        // URL.
        QTest::newRow("not a UUID") << std::optional(u"../../v1/account"_s) << 0 << true;
        // A parse that stops after the UUID would accept this one, so the text has to be checked
        // as a whole.
        QTest::newRow("a UUID with trailing text") << std::optional<QString>(tst_live_takeover_detail::kRecording + u"?x=1"_s)
                                                   << 0 << true;
    }
    void unusableRequestsAreDropped()
    {
        QFETCH(std::optional<QString>, recording);
        QFETCH(int, age);
        QFETCH(bool, pending);
        // The prepared answer is one that would be adopted, so a claim sent by mistake would show
        // in the plan and the session id as well as in the request list.
        answerClaims({FakeResponse::json(200, tst_live_takeover_detail::claimed({{u"offset_ms"_s, 5000}}))});
        f.relay->markTakeover(tst_live_takeover_detail::from(recording));
        // The age is counted from markTakeover on the manual clock, so the mark has to come before
        // this step.
        f.clock->advance(std::chrono::seconds(age));
        QCOMPARE(f.relay->takeoverPending(), pending);
        QVERIFY(!claim());
        // A dropped request is used up too. If it stayed, a later start could pick it up again.
        QVERIFY(!f.relay->takeoverNext);
        QVERIFY(!f.relay->takeoverFrom);
        QVERIFY(f.server->requests().isEmpty());
        QCOMPARE(f.shownToast(), QString());
        QVERIFY(!f.relay->sessionID());
    }

    // The takeover form: the recording id exactly as received, the title cut to 200 characters and left out
    // when empty, the languages only when the other device sent them, never a course.
    void claimBody_data()
    {
        QTest::addColumn<std::optional<QString>>("title");
        QTest::addColumn<std::optional<QString>>("sent");
        QTest::addColumn<bool>("languages");
        // The emoji is one visible character made of five UTF-16 units, so each repeat is 3
        // characters but 7 units, and 100 repeats make 300 characters.
        const QString letters = QString(u"ab👩‍💻"_s).repeated(100);
        QTest::newRow("short title, languages") << std::optional(u"Physics"_s) << std::optional(u"Physics"_s) << true;
        QTest::newRow("empty title") << std::optional(QString()) << std::optional<QString>() << false;
        QTest::newRow("no title") << std::optional<QString>() << std::optional<QString>() << false;
        // 66 repeats give 198 characters and "ab" makes 200. That is 464 UTF-16 units, so the cut
        // has to count visible characters; cutting by units would end far earlier and could split
        // an emoji.
        QTest::newRow("300 characters") << std::optional(letters) << std::optional<QString>(QString(u"ab👩‍💻"_s).repeated(66) + u"ab"_s)
                                        << false;
    }
    void claimBody()
    {
        namespace detail = tst_live_takeover_detail;
        QFETCH(std::optional<QString>, title);
        QFETCH(std::optional<QString>, sent);
        QFETCH(bool, languages);
        // With continued_from in the answer the claim is adopted. Without it and without an offset
        // the relay would take the session for a new one and return no plan.
        answerClaims({FakeResponse::json(200, detail::claimed({{u"continued_from"_s, u"S-ipad"_s}}))});
        LiveSession other = detail::from(detail::kRecording, title);
        if (languages) {
            other.sourceLanguage = u"zh-CN"_s;
            other.targetLanguage = u"en"_s;
        }
        f.relay->markTakeover(other);
        QVERIFY(f.relay->takeoverPending());
        QVERIFY(claim());
        QCOMPARE(claims().size(), 1);
        const QJsonObject body = claims().first().json().toObject();
        // The body is compared as a whole, so an additional key such as a course fails the test.
        // The id is expected in its received lower case, not in a normalised form.
        QJsonObject expected{{u"device_id"_s, LiveAPI::liveDeviceID()}, {u"device_name"_s, LiveAPI::deviceName()},
                             {u"platform"_s, u"mac"_s},                 {u"recording_id"_s, detail::kRecording},
                             {u"takeover"_s, true},                     {u"elapsed_ms"_s, 0}};
        // A missing title and an empty one look alike to the server: in both cases the key is left
        // out.
        if (sent)
            expected.insert(u"title"_s, *sent);
        if (languages) {
            expected.insert(u"source_language"_s, u"zh-CN"_s);
            expected.insert(u"target_language"_s, u"en"_s);
        }
        QCOMPARE(body, expected);
    }

    // Failures that may pass are tried three times, 1 s and 2 s apart; a device that records is named at once;
    // any other refusal gives up at once. Every failure keeps the relay as it was and consumes the request.
    void failedClaims_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QList<double>>("times");
        QTest::addColumn<QString>("message");
        const QString connection = u"Couldn’t take over. Check your connection."_s;
        QTest::newRow("three offline") << u"busy"_s << QList<double>{0, 1, 3} << connection;
        QTest::newRow("three conflicts") << u"conflict"_s << QList<double>{0, 1, 3} << connection;
        // A 200 whose session cannot be read is no success and is tried again like a lost
        // connection.
        QTest::newRow("unreadable success") << u"unreadable"_s << QList<double>{0, 1, 3} << connection;
        QTest::newRow("another device records") << u"named"_s << QList<double>{0}
                                                << u"Phone is recording. Couldn’t take over."_s;
        // The refusal carries text where the session should be, so there is no device name to show
        // and the message uses the general wording.
        QTest::newRow("another device, no session") << u"unnamed"_s << QList<double>{0}
                                                    << u"Another device is recording. Couldn’t take over."_s;
        QTest::newRow("other refusal") << u"refused"_s << QList<double>{0} << connection;
    }
    void failedClaims()
    {
        namespace detail = tst_live_takeover_detail;
        QFETCH(QString, answer);
        QFETCH(QList<double>, times);
        QFETCH(QString, message);
        // Puts the error beside any extra fields, because the refusal that names a device carries
        // its session at the top level next to "error".
        const auto refusal = [](int status, const QString &code, const QJsonObject &extra = {}) {
            QJsonObject body = extra;
            body.insert(u"error"_s, QJsonObject{{u"code"_s, code}});
            return FakeResponse::json(status, body);
        };
        // Two of the refusals share the status 409, and the code decides between them: "conflict"
        // is tried again, "another_device_recording" gives up at once.
        const QHash<QString, FakeResponse> answers{
            {u"busy"_s, FakeResponse::text(503, {})},
            {u"conflict"_s, refusal(409, u"conflict"_s)},
            {u"unreadable"_s, FakeResponse::json(200, QJsonObject{{u"id"_s, 3}})},
            {u"named"_s, refusal(409, u"another_device_recording"_s,
                                 {{u"session"_s, QJsonObject{{u"id"_s, u"S-phone"_s},
                                                             {u"device_id"_s, u"dev-phone"_s},
                                                             {u"device_name"_s, u"Phone"_s},
                                                             {u"platform"_s, u"ios"_s},
                                                             {u"status"_s, u"recording"_s}}}})},
            {u"unnamed"_s, refusal(409, u"another_device_recording"_s, {{u"session"_s, u"Phone"_s}})},
            {u"refused"_s, refusal(400, u"bad_request"_s)},
        };
        // A single answer repeats, so each attempt of a row meets the same failure.
        answerClaims({answers.value(answer)});
        f.relay->markTakeover(detail::from());
        QVERIFY(!claim());
        QCOMPARE(f.shownToast(), message);
        // The request is gone after a failure, so trying again takes a new markTakeover; the relay
        // does not take up the old one later.
        QVERIFY(!f.relay->takeoverNext);
        QVERIFY(!f.relay->sessionID());
        QVERIFY(!f.relay->recordingID);
        // No further attempt follows, and the message goes after 5 s.
        f.run(30s, 1s);
        QCOMPARE(m_times, times);
        QCOMPARE(f.shownToast(), QString());
    }

    // Two failures that may pass, then the session: claimed on the third attempt.
    void claimSucceedsOnTheThirdAttempt()
    {
        namespace detail = tst_live_takeover_detail;
        answerClaims({FakeResponse::text(503, {}), FakeResponse::text(503, {}),
                      FakeResponse::json(200, detail::claimed({{u"continued_from"_s, u"S-ipad"_s}, {u"offset_ms"_s, 9000}}))});
        f.relay->markTakeover(detail::from());
        const std::optional<LiveTakeoverPlan> plan = claim();
        QVERIFY(plan);
        QCOMPARE(plan->session.id, u"S-here"_s);
        // The first claim goes at 0 s, the second after a wait of 1 s, and the third after 2 s
        // more, at 3 s.
        QCOMPARE(m_times, (QList<double>{0, 1, 3}));
        // The offset arrives in milliseconds and is kept in seconds: 9000 becomes 9.0. Times sent
        // later are counted from this base.
        QCOMPARE(f.relay->sessionBase, 9.0);
        // Failed attempts that are followed by a success stay silent; the message belongs to the
        // final failure only.
        QCOMPARE(f.shownToast(), QString());
    }

    // Success adopts the session here on the other device's timeline, unless the server opened a new one
    // because that device had stopped: that one is ended at once.
    void successfulClaims_data()
    {
        QTest::addColumn<QJsonObject>("reply");
        QTest::addColumn<bool>("adopted");
        QTest::addColumn<double>("base");
        QTest::addColumn<QString>("course");
        // An offset of zero counts the same as no offset: with no continued_from either, nothing
        // shows that the other device's recording goes on here.
        QTest::newRow("new session") << QJsonObject{{u"offset_ms"_s, 0}} << false << 0.0 << QString();
        QTest::newRow("new session, no offset") << QJsonObject{} << false << 0.0 << QString();
        // An offset above zero is proof enough of a continued recording, even without
        // continued_from: 125000 ms becomes a base of 125.0 s. With no category in the answer the
        // course is "none".
        QTest::newRow("offset without continued_from") << QJsonObject{{u"offset_ms"_s, 125000}} << true << 125.0
                                                       << u"none"_s;
        // The reverse case: continued_from alone is enough and the base stays 0.0. The category id
        // arrives in lower case and is kept in upper case.
        QTest::newRow("continued, course") << QJsonObject{{u"continued_from"_s, u"S-ipad"_s},
                                                          {u"category_id"_s, u"ab12cd34-0000-4000-8000-000000000001"_s}}
                                           << true << 0.0 << u"AB12CD34-0000-4000-8000-000000000001"_s;
    }
    void successfulClaims()
    {
        namespace detail = tst_live_takeover_detail;
        QFETCH(QJsonObject, reply);
        QFETCH(bool, adopted);
        QFETCH(double, base);
        QFETCH(QString, course);
        answerClaims({FakeResponse::json(200, detail::claimed(reply))});
        LiveWatcher watcher(*f.relay);
        // In the background the watcher has no view to serve, so the polling checked at the end
        // must come from the recording that was taken over.
        watcher.setForeground(false);
        // Left unanswered, so that no report on active sessions changes the state while it is
        // being compared.
        f.hold("GET", u"/v1/live/active"_s);
        // A left-over hand-off from before the claim. It must be cleared whether the session is
        // adopted or ended again.
        f.relay->setHandoffProjectID(QUuid::createUuid());
        f.relay->markTakeover(detail::from());
        const std::optional<LiveTakeoverPlan> plan = claim();
        QCOMPARE(claims().size(), 1);
        QVERIFY(!f.relay->handoffProjectID());
        QVERIFY(!f.relay->takeoverNext);
        QCOMPARE(plan.has_value(), adopted);
        // The server opened a fresh session although nothing is left to continue. It has to be
        // closed here, or it would stay open with no recording behind it.
        if (!adopted) {
            QCOMPARE(f.shownToast(), u"That device stopped. Start a new recording."_s);
            const QList<RecordedRequest> ends = f.sessionRequests(u"S-here"_s, u"end"_s);
            QCOMPARE(ends.size(), 1);
            // Only the device id goes with this end. Nothing was recorded in the session, so there
            // is no elapsed time to report.
            QCOMPARE(ends.first().json().toObject(), (QJsonObject{{u"device_id"_s, LiveAPI::liveDeviceID()}}));
            QVERIFY(!f.relay->sessionID());
            QVERIFY(!f.relay->recordingID);
            QVERIFY(!watcher.recording());
            return;
        }
        // Compared as UUID values, so the upper case in the server's answer does not matter.
        const QUuid recording = QUuid::fromString(detail::kRecording);
        QCOMPARE(plan->session.id, u"S-here"_s);
        QCOMPARE(plan->recordingID, recording);
        // The claim fills in the session and the recording only. Transcript and notes are still
        // empty and the plan is not marked complete, so a caller must not take it for the whole
        // recording.
        QVERIFY(plan->segments.isEmpty());
        QVERIFY(!plan->notes);
        QVERIFY(!plan->complete);
        QCOMPARE(f.relay->sessionID(), std::optional(u"S-here"_s));
        QCOMPARE(f.relay->recordingID, std::optional(recording));
        QCOMPARE(f.relay->sessionBase, base);
        // The course from the server counts as already synced and is also handed on for adoption.
        // "none" is a real value here, distinct from an unset optional.
        QCOMPARE(f.relay->categorySynced, std::optional(course));
        QCOMPARE(f.relay->adoptCategory, std::optional(course));
        QCOMPARE(f.relay->lastStatus, u"recording"_s);
        // A full push is due because the relay has not yet sent any lines through this new
        // session.
        QVERIFY(f.relay->fullPush);
        // Stored as this device's own session, which is what lets checkParkedSessions find it
        // after a quit.
        QCOMPARE(LiveRelay::ownSession(recording), std::optional(u"S-here"_s));
        QVERIFY(watcher.recording());
        QVERIFY(watcher.polling());
        QCOMPARE(f.shownToast(), QString());
    }

    // Before resuming a paused recording here: only another device's session that is not paused away counts,
    // and only while this device does not relay its own session.
    void resumeConflict_data()
    {
        QTest::addColumn<Phase>("phase");
        QTest::addColumn<QString>("relayed"); // "", "held" or "detached"
        QTest::addColumn<QString>("otherStatus"); // "" for none
        QTest::addColumn<bool>("away");
        QTest::addColumn<bool>("conflict");
        QTest::newRow("recording here") << Phase::recording << QString() << u"recording"_s << false << false;
        QTest::newRow("paused, other records") << Phase::paused << QString() << u"recording"_s << false << true;
        QTest::newRow("paused, other paused away") << Phase::paused << QString() << u"paused"_s << true << false;
        // A paused session still conflicts as long as it is not away; the away flag alone
        // separates this row from the one before.
        QTest::newRow("paused, other paused here") << Phase::paused << QString() << u"paused"_s << false << true;
        QTest::newRow("paused, no other") << Phase::paused << QString() << QString() << false << false;
        QTest::newRow("paused, session held") << Phase::paused << u"held"_s << u"recording"_s << false << false;
        // The session id is set in this row and in the one before. Only the detached flag differs,
        // and it makes the relay count as not relaying.
        QTest::newRow("paused, session detached") << Phase::paused << u"detached"_s << u"recording"_s << false << true;
    }
    void resumeConflict()
    {
        QFETCH(Phase, phase);
        QFETCH(QString, relayed);
        QFETCH(QString, otherStatus);
        QFETCH(bool, away);
        QFETCH(bool, conflict);
        f.recorder->setPhase(phase);
        if (!relayed.isEmpty())
            f.relay->setSessionID(u"S-here"_s);
        // Called in each row, so the flag is plainly false for "" and "held" and does not rest on
        // the fixture's default.
        f.relay->setDetached(relayed == u"detached"_s);
        // With an empty status watchedOther stays unset, which is the state when no other device
        // is known.
        if (!otherStatus.isEmpty()) {
            LiveSession other = tst_live_takeover_detail::from();
            other.status = otherStatus;
            other.away = away;
            f.relay->watchedOther = other;
        }
        // The answer comes back directly, not as a task, so it rests on the other session the
        // relay already knows of.
        const std::optional<LiveSession> found = f.relay->resumeConflict(*f.recorder);
        QCOMPARE(found.has_value(), conflict);
        // The session returned is the other device's, not the relay's own "S-here", since the
        // question to the user is about that device.
        if (conflict)
            QCOMPARE(found->id, u"S-ipad"_s);
    }
};

PELKO_TEST(LiveTakeoverTest)
#include "tst_live_takeover.moc"
