// Every page the router shows, clicked through in the application's own main window (road_window.h: PelkoApp and its
// window as the program starts them): each visible, enabled button of the page and of the toolbar row gets a real
// press and release, and so does each button that click brings up over the page (a dialog's, a sheet's, a toast's),
// one way of clicking per fresh window; the window survives every one and shows the page of the route it ended on.
// The recording pages are reached as a user reaches them: a recording started on the recording page, and one ended
// by End and Summarize in the toolbar, its result row then showing each of its states. Many of these clicks take
// away the page that holds the button (the result row's ways on, the way home of a deleted recording, a new
// recording), which is where a button that touches itself after its click falls over; run under AddressSanitizer,
// any such touch fails the run.
#include "app/recording_toolbar_buttons.h"
#include "app/root_view_pages.h"
#include "core/snackbar_center.h"
#include "events/google_calendar_store.h"
#include "export/library/data_export_center.h"
#include "platform/network_policy.h"
#include "road_window.h"
#include "support/desktop_links.h"
#include "support/hang_limit.h"
#include "support/test_registry.h"
#include "ui/chat/chat_panel_state.h"
#include "ui/detail/project_detail_view.h"
#include "ui/onboarding/permission_primer_card.h"
#include "ui/onboarding/permission_primer_host.h"
#include "ui/recording/finished_row.h"
#include "ui/recording/recording_workspace_view.h"
#include "ui/timetable/upload_pickers.h"

#include <QFileDialog>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace pelko::tst_page_buttons_detail {

using test::RoadWindow;

// Takes the links a click opens, so none leaves the test for a browser or a file manager.
class LinkSink : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> opened;
public Q_SLOTS:
    void open(const QUrl &url) { opened.append(url); }
};

// Stands in for the timetable upload's file dialog: every pick is answered at once as a cancelled dialog, so no
// real dialog is left open, or not, by the time the buttons are counted.
class CancellingPicker final : public UploadFilePicker
{
public:
    int asked = 0;
    void pickFiles(QWidget *, const QStringList &, std::function<void(QList<QUrl>)> done) override
    {
        ++asked;
        done({});
    }
};

const QStringList &linkSchemes()
{
    static const QStringList schemes{u"http"_s, u"https"_s, u"file"_s, u"mailto"_s};
    return schemes;
}

// Every request the program sent has had its answer. What a click shows can wait on a server (the update check's
// failure, a sheet's refresh): the walk looks at the page once that answer is in, so every window of a way sees
// the same buttons after the same clicks, however long the loopback took.
bool networkAtRest()
{
    const QList<QNetworkReply *> replies = NetworkPolicy::session().findChildren<QNetworkReply *>();
    return std::ranges::all_of(replies, [](const QNetworkReply *reply) { return reply->isFinished(); });
}

// The recording page with a recording running, started by its Start button; false when the window did not get there.
bool startRecording(RoadWindow &road)
{
    road.router().navigate(Route::workspace());
    road.settle();
    auto *workspace = qobject_cast<RecordingWorkspaceView *>(road.page());
    [&] { QVERIFY(workspace && workspace->showsSetupPane()); }();
    if (QTest::currentTestFailed())
        return false;
    RoadWindow::click(workspace->startButton());
    [&] {
        QTRY_COMPARE_WITH_TIMEOUT(road.recorder().phase(), RecordingController::Phase::recording, test::kHangLimitMs);
        QTRY_VERIFY_WITH_TIMEOUT(road.source && road.source->isRunning(), test::kHangLimitMs);
    }();
    return !QTest::currentTestFailed();
}

// A recording made and ended as the user ends one: fifty seconds of sound with two sentences, End in the toolbar,
// End and Summarize in its dialog, and the summary the fake gateway writes. The recorded project, or null.
MeetingProject *finishRecording(RoadWindow &road)
{
    if (!startRecording(road))
        return nullptr;
    for (int second = 0; second < 50; ++second) {
        road.speak(16000);
        road.advance(1.0);
        if (second == 10)
            road.say(u"Today we plan the release of the new version."_s, 2.0, 9.0);
        if (second == 30)
            road.say(u"The beta goes out to testers on Friday."_s, 20.0, 29.0);
    }
    road.settle(double(RecordingController::kJoinerFlushDelay.count()) / 1000.0 + 1.0);
    const QPointer<MeetingProject> project = road.recorder().project();
    RoadWindow::click(road.row()->recordingButtons()->stopButton());
    road.settle(1.0);
    test::clickDialogButton(u"End and Summarize"_s);
    if (QTest::currentTestFailed())
        return nullptr;
    const bool summarized = road.runUntil([&] {
        auto *result = road.page() ? road.page()->findChild<FinishedRow *>() : nullptr;
        return result && result->state() == recording_status::FinishedState::summarized;
    });
    [&] {
        QVERIFY2(summarized, "the recording's result row never showed its summary");
        QVERIFY(project);
        QCOMPARE(road.recorder().phase(), RecordingController::Phase::finished);
    }();
    // A first summary asks for notifications (the permission's primer over the window) once the desktop has said
    // it does not allow them yet; the question is answered Not Now, as a user who came for the recording answers
    // it. Asked for them, the desktop's answer would stay with the process and leave later windows unasked, so
    // every window of a way shows the same buttons only when none asks the desktop.
    PermissionPrimerCard *primer = nullptr;
    road.runUntil([&] {
        for (PermissionPrimerHost *host : road.window()->findChildren<PermissionPrimerHost *>()) {
            if (host->isVisible() && host->card() && host->card()->isVisible())
                primer = host->card();
        }
        return primer != nullptr;
    }, 30);
    if (primer) {
        RoadWindow::click(primer->notNowButton());
        road.settle();
    }
    return QTest::currentTestFailed() ? nullptr : project.data();
}

// Puts the window in the state `page` names and returns the route that shows it. A page named with ", chat open"
// has the side panel open, one named with a tab's name shows that tab.
Route prepare(RoadWindow &road, QString page)
{
    if (page.endsWith(u", chat open")) {
        ChatPanelState::shared().setOpen(true);
        page.chop(11);
    }
    for (const ProjectDetailView::Tab tab : ProjectDetailView::kAllTabs) {
        if (page == u"detail, "_s + ProjectDetailView::tabRaw(tab))
            page = u"detail"_s;
    }
    const std::pair<QString, Route> plain[]{
        {u"today"_s, Route::today()},     {u"home"_s, Route::home()},       {u"settings"_s, Route::settings()},
        {u"upload"_s, Route::upload()},   {u"trash"_s, Route::trash()},     {u"events"_s, Route::events()},
        {u"review"_s, Route::review()},   {u"workspace"_s, Route::workspace()},
        {u"reviewSet"_s, Route::reviewSet(QUuid(u"3f2b1c4d-5e6f-4a8b-9c0d-1e2f3a4b5c6d"_s))}};
    for (const auto &[name, route] : plain) {
        if (name == page)
            return route;
    }
    if (page == u"detail, missing")
        return Route::detail(QUuid(u"9a8b7c6d-5e4f-4a3b-8c1d-0e9f8a7b6c5d"_s));
    if (page == u"workspace, recording") {
        if (startRecording(road))
            road.say(u"We plan the release today."_s, 1.0, 3.0);
        return Route::workspace();
    }
    if (page == u"detail")
        return Route::detail(road.summarizedProject()->id());
    // The recording page after the recording ended, its result row in one of its states: the project as the
    // processing would leave it.
    MeetingProject *project = finishRecording(road);
    if (!project)
        return Route::workspace();
    if (page == u"workspace, summarizing") {
        project->setStatusRaw(u"analyzing"_s);
    } else if (page == u"workspace, failed") {
        project->setStatusRaw(u"failed"_s);
        project->setErrorMessage(u"The service is busy"_s);
    } else if (page == u"workspace, skipped") {
        project->setSummary(std::nullopt);
        project->setSummarySkipReason(u"Too short to summarize."_s);
    }
    return Route::workspace();
}

// Shows the page `page` names, with a page to go back to and one to go forward to.
void show(RoadWindow &road, const QString &page)
{
    const Route route = prepare(road, page);
    if (QTest::currentTestFailed())
        return;
    road.router().navigate(route);
    // Today and home start the history afresh; another page is pushed over any page and taken back off.
    road.router().navigate(route == Route::trash() ? Route::settings() : Route::trash());
    road.router().goBack();
    road.settle();
    [&] { QCOMPARE(road.router().currentRoute(), route); }();
    if (auto *detail = road.page()->findChild<ProjectDetailView *>()) {
        for (const ProjectDetailView::Tab tab : ProjectDetailView::kAllTabs) {
            if (page.endsWith(ProjectDetailView::tabRaw(tab)))
                detail->setTab(tab);
        }
        road.settle();
    }
}

// What a click can reach: at first the page's buttons and the toolbar's; after a click, what that click brought up
// over them (a dialog's buttons, a toast's). A file dialog's own buttons are never pressed: they belong to Qt, and
// one of them makes folders in the working directory.
QList<QAbstractButton *> clickableButtons(const RoadWindow &road, bool overPage)
{
    QList<QAbstractButton *> buttons;
    RootView *root = road.root();
    const QList<QAbstractButton *> found = road.window()->findChildren<QAbstractButton *>();
    for (QAbstractButton *button : found) {
        if (qobject_cast<QFileDialog *>(button->window()))
            continue;
        // The sidebar is a column of its own, walked by its own tests; only the page and what it brings up count.
        if (root->sidebar()->isAncestorOf(button))
            continue;
        const bool onPage = root->page()->isAncestorOf(button) || root->toolbarOverlay()->isAncestorOf(button);
        if (onPage != overPage && button->isVisible() && button->isEnabled())
            buttons.append(button);
    }
    return buttons;
}

QString describe(const QAbstractButton *button)
{
    return u"%1 \"%2\" \"%3\" (%4)"_s.arg(QString::fromLatin1(button->metaObject()->className()),
                                          button->objectName(), button->text(),
                                          button->accessibleName().isEmpty() ? button->toolTip()
                                                                              : button->accessibleName());
}

} // namespace pelko::tst_page_buttons_detail

class PageButtonsTest : public QObject
{
    Q_OBJECT
    pelko::tst_page_buttons_detail::LinkSink m_links;
    std::shared_ptr<pelko::tst_page_buttons_detail::CancellingPicker> m_picker =
        std::make_shared<pelko::tst_page_buttons_detail::CancellingPicker>();

private Q_SLOTS:
    void initTestCase()
    {
        for (const QString &scheme : pelko::tst_page_buttons_detail::linkSchemes())
            pelko::test::DesktopLinks::setHandler(scheme, &m_links, "open");
        pelko::UploadPickers::setDefaultPicker(m_picker);
    }
    void cleanupTestCase()
    {
        pelko::UploadPickers::setDefaultPicker(nullptr);
        for (const QString &scheme : pelko::tst_page_buttons_detail::linkSchemes())
            pelko::test::DesktopLinks::unsetHandler(scheme);
    }

    void everyButtonOfEveryPage_data()
    {
        QTest::addColumn<QString>("page");
        for (const char *page :
             {"today", "home", "settings", "upload", "trash", "events", "review", "reviewSet", "workspace",
              "workspace, recording", "workspace, recording, chat open", "workspace, summarizing",
              "workspace, summarized", "workspace, failed", "workspace, skipped", "detail", "detail, transcript",
              "detail, glossary", "detail, review", "detail, chat open", "detail, missing"})
            QTest::newRow(page) << QString::fromLatin1(page);
    }

    void everyButtonOfEveryPage()
    {
        using namespace pelko;
        using namespace pelko::tst_page_buttons_detail;
        QFETCH(QString, page);
        // Each way in is a list of the buttons clicked on the way, and runs in a window of its own: first a page
        // button, then what its click brought up, and so on a few clicks deep.
        constexpr qsizetype kDepth = 3;
        QList<QList<qsizetype>> ways{{}};
        int clicks = 0;
        const int picksBefore = m_picker->asked;
        while (!ways.isEmpty()) {
            const QList<qsizetype> way = ways.takeFirst();
            // The Google calendar store is one per process: a way starts once the last way's request has come
            // back, from a store that has asked nothing.
            QVERIFY(QTest::qWaitFor([] { return !GoogleCalendarStore::shared().busy(); }, pelko::test::kHangLimitMs));
            GoogleCalendarStore::shared().resetForTesting();
            RoadWindow road;
            road.setUp();
            if (QTest::currentTestFailed())
                return;
            // A click that runs a dialog, a menu or a file chooser in an event loop of its own is answered by
            // closing it. Only then: a sheet that merely opens stays for the next click of the way, whatever the
            // time the machine takes to show it.
            QTimer closer;
            closer.setInterval(20);
            const int outerLoop = QThread::currentThread()->loopLevel();
            QObject::connect(&closer, &QTimer::timeout, &closer, [&road, outerLoop] {
                if (QThread::currentThread()->loopLevel() > outerLoop)
                    road.closeOtherWindows();
            });
            show(road, page);
            if (QTest::currentTestFailed())
                return;
            QVERIFY(QTest::qWaitFor(networkAtRest, pelko::test::kHangLimitMs));
            road.settle();
            QString trail = page;
            for (qsizetype depth = 0; depth < way.size(); ++depth) {
                const QList<QAbstractButton *> buttons = clickableButtons(road, depth > 0);
                QVERIFY2(way.at(depth) < buttons.size(), qPrintable(trail + u": fewer buttons than before"_s));
                QAbstractButton *button = buttons.at(way.at(depth));
                trail += u" > "_s + describe(button);
                closer.start();
                RoadWindow::click(button);
                // A library export runs on its own time and ends in a save dialog; the click's part is to start
                // it, so it is called off at once and every window of this way sees the same page.
                if (DataExportCenter::shared().phase().kind != DataExportCenter::Phase::Kind::idle) {
                    DataExportCenter::shared().cancel();
                    if (const auto &toast = SnackbarCenter::shared().current())
                        SnackbarCenter::shared().dismiss(toast->id);
                }
                // What the page shows after a calendar switch depends on the store's answer: every way waits for
                // it, so each sees the same buttons after the same clicks.
                QVERIFY(QTest::qWaitFor([] { return !GoogleCalendarStore::shared().busy(); },
                                        pelko::test::kHangLimitMs));
                road.settle(1.0);
                QVERIFY(QTest::qWaitFor(networkAtRest, pelko::test::kHangLimitMs));
                road.settle(1.0);
                closer.stop();
                ++clicks;
            }
            if (way.size() < kDepth) {
                const qsizetype next = clickableButtons(road, !way.isEmpty()).size();
                for (qsizetype index = 0; index < next; ++index)
                    ways.append(way + QList<qsizetype>{index});
            }
            road.closeOtherWindows();
            DialogCenter::shared().dismiss();
            road.settle();
            // Still a window, showing the page of the route it is on.
            QVERIFY2(road.page(), qPrintable(trail));
            QVERIFY2(road.page()->isVisible(), qPrintable(trail));
            QVERIFY2(road.page()->objectName() == pageViewName(road.router().currentRoute().kind()),
                     qPrintable(trail + u" left "_s + road.page()->objectName()));
        }
        QVERIFY(clicks > 0);
        // The timetable card's upload sheet is reached and its file buttons pressed, through the stand-in picker.
        if (page == u"events")
            QVERIFY(m_picker->asked > picksBefore);
    }
};

PELKO_TEST(PageButtonsTest)

#include "tst_page_buttons.moc"
