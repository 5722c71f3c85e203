#include "app/main_window_commands.h"

#include "app/mac_menu_request.h"
#include "app/show_main_window.h"
#include "core/clock.h"
#include "core/bilingual_text.h"
#include "core/notification_hub.h"
#include "onboarding/onboarding_state.h"
#include "ui/kit/command_keys.h"
#include "ui/recording/live_caption_window.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <algorithm>
#include <iterator>

using namespace Qt::StringLiterals;

namespace pelko {

namespace main_window_commands_detail {

// The menus this installs into, in the order a menu bar shows them.
const char *const kMenuNames[] = {"fileMenu", "editMenu", "goMenu", "windowMenu", "helpMenu"};

qsizetype menuRank(const QMenu *menu)
{
    const auto *found = std::find_if(std::begin(kMenuNames), std::end(kMenuNames),
                                     [&](const char *name) { return menu->objectName() == QLatin1String(name); });
    return found - std::begin(kMenuNames);
}

// The bar's menu of that name, else a new one placed before the first menu that comes after it.
QMenu *menuNamed(QMenuBar *bar, const char *name)
{
    const QList<QAction *> entries = bar->actions();
    for (QAction *entry : entries) {
        if (auto *menu = entry->menu<QMenu *>(); menu && menu->objectName() == QLatin1String(name))
            return menu;
    }
    auto *menu = new QMenu(bar);
    menu->setObjectName(QLatin1String(name));
    const qsizetype rank = menuRank(menu);
    const auto before = std::find_if(entries.begin(), entries.end(), [&](QAction *entry) {
        const auto *other = entry->menu<QMenu *>();
        return other && menuRank(other) > rank;
    });
    if (before != entries.end())
        bar->insertMenu(*before, menu);
    else
        bar->addMenu(menu);
    return menu;
}

QAction *firstAction(const QMenu *menu)
{
    const QList<QAction *> actions = menu->actions();
    return actions.isEmpty() ? nullptr : actions.first();
}

} // namespace main_window_commands_detail

struct MainWindowCommands::Deferred {
    std::unique_ptr<ScheduledCall> call;
    std::shared_ptr<bool> done;
};

MainWindowCommands::MainWindowCommands(AppRouter &router, AppRouter::Recorder &recorder,
                                       std::function<void()> openWindow, QObject *parent)
    : QObject(parent)
    , m_router(router)
    , m_recorder(recorder)
    , m_openWindow(std::move(openWindow))
{
}

MainWindowCommands::~MainWindowCommands() = default;

void MainWindowCommands::install(QMenuBar *menuBar)
{
    m_fileMenu = main_window_commands_detail::menuNamed(menuBar, "fileMenu");
    m_editMenu = main_window_commands_detail::menuNamed(menuBar, "editMenu");
    m_goMenu = main_window_commands_detail::menuNamed(menuBar, "goMenu");
    m_windowMenu = main_window_commands_detail::menuNamed(menuBar, "windowMenu");
    m_helpMenu = main_window_commands_detail::menuNamed(menuBar, "helpMenu");

    // File: where a New Window item would be, at the top.
    QAction *fileTop = main_window_commands_detail::firstAction(m_fileMenu);
    m_newRecording = addAction(m_fileMenu, fileTop, command_keys::newRecording(), [this] {
        perform([this] { m_router.requestNewRecording(m_recorder, true); });
    });
    m_uploadFile = addAction(m_fileMenu, fileTop, command_keys::uploadFile(), [this] { openUpload(false); });
    m_pasteText = addAction(m_fileMenu, fileTop, command_keys::pasteText(),
                            [this] { openUpload(true); });
    if (fileTop)
        m_fileMenu->insertSeparator(fileTop);

    const auto navigateTo = [this](Route route) {
        return [this, route] { perform([this, route] { m_router.navigate(route); }); };
    };
    m_home = addAction(m_goMenu, nullptr, command_keys::home(), navigateTo(Route::home()));
    m_workspace = addAction(m_goMenu, nullptr, QKeySequence(Qt::CTRL | Qt::Key_2), navigateTo(Route::workspace()));
    m_goMenu->addSeparator();
    m_back = addAction(m_goMenu, nullptr, command_keys::back(),
                       [this] { perform([this] { m_router.goBack(); }); });
    m_forward = addAction(m_goMenu, nullptr, command_keys::forward(),
                          [this] { perform([this] { m_router.goForward(); }); });

    // Linux has no application menu: Settings… goes at the end of Edit, where desktop applications keep it.
    if (!m_editMenu->isEmpty())
        m_editMenu->addSeparator();
    m_settings = addAction(m_editMenu, nullptr, command_keys::settings(), navigateTo(Route::settings()));

    m_help = addAction(m_helpMenu, main_window_commands_detail::firstAction(m_helpMenu),
                       QKeySequence(Qt::CTRL | Qt::Key_Question),
                       [this] { perform([] { MacMenuRequest::shared().setHelpPending(true); }); });

    // Window: before the list of windows. Neither goes through perform(): showing the main window is the whole
    // point of one, and the captions float beside it.
    QAction *windowTop = main_window_commands_detail::firstAction(m_windowMenu);
    m_mainWindow = addAction(m_windowMenu, windowTop, QKeySequence(Qt::CTRL | Qt::Key_0),
                             [this] { showMainWindow(m_openWindow); });
    m_floatingCaptions = addAction(m_windowMenu, windowTop, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_K),
                                   [this] { toggleFloatingCaptions(); });
    m_windowMenu->insertSeparator(windowTop);

    connect(&m_router, &AppRouter::stackChanged, this, &MainWindowCommands::updateNavigation);
    connect(&m_router, &AppRouter::forwardStackChanged, this, &MainWindowCommands::updateNavigation);
    connect(&LiveCaptionWindow::shared(), &LiveCaptionWindow::isOpenChanged, this, &MainWindowCommands::retranslate);
    connect(&NotificationHub::shared(), &NotificationHub::posted, this, [this](const QString &name) {
        if (name == QLatin1String(kLanguageChangedNotification))
            retranslate();
    });
    updateNavigation();
    retranslate();
}

QAction *MainWindowCommands::addAction(QMenu *menu, QAction *before, const QKeySequence &shortcut,
                                       std::function<void()> trigger)
{
    auto *action = new QAction(this);
    action->setShortcut(shortcut);
    connect(action, &QAction::triggered, this, std::move(trigger));
    menu->insertAction(before, action);
    return action;
}

void MainWindowCommands::perform(std::function<void()> action)
{
    rememberWindowOpener(m_openWindow);
    if (OnboardingState::shared().isPendingOrShowing()) {
        showMainWindow(m_openWindow);
        return;
    }
    if (!showMainWindow(m_openWindow)) {
        action();
        return;
    }
    // A window was just asked for: the action waits until it has attached to the router.
    std::erase_if(m_deferred, [](const Deferred &deferred) { return *deferred.done; });
    auto done = std::make_shared<bool>(false);
    auto call = Clock::shared().callAfter(kNewWindowDelay, this, [action = std::move(action), done] {
        *done = true;
        action();
    });
    m_deferred.push_back({std::move(call), std::move(done)});
}

void MainWindowCommands::openUpload(bool paste)
{
    perform([this, paste] {
        m_router.setUploadStartsWithPaste(paste);
        m_router.navigate(Route::upload());
    });
}

void MainWindowCommands::toggleFloatingCaptions()
{
    if (OnboardingState::shared().isPendingOrShowing())
        return;
    LiveCaptionWindow &captions = LiveCaptionWindow::shared();
    if (captions.isOpen())
        captions.close();
    else
        captions.show();
}

void MainWindowCommands::updateNavigation()
{
    m_back->setEnabled(!m_router.stack().isEmpty());
    m_forward->setEnabled(!m_router.forwardStack().isEmpty());
}

void MainWindowCommands::retranslate()
{
    m_fileMenu->setTitle(bilingualText(u"文件"_s, u"File"));
    m_editMenu->setTitle(bilingualText(u"编辑"_s, u"Edit"));
    m_goMenu->setTitle(appLocalized(u"前往"));
    m_windowMenu->setTitle(bilingualText(u"窗口"_s, u"Window"));
    m_helpMenu->setTitle(bilingualText(u"帮助"_s, u"Help"));

    m_newRecording->setText(appLocalized(u"新录音"));
    m_uploadFile->setText(appLocalized(u"上传文件…"));
    m_pasteText->setText(appLocalized(u"粘贴文字…"));
    m_home->setText(appLocalized(u"主页"));
    m_workspace->setText(appLocalized(u"录音工作台"));
    m_back->setText(appLocalized(u"返回"));
    m_forward->setText(appLocalized(u"前进"));
    m_settings->setText(bilingualText(u"设置…"_s, u"Settings…"));
    m_help->setText(bilingualText(u"Pelko 帮助"_s, u"Pelko Help"));
    m_mainWindow->setText(bilingualText(u"Pelko 主窗口"_s, u"Pelko Main Window"));
    m_floatingCaptions->setText(LiveCaptionWindow::shared().isOpen()
                                    ? bilingualText(u"关闭浮窗字幕"_s, u"Close Floating Captions")
                                    : bilingualText(u"浮窗字幕"_s, u"Floating Captions"));
}

} // namespace pelko
