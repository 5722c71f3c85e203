// The walk through the window's menus, as a user opens them: every menu of the menu bar and the tray menu, the
// context menus of the library's cards, the sidebar's folders and recordings, a recording's title, transcript lines
// and editor, the review set cards, the events rows and the bin's rows, each opened by a real right-click; the
// account menu with every sheet it opens and the account sheet's pages; and the onboarding of a fresh installation
// stepped through by its buttons. Each menu is visited while open, then every entry is chosen in a menu opened
// afresh and what it opened is visited, in both window sizes of one started window per account and look; a sheet an
// entry or an account menu's row opened has every control a user clicks in it pressed (each kind of sheet once, see
// walk_controls.h), and a control it showed that the walk did not press is a finding.
#include "account/account_store.h"
#include "app/app_delegate.h"
#include "app/app_router.h"
#include "app/main_window.h"
#include "app/pelko_app.h"
#include "app/root_view.h"
#include "core/date.h"
#include "core/dialog_center.h"
#include "core/settings.h"
#include "events/event_records.h"
#include "events/events_state.h"
#include "library/library_store.h"
#include "model/course_category.h"
#include "model/meeting_project.h"
#include "model/meeting_summary.h"
#include "model/route.h"
#include "onboarding/onboarding_state.h"
#include "onboarding/tutorial_script.h"
#include "platform/api_base_url.h"
#include "review/review_set.h"
#include "review/review_store.h"
#include "support/hang_limit.h"
#include "support/screen_check.h"
#include "support/test_registry.h"
#include "ui/account/account_sheet.h"
#include "ui/account/account_sign_in_view.h"
#include "ui/account/manage/account_manage_view.h"
#include "ui/account/widgets/code_field.h"
#include "ui/detail/project_detail_view.h"
#include "ui/editor/doc_text_view.h"
#include "ui/kit/sheet_icon_button.h"
#include "ui/kit/styled_button.h"
#include "ui/onboarding/interactive_onboarding_view.h"
#include "ui/onboarding/onboarding_back_button.h"
#include "ui/onboarding/onboarding_host.h"
#include "ui/onboarding/onboarding_tutorial.h"
#include "ui/onboarding/onboarding_view.h"
#include "ui/onboarding/sign_in_step.h"
#include "ui/onboarding/try_done_screen.h"
#include "ui/onboarding/try_intro_screen.h"
#include "ui/onboarding/try_listen_screen.h"
#include "ui/onboarding/welcome_step.h"
#include "ui/sidebar/account/account_area.h"
#include "ui/sidebar/account/account_menu_card.h"
#include "ui/sidebar/account/menu_row.h"
#include "ui/sidebar/app_sidebar.h"
#include "ui/transcript/transcript_view.h"
#include "walk/walk_controls.h"
#include "walk/walk_window.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDialog>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSet>
#include <QTest>
#include <QWindow>
#include <utility>

using namespace Qt::StringLiterals;

namespace pelko::tst_walk_menus_detail {

using test::WalkWindow;

const QUuid kRecording{u"5d0c7a2e-1f3b-4c6d-8e9f-a0b1c2d3e4f5"_s};
const QUuid kBinned{u"6e1d8b3f-2a4c-4d7e-9fa0-b1c2d3e4f5a6"_s};
const QUuid kFolder{u"7f2e9c4a-3b5d-4e8f-a0b1-c2d3e4f5a6b7"_s};
const QUuid kSet{u"8a3f0d5b-4c6e-4f9a-b1c2-d3e4f5a6b7c8"_s};
const QUuid kEvent{u"9b4a1e6c-5d7f-4a0b-c2d3-e4f5a6b7c8d9"_s};

// What the window shows for the walk: a summarized recording in a folder, with a transcript and notes; one in the
// bin; a review set and a manual event (added once the window is up, for the account it shows). Each context menu
// finds the library so again: an entry an earlier menu chose (Delete, Move to Folder, Restore, Delete Forever,
// the folder's Delete) would otherwise take away the row, card or page a later menu opens on.
void fillLibrary(LibraryStore &library)
{
    if (!library.category(kFolder)) {
        auto folder = std::make_unique<CourseCategory>(u"Biology"_s, 0);
        folder->setId(kFolder);
        library.insert(std::move(folder));
    }
    MeetingProject *project = library.project(kRecording);
    if (!project) {
        auto made = std::make_unique<MeetingProject>(u"Membranes lecture"_s, SourceKind::recording);
        made->setId(kRecording);
        made->setStatusRaw(u"completed"_s);
        made->setProgress(1.0);
        made->setTranscript(
            {TranscriptSegment{.id = 0, .start = 1.0, .end = 4.0, .text = u"The membrane keeps the cell apart."_s},
             TranscriptSegment{.id = 1, .start = 5.0, .end = 7.0, .text = u"Water moves through it by osmosis."_s}});
        project = library.insert(std::move(made));
    }
    // The summary as the fixture wrote it, whatever an entry before pasted or restyled in it.
    MeetingSummary summary;
    summary.overview = u"How a membrane lets water through."_s;
    if (project->summaryDocData())
        project->setSummaryDocData(std::nullopt);
    if (!project->summary() || project->summary()->overview != summary.overview)
        project->setSummary(summary);
    if (project->deletedAt())
        project->setDeletedAt(std::nullopt);
    if (project->categoryID() != kFolder)
        project->setCategoryID(kFolder);
    MeetingProject *binned = library.project(kBinned);
    if (!binned) {
        auto made = std::make_unique<MeetingProject>(u"Old seminar"_s, SourceKind::recording);
        made->setId(kBinned);
        binned = library.insert(std::move(made));
    }
    if (!binned->deletedAt())
        binned->setDeletedAt(Date::now());
    QVERIFY(library.save());
}

ReviewSet reviewSet()
{
    ReviewSet set;
    set.id = kSet;
    set.title = u"Membranes"_s;
    set.kind = u"custom"_s;
    set.recordingIDs = {kRecording.toString(QUuid::WithoutBraces)};
    set.cards = {ReviewCard{u"c1"_s, u"Cell"_s, u"The unit of life"_s, std::nullopt, std::nullopt, std::nullopt, {}},
                 ReviewCard{u"c2"_s, u"Osmosis"_s, u"Water moving through a membrane"_s, std::nullopt, std::nullopt,
                            std::nullopt, {}}};
    return set;
}

void addEvent()
{
    ManualEvent event;
    event.id = kEvent;
    event.title = u"Lab report"_s;
    event.date = Date::now().addingTimeInterval(3 * 86400);
    event.hasTime = true;
    EventsState::shared().addManualEvent(event);
}

// The first visible widget of class `className` under `root` for which `accept` holds.
QWidget *findShown(QWidget *root, const char *className, const std::function<bool(QWidget *)> &accept = {})
{
    if (!root)
        return nullptr;
    for (QWidget *widget : root->findChildren<QWidget *>()) {
        if (widget->inherits(className) && widget->isVisible() && (!accept || accept(widget)))
            return widget;
    }
    return nullptr;
}

// An entry's text as a trail names it: without the mnemonic's ampersand and the shortcut's tab.
QString entryName(const QAction *action)
{
    QString text = action->text().section(u'\t', 0, 0);
    text.replace(u"&&"_s, u"\u0001"_s).remove(u'&').replace(u'\u0001', u'&');
    return text.isEmpty() ? action->objectName() : text;
}

QAction *entryNamed(const QMenu *menu, const QString &name)
{
    for (QAction *action : menu->actions()) {
        if (!action->isSeparator() && action->isVisible() && entryName(action) == name)
            return action;
    }
    return nullptr;
}

// Opens the submenu of `entry` as the keyboard does (the entry made current, then Right).
QMenu *openSubmenu(QMenu *menu, QAction *entry)
{
    menu->setActiveAction(entry);
    QTest::keyClick(menu, Qt::Key_Right);
    QMenu *sub = entry->menu();
    if (sub && !sub->isVisible())
        (void)QTest::qWaitFor([sub] { return sub->isVisible(); }, pelko::test::kHangLimitMs);
    return sub && sub->isVisible() ? sub : nullptr;
}

// The middle of a transcript's first line, in the view's coordinates: the top of the view lies under the page's
// title and tab bar, and the space under the lines holds no line.
QPoint firstLine(TranscriptView *view)
{
    const std::optional<QRectF> frame =
        view->shownLines().isEmpty() ? std::nullopt : view->rowFrame(view->shownLines().first().id);
    if (!frame)
        return view->rect().center();
    const QPointF inViewport = frame->center() - QPointF(0, view->verticalScrollBar()->value());
    return view->viewport()->mapTo(view, inViewport.toPoint());
}

// The walk's folder opened by its chevron, as a user opens it to reach the recordings filed in it.
void expandFolder(WalkWindow &walk)
{
    auto *sidebar = walk.root() ? walk.root()->findChild<AppSidebar *>() : nullptr;
    if (!sidebar)
        return;
    sidebar->flush();
    StyledButton *chevron = sidebar->folderChevron(kFolder);
    if (sidebar->expandedIDs().contains(kFolder) || !chevron)
        return;
    QTest::mouseClick(chevron, Qt::LeftButton, {}, chevron->rect().center());
    walk.settle();
    sidebar->flush();
}

// The windows a user sees now.
QSet<QWidget *> shownWindows()
{
    QSet<QWidget *> shown;
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (test::isShownWindow(top))
            shown.insert(top);
    }
    return shown;
}

// One menu, walked: visited open (its submenus too), and each of its enabled entries chosen in a menu opened afresh
// on the screen put back, and what it opened visited.
class MenuWalk
{
public:
    // Opens the menu as a user does (a click on its title, a right-click on its widget) and runs `act` on it once it
    // is open, whether it runs in an event loop of its own or not. Returns whether the menu opened.
    using Opener = std::function<bool(const std::function<void(QMenu *)> &act)>;

    MenuWalk(test::walk_controls::SheetWalk &sheets, QString trail, Opener open, std::function<void()> reset,
             QStringList skip = {})
        : m_walk(sheets.walk()), m_sheets(sheets), m_trail(std::move(trail)), m_open(std::move(open)),
          m_reset(std::move(reset)), m_skip(std::move(skip))
    {
    }

    void run()
    {
        if (m_reset)
            m_reset();
        QList<QStringList> paths;
        const bool opened = m_open([&](QMenu *menu) {
            m_walk.visit(m_trail);
            collect(menu, {}, paths);
        });
        m_walk.closeWindows();
        if (!opened) {
            m_walk.note(m_trail, u"the menu did not open"_s);
            return;
        }
        if (paths.isEmpty())
            m_walk.note(m_trail, u"the menu has no enabled entry"_s);
        for (const QStringList &path : paths) {
            const QString trail = m_trail + u" > "_s + path.join(u" > "_s);
            if (m_reset)
                m_reset();
            const QSet<QWidget *> before = shownWindows();
            if (!chooseAgain(path, trail)) {
                m_walk.note(trail, u"the entry was not there when the menu opened again"_s);
                m_walk.closeWindows();
                continue;
            }
            m_walk.visit(trail);
            // A sheet the entry opened has every control of it walked, the first time a sheet of its kind opens;
            // one a press closes is opened again by the same entry.
            const test::walk_controls::SheetWalk::Reopen reopen = [this, path, trail](const QMetaObject *kind) {
                m_walk.closeWindows();
                m_sheets.answerPrimer(trail);
                if (m_reset)
                    m_reset();
                const QSet<QWidget *> shown = shownWindows();
                if (!chooseAgain(path, trail + u" again"_s))
                    return static_cast<QWidget *>(nullptr);
                m_walk.settle();
                QWidget *opened = nullptr;
                for (QWidget *window : shownWindows()) {
                    if (!shown.contains(window) && test::walk_controls::SheetWalk::hasOwnButtons(window)
                        && (!opened || window->metaObject() == kind))
                        opened = window;
                }
                return opened;
            };
            QList<QPointer<QWidget>> sheets;
            for (QWidget *window : shownWindows()) {
                if (!before.contains(window) && test::walk_controls::SheetWalk::hasOwnButtons(window))
                    sheets.append(window);
            }
            const test::Size size = m_walk.size();
            for (const QPointer<QWidget> &sheet : std::as_const(sheets)) {
                if (sheet && test::isShownWindow(sheet) && m_sheets.firstOfKind(sheet))
                    m_sheets.everySheetButton(sheet, trail, reopen);
            }
            m_walk.closeWindows();
            m_sheets.answerPrimer(trail);
            // The sheet's walk visits at every size; the menus go on in the size they are walked in.
            if (m_walk.size() != size)
                m_walk.resize(size);
        }
    }

private:
    // The menu opened again and the entry at `path` chosen; false when the menu or the entry was not there.
    bool chooseAgain(const QStringList &path, const QString &trail)
    {
        bool chosen = false;
        const bool reopened = m_open([&](QMenu *menu) { chosen = choose(menu, path, trail); });
        return reopened && chosen;
    }

    void collect(QMenu *menu, const QStringList &prefix, QList<QStringList> &paths)
    {
        for (QAction *action : menu->actions()) {
            if (action->isSeparator() || !action->isVisible())
                continue;
            const QStringList path = prefix + QStringList{entryName(action)};
            if (m_skip.contains(path.last()) || m_skip.contains(action->objectName()))
                continue;
            if (action->menu()) {
                QMenu *sub = openSubmenu(menu, action);
                if (!sub) {
                    if (action->isEnabled())
                        m_walk.note(m_trail + u" > "_s + path.join(u" > "_s), u"the submenu did not open"_s);
                    continue;
                }
                m_walk.visit(m_trail + u" > "_s + path.join(u" > "_s));
                collect(sub, path, paths);
                sub->hide();
                continue;
            }
            if (action->isEnabled())
                paths.append(path);
        }
    }

    // Goes down `path` through its submenus and clicks its last entry where it is drawn.
    bool choose(QMenu *menu, const QStringList &path, const QString &trail)
    {
        for (qsizetype depth = 0; depth < path.size(); ++depth) {
            QAction *entry = entryNamed(menu, path.at(depth));
            if (!entry)
                return false;
            if (depth + 1 < path.size()) {
                menu = openSubmenu(menu, entry);
                if (!menu)
                    return false;
                continue;
            }
            m_walk.clickAt(menu, menu->actionGeometry(entry).center(), trail);
            return true;
        }
        return false;
    }

    WalkWindow &m_walk;
    test::walk_controls::SheetWalk &m_sheets;
    QString m_trail;
    Opener m_open;
    std::function<void()> m_reset;
    QStringList m_skip;
};

// An opener for the context menu of the widget `find` returns, by a right-click at its middle (or at `at`): the
// press and release, then the context menu event the window system sends after them.
MenuWalk::Opener rightClick(WalkWindow &walk, const QString &trail, std::function<QWidget *()> find,
                            std::function<QPoint(QWidget *)> at = {})
{
    return [&walk, trail, find = std::move(find), at = std::move(at)](const std::function<void(QMenu *)> &act) {
        QWidget *host = find();
        if (!host)
            return false;
        const QPoint point = at ? at(host) : host->rect().center();
        bool done = false;
        walk.answerWith([&](QWidget *front) {
            auto *menu = qobject_cast<QMenu *>(front);
            if (!menu || done)
                return false;
            done = true;
            act(menu);
            return !menu->isVisible();
        });
        walk.contextClick(host, point, trail);
        walk.answerWith({});
        if (!done) {
            if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
                done = true;
                act(menu);
            }
        }
        return done;
    };
}

// An opener for a menu of the menu bar, by a click on its title.
MenuWalk::Opener menuBarTitle(WalkWindow &walk, QMenu *menu)
{
    return [&walk, menu = QPointer<QMenu>(menu)](const std::function<void(QMenu *)> &act) {
        MainWindow *window = walk.window();
        if (!menu || !window)
            return false;
        QMenuBar *bar = window->menuBar();
        // A plain click: that the menu opens is the check here, and it is cheaper than the walk's.
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(menu->menuAction()).center());
        walk.settle(0.1);
        if (!menu->isVisible())
            return false;
        act(menu);
        return true;
    };
}

} // namespace pelko::tst_walk_menus_detail

class WalkMenusTest : public QObject
{
    Q_OBJECT

    using WalkWindow = pelko::test::WalkWindow;

    // The route's page shown, as the walk's starting point for a menu on it.
    static void show(WalkWindow &walk, const pelko::Route &route)
    {
        walk.closeWindows();
        if (walk.app().router().currentRoute() != route)
            walk.app().router().navigate(route);
        walk.settle();
    }

    // The window's clock and event loop run on until `done` (a reply of the fake server, a check on the clock).
    static bool settleUntil(WalkWindow &walk, const std::function<bool()> &done)
    {
        for (int turn = 0; turn < 40 && !done(); ++turn)
            walk.settle(0.1);
        return done();
    }

    static QWidget *page(WalkWindow &walk) { return walk.root() ? walk.root()->page() : nullptr; }

    static void walkMenuBar(WalkWindow &walk, pelko::test::walk_controls::SheetWalk &sheets)
    {
        using namespace pelko;
        using namespace pelko::tst_walk_menus_detail;
        MainWindow *window = walk.window();
        QVERIFY(window);
        QList<QMenu *> menus;
        for (QAction *entry : window->menuBar()->actions()) {
            if (auto *menu = entry->menu(); menu && entry->isVisible())
                menus.append(menu);
        }
        QVERIFY(!menus.isEmpty());
        for (QMenu *menu : menus) {
            // Quit ends the program and the walk with it.
            MenuWalk(sheets, u"menu bar > "_s + entryName(menu->menuAction()), menuBarTitle(walk, menu),
                     [&walk] { show(walk, Route::home()); }, {u"quit"_s})
                .run();
        }
    }

    static void walkTray(WalkWindow &walk, pelko::test::walk_controls::SheetWalk &sheets)
    {
        using namespace pelko;
        using namespace pelko::tst_walk_menus_detail;
        QMenu *tray = walk.app().delegate().trayMenu();
        QVERIFY(tray);
        // The tray icon's menu opens where the icon is; the panel holding it is outside the window.
        const MenuWalk::Opener open = [&walk, tray](const std::function<void(QMenu *)> &act) {
            tray->popup(walk.window()->geometry().topRight() + QPoint(-40, 4));
            walk.settle();
            if (!tray->isVisible())
                return false;
            act(tray);
            return true;
        };
        MenuWalk(sheets, u"tray"_s, open, [&walk] { show(walk, Route::home()); }, {u"quit"_s}).run();
    }

    static void walkContextMenus(WalkWindow &walk, pelko::test::walk_controls::SheetWalk &sheets)
    {
        using namespace pelko;
        using namespace pelko::tst_walk_menus_detail;
        const auto on = [&walk](Route route, std::function<QWidget *()> find, std::function<void()> also = {}) {
            return std::pair{[&walk, route, also] {
                                 walk.closeWindows();
                                 // A rename left open in its row ends as a user ends it, by a click elsewhere in
                                 // the window.
                                 for (QLineEdit *field : walk.root()->sidebar()->findChildren<QLineEdit *>()) {
                                     if (field->isVisible() && page(walk)) {
                                         QTest::mouseClick(walk.window()->windowHandle(), Qt::LeftButton, {},
                                                           page(walk)->mapTo(walk.window(), QPoint(2, 2)));
                                         walk.settle();
                                     }
                                 }
                                 fillLibrary(walk.library());
                                 // What an entry in the other size deleted comes back for this one.
                                 if (!EventsState::shared().manualEvent(kEvent))
                                     addEvent();
                                 if (!walk.app().review().findSet(kSet))
                                     walk.app().review().upsertSet(reviewSet());
                                 show(walk, route);
                                 if (also)
                                     also();
                             },
                             std::move(find)};
        };
        const auto inPage = [&walk](const char *className) {
            return [&walk, className] { return findShown(page(walk), className); };
        };
        const auto detailTab = [&walk](ProjectDetailView::Tab tab) {
            return [&walk, tab] {
                if (auto *detail = page(walk) ? page(walk)->findChild<ProjectDetailView *>() : nullptr) {
                    detail->setTab(tab);
                    walk.settle();
                }
            };
        };
        struct Host {
            QString trail;
            std::pair<std::function<void()>, std::function<QWidget *()>> where;
        };
        const QList<Host> hosts{
            {u"home > recording card"_s, on(Route::home(), inPage("pelko::RecordingCard"))},
            {u"sidebar > folder"_s, on(Route::home(), [&walk] {
                 return findShown(walk.root()->sidebar(), "QAbstractButton", [](QWidget *row) {
                     return row->accessibleName().contains(u"Biology"_s) && !row->objectName().startsWith(u"recording-");
                 });
             })},
            {u"sidebar > recording"_s, on(Route::home(), [&walk] {
                 return findShown(walk.root()->sidebar(), "QAbstractButton", [](QWidget *row) {
                     return row->objectName().startsWith(u"recording-");
                 });
             }, [&walk] { expandFolder(walk); })},
            {u"recording > title"_s, on(Route::detail(kRecording), inPage("pelko::EditableTitle"),
                                        detailTab(ProjectDetailView::Tab::summary))},
            // The editor opened afresh for each entry on the summary as the fixture wrote it: what an entry before
            // cut or restyled is saved as the editor leaves the screen, and only then put back.
            {u"recording > summary editor"_s, on(Route::detail(kRecording), inPage("pelko::DocTextView"), [&walk, detailTab] {
                 show(walk, Route::home());
                 fillLibrary(walk.library());
                 show(walk, Route::detail(kRecording));
                 detailTab(ProjectDetailView::Tab::summary)();
             })},
            {u"recording > transcript line"_s, on(Route::detail(kRecording), inPage("pelko::TranscriptView"),
                                                  detailTab(ProjectDetailView::Tab::transcript))},
            {u"review > set card"_s, on(Route::review(), inPage("pelko::ReviewSetCardView"))},
            {u"events > event"_s, on(Route::events(), inPage("pelko::EventCard"))},
            {u"bin > recording"_s, on(Route::trash(), inPage("pelko::TrashRow"))},
        };
        for (const Host &host : hosts) {
            const QString trail = host.trail;
            const auto find = host.where.second;
            // On the text, where a user right-clicks: a line of the transcript, the summary's first line.
            const auto at = [](QWidget *widget) {
                if (auto *transcript = qobject_cast<TranscriptView *>(widget))
                    return firstLine(transcript);
                if (auto *editor = qobject_cast<DocTextView *>(widget)) {
                    const QRectF line = editor->firstLineRect(TextRange{0, 1});
                    if (!line.isEmpty())
                        return editor->viewport()->mapTo(editor, line.center().toPoint());
                }
                return widget->rect().center();
            };
            MenuWalk(sheets, trail, rightClick(walk, trail, find, at), host.where.first).run();
        }
    }

    // The account menu, every row that opens something, and the account sheet's pages.
    // A plain press and release, where opening what it opens is checked by the walk itself.
    static void press(WalkWindow &walk, QAbstractButton *button)
    {
        if (!button)
            return;
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
        walk.settle(0.2);
    }

    // The account menu open, its Learn More group too.
    static pelko::AccountMenuCard *openAccountMenu(WalkWindow &walk, pelko::AccountArea *area)
    {
        walk.closeWindows();
        if (!area->isOpen())
            press(walk, area->mainButton());
        pelko::AccountMenuCard *card = area->card();
        if (card && !card->expanded())
            press(walk, card->moreRow());
        return card;
    }

    // The account menu with its Learn More group, each of its rows with the sheet it opens, the account sheet, its
    // pages and what they open.
    static void walkAccount(WalkWindow &walk, pelko::test::walk_controls::SheetWalk &sheets)
    {
        using namespace pelko;
        show(walk, Route::home());
        auto *area = walk.window()->findChild<AccountArea *>();
        QVERIFY(area);
        if (!walk.app().account().isSignedIn()) {
            walkSignIn(walk, area);
            return;
        }
        AccountMenuCard *card = openAccountMenu(walk, area);
        if (!card) {
            walk.note(u"account"_s, u"the account menu did not open"_s);
            return;
        }
        walk.visit(u"account"_s);
        const auto nameOf = [](const QAbstractButton *row) {
            return row->accessibleName().isEmpty() ? row->text() : row->accessibleName();
        };
        QStringList rows;
        for (QWidget *item : card->shownItems()) {
            if (auto *row = qobject_cast<QAbstractButton *>(item); row && row != card->moreRow())
                rows.append(nameOf(row));
        }
        // The row named `name` pressed in the menu opened afresh; false when it was not there.
        const auto pressRow = [&walk, area, nameOf](const QString &name, const QString &trail) {
            AccountMenuCard *opened = openAccountMenu(walk, area);
            QAbstractButton *row = nullptr;
            for (QWidget *item : opened ? opened->shownItems() : QList<QWidget *>()) {
                auto *button = qobject_cast<QAbstractButton *>(item);
                if (button && nameOf(button) == name)
                    row = button;
            }
            if (!row)
                return false;
            walk.click(row, trail);
            walk.settle(0.5);
            return true;
        };
        for (qsizetype index = 0; index < rows.size(); ++index) {
            const QString trail = u"account > "_s + rows.at(index);
            const QSet<QWidget *> before = tst_walk_menus_detail::shownWindows();
            if (!pressRow(rows.at(index), trail)) {
                walk.note(trail, u"the row was not there when the menu opened again"_s);
                continue;
            }
            walk.visit(trail);
            QList<QPointer<QWidget>> opened;
            for (QWidget *window : tst_walk_menus_detail::shownWindows()) {
                if (!before.contains(window) && test::walk_controls::SheetWalk::hasOwnButtons(window))
                    opened.append(window);
            }
            if (auto *sheet = qobject_cast<AccountSheet *>(area->sheet(AccountArea::Sheet::account));
                sheet && sheet->isVisible())
                walkManage(walk, sheet, trail);
            // Every control of a sheet the row opened, the first time a sheet of its kind opens; one a press
            // closes is opened again by the same row.
            const QString name = rows.at(index);
            const test::walk_controls::SheetWalk::Reopen reopen = [&walk, &sheets, pressRow, name, trail](const QMetaObject *kind) {
                walk.closeWindows();
                sheets.answerPrimer(trail);
                const QSet<QWidget *> shown = tst_walk_menus_detail::shownWindows();
                if (!pressRow(name, trail + u" again"_s))
                    return static_cast<QWidget *>(nullptr);
                QWidget *found = nullptr;
                for (QWidget *window : tst_walk_menus_detail::shownWindows()) {
                    if (!shown.contains(window) && test::walk_controls::SheetWalk::hasOwnButtons(window)
                        && (!found || window->metaObject() == kind))
                        found = window;
                }
                return found;
            };
            const test::Size size = walk.size();
            for (const QPointer<QWidget> &sheet : std::as_const(opened)) {
                if (sheet && test::isShownWindow(sheet) && sheets.firstOfKind(sheet))
                    sheets.everySheetButton(sheet, trail, reopen);
            }
            walk.closeWindows();
            sheets.answerPrimer(trail);
            if (walk.size() != size)
                walk.resize(size);
        }
        walk.closeWindows();
    }

    // The signed-in account sheet's manage page: each of its buttons that opens something in front of it (the photo
    // options and the sign-out question, dialogs over the sheet; the list of devices, a sheet of its own), each
    // visited and closed before the next.
    static void walkManage(WalkWindow &walk, QDialog *shownSheet, const QString &trail)
    {
        using namespace pelko;
        const QPointer<QDialog> sheet(shownSheet);
        QPointer<AccountManageView> manage = sheet->findChild<AccountManageView *>();
        if (!manage) {
            walk.note(trail, u"the account sheet shows no manage page"_s);
            return;
        }
        walk.visit(trail + u" > manage"_s);
        // The e-mail row opens its editor in place, on the page; its Cancel takes it back.
        {
            const QString road = trail + u" > manage > E-mail > Change"_s;
            if (walk.click(manage->emailChangeButton(), road)) {
                walk.visit(road);
                if (StyledButton *cancel = manage ? manage->cancelEmailButton() : nullptr)
                    walk.click(cancel, road + u" > Cancel"_s);
                walk.settle(0.3);
            }
        }
        const std::pair<const char16_t *, StyledButton *(AccountManageView::*)() const> openers[] = {
            {u"Photo > Change", &AccountManageView::photoChangeButton},
            {u"Devices", &AccountManageView::devicesButton},
            {u"Sign Out", &AccountManageView::signOutButton},
        };
        for (const auto &[name, pick] : openers) {
            if (!manage || !sheet->isVisible()) {
                walk.note(trail, u"the account sheet closed before \"%1\""_s.arg(QString::fromUtf16(name)));
                return;
            }
            const QString road = trail + u" > manage > "_s + QString::fromUtf16(name);
            const QSet<QWidget *> before = tst_walk_menus_detail::shownWindows();
            if (!walk.click((manage->*pick)(), road))
                continue;
            walk.visit(road);
            DialogCenter::shared().dismiss();
            for (QWidget *shown : tst_walk_menus_detail::shownWindows()) {
                if (!before.contains(shown))
                    shown->close();
            }
            walk.settle(0.3);
        }
    }

    // The guest's account button opens the sheet on its sign-in page; its e-mail road goes to the code page.
    static void walkSignIn(WalkWindow &walk, pelko::AccountArea *area)
    {
        using namespace pelko;
        walk.click(area->mainButton(), u"account"_s);
        walk.settle(0.6);
        auto *sheet = qobject_cast<AccountSheet *>(area->sheet(AccountArea::Sheet::account));
        if (!sheet || !sheet->isVisible()) {
            walk.note(u"account"_s, u"the account sheet did not open"_s);
            return;
        }
        walk.visit(u"account > sign in"_s);
        auto *form = sheet->findChild<AccountSignInView *>();
        QVERIFY(form);
        // The e-mail road opens once the terms are agreed to, as on the onboarding's sign-in step.
        if (!form->agreed() && form->consentBox() && form->consentBox()->isVisible())
            walk.click(form->consentBox(), u"account > sign in > agree"_s);
        if (form->emailButton() && form->emailButton()->isVisible()) {
            walk.click(form->emailButton(), u"account > sign in > e-mail"_s);
            walk.visit(u"account > sign in > e-mail"_s);
        }
        if (form->emailField() && form->emailField()->isVisible()) {
            form->emailField()->setFocus(Qt::MouseFocusReason);
            QTest::keyClicks(form->emailField(), WalkWindow::kEmail);
            // A code sent in the other size holds Send back for a minute; its own road to the code page stays.
            StyledButton *toCode = form->sendButton() && form->sendButton()->isEnabled() ? form->sendButton()
                                                                                           : form->haveCodeButton();
            if (toCode && toCode->isVisible() && toCode->isEnabled()) {
                walk.click(toCode, u"account > sign in > e-mail > "_s + toCode->text());
                walk.settle(0.6);
                walk.visit(u"account > sign in > e-mail > code"_s);
            } else {
                walk.note(u"account > sign in > e-mail"_s, u"no way to the code page"_s);
            }
        }
        // Closed as a user closes it, back to the first step and its close button, so that the account button
        // opens it again (Escape and the close button close the sheet from the first step only).
        const QPointer<AccountSignInView> shown(form);
        for (int step = 0; step < 3 && shown && sheet->isVisible(); ++step) {
            if (shown->closeButton() && shown->closeButton()->isVisible())
                walk.click(shown->closeButton(), u"account > sign in > close"_s);
            else if (shown->backButton() && shown->backButton()->isVisible())
                walk.click(shown->backButton(), u"account > sign in > back"_s);
            walk.settle(0.3);
        }
        walk.closeWindows();
    }

private Q_SLOTS:
    void everyMenu_data()
    {
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<int>("look");
        const QList<pelko::test::Look> looks = pelko::test::Look::all();
        for (const bool signedIn : {true, false}) {
            for (int look = 0; look < looks.size(); ++look)
                QTest::newRow(qPrintable((signedIn ? u"signed in, "_s : u"guest, "_s) + looks.at(look).name()))
                    << signedIn << look;
        }
    }
    void everyMenu()
    {
        using namespace pelko;
        using namespace pelko::test;
        QFETCH(bool, signedIn);
        QFETCH(int, look);
        WalkWindow walk(signedIn ? WalkAccount::signedIn : WalkAccount::guest, Look::all().at(look));
        // Check for Updates reads the release feed from the fake server, not the maker's site.
        qputenv(kSiteOriginVariable, walk.server().baseUrl().toString().toUtf8());
        const auto restore = qScopeGuard([] { qunsetenv(kSiteOriginVariable); });
        tst_walk_menus_detail::fillLibrary(walk.library());
        walk.server().route("POST", u"/v1/auth/email/start"_s,
                            FakeResponse::json(200, QJsonObject{{u"ok"_s, true}}));
        walk.start([](PelkoApp &app) { app.review().upsertSet(tst_walk_menus_detail::reviewSet()); });
        QVERIFY(!QTest::currentTestFailed());
        // The launch's own work, as the program does it after the first frame: the tray among it.
        walk.app().delegate().applicationDidFinishLaunching();
        tst_walk_menus_detail::addEvent();
        walk.settle();
        // The sheets the menus open have their controls walked in the first size, each kind once; in the other
        // they are visited.
        test::walk_controls::SheetWalk sheets(walk);
        for (const Size size : {Size::smallest, Size::large}) {
            walk.resize(size);
            walkMenuBar(walk, sheets);
            walkTray(walk, sheets);
            // The guest's cards, rows and lines are the signed-in account's, with the same menus.
            if (signedIn)
                walkContextMenus(walk, sheets);
            walkAccount(walk, sheets);
        }
        walk.verifyClean();
    }

    void onboarding_data()
    {
        QTest::addColumn<int>("look");
        const QList<pelko::test::Look> looks = pelko::test::Look::all();
        for (int look = 0; look < looks.size(); ++look)
            QTest::newRow(qPrintable(looks.at(look).name())) << look;
    }
    // A fresh installation: welcome (with its language menu), the tutorial's scenes, the try-out's screens, the
    // sign-in step and its e-mail road to the signed-in window, each screen in both sizes.
    void onboarding()
    {
        using namespace pelko;
        using namespace pelko::test;
        using namespace pelko::tst_walk_menus_detail;
        QFETCH(int, look);
        WalkWindow walk(WalkAccount::guest, Look::all().at(look));
        Settings::standard().remove(QString::fromLatin1(kOnboardingDoneKey));
        const auto restore = qScopeGuard([] {
            OnboardingState::setHostPresents(false);
            OnboardingState::shared().resetForTesting();
        });
        walk.server().route("POST", u"/v1/auth/email/start"_s, FakeResponse::json(200, QJsonObject{{u"ok"_s, true}}));
        walk.server().route("POST", u"/v1/auth/email/verify"_s,
                            FakeResponse::json(200, QJsonObject{{u"session_token"_s, u"tok-new"_s},
                                                                {u"user"_s, QJsonObject{{u"id"_s, u"new-user"_s},
                                                                                        {u"providers"_s, QJsonArray()}}}}));
        walk.start([](PelkoApp &) {
            OnboardingState::shared().resetForTesting();
            OnboardingState::setHostPresents(true);
        });
        QVERIFY(!QTest::currentTestFailed());
        auto *host = walk.window()->findChild<OnboardingHost *>();
        QVERIFY(host);
        QVERIFY(settleUntil(walk, [&] { return OnboardingState::shared().isShowing(); }));
        host->finishTransition();
        OnboardingView *flow = host->view();
        QVERIFY(flow);
        // Each screen in both sizes, the one it came in first; a change of step or screen first comes to rest.
        const auto visitScreen = [&walk, flow](const QString &trail) {
            flow->transition().finish();
            if (auto *tryOut = qobject_cast<InteractiveOnboardingView *>(flow->stepView()))
                tryOut->finishTransition();
            walk.visit(trail);
            walk.resize(walk.size() == Size::smallest ? Size::large : Size::smallest);
            walk.visit(trail);
        };

        auto *welcome = qobject_cast<WelcomeStep *>(flow->stepView());
        QVERIFY(welcome);
        visitScreen(u"onboarding > welcome"_s);
        walk.click(welcome->languageMenu()->button(), u"onboarding > welcome > language"_s);
        walk.visit(u"onboarding > welcome > language"_s);
        walk.closeWindows();
        walk.click(welcome->nextButton(), u"onboarding > welcome > next"_s);
        flow->transition().finish();

        auto *tryOut = qobject_cast<InteractiveOnboardingView *>(flow->stepView());
        QVERIFY(tryOut);
        auto *tutorial = qobject_cast<OnboardingTutorial *>(tryOut->currentScreen());
        QVERIFY(tutorial);
        // The scenes one by one by Continue, up to the last; its own Continue would end the tutorial.
        for (int scene = 0; scene < 5; ++scene) {
            visitScreen(u"onboarding > tutorial > "_s + tutorial->titleLabel()->text());
            if (tutorial->cursor().scene == TutorialScene::finish)
                break;
            walk.click(tutorial->continueButton(), u"onboarding > tutorial > continue"_s);
        }
        QCOMPARE(tutorial->cursor().scene, TutorialScene::finish);
        // Back to the recording scene, whose Try It starts the try-out.
        walk.click(tutorial->backButton(), u"onboarding > tutorial > back"_s);
        QVERIFY(tutorial->tryButton() && tutorial->tryButton()->isVisible());
        walk.click(tutorial->tryButton(), u"onboarding > tutorial > try it"_s);
        tryOut->finishTransition();
        auto *intro = qobject_cast<TryIntroScreen *>(tryOut->currentScreen());
        QVERIFY(intro);
        visitScreen(u"onboarding > try-out > intro"_s);
        walk.click(intro->tryButton(), u"onboarding > try-out > intro > try"_s);
        QVERIFY(settleUntil(walk, [&] { return tryOut->shownScreen() != InteractiveOnboarding::Screen::tryIntro; }));
        tryOut->finishTransition();
        // The listening screen as it opens; its Continue comes after five seconds of speech recognised on the device,
        // which the walk has no voice for, so it goes on to the done screen as that Continue does.
        QVERIFY(qobject_cast<TryListenScreen *>(tryOut->currentScreen()));
        visitScreen(u"onboarding > try-out > listening"_s);
        tryOut->go(InteractiveOnboarding::Screen::done);
        tryOut->finishTransition();
        auto *done = qobject_cast<TryDoneScreen *>(tryOut->currentScreen());
        QVERIFY(done);
        visitScreen(u"onboarding > try-out > done"_s);
        walk.click(done->nextButton(), u"onboarding > try-out > done > next"_s);
        flow->transition().finish();

        auto *signIn = qobject_cast<SignInStep *>(flow->stepView());
        QVERIFY(signIn);
        visitScreen(u"onboarding > sign in"_s);
        AccountSignInView *form = signIn->form();
        if (!form->agreed())
            walk.click(form->consentBox(), u"onboarding > sign in > agree"_s);
        walk.click(form->emailButton(), u"onboarding > sign in > e-mail"_s);
        visitScreen(u"onboarding > sign in > e-mail"_s);
        form->emailField()->setFocus(Qt::MouseFocusReason);
        QTest::keyClicks(form->emailField(), WalkWindow::kEmail);
        walk.click(form->sendButton(), u"onboarding > sign in > e-mail > send code"_s);
        if (!settleUntil(walk, [&] { return form->codeField() && form->codeField()->isVisible(); })) {
            walk.note(u"onboarding > sign in > e-mail > send code"_s, u"the code page did not come"_s);
            walk.verifyClean();
            return;
        }
        visitScreen(u"onboarding > sign in > code"_s);
        QTest::keyClicks(form->codeField()->input(), u"123456"_s);
        QVERIFY(settleUntil(walk, [&] { return !OnboardingState::shared().isShowing(); }));
        // Signed in, the window's content is built anew for the account's library, the onboarding's host with it.
        walk.settle(1.0);
        walk.visit(u"onboarding > finished"_s);
        walk.verifyClean();
    }
};

PELKO_TEST(WalkMenusTest)
#include "tst_walk_menus.moc"
