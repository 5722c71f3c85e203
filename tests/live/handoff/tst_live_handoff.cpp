// Following another device's recording from here: the end notices of a followed session, the questions before
// recording or resuming here while another device records (and what accepting or cancelling arms), whether the
// other device's recording is finished here already, and a recording of this computer that another device
// continues. The watcher learns of the other device from the fake server's long poll; the relay, the library,
// the dialog centre, the toast and the sync engine are the real ones on the manual clock.
#include "core/app_language.h"
#include "core/dialog_center.h"
#include "core/settings.h"
#include "core/snackbar_center.h"
#include "core/stored_json.h"
#include "live/handoff/continued_elsewhere.h"
#include "live/handoff/handoff_confirmations.h"
#include "live/handoff/live_ui.h"
#include "live/live_relay_fixture.h"
#include "live/relay/handoff_pending.h"
#include "live/watcher/live_watcher.h"
#include "model/project_status.h"
#include "processing/processing_coordinator.h"
#include "support/test_registry.h"
#include "sync/sync_engine.h"

#include <QSignalSpy>

using namespace pelko;
using namespace pelko::test;
using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;
using Phase = LiveRecorder::Phase;

namespace tst_live_handoff_detail {

// Builds a live session as the other device would report it. thisDevice is false, and the id is
// new on each call, so two sessions built with the same arguments are still unequal.
LiveSession otherDevice(const QString &status, const std::optional<QString> &recording = std::nullopt,
                        bool away = false, const QString &device = u"iPad"_s)
{
    LiveSession session;
    // LiveUI is shared by all tests here and remembers the ids whose end notice was shown. A fixed
    // id would let one test's notice silence the next one's.
    session.id = u"S-"_s + QUuid::createUuid().toString(QUuid::WithoutBraces);
    session.deviceID = u"dev-ipad"_s;
    session.deviceName = device;
    session.platform = u"ios"_s;
    session.thisDevice = false;
    session.status = status;
    session.recordingID = recording;
    // Written only when true; otherwise the field keeps whatever default LiveSession gives it.
    if (away)
        session.away = true;
    return session;
}

// An ended session of the other device. nullopt stands for an end that came without any reason,
// which is a case of its own in the notice tests.
LiveSession ended(const std::optional<QString> &reason)
{
    LiveSession session = otherDevice(u"ended"_s);
    session.endReason = reason;
    return session;
}

// One two-second segment, just enough for a project to count as having a transcript.
TranscriptSegment line(const QString &text)
{
    TranscriptSegment segment;
    segment.id = 0;
    segment.start = 0.0;
    segment.end = 2.0;
    segment.text = text;
    return segment;
}

// The hand-off table as raw text, bypassing HandoffPending, so a test can tell an untouched table
// from one that was decoded and written again. A missing key gives an empty string.
QString stored()
{
    return QString::fromUtf8(Settings::standard().bytesValue(QString::fromLatin1(kHandoffPendingKey)).value_or(QByteArray()));
}

} // namespace tst_live_handoff_detail

// Each test gets its own watcher and sync engine, while LiveUI, DialogCenter, SnackbarCenter and
// FinishedHereCache are process-wide. Whatever a test leaves in those has to be undone in init()
// or cleanup(), or it shows up in the next test.
class LiveHandoffTest : public QObject
{
    Q_OBJECT

    LiveRelayFixture f;
    // Built on the fixture's relay, so it must be gone before f.tearDown().
    std::unique_ptr<LiveWatcher> m_watcher;
    // Null until the first showOther() of a test. After that the same hold catches every further
    // poll.
    std::shared_ptr<HeldReply> m_poll;
    // Owned here but also reachable as SyncEngine's shared instance. The tests see a requested
    // sync as isLocalDirty() turning true.
    std::unique_ptr<SyncEngine> m_sync;

    // The watcher's next long-poll answer names `session` as another device's.
    void showOther(const LiveSession &session)
    {
        // The route has to be held before the watcher restarts, so that its first request is
        // already caught. Later calls skip this because the watcher polls again by itself after
        // each answer.
        if (!m_poll) {
            m_poll = f.hold("GET", u"/v1/live/active"_s);
            m_watcher->restart();
            f.settle();
        }
        // Exactly one open request shows that the watcher came back after the previous answer and
        // does not poll twice in parallel.
        QCOMPARE(m_poll->waiting(), 1);
        // The state token is the same in every answer; the watcher still takes over the new
        // session, so a test may call this several times with different sessions.
        m_poll->release(
            FakeResponse::json(200, QJsonObject{{u"state"_s, u"st-1"_s}, {u"session"_s, session.toJson()}}));
        f.settle();
        // The session has travelled through JSON and must come back equal, since later checks
        // compare it by value with takeoverFrom and otherSession().
        QCOMPARE(m_watcher->other(), std::optional(session));
    }

    // With no dialog up this gives a default-built model, so a check on the title fails with a
    // readable difference instead of reading an empty optional.
    static DialogModel shownDialog() { return DialogCenter::shared().current().value_or(DialogModel()); }
    // Answers the dialog on screen by position: in the dialogs of this test 0 is cancel and 1 is
    // the accepting button. A dialog must be up, because at() needs a valid index.
    static void pick(int action)
    {
        const DialogModel dialog = shownDialog();
        DialogCenter::shared().choose(dialog.id, dialog.actions.at(action).id);
    }

    // Adds a project to the fixture's library with a raw status, so statuses can be given as the
    // stored text. Without a transcript it stands for a recording that has nothing to summarize.
    MeetingProject *recording(const QString &status, bool transcript)
    {
        MeetingProject *project = f.addProject(u"Lecture"_s);
        project->setStatusRaw(status);
        if (transcript)
            project->setTranscript({tst_live_handoff_detail::line(u"What this computer heard."_s)});
        // Set last, so the time is the manual clock's regardless of the setters above. The
        // staleness test counts its seconds from this value.
        project->setUpdatedAt(f.clock->now());
        return project;
    }

private Q_SLOTS:
    // Qt Test runs this before every test function and again before every data row, so rows never
    // see each other's state.
    void init()
    {
        // Comes first because the watcher below needs the fixture's relay.
        f.setUp();
        AppLanguage::applyLive(AppLanguage::zhHans);
        m_watcher = std::make_unique<LiveWatcher>(*f.relay);
        m_sync = std::make_unique<SyncEngine>();
        // The shared instance is a plain pointer to an object that m_sync owns, which is why
        // cleanup() clears it before deleting the engine.
        SyncEngine::setShared(m_sync.get());
        DialogCenter::shared().setAlertPresenter({});
        DialogCenter::shared().dismiss();
        LiveUI::shared().setPresented(std::nullopt);
        LiveUI::shared().setRecordHereRequest(std::nullopt);
        // Answers stay valid for five seconds of clock time, so entries left by an earlier test
        // could otherwise still be served.
        FinishedHereCache::shared().clear();
    }
    void cleanup()
    {
        // Several tests switch to English midway, and a failing check returns from the test at
        // once, so the language is put back here and not at the end of each test.
        AppLanguage::applyLive(AppLanguage::zhHans);
        DialogCenter::shared().dismiss();
        // The openers set by tests capture local variables by reference. Left in place, a later
        // call would touch variables that no longer exist.
        LiveUI::shared().setWorkspaceOpener({});
        // Unhook first, delete second: the other way round the shared pointer would dangle for a
        // moment.
        SyncEngine::setShared(nullptr);
        m_sync.reset();
        m_poll.reset();
        // The watcher goes while the relay it was built on still exists.
        m_watcher.reset();
        f.tearDown();
    }

    // --- End notices ---

    void finishedTwiceShowsOneNoticeAndSyncsOnce()
    {
        namespace detail = tst_live_handoff_detail;
        // The same session object is used for both rounds, because the notice is remembered by
        // session id.
        const LiveSession session = detail::ended(u"finished"_s);
        LiveUI::shared().present(session);
        // Cleared right before the call, so a dirty flag afterwards can only come from
        // noteEnded().
        m_sync->setLocalDirty(false);
        LiveUI::shared().noteEnded(session);
        // The viewer was showing this very session, and a finished recording closes it.
        QVERIFY(!LiveUI::shared().presented());
        QCOMPARE(LiveRelayFixture::shownToast(), u"录音已结束，正在同步完整内容"_s);
        QVERIFY(m_sync->isLocalDirty());
        // The notice stays 5 s.
        f.clock->advance(4999ms);
        // One millisecond before the limit the notice is still up; the next step reaches 5000 ms
        // and it is gone.
        QVERIFY(SnackbarCenter::shared().current());
        f.clock->advance(1ms);
        QVERIFY(!SnackbarCenter::shared().current());

        // Shown again and ended again: no second notice, no second sync, and the viewer still closes.
        m_sync->setLocalDirty(false);
        // Presents the session again although its end was already announced, to reach noteEnded()
        // a second time with the same id.
        LiveUI::shared().present(session);
        LiveUI::shared().noteEnded(session);
        QVERIFY(!SnackbarCenter::shared().current());
        QVERIFY(!m_sync->isLocalDirty());
        // The repeated call leaves the presented session in place, just as the reasons that show
        // no notice do.
        QVERIFY(LiveUI::shared().presented());
    }

    void quitWithoutViewerShowsSixSecondNotice()
    {
        namespace detail = tst_live_handoff_detail;
        // Attached before the call, to show that an end with no viewer open does not even emit a
        // change from empty to empty.
        QSignalSpy presented(&LiveUI::shared(), &LiveUI::presentedChanged);
        m_sync->setLocalDirty(false);
        const LiveSession session = detail::ended(u"app_quit"_s);
        LiveUI::shared().noteEnded(session);
        QCOMPARE(LiveRelayFixture::shownToast(), u"iPad 上的 Pelko 已退出，录音已保存"_s);
        QVERIFY(!LiveUI::shared().presented());
        QCOMPARE(presented.count(), 0);
        // Unlike a finished recording, an app that quit does not mark the library for syncing.
        QVERIFY(!m_sync->isLocalDirty());
        // The id is remembered for this reason too, which is what keeps a later finish of the same
        // session quiet.
        QVERIFY(LiveUI::shared().finishedShown().contains(session.id));
        f.clock->advance(5999ms);
        QVERIFY(SnackbarCenter::shared().current());
        f.clock->advance(1ms);
        QVERIFY(!SnackbarCenter::shared().current());
    }

    void otherReasonsShowNothingAndRecordNothing()
    {
        namespace detail = tst_live_handoff_detail;
        // Covers an unknown reason and no reason at all; both must leave the notice, the viewer,
        // the memory of shown ids and the sync flag untouched.
        for (const std::optional<QString> &reason : {std::optional<QString>(u"crashed"_s), std::optional<QString>()}) {
            LiveSession session = detail::ended(reason);
            LiveUI::shared().present(session);
            m_sync->setLocalDirty(false);
            LiveUI::shared().noteEnded(session);
            QVERIFY(!SnackbarCenter::shared().current());
            QVERIFY(LiveUI::shared().presented());
            // Remembering the id here would swallow the real notice further down.
            QVERIFY(!LiveUI::shared().finishedShown().contains(session.id));
            QVERIFY(!m_sync->isLocalDirty());

            // The same session finishing later still gets its notice.
            session.endReason = u"finished"_s;
            LiveUI::shared().noteEnded(session);
            QCOMPARE(LiveRelayFixture::shownToast(), u"录音已结束，正在同步完整内容"_s);
            QVERIFY(m_sync->isLocalDirty());
            // The clock does not move in this loop, so the toast would still be up when the next
            // reason checks that none is shown.
            SnackbarCenter::shared().dismiss(SnackbarCenter::shared().current()->id);
        }
    }

    void quitThenFinishedShowsOnlyTheFirst()
    {
        namespace detail = tst_live_handoff_detail;
        AppLanguage::applyLive(AppLanguage::en);
        // Quit and finished use different texts, but share one memory of ids. Whichever comes
        // first wins: here the quit text stays and the later finish neither replaces it nor asks
        // for a sync.
        LiveSession session = detail::ended(u"app_quit"_s);
        LiveUI::shared().noteEnded(session);
        QCOMPARE(LiveRelayFixture::shownToast(), u"Pelko quit on iPad. Recording saved there."_s);
        // Reset so the check after the second call speaks only about the finish.
        m_sync->setLocalDirty(false);
        session.endReason = u"finished"_s;
        LiveUI::shared().noteEnded(session);
        QCOMPARE(LiveRelayFixture::shownToast(), u"Pelko quit on iPad. Recording saved there."_s);
        QVERIFY(!m_sync->isLocalDirty());
    }

    void settingAnEqualValueNotifiesNobody()
    {
        namespace detail = tst_live_handoff_detail;
        const LiveSession session = detail::otherDevice(u"recording"_s);
        // The setters compare by value, not by identity. Two equal calls to each give one signal
        // each, which spares listeners from rebuilding for nothing.
        QSignalSpy presented(&LiveUI::shared(), &LiveUI::presentedChanged);
        QSignalSpy request(&LiveUI::shared(), &LiveUI::recordHereRequestChanged);
        LiveUI::shared().present(session);
        LiveUI::shared().present(session);
        LiveUI::shared().setRecordHereRequest(session);
        LiveUI::shared().setRecordHereRequest(session);
        QCOMPARE(presented.count(), 1);
        QCOMPARE(request.count(), 1);
        // Any field makes a different session.
        LiveSession later = session;
        // Only the elapsed time differs, yet the session is no longer equal, so present() signals
        // a second time and the count goes from 1 to 2.
        later.elapsedMs = 1000.0;
        LiveUI::shared().present(later);
        QCOMPARE(presented.count(), 2);
    }

    // --- Record here from the viewer ---

    void viewerRecordHereCancelKeepsEverything()
    {
        namespace detail = tst_live_handoff_detail;
        const LiveSession session = detail::otherDevice(u"paused"_s, uuidText(QUuid::createUuid()));
        LiveUI::shared().present(session);
        int opened = 0;
        // Counts how often the recording page would open; a cancelled question must leave this at
        // 0.
        LiveUI::shared().setWorkspaceOpener([&] { ++opened; });
        // Only puts the question up. The relay, the viewer and the request stay as they are until
        // a button is chosen.
        LiveUI::shared().requestRecordHere(session, *f.relay);
        const DialogModel dialog = shownDialog();
        QCOMPARE(dialog.title, u"这条录音在 iPad 上已暂停。"_s);
        QCOMPARE(dialog.message, u"在这台设备上接着录这一条，时长、字幕和笔记都会接上。"_s);
        QCOMPARE(dialog.width, 400.0);
        QCOMPARE(dialog.actions.size(), 2);
        QCOMPARE(dialog.actions.at(0).kind, DialogAction::Kind::cancel);
        QCOMPARE(dialog.actions.at(0).title, u"取消"_s);
        QCOMPARE(dialog.actions.at(1).kind, DialogAction::Kind::normal);
        QCOMPARE(dialog.actions.at(1).title, u"在这台设备上继续"_s);
        // After cancelling, the viewer still shows the same session, so the user is back where the
        // question was asked.
        pick(0);
        QVERIFY(!f.relay->takeoverNext);
        QVERIFY(!f.relay->takeoverFrom);
        QCOMPARE(LiveUI::shared().presented(), std::optional(session));
        QVERIFY(!LiveUI::shared().recordHereRequest());
        QCOMPARE(opened, 0);
    }

    void viewerRecordHereAcceptedActsInOrder()
    {
        namespace detail = tst_live_handoff_detail;
        const LiveSession session = detail::otherDevice(u"recording"_s, uuidText(QUuid::createUuid()));
        LiveUI::shared().present(session);
        // Moves the clock away from its starting time, so the check on takeoverAt below cannot
        // pass with the fixture's start time.
        f.clock->advance(90s);
        QStringList steps;
        // Armed means both the flag and the session to take over from are set; the steps below
        // record whether that was so at the moment each one ran.
        const auto armed = [&] { return f.relay->takeoverNext && f.relay->takeoverFrom == session; };
        // Receiver for the two connections below. LiveUI outlives this test, and the lambdas hold
        // references to locals; destroying this object at the end of the function disconnects
        // them. It is declared after those locals, so it goes first.
        QObject context;
        // The viewer has to close before the take-over is armed; if the order changed, the
        // recorded word would change and the list comparison would show it.
        connect(&LiveUI::shared(), &LiveUI::presentedChanged, &context,
                [&] { steps << (armed() ? u"viewer closed late"_s : u"viewer closed"_s); });
        // The page opens when the take-over is already armed but the request is not yet set.
        // Either condition failing is recorded as opened early.
        LiveUI::shared().setWorkspaceOpener([&] {
            steps << (armed() && !LiveUI::shared().recordHereRequest() ? u"page opened"_s : u"page opened early"_s);
        });
        connect(&LiveUI::shared(), &LiveUI::recordHereRequestChanged, &context,
                [&] { steps << u"request"_s; });
        LiveUI::shared().requestRecordHere(session, *f.relay);
        QCOMPARE(shownDialog().title, u"iPad 正在录音。"_s);
        QCOMPARE(shownDialog().actions.at(1).title, u"在这台设备上录"_s);
        // Asking by itself triggers none of the three steps.
        QVERIFY(steps.isEmpty());
        pick(1);
        // The full order on accepting is: close the viewer, arm the relay, open the page, then set
        // the request, so the page is already there when the request is announced.
        QCOMPARE(steps, (QStringList{u"viewer closed"_s, u"page opened"_s, u"request"_s}));
        QVERIFY(!LiveUI::shared().presented());
        // The take-over is stamped with the time of the answer.
        QCOMPARE(f.relay->takeoverAt, f.clock->now());
        QCOMPARE(LiveUI::shared().recordHereRequest(), std::optional(session));
    }

    void textsFollowPausedStateAndLanguage_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("english");
        QTest::addColumn<QStringList>("texts"); // title, message, button, resume title
        // Record and resume titles differ only for a paused session: one speaks of this recording,
        // the other of a paused recording on that device. While recording, both titles are the
        // same.
        QTest::newRow("paused zh") << u"paused"_s << false
                                   << QStringList{u"这条录音在 iPad 上已暂停。"_s,
                                                  u"在这台设备上接着录这一条，时长、字幕和笔记都会接上。"_s,
                                                  u"在这台设备上继续"_s, u"iPad 上有一条暂停中的录音。"_s};
        QTest::newRow("paused en") << u"paused"_s << true
                                   << QStringList{u"This recording is paused on iPad."_s,
                                                  u"Keep recording this one on this device. The time, captions, and notes carry over."_s,
                                                  u"Continue on This Device"_s, u"iPad has a paused recording."_s};
        QTest::newRow("recording zh") << u"recording"_s << false
                                      << QStringList{u"iPad 正在录音。"_s,
                                                     u"在这台设备上录，那台会停止同步字幕（它自己的录音不会丢）。"_s,
                                                     u"在这台设备上录"_s, u"iPad 正在录音。"_s};
        QTest::newRow("recording en") << u"recording"_s << true
                                      << QStringList{u"iPad is recording."_s,
                                                     u"If you record here, the other device stops sharing captions. Its own recording is kept."_s,
                                                     u"Record on This Device"_s, u"iPad is recording."_s};
    }
    void textsFollowPausedStateAndLanguage()
    {
        QFETCH(QString, status);
        QFETCH(bool, english);
        QFETCH(QStringList, texts);
        AppLanguage::applyLive(english ? AppLanguage::en : AppLanguage::zhHans);
        const LiveSession session = tst_live_handoff_detail::otherDevice(status);
        // The four texts come from the session and the current language alone, so no dialog, relay
        // or watcher is set up for this.
        QCOMPARE((QStringList{recordHereTitle(session), recordHereMessage(session), recordHereButtonTitle(session),
                              resumeHereTitle(session)}),
                 texts);
    }

    // A device name is filled in as it comes: markup and format markers stay text.
    void deviceNamesStayPlainText()
    {
        // The name holds a bold tag and two kinds of placeholder. A second arg() pass over the
        // finished text would replace the %1 inside the name, and escaping would change the tag,
        // so the name must appear character for character.
        const LiveSession session =
            tst_live_handoff_detail::otherDevice(u"paused"_s, std::nullopt, false, u"<b>%1 %@</b>"_s);
        QCOMPARE(recordHereTitle(session), u"这条录音在 <b>%1 %@</b> 上已暂停。"_s);
        QCOMPARE(resumeHereTitle(session), u"<b>%1 %@</b> 上有一条暂停中的录音。"_s);
        AppLanguage::applyLive(AppLanguage::en);
        QCOMPARE(resumeHereTitle(session), u"<b>%1 %@</b> has a paused recording."_s);
    }

    // --- Record here from the recording page ---

    void recordHereAsksOnlyAboutAnActiveOther_data()
    {
        QTest::addColumn<QString>("status"); // empty: the watcher shows no other device
        QTest::addColumn<bool>("away");
        QTest::addColumn<bool>("asks");
        QTest::newRow("no other device") << QString() << false << false;
        // A device that paused and then went away no longer counts as active, so recording starts
        // without a question; the next row shows that pausing alone is not enough.
        QTest::newRow("paused and away") << u"paused"_s << true << false;
        QTest::newRow("paused, still there") << u"paused"_s << false << true;
        QTest::newRow("recording") << u"recording"_s << false << true;
    }
    void recordHereAsksOnlyAboutAnActiveOther()
    {
        QFETCH(QString, status);
        QFETCH(bool, away);
        QFETCH(bool, asks);
        std::optional<LiveSession> other;
        if (!status.isEmpty()) {
            other = tst_live_handoff_detail::otherDevice(status, uuidText(QUuid::createUuid()), away);
            showOther(*other);
        }
        // Time passes between learning of the other device and the answer, so takeoverAt can be
        // told apart from the moment the session was seen.
        f.clock->advance(30s);
        int runs = 0;
        bool armedFirst = false;
        // The return value says whether a question was put up. On false the callback has not been
        // called either, so starting the recording is left to the caller.
        const bool asked = confirmRecordHere(
            [&] {
                ++runs;
                // Looked at inside the callback, because the recording that starts there must
                // already find the take-over armed.
                armedFirst = f.relay->takeoverNext && f.relay->takeoverFrom == other
                             && f.relay->takeoverAt == f.clock->now();
            },
            *m_watcher, *f.relay);
        QCOMPARE(asked, asks);
        QCOMPARE(bool(DialogCenter::shared().current()), asks);
        QCOMPARE(runs, 0);
        // Nothing is armed while the question is open, nor when none was needed.
        QVERIFY(!f.relay->takeoverNext);
        // Rows without a question end here, since there is no dialog to answer.
        if (!asks)
            return;
        QCOMPARE(shownDialog().title, recordHereTitle(*other));
        QCOMPARE(shownDialog().actions.at(1).title, recordHereButtonTitle(*other));
        // A copy that outlives the dialog; its ids are needed for the late pick below.
        const DialogModel dialog = shownDialog();
        pick(1);
        QCOMPARE(runs, 1);
        QVERIFY(armedFirst);
        // The dialog is gone: a late second pick does nothing.
        DialogCenter::shared().choose(dialog.id, dialog.actions.at(1).id);
        QCOMPARE(runs, 1);
    }

    void recordHereCancelArmsNothing()
    {
        const LiveSession other = tst_live_handoff_detail::otherDevice(u"recording"_s, uuidText(QUuid::createUuid()));
        showOther(other);
        int runs = 0;
        QVERIFY(confirmRecordHere([&] { ++runs; }, *m_watcher, *f.relay));
        // Cancelling neither runs the callback nor leaves a take-over behind that a later
        // recording would pick up.
        pick(0);
        QCOMPARE(runs, 0);
        QVERIFY(!f.relay->takeoverNext);
        QVERIFY(!f.relay->takeoverFrom);
    }

    // --- Resume here ---

    void resumeHereDecides_data()
    {
        QTest::addColumn<bool>("sameRecording"); // the other device's session is of this very recording
        QTest::addColumn<Phase>("phase");
        QTest::addColumn<QString>("relay");  // the relay's own session: "none", "attached", "detached"
        QTest::addColumn<QString>("other");  // "absent", "paused-away", "paused", "recording"
        QTest::addColumn<QString>("outcome"); // "handed off", "resumed", "dialog"
        // The other device holding this same recording outranks everything else: the project
        // becomes handed off, with no question and no resume. The next row shows this also when
        // the relay has a detached session of its own.
        QTest::newRow("continued elsewhere") << true << Phase::paused << u"none"_s << u"recording"_s << u"handed off"_s;
        QTest::newRow("continued elsewhere, paused there")
            << true << Phase::paused << u"detached"_s << u"paused"_s << u"handed off"_s;
        // The question belongs to a paused recorder only. In any other phase the resume call goes
        // straight through, even with another device recording.
        QTest::newRow("not paused") << false << Phase::recording << u"none"_s << u"recording"_s << u"resumed"_s;
        // An attached session of its own means this computer is still the one sharing, so it
        // resumes without asking. The detached row further down is treated like having no session.
        QTest::newRow("own session attached") << false << Phase::paused << u"attached"_s << u"recording"_s
                                              << u"resumed"_s;
        QTest::newRow("no other device") << false << Phase::paused << u"none"_s << u"absent"_s << u"resumed"_s;
        QTest::newRow("other paused and away") << false << Phase::paused << u"none"_s << u"paused-away"_s
                                               << u"resumed"_s;
        QTest::newRow("other recording") << false << Phase::paused << u"none"_s << u"recording"_s << u"dialog"_s;
        QTest::newRow("own session detached") << false << Phase::paused << u"detached"_s << u"recording"_s
                                              << u"dialog"_s;
        QTest::newRow("other paused") << false << Phase::paused << u"none"_s << u"paused"_s << u"dialog"_s;
    }
    void resumeHereDecides()
    {
        QFETCH(bool, sameRecording);
        QFETCH(Phase, phase);
        QFETCH(QString, relay);
        QFETCH(QString, other);
        QFETCH(QString, outcome);
        MeetingProject *project = recording(u"paused"_s, true);
        f.recorder->setProject(project);
        f.recorder->setPhase(phase);
        if (relay != u"none"_s) {
            f.relay->setSessionID(u"S-own"_s);
            f.relay->setDetached(relay == u"detached"_s);
        }
        // Lower case on purpose: the recording must be recognized whatever case the other device
        // writes its id in. A new id stands for a different recording.
        const QString recordingID = sameRecording ? uuidText(project->id()).toLower() : uuidText(QUuid::createUuid());
        if (other != u"absent"_s) {
            // Matches both paused and paused-away; the away part is passed separately below.
            const bool paused = other.startsWith(u"paused"_s);
            showOther(tst_live_handoff_detail::otherDevice(paused ? u"paused"_s : u"recording"_s, recordingID,
                                                           other == u"paused-away"_s));
        }
        // Compared as a difference, so the check counts only resumes caused by the call below.
        const int resumesBefore = f.recorder->resumes;
        confirmResumeHere(*f.recorder, *f.relay);
        QCOMPARE(project->status() == ProjectStatus::handedOff, outcome == u"handed off"_s);
        QCOMPARE(f.recorder->resumes - resumesBefore, outcome == u"resumed"_s ? 1 : 0);
        QCOMPARE(bool(DialogCenter::shared().current()), outcome == u"dialog"_s);
        // Resuming here never arms a take-over.
        QVERIFY(!f.relay->takeoverNext);
        // The other device's name is kept as the status message, which is where
        // continuedElsewhereText() finds it when no live session is known.
        if (outcome == u"handed off"_s)
            QCOMPARE(project->statusMessage(), std::optional<QString>(u"iPad"_s));
    }

    void resumeHereDialogResumesOnlyWhenAccepted()
    {
        MeetingProject *project = recording(u"paused"_s, true);
        f.recorder->setProject(project);
        f.recorder->setPhase(Phase::paused);
        showOther(tst_live_handoff_detail::otherDevice(u"recording"_s, uuidText(QUuid::createUuid())));
        confirmResumeHere(*f.recorder, *f.relay);
        DialogModel dialog = shownDialog();
        QCOMPARE(dialog.title, u"iPad 正在录音。"_s);
        QCOMPARE(dialog.message,
                 u"在这台继续的话，这条录音只保存在本机，不会同步字幕；两台设备会同时转录、各自计算用量。"_s);
        QCOMPARE(dialog.width, 400.0);
        QCOMPARE(dialog.actions.at(0).kind, DialogAction::Kind::cancel);
        QCOMPARE(dialog.actions.at(1).title, u"仍在这台继续"_s);
        // Cancelling leaves the recorder paused, so the same question can be asked again below,
        // this time in English.
        pick(0);
        QCOMPARE(f.recorder->phase(), Phase::paused);
        QCOMPARE(f.recorder->resumes, 0);

        AppLanguage::applyLive(AppLanguage::en);
        confirmResumeHere(*f.recorder, *f.relay);
        QCOMPARE(shownDialog().actions.at(1).title, u"Continue Here Anyway"_s);
        pick(1);
        QCOMPARE(f.recorder->phase(), Phase::recording);
        QCOMPARE(f.recorder->resumes, 1);
        // Resuming carries on the local recording beside the other device's; it does not take the
        // other session over, so even the accepted answer leaves the relay unarmed.
        QVERIFY(!f.relay->takeoverNext);
        QVERIFY(!f.relay->takeoverFrom);
    }

    // --- Finished here ---

    void finishedHereReadsTheLibrary_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("transcript");
        QTest::addColumn<bool>("snapshot");
        QTest::addColumn<bool>("finished");
        // Finished here takes three things together: a completed or failed status, a transcript,
        // and no hand-off snapshot still kept. Each later row breaks one of them.
        QTest::newRow("completed with transcript") << u"completed"_s << true << false << true;
        QTest::newRow("failed with transcript") << u"failed"_s << true << false << true;
        // The snapshot alone turns the answer around; status and transcript are the same as in the
        // first row.
        QTest::newRow("completed, hand-off snapshot kept") << u"completed"_s << true << true << false;
        QTest::newRow("completed without transcript") << u"completed"_s << false << false << false;
        QTest::newRow("handed off") << u"handedOff"_s << true << false << false;
        QTest::newRow("paused") << u"paused"_s << true << false << false;
    }
    void finishedHereReadsTheLibrary()
    {
        QFETCH(QString, status);
        QFETCH(bool, transcript);
        QFETCH(bool, snapshot);
        QFETCH(bool, finished);
        MeetingProject *project = recording(status, transcript);
        QVERIFY(f.library().save());
        if (snapshot)
            HandoffPending::remember(*project);
        const LiveSession session = tst_live_handoff_detail::otherDevice(u"recording"_s, uuidText(project->id()).toLower());
        QCOMPARE(recordingFinishedHere(session), finished);
    }

    void finishedHereAnswersFromItsCacheForFiveSeconds()
    {
        MeetingProject *project = recording(u"completed"_s, true);
        const LiveSession session = tst_live_handoff_detail::otherDevice(u"recording"_s, uuidText(project->id()));
        // This first call stores the answer, which the changes below are measured against.
        QVERIFY(recordingFinishedHere(session));
        // The project no longer counts as finished, but the cache is not told about it.
        project->setStatusRaw(u"analyzing"_s);
        f.clock->advance(3s);
        QVERIFY(recordingFinishedHere(session));
        // Now 6 s after the first answer, so the library is read again. The read at 3 s did not
        // extend the entry: counted from there it would be only 3 s old and still say true.
        f.clock->advance(3s);
        QVERIFY(!recordingFinishedHere(session));
    }

    void finishedHereRefusesWhatIsNotARecording()
    {
        const auto withID = [](const std::optional<QString> &id) {
            return tst_live_handoff_detail::otherDevice(u"recording"_s, id);
        };
        QVERIFY(!recordingFinishedHere(withID(std::nullopt)));
        QVERIFY(!recordingFinishedHere(withID(u"not-a-uuid"_s)));
        // A form QUuid would read, but not the plain one.
        MeetingProject *project = recording(u"completed"_s, true);
        // toString() puts braces around the id. The project itself would count as finished, so
        // only the form of the id can be the reason for the refusal.
        QVERIFY(!recordingFinishedHere(withID(project->id().toString())));
        // Well formed, but no project in the library has this id.
        QVERIFY(!recordingFinishedHere(withID(uuidText(QUuid::createUuid()))));
    }

    void finishedHereCacheStaysBounded()
    {
        // A separate cache with times passed in by hand, so neither the shared cache nor the clock
        // plays a part.
        FinishedHereCache cache;
        // The loop includes its upper limit, so it stores kTrimAbove + 1 entries, one over the
        // threshold, all at time 0.
        for (int i = 0; i <= FinishedHereCache::kTrimAbove; ++i)
            cache.store(QString::number(i), true, 0ms);
        QCOMPARE(cache.size(), FinishedHereCache::kTrimAbove + 1);
        // Fresh answers are never dropped.
        cache.store(u"fresh"_s, false, 4999ms);
        QCOMPARE(cache.size(), FinishedHereCache::kTrimAbove + 2);
        // At 5000 ms the entries from time 0 have reached the five-second limit and are dropped.
        // The one from 4999 ms is 1 ms old and stays, so it and the new one make 2.
        cache.store(u"late"_s, false, 5000ms);
        QCOMPARE(cache.size(), 2);
        // The stored answer is false, which is not the same as no answer: a kept entry gives an
        // optional holding false, a dropped one gives an empty optional.
        QCOMPARE(cache.fresh(u"fresh"_s, 5000ms), std::optional(false));
        QVERIFY(!cache.fresh(u"0"_s, 5000ms));
    }

    // --- Continued on another device ---

    void otherSessionMatchesTheRecordingIgnoringCase()
    {
        MeetingProject *project = recording(u"handedOff"_s, true);
        // Before any poll has been answered the watcher knows of no other session.
        QVERIFY(!m_watcher->otherSession(*project));
        const LiveSession mine =
            tst_live_handoff_detail::otherDevice(u"recording"_s, uuidText(project->id()).toLower());
        showOther(mine);
        QCOMPARE(m_watcher->otherSession(*project), std::optional(mine));
        // Each answer replaces the last, so the match from before must not linger.
        showOther(tst_live_handoff_detail::otherDevice(u"recording"_s, uuidText(QUuid::createUuid())));
        QVERIFY(!m_watcher->otherSession(*project));
        // A session without a recording id matches no project.
        showOther(tst_live_handoff_detail::otherDevice(u"recording"_s));
        QVERIFY(!m_watcher->otherSession(*project));
    }

    void continuedElsewhereTexts_data()
    {
        QTest::addColumn<QString>("message"); // the stored device name
        QTest::addColumn<QString>("live");    // "none", "other recording", "paused", "recording"
        QTest::addColumn<QString>("device");  // the live session's device name
        QTest::addColumn<QString>("zh");
        QTest::addColumn<QString>("en");
        // Without a live session for this recording the stored name is used, and without a stored
        // name the wording falls back to another device.
        QTest::newRow("no name stored") << QString() << u"none"_s << QString()
                                        << u"已在 另一台设备 上继续，录完后会同步完整的转录和总结。"_s
                                        << u"Continued on another device. The full transcript and summary sync here when it ends."_s;
        QTest::newRow("another recording live") << u"iPhone"_s << u"other recording"_s << u"iPad"_s
                                                << u"已在 iPhone 上继续，录完后会同步完整的转录和总结。"_s
                                                << u"Continued on iPhone. The full transcript and summary sync here when it ends."_s;
        // The live session wins over what is stored: iPhone was saved at hand-off, but the
        // recording is now on the iPad, so the iPad is named.
        QTest::newRow("paused there") << u"iPhone"_s << u"paused"_s << u"iPad"_s << u"已暂停 · 在 iPad 上"_s
                                      << u"Paused · on iPad"_s;
        QTest::newRow("recording there") << QString() << u"recording"_s << u"iPad"_s << u"正在 iPad 上录音"_s
                                         << u"Recording on iPad"_s;
        // An empty name from the live session is not replaced by the stored iPhone; the text
        // simply keeps a gap where the name would be.
        QTest::newRow("empty live name kept") << u"iPhone"_s << u"recording"_s << QString() << u"正在  上录音"_s
                                              << u"Recording on "_s;
    }
    void continuedElsewhereTexts()
    {
        QFETCH(QString, message);
        QFETCH(QString, live);
        QFETCH(QString, device);
        QFETCH(QString, zh);
        QFETCH(QString, en);
        MeetingProject *project = recording(u"handedOff"_s, true);
        // An empty column means that no name was stored at all, so the message is cleared and not
        // set to an empty string.
        project->setStatusMessage(message.isEmpty() ? std::nullopt : std::optional(message));
        if (live != u"none"_s) {
            const QString id = live == u"other recording"_s ? uuidText(QUuid::createUuid()) : uuidText(project->id());
            showOther(tst_live_handoff_detail::otherDevice(live == u"paused"_s ? u"paused"_s : u"recording"_s, id,
                                                           false, device));
        }
        // The text is worked out on each call, so switching the language is enough to get the
        // other wording from the same state.
        QCOMPARE(continuedElsewhereText(*project, *m_watcher), zh);
        AppLanguage::applyLive(AppLanguage::en);
        QCOMPARE(continuedElsewhereText(*project, *m_watcher), en);
    }

    void handoffLooksStaleAfterTenMinutes_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<int>("seconds");
        QTest::addColumn<bool>("transcript");
        QTest::addColumn<bool>("live");
        QTest::addColumn<bool>("stale");
        QTest::newRow("599 s") << u"handedOff"_s << 599 << true << false << false;
        // The limit itself still counts as recent; only more than 600 s is stale, as the 601 s row
        // shows.
        QTest::newRow("600 s exactly") << u"handedOff"_s << 600 << true << false << false;
        QTest::newRow("601 s") << u"handedOff"_s << 601 << true << false << true;
        QTest::newRow("900 s") << u"handedOff"_s << 900 << true << false << true;
        // With no transcript here there is nothing to summarize from, so waiting longer does not
        // make it stale.
        QTest::newRow("900 s, no transcript") << u"handedOff"_s << 900 << false << false << false;
        QTest::newRow("900 s, live there") << u"handedOff"_s << 900 << true << true << false;
        QTest::newRow("not handed off") << u"completed"_s << 900 << true << false << false;
    }
    void handoffLooksStaleAfterTenMinutes()
    {
        QFETCH(QString, status);
        QFETCH(int, seconds);
        QFETCH(bool, transcript);
        QFETCH(bool, live);
        QFETCH(bool, stale);
        MeetingProject *project = recording(status, transcript);
        // A paused session is enough: as long as the other device still shows this recording, the
        // hand-off is not stale.
        if (live)
            showOther(tst_live_handoff_detail::otherDevice(u"paused"_s, uuidText(project->id())));
        // Counts from the project's last update, so the row with 601 asks at exactly 601 s after
        // it.
        f.clock->setWallTime(project->updatedAt().addingTimeInterval(seconds));
        QCOMPARE(handoffLooksStale(*project, *m_watcher), stale);
    }

    void summarizeHereForgetsTheSnapshotAndStartsOnce()
    {
        namespace detail = tst_live_handoff_detail;
        MeetingProject *project = recording(u"handedOff"_s, true);
        // A second handed-off recording, to show that only the entry of the summarized one leaves
        // the table.
        MeetingProject *neighbour = recording(u"handedOff"_s, true);
        HandoffPending::remember(*project);
        HandoffPending::remember(*neighbour);
        const HandoffPending::Snap kept = HandoffPending::load().value(uuidText(neighbour->id()));
        ProcessingCoordinator coordinator;
        QList<QUuid> starts;
        QList<bool> afterRecording;
        // Stands in for the real processing and notes who was started and with which flag, so the
        // test sees the start without running a summary.
        coordinator.setTaskRun([&](MeetingProject &started, LibraryStore &, bool after, CancelToken) -> QCoro::Task<> {
            starts.append(started.id());
            afterRecording.append(after);
            co_return;
        });
        // recording() has already stamped updatedAt; without this step the later check on it would
        // pass even if nothing wrote it again.
        f.clock->advance(10s);
        summarizeHandedOffHere(*project, f.library(), &coordinator);
        // Lets the started task run before the results are read.
        f.settle();
        const QMap<QString, HandoffPending::Snap> table = HandoffPending::load();
        QVERIFY(!table.contains(uuidText(project->id())));
        QCOMPARE(table.value(uuidText(neighbour->id())), kept);
        QCOMPARE(table.size(), 1);
        QCOMPARE(project->statusRaw(), u"analyzing"_s);
        QCOMPARE(project->statusMessage(), std::optional<QString>(u"正在生成 AI 总结…"_s));
        QCOMPARE(project->updatedAt(), f.clock->now());
        // Exactly one start, for this project, and not flagged as following a recording.
        QCOMPARE(starts, QList<QUuid>{project->id()});
        QCOMPARE(afterRecording, QList<bool>{false});
        // The new status has already been saved, so nothing is left unsaved in the library.
        QVERIFY(!f.library().hasChanges());
    }

    void summarizeHereLeavesAForeignTableAlone_data()
    {
        QTest::addColumn<QByteArray>("table");
        QTest::newRow("other recordings only") << QByteArray();
        QTest::newRow("does not decode") << QByteArray("{\"X\": 5, broken");
    }
    void summarizeHereLeavesAForeignTableAlone()
    {
        QFETCH(QByteArray, table);
        MeetingProject *project = recording(u"handedOff"_s, true);
        // An empty column stands for a valid table that holds only another recording's entry; the
        // other row writes bytes that cannot be decoded.
        if (table.isEmpty())
            HandoffPending::remember(*recording(u"handedOff"_s, false));
        else
            Settings::standard().setBytes(QString::fromLatin1(kHandoffPendingKey), table);
        const QString before = tst_live_handoff_detail::stored();
        // Makes sure there is something to compare; two empty strings would match without proving
        // anything.
        QVERIFY(!before.isEmpty());
        // A null coordinator is allowed: the project still moves to analyzing, only no processing
        // is started.
        summarizeHandedOffHere(*project, f.library(), nullptr);
        // With no entry to remove the table is not written at all. Saving the decoded form instead
        // would wipe a table that could not be read.
        QCOMPARE(tst_live_handoff_detail::stored(), before);
        QCOMPARE(project->statusRaw(), u"analyzing"_s);
    }
};

// The test class is declared in a .cpp, so the moc include after this line is needed to supply the
// code behind Q_OBJECT.
PELKO_TEST(LiveHandoffTest)
#include "tst_live_handoff.moc"
