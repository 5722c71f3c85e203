// The main window's toolbar row: which buttons show in each recording phase and page, what their taps do, the
// search field's two queries, its keys and drops, the widths beside the chat panel, the full-screen window
// buttons, and pictures of the row idle and during a scripted recording.
#include "app/app_router.h"
#include "app/mac_events_page.h"
#include "app/mac_toolbar_row.h"
#include "app/recording_toolbar_buttons.h"
#include "app/root_view.h"
#include "app/toolbar_actions.h"
#include "app/toolbar_metrics.h"
#include "app/toolbar_recorder.h"
#include "app/toolbar_search.h"
#include "app/upload_toolbar_button.h"
#include "core/app_language.h"
#include "core/clock.h"
#include "core/settings.h"
#include "processing/processing_coordinator.h"
#include "support/test_registry.h"
#include "support/widget_snapshot.h"
#include "window_test_state.h"
#include "ui/kit/kit_looks.h"
#include "ui/kit/styled_button.h"
#include "ui/shell/fullscreen_window_buttons.h"
#include "ui/shell/toolbar_glass_button_style.h"
#include "ui/shell/window_drag_area.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QMimeData>
#include <QTest>

using namespace Qt::StringLiterals;

namespace pelko::tst_mac_toolbar_row_detail {

// A recording the test scripts: phase, clock and project, with the actions it was asked for.
class ScriptedRecorder final : public ToolbarRecorder
{
public:
    Phase now = Phase::idle;
    bool project = false;
    // Seconds counted before the present stretch; the shown time is this plus `seconds`. set()
    // leaves it alone, so a test assigns it before calling set(), whose signal makes the row read
    // it.
    double offset = 0;
    double seconds = 0;
    // The requested actions in the order they came, so a test can check both which were made and
    // that no others were.
    QStringList calls;

    // Stores all values before it emits, so a listener never sees a new phase with an old time.
    // The defaults describe a recording that holds a project and has just begun; idle without a
    // project needs an explicit false.
    void set(Phase phase, bool holdsProject = true, double elapsed = 0)
    {
        now = phase;
        project = holdsProject;
        seconds = elapsed;
        Q_EMIT changed();
    }

    Phase phase() const override { return now; }
    bool holdsProject() const override { return project; }
    double timerOffset() const override { return offset; }
    double elapsed() const override { return seconds; }
    // The actions are noted and nothing else: the phase stays as it was. A test that taps pause
    // must call set() itself to reach the paused phase.
    void pause() override { calls << u"pause"_s; }
    void resumeHere() override { calls << u"resumeHere"_s; }
    void endRecording() override { calls << u"endRecording"_s; }
    void reset() override { calls << u"reset"_s; }
};

// What the root view needs of a recorder, read from the scripted one.
class RouterRecorder final : public AppRouter::Recorder
{
public:
    // Keeps a reference, so the root view sees each later set() without being told; the scripted
    // recorder must outlive this object.
    explicit RouterRecorder(ScriptedRecorder &recorder) : m_recorder(recorder) {}
    // Taken from the ToolbarRecorder base, which this test does not override, so both recorders
    // agree on what counts as active.
    bool isActive() const override { return m_recorder.isActive(); }
    bool isIdle() const override { return m_recorder.now == ToolbarRecorder::Phase::idle; }
    bool holdsProject() const override { return m_recorder.project; }
    // Does nothing on purpose for the tests: a "reset" in the scripted recorder's calls therefore
    // comes from the toolbar's side and not from the root view.
    void reset() override {}

private:
    ScriptedRecorder &m_recorder;
};

// One fixed id stands for the recording in the detail routes and for the category in the search
// filter.
const QUuid kID{u"6f1c2a8e-3b4d-4e5f-8a9b-0c1d2e3f4a5b"_s};

// The row in a root view, as the window shows it.
struct Fixture {
    // Members are built from the top down and destroyed from the bottom up. The router, recorders
    // and coordinator are thus ready before the root view that refers to them, and are still alive
    // while it is being destroyed.
    AppRouter router;
    ScriptedRecorder recorder;
    RouterRecorder routerRecorder{recorder};
    ProcessingCoordinator coordinator;
    std::unique_ptr<RootView> root;
    // Not deleted by the fixture; the constructor hands it to the root view.
    MacToolbarRow *row;

    Fixture()
    {
        // Created in the body because the row needs the root view's metrics, so the view must
        // exist first, and the row can be set into it only afterwards.
        root = std::make_unique<RootView>(router, routerRecorder, coordinator);
        row = new MacToolbarRow(root->metrics(), router, recorder);
        root->setToolbarRow(row);
    }

    ToolbarSearch &search() const { return *row->search(); }
};

using Phase = ToolbarRecorder::Phase;

// Turns the phase name of a data row into the enum value. QHash::value() returns a
// value-initialised Phase for an unknown name and reports nothing, so a misspelt row would quietly
// test the wrong phase.
Phase phaseNamed(const QString &name)
{
    static const QHash<QString, Phase> phases{{u"idle"_s, Phase::idle},         {u"starting"_s, Phase::starting},
                                              {u"recording"_s, Phase::recording}, {u"paused"_s, Phase::paused},
                                              {u"stopping"_s, Phase::stopping},   {u"finished"_s, Phase::finished}};
    return phases.value(name);
}

} // namespace pelko::tst_mac_toolbar_row_detail

// Each test builds its own Fixture after init() has replaced the shared window state, clock and
// language. Delays are driven by moving m_clock forward, so those tests do not wait in real time.
class MacToolbarRowTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        // Comes before any fixture is built, and keeps the clock that the delay tests move
        // forward.
        m_clock = pelko::test::resetWindowState();
        // The expected texts in the data rows are Chinese, so the language is set here and not
        // taken from the machine.
        pelko::AppLanguage::applyLive(pelko::AppLanguage::zhHans);
    }
    void cleanup()
    {
        pelko::AppLanguage::resetForTesting();
        pelko::Clock::setShared(nullptr);
    }

    // Which buttons the row shows and which act, by phase and page.
    void buttonsFollowThePhase_data()
    {
        // The recording pills replace the upload and record buttons, so one flag covers both
        // groups. An empty recordText means that the label is not checked, as in the rows where
        // the pills hide it.
        QTest::addColumn<QString>("phase");
        QTest::addColumn<bool>("onWorkspace");
        QTest::addColumn<bool>("recordingPills");
        QTest::addColumn<bool>("pauseEnabled");
        QTest::addColumn<bool>("stopEnabled");
        QTest::addColumn<QString>("pauseText");
        QTest::addColumn<QString>("recordText");
        QTest::newRow("idle") << "idle" << false << false << false << true << "暂停" << "录音";
        QTest::newRow("idle on the workspace") << "idle" << true << false << false << true << "暂停" << "录音";
        QTest::newRow("starting") << "starting" << true << true << false << false << "暂停" << "";
        QTest::newRow("recording") << "recording" << true << true << true << true << "暂停" << "";
        QTest::newRow("paused") << "paused" << true << true << true << true << "继续" << "";
        // While stopping, neither button of the pill acts and the record label is back to its
        // plain text, although the recorder still holds the project and its time.
        QTest::newRow("stopping") << "stopping" << true << false << false << false << "暂停" << "录音";
        // The time is the 3600 s offset plus 309 s elapsed: 3909 s, which is 1 hour, 5 minutes and
        // 9 seconds.
        QTest::newRow("recording elsewhere") << "recording" << false << false << true << true << "暂停"
                                             << "1:05:09";
        QTest::newRow("paused elsewhere") << "paused" << false << false << true << true << "继续"
                                          << "已暂停 1:05:09";
    }

    // Sets the recorder up before navigating, so the final state of the row comes from both the
    // changed signal and the route change.
    void buttonsFollowThePhase()
    {
        using namespace pelko;
        using namespace pelko::tst_mac_toolbar_row_detail;
        QFETCH(QString, phase);
        QFETCH(bool, onWorkspace);
        QFETCH(bool, recordingPills);
        QFETCH(bool, pauseEnabled);
        QFETCH(bool, stopEnabled);
        QFETCH(QString, pauseText);
        QFETCH(QString, recordText);
        Fixture f;
        // Assigned before set(), since writing this field announces nothing.
        f.recorder.offset = 3600;
        f.recorder.set(phaseNamed(phase), true, 309);
        if (onWorkspace)
            f.router.navigate(Route::workspace());
        else
            f.router.navigate(Route::home());
        // The root view is not shown in this test, so isVisible() would be false for all of these.
        // isHidden() reports what the row itself decided for each widget.
        QCOMPARE(!f.row->recordingButtons()->isHidden(), recordingPills);
        QCOMPARE(f.row->uploadButton()->isHidden(), recordingPills);
        QCOMPARE(f.row->actions()->isHidden(), recordingPills);
        QCOMPARE(f.row->recordingButtons()->pauseButton()->isEnabled(), pauseEnabled);
        QCOMPARE(f.row->recordingButtons()->stopButton()->isEnabled(), stopEnabled);
        QCOMPARE(f.row->recordingButtons()->pauseButton()->text(), pauseText);
        if (!recordingPills && !recordText.isEmpty())
            QCOMPARE(f.row->actions()->recordLabelText(), recordText);
    }

    // The record button opens the workspace, fresh only when nothing records; it gives up its primary look on a
    // recording's own page. Upload opens the upload page in its file mode.
    void recordAndUploadTaps()
    {
        using namespace pelko;
        using namespace pelko::tst_mac_toolbar_row_detail;
        Fixture f;
        ToolbarActions &actions = *f.row->actions();
        // A fresh fixture is idle and on no recording's page, so the record button starts with its
        // primary look.
        QVERIFY(actions.prominent());
        actions.recordButton()->click();
        // Exactly one reset before the workspace opens: with nothing recording, the page is to
        // start empty.
        QCOMPARE(f.recorder.calls, QStringList{u"reset"_s});
        QCOMPARE(f.router.currentRoute(), Route::workspace());

        f.recorder.calls.clear();
        // The default arguments make this a recording that holds a project.
        f.recorder.set(Phase::recording);
        f.router.navigate(Route::detail(kID));
        QVERIFY(f.row->showAI());
        QVERIFY(!actions.prominent());
        actions.recordButton()->click();
        // During a recording the same click just goes to its page; a reset here would throw the
        // running recording away.
        QVERIFY(f.recorder.calls.isEmpty());
        QCOMPARE(f.router.currentRoute(), Route::workspace());

        f.recorder.set(Phase::idle, false);
        f.router.navigate(Route::home());
        QVERIFY(actions.prominent());
        // Set to the opposite of what is expected, so the check after the click proves that the
        // button cleared it.
        f.router.setUploadStartsWithPaste(true);
        f.row->uploadButton()->click();
        QVERIFY(!f.router.uploadStartsWithPaste());
        QCOMPARE(f.router.currentRoute(), Route::upload());
    }

    // Pause or resume by phase; the end request waits for the pill's bounce.
    void recordingPillTaps()
    {
        using namespace pelko;
        using namespace pelko::tst_mac_toolbar_row_detail;
        Fixture f;
        f.router.navigate(Route::workspace());
        f.recorder.set(Phase::recording);
        RecordingToolbarButtons &buttons = *f.row->recordingButtons();
        buttons.pauseButton()->click();
        // The scripted recorder does not pause by itself, so the phase is moved on by hand; the
        // same button must then ask for resuming.
        f.recorder.set(Phase::paused);
        buttons.pauseButton()->click();
        QCOMPARE(f.recorder.calls, (QStringList{u"pause"_s, u"resumeHere"_s}));
        // The counter covers both taps, whichever action each one led to.
        QCOMPARE(buttons.pauseTaps(), 2);

        f.recorder.calls.clear();
        buttons.stopButton()->click();
        // One millisecond short of the delay nothing may have been asked for; the next millisecond
        // completes it. The two steps pin the delay exactly.
        m_clock->advance(RecordingToolbarButtons::kStopDelay - pelko::Milliseconds(1));
        QVERIFY(f.recorder.calls.isEmpty());
        m_clock->advance(pelko::Milliseconds(1));
        QCOMPARE(f.recorder.calls, QStringList{u"endRecording"_s});
    }

    // Walks one step through the router's history. A new router has nothing to go back or forward
    // to; after events is opened, back leads to today, the page the router started on, and that
    // makes forward available.
    void backAndForward()
    {
        using namespace pelko;
        tst_mac_toolbar_row_detail::Fixture f;
        QVERIFY(!f.row->backButton()->isEnabled());
        QVERIFY(!f.row->forwardButton()->isEnabled());
        f.router.navigate(Route::events());
        QVERIFY(f.row->backButton()->isEnabled());
        f.row->backButton()->click();
        QCOMPARE(f.router.currentRoute(), Route::today());
        QVERIFY(f.row->forwardButton()->isEnabled());
        f.row->forwardButton()->click();
        QCOMPARE(f.router.currentRoute(), Route::events());
        // The tooltips name the Go menu's keys as this desktop writes them.
        QCOMPARE(f.row->backButton()->toolTip(), u"返回（Ctrl+[）"_s);
        // The row already exists when the language changes, so its tooltips must follow without a
        // new row being built.
        AppLanguage::applyLive(AppLanguage::en);
        QCOMPARE(f.row->backButton()->toolTip(), u"Back (Ctrl+[)"_s);
        QCOMPARE(f.row->forwardButton()->toolTip(), u"Forward (Ctrl+])"_s);
    }

    // Window 1000 wide, sidebar 260, a recording's page with the chat panel 380 wide: the field drops to 150,
    // and the chat control's room is measured; with the panel closed the field is back at 320.
    void widthsBesideTheChatPanel()
    {
        using namespace pelko;
        tst_mac_toolbar_row_detail::Fixture f;
        f.root->resize(1000, 700);
        f.root->show();
        f.root->metrics().setSidebarWidth(260);
        // The sidebar's 260 plus 18.
        QCOMPARE(f.row->leadingInset(), 278.0);
        QCOMPARE(f.row->search()->width(), 320);
        // Infinity means that the chat control's room has no limit.
        QVERIFY(qIsInf(f.row->toolbarMaxWidth()));

        f.router.navigate(Route::detail(tst_mac_toolbar_row_detail::kID));
        // Opening the detail page may have folded the sidebar. The first toggle flips whatever
        // state it is in, and the second runs only if that left it folded, so both cases end with
        // the sidebar shown.
        f.root->toggleSidebar(); // back from the detail page's own choice to showing it
        if (f.root->isCollapsed())
            f.root->toggleSidebar();
        QVERIFY(!f.row->sidebarCollapsed());
        // Before the panel has been open on a recording's page the room is left alone.
        QVERIFY(qIsInf(f.row->toolbarMaxWidth()));
        f.root->setChatPanel(true, 380);
        // At this width the sidebar folds for the panel; the user brings it back beside it.
        QVERIFY(f.root->isCollapsed());
        // With both beside each other the page keeps 1000 - 260 - 380 = 360, which is why the
        // search field has to shrink.
        f.root->toggleSidebar();
        QVERIFY(!f.row->sidebarCollapsed());
        QVERIFY(f.row->aiPanelOpen());
        // Checks the computed width and then the width the widget really has, since one could
        // change without the other.
        QCOMPARE(f.row->searchWidth(), 150.0);
        QCOMPARE(f.row->search()->width(), 150);
        QVERIFY(f.row->toolbarGroupMinMaxX() > 0);
        QVERIFY(qIsFinite(f.row->toolbarMaxWidth()));
        QVERIFY(f.row->toolbarMaxWidth() >= 0);
        // The pill sits 18 past the sidebar: a gap of 10.
        QCOMPARE(f.row->backGap(), 10.0);

        f.root->setChatPanel(false, 380);
        QCOMPARE(f.row->search()->width(), 320);
        f.root->toggleSidebar();
        QVERIFY(f.row->sidebarCollapsed());
        // With the sidebar folded the inset no longer follows its width, while the gap before the
        // pill stays the same.
        QCOMPARE(f.row->leadingInset(), 138.0);
        QCOMPARE(f.row->backGap(), 10.0);
    }

    // The page column is a key into the table of searchPrompt(). "workspace, ended" names the same
    // kind of page as "workspace" and differs in the flag read from the end of the name.
    void searchPrompt_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<bool>("project");
        QTest::addColumn<bool>("category");
        QTest::addColumn<QString>("prompt");
        QTest::newRow("workspace recording") << "workspace" << true << false << "在实时转录里搜索";
        QTest::newRow("workspace, recording ended") << "workspace, ended" << true << false << "在这条录音里搜索";
        QTest::newRow("workspace empty") << "workspace" << false << false << "搜索所有录音";
        // Without a project the workspace searches the library, so a chosen category shows in the
        // prompt; the events row below also has a category, but keeps its own text.
        QTest::newRow("workspace empty, category") << "workspace" << false << true << "在这个分类里搜索";
        QTest::newRow("detail") << "detail" << false << false << "在这条录音里搜索";
        QTest::newRow("events") << "events" << false << true << "搜索 Events";
        QTest::newRow("today") << "today" << false << false << "在主页里搜索";
        QTest::newRow("home") << "home" << false << false << "搜索所有录音";
        QTest::newRow("settings, category") << "settings" << false << true << "在这个分类里搜索";
    }

    // Calls the static prompt() with plain values, so no window or router is needed. A page name
    // missing from the table would give a default kind, not a failure.
    void searchPrompt()
    {
        using namespace pelko;
        QFETCH(QString, page);
        QFETCH(bool, project);
        QFETCH(bool, category);
        QFETCH(QString, prompt);
        static const QHash<QString, Route::Kind> kinds{
            {u"workspace"_s, Route::Kind::workspace}, {u"detail"_s, Route::Kind::detail},
            {u"events"_s, Route::Kind::events},       {u"today"_s, Route::Kind::today},
            {u"home"_s, Route::Kind::home},           {u"settings"_s, Route::Kind::settings},
            {u"workspace, ended"_s, Route::Kind::workspace}};
        const LibraryFilter filter = category ? LibraryFilter::category(tst_mac_toolbar_row_detail::kID)
                                              : LibraryFilter::all();
        QCOMPARE(ToolbarSearch::prompt(kinds.value(page), project, filter, page.endsWith(u", ended")), prompt);
    }

    // A recording's page searches itself; everywhere else the global query, which opens the library from pages
    // that do not filter by it.
    void searchQueries()
    {
        using namespace pelko;
        using namespace pelko::tst_mac_toolbar_row_detail;
        Fixture f;
        ToolbarSearch &search = f.search();
        f.router.navigate(Route::detail(kID));
        QTest::keyClicks(search.field(), u"abc"_s);
        QCOMPARE(f.router.pageQuery(), u"abc"_s);
        // Typing on a recording's page fills the page query and leaves the global one empty, so
        // the library is not filtered by it.
        QVERIFY(f.router.searchQuery().isEmpty());
        QCOMPARE(f.router.currentRoute(), Route::detail(kID));
        QTest::keyClick(search.field(), Qt::Key_Return);
        QTest::keyClick(search.field(), Qt::Key_Return);
        // Each Return on a recording's page moves on by one match, hence 2 after two keys.
        QCOMPARE(f.router.pageSearchAdvance(), 2);
        // The clear button and the shortcut hint take turns: text in the field shows the first, an
        // empty field the second.
        QVERIFY(!search.findChild<QWidget *>(u"clearSearch"_s)->isHidden());
        QVERIFY(search.findChild<QWidget *>(u"shortcutHint"_s)->isHidden());

        f.router.navigate(Route::events());
        QVERIFY(search.field()->text().isEmpty()); // the global query again
        QVERIFY(!search.findChild<QWidget *>(u"shortcutHint"_s)->isHidden());
        QTest::keyClicks(search.field(), u"x"_s);
        // Events filters by the global query itself, so typing there keeps the page.
        QCOMPARE(f.router.currentRoute(), Route::events());
        QTest::keyClick(search.field(), Qt::Key_Return);
        // Still the 2 from the recording's page: Return does not advance a page search here.
        QCOMPARE(f.router.pageSearchAdvance(), 2);

        // Empties the "x" typed on events, so settings is opened with no query and the next steps
        // start from a known state.
        f.router.setSearchQuery(QString());
        f.router.navigate(Route::settings());
        f.router.setSearchQuery(QString()); // emptying never navigates
        QCOMPARE(f.router.currentRoute(), Route::settings());
        QTest::keyClicks(search.field(), u"y"_s);
        // The first typed character is enough to leave settings for the library, which can show
        // the results.
        QCOMPARE(f.router.currentRoute(), Route::home());
    }

    // Ctrl+K focuses the field; Escape empties the query and gives the focus up, consuming the key.
    void escapeAndClear()
    {
        using namespace pelko;
        tst_mac_toolbar_row_detail::Fixture f;
        f.root->show();
        f.root->activateWindow();
        // Focus checks need an active window; without this wait hasFocus() could be false for
        // reasons outside the search field.
        QVERIFY(QTest::qWaitForWindowActive(f.root.get()));
        ToolbarSearch &search = f.search();
        QVERIFY(!search.field()->hasFocus());
        // The key goes to the root view and not to the field, which shows that the shortcut works
        // while the focus is elsewhere.
        QTest::keyClick(f.root.get(), Qt::Key_K, Qt::ControlModifier);
        QVERIFY(search.field()->hasFocus());
        QTest::keyClicks(search.field(), u"q"_s);
        search.clearQuery();
        QVERIFY(f.router.searchQuery().isEmpty());
        // Types again because clearQuery() has just emptied the field, and Escape needs a query to
        // empty.
        QTest::keyClicks(search.field(), u"q"_s);
        // Built and sent by hand so that its accepted flag can be read afterwards.
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(search.field(), &escape);
        QVERIFY(escape.isAccepted());
        QVERIFY(f.router.searchQuery().isEmpty());
        QVERIFY(!search.field()->hasFocus());
    }

    // The expected query is the first line without blanks at its ends, cut to 60 characters. The
    // last two rows leave nothing usable and expect an empty result.
    void droppedText_data()
    {
        QTest::addColumn<QString>("dropped");
        QTest::addColumn<QString>("query");
        QTest::newRow("two lines, leading blanks") << u"  first line\nsecond"_s << u"first line"_s;
        QTest::newRow("tabs and spaces at the end") << u"word \t"_s << u"word"_s;
        QTest::newRow("100 characters") << QString(100, u'a') << QString(60, u'a');
        QTest::newRow("three spaces") << u"   "_s << QString();
        QTest::newRow("empty first line") << u"\nsecond"_s << QString();
    }

    // Checks the pure conversion first and then the drop into the field.
    void droppedText()
    {
        using namespace pelko;
        QFETCH(QString, dropped);
        QFETCH(QString, query);
        QCOMPARE(ToolbarSearch::droppedText(dropped), query);
        tst_mac_toolbar_row_detail::Fixture f;
        // An existing query tells an ignored drop from one that cleared the field: a drop of three
        // spaces must leave "kept" in place.
        f.router.setSearchQuery(u"kept"_s);
        f.search().takeDroppedText(dropped);
        QCOMPARE(f.router.searchQuery(), query.isEmpty() ? u"kept"_s : query);
    }

    // An export dragged out of the application over the field is refused.
    void exportDragsAreRefused()
    {
        using namespace pelko;
        tst_mac_toolbar_row_detail::Fixture f;
        QLineEdit *field = f.search().field();
        QMimeData text;
        text.setText(u"hello"_s);
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(field, &enter);
        QVERIFY(enter.isAccepted());
        QMimeData exported;
        exported.setText(u"hello"_s);
        // The text is the same as in the accepted drag above; this added type is what marks the
        // data as an export.
        exported.setData(QString::fromLatin1(ToolbarSearch::kExportDragType), "x");
        QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &exported, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(field, &drop);
        QVERIFY(!drop.isAccepted());
        QVERIFY(f.router.searchQuery().isEmpty());
    }

    // In icon-only mode the field shrinks to 32 while it has no query. A query must stay readable,
    // so setting one opens the field to 170 although the mode is still on.
    void compactSearchField()
    {
        using namespace pelko;
        tst_mac_toolbar_row_detail::Fixture f;
        ToolbarSearch &search = f.search();
        search.setIconOnly(true);
        QVERIFY(search.isCollapsed());
        QCOMPARE(search.width(), 32);
        f.router.setSearchQuery(u"a"_s);
        QVERIFY(!search.isCollapsed());
        QCOMPARE(search.width(), 170);
    }

    // A recording opened from the events page opens at once; its in-page query follows 0.45 s later, even though
    // the events page is gone by then.
    void openFromEvents_data()
    {
        // The recording's query is cut to 24 characters: 40 become 24, while the 10 of the second
        // row pass unchanged.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("query");
        QTest::newRow("40 characters") << QString(40, u'e') << QString(24, u'e');
        QTest::newRow("10 characters") << u"Exam prep!"_s << u"Exam prep!"_s;
    }

    // Takes the recording's page as open at once but its query as pending, and moves the clock to
    // the last millisecond before the delay and then over it.
    void openFromEvents()
    {
        using namespace pelko;
        QFETCH(QString, text);
        QFETCH(QString, query);
        tst_mac_toolbar_row_detail::Fixture f;
        f.router.navigate(Route::events());
        QCOMPARE(f.root->page()->objectName(), u"MacEventsPage"_s);
        // Receives the router and not the events page, so the delayed query has a target after
        // that page has been replaced.
        MacEventsPage::openFromEvents(f.router, tst_mac_toolbar_row_detail::kID, text);
        QCOMPARE(f.router.currentRoute(), Route::detail(tst_mac_toolbar_row_detail::kID));
        QVERIFY(f.router.pageQuery().isEmpty());
        m_clock->advance(MacEventsPage::kPageQueryDelay - pelko::Milliseconds(1));
        QVERIFY(f.router.pageQuery().isEmpty());
        m_clock->advance(pelko::Milliseconds(1));
        QCOMPARE(f.router.pageQuery(), query);
        // The field shows the page's query as well, since the current route is a recording's page.
        QCOMPARE(f.search().field()->text(), query);
    }

    // In full screen the drag area goes; the window buttons minimise once the window has left full screen, once.
    void fullScreenChrome()
    {
        using namespace pelko;
        tst_mac_toolbar_row_detail::Fixture f;
        // The first call changes the real window state; the second tells the root view about it,
        // which is what rearranges the row.
        f.root->showFullScreen();
        f.root->setWindowFullScreen(true);
        QVERIFY(f.row->dragArea()->isHidden());
        QVERIFY(!f.root->windowButtons()->isHidden());
        FullscreenWindowButtons &buttons = *f.root->windowButtons();
        // With the sidebar shown the toggle sits 8 in from the band's end.
        const qreal sidebar = f.root->sidebarWidth();
        // QRect::right() is the last column inside the rectangle, one less than left plus width,
        // so 1 is added to get the outer edge.
        QCOMPARE(f.root->sidebarToggleButton()->geometry().right() + 1, int(sidebar - 8));
        f.root->toggleSidebar();
        // With the sidebar folded the band ends at 126, so the toggle's edge is at 118.
        QCOMPARE(f.root->sidebarToggleButton()->geometry().right() + 1, 126 - 8);
        buttons.minimizeWindow();
        QVERIFY(f.root->isMinimized());
        // The window was minimised within the call, so nothing is left waiting for the end of full
        // screen.
        QVERIFY(!buttons.minimizePending());
        f.root->setWindowFullScreen(false);
        QVERIFY(!f.row->dragArea()->isHidden());
        QVERIFY(f.root->windowButtons()->isHidden());
    }

    // Shows that a waiting minimise does not last: once its time has run out it is dropped, and a
    // later request starts afresh.
    void minimizeGivesUpAfterFiveSeconds()
    {
        using namespace pelko;
        QWidget window;
        auto *buttons = new FullscreenWindowButtons(&window);
        window.showFullScreen();
        // A window manager that never reports the exit: the minimise is dropped after five seconds.
        window.installEventFilter(buttons); // harmless second filter
        buttons->minimizeWindow();
        // Some platforms leave full screen within the call. Then nothing is waiting and the
        // timeout has nothing to prove, so that part runs only for a pending request.
        if (buttons->minimizePending()) {
            m_clock->advance(FullscreenWindowButtons::kMinimizeTimeout);
            QVERIFY(!buttons->minimizePending());
        }
        buttons->minimizeWindow(); // not in full screen any more: minimised at once
        QVERIFY(window.isMinimized());
    }

    // A double click on the row's free width does what the stored preference asks.
    void doubleClickOnTheRow_data()
    {
        // No stored preference means maximise, while "None" leaves the window alone; the two must
        // not be confused.
        QTest::addColumn<QString>("preference");
        QTest::addColumn<bool>("minimized");
        QTest::addColumn<bool>("maximized");
        QTest::newRow("Minimize") << "Minimize" << true << false;
        QTest::newRow("None") << "None" << false << false;
        QTest::newRow("unset") << "" << false << true;
    }

    void doubleClickOnTheRow()
    {
        using namespace pelko;
        QFETCH(QString, preference);
        QFETCH(bool, minimized);
        QFETCH(bool, maximized);
        // The unset row writes nothing, so it tests a missing setting and not a stored empty text.
        if (!preference.isEmpty())
            Settings::standard().setString(QString::fromLatin1(WindowDragArea::kDoubleClickKey), preference);
        tst_mac_toolbar_row_detail::Fixture f;
        f.root->resize(1240, 800);
        f.root->show();
        // The widths below and the real window state are dependable only once the window is on
        // screen.
        QVERIFY(QTest::qWaitForWindowExposed(f.root.get()));
        // The free width between the pill and the search field.
        const QPoint free = f.row->backForwardPill()->mapTo(f.row, QPoint(f.row->backForwardPill()->width() + 60, 16));
        // Finds the widget that is really under the point, 60 past the pill's right edge. The
        // check after it makes sure that this is no button, which would take the click for itself.
        QWidget *under = f.row->childAt(free);
        QVERIFY(under);
        QVERIFY(!qobject_cast<QAbstractButton *>(under));
        // The click needs the point in that widget's own coordinates, so it is mapped from the
        // row's.
        QTest::mouseDClick(under, Qt::LeftButton, {}, under->mapFrom(f.row, free));
        QCOMPARE(f.root->isMinimized(), minimized);
        QCOMPARE(f.root->isMaximized(), maximized);
    }

    // Checks the mapping without a window. An explicit "Maximize" and a missing value give the
    // same action.
    void doubleClickPreference()
    {
        using namespace pelko;
        using Action = WindowDragArea::DoubleClickAction;
        QCOMPARE(WindowDragArea::doubleClickAction(u"Minimize"_s), Action::minimize);
        QCOMPARE(WindowDragArea::doubleClickAction(u"None"_s), Action::none);
        QCOMPARE(WindowDragArea::doubleClickAction(u"Maximize"_s), Action::zoom);
        QCOMPARE(WindowDragArea::doubleClickAction(std::nullopt), Action::zoom);
        // The two states differ in their first flag alone, so the hover circle follows that flag
        // while the third one is set in both.
        QVERIFY(!ToolbarGlassButtonStyle::showsHoverCircle(ButtonState{false, false, true}));
        QVERIFY(ToolbarGlassButtonStyle::showsHoverCircle(ButtonState{true, false, true}));
    }

    void pictures_data() { pelko::kit_test::addLookAndLanguageRows(); }

    void pictures()
    {
        using namespace pelko;
        using namespace pelko::tst_mac_toolbar_row_detail;
        const kit_test::RowLook look;
        const QString &suffix = look.suffix();
        {
            Fixture f;
            f.root->resize(1240, 800);
            f.root->show();
            // Waits until the sidebar's visibility agrees with its folded state, then gives
            // running animations 400 ms of real time. A failed wait returns from this lambda and
            // not from the test, so the picture is still taken while the test counts as failed.
            const auto settle = [&f] {
                QTRY_VERIFY(f.root->sidebar()->isVisible() != f.root->isCollapsed()
                            || (!f.root->isCollapsed() && f.root->sidebar()->x() == 0));
                QTest::qWait(400);
            };
            test::saveWidgetPng(f.root->toolbarOverlay(), u"toolbar-idle-"_s + suffix);
            // A scripted recording, 12 minutes in, first on the workspace, then seen from the library.
            f.recorder.set(Phase::recording, true, 754);
            f.router.navigate(Route::workspace());
            settle();
            test::saveWidgetPng(f.root.get(), u"toolbar-recording-workspace-"_s + suffix);
            f.router.navigate(Route::home());
            settle();
            test::saveWidgetPng(f.root->toolbarOverlay(), u"toolbar-recording-elsewhere-"_s + suffix);
            // Keeps the same elapsed time, so this picture differs from the one before it by the
            // phase alone.
            f.recorder.set(Phase::paused, true, 754);
            settle();
            test::saveWidgetPng(f.root->toolbarOverlay(), u"toolbar-paused-elsewhere-"_s + suffix);
            f.router.navigate(Route::detail(kID));
            f.root->setChatPanel(true, 380);
            settle();
            // The whole window is pictured here, since the row's widths depend on the sidebar and
            // the chat panel beside it.
            test::saveWidgetPng(f.root.get(), u"toolbar-detail-window-"_s + suffix);
        }
    }

private:
    // The clock installed by the latest init(). cleanup() takes it away as the shared clock, but
    // this pointer keeps the object until the next init() replaces it.
    std::shared_ptr<pelko::ManualClock> m_clock;
};

PELKO_TEST(MacToolbarRowTest)

#include "tst_mac_toolbar_row.moc"
