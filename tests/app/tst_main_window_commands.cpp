// The menu bar's commands in the application's own main window: its items with their keys and labels in both
// languages, the menus in their order, each command bringing the window forward (shown, hidden while a recording
// runs, miniaturised) and acting, the onboarding gate, Back and Forward following the pages, Upload opening in the
// command's mode, Help, and the floating captions beside the window. The keys are pressed on the window as the
// user presses them; a window that is hidden or miniaturised takes no keys, so there its item is triggered as the
// desktop's menu would trigger it. The cases without any main window keep a menu bar of their own: the
// application's window takes its bar with it when it goes, so only a bar that outlives its window (a Mac's) meets
// them; so does a bar that brings a Help menu of its own, which the application's fresh bar never has.
#include "app/app_delegate.h"
#include "app/app_router.h"
#include "app/mac_menu_request.h"
#include "app/main_window_commands.h"
#include "app/show_main_window.h"
#include "core/app_language.h"
#include "core/clock.h"
#include "core/settings.h"
#include "first_launch_onboarding.h"
#include "onboarding/onboarding_state.h"
#include "road_window.h"
#include "support/test_environment.h"
#include "support/test_registry.h"
#include "ui/settings/help_center_view.h"
#include "ui/recording/live_caption_window.h"
#include "ui/recording/recording_workspace_view.h"
#include "ui/upload/upload_view.h"

#include <QAction>
#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <memory>
#include <optional>

using namespace Qt::StringLiterals;

namespace pelko {

namespace main_window_commands_test {

QList<QMenu *> menusOf(const QMenuBar &bar)
{
    QList<QMenu *> menus;
    for (QAction *entry : bar.actions()) {
        if (auto *menu = entry->menu<QMenu *>())
            menus << menu;
    }
    return menus;
}

// The application's window of an installation past its onboarding (unless the test launches otherwise), active:
// the keys pressed on it reach its shortcuts.
bool launch(test::RoadWindow &road)
{
    if (!road.beforeLaunch)
        road.beforeLaunch = &test::RoadWindow::markOnboardingDone;
    road.setUp();
    if (QTest::currentTestFailed())
        return false;
    return QTest::qWaitForWindowActive(road.window());
}

// The application's window with the launch's own work done, as the program does it after the first frame: the
// window's close guard among it. Then File > New Recording by its keys and the page's Start clicked, back Home by
// Go > Home, and the window's close, which hides it while the recording runs. True when it is hidden so.
bool hideWhileRecording(test::RoadWindow &road)
{
    if (!launch(road))
        return false;
    road.app->delegate().applicationDidFinishLaunching();
    if (!road.runUntil([&] { return road.app->delegate().hasCloseGuard(road.window()); }, 5.0))
        return false;
    road.pressKeys(QKeySequence(u"Ctrl+R"_s));
    road.settle();
    auto *workspace = qobject_cast<RecordingWorkspaceView *>(road.page());
    if (!workspace || !workspace->showsSetupPane())
        return false;
    test::RoadWindow::click(workspace->startButton());
    if (!road.runUntil([&] { return road.recorder().phase() == RecordingController::Phase::recording; }, 10.0))
        return false;
    road.pressKeys(QKeySequence(u"Ctrl+1"_s));
    if (road.router().currentRoute() != Route::home())
        return false;
    road.window()->close();
    road.settle();
    return !road.window()->isVisible() && hiddenMainWindow() == road.window();
}

// The help pages on screen, wherever they show.
QList<HelpCenterView *> shownHelp()
{
    QList<HelpCenterView *> shown;
    for (QWidget *widget : QApplication::allWidgets()) {
        if (auto *help = qobject_cast<HelpCenterView *>(widget); help && help->isVisible())
            shown << help;
    }
    return shown;
}

// The pieces around the commands when no main window is left: a router, a recorder, a menu bar of its own (so the
// bar is no main window) and an open-window action that counts its calls and, when asked to, makes a main window.
class Recorder : public AppRouter::Recorder
{
public:
    bool isActive() const override { return false; }
    bool isIdle() const override { return true; }
    bool holdsProject() const override { return false; }
    void reset() override {}
};

struct WindowlessBar {
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    AppRouter router;
    Recorder recorder;
    QMenuBar bar;
    int opened = 0;
    bool openMakesWindow = false;
    std::unique_ptr<QMainWindow> window;
    std::unique_ptr<MainWindowCommands> commands;

    explicit WindowlessBar(bool withOpener = true)
    {
        Clock::setShared(clock);
        std::function<void()> open;
        if (withOpener) {
            open = [this] {
                ++opened;
                if (openMakesWindow) {
                    window = std::make_unique<QMainWindow>();
                    window->setObjectName(u"main"_s);
                    window->show();
                }
            };
        }
        commands = std::make_unique<MainWindowCommands>(router, recorder, open);
        commands->install(&bar);
    }
    ~WindowlessBar() { Clock::setShared(nullptr); }

    void press(const QString &shortcut) const
    {
        for (QMenu *menu : menusOf(bar)) {
            for (QAction *action : menu->actions()) {
                if (action->shortcut() == QKeySequence(shortcut)) {
                    QVERIFY(action->isEnabled());
                    action->trigger();
                    return;
                }
            }
        }
        QFAIL(qPrintable(shortcut));
    }
};

} // namespace main_window_commands_test

class MainWindowCommandsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        resetMainWindowStateForTesting();
        Settings::standard().remove(QLatin1String(kOnboardingPendingKey));
        MacMenuRequest::shared().setHelpPending(false);
        LiveCaptionWindow::shared().close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        AppLanguage::applyLive(AppLanguage::en);
    }
    void cleanup()
    {
        LiveCaptionWindow::shared().close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The remembered opener was the application's, which is gone.
        resetMainWindowStateForTesting();
        AppLanguage::applyLive(AppLanguage::en);
    }

    void itemsShortcutsAndLabels_data()
    {
        QTest::addColumn<QString>("shortcut");
        QTest::addColumn<QString>("menu");
        QTest::addColumn<QString>("zh");
        QTest::addColumn<QString>("en");
        QTest::newRow("new recording") << "Ctrl+R" << "fileMenu" << u"新录音"_s << "New Recording";
        QTest::newRow("upload") << "Ctrl+U" << "fileMenu" << u"上传文件…"_s << u"Upload File…"_s;
        QTest::newRow("paste") << "Ctrl+Shift+N" << "fileMenu" << u"粘贴文字…"_s << u"Paste Text…"_s;
        QTest::newRow("home") << "Ctrl+1" << "goMenu" << u"主页"_s << "Home";
        QTest::newRow("workspace") << "Ctrl+2" << "goMenu" << u"录音工作台"_s << "Recording Workspace";
        QTest::newRow("back") << "Ctrl+[" << "goMenu" << u"返回"_s << "Back";
        QTest::newRow("forward") << "Ctrl+]" << "goMenu" << u"前进"_s << "Forward";
        QTest::newRow("settings") << "Ctrl+," << "editMenu" << u"设置…"_s << u"Settings…"_s;
        QTest::newRow("help") << "Ctrl+?" << "helpMenu" << u"Pelko 帮助"_s << "Pelko Help";
        QTest::newRow("main window") << "Ctrl+0" << "windowMenu" << u"Pelko 主窗口"_s << "Pelko Main Window";
        QTest::newRow("captions") << "Ctrl+Shift+K" << "windowMenu" << u"浮窗字幕"_s << "Floating Captions";
    }

    void itemsShortcutsAndLabels()
    {
        QFETCH(QString, shortcut);
        QFETCH(QString, menu);
        QFETCH(QString, zh);
        QFETCH(QString, en);
        test::RoadWindow road;
        QVERIFY(main_window_commands_test::launch(road));
        QAction *action = road.menuItem(QKeySequence(shortcut));
        QVERIFY(action);
        QCOMPARE(action->associatedObjects().size(), 1);
        QCOMPARE(action->associatedObjects().first()->objectName(), menu);
        QCOMPARE(action->text(), en);
        AppLanguage::applyLive(AppLanguage::zhHans);
        road.settle();
        QCOMPARE(action->text(), zh);
    }

    void menusInTheirOrderAroundTheApplicationsOwn()
    {
        // The application's own Help item, Check for Updates, stays below Pelko Help; its Quit closes File.
        test::RoadWindow road;
        QVERIFY(main_window_commands_test::launch(road));
        const QMenuBar &bar = *road.window()->menuBar();
        QStringList titles;
        for (QMenu *menu : main_window_commands_test::menusOf(bar))
            titles << menu->title();
        QCOMPARE(titles, QStringList({u"&File"_s, u"&Edit"_s, u"&Go"_s, u"&Window"_s, u"&Help"_s}));
        auto *help = bar.findChild<QMenu *>(u"helpMenu"_s);
        QVERIFY(help);
        QCOMPARE(help->actions().first()->text(), u"Pelko Help"_s);
        QCOMPARE(help->actions().last()->objectName(), u"checkForUpdates"_s);
        QCOMPARE(help->actions().last()->text(), u"Check for Updates…"_s);
        auto *file = bar.findChild<QMenu *>(u"fileMenu"_s);
        QVERIFY(file);
        QCOMPARE(file->actions().last()->objectName(), u"quit"_s);

        // One main window is enough: nothing opens another.
        QVERIFY(!road.menuItem(QKeySequence(QKeySequence::New)));
        QVERIFY(!road.menuItem(QKeySequence(u"Ctrl+N"_s)));
    }

    void aBarsOwnHelpMenuIsReused()
    {
        // A bar that already holds a Help menu with an item of its own: the menu is reused, the item kept below
        // Pelko Help, and the other menus take their places around it.
        main_window_commands_test::WindowlessBar scene;
        QMenuBar bar;
        QMenu *help = bar.addMenu(u"Help"_s);
        help->setObjectName(u"helpMenu"_s);
        QAction *updates = help->addAction(u"Check for Updates…"_s);
        MainWindowCommands commands(scene.router, scene.recorder, [] {});
        commands.install(&bar);
        QStringList titles;
        for (QMenu *menu : main_window_commands_test::menusOf(bar))
            titles << menu->title();
        QCOMPARE(titles, QStringList({u"&File"_s, u"&Edit"_s, u"&Go"_s, u"&Window"_s, u"&Help"_s}));
        QCOMPARE(help->actions().first()->text(), u"Pelko Help"_s);
        QCOMPARE(help->actions().last(), updates);
    }

    void aCommandBringsTheWindowForward_data()
    {
        QTest::addColumn<QString>("window");
        QTest::newRow("visible") << "visible";
        QTest::newRow("hidden while recording") << "hidden";
        QTest::newRow("miniaturised") << "minimized";
    }

    void aCommandBringsTheWindowForward()
    {
        namespace d = main_window_commands_test;
        QFETCH(QString, window);
        test::RoadWindow road;
        if (window == u"hidden") {
            QVERIFY(d::hideWhileRecording(road));
        } else {
            QVERIFY(d::launch(road));
        }
        MainWindow *main = road.window();
        if (window == u"visible") {
            road.pressKeys(QKeySequence(u"Ctrl+2"_s));
        } else {
            if (window == u"minimized") {
                main->showMinimized();
                QTRY_VERIFY(main->isMinimized());
            }
            QAction *workspace = road.menuItem(QKeySequence(u"Ctrl+2"_s));
            QVERIFY(workspace && workspace->isEnabled());
            workspace->trigger();
        }
        QCOMPARE(road.router().currentRoute(), Route::workspace());
        QVERIFY(main->isVisible());
        QVERIFY(!main->isMinimized());
        QVERIFY(hiddenMainWindow().isNull());
        QVERIFY(!mainWindowOpenRequestedAt());
        QCOMPARE(road.window(), main);
        road.clock->advance(MainWindowCommands::kNewWindowDelay);
        QCOMPARE(road.router().currentRoute(), Route::workspace());
    }

    void withoutAWindowACommandWaitsForANewOne_data()
    {
        QTest::addColumn<bool>("withOpener");
        QTest::addColumn<int>("opens");
        QTest::addColumn<bool>("atOnce");
        QTest::newRow("none") << true << 1 << false;
        QTest::newRow("none and no opener") << false << 0 << true;
    }

    void withoutAWindowACommandWaitsForANewOne()
    {
        QFETCH(bool, withOpener);
        QFETCH(int, opens);
        QFETCH(bool, atOnce);
        main_window_commands_test::WindowlessBar scene(withOpener);
        scene.press(u"Ctrl+2"_s);
        QCOMPARE(scene.opened, opens);
        QCOMPARE(scene.router.currentRoute() == Route::workspace(), atOnce);
        scene.clock->advance(MainWindowCommands::kNewWindowDelay);
        QCOMPARE(scene.router.currentRoute(), Route::workspace());
    }

    void aNewWindowIsRequestedOnceWithinItsGrace()
    {
        main_window_commands_test::WindowlessBar scene;
        scene.press(u"Ctrl+,"_s);
        scene.clock->advance(Milliseconds(200));
        scene.press(u"Ctrl+,"_s);
        QCOMPARE(scene.opened, 1);
        QCOMPARE(scene.router.currentRoute(), Route::today());
        scene.clock->advance(MainWindowCommands::kNewWindowDelay - Milliseconds(201));
        QCOMPARE(scene.router.currentRoute(), Route::today());
        scene.clock->advance(Milliseconds(1));
        QCOMPARE(scene.router.currentRoute(), Route::settings());
        QCOMPARE(scene.router.stack().size(), 1);

        // Still no window once the grace has run out: the next command asks again, even when the wall clock was
        // set back meanwhile.
        scene.clock->setWallTime(scene.clock->now().addingTimeInterval(-3600));
        scene.clock->advance(kMainWindowOpenGrace);
        scene.press(u"Ctrl+1"_s);
        QCOMPARE(scene.opened, 2);

        // A window that does come is brought forward from then on, and the remembered opener is the command's.
        scene.openMakesWindow = true;
        scene.clock->advance(kMainWindowOpenGrace);
        scene.press(u"Ctrl+1"_s);
        QCOMPARE(scene.opened, 3);
        QVERIFY(scene.window);
        scene.clock->advance(MainWindowCommands::kNewWindowDelay);
        QCOMPARE(scene.router.currentRoute(), Route::home());
        scene.press(u"Ctrl+2"_s);
        QCOMPARE(scene.opened, 3);
        QCOMPARE(scene.router.currentRoute(), Route::workspace());
        QVERIFY(rememberedOpenWindow());
    }

    void whileOnboardingIsDueCommandsOnlyBringTheWindowForward_data()
    {
        QTest::addColumn<QString>("shortcut");
        QTest::newRow("upload") << "Ctrl+U";
        QTest::newRow("home") << "Ctrl+1";
        QTest::newRow("help") << "Ctrl+?";
        QTest::newRow("new recording") << "Ctrl+R";
    }

    void whileOnboardingIsDueCommandsOnlyBringTheWindowForward()
    {
        QFETCH(QString, shortcut);
        // The first launch after installing: the window opens on the onboarding.
        std::optional<test::FirstLaunchOnboarding> firstLaunch;
        test::RoadWindow road;
        road.beforeLaunch = [&firstLaunch] { firstLaunch.emplace(); };
        QVERIFY(main_window_commands_test::launch(road));
        QTRY_VERIFY_WITH_TIMEOUT(OnboardingState::shared().isShowing(), test::kHangLimitMs);
        MainWindow *main = road.window();
        const Route before = road.router().currentRoute();

        // Its keys on the window do nothing behind the onboarding.
        road.pressKeys(QKeySequence(shortcut));
        road.clock->advance(MainWindowCommands::kNewWindowDelay);
        road.settle();
        QCOMPARE(road.router().currentRoute(), before);
        QVERIFY(!MacMenuRequest::shared().helpPending());
        QVERIFY(main_window_commands_test::shownHelp().isEmpty());
        QVERIFY(rememberedOpenWindow());

        // Its item, with the window miniaturised, brings the window back and does nothing more.
        main->showMinimized();
        QTRY_VERIFY(main->isMinimized());
        QAction *item = road.menuItem(QKeySequence(shortcut));
        QVERIFY(item);
        item->trigger();
        QVERIFY(main->isVisible() && !main->isMinimized());
        road.clock->advance(MainWindowCommands::kNewWindowDelay);
        road.settle();
        QCOMPARE(road.router().currentRoute(), before);
        QVERIFY(!MacMenuRequest::shared().helpPending());
        QVERIFY(OnboardingState::shared().isShowing());

        QVERIFY(QTest::qWaitForWindowActive(main));
        road.pressKeys(QKeySequence(u"Ctrl+Shift+K"_s));
        QVERIFY(!LiveCaptionWindow::shared().isOpen());

        main->showMinimized();
        QTRY_VERIFY(main->isMinimized());
        QAction *mainWindow = road.menuItem(QKeySequence(u"Ctrl+0"_s));
        QVERIFY(mainWindow);
        mainWindow->trigger();
        QVERIFY(main->isVisible() && !main->isMinimized());
    }

    void backAndForwardFollowTheStacks()
    {
        test::RoadWindow road;
        QVERIFY(main_window_commands_test::launch(road));
        QAction *back = road.menuItem(QKeySequence(u"Ctrl+["_s));
        QAction *forward = road.menuItem(QKeySequence(u"Ctrl+]"_s));
        QVERIFY(back && forward);
        QVERIFY(!back->isEnabled());
        QVERIFY(!forward->isEnabled());
        const Route first = road.router().currentRoute();

        road.pressKeys(QKeySequence(u"Ctrl+1"_s));
        QCOMPARE(road.router().currentRoute(), Route::home());
        QVERIFY(back->isEnabled());
        QVERIFY(!forward->isEnabled());
        road.pressKeys(QKeySequence(u"Ctrl+2"_s));
        road.pressKeys(QKeySequence(u"Ctrl+["_s));
        QCOMPARE(road.router().currentRoute(), Route::home());
        QVERIFY(back->isEnabled());
        QVERIFY(forward->isEnabled());
        road.pressKeys(QKeySequence(u"Ctrl+["_s));
        QCOMPARE(road.router().currentRoute(), first);
        QVERIFY(!back->isEnabled());
        road.pressKeys(QKeySequence(u"Ctrl+]"_s));
        road.pressKeys(QKeySequence(u"Ctrl+]"_s));
        QCOMPARE(road.router().currentRoute(), Route::workspace());
        QVERIFY(!forward->isEnabled());
    }

    void uploadOpensInTheCommandsMode_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("shortcut");
        QTest::addColumn<bool>("paste");
        QTest::newRow("paste from file mode") << "Ctrl+U" << "Ctrl+Shift+N" << true;
        QTest::newRow("paste from paste mode") << "Ctrl+Shift+N" << "Ctrl+Shift+N" << true;
        QTest::newRow("file from paste mode") << "Ctrl+Shift+N" << "Ctrl+U" << false;
        QTest::newRow("file from file mode") << "Ctrl+U" << "Ctrl+U" << false;
    }

    void uploadOpensInTheCommandsMode()
    {
        QFETCH(QString, before);
        QFETCH(QString, shortcut);
        QFETCH(bool, paste);
        test::RoadWindow road;
        QVERIFY(main_window_commands_test::launch(road));
        road.pressKeys(QKeySequence(before));
        road.settle();
        QCOMPARE(road.router().currentRoute(), Route::upload());
        road.pressKeys(QKeySequence(shortcut));
        road.settle();
        QCOMPARE(road.router().currentRoute(), Route::upload());
        // The page shows the command's mode.
        UploadView *upload = nullptr;
        QTRY_VERIFY((upload = road.window()->findChild<UploadView *>()) && upload->isVisible());
        QCOMPARE(upload->mode(), paste ? UploadView::Mode::paste : UploadView::Mode::file);
    }

    void helpComesOnce()
    {
        test::RoadWindow road;
        QVERIFY(main_window_commands_test::launch(road));
        QSignalSpy changes(&MacMenuRequest::shared(), &MacMenuRequest::helpPendingChanged);
        road.pressKeys(QKeySequence(u"Ctrl+?"_s));
        road.settle();
        QTRY_COMPARE_WITH_TIMEOUT(main_window_commands_test::shownHelp().size(), 1, test::kHangLimitMs);
        HelpCenterView *help = main_window_commands_test::shownHelp().first();
        // Again, from the menu while the help is in front.
        QAction *item = road.menuItem(QKeySequence(u"Ctrl+?"_s));
        QVERIFY(item);
        item->trigger();
        road.settle();
        QCOMPARE(main_window_commands_test::shownHelp(), QList<HelpCenterView *>{help});
        QVERIFY(!MacMenuRequest::shared().helpPending());
    }

    void captionsToggleWithoutTouchingTheMainWindow()
    {
        test::RoadWindow road;
        QVERIFY(main_window_commands_test::hideWhileRecording(road));
        MainWindow *main = road.window();
        QAction *captions = road.menuItem(QKeySequence(u"Ctrl+Shift+K"_s));
        QVERIFY(captions);

        captions->trigger();
        LiveCaptionWindow &window = LiveCaptionWindow::shared();
        QVERIFY(window.isOpen());
        QVERIFY(window.panel()->isVisible());
        QCOMPARE(window.panel()->windowTitle(), u"Floating Captions"_s);
        QCOMPARE(window.panel()->windowType(), Qt::Tool);
        QVERIFY(window.panel()->testAttribute(Qt::WA_ShowWithoutActivating));
        QCOMPARE(captions->text(), u"Close Floating Captions"_s);
        QVERIFY(!main->isVisible());
        QCOMPARE(findMainWindow(), main); // the panel is no main window

        captions->trigger();
        QVERIFY(!window.isOpen());
        QVERIFY(!window.panel());
        QCOMPARE(captions->text(), u"Floating Captions"_s);

        // Closed by its own close button, then by going away altogether: the item follows either way.
        captions->trigger();
        window.panel()->close();
        QVERIFY(!window.isOpen());
        QCOMPARE(captions->text(), u"Floating Captions"_s);
        captions->trigger();
        QVERIFY(window.isOpen());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); // the first panel's late deletion
        QVERIFY(window.isOpen());
        delete window.panel();
        QVERIFY(!window.isOpen());
        captions->trigger();
        QVERIFY(window.isOpen());
        QVERIFY(!main->isVisible());

        // Back in the window, its keys close and open the panel.
        QAction *mainWindow = road.menuItem(QKeySequence(u"Ctrl+0"_s));
        QVERIFY(mainWindow);
        mainWindow->trigger();
        QVERIFY(QTest::qWaitForWindowActive(main));
        road.pressKeys(QKeySequence(u"Ctrl+Shift+K"_s));
        QVERIFY(!window.isOpen());
        road.pressKeys(QKeySequence(u"Ctrl+Shift+K"_s));
        QVERIFY(window.isOpen());
        QCOMPARE(captions->text(), u"Close Floating Captions"_s);
    }

    void shortcutsReachTheCommandsFromTheWindow()
    {
        test::RoadWindow road;
        QVERIFY(main_window_commands_test::launch(road));
        const Route first = road.router().currentRoute();
        road.pressKeys(QKeySequence(u"Ctrl+2"_s));
        QCOMPARE(road.router().currentRoute(), Route::workspace());
        road.pressKeys(QKeySequence(u"Ctrl+["_s));
        QCOMPARE(road.router().currentRoute(), first);
    }

    void menuBarPictures()
    {
        for (const AppLanguage language : {AppLanguage::zhHans, AppLanguage::en}) {
            test::RoadWindow road;
            QVERIFY(main_window_commands_test::launch(road));
            AppLanguage::applyLive(language);
            road.pressKeys(QKeySequence(u"Ctrl+1"_s));
            road.settle();
            MainWindow *main = road.window();

            // The bar, then every menu opened below it, side by side.
            const QList<QMenu *> menus = main_window_commands_test::menusOf(*main->menuBar());
            QList<QImage> pictures;
            int width = 0;
            int height = 0;
            for (QMenu *menu : menus) {
                menu->popup(main->mapToGlobal(QPoint(0, main->menuBar()->height())));
                QVERIFY(QTest::qWaitForWindowExposed(menu));
                pictures << menu->grab().toImage();
                menu->hide();
                width += pictures.last().width() + 8;
                height = std::max(height, pictures.last().height());
            }
            const QImage bar = main->menuBar()->grab().toImage();
            QImage sheet(std::max(width, bar.width()), bar.height() + 8 + height, QImage::Format_ARGB32);
            sheet.fill(Qt::white);
            QPainter painter(&sheet);
            painter.drawImage(0, 0, bar);
            int x = 0;
            for (const QImage &picture : pictures) {
                painter.drawImage(x, bar.height() + 8, picture);
                x += picture.width() + 8;
            }
            painter.end();
            const QString path = test::artifactsFolder() + u"/main-window-commands-"_s + language.toRaw() + u".png"_s;
            QVERIFY(sheet.save(path, "PNG"));
        }
    }
};

PELKO_TEST(MainWindowCommandsTest)

} // namespace pelko

#include "tst_main_window_commands.moc"
