/*
 * Drives the recording page against the fixture's fake audio and hand-moved clock, and checks its
 * panes, live list, search, dialogs and stored results. makePage() hands the page its recorder,
 * router and device list; recordLines() and stopRecording() carry a recording along by advancing
 * the clock, and settle() lets queued events finish before the page is read. Dialogs, snackbars,
 * settings and pending requests are shared by the process, so init() and cleanup() reset them
 * around each test. The rules for search matches, start options and end outcomes are also tested
 * directly, without a page.
 */
#include "ai/chat_quote_state.h"
#include "core/bilingual_text.h"
#include "core/detached_task.h"
#include "core/dialog_center.h"
#include "core/settings.h"
#include "core/snackbar_center.h"
#include "integrations/quick_record_request.h"
#include "live/relay/live_relay.h"
#include "processing/summary_skip_reason.h"
#include "recording/recording_fixture.h"
#include "support/animation_stepper.h"
#include "support/test_registry.h"
#include "support/widget_snapshot.h"
#include "account/recording_consent_gate.h"
#include "ui/chat/chat_panel.h"
#include "ui/chat/transcript_jump_bus.h"
#include "ui/kit/dialog_host.h"
#include "ui/kit/kit_looks.h"
#include "ui/kit/styled_button.h"
#include "live/handoff/live_ui.h"
#include "ui/recording/end_recording_confirm.h"
#include "ui/chat/chat_panel_state.h"
#include "ui/kit/shape_effect.h"
#include "ui/recording/listening_dots.h"
#include "ui/recording/live_scroll_view.h"
#include "ui/recording/recording_fades.h"
#include "ui/recording/recording_workspace_rules.h"
#include "ui/recording/recording_workspace_view.h"
#include "ui/transcript/highlighted_text.h"
#include "ui/transcript/page_search_bar.h"
#include "ui/transcript/transcript_line_row.h"
#include "ui/transcript/transcript_selection_model.h"
#include "ui/editor/format_toolbar.h"

#include <QAccessible>
#include <QImage>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollBar>
#include <QSet>
#include <QTest>

using namespace pelko;
using namespace pelko::test;
using namespace Qt::StringLiterals;
using Phase = RecordingController::Phase;

namespace tst_recording_workspace_detail {

// The recorder with its phase and project open to the test, for states a real recording reaches only slowly.
class PageRecorder : public RecordingUnderTest
{
public:
    using RecordingUnderTest::RecordingUnderTest;
    using RecordingController::setPhase;
    using RecordingController::setProject;
};

// Keeps the page's search text in memory and reports each write, even one that repeats the current
// text. The tests search by calling setPageQuery(), and read `query` to see what the page wrote
// back.
class TestRouter final : public RecordingPageRouter
{
public:
    QString query;
    // Stays 0 throughout these tests; they step through matches by way of the search bar instead.
    int advance = 0;
    QString pageQuery() const override { return query; }
    void setPageQuery(const QString &q) override
    {
        // Stored before the signal goes out, so a slot that reads pageQuery() gets the new text.
        query = q;
        Q_EMIT pageQueryChanged();
    }
    int pageSearchAdvance() const override { return advance; }
};

} // namespace tst_recording_workspace_detail

using tst_recording_workspace_detail::PageRecorder;
using tst_recording_workspace_detail::TestRouter;

class RecordingWorkspaceTest : public QObject
{
    Q_OBJECT

    RecordingFixture m_fixture;
    std::unique_ptr<PageRecorder> m_recorder;
    std::unique_ptr<TestRouter> m_router;
    QList<AudioInputDevice> m_devices;

    // The page receives raw pointers to the recorder and the router and must not outlive them.
    // Each test holds it in a local variable, which is gone before cleanup() resets the recorder.
    std::unique_ptr<RecordingWorkspaceView> makePage()
    {
        RecordingWorkspaceView::Environment environment;
        environment.recorder = m_recorder.get();
        // The store and the device list are passed as functions, so the page gets what they hold
        // at the moment it asks, not what they held when it was built.
        environment.context = [this] { return m_fixture.store.get(); };
        environment.router = m_router.get();
        environment.previewInput = [] { return std::make_unique<FakeAudioInput>(); };
        environment.availableDevices = [this] { return m_devices; };
        auto page = std::make_unique<RecordingWorkspaceView>(std::move(environment));
        page->resize(1100, 720);
        // Shown straight away, because isVisible() on a part of the page is true only while the
        // page itself is on screen.
        page->show();
        return page;
    }
    // A recording under way in a stored project, with lines said by the engine.
    void recordLines(const QStringList &lines)
    {
        m_fixture.record(*m_recorder, m_fixture.storedProject());
        double t = 1.0;
        // Each line lasts two seconds with a one-second pause after it: the first runs from 1.0 to
        // 3.0, the second from 4.0 to 6.0. Tests that work with start times rely on this spacing.
        // An empty list still starts a recording, only without words.
        for (const QString &line : lines) {
            RecordingFixture::say(*m_recorder, line, t, t + 2.0);
            t += 3.0;
        }
        // Goes one second past the joiner's flush delay, so the last line does not stay held back
        // and is in segments() when the helper returns.
        m_fixture.advance(RecordingController::kJoinerFlushDelay.count() / 1000.0 + 1.0);
    }
    // Runs the recorder's clock until `done`, as the recorder's stop waits on it.
    template<typename Done>
    void runClockUntil(Done done)
    {
        // Gives up after 200 steps of a quarter second, 50 seconds on the recorder's clock,
        // without reporting it. Callers have to check the condition again afterwards.
        for (int i = 0; i < 200 && !done(); ++i)
            m_fixture.advance(0.25);
    }
    void stopRecording(const std::optional<QString> &skipReason)
    {
        // Stopping waits on a clock that only the test moves, so it is started detached and the
        // clock is advanced from here. A plain wait for it would not end.
        runDetached(m_recorder->stop(nullptr, skipReason));
        runClockUntil([this] { return m_recorder->phase() == Phase::finished; });
        // A failing check in a helper returns from the helper only; the calling test goes on,
        // though it is already marked as failed.
        QCOMPARE(m_recorder->phase(), Phase::finished);
    }
    // One event can post another, such as a signal that leads to a layout and then a paint, so a
    // single pass may not be enough. The fixture's clock does not move here.
    static void settle()
    {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }

private Q_SLOTS:
    void init()
    {
        m_fixture.setUp();
        // The new settings have to be in place before the consent is recorded, since the consent's
        // version is kept in the standard settings.
        Settings::setStandard(std::make_shared<Settings>());
        RecordingFixture::signIn();
        // Consent is given up front so that the start button leads straight to a recording;
        // consentComesFirst() overwrites it to bring the question back.
        RecordingConsentGate::recordRecordingConsent();
        m_recorder = std::make_unique<PageRecorder>(m_fixture.services());
        m_router = std::make_unique<TestRouter>();
        // The only device the page sees as connected. A stored choice of any other id counts as
        // unplugged.
        m_devices = {{u"usb-1"_s, u"USB Microphone"_s}};
        // A request left pending by an earlier test would make the next page start recording as
        // soon as its recorder is idle.
        QuickRecordRequest::shared().setPending(false);
        LiveUI::shared().setRecordHereRequest(std::nullopt);
        DialogCenter::shared().dismiss();
    }
    void cleanup()
    {
        DialogCenter::shared().dismiss();
        SnackbarCenter::shared().dismiss(SnackbarCenter::shared().current() ? std::optional(SnackbarCenter::shared().current()->id) : std::nullopt);
        // The recorder was built from the fixture's services, so it goes before they are torn
        // down.
        m_recorder.reset();
        m_fixture.tearDown();
    }

    void panesFollowTheRecorder()
    {
        // Phase and project together choose the pane. Idle without a project shows the setup; idle
        // with a project, or finished, shows the live pane with the chat beside it.
        auto page = makePage();
        QVERIFY(page->showsSetupPane());
        // Idle but still holding a project: the live pane.
        MeetingProject *project = m_fixture.storedProject();
        m_recorder->setProject(project);
        QVERIFY(!page->showsSetupPane());
        QVERIFY(page->chatPanel()->isVisible());
        // Finished: "新录音" resets the recorder and the setup pane returns.
        m_recorder->setPhase(Phase::finished);
        QVERIFY(page->newRecordingButton()->isVisible());
        QCOMPARE(page->titleText(), project->title());
        page->newRecordingButton()->click();
        QCOMPARE(m_recorder->phase(), Phase::idle);
        QVERIFY(!m_recorder->project());
        QVERIFY(page->showsSetupPane());
        QVERIFY(!page->chatPanel()->isVisible());
    }

    void startFlow_data()
    {
        QTest::addColumn<QString>("storedDevice");
        QTest::addColumn<bool>("translateFirst");
        QTest::addColumn<std::optional<QString>>("expectedDevice");
        // "gone-mic" is not in the device list, so the audio source is asked for no particular
        // device and the recording still starts.
        QTest::newRow("unplugged microphone") << u"gone-mic"_s << false << std::optional<QString>();
        QTest::newRow("connected microphone") << u"usb-1"_s << false << std::optional(u"usb-1"_s);
        QTest::newRow("translation before start") << QString() << true << std::optional<QString>();
    }
    void startFlow()
    {
        QFETCH(QString, storedDevice);
        QFETCH(bool, translateFirst);
        QFETCH(std::optional<QString>, expectedDevice);
        Settings::standard().setString(RecordingWorkspaceView::kInputDeviceKey, storedDevice);
        Settings::standard().setBool(RecordingWorkspaceView::kTranslateBeforeStartKey, translateFirst);
        // Stored in every row, but the project's language is checked only where translation was
        // switched on before the start.
        Settings::standard().setString(RecordingWorkspaceView::kTargetKey, u"ja"_s);
        auto page = makePage();
        page->startButton()->click();
        // The start runs asynchronously, so the phase is retried while events are processed. The
        // page's own starting flag may clear later than the phase changes, and is waited for
        // separately.
        QTRY_COMPARE(m_recorder->phase(), Phase::recording);
        QTRY_VERIFY(!page->startingRecording());
        QVERIFY(!page->showsSetupPane());
        // An absent device id and an empty one are treated as equal here; both mean that no device
        // was chosen.
        QCOMPARE(m_fixture.source->lastDeviceUID().value_or(QString()), expectedDevice.value_or(QString()));
        // The stored choice is the user's: an unplugged microphone does not clear it.
        QCOMPARE(Settings::standard().stringValue(RecordingWorkspaceView::kInputDeviceKey), storedDevice);
        QCOMPARE(m_recorder->project()->translationEnabled(), translateFirst);
        if (translateFirst)
            QCOMPARE(m_recorder->project()->translationLanguageRaw(), u"ja"_s);
    }

    void consentComesFirst()
    {
        // Replaces the version that init() recorded with a different one, which makes the gate ask
        // again.
        Settings::standard().setString(RecordingConsentGate::kRecordingVersionKey, u"2025-01-01"_s);
        auto page = makePage();
        page->startButton()->click();
        QVERIFY(page->showRecordConsent());
        QVERIFY(DialogCenter::shared().current());
        QCOMPARE(m_recorder->phase(), Phase::idle);
        // Copied, not referenced: choosing an action can close the dialog, and its ids are still
        // being read for that call.
        const DialogModel dialog = *DialogCenter::shared().current();
        DialogCenter::shared().choose(dialog.id, dialog.actions.first().id);
        QVERIFY(RecordingConsentGate::storedConsent());
        // The first action agrees, and the recording then starts without a second press of the
        // start button.
        QTRY_COMPARE(m_recorder->phase(), Phase::recording);
    }

    void quickRecordWaitsForAnIdleRecorder()
    {
        auto page = makePage();
        recordLines({u"First line of the lecture."_s});
        QuickRecordRequest::shared().setPending(true);
        settle();
        QVERIFY(QuickRecordRequest::shared().pending());
        // Noted before the reset, which takes the project away; a different id at the end proves
        // that a new recording began.
        const QUuid first = m_recorder->project()->id();
        stopRecording(u"skip"_s);
        // A finished recording still holds the request back. Only reset(), which returns the
        // recorder to idle, lets the page take it, and it does so at once, without settle().
        QVERIFY(QuickRecordRequest::shared().pending());
        m_recorder->reset();
        QVERIFY(!QuickRecordRequest::shared().pending());
        QTRY_COMPARE(m_recorder->phase(), Phase::recording);
        QVERIFY(m_recorder->project()->id() != first);
    }

    void takeoverWhileRecordingLeavesItAlone()
    {
        auto page = makePage();
        recordLines({u"Still recording here."_s});
        LiveSession other;
        other.id = u"S-1"_s;
        other.deviceName = u"iPhone"_s;
        // Marked first and requested second, as the page answers the request while it is being
        // set. Refusing has to clear both, or the takeover mark would outlive the request it
        // belonged to.
        LiveRelay::shared().markTakeover(other);
        LiveUI::shared().setRecordHereRequest(other);
        QVERIFY(!LiveUI::shared().recordHereRequest());
        QVERIFY(!LiveRelay::shared().takeoverNext);
        QCOMPARE(m_recorder->phase(), Phase::recording);
        QVERIFY(SnackbarCenter::shared().current());
        QCOMPARE(SnackbarCenter::shared().current()->message,
                 bilingualText(u"这台正在录音，先结束这条再接过来。"_s,
                               u"This computer is already recording. End it first, then take over."_s));
    }

    void findInPageStepsAround()
    {
        auto page = makePage();
        recordLines({u"The apple falls."_s, u"Gravity pulls."_s, u"An APPLE a day."_s, u"Äpple is Swedish for apple."_s});
        // The blanks around the word are trimmed before matching, otherwise no line would contain
        // the query.
        m_router->setPageQuery(u"  apple\t"_s);
        PageSearchBar *bar = page->searchBar();
        QVERIFY(bar->isVisible());
        QCOMPARE(page->searchMatches().size(), 3);
        QCOMPARE(bar->countText(), u"1 / 3"_s);
        QVERIFY(!page->liveScroll()->following());
        // Stepping wraps at both ends: back from the first match goes to the last, and forward
        // from there to the first again. searchIndex() counts from 0 and the bar's text from 1, so
        // index 2 reads "3 / 3".
        QMetaObject::invokeMethod(bar, &PageSearchBar::previous);
        QCOMPARE(page->liveScroll()->searchIndex(), 2);
        QCOMPARE(bar->countText(), u"3 / 3"_s);
        QMetaObject::invokeMethod(bar, &PageSearchBar::next);
        QCOMPARE(page->liveScroll()->searchIndex(), 0);
        QMetaObject::invokeMethod(bar, &PageSearchBar::close);
        // Closing clears the query in the router, and not just in the bar, so the two cannot
        // disagree.
        QCOMPARE(m_router->query, QString());
        // The bar fades out before it goes.
        QVERIFY(page->searchBarFade()->isRunning() && !page->searchBarFade()->shown());
        page->settleFades();
        QVERIFY(!bar->isVisible());
    }

    void searchMatchRules_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<bool>("translationOn");
        QTest::addColumn<QList<qint64>>("expected");
        // A query of blanks alone matches nothing, although every line with a space would contain
        // one.
        QTest::newRow("blank") << u" \t "_s << true << QList<qint64>{};
        // "CAFE" finds both "Le café" (0) and "cafe latte" (2).
        QTest::newRow("case and marks ignored") << u"CAFE"_s << false << QList<qint64>{0, 2};
        QTest::newRow("translation only, off") << u"苹果"_s << false << QList<qint64>{};
        QTest::newRow("translation only, on") << u"苹果"_s << true << QList<qint64>{1};
        // A backchannel line gets no row in the live list, yet the search still finds it.
        QTest::newRow("backchannel line counts") << u"ok"_s << false << QList<qint64>{3};
    }
    void searchMatchRules()
    {
        QFETCH(QString, query);
        QFETCH(bool, translationOn);
        QFETCH(QList<qint64>, expected);
        const QList<TranscriptSegment> lines{{0, 1.0, 2.0, {}, u"Le café"_s}, {1, 3.0, 4.0, {}, u"An apple"_s},
                                             {2, 5.0, 6.0, {}, u"cafe latte"_s}, {3, 7.0, 8.0, {}, u"ok"_s}};
        QHash<qint64, TranslationSegment> translations;
        translations.insert(1, TranslationSegment{1, u"zh-Hans"_s, u"一个苹果"_s});
        QCOMPARE(liveSearchMatches(lines, translations, query, translationOn), expected);
    }

    void startOptions_data()
    {
        QTest::addColumn<QString>("speech");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("expectedSpeech");
        QTest::addColumn<QString>("expectedTarget");
        QTest::addColumn<bool>("summaryInTranslation");
        // A target equal to the spoken language would translate nothing, so it is swapped: English
        // speech gets Chinese, and Chinese speech gets English.
        QTest::newRow("own language English") << u"en-US"_s << u"en"_s << u"translation"_s << u"en-US"_s << u"zh-Hans"_s << true;
        QTest::newRow("own language Chinese") << u"zh-CN"_s << u"zh-Hans"_s << u"recording"_s << u"zh-CN"_s << u"en"_s << false;
        // Unknown codes fall back to English speech and a Chinese target, and an unknown source
        // counts as the recording's own language.
        QTest::newRow("unknown values") << u"xx"_s << u"yy"_s << u"other"_s << u"en-US"_s << u"zh-Hans"_s << false;
        // The fallback target depends on the speech language. With Chinese spoken it is English,
        // so the two cannot end up the same.
        QTest::newRow("unknown target, Chinese") << u"zh-CN"_s << u"yy"_s << u"translation"_s << u"zh-CN"_s << u"en"_s << true;
        QTest::newRow("plain") << u"fr-FR"_s << u"de"_s << u"translation"_s << u"fr-FR"_s << u"de"_s << true;
    }
    void startOptions()
    {
        QFETCH(QString, speech);
        QFETCH(QString, target);
        QFETCH(QString, source);
        QFETCH(QString, expectedSpeech);
        QFETCH(QString, expectedTarget);
        QFETCH(bool, summaryInTranslation);
        const RecordingController::Choices choices = workspaceStartOptions(speech, target, source);
        QCOMPARE(choices.language.toRaw(), expectedSpeech);
        QCOMPARE(choices.target.toRaw(), expectedTarget);
        QCOMPARE(choices.summarySource == SummaryLanguageSource::translation, summaryInTranslation);
    }

    void liveListRowsAndJumps()
    {
        auto page = makePage();
        QStringList lines;
        // Sixty lines are far more than the page can show, so there is room to scroll away from
        // the end and back.
        for (int i = 0; i < 60; ++i)
            lines << u"Line %1 of a long lecture about the history of physics."_s.arg(i);
        lines[30] = u"Mm-hmm."_s;
        recordLines(lines);
        LiveScrollView *list = page->liveScroll();
        settle();
        // The backchannel line has no row but still counts as a line.
        const auto backchannel = std::find_if(m_recorder->segments().cbegin(), m_recorder->segments().cend(),
                                              [](const TranscriptSegment &s) { return s.text == u"Mm-hmm."_s; });
        QVERIFY(backchannel != m_recorder->segments().cend());
        // One row fewer than there are segments: a row index is therefore no segment index after
        // the backchannel line, and rows have to be addressed by id.
        QCOMPARE(list->rowIDs().size(), m_recorder->segments().size() - 1);
        QVERIFY(!list->rowIDs().contains(backchannel->id));
        QVERIFY(list->following());
        QVERIFY(!list->backToLatestButton()->isVisible());

        // A jump to 0.4 s before a line's start lands on that line and stops following.
        const TranscriptSegment target = m_recorder->segments().at(10);
        TranscriptJumpBus::shared().request(m_recorder->project()->id(), *target.start - 0.4);
        QVERIFY(!TranscriptJumpBus::shared().pending());
        // Ends the scroll at once, so the frames read below are final ones.
        list->settleScrolling();
        QVERIFY(!list->following());
        const QRectF frame = *list->rowFrame(target.id);
        // The header lies over the top of the list, so the middle is taken of the part below it.
        // With a visible top of 1000, a header of 50 and a viewport of 700 it is 1000 + 50 + 325 =
        // 1375.
        const double centre = list->visibleTop() + list->overlayHeight()
                              + (list->viewport()->height() - list->overlayHeight()) / 2;
        QVERIFY(frame.top() <= centre && frame.bottom() >= centre);
        QVERIFY(list->backToLatestButton()->isVisible());
        // A request for another recording stays pending.
        TranscriptJumpBus::shared().request(QUuid::createUuid(), 1.0);
        QVERIFY(TranscriptJumpBus::shared().pending());
        // The bus is shared by the process, so the request no page here will answer is taken back
        // by hand.
        TranscriptJumpBus::shared().setPending(std::nullopt);

        list->backToLatestButton()->click();
        list->settleScrolling();
        QVERIFY(list->following());
        QVERIFY(list->bottomVisible());
        // The button fades out before it is hidden, so the fade is ended before its visibility is
        // checked.
        list->settleFades();
        QVERIFY(!list->backToLatestButton()->isVisible());
    }

    void liveListSelectsLinesAndText()
    {
        auto page = makePage();
        recordLines({u"Zero is first."_s, u"One follows."_s, u"Two comes next."_s, u"Three is late."_s});
        LiveScrollView *list = page->liveScroll();
        settle();
        // The quote is shared by the process; one left by another test would confuse the checks
        // below.
        ChatQuoteState::shared().clear();
        const QList<TranscriptSegment> lines = m_recorder->segments();
        QWidget *viewport = list->viewport();
        // Row frames are in the list's content coordinates while mouse events use the viewport's,
        // so the scroll position is subtracted. The point lies on the row's vertical middle, `x`
        // points from its left edge.
        const auto at = [list](qint64 id, int x) {
            const QRectF frame = *list->rowFrame(id);
            return QPoint(int(frame.left()) + x, int(frame.center().y() - list->visibleTop()));
        };
        // A marquee from beside the texts picks whole lines; no handles here.
        QTest::mousePress(viewport, Qt::LeftButton, {}, at(lines.at(2).id, 20));
        QTest::mouseMove(viewport, at(lines.at(2).id, 20) - QPoint(0, 8));
        QTest::mouseMove(viewport, at(lines.at(1).id, 24));
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, at(lines.at(1).id, 24));
        settle();
        QCOMPARE(list->selection().selected(), (QSet<qint64>{lines.at(1).id, lines.at(2).id}));
        QVERIFY(!list->toolbarView()->isHidden());
        QCOMPARE(ChatQuoteState::shared().quote()->text, u"One follows.\nTwo comes next."_s);
        QCOMPARE(ChatQuoteState::shared().quote()->start, lines.at(1).start);
        // Escape drops everything the selection brought with it: the toolbar and the quote offered
        // to the chat.
        QTest::keyClick(list, Qt::Key_Escape);
        QVERIFY(list->toolbarView()->isHidden());
        QCOMPARE(ChatQuoteState::shared().quote(), std::nullopt);

        // Text dragged over two lines' texts is quoted with the lines it was selected in.
        const int textX = int(TranscriptLineRow::kHorizontalPadding + TranscriptLineRow::kTimeColumn
                              + TranscriptLineRow::kColumnGap) + 2;
        QTest::mousePress(viewport, Qt::LeftButton, {}, at(lines.at(2).id, textX));
        QTest::mouseMove(viewport, at(lines.at(3).id, textX + 30));
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, at(lines.at(3).id, textX + 30));
        settle();
        const std::optional<ChatQuoteState::Quote> quote = ChatQuoteState::shared().quote();
        QVERIFY(quote);
        QCOMPARE(quote->rows, (QStringList{lines.at(2).text, lines.at(3).text}));
        QVERIFY(quote->text.startsWith(lines.at(2).text + u'\n'));
        QCOMPARE(quote->start, lines.at(2).start);
        ChatQuoteState::shared().clear();
    }

    void volatileTextScrollsOnlyWhenNeeded()
    {
        auto page = makePage();
        recordLines({u"One."_s, u"Two."_s});
        LiveScrollView *list = page->liveScroll();
        settle();
        QVERIFY(list->bottomVisible());
        m_recorder->transcriber()->onVolatile(u"Growing"_s);
        settle();
        // Taken after the first live words have arrived, because the row they add may itself
        // scroll the list. From then on, a longer text that still fits must leave the position
        // alone.
        const int before = list->verticalScrollBar()->value();
        m_recorder->transcriber()->onVolatile(u"Growing text that changes"_s);
        settle();
        QCOMPARE(list->verticalScrollBar()->value(), before);
        QVERIFY(list->showsVolatileRow());
    }

    void listeningDotsAreAnnounced_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("name");
        QTest::newRow("en") << int(AppLanguage::en) << u"Recognizing"_s;
        QTest::newRow("zh") << int(AppLanguage::zhHans) << u"正在识别"_s;
    }
    // The dots beside the words not yet final are painted, yet assistive technology finds them under their name, over
    // the place they are drawn, and only while they are there.
    void listeningDotsAreAnnounced()
    {
        QFETCH(int, language);
        QFETCH(QString, name);
        AppLanguage::applyLive(AppLanguage::Value(language));
        // cleanup() leaves the language alone, and a failed check returns from the test early, so
        // a guard restores it on every way out.
        const auto restore = qScopeGuard([] { AppLanguage::resetForTesting(); });
        auto page = makePage();
        recordLines({u"One."_s});
        LiveScrollView *list = page->liveScroll();
        // Searches the viewport's accessible children by name each time it is called, as the
        // element may come and go with the live words. Null means that no child has the name.
        const auto element = [&]() -> QAccessibleInterface * {
            QAccessibleInterface *viewport = QAccessible::queryAccessibleInterface(list->viewport());
            for (int i = 0; viewport && i < viewport->childCount(); ++i) {
                QAccessibleInterface *child = viewport->child(i);
                if (child && child->text(QAccessible::Name) == name)
                    return child;
            }
            return nullptr;
        };
        settle();
        // Two outcomes count as not announced: no element at all, or one marked invisible.
        QVERIFY(!element() || element()->state().invisible);
        m_recorder->transcriber()->onVolatile(u"Growing"_s);
        settle();
        QVERIFY(list->showsVolatileRow());
        QAccessibleInterface *dots = element();
        QVERIFY(dots);
        QVERIFY(!dots->state().invisible);
        QCOMPARE(dots->role(), QAccessible::StaticText);
        // Inside the volatile row, at its leading edge, above the words.
        const QRect row = list->tailFrame().translated(0, -list->verticalScrollBar()->value()).toAlignedRect();
        // Accessibility rectangles are in screen coordinates, so this one is mapped back to the
        // viewport, where the volatile row was measured.
        const QRect at = QRect(list->viewport()->mapFromGlobal(dots->rect().topLeft()), dots->rect().size());
        QVERIFY2(row.contains(at), qPrintable(u"%1,%2 %3x%4"_s.arg(at.x()).arg(at.y()).arg(at.width()).arg(at.height())));
        // The dots' height, on whole pixels.
        QVERIFY(at.height() >= int(ListeningDots::kHeight) && at.height() <= int(ListeningDots::kHeight) + 1);
        // Empty live text takes the volatile row away, and the announcement has to go with it.
        m_recorder->transcriber()->onVolatile(QString());
        settle();
        QVERIFY(!element() || element()->state().invisible);
    }

    void tailPlaceholders()
    {
        auto page = makePage();
        // Starts a recording without any words, as the placeholder stands in for an empty
        // transcript. It invites speech while recording and only states the fact once paused.
        m_fixture.record(*m_recorder, m_fixture.storedProject());
        QCOMPARE(page->liveScroll()->tailPlaceholder(), appLocalized(u"正在聆听… 说话后文字会出现在这里。"_s));
        m_recorder->pause();
        QCOMPARE(page->liveScroll()->tailPlaceholder(), appLocalized(u"还没有转录内容。"_s));
        QVERIFY(!page->liveScroll()->backToLatestButton()->isVisible());
    }

    void endOutcomes_data()
    {
        QTest::addColumn<double>("elapsed");
        QTest::addColumn<int>("characters");
        QTest::addColumn<bool>("textIsComplete");
        QTest::addColumn<int>("outcome");
        // The length is tested before the amount of text: even 300 characters are too short at
        // 44.9 seconds. From 45 seconds on, 40 characters make a normal recording and 39 a thin
        // one.
        QTest::newRow("44.9 s, 300 characters") << 44.9 << 300 << true << int(EndRecordingOutcome::tooShort);
        QTest::newRow("45 s, 39 characters") << 45.0 << 39 << true << int(EndRecordingOutcome::thin);
        QTest::newRow("45 s, 40 characters") << 45.0 << 40 << true << int(EndRecordingOutcome::normal);
        QTest::newRow("10 minutes, nothing") << 600.0 << 0 << true << int(EndRecordingOutcome::nothingRecognised);
        // With no text at all the length no longer matters, so 2 seconds gives the same outcome as
        // 10 minutes, not "too short".
        QTest::newRow("2 s, nothing") << 2.0 << 0 << true << int(EndRecordingOutcome::nothingRecognised);
        // Audio no live engine heard: only the length counts.
        QTest::newRow("10 minutes unheard") << 600.0 << 0 << false << int(EndRecordingOutcome::normal);
        QTest::newRow("45 s unheard, 39 characters") << 45.0 << 39 << false << int(EndRecordingOutcome::normal);
        QTest::newRow("44.9 s unheard") << 44.9 << 0 << false << int(EndRecordingOutcome::tooShort);
    }
    void endOutcomes()
    {
        QFETCH(double, elapsed);
        QFETCH(int, characters);
        QFETCH(bool, textIsComplete);
        QFETCH(int, outcome);
        QCOMPARE(int(EndRecordingCheck::outcome(elapsed, characters, textIsComplete)), outcome);
    }

    void endRecordingDialogs()
    {
        // Counts how often the page is asked to leave; only discarding the recording does so in
        // this test.
        int leaves = 0;
        const auto leave = [&leaves] { ++leaves; };
        // Idle: no dialog.
        confirmEndRecording(*m_recorder, nullptr, m_fixture.store.get(), leave);
        QVERIFY(!DialogCenter::shared().current());
        recordLines({u"Short but real words."_s});
        confirmEndRecording(*m_recorder, nullptr, m_fixture.store.get(), leave);
        QVERIFY(DialogCenter::shared().current());
        const QUuid shown = DialogCenter::shared().current()->id;
        // Asking again while the dialog is open keeps the one on screen; the unchanged id shows
        // that it was not replaced.
        confirmEndRecording(*m_recorder, nullptr, m_fixture.store.get(), leave);
        QCOMPARE(DialogCenter::shared().current()->id, shown);
        const DialogModel dialog = *DialogCenter::shared().current();
        QCOMPARE(dialog.title, appLocalized(u"录音太短，不会生成 AI 总结"_s));
        QCOMPARE(dialog.actions.size(), 3);
        QCOMPARE(dialog.width, 520.0);

        // "不保存": binned, Home with all recordings, the six-second snackbar whose undo clears the bin date.
        QPointer<MeetingProject> project = m_recorder->project();
        // Action 1 discards the recording and action 2 keeps the transcript without a summary,
        // which keepTranscriptOnly() chooses. The tests pick by position, so a new order of the
        // buttons would change what they do.
        DialogCenter::shared().choose(dialog.id, dialog.actions.at(1).id);
        // Discarding stops the recording first, and the stop waits on the clock, so the clock has
        // to run until the page is told to leave.
        runClockUntil([&leaves] { return leaves == 1; });
        QCOMPARE(leaves, 1);
        QVERIFY(project && project->deletedAt());
        QCOMPARE(m_recorder->phase(), Phase::idle);
        QVERIFY(!m_recorder->project());
        QVERIFY(SnackbarCenter::shared().current());
        QCOMPARE(SnackbarCenter::shared().current()->message, appLocalized(u"录音已移到回收站"_s));
        // Just under the six seconds, so the undo must still be on offer.
        m_fixture.advance(5.9);
        QVERIFY(SnackbarCenter::shared().current());
        SnackbarCenter::shared().undo();
        QVERIFY(!project->deletedAt());
    }

    // Words still shown as live text count: an engine that commits lines only when its request ends must not get
    // a recording with visible speech offered to the bin as empty.
    void liveTextIsNotNothing()
    {
        recordLines({});
        QCOMPARE(m_recorder->transcriptCharacterCount(), 0);
        Q_EMIT m_recorder->volatileTextArrived(u"  words on screen  "_s);
        // The blanks at both ends do not count but those inside do: "words on screen" is 5 + 1 + 2
        // + 1 + 6 = 15.
        QCOMPARE(m_recorder->shownCharacterCount(), 15);
        confirmEndRecording(*m_recorder, nullptr, m_fixture.store.get(), [] {});
        QVERIFY(DialogCenter::shared().current());
        // With those 15 characters the title speaks of a recording that is too short, not of one
        // in which nothing was recognised.
        QCOMPARE(DialogCenter::shared().current()->title, appLocalized(u"录音太短，不会生成 AI 总结"_s));
    }

    void keepTranscriptOnly()
    {
        recordLines({u"Short words."_s});
        confirmEndRecording(*m_recorder, nullptr, m_fixture.store.get(), [] {});
        const DialogModel dialog = *DialogCenter::shared().current();
        // Fetched before the choice is made, so the checks below look at this very project
        // whatever the recorder does with its own pointer.
        MeetingProject *project = m_recorder->project();
        DialogCenter::shared().choose(dialog.id, dialog.actions.at(2).id);
        runClockUntil([this] { return m_recorder->phase() == Phase::finished; });
        QCOMPARE(m_recorder->phase(), Phase::finished);
        QCOMPARE(project->statusRaw(), u"completed"_s);
        // Stored as its catalogue key, and shown in the interface's language.
        const QString key = u"录音不到 45 秒，内容太少，没有生成 AI 总结。可以在「转录」里查看原文。"_s;
        QCOMPARE(project->summarySkipReason().value_or(QString()), key);
        // Storing the key instead of the translated sentence lets the reason follow a later change
        // of the interface's language.
        QCOMPARE(summary_skip_reason::shown(key), appLocalized(key));
    }

    // Parts come and go with a fade (the badge also grows from 85 %), the toggles cross-fade; with reduce motion
    // on, or off screen, every change shows at once.
    void fades_data()
    {
        QTest::addColumn<bool>("reduceMotion");
        QTest::newRow("motion") << false;
        QTest::newRow("reduce motion") << true;
    }
    void fades()
    {
        QFETCH(bool, reduceMotion);
        QWidget host;
        auto *badge = new QWidget(&host);
        auto *fade = new FadeTransition(badge, 0.85);
        fade->setReduceMotion(reduceMotion);
        auto *toggle = new HeaderToggle(u"captions.bubble.fill"_s, u"captions.bubble"_s, &host);
        toggle->setReduceMotion(reduceMotion);
        // The host must be on screen before the first change, as parts of a hidden page switch
        // without any motion.
        host.show();

        fade->setShown(false);
        QCOMPARE(fade->isRunning(), !reduceMotion);
        // A going widget stays on screen until it has faded out.
        QCOMPARE(badge->isVisible(), !reduceMotion);
        // Jumps to the end of the fade. Only there is the widget hidden, with its scale at the
        // 0.85 given above and its opacity at 0.
        fade->settle();
        QVERIFY(!badge->isVisible());
        QCOMPARE(ShapeEffect::of(badge)->scale(), 0.85);
        QCOMPARE(ShapeEffect::of(badge)->opacity(), 0.0);
        fade->setShown(true);
        // Coming in works the other way round: the widget is visible from the first moment and its
        // opacity climbs afterwards.
        QVERIFY(badge->isVisible());
        QCOMPARE(fade->isRunning(), !reduceMotion);
        fade->settle();
        QCOMPARE(ShapeEffect::of(badge)->scale(), 1.0);
        QCOMPARE(ShapeEffect::of(badge)->opacity(), 1.0);

        toggle->setOn(true);
        QCOMPARE(toggle->isRunning(), !reduceMotion);
        // No time has passed since setOn(), so the cross-fade still stands at its start, 0.0; with
        // reduced motion it is at 1.0 already.
        QCOMPARE(toggle->onAmount(), reduceMotion ? 1.0 : 0.0);
        toggle->settle();
        QCOMPARE(toggle->onAmount(), 1.0);

        // Nobody sees a hidden page: its parts change at once.
        host.hide();
        fade->setShown(false);
        toggle->setOn(false);
        QVERIFY(!fade->isRunning() && !toggle->isRunning());
        // isVisible() would be false for any child of a hidden host. isHidden() tells that the
        // badge itself was hidden.
        QVERIFY(badge->isHidden());
        QCOMPARE(toggle->onAmount(), 0.0);
    }

    // The list's top margin follows the header's height, the find bar's row included, and its scroll bar starts
    // below the header; a taller toolbar moves the page and the side panel's header down.
    void headerHeightAndInset()
    {
        auto page = makePage();
        QStringList lines;
        for (int i = 0; i < 60; ++i)
            lines << u"Line %1 of a lecture long enough to scroll."_s.arg(i);
        recordLines(lines);
        settle();
        LiveScrollView *list = page->liveScroll();
        const double plain = list->overlayHeight();
        // The overlay is the header row and one more point.
        QCOMPARE(plain, RecordingWorkspaceView::kHeaderRowHeight + 1);
        QScrollBar *bar = list->verticalScrollBar();
        QVERIFY(bar->isVisible());
        // Mapped into the list's coordinates, so the check compares the bar's top edge with the
        // header's lower edge.
        QVERIFY(bar->mapTo(list, QPoint(0, 0)).y() >= plain);

        m_router->setPageQuery(u"lecture"_s);
        settle();
        QVERIFY(list->overlayHeight() > plain);
        QVERIFY(bar->mapTo(list, QPoint(0, 0)).y() >= list->overlayHeight());
        m_router->setPageQuery(QString());
        // The find bar keeps its place while it fades out, so the fade has to end before the
        // header is back at its plain height.
        page->settleFades();
        settle();
        QCOMPARE(list->overlayHeight(), plain);

        page->setTopInset(30);
        // The side panel's header ends at the inset plus the header row, 30 + kHeaderRowHeight,
        // without the extra point that the list's overlay has.
        QCOMPARE(ChatPanelState::shared().headerBottom(), std::optional<double>(30 + RecordingWorkspaceView::kHeaderRowHeight));
        QCOMPARE(list->mapTo(page.get(), QPoint(0, 0)).y(), 30);
    }

    void pictures_data() { kit_test::addLookAndLanguageRows(); }
    void pictures()
    {
        kit_test::RowLook look;
        // One page goes through all three pictures, idle, recording and finished, so each one also
        // shows what the state before it left behind.
        auto page = makePage();
        settle();
        saveWidgetPng(page.get(), u"recording_workspace-idle-"_s + look.suffix());
        recordLines({u"Today we look at how Newton's laws explain the motion of the planets."_s,
                     u"The first law says a body keeps its velocity unless a force acts on it."_s,
                     u"ok"_s,
                     u"So where does the force on a planet come from? From the sun's gravity."_s});
        m_recorder->transcriber()->onVolatile(u"and that force falls with the square of the"_s);
        m_router->setPageQuery(u"force"_s);
        settle();
        page->liveScroll()->settleScrolling();
        page->settleFades();
        settle();
        saveWidgetPng(page.get(), u"recording_workspace-recording-"_s + look.suffix());

        // The end-recording confirmation over the live page, as the window hosts it, while live text goes on
        // arriving under it: the card's buttons are painted, and nothing prints a painting warning.
        auto *host = new DialogHost(page.get());
        // With the alert presenter emptied, the dialog appears as a card in the DialogHost, where
        // it can be examined. installDialogAlerts() further down puts the presenter back for later
        // tests.
        DialogCenter::shared().setAlertPresenter({});
        confirmEndRecording(*m_recorder, nullptr, m_fixture.store.get(), [] {});
        QVERIFY(host->card());
        // The host and its card have animations of their own. Both are stepped to their end, so
        // that the buttons are judged at full size and opacity.
        stepAnimations(host, 1500);
        stepAnimations(host->card(), 1500);
        m_recorder->transcriber()->onVolatile(u"and that force falls with the square of the distance"_s);
        settle();
        // What the window shows (its backing store), not a fresh render of the widgets: a render paints the
        // buttons even when the window's own painting left them out.
        const QImage confirm = page->screen()->grabWindow(page->winId()).toImage();
        confirm.save(artifactsFolder() + u"/recording_workspace-end-confirm-"_s + look.suffix() + u".png"_s);
        const QList<StyledButton *> buttons = host->card()->findChildren<StyledButton *>();
        QCOMPARE(buttons.size(), 3);
        for (StyledButton *button : buttons) {
            const QRect place(button->mapTo(page.get(), QPoint(0, 0)), button->size());
            QSet<QRgb> colours;
            // bottom() and right() are the last pixels inside the rectangle, so both loops include
            // them.
            for (int y = place.top(); y <= place.bottom(); ++y) {
                for (int x = place.left(); x <= place.right(); ++x)
                    colours.insert(confirm.pixel(x, y));
            }
            // A button left unpainted shows the card's plain surface; a painted one has its title on it.
            QVERIFY2(colours.size() > 2, qPrintable(button->text()));
        }
        // Dismissing the question leaves the recording running. The card's exit is played out
        // before the host is deleted, and the host goes before the last picture, which must show
        // the page alone.
        DialogCenter::shared().dismiss();
        stepAnimations(host, 1500);
        delete host;
        installDialogAlerts();

        m_router->setPageQuery(QString());
        // The recording is still under way at this point, so it is stopped here to reach the
        // finished state.
        stopRecording(u"skip"_s);
        page->settleFades();
        settle();
        saveWidgetPng(page.get(), u"recording_workspace-finished-"_s + look.suffix());
    }
};

PELKO_TEST(RecordingWorkspaceTest)

#include "tst_recording_workspace.moc"
