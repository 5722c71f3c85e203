// The live viewer over a real feed, notes model and editing lock, with the fake server playing the other device:
// the header's forms and texts, the mode switch, when the lock attaches, what closing sends, the move to a new
// session, the end of the session; and the host that shows the viewer and follows the signed-in user. Pictures of
// the viewer in both header forms, on both pages, in both looks and languages.
#include "account/account_store.h"
#include "core/snackbar_center.h"
#include "live/handoff/live_ui.h"
#include "live/notes/live_notes_fixture.h"
#include "live/notes/live_notes_model.h"
#include "live/notes/live_presence_model.h"
#include "support/animation_stepper.h"
#include "support/hang_limit.h"
#include "support/test_registry.h"
#include "support/widget_snapshot.h"
#include "ui/editor/doc_text_view.h"
#include "ui/editor/summary_editor_view.h"
#include "ui/kit/kit_looks.h"
#include "ui/kit/styled_button.h"
#include "ui/live/live_feed_harness.h"
#include "ui/live/live_host.h"
#include "ui/live/live_notes_editor.h"
#include "ui/live/live_segmented.h"
#include "ui/live/live_transcript_view.h"

#include <QApplication>
#include <QJsonObject>
#include <QTest>
#include <algorithm>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace pelko {

class LiveTranscriptViewTest : public QObject
{
    Q_OBJECT

    test::LiveFeedHarness h;
    test::FakeNotesServer m_notes;
    test::FakePresenceServer m_presence;
    std::unique_ptr<QWidget> m_window;
    QPointer<LiveTranscriptView> m_view;
    const QString m_recording = u"0F6A7C2E-1111-4222-8333-444455556666"_s;

    void open(int width = LiveTranscriptView::kIdealWidth)
    {
        h.session.insert(u"recording_id"_s, m_recording);
        m_notes.install(*h.f.server, u"S1"_s);
        m_presence.install(h.f);
        h.script = {test::FakeResponse::json(200, h.events({}, 0))};
        m_window = std::make_unique<QWidget>();
        m_window->resize(1000, 800);
        m_window->show();
        m_view = new LiveTranscriptView(h.liveSession(), &h.f.library(), m_window.get(), h.watcher.get(), *h.f.clock);
        m_view->resize(width, LiveTranscriptView::kIdealHeight);
        m_view->show();
        h.f.settle();
        QCoreApplication::processEvents();
    }
    // Types at the end of the notes once the lock lets this device edit.
    void typeIntoNotes(const QString &text)
    {
        QTRY_VERIFY_WITH_TIMEOUT(m_view->presence().canEdit(), test::kHangLimitMs);
        QCoreApplication::processEvents();
        DocTextView &view = *m_view->notesEditor()->editor()->textView();
        view.setFocus();
        view.moveCursor(QTextCursor::End);
        QTest::keyClicks(&view, text);
    }
    QList<test::RecordedRequest> presenceRequests() const
    {
        return h.f.server->requests("POST", u"/v1/live/presence"_s);
    }

private Q_SLOTS:
    void init()
    {
        h.setUp();
        m_notes = test::FakeNotesServer();
        m_notes.setDocument(test::notesOf({u"Shared"_s}), 1);
        m_presence = test::FakePresenceServer();
    }
    void cleanup()
    {
        if (m_view) {
            m_view->reject();
            h.f.settle();
        }
        delete m_view;
        m_window.reset();
        LiveUI::shared().setPresented(std::nullopt);
        h.f.settle();
        h.tearDown();
    }

    void headerFormsAndTitle()
    {
        h.session.insert(u"title"_s, u"  "_s);
        open(900);
        QCOMPARE(m_view->titleText(), u"Live Captions"_s);
        QVERIFY(m_view->wideHeader());
        QVERIFY(m_view->recordHereOffered());
        QCOMPARE(m_view->recordHereButton()->text(), u"Record on This Device"_s);
        // Narrower than the wide form asks: only the symbol, and the title column may shrink to nothing.
        m_view->setMinimumWidth(300);
        m_view->resize(m_view->wideHeaderWidth() - 1, 600);
        QVERIFY(!m_view->wideHeader());
        QVERIFY(m_view->recordHereButton()->text().isEmpty());
        QCOMPARE(m_view->recordHereButton()->symbolName(), u"mic.fill"_s);
        QCOMPARE(m_view->titleColumn()->minimumWidth(), 0);
        m_view->resize(m_view->wideHeaderWidth(), 600);
        QVERIFY(m_view->wideHeader());
        m_view->setMinimumSize(LiveTranscriptView::kMinimumWidth, LiveTranscriptView::kMinimumHeight);
    }

    void modeSwitchFollowsTranslationAndPage()
    {
        open();
        QVERIFY(!m_view->modeSwitchShown());
        h.deliver({test::LiveFeedHarness::segment(u"a"_s, 1000, u"Hello"_s, true, u"你好"_s)});
        QVERIFY(m_view->modeSwitchShown());
        QVERIFY(m_view->modeSwitch()->isVisible());
        m_view->setTab(1);
        QVERIFY(!m_view->modeSwitch()->isVisible());
        m_view->setTab(0);
        m_view->modeSwitch()->setSelection(2);
        QCOMPARE(m_view->mode(), LiveTranscriptMode::translation);
        QCOMPARE(m_view->captions()->mode(), LiveTranscriptMode::translation);
    }

    void targetLanguageShowsTheModeSwitchAtOnce()
    {
        h.session.insert(u"target_language"_s, u"zh"_s);
        open();
        QVERIFY(m_view->modeSwitchShown());
    }

    void lockAttachesOnlyOnTheLoadedNotesPage()
    {
        open();
        QVERIFY(m_view->feed().notes().loaded());
        QVERIFY(presenceRequests().isEmpty());
        QVERIFY(!m_view->presence().recordingID());
        m_view->setTab(1);
        h.f.settle();
        QCOMPARE(m_view->presence().recordingID(), std::optional(m_recording.toUpper()));
        QVERIFY(!presenceRequests().isEmpty());
        m_view->setTab(0);
        h.f.settle();
        QVERIFY(!m_view->presence().recordingID());
    }

    void escapeClosesTheViewerAndItsNotes()
    {
        open();
        m_view->setTab(1);
        h.f.settle();
        typeIntoNotes(u" unsent"_s);
        // Saved into the notes, not yet sent: the send waits on the clock, which stands still from here on.
        h.f.run(700ms, 100ms);
        QVERIFY(m_view->feed().notesDoc().plainText().contains(u"unsent"_s));
        const qsizetype puts = m_notes.puts().size();
        QTest::keyClick(m_view.data(), Qt::Key_Escape);
        // A held long poll can count as waiting a moment after its client gave up, so settling alone may return
        // before the last exchange has come back.
        QTRY_VERIFY_WITH_TIMEOUT(m_view->feed().notes().closed(), test::kHangLimitMs);
        QVERIFY(!m_view->isVisible());
        QVERIFY(!m_view->presence().recordingID());
        QVERIFY(!m_view->feed().started());
        QVERIFY(m_view->feed().notes().closed());
        // The forced send of the unsent text, once, before the model closed.
        QCOMPARE(m_notes.puts().size(), puts + 1);
        QVERIFY(test::FakeNotesServer::sent(m_notes.puts().last())->plainText().contains(u"unsent"_s));
        QVERIFY(m_notes.document()->plainText().contains(u"unsent"_s));
    }

    // The viewer deleted at once, its last notes send and the lock's release still on their way (or not even
    // saved by the editor yet): they run to the end without it, and nothing of theirs reaches the viewer.
    void lastSendOutlivesTheViewer_data()
    {
        QTest::addColumn<bool>("saved");
        QTest::addColumn<bool>("closed");
        QTest::addColumn<bool>("holdPut");
        QTest::newRow("closed, send held") << true << true << true;
        QTest::newRow("closed, send answered") << true << true << false;
        QTest::newRow("closed before the editor saved") << false << true << true;
        QTest::newRow("deleted without closing") << true << false << true;
        QTest::newRow("deleted before the editor saved") << false << false << false;
    }
    void lastSendOutlivesTheViewer()
    {
        QFETCH(bool, saved);
        QFETCH(bool, closed);
        QFETCH(bool, holdPut);
        open();
        m_view->setTab(1);
        typeIntoNotes(u" last words"_s);
        if (saved)
            h.f.run(700ms, 100ms);
        const qsizetype puts = m_notes.puts().size();
        const qsizetype posts = presenceRequests().size();
        const std::shared_ptr<test::HeldReply> held = test::HeldReply::make();
        if (holdPut) {
            m_notes.scriptedPuts = {test::FakeResponse::heldBy(held)};
            h.f.held.append(held);
        }
        if (closed)
            QTest::keyClick(m_view.data(), Qt::Key_Escape);
        delete m_view;
        QVERIFY(!m_view);
        h.f.settle();
        if (holdPut) {
            QTRY_COMPARE_WITH_TIMEOUT(held->waiting(), 1, test::kHangLimitMs);
            held->release(test::FakeResponse::json(200, QJsonObject{{u"version"_s, 2}}));
        }
        // The lock given back, after the last send: a presence request that no longer edits.
        const auto released = [this, posts] {
            const QList<test::RecordedRequest> after = presenceRequests().mid(posts);
            return std::ranges::any_of(after, [](const test::RecordedRequest &request) {
                return !request.json()[u"editing"_s].toBool(true);
            });
        };
        QTRY_VERIFY_WITH_TIMEOUT(released(), test::kHangLimitMs);
        h.f.settle();
        QCOMPARE(m_notes.puts().size(), puts + 1);
        QVERIFY(test::FakeNotesServer::sent(m_notes.puts().last())->plainText().contains(u"last words"_s));
    }

    void movesToTheOtherDevicesNextSession()
    {
        open();
        m_view->setTab(1);
        h.f.settle();
        m_view->setMode(LiveTranscriptMode::original);
        LiveFeed *old = &m_view->feed();
        // Typed just before the switch, not yet saved by the editor: it still goes to the old session's notes.
        typeIntoNotes(u" before the switch"_s);
        const qsizetype puts = m_notes.puts().size();
        QJsonObject next = test::LiveRelayFixture::session(u"S2"_s, m_recording);
        h.watcherPoll->release(test::FakeResponse::json(200, QJsonObject{{u"state"_s, u"s2"_s}, {u"session"_s, next}}));
        h.f.settle();
        QCOMPARE(m_view->feed().sessionID(), u"S2"_s);
        QVERIFY(&m_view->feed() != old);
        QCOMPARE(m_view->tab(), 1);
        QCOMPARE(m_view->mode(), LiveTranscriptMode::original);
        QVERIFY(m_view->feed().started());
        QTRY_COMPARE_WITH_TIMEOUT(m_notes.puts().size(), puts + 1, test::kHangLimitMs);
        QVERIFY(test::FakeNotesServer::sent(m_notes.puts().last())->plainText().contains(u"before the switch"_s));
        LiveFeed *current = &m_view->feed();
        h.watcherPoll->release(test::FakeResponse::json(200, QJsonObject{{u"state"_s, u"s3"_s}, {u"session"_s, next}}));
        h.f.settle();
        QCOMPARE(&m_view->feed(), current);
    }

    void endedSessions_data()
    {
        QTest::addColumn<QString>("reason");
        QTest::addColumn<bool>("closes");
        QTest::addColumn<QString>("banner");
        QTest::newRow("finished") << u"finished"_s << true << u"Recording ended. Syncing the full recording…"_s;
        QTest::newRow("quit") << u"app_quit"_s << true << u"Pelko quit on Desk. Recording paused"_s;
        QTest::newRow("none") << QString() << false << u"Recording stopped on Desk"_s;
        QTest::newRow("unknown") << u"exploded"_s << false << u"Recording stopped on Desk"_s;
    }
    void endedSessions()
    {
        QFETCH(QString, reason);
        QFETCH(bool, closes);
        QFETCH(QString, banner);
        h.session.insert(u"id"_s, u"S-%1"_s.arg(reason.isEmpty() ? u"none"_s : reason));
        open();
        LiveUI::shared().present(h.liveSession());
        h.session.insert(u"status"_s, u"ended"_s);
        if (!reason.isEmpty())
            h.session.insert(u"end_reason"_s, reason);
        h.deliver({});
        QCOMPARE(m_view->statusText(), banner);
        QVERIFY(!m_view->recordHereOffered());
        QCOMPARE(LiveUI::shared().presented().has_value(), !closes);
    }

    void hostShowsTheViewerAndFollowsTheUser()
    {
        h.session.insert(u"recording_id"_s, m_recording);
        m_window = std::make_unique<QWidget>();
        int relayStarts = 0;
        int notesStarts = 0;
        AccountStore account(h.f.server->baseUrl());
        auto *host = new LiveHost(m_window.get(), account,
                                  {.startRelay = [&relayStarts] { ++relayStarts; },
                                   .startNotesRelay = [&notesStarts] { ++notesStarts; },
                                   .library = [this] { return &h.f.library(); }},
                                  h.watcher.get());
        m_window->show();
        // They start, and the watcher asks the server, once the window has painted.
        QCOMPARE(relayStarts, 0);
        QVERIFY(!h.watcher->foreground());
        QTRY_COMPARE(relayStarts, 1);
        QCOMPARE(notesStarts, 1);
        QVERIFY(h.watcher->foreground());
        LiveUI::shared().present(h.liveSession());
        QVERIFY(host->viewer());
        QVERIFY(host->viewer()->isVisible());
        // Closing the viewer ends the presentation.
        host->viewer()->reject();
        QVERIFY(!LiveUI::shared().presented());
        QVERIFY(!host->viewer());
    }

    void pictures_data() { kit_test::addLookAndLanguageRows(); }
    void pictures()
    {
        kit_test::RowLook look;
        h.session.insert(u"title"_s, u"Thermodynamics · Week 4"_s);
        h.session.insert(u"target_language"_s, u"zh"_s);
        open(900);
        h.deliver({test::LiveFeedHarness::segment(u"a"_s, 1000, u"Energy is conserved."_s, true, u"能量守恒。"_s),
                   test::LiveFeedHarness::segment(u"b"_s, 4000, u"So the first law says"_s, false)});
        test::stepAnimations(m_view.data(), 800);
        test::saveWidgetPng(m_view.data(), u"live-viewer-wide-"_s + look.suffix());
        m_view->resize(520, 600);
        test::stepAnimations(m_view.data(), 800);
        test::saveWidgetPng(m_view.data(), u"live-viewer-narrow-"_s + look.suffix());
        m_view->resize(900, 720);
        m_view->setTab(1);
        h.f.settle();
        test::stepAnimations(m_view.data(), 800);
        test::saveWidgetPng(m_view.data(), u"live-viewer-notes-"_s + look.suffix());
        m_presence.holders.insert(m_recording.toUpper(), {u"dev-tablet"_s, u"Lin’s iPad"_s, u"ipad"_s});
        m_view->setTab(0);
        h.f.settle();
        m_view->setTab(1);
        h.f.settle();
        test::stepAnimations(m_view.data(), 1000);
        test::saveWidgetPng(m_view.data(), u"live-viewer-notes-locked-"_s + look.suffix());
    }
};

PELKO_TEST(LiveTranscriptViewTest)

} // namespace pelko

#include "tst_live_transcript_view.moc"
