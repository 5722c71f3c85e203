#include "app/app_router.h"
#include "app/mac_menu_request.h"
#include "app/main_window_commands.h"
#include "app/show_main_window.h"
#include "core/app_language.h"
#include "core/clock.h"
#include "core/settings.h"
#include "onboarding/onboarding_state.h"
#include "support/test_environment.h"
#include "support/test_registry.h"
#include "ui/recording/live_caption_window.h"

#include <QAction>
#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <memory>

using namespace Qt::StringLiterals;

namespace pelko {

namespace main_window_commands_test {

class Recorder : public AppRouter::Recorder
{
public:
    bool isActive() const override { return false; }
    bool isIdle() const override { return true; }
    bool holdsProject() const override { return false; }
    void reset() override {}
};

QList<QMenu *> menusOf(const QMenuBar &bar)
{
    QList<QMenu *> menus;
    for (QAction *entry : bar.actions()) {
        if (auto *menu = entry->menu<QMenu *>())
            menus << menu;
    }
    return menus;
}

// The scene's pieces around the commands: a router, a recorder, a menu bar of its own (so the bar is no main
// window) and an open-window action that counts its calls and, when asked to, makes a main window.
struct Scene {
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    AppRouter router;
    Recorder recorder;
    QMenuBar bar;
    int opened = 0;
    bool openMakesWindow = false;
    std::unique_ptr<QMainWindow> window;
    std::unique_ptr<MainWindowCommands> commands;

    explicit Scene(bool withOpener = true)
    {
        Clock::setShared(clock);
        std::function<void()> open;
        if (withOpener) {
            open = [this] {
                ++opened;
                if (openMakesWindow)
                    showNewWindow();
            };
        }
        commands = std::make_unique<MainWindowCommands>(router, recorder, open);
        commands->install(&bar);
    }
    ~Scene() { Clock::setShared(nullptr); }

    QMainWindow *showNewWindow()
    {
        window = std::make_unique<QMainWindow>();
        window->setObjectName(u"main"_s);
        window->show();
        return window.get();
    }

    QAction *action(const QKeySequence &shortcut) const
    {
        for (QMenu *menu : menusOf(bar)) {
            for (QAction *action : menu->actions()) {
                if (action->shortcut() == shortcut)
                    return action;
            }
        }
        return nullptr;
    }

    void press(const QString &shortcut) const
    {
        QAction *found = action(QKeySequence(shortcut));
        QVERIFY2(found, qPrintable(shortcut));
        QVERIFY(found->isEnabled());
        found->trigger();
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
        main_window_commands_test::Scene scene;
        QAction *action = scene.action(QKeySequence(shortcut));
        QVERIFY(action);
        QCOMPARE(action->associatedObjects().size(), 1);
        QCOMPARE(action->associatedObjects().first()->objectName(), menu);
        QCOMPARE(action->text(), en);
        AppLanguage::applyLive(AppLanguage::zhHans);
        QCOMPARE(action->text(), zh);
    }

    void menusInTheirOrderAroundTheScenesOwn()
    {
        // The scene's Help menu, already holding an item of its own, is reused and keeps it below Pelko Help.
        main_window_commands_test::Scene scene;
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

        // One main window is enough: nothing opens another.
        QVERIFY(!scene.action(QKeySequence(QKeySequence::New)));
        QVERIFY(!scene.action(QKeySequence(u"Ctrl+N"_s)));
    }

    void aCommandBringsTheWindowOrWaitsForANewOne_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<bool>("withOpener");
        QTest::addColumn<int>("opens");
        QTest::addColumn<bool>("atOnce");
        QTest::newRow("visible") << "visible" << true << 0 << true;
        QTest::newRow("hidden while recording") << "hidden" << true << 0 << true;
        QTest::newRow("miniaturised") << "minimized" << true << 0 << true;
        QTest::newRow("none") << "none" << true << 1 << false;
        QTest::newRow("none and no opener") << "none" << false << 0 << true;
    }

    void aCommandBringsTheWindowOrWaitsForANewOne()
    {
        QFETCH(QString, window);
        QFETCH(bool, withOpener);
        QFETCH(int, opens);
        QFETCH(bool, atOnce);
        main_window_commands_test::Scene scene(withOpener);
        if (window != u"none") {
            QMainWindow *main = scene.showNewWindow();
            if (window == u"hidden") {
                main->hide();
                setHiddenMainWindow(main);
            } else if (window == u"minimized") {
                main->setWindowState(Qt::WindowMinimized);
            }
        }

        scene.press(u"Ctrl+2"_s);
        QCOMPARE(scene.opened, opens);
        QCOMPARE(scene.router.currentRoute() == Route::workspace(), atOnce);
        if (scene.window) {
            QVERIFY(scene.window->isVisible());
            QVERIFY(!scene.window->isMinimized());
            QVERIFY(hiddenMainWindow().isNull());
            QVERIFY(!mainWindowOpenRequestedAt());
        }
        scene.clock->advance(MainWindowCommands::kNewWindowDelay);
        QCOMPARE(scene.router.currentRoute(), Route::workspace());
    }

    void aNewWindowIsRequestedOnceWithinItsGrace()
    {
        main_window_commands_test::Scene scene;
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
        Settings::standard().setBool(QLatin1String(kOnboardingPendingKey), true);
        main_window_commands_test::Scene scene;
        QMainWindow *main = scene.showNewWindow();
        main->hide();
        setHiddenMainWindow(main);

        scene.press(shortcut);
        QVERIFY(main->isVisible());
        scene.clock->advance(MainWindowCommands::kNewWindowDelay);
        QCOMPARE(scene.router.currentRoute(), Route::today());
        QVERIFY(!MacMenuRequest::shared().helpPending());
        QVERIFY(rememberedOpenWindow());

        scene.press(u"Ctrl+Shift+K"_s);
        QVERIFY(!LiveCaptionWindow::shared().isOpen());

        main->hide();
        setHiddenMainWindow(main);
        scene.press(u"Ctrl+0"_s);
        QVERIFY(main->isVisible());
    }

    void backAndForwardFollowTheStacks()
    {
        main_window_commands_test::Scene scene;
        scene.showNewWindow();
        QAction *back = scene.action(QKeySequence(u"Ctrl+["_s));
        QAction *forward = scene.action(QKeySequence(u"Ctrl+]"_s));
        QVERIFY(!back->isEnabled());
        QVERIFY(!forward->isEnabled());

        scene.router.navigate(Route::events());
        QVERIFY(back->isEnabled());
        QVERIFY(!forward->isEnabled());
        scene.press(u"Ctrl+2"_s);
        scene.press(u"Ctrl+["_s);
        QCOMPARE(scene.router.currentRoute(), Route::events());
        QVERIFY(back->isEnabled());
        QVERIFY(forward->isEnabled());
        scene.press(u"Ctrl+["_s);
        QVERIFY(!back->isEnabled());
        scene.press(u"Ctrl+]"_s);
        scene.press(u"Ctrl+]"_s);
        QCOMPARE(scene.router.currentRoute(), Route::workspace());
        QVERIFY(!forward->isEnabled());
    }

    void uploadOpensInTheCommandsMode_data()
    {
        QTest::addColumn<bool>("pasteBefore");
        QTest::addColumn<QString>("shortcut");
        QTest::addColumn<bool>("paste");
        QTest::newRow("paste from file mode") << false << "Ctrl+Shift+N" << true;
        QTest::newRow("paste from paste mode") << true << "Ctrl+Shift+N" << true;
        QTest::newRow("file from paste mode") << true << "Ctrl+U" << false;
        QTest::newRow("file from file mode") << false << "Ctrl+U" << false;
    }

    void uploadOpensInTheCommandsMode()
    {
        QFETCH(bool, pasteBefore);
        QFETCH(QString, shortcut);
        QFETCH(bool, paste);
        main_window_commands_test::Scene scene;
        scene.showNewWindow();
        scene.router.setUploadStartsWithPaste(pasteBefore);
        scene.router.navigate(Route::upload());
        scene.press(shortcut);
        QCOMPARE(scene.router.currentRoute(), Route::upload());
        QCOMPARE(scene.router.uploadStartsWithPaste(), paste);
    }

    void helpRaisesTheRequestOnce()
    {
        main_window_commands_test::Scene scene;
        scene.showNewWindow();
        QSignalSpy changes(&MacMenuRequest::shared(), &MacMenuRequest::helpPendingChanged);
        scene.press(u"Ctrl+?"_s);
        scene.press(u"Ctrl+?"_s);
        QVERIFY(MacMenuRequest::shared().helpPending());
        QCOMPARE(changes.size(), 1);
    }

    void captionsToggleWithoutTouchingTheMainWindow()
    {
        main_window_commands_test::Scene scene;
        QMainWindow *main = scene.showNewWindow();
        main->hide();
        setHiddenMainWindow(main);
        QAction *captions = scene.action(QKeySequence(u"Ctrl+Shift+K"_s));

        scene.press(u"Ctrl+Shift+K"_s);
        LiveCaptionWindow &window = LiveCaptionWindow::shared();
        QVERIFY(window.isOpen());
        QVERIFY(window.panel()->isVisible());
        QCOMPARE(window.panel()->windowTitle(), u"Floating Captions"_s);
        QCOMPARE(window.panel()->windowType(), Qt::Tool);
        QVERIFY(window.panel()->testAttribute(Qt::WA_ShowWithoutActivating));
        QCOMPARE(captions->text(), u"Close Floating Captions"_s);
        QVERIFY(!main->isVisible());
        QCOMPARE(findMainWindow(), main); // the panel is no main window

        scene.press(u"Ctrl+Shift+K"_s);
        QVERIFY(!window.isOpen());
        QVERIFY(!window.panel());
        QCOMPARE(captions->text(), u"Floating Captions"_s);

        // Closed by its own close button, then by going away altogether: the item follows either way.
        scene.press(u"Ctrl+Shift+K"_s);
        window.panel()->close();
        QVERIFY(!window.isOpen());
        QCOMPARE(captions->text(), u"Floating Captions"_s);
        scene.press(u"Ctrl+Shift+K"_s);
        QVERIFY(window.isOpen());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); // the first panel's late deletion
        QVERIFY(window.isOpen());
        delete window.panel();
        QVERIFY(!window.isOpen());
        scene.press(u"Ctrl+Shift+K"_s);
        QVERIFY(window.isOpen());
    }

    void shortcutsReachTheCommandsFromTheWindow()
    {
        main_window_commands_test::Scene scene;
        QMainWindow *main = scene.showNewWindow();
        MainWindowCommands commands(scene.router, scene.recorder, [] {});
        commands.install(main->menuBar());
        main->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(main));
        QTest::keyClick(main, Qt::Key_2, Qt::ControlModifier);
        QCOMPARE(scene.router.currentRoute(), Route::workspace());
        QTest::keyClick(main, Qt::Key_BracketLeft, Qt::ControlModifier);
        QCOMPARE(scene.router.currentRoute(), Route::today());
    }

    void menuBarPictures()
    {
        for (const AppLanguage language : {AppLanguage::zhHans, AppLanguage::en}) {
            AppLanguage::applyLive(language);
            main_window_commands_test::Scene scene;
            QMainWindow *main = scene.showNewWindow();
            MainWindowCommands commands(scene.router, scene.recorder, [] {});
            commands.install(main->menuBar());
            main->resize(720, 360);
            QVERIFY(QTest::qWaitForWindowExposed(main));
            scene.router.navigate(Route::home());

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
