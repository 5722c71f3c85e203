/*
 * Builds the commands of the menu bar and carries them out. install() finds or makes the menus,
 * fills them and connects the signals that keep texts and enabled states current. Commands that
 * need the main window go through perform(), which brings it forward and puts the action off when
 * a new window has to come first. The editing commands do no editing themselves: they send key
 * events to the field that editTarget() picks, so each control keeps its own behaviour.
 */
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
#include <QApplication>
#include <QKeyCombination>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <algorithm>
#include <iterator>

using namespace Qt::StringLiterals;

namespace pelko {

namespace main_window_commands_detail {

// The menus this installs into, in the order a menu bar shows them.
const char *const kMenuNames[] = {"fileMenu", "editMenu", "goMenu", "windowMenu", "helpMenu"};

// The place of the menu's object name in kMenuNames, from 0 for fileMenu to 4 for helpMenu. A name
// not in the list gives 5, the end of the array, so such a menu ranks after all of these.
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
    // The bar is the parent because neither insertMenu() nor addMenu() takes ownership of a menu.
    auto *menu = new QMenu(bar);
    menu->setObjectName(QLatin1String(name));
    // With fileMenu and helpMenu on the bar, a new goMenu has rank 2: fileMenu's 0 is not greater,
    // helpMenu's 4 is, so it goes in front of helpMenu. A menu under another name ranks 5 and
    // counts as later too.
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

// A menu title with its access key: the key's letter marked where the title has it ("&File"), else after it in
// brackets, as Chinese desktops write it ("文件(&F)").
QString accessTitle(const QString &title, QChar key)
{
    // The first match counts and case is ignored, but the title keeps its own letters: "Cut" with
    // T becomes "Cu&t", "Select All" with A becomes "Select &All".
    for (qsizetype at = 0; at < title.size(); ++at) {
        if (title.at(at).toLower() == key.toLower())
            return title.left(at) + u'&' + title.mid(at);
    }
    return title + u"(&"_s + key.toUpper() + u')';
}

// The key event of a standard command: its first key on this desktop.
QKeyCombination standardCombination(QKeySequence::StandardKey key)
{
    const QList<QKeySequence> bindings = QKeySequence::keyBindings(key);
    // Both the list and its first sequence may be empty, and [0] is read only when neither is. The
    // default combination returned otherwise holds Key_unknown, which takesKey() looks for.
    return bindings.isEmpty() || bindings.first().isEmpty() ? QKeyCombination() : bindings.first()[0];
}

// Whether `field` takes the key of `key` for itself, as it tells the shortcut system before a key arrives.
bool takesKey(QWidget *field, QKeySequence::StandardKey key)
{
    const QKeyCombination combination = standardCombination(key);
    if (!field || combination.key() == Qt::Key_unknown || combination.toCombined() == 0)
        return false;
    QKeyEvent override(QEvent::ShortcutOverride, combination.key(), combination.keyboardModifiers());
    // A new event starts out accepted. Without this, a widget that leaves the event alone would
    // seem to take the key.
    override.ignore();
    QCoreApplication::sendEvent(field, &override);
    return override.isAccepted();
}

// Whether the command has something to act on in a field of Qt's own kinds; true for others.
bool hasWork(const QWidget *field, QKeySequence::StandardKey key)
{
    // Judges from the field's state alone. A read-only field with a selection offers Copy but not
    // Cut, Paste, Undo or Redo; the clipboard is not looked at, so an editable field passes for
    // Paste even when there is nothing to paste.
    const auto textWork = [key](bool readOnly, bool selected, bool undo, bool redo) {
        switch (key) {
        case QKeySequence::Undo: return !readOnly && undo;
        case QKeySequence::Redo: return !readOnly && redo;
        case QKeySequence::Cut: return !readOnly && selected;
        case QKeySequence::Copy: return selected;
        case QKeySequence::Paste: return !readOnly;
        default: return true;
        }
    };
    if (const auto *line = qobject_cast<const QLineEdit *>(field))
        return textWork(line->isReadOnly(), line->hasSelectedText(), line->isUndoAvailable(), line->isRedoAvailable());
    if (const auto *text = qobject_cast<const QTextEdit *>(field))
        return textWork(text->isReadOnly(), text->textCursor().hasSelection(), text->document()->isUndoAvailable(),
                        text->document()->isRedoAvailable());
    if (const auto *plain = qobject_cast<const QPlainTextEdit *>(field))
        return textWork(plain->isReadOnly(), plain->textCursor().hasSelection(), plain->document()->isUndoAvailable(),
                        plain->document()->isRedoAvailable());
    // The state of other controls cannot be read here, so their answer in takesKey() decides
    // alone.
    return true;
}

// Null for an empty menu. Callers may pass that on as it is, since insertAction() with a null
// position appends.
QAction *firstAction(const QMenu *menu)
{
    const QList<QAction *> actions = menu->actions();
    return actions.isEmpty() ? nullptr : actions.first();
}

} // namespace main_window_commands_detail

// One action put off by perform(). The flag is shared with the callback, which can therefore set
// it wherever the vector has moved the entry to.
struct MainWindowCommands::Deferred {
    std::unique_ptr<ScheduledCall> call;
    std::shared_ptr<bool> done;
};

// The router and the recorder are kept by reference and must outlive this object. The menus stay
// null until install().
MainWindowCommands::MainWindowCommands(AppRouter &router, AppRouter::Recorder &recorder,
                                       std::function<void()> openWindow, QObject *parent)
    : QObject(parent)
    , m_router(router)
    , m_recorder(recorder)
    , m_openWindow(std::move(openWindow))
{
}

// Defined here because destroying the vector of Deferred needs the complete type, which the header
// only declares.
MainWindowCommands::~MainWindowCommands() = default;

// A second call would add the items and connect the signals all over again. In each menu where
// items go on top, the first action is read before anything is added, as it marks the place they
// go in front of.
void MainWindowCommands::install(QMenuBar *menuBar)
{
    m_menuBar = menuBar;
    m_fileMenu = main_window_commands_detail::menuNamed(menuBar, "fileMenu");
    m_editMenu = main_window_commands_detail::menuNamed(menuBar, "editMenu");
    m_goMenu = main_window_commands_detail::menuNamed(menuBar, "goMenu");
    m_windowMenu = main_window_commands_detail::menuNamed(menuBar, "windowMenu");
    m_helpMenu = main_window_commands_detail::menuNamed(menuBar, "helpMenu");

    // File: where a New Window item would be, at the top.
    QAction *fileTop = main_window_commands_detail::firstAction(m_fileMenu);
    // Inserting each item before the same `fileTop` leaves them in the order written here.
    m_newRecording = addAction(m_fileMenu, fileTop, command_keys::newRecording(), [this] {
        perform([this] { m_router.requestNewRecording(m_recorder, true); });
    });
    m_uploadFile = addAction(m_fileMenu, fileTop, command_keys::uploadFile(), [this] { openUpload(false); });
    m_pasteText = addAction(m_fileMenu, fileTop, command_keys::pasteText(),
                            [this] { openUpload(true); });
    // In a menu that was empty nothing follows these items, so there is nothing to set apart.
    if (fileTop)
        m_fileMenu->insertSeparator(fileTop);

    // Gives back a trigger and navigates nowhere yet. The route is copied into both closures
    // because perform() may run the inner one after the trigger has returned.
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

    // Edit: the standard commands first, as desktop programs have them. Their keys are shown in the menu but stay
    // the field's own: a field acts on Ctrl+Z itself, and other controls of the window keep their uses of the keys.
    QAction *editTop = main_window_commands_detail::firstAction(m_editMenu);
    for (const QKeySequence::StandardKey key : {QKeySequence::Undo, QKeySequence::Redo, QKeySequence::UnknownKey,
                                                QKeySequence::Cut, QKeySequence::Copy, QKeySequence::Paste,
                                                QKeySequence::UnknownKey, QKeySequence::SelectAll}) {
        // UnknownKey marks a separator in this list, which gives Undo and Redo, then Cut, Copy and
        // Paste, then Select All.
        if (key == QKeySequence::UnknownKey) {
            m_editMenu->insertSeparator(editTop);
            continue;
        }
        QAction *action = addAction(m_editMenu, editTop, QKeySequence(key), [this, key] { runEditCommand(key); });
        // The default context covers the whole window, where the menu's action would compete for
        // these keys with the controls.
        action->setShortcutContext(Qt::WidgetShortcut);
        m_editCommands.push_back({key, action});
    }
    if (editTop)
        m_editMenu->insertSeparator(editTop);
    // Selections and undo states change without notice to this object, so the items are brought up
    // to date just as the menu opens.
    connect(m_editMenu, &QMenu::aboutToShow, this, &MainWindowCommands::updateEditCommands);
    // Remembers the field for editTarget(). Focus that goes nowhere, to another window, to the bar
    // or to a menu leaves the earlier widget in place, which is what the Edit menu needs while it
    // is open.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
        if (now && m_menuBar && now->window() == m_menuBar->window() && !qobject_cast<QMenuBar *>(now)
            && !qobject_cast<QMenu *>(now))
            m_editTarget = now;
    });
    // Linux has no application menu: Settings… goes at the end of Edit, where desktop applications keep it.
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
    // The item's text depends on whether the captions are open, whichever way they were opened or
    // closed.
    connect(&LiveCaptionWindow::shared(), &LiveCaptionWindow::isOpenChanged, this, &MainWindowCommands::retranslate);
    connect(&NotificationHub::shared(), &NotificationHub::posted, this, [this](const QString &name) {
        if (name == QLatin1String(kLanguageChangedNotification))
            retranslate();
    });
    // The signals above report later changes only; these calls set the first enabled states and
    // texts.
    updateNavigation();
    retranslate();
}

// The action belongs to this object, not to the menu, and has no text until retranslate() gives it
// one.
QAction *MainWindowCommands::addAction(QMenu *menu, QAction *before, const QKeySequence &shortcut,
                                       std::function<void()> trigger)
{
    auto *action = new QAction(this);
    action->setShortcut(shortcut);
    connect(action, &QAction::triggered, this, std::move(trigger));
    menu->insertAction(before, action);
    return action;
}

QWidget *MainWindowCommands::editTarget() const
{
    QWidget *focused = QApplication::focusWidget();
    // A menu opened with the mouse may leave the focus in the field, which is then used directly.
    // Focus in another window does not count, and the remembered widget is tried instead.
    if (focused && m_menuBar && focused->window() == m_menuBar->window() && !qobject_cast<QMenuBar *>(focused))
        return focused;
    // The pointer clears itself when the widget is destroyed. A widget hidden since, such as one
    // on a page the user has left, is refused, so no command changes something out of sight.
    return m_editTarget && m_editTarget->isVisible() ? m_editTarget.data() : nullptr;
}

void MainWindowCommands::updateEditCommands()
{
    QWidget *field = editTarget();
    for (const EditCommand &command : m_editCommands) {
        // The field must claim the key and also have something to act on. Without a field
        // takesKey() says no, and every editing item is disabled.
        if (command.action)
            command.action->setEnabled(main_window_commands_detail::takesKey(field, command.key)
                                       && main_window_commands_detail::hasWork(field, command.key));
    }
}

void MainWindowCommands::runEditCommand(QKeySequence::StandardKey key)
{
    QWidget *field = editTarget();
    // Asked again at the moment of use, since the target may have changed after the menu was
    // updated. It also rules out a null field and an empty combination for the lines below.
    if (!main_window_commands_detail::takesKey(field, key))
        return;
    // The field has said it takes the key, so the shortcut system hands it straight to the field.
    const QKeyCombination combination = main_window_commands_detail::standardCombination(key);
    QKeyEvent press(QEvent::KeyPress, combination.key(), combination.keyboardModifiers());
    QCoreApplication::sendEvent(field, &press);
    // The release completes the key stroke, so a control that follows held keys does not take this
    // one for still pressed.
    QKeyEvent release(QEvent::KeyRelease, combination.key(), combination.keyboardModifiers());
    QCoreApplication::sendEvent(field, &release);
}

void MainWindowCommands::perform(std::function<void()> action)
{
    rememberWindowOpener(m_openWindow);
    // While onboarding is pending or showing, the action is dropped, not kept for later.
    if (OnboardingState::shared().isPendingOrShowing()) {
        showMainWindow(m_openWindow);
        return;
    }
    // False means no new window has to attach, so the action runs before perform() returns.
    if (!showMainWindow(m_openWindow)) {
        action();
        return;
    }
    // A window was just asked for: the action waits until it has attached to the router.
    std::erase_if(m_deferred, [](const Deferred &deferred) { return *deferred.done; });
    // The callback only sets this flag. Erasing its own entry would destroy the ScheduledCall
    // while its function is running, so finished entries are cleared the next time an action is
    // put off.
    auto done = std::make_shared<bool>(false);
    auto call = Clock::shared().callAfter(kNewWindowDelay, this, [action = std::move(action), done] {
        *done = true;
        action();
    });
    // Keeps the ScheduledCall alive after this function returns, until a later clearing finds its
    // flag set or this object is destroyed.
    m_deferred.push_back({std::move(call), std::move(done)});
}

void MainWindowCommands::openUpload(bool paste)
{
    perform([this, paste] { m_router.openUpload(paste); });
}

// Leaves the main window where it is, unlike perform(), but keeps the same rule that nothing opens
// during onboarding.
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
    // A disabled action ignores its shortcut as well, so the key for Back does nothing while the
    // stack is empty.
    m_back->setEnabled(!m_router.stack().isEmpty());
    m_forward->setEnabled(!m_router.forwardStack().isEmpty());
}

// Builds each text anew from its plain title, never from the text shown now, so repeated calls
// cannot pile up access marks.
void MainWindowCommands::retranslate()
{
    using main_window_commands_detail::accessTitle;
    // Alt and the letter open a menu from the keyboard.
    m_fileMenu->setTitle(accessTitle(bilingualText(u"文件"_s, u"File"), u'F'));
    m_editMenu->setTitle(accessTitle(bilingualText(u"编辑"_s, u"Edit"), u'E'));
    m_goMenu->setTitle(accessTitle(appLocalized(u"前往"), u'G'));
    m_windowMenu->setTitle(accessTitle(bilingualText(u"窗口"_s, u"Window"), u'W'));
    m_helpMenu->setTitle(accessTitle(bilingualText(u"帮助"_s, u"Help"), u'H'));

    // The access letters must differ within the menu: Copy has C, so Cut is given T.
    for (const EditCommand &command : m_editCommands) {
        if (!command.action)
            continue;
        switch (command.key) {
        case QKeySequence::Undo: command.action->setText(accessTitle(bilingualText(u"撤销"_s, u"Undo"), u'U')); break;
        case QKeySequence::Redo: command.action->setText(accessTitle(bilingualText(u"重做"_s, u"Redo"), u'R')); break;
        case QKeySequence::Cut: command.action->setText(accessTitle(bilingualText(u"剪切"_s, u"Cut"), u'T')); break;
        case QKeySequence::Copy: command.action->setText(accessTitle(bilingualText(u"复制"_s, u"Copy"), u'C')); break;
        case QKeySequence::Paste: command.action->setText(accessTitle(bilingualText(u"粘贴"_s, u"Paste"), u'P')); break;
        // Only Select All arrives here, as install() stores no entry for the separators.
        default: command.action->setText(accessTitle(bilingualText(u"全选"_s, u"Select All"), u'A')); break;
        }
    }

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
    // Names what the next click does, matching the choice in toggleFloatingCaptions().
    m_floatingCaptions->setText(LiveCaptionWindow::shared().isOpen()
                                    ? bilingualText(u"关闭浮窗字幕"_s, u"Close Floating Captions")
                                    : bilingualText(u"浮窗字幕"_s, u"Floating Captions"));
}

} // namespace pelko
