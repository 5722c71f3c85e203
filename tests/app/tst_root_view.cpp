// The root view: page identities, the sidebar's visibility rules, the queries kept consistent on route changes,
// the insets pages start at, the requests that reach the window from outside, and its pictures.
#include "account/sign_in_prompt.h"
#include "app/app_router.h"
#include "app/mac_menu_request.h"
#include "app/root_view.h"
#include "app/root_view_pages.h"
#include "app/toolbar_metrics.h"
#include "core/app_language.h"
#include "core/clock.h"
#include "core/settings.h"
#include "core/snackbar_center.h"
#include "onboarding/onboarding_state.h"
#include "notices/whats_new_state.h"
#include "processing/processing_coordinator.h"
#include "support/test_registry.h"
#include "support/widget_snapshot.h"
#include "window_test_state.h"
#include "ui/kit/island_frame.h"
#include "ui/kit/kit_looks.h"
#include "ui/inbox/feedback_parts.h"
#include "ui/inbox/feedback_view.h"
#include "ui/settings/help_center_view.h"
#include "ui/today/recent_opened.h"

#include <QAbstractButton>
#include <QDialog>
#include <QLayout>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace pelko::tst_root_view_detail {

// Stands in for the recorder with state a test sets by hand. Idle is simply the opposite of active
// here, and reset() only counts its calls: it leaves active and project as they were, so a test
// changes those itself. The fields are plain, so changing one notifies nobody.
class FakeRecorder final : public AppRouter::Recorder
{
public:
    bool active = false;
    bool project = false;
    int resets = 0;
    bool isActive() const override { return active; }
    bool isIdle() const override { return !active; }
    bool holdsProject() const override { return project; }
    void reset() override { ++resets; }
};

// The using declaration makes setTasks callable from a test, which can then put work under way by
// handing over a task id without starting any processing.
class Coordinator final : public ProcessingCoordinator
{
public:
    using ProcessingCoordinator::setTasks;
};

// Written in lower case on purpose for routeKeys, which expects the same id in upper case without
// braces and so pins the form a route key takes.
const QUuid kID{u"6f1c2a8e-3b4d-4e5f-8a9b-0c1d2e3f4a5b"_s};

// The order of the members matters. The root view comes last and so is destroyed first, while the
// router, recorder and coordinator it was built on, and the lists its callbacks append to, still
// exist. The callbacks capture this, so a fixture has to stay where it was built.
struct Fixture {
    AppRouter router;
    FakeRecorder recorder;
    Coordinator coordinator;
    QList<bool> sidebarReports;
    QList<QUuid> touched;
    QList<QUrl> discarded;
    std::unique_ptr<RootView> root;

    // The lists are constructed before this body runs, so a callback made while RootView is still
    // being constructed already has somewhere to record.
    Fixture()
    {
        RootView::Services services;
        services.sidebarVisibleChanged = [this](bool visible) { sidebarReports.append(visible); };
        services.touchRecentOpened = [this](const QUuid &id) { touched.append(id); };
        services.discardIncomingCopy = [this](const QUrl &file) { discarded.append(file); };
        root = std::make_unique<RootView>(router, recorder, coordinator, std::move(services));
    }

    // Keeps "nothing stored" apart from a stored false: an absent key gives nullopt. The toggle
    // test depends on that difference for the workspace.
    std::optional<bool> storedCollapsed() const
    {
        return Settings::standard().boolValue(QString::fromLatin1(RootView::kCollapsedKey));
    }
};

// Data rows carry page names as text and this turns them into routes. A name that is not in the
// table gives Today, not a failure, so a new row needs its page added to the table first.
Route routeNamed(const QString &name)
{
    static const QHash<QString, Route> routes{
        {u"today"_s, Route::today()},         {u"home"_s, Route::home()},     {u"events"_s, Route::events()},
        {u"settings"_s, Route::settings()},   {u"upload"_s, Route::upload()}, {u"workspace"_s, Route::workspace()},
        {u"detail"_s, Route::detail(kID)},    {u"review"_s, Route::review()}, {u"trash"_s, Route::trash()},
        {u"reviewSet"_s, Route::reviewSet(kID)}};
    return routes.value(name, Route::today());
}

} // namespace pelko::tst_root_view_detail

class RootViewTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls this before each test function and each data row, so every row gets its own
    // clock. The waits in these tests pass through m_clock->advance() and not by real time.
    void init()
    {
        m_clock = pelko::test::resetWindowState();
    }
    // Qt Test calls this after failed rows too, so the shared clock is cleared even when a check
    // returned early.
    void cleanup() { pelko::Clock::setShared(nullptr); }

    void routeKeys_data()
    {
        QTest::addColumn<QString>("route");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("view");
        // A recording's key is the bare id, while a review set puts a prefix before it. The same
        // id on the two pages therefore gives two different keys.
        const QString id = u"6F1C2A8E-3B4D-4E5F-8A9B-0C1D2E3F4A5B"_s;
        QTest::newRow("detail") << "detail" << id << "ProjectDetailContainer";
        QTest::newRow("review set") << "reviewSet" << u"reviewset-"_s + id << "ReviewSetView";
        QTest::newRow("today") << "today" << "today" << "TodayView";
        QTest::newRow("home") << "home" << "home" << "HomeView";
        QTest::newRow("workspace") << "workspace" << "workspace" << "RecordingWorkspaceView";
        QTest::newRow("events") << "events" << "events" << "MacEventsPage";
        QTest::newRow("review") << "review" << "review" << "MacReviewPage";
    }

    void routeKeys()
    {
        using namespace pelko;
        QFETCH(QString, route);
        QFETCH(QString, key);
        QFETCH(QString, view);
        tst_root_view_detail::Fixture f;
        f.router.navigate(tst_root_view_detail::routeNamed(route));
        // The root view is never shown here and no event loop runs between navigate() and the
        // checks, so key and page both have to change within the navigation itself.
        QCOMPARE(f.root->routeKey(), key);
        QCOMPARE(f.root->page()->objectName(), view);
    }

    // An empty stack is the Today page.
    void anEmptyStackShowsToday()
    {
        pelko::tst_root_view_detail::Fixture f;
        QCOMPARE(f.root->routeKey(), u"today"_s);
        QCOMPARE(f.root->page()->objectName(), u"TodayView"_s);
    }

    // The workspace and the upload page hide the sidebar without it becoming the stored choice; leaving them
    // brings back what the user last chose.
    void workspaceAndUploadHideTheSidebarWithoutStoringIt_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<bool>("storedCollapsed");
        QTest::newRow("workspace") << "workspace" << false;
        QTest::newRow("upload") << "upload" << false;
        // This row tells restoring apart from merely opening: with true stored, going back to
        // Today must leave the sidebar collapsed.
        QTest::newRow("workspace, collapsed before") << "workspace" << true;
    }

    void workspaceAndUploadHideTheSidebarWithoutStoringIt()
    {
        using namespace pelko;
        QFETCH(QString, page);
        QFETCH(bool, storedCollapsed);
        // Stored before the fixture exists, so that the root view finds it when it starts.
        Settings::standard().setBool(QString::fromLatin1(RootView::kCollapsedKey), storedCollapsed);
        tst_root_view_detail::Fixture f;
        f.root->show();
        QCOMPARE(f.root->isCollapsed(), storedCollapsed);

        f.router.navigate(tst_root_view_detail::routeNamed(page));
        QVERIFY(f.root->isCollapsed());
        QCOMPARE(f.storedCollapsed(), std::optional(storedCollapsed));
        // Reports carry visibility, the opposite of collapsed. With false stored, the last report
        // is false on the workspace and true again on Today; with true stored it is false both
        // times.
        QCOMPARE(f.sidebarReports.last(), false);

        f.router.navigate(Route::today());
        QCOMPARE(f.root->isCollapsed(), storedCollapsed);
        QCOMPARE(f.sidebarReports.last(), !storedCollapsed);
    }

    // The toggle stores the choice on the upload page and anywhere else, but not on the workspace.
    void togglingStoresTheChoiceExceptOnTheWorkspace_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<bool>("stores");
        QTest::newRow("today") << "today" << true;
        QTest::newRow("upload") << "upload" << true;
        QTest::newRow("workspace") << "workspace" << false;
    }

    void togglingStoresTheChoiceExceptOnTheWorkspace()
    {
        using namespace pelko;
        QFETCH(QString, page);
        QFETCH(bool, stores);
        // The tooltips are compared as English text further down, so the language has to be fixed
        // before the view is built.
        AppLanguage::applyLive(AppLanguage::en);
        tst_root_view_detail::Fixture f;
        f.root->show();
        f.router.navigate(tst_root_view_detail::routeNamed(page));
        // Removed after the navigation and just before the click, so whatever is stored afterwards
        // came from the click alone, and nullopt proves that it stored nothing.
        Settings::standard().remove(QString::fromLatin1(RootView::kCollapsedKey));
        // Read on the page itself, because the page may have hidden the sidebar already. On upload
        // this is true, so the click opens the sidebar and stores false; on the workspace the
        // click opens it too, but the key stays absent.
        const bool before = f.root->isCollapsed();
        f.root->sidebarToggleButton()->click();
        QCOMPARE(f.root->isCollapsed(), !before);
        QCOMPARE(f.storedCollapsed(), stores ? std::optional(!before) : std::nullopt);
        // The tooltip names what the next click would do: a sidebar that was collapsed before is
        // open now, so the button offers to hide it.
        QCOMPARE(f.root->sidebarToggleButton()->toolTip(), before ? u"Hide Sidebar"_s : u"Show Sidebar"_s);
        AppLanguage::resetForTesting();
    }

    void queriesOnRouteChange_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("search");
        QTest::addColumn<QString>("searchAfter");
        QTest::addColumn<QString>("pageQueryAfter");
        // Each row starts with "stale" as the page query, so an empty last column means that the
        // old query was cleared, not that there never was one.
        QTest::newRow("home to today clears the search") << "home" << "today" << "talk" << "" << "";
        QTest::newRow("home to a recording seeds find-in-page") << "home" << "detail" << "talk" << "talk" << "talk";
        QTest::newRow("untrimmed seed") << "home" << "detail" << " talk " << " talk " << " talk ";
        // Spaces and tabs alone do not seed find-in-page, yet the search itself is kept as typed.
        // The next row marks the limit: a lone line break is passed on.
        QTest::newRow("only spaces and tabs") << "home" << "detail" << " \t " << " \t " << "";
        QTest::newRow("a line break counts") << "home" << "detail" << "\n" << "\n" << "\n";
        QTest::newRow("recording to settings") << "detail" << "settings" << "talk" << "talk" << "";
        QTest::newRow("events to home") << "events" << "home" << "talk" << "" << "";
        // Arriving on Today does not by itself clear the search. Coming from home it is cleared,
        // coming from settings it survives, so the page being left matters as well.
        QTest::newRow("settings to today") << "settings" << "today" << "talk" << "talk" << "";
    }

    void queriesOnRouteChange()
    {
        using namespace pelko;
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QString, search);
        QFETCH(QString, searchAfter);
        QFETCH(QString, pageQueryAfter);
        tst_root_view_detail::Fixture f;
        f.router.navigate(tst_root_view_detail::routeNamed(from));
        // Both queries are set after the first navigation, since that one is a route change too
        // and could alter them before the change under test.
        f.router.setSearchQuery(search);
        f.router.setPageQuery(u"stale"_s);
        f.router.navigate(tst_root_view_detail::routeNamed(to));
        QCOMPARE(f.router.searchQuery(), searchAfter);
        QCOMPARE(f.router.pageQuery(), pageQueryAfter);
    }

    // Pages start 3.5 points under the toolbar area; the area's height is kept for reports of 1 point or less
    // and in full screen. Sidebar widths under 255 are the column collapsing and are dropped.
    void insetsAndWidths()
    {
        using namespace pelko;
        tst_root_view_detail::Fixture f;
        // The toolbar area is 52 high until something else is reported, and 52 + 3.5 gives 55.5.
        QCOMPARE(f.root->pageTopInset(), 55.5);
        QCOMPARE(f.root->page()->property(kUnderToolbarInsetProperty).toReal(), 55.5);
        // Exactly 1 is still ignored, so the height stays at 52. The report of 38 below is taken,
        // and 38 + 3.5 gives 41.5, which must reach the page already on screen as well.
        f.root->reportToolbarInset(1);
        QCOMPARE(f.root->toolbarInset(), 52.0);
        f.root->reportToolbarInset(38);
        QCOMPARE(f.root->pageTopInset(), 41.5);
        QCOMPARE(f.root->page()->property(kUnderToolbarInsetProperty).toReal(), 41.5);
        // A page that takes the distance as padding.
        f.router.navigate(Route::settings());
        // Layout margins are whole numbers, so 41.5 becomes 42 here. The property must be absent
        // on such a page, so that the distance is handed over in one way only.
        QCOMPARE(f.root->page()->layout()->contentsMargins().top(), 42);
        QVERIFY(!f.root->page()->property(kUnderToolbarInsetProperty).isValid());
        f.root->setWindowFullScreen(true);
        // In full screen even a height well above 1 is dropped, so the 38 from before stays in
        // force.
        f.root->reportToolbarInset(24);
        QCOMPARE(f.root->toolbarInset(), 38.0);

        const qreal measured = f.root->metrics().sidebarWidth();
        // The limit itself counts as a real width: 254.9 leaves the measured value alone and 255
        // replaces it.
        f.root->reportSidebarWidth(254.9);
        QCOMPARE(f.root->metrics().sidebarWidth(), measured);
        f.root->reportSidebarWidth(255);
        QCOMPARE(f.root->metrics().sidebarWidth(), 255.0);
        // Shown before the resize because Qt holds back the resize event of a hidden widget until
        // it is shown; a visible one gets it at once, so the metrics can be read on the next line.
        f.root->show();
        f.root->resize(1000, 700);
        QCOMPARE(f.root->metrics().windowWidth(), 1000.0);
    }

    // The chat panel of a recording's page splits the island; other pages keep one island.
    void sidePanelOnlyOnProjectPages()
    {
        using namespace pelko;
        tst_root_view_detail::Fixture f;
        f.root->setChatPanel(true, 380);
        QCOMPARE(f.root->sidePanelInset(), 0.0);
        f.router.navigate(Route::detail(tst_root_view_detail::kID));
        // The panel takes 8 more than its own width: 380 + 8 gives 388.
        QCOMPARE(f.root->islandFrame()->panel(), 388.0);
        f.router.navigate(Route::workspace());
        QCOMPARE(f.root->islandFrame()->panel(), 0.0);
        // Setting this field sends no signal, so the new value shows only because sidePanelInset()
        // asks the recorder when called. A workspace whose recorder holds a project then counts as
        // a project page.
        f.recorder.project = true;
        QCOMPARE(f.root->sidePanelInset(), 388.0);
    }

    // A recording counts as opened once its page stayed up for 3 seconds.
    void aRecordingCountsAsOpenedAfterThreeSeconds()
    {
        using namespace pelko;
        tst_root_view_detail::Fixture f;
        const QUuid other = QUuid::createUuid();
        f.router.navigate(Route::detail(other));
        m_clock->advance(Milliseconds(2999));
        f.router.navigate(Route::detail(tst_root_view_detail::kID));
        // By now 5998 ms have passed in all, but neither page has had 3000 of its own. The empty
        // list shows that the count starts again when one recording replaces another.
        m_clock->advance(Milliseconds(2999));
        QVERIFY(f.touched.isEmpty());
        m_clock->advance(Milliseconds(1));
        // Comparing the whole list also proves that the recording left after 2999 ms was not added
        // late.
        QCOMPARE(f.touched, QList<QUuid>{tst_root_view_detail::kID});
    }

    // The shell's 3-second task feeds the recently opened list; a page left sooner adds nothing.
    void recentlyOpenedListFollowsTheDetailPages()
    {
        using namespace pelko;
        QTemporaryDir dir;
        // The settings live in a temporary folder declared before them, so the folder outlasts the
        // objects that use it and the user's own list is not touched.
        Settings defaults(dir.filePath(u"defaults.json"_s));
        RecentOpened recent(defaults);
        AppRouter router;
        tst_root_view_detail::FakeRecorder recorder;
        tst_root_view_detail::Coordinator coordinator;
        RootView::Services services;
        services.touchRecentOpened = [&recent](const QUuid &id) { recent.touch(id); };
        RootView root(router, recorder, coordinator, std::move(services));
        QList<QUuid> ids;
        for (int i = 0; i < 4; ++i) {
            ids.append(QUuid::createUuid());
            router.navigate(Route::detail(ids.last()));
            m_clock->advance(Milliseconds(3100));
        }
        // Four recordings were each up for 3100 ms, long enough to count. The list runs newest
        // first and holds three, so the first one opened has dropped out.
        QCOMPARE(recent.ids(), (QList<QUuid>{ids.at(3), ids.at(2), ids.at(1)}));
        router.navigate(Route::detail(ids.at(0)));
        m_clock->advance(Milliseconds(2900));
        router.navigate(Route::home());
        // The extra 5 seconds on the home page would let a task left running fire. The unchanged
        // list shows that leaving at 2900 ms cancelled it.
        m_clock->advance(Milliseconds(5000));
        QCOMPARE(recent.ids(), (QList<QUuid>{ids.at(3), ids.at(2), ids.at(1)}));
        // A second list built on the same settings reads the same ids back, so they are stored and
        // not only held in memory.
        QCOMPARE(RecentOpened(defaults).ids(), recent.ids());
    }

    // Onboarding hides the whole toolbar; What's New hides and disables the toggle unless work is under way.
    void coverFlow()
    {
        using namespace pelko;
        tst_root_view_detail::Fixture f;
        // Qt reports a child as invisible while its window is hidden, so the visibility checks
        // mean something only once the root view is shown.
        f.root->show();
        QAbstractButton *toggle = f.root->sidebarToggleButton();
        QVERIFY(toggle->isVisible() && toggle->isEnabled());
        WhatsNewState::shared().isShowing.set(true);
        QVERIFY(!toggle->isVisible() && !toggle->isEnabled());
        // The task arrives while What's New is still showing, so the toggle has to come back on
        // the task change alone. The task also stays set through the onboarding check, which shows
        // that work under way does not bring the toolbar back there.
        f.coordinator.setTasks({QUuid::createUuid()});
        QVERIFY(toggle->isVisible() && toggle->isEnabled());
        WhatsNewState::shared().isShowing.set(false);
        OnboardingState::shared().setShowing(true);
        QVERIFY(!f.root->toolbarOverlay()->isVisible());
        OnboardingState::shared().setShowing(false);
        QVERIFY(f.root->toolbarOverlay()->isVisible());
    }

    void openedMediaFile_data()
    {
        QTest::addColumn<bool>("recording");
        QTest::newRow("while recording") << true;
        QTest::newRow("idle") << false;
    }

    void openedMediaFile()
    {
        using namespace pelko;
        QFETCH(bool, recording);
        AppLanguage::applyLive(AppLanguage::en);
        tst_root_view_detail::Fixture f;
        f.recorder.active = recording;
        // Clears a message that may still be up, so the checks below see only what this test
        // causes. With no message there is no id to name, and nullopt is passed.
        SnackbarCenter::shared().dismiss(SnackbarCenter::shared().current() ? SnackbarCenter::shared().current()->id
                                                                            : std::optional<QUuid>());
        const QUrl file = QUrl::fromLocalFile(u"/tmp/Incoming/1/talk.m4a"_s);
        // A request without a file does nothing visible: no message appears, and the file that
        // follows is still handled in full.
        f.root->openedMediaFile(std::nullopt);
        QVERIFY(!SnackbarCenter::shared().current());
        f.root->openedMediaFile(file);
        if (recording) {
            QCOMPARE(f.router.currentRoute(), Route::today());
            // While recording, the page stays where it is and the incoming copy is handed back for
            // discarding. When idle, the upload page opens and the copy is left alone.
            QCOMPARE(f.discarded, QList<QUrl>{file});
            QVERIFY(SnackbarCenter::shared().current());
            QCOMPARE(SnackbarCenter::shared().current()->message,
                     u"Recording in progress. Open the file again when you’re done."_s);
            m_clock->advance(Milliseconds(5000));
            QVERIFY(!SnackbarCenter::shared().current());
        } else {
            QCOMPARE(f.router.currentRoute(), Route::upload());
            QVERIFY(f.discarded.isEmpty());
        }
        AppLanguage::resetForTesting();
    }

    void quickRecordRecordingStateAndHeldBackNavigation()
    {
        using namespace pelko;
        tst_root_view_detail::Fixture f;
        f.recorder.active = true;
        // With false the request leaves the route alone during a recording; with true it opens the
        // workspace. Neither resets the recorder, since that is for an idle one.
        f.root->quickRecordRequested(false);
        QCOMPARE(f.router.currentRoute(), Route::today());
        f.root->quickRecordRequested(true);
        QCOMPARE(f.router.currentRoute(), Route::workspace());
        QCOMPARE(f.recorder.resets, 0);
        f.router.navigate(Route::home());
        // The same request with the recorder idle resets it, and exactly once.
        f.recorder.active = false;
        f.root->quickRecordRequested(true);
        QCOMPARE(f.recorder.resets, 1);

        f.root->recordingActiveChanged(true);
        QVERIFY(f.router.recordingActive());

        // The held-back navigation is served within this call: the route is reached and the
        // pending entry emptied before the next line, with no event loop in between.
        f.router.setPendingLeave(AppRouter::PendingLeave{QUuid::createUuid(), Route::settings()});
        QCOMPARE(f.router.currentRoute(), Route::settings());
        QVERIFY(!f.router.pendingLeave());
    }

    // Requests made before the window existed are served when it appears; the sidebar starts as stored.
    void startUp()
    {
        using namespace pelko;
        Settings::standard().setBool(QString::fromLatin1(RootView::kCollapsedKey), true);
        MacMenuRequest::shared().setHelpPending(true);
        tst_root_view_detail::Fixture f;
        // Building the view is not enough to serve the request; it is taken up on show(), which
        // also clears the pending flag so that it is not served twice.
        QVERIFY(!f.root->helpShown());
        f.root->show();
        QVERIFY(f.root->isCollapsed());
        QCOMPARE(f.sidebarReports.last(), false);
        QVERIFY(f.root->helpShown());
        QVERIFY(!MacMenuRequest::shared().helpPending());
        // The help centre's own Send Feedback row hands over to the feedback sheet.
        auto *help = f.root->helpSheet()->findChild<HelpCenterView *>();
        QVERIFY(help);
        QTest::mouseClick(help->feedbackButton(), Qt::LeftButton);
        QVERIFY(!f.root->helpShown());
        // The two sheets do not swap at once. The help sheet closes first, and the feedback sheet
        // follows after kFeedbackDelay on the manual clock.
        QVERIFY(!f.root->feedbackShown());
        m_clock->advance(RootView::kFeedbackDelay);
        QVERIFY(f.root->feedbackShown());
        f.root->setFeedbackShown(false);
    }

    // The feedback sheet closes the way its form does: Escape on the sheet keeps the draft, then the sheet goes.
    void feedbackSheetClosesThroughTheForm()
    {
        using namespace pelko;
        tst_root_view_detail::Fixture f;
        RootView::Services services;
        // The fixture sets no such factory, so this test builds a second root view on the
        // fixture's router, recorder and coordinator. The form is given onClose, which is how
        // closing the form takes the sheet down with it.
        services.makeFeedbackPage = [](std::function<void()> onClose) -> SheetPage * {
            return new FeedbackView(nullptr, std::move(onClose));
        };
        RootView root(f.router, f.recorder, f.coordinator, std::move(services));
        root.show();
        root.setFeedbackShown(true);
        auto *form = root.findChild<FeedbackView *>();
        QVERIFY(form);
        QVERIFY(form->isVisible());
        // Gives the form something worth keeping, so that Escape has a draft to save.
        form->titleEdit()->setPlainText(u"Kept"_s);
        auto *sheet = qobject_cast<QDialog *>(form->window());
        QVERIFY(sheet);
        // The key goes to the dialog and not to the form. By default a QDialog just rejects on
        // Escape, so the saved draft below shows that the sheet asked the form first.
        QTest::keyClick(sheet, Qt::Key_Escape);
        QVERIFY(!root.feedbackShown());
        QVERIFY(!sheet->isVisible());
        QCOMPARE(SnackbarCenter::shared().current()->message, u"Draft saved"_s);
        QVERIFY(Settings::standard().contains(u"feedback.draft.guest"_s));
    }

    // The account sheet follows the shared sign-in prompt, also when the prompt was raised before the view, and
    // closing the sheet lowers the prompt.
    void accountSheetFollowsTheSignInPrompt()
    {
        using namespace pelko;
        SignInPrompt::shared().setShown(true);
        tst_root_view_detail::Fixture f;
        f.root->show();
        QVERIFY(f.root->signInSheet());
        f.root->signInSheet()->reject();
        QVERIFY(!SignInPrompt::shared().shown());
        // Rejecting lowers the prompt at once, but the sheet may go only after further events,
        // hence the retry. Raising the prompt again then has to make a new sheet.
        QTRY_VERIFY(!f.root->signInSheet());
        SignInPrompt::shared().setShown(true);
        QVERIFY(f.root->signInSheet());
        SignInPrompt::shared().setShown(false);
        QVERIFY(!f.root->signInSheet());
    }

    void pictures_data() { pelko::kit_test::addLookAndLanguageRows(); }

    void pictures()
    {
        using namespace pelko;
        const kit_test::RowLook look;
        // A reference into look, which therefore has to live as long as the suffix is used. The
        // inner block ends the fixture before the look goes.
        const QString &suffix = look.suffix();
        {
            tst_root_view_detail::Fixture f;
            f.root->resize(1240, 800);
            f.root->show();
            test::saveWidgetPng(f.root.get(), u"root_view-today-"_s + suffix);
            f.router.navigate(Route::workspace());
            f.recorder.project = true;
            f.root->setChatPanel(true, 340);
            f.router.navigate(Route::detail(tst_root_view_detail::kID));
            // Collapsed by hand on the recording's page, the chat panel open beside it.
            f.root->toggleSidebar();
            // Hiding the sidebar may take a moment, and a picture taken too early would catch it
            // half way.
            QTRY_VERIFY(!f.root->sidebar()->isVisible());
            test::saveWidgetPng(f.root.get(), u"root_view-detail-"_s + suffix);
        }
    }

private:
    // Replaced by init() for each row, so a test should not keep a pointer to the clock beyond its
    // own run.
    std::shared_ptr<pelko::ManualClock> m_clock;
};

PELKO_TEST(RootViewTest)

#include "tst_root_view.moc"
