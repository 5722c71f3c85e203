// The editing lock against a little presence lock on the fake server, with a second device played by the test:
// attaching and detaching, renewals and their fall-back, answers naming this or another device, the watch long poll
// and its state token, "Edit Here", and the edit state the notes models read.
#include "core/bilingual_text.h"
#include "live/notes/live_notes_fixture.h"
#include "support/test_registry.h"

#include <QJsonObject>
#include <QTest>

using namespace pelko;
using namespace pelko::test;
using namespace Qt::Literals::StringLiterals;

namespace tst_live_presence_model_detail {

// What a scripted host saw of the lock, callback by callback.
struct HostLog {
    QStringList calls;
    int flushes = 0;
};

void host(LivePresenceModel &model, HostLog &log, const QString &name)
{
    const auto record = [&log, &model, name](const QString &what) {
        log.calls.append(name + u' ' + what + (model.canEdit() ? u" (free)"_s : u" (held)"_s));
    };
    model.onLost = [record]() -> QCoro::Task<> {
        record(u"lost"_s);
        co_return;
    };
    // Whether the editor is free means nothing once the model let go.
    model.onRelease = [&log, name]() -> QCoro::Task<> {
        log.calls.append(name + u" release"_s);
        co_return;
    };
    model.onGained = [record]() -> QCoro::Task<> {
        record(u"gained"_s);
        co_return;
    };
    model.onLateCheck = [record]() -> QCoro::Task<> {
        record(u"late check"_s);
        co_return;
    };
    model.flushEditor = [&log] { ++log.flushes; };
}

} // namespace tst_live_presence_model_detail

class LivePresenceModelTest : public QObject
{
    Q_OBJECT

    LiveRelayFixture f;
    FakePresenceServer m_presence;
    const QString m_recording = u"0F6A7C2E-1111-4222-8333-444455556666"_s;
    const FakePresenceServer::Holder m_tablet{u"dev-tablet"_s, u"Tablet"_s, u"ios"_s};
    tst_live_presence_model_detail::HostLog m_log;

    std::unique_ptr<LivePresenceModel> makeModel(const QString &name = u"panel"_s)
    {
        auto model = std::make_unique<LivePresenceModel>();
        tst_live_presence_model_detail::host(*model, m_log, name);
        return model;
    }
    bool locked() const { return NotesEditState::shared().locked.value(m_recording, false); }
    QList<QJsonObject> releases() const
    {
        QList<QJsonObject> found;
        for (const RecordedRequest &post : m_presence.posts()) {
            if (!post.json()[u"editing"].toBool())
                found.append(post.json().toObject());
        }
        return found;
    }

private Q_SLOTS:
    void init()
    {
        f.setUp();
        NotesEditState::shared().resetForTesting();
        LivePresenceModel::resetForTesting();
        m_presence = FakePresenceServer();
        m_presence.install(f);
        m_log = {};
    }
    void cleanup()
    {
        for (const auto &held : std::as_const(f.held))
            held->drop();
        f.settle();
        NotesEditState::shared().resetForTesting();
        LivePresenceModel::resetForTesting();
        f.tearDown();
    }

    void attachingTheSameRecordingAgain()
    {
        int syncs = 0;
        LivePresenceModel::scheduleSync = [&syncs] { ++syncs; };
        std::unique_ptr<LivePresenceModel> model = makeModel();
        model->attach(m_recording);
        f.settle();
        QCOMPARE(m_presence.posts().size(), 1);
        QCOMPARE(syncs, 1);
        QVERIFY(model->canEdit());
        // The renewal as it goes out; the device name is the one every live body carries, cut to 80 characters.
        const QJsonObject renewal = m_presence.posts().front().json().toObject();
        QCOMPARE(renewal, (QJsonObject{{u"device_id"_s, LiveAPI::liveDeviceID()},
                                       {u"device_name"_s, LiveAPI::deviceName()},
                                       {u"platform"_s, u"mac"_s},
                                       {u"recording_id"_s, m_recording},
                                       {u"editing"_s, true}}));
        model->attach(m_recording);
        f.settle();
        QCOMPARE(m_presence.posts().size(), 1);
        QCOMPARE(syncs, 1);
        // From the background (no loops) it starts over: released, then claimed anew.
        model->stopLoops();
        model->attach(m_recording);
        f.settle();
        QCOMPARE(syncs, 2);
        QVERIFY(model->loopsRunning());
        QCOMPARE(LivePresenceModel::openCount().value(m_recording), 1);
        QCOMPARE(m_presence.posts().size(), 2);
        QVERIFY(releases().isEmpty());
        QCOMPARE(m_log.calls,
                 (QStringList{u"panel late check (free)"_s, u"panel release"_s, u"panel late check (free)"_s}));
    }

    void aModelNeverAttached()
    {
        std::unique_ptr<LivePresenceModel> model = makeModel();
        QVERIFY(model->canEdit());
        model->detach();
        f.run(std::chrono::seconds(1));
        QVERIFY(model->canEdit());
        QCOMPARE(f.server->requests().size(), 0);
        QVERIFY(m_log.calls.isEmpty());
    }

    void onlyTheLastDetachGivesTheClaimBack()
    {
        std::unique_ptr<LivePresenceModel> panel = makeModel(u"panel"_s);
        std::unique_ptr<LivePresenceModel> viewer = makeModel(u"viewer"_s);
        panel->attach(m_recording);
        viewer->attach(m_recording);
        f.settle();
        QVERIFY(panel->canEdit() && viewer->canEdit());
        m_log.calls.clear();
        panel->detach();
        f.settle();
        QCOMPARE(m_log.calls, QStringList{u"panel release"_s});
        QVERIFY(releases().isEmpty());
        QVERIFY(!locked());
        viewer->detach();
        f.settle();
        QCOMPARE(releases().size(), 1);
        QCOMPARE(releases().front()[u"recording_id"].toString(), m_recording);
        QVERIFY(!releases().front().contains(u"claim"));
        QVERIFY(locked());
        QVERIFY(!m_presence.holders.contains(m_recording));
    }

    void signedOutTheEditorIsUsableAndNothingIsSent()
    {
        LiveRelayFixture::signOut();
        std::unique_ptr<LivePresenceModel> model = makeModel();
        model->attach(m_recording);
        f.settle();
        QVERIFY(model->canEdit());
        QVERIFY(!locked());
        f.run(std::chrono::seconds(25));
        QCOMPARE(f.server->requests().size(), 0);
        // Signed in again: the next renewal, 20 s after the last, goes out.
        LiveRelayFixture::signIn();
        LiveAPI::clearCachedToken();
        f.run(std::chrono::milliseconds(14900));
        QCOMPARE(m_presence.posts().size(), 0);
        f.run(std::chrono::milliseconds(200));
        QCOMPARE(m_presence.posts().size(), 1);
    }

    void anUnreachableServerFallsBackUntilAnAnswerLocks()
    {
        // The network stack may send a dropped request again by itself: drop that too.
        m_presence.scriptedPosts = {FakeResponse::dropped(), FakeResponse::dropped()};
        std::unique_ptr<LivePresenceModel> model = makeModel();
        model->attach(m_recording);
        f.settle();
        QVERIFY(model->canEdit());
        QVERIFY(!locked());
        QVERIFY(m_log.calls.isEmpty());
        // The second device took the lock meanwhile; a retry moments later hears of it.
        m_presence.scriptedPosts.clear();
        m_presence.holders.insert(m_recording, m_tablet);
        f.run(std::chrono::milliseconds(3500));
        QVERIFY(model->isLocked());
        QVERIFY(locked());
        QCOMPARE(model->lockedBy()->deviceName, u"Tablet"_s);
        QCOMPARE(m_log.calls, QStringList{u"panel lost (held)"_s});
    }

    void firstAnswers_data()
    {
        QTest::addColumn<bool>("otherHolds");
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<bool>("lockedAfter");
        QTest::newRow("another device") << true << QStringList{u"panel lost (held)"_s} << true;
        QTest::newRow("nobody") << false << QStringList{u"panel late check (free)"_s} << false;
    }
    void firstAnswers()
    {
        QFETCH(bool, otherHolds);
        QFETCH(QStringList, calls);
        QFETCH(bool, lockedAfter);
        if (otherHolds)
            m_presence.holders.insert(m_recording, m_tablet);
        std::unique_ptr<LivePresenceModel> model = makeModel();
        model->attach(m_recording);
        QVERIFY(locked());
        f.settle();
        QCOMPARE(locked(), lockedAfter);
        QCOMPARE(model->isLocked(), lockedAfter);
        QVERIFY(model->ready());
        // Renewals that say the same run nothing again.
        f.run(std::chrono::seconds(41));
        QCOMPARE(m_presence.posts().size(), 3);
        QCOMPARE(m_log.calls, calls);
        if (!otherHolds)
            QVERIFY(NotesEditState::shared().confirmedRecently(m_recording, 2.0));
    }

    void theWatchSendsTheStateAsReceived()
    {
        m_presence.scriptedPosts = {FakeResponse::json(200, QJsonObject{{u"ttl"_s, 30}})};
        std::unique_ptr<LivePresenceModel> model = makeModel();
        model->attach(m_recording);
        f.run(std::chrono::seconds(3));
        // No state known: the watch only idles.
        QCOMPARE(m_presence.watches().size(), 0);
        f.run(std::chrono::seconds(18));
        QCOMPARE(m_presence.posts().size(), 2);
        QCOMPARE(m_presence.watches().size(), 1);
        QCOMPARE(m_presence.watches().front().query.queryItemValue(u"state"_s, QUrl::FullyDecoded), u"st 2+x"_s);
        QCOMPARE(m_presence.watches().front().query.queryItemValue(u"wait"_s), u"25"_s);
        QCOMPARE(m_presence.watches().front().query.queryItemValue(u"recording_id"_s), m_recording);
        // A quick answer without a state keeps the last one, and the next watch waits 3 s.
        m_presence.watch->release(FakeResponse::json(200, QJsonObject{{u"ttl"_s, 30}}));
        f.run(std::chrono::milliseconds(2900));
        QCOMPARE(m_presence.watches().size(), 1);
        f.run(std::chrono::milliseconds(200));
        QCOMPARE(m_presence.watches().size(), 2);
        QCOMPARE(m_presence.watches().last().query.queryItemValue(u"state"_s, QUrl::FullyDecoded), u"st 2+x"_s);
        // A malformed answer changes nothing.
        m_presence.watch->release(FakeResponse::text(200, "[1]"));
        f.settle();
        QVERIFY(model->canEdit());
        QCOMPARE(model->state(), u"st 2+x"_s);
        // The other device takes over: the watch hears it.
        m_presence.holders.insert(m_recording, m_tablet);
        f.run(std::chrono::seconds(2));
        m_presence.watch->release(FakeResponse::json(200, m_presence.reply(m_recording, LiveAPI::liveDeviceID())));
        f.settle();
        QCOMPARE(model->lockedBy()->deviceName, u"Tablet"_s);
        QCOMPARE(m_log.calls.last(), u"panel lost (held)"_s);
    }

    void editHere()
    {
        std::unique_ptr<LivePresenceModel> model = makeModel();
        model->attach(m_recording);
        f.settle();
        // Not locked out: nothing to take over.
        model->editHere();
        f.settle();
        QCOMPARE(m_presence.posts().size(), 1);

        m_presence.holders.insert(m_recording, m_tablet);
        m_presence.refuseClaims = true;
        f.run(std::chrono::seconds(20));
        QVERIFY(model->isLocked());
        // The server names another holder when it refuses.
        m_presence.holders.insert(m_recording, {u"dev-phone"_s, u"Phone"_s, u"android"_s});
        const int before = m_presence.posts().size();
        model->editHere();
        QVERIFY(model->claiming());
        model->editHere();
        f.settle();
        QCOMPARE(m_presence.posts().size(), before + 1);
        QVERIFY(m_presence.posts().last().json()[u"claim"].toBool());
        QVERIFY(!model->claiming());
        QCOMPARE(model->lockedBy()->deviceName, u"Phone"_s);
        QCOMPARE(LiveRelayFixture::shownToast(),
                 bilingualText(u"没能切到这台编辑，请稍后再试"_s, u"Couldn’t switch to this device. Try again."_s));
        f.run(std::chrono::milliseconds(3100));
        QCOMPARE(LiveRelayFixture::shownToast(), QString());

        // Accepted: the host brings the notes up to date before the editor is shown free.
        m_presence.refuseClaims = false;
        m_log.calls.clear();
        model->editHere();
        f.settle();
        QVERIFY(model->canEdit());
        QVERIFY(!locked());
        QCOMPARE(model->focusToken(), 1);
        QCOMPARE(m_log.calls, QStringList{u"panel gained (held)"_s});
        // Nobody typed since: the late check follows 2.5 s on.
        f.run(std::chrono::milliseconds(2600));
        QCOMPARE(m_log.calls, (QStringList{u"panel gained (held)"_s, u"panel late check (free)"_s}));
    }

    void typingIsNotedForTheRecording()
    {
        std::unique_ptr<LivePresenceModel> model = makeModel();
        model->noteTyping();
        QVERIFY(!NotesEditState::shared().typedRecently(m_recording, 3.0));
        model->attach(m_recording);
        model->noteTyping();
        QVERIFY(NotesEditState::shared().typedRecently(m_recording, 3.0));
        NotesEditState::shared().flush(m_recording);
        QCOMPARE(m_log.flushes, 1);
        f.settle();
        // Typed before the first answer: no late check.
        QVERIFY(m_log.calls.isEmpty());
        model->detach();
        NotesEditState::shared().flush(m_recording);
        QCOMPARE(m_log.flushes, 1);
    }
};

PELKO_TEST(LivePresenceModelTest)
#include "tst_live_presence_model.moc"
