// The walk through the window's pages, as a user goes: every sidebar row (with a course folder and the recording
// filed in it), every toolbar button, every tab of a recording's page, the settings and each of their pages, the bin
// with a deleted recording, the upload page's ways in, the events page with its new-event sheet, the review set's
// study modes, and every control of those pages a user clicks (its buttons, and the cards, rows and chips that open
// or choose something: a recording's, an event's, a class's, a review set's), each pressed once (those that delete,
// remove or restore too: their question is checked and cancelled, a restore undone) and named for a screen reader,
// with what it opens or changes on the page, and every button of each tab of the sheets the buttons open. Each screen is visited at the window's smallest size (960×620), at 1024×700
// and at 1600×1000, signed in and as the guest, light and dark, in English and Chinese. A button a page or a sheet
// showed that the walk did not press is a finding.
#include "app/app_router.h"
#include "app/main_window.h"
#include "app/pelko_app.h"
#include "app/root_view.h"
#include "core/clock.h"
#include "core/dialog_center.h"
#include "core/dialog_model.h"
#include "core/snackbar_center.h"
#include "library/library_store.h"
#include "model/course_category.h"
#include "model/meeting_project.h"
#include "review/review_set.h"
#include "review/review_store.h"
#include "timetable/timetable_store.h"
#include "support/screen_check.h"
#include "support/test_registry.h"
#include "ui/detail/project_detail_view.h"
#include "ui/live/live_segmented.h"
#include "ui/review/review_set_card_view.h"
#include "ui/sidebar/account/account_area.h"
#include "ui/sidebar/account/account_menu_card.h"
#include "ui/sidebar/account/menu_row.h"
#include "ui/sidebar/app_sidebar.h"
#include "ui/sidebar/support/sidebar_row_button.h"
#include "ui/kit/dialog_host.h"
#include "ui/kit/snackbar_host.h"
#include "ui/kit/styled_button.h"
#include "ui/library/library_toolbar.h"
#include "walk/walk_recordings.h"
#include "walk/walk_timetable.h"
#include "walk/walk_window.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QFileDialog>
#include <QHash>
#include <QMenu>
#include <QPointer>
#include <QScopeGuard>
#include <QSet>
#include <QTest>
#include <QUuid>
#include <algorithm>
#include <optional>

using namespace Qt::StringLiterals;

namespace pelko::tst_walk_pages_detail {

using test::finishedRecording;
using test::Size;
using test::WalkWindow;

// The library a walk finds: a course folder with a finished recording in it (transcript and summary), a second
// finished recording outside it, and one in the bin.
struct Seeded
{
    QUuid folder;
    QUuid filed;
    QUuid loose;
    QUuid binned;
};

Seeded seed(LibraryStore &store)
{
    Seeded seeded;
    CourseCategory *folder = store.insert(std::make_unique<CourseCategory>(u"Physics"_s, 0));
    seeded.folder = folder->id();
    MeetingProject *filed = finishedRecording(store, u"Optics lecture"_s);
    filed->setCategoryID(folder->id());
    seeded.filed = filed->id();
    seeded.loose = finishedRecording(store, u"Release planning"_s)->id();
    MeetingProject *binned = finishedRecording(store, u"Old notes"_s);
    binned->setDeletedAt(Date::now());
    seeded.binned = binned->id();
    [&] { QVERIFY(store.save()); }();
    return seeded;
}

// A review set with cards, a quiz and practice, for the study modes.
ReviewSet studySet()
{
    ReviewSet set;
    set.id = QUuid::createUuid();
    set.title = u"Membranes"_s;
    set.kind = u"custom"_s;
    set.cards = {ReviewCard{u"c1"_s, u"Cell"_s, u"The unit of life"_s, std::nullopt, std::nullopt, std::nullopt, {}},
                 ReviewCard{u"c2"_s, u"Osmosis"_s, u"Water moving through a membrane"_s, std::nullopt, std::nullopt,
                            std::nullopt, {}}};
    ReviewQuestion question;
    question.id = u"k1"_s;
    question.question = u"What lets water through a membrane?"_s;
    question.choices = {u"Osmosis"_s, u"Combustion"_s, u"Erosion"_s};
    question.answer = 0;
    question.explanation = u"Water follows the gradient."_s;
    set.questions = {question};
    ReviewPracticeItem item;
    item.id = u"q1"_s;
    item.question = u"What does the membrane of a cell do?"_s;
    item.answer = u"It controls what enters and leaves the cell."_s;
    item.points = {u"Controls what goes in and out"_s};
    set.practice = QList<ReviewPracticeItem>{item};
    return set;
}

// What a control shows as its label: a button's text; a card or row shows none of its own.
QString textOf(const QWidget *control)
{
    const auto *button = qobject_cast<const QAbstractButton *>(control);
    return button ? button->text() : QString();
}

// The name a screen reader reads for `control` (a row may give it through its accessible element alone).
QString accessibleNameOf(const QWidget *control)
{
    QAccessibleInterface *element = QAccessible::queryAccessibleInterface(const_cast<QWidget *>(control));
    return element ? element->text(QAccessible::Name) : control->accessibleName();
}

// What a control is known by among its like: what it shows and the names it was given, not the name its element
// makes of what it shows now (a class's row says its times, which a press on its sheet changes).
QString identityOf(const QWidget *button)
{
    for (const QString &name : {textOf(button), button->accessibleName(), button->toolTip(), button->objectName()}) {
        if (!name.trimmed().isEmpty())
            return u"\"%1\""_s.arg(name.simplified());
    }
    return QString::fromLatin1(button->metaObject()->className());
}

QString describe(const QWidget *button)
{
    for (const QString &name : {textOf(button), accessibleNameOf(button), button->toolTip(), button->objectName()}) {
        if (!name.trimmed().isEmpty())
            return u"\"%1\""_s.arg(name.simplified());
    }
    return QString::fromLatin1(button->metaObject()->className());
}

// Buttons whose click ends something or takes it away (delete, remove, empty, erase, restore, sign out): the walk
// presses them too, checks the question or sheet they bring up and cancels it; one that acts at once is put back.
bool endsSomething(const QWidget *button)
{
    static const QStringList words{u"delete"_s, u"删除"_s, u"sign out"_s, u"退出"_s, u"remove"_s, u"移除"_s,
                                   u"empty"_s,  u"清空"_s, u"erase"_s,    u"抹掉"_s, u"restore"_s, u"恢复"_s,
                                   u"log out"_s, u"不用这"_s};
    const QString names = (textOf(button) + u' ' + button->accessibleName() + u' ' + button->objectName()).toLower();
    return std::any_of(words.begin(), words.end(), [&names](const QString &word) { return names.contains(word); });
}

// The one button the walk leaves alone: Quit would end the walk's own program.
bool quits(const QWidget *button)
{
    const QString names = (textOf(button) + u' ' + button->accessibleName() + u' ' + button->objectName()).toLower();
    return names.contains(u"quit"_s) || names.contains(u"退出 pelko"_s);
}

// Buttons that close what they sit in (a sheet, a panel, the sidebar): pressed after the others beside them.
bool closes(const QWidget *button)
{
    static const QStringList words{u"close"_s, u"cancel"_s, u"done"_s, u"hide"_s,
                                   u"关闭"_s,  u"取消"_s,   u"完成"_s, u"隐藏"_s};
    const QString names = (textOf(button) + u' ' + button->accessibleName()).toLower();
    return std::any_of(words.begin(), words.end(), [&names](const QString &word) { return names.contains(word); });
}

// Where `control` sits below `area`, as an accessible path names a control: each widget on the way by its class,
// its name and its place among its parent's children of that class and name. A holder with no object name that
// names what it holds (a chip by its label) is known by that name, so that when a chip before it goes, the chips
// after it keep their identity instead of taking the places of those before; the control itself, and those beside
// it, by their object names alone, as what a control shows may change. A page built again as it was gives its
// buttons the same places, so a button pressed before a click led away and back is known as pressed.
QString pathOf(const QWidget *control, const QWidget *area)
{
    // A card or row that takes clicks without being a button is known by the name it was given as well (its
    // title): cards change their order (the recording opened last comes first), and a card keeps its identity
    // where it moves.
    const auto nameOf = [](const QWidget *widget, bool holder) {
        if (!widget->objectName().isEmpty() || (!holder && qobject_cast<const QAbstractButton *>(widget)))
            return widget->objectName();
        return !widget->accessibleName().isEmpty() ? widget->accessibleName() : widget->toolTip();
    };
    QStringList steps;
    for (const QWidget *widget = control; widget && widget != area; widget = widget->parentWidget()) {
        const bool holder = widget != control;
        const QString name = nameOf(widget, holder);
        int place = 0;
        if (const QWidget *parent = widget->parentWidget()) {
            for (const QObject *sibling : parent->children()) {
                if (sibling == widget)
                    break;
                const auto *other = qobject_cast<const QWidget *>(sibling);
                if (other && other->metaObject() == widget->metaObject() && nameOf(other, holder) == name)
                    ++place;
            }
        }
        steps.prepend(u"%1#%2[%3]"_s.arg(QString::fromLatin1(widget->metaObject()->className()), name).arg(place));
    }
    return steps.join(u'/');
}

// The place of `button`, then its own name. Without `named`, the path alone: a sheet opened again is built as it
// was, while the same control of it may be named anew by what it shows (a calendar's day after a click turned the
// month).
QString placeOf(const QWidget *button, const QWidget *area, bool named = true)
{
    const QString path = pathOf(button, area);
    if (named)
        return path + u' ' + identityOf(button);
    // Without the name, the tab each switch of `area` shows goes with the path: a tab's rows are built in the
    // places another tab's rows had (a picker's recordings and its review sets).
    QStringList tabs;
    for (const LiveSegmented *segments : area->findChildren<LiveSegmented *>()) {
        if (segments->isVisible())
            tabs.append(QString::number(segments->selection()));
    }
    return tabs.isEmpty() ? path : u"tab %1: "_s.arg(tabs.join(u',')) + path;
}

// The buttons a walk of one page or sheet has pressed, known by the widget while it lives and by its place after
// (the page may be built again when a click leads away and the walk comes back), and every button it was shown.
class Pressed
{
public:
    // `named`: buttons are known by their names too (see placeOf).
    explicit Pressed(bool named = true) : m_named(named) {}
    bool contains(const QWidget *button, const QString &place) const
    {
        return m_places.contains(place)
               || std::any_of(m_widgets.begin(), m_widgets.end(),
                              [button](const QPointer<QWidget> &pressed) { return pressed == button; });
    }
    void add(QWidget *button, const QString &place)
    {
        m_widgets.append(button);
        m_places.insert(place);
        m_lastPressed = place;
        // Its name may have changed since it was first shown (a count, a toggle's wording).
        for (auto seen = m_seen.cbegin(); seen != m_seen.cend(); ++seen) {
            if (seen->widget == button)
                m_places.insert(seen.key());
        }
    }
    // Records the buttons shown now; returns the next to press, or null: first those the last click brought into
    // sight (a panel's, a tab's tools), which the next click may take away again, then the others in the order
    // shown; among either those that close something last.
    QWidget *next(const QList<QWidget *> &shown, const QWidget *area)
    {
        const bool looked = !m_seen.isEmpty();
        QWidget *best = nullptr;
        int bestRank = 0;
        for (QWidget *button : shown) {
            const QString place = placeOf(button, area, m_named);
            if (contains(button, place))
                continue;
            const bool fresh = !m_seen.contains(place);
            if (fresh) {
                m_seen.insert(place, Seen{describe(button), button, looked ? m_lastPressed : QString()});
            }
            const int rank = (fresh && looked ? 0 : 2) + (closes(button) ? 1 : 0);
            // On a page, of those a click brought into sight that take something away (the chips of what a sheet
            // picked), the last shown first: what the first stand for may be what keeps the later ones in sight (a
            // review set's chip is shown beside a recording's only). A sheet's own (a time's Remove, undone by its
            // toast) are taken in the order shown.
            const bool later = m_named && best && rank == bestRank && rank < 2 && endsSomething(button)
                               && endsSomething(best);
            if (!best || rank < bestRank || later) {
                best = button;
                bestRank = rank;
            }
        }
        return best;
    }

    // For a button shown and not pressed yet (a later click took it out of sight), the place of the button that
    // brought it into sight, to press again; empty when the page showed it from the start. Each is tried once.
    std::optional<QString> openerToTry()
    {
        QStringList places = m_seen.keys();
        places.sort();
        for (const QString &place : std::as_const(places)) {
            Seen &seen = m_seen[place];
            if (m_places.contains(place) || seen.retried)
                continue;
            const QString opener = seen.opener;
            for (Seen &other : m_seen) {
                if (other.opener == opener)
                    other.retried = true;
            }
            return opener;
        }
        return std::nullopt;
    }

    // The sheet or page was opened again (a click had closed it), and `opener` pressed in it again (empty when none):
    // the buttons shown from here on are known as brought into sight by that.
    void shownAgain(const QString &opener) { m_lastPressed = opener; }

    // The press of the button at `by` turned the button at `place`, shown and not pressed yet, off or took it out of
    // sight (a folder chosen whole takes its recordings' rows out of reach, a switch turned off hides its row):
    // pressing `by` again may bring it back.
    void disabledBy(const QString &place, const QString &by)
    {
        if (!m_places.contains(place) && !m_disablers.contains(place))
            m_disablers.insert(place, by);
    }

    // For a button shown, not pressed and off now (at one of `off`), the place of the press that turned it off, to
    // press again; each such press is tried once.
    std::optional<QString> disablerToTry(const QSet<QString> &off)
    {
        QStringList places = m_disablers.keys();
        places.sort();
        for (const QString &place : std::as_const(places)) {
            const QString by = m_disablers.value(place);
            if (m_places.contains(place) || !off.contains(place) || m_disablersTried.contains(by))
                continue;
            m_disablersTried.insert(by);
            return by;
        }
        return std::nullopt;
    }

    // Where every button shown so far sits.
    QSet<QString> seenPlaces() const
    {
        QSet<QString> places;
        for (auto seen = m_seen.cbegin(); seen != m_seen.cend(); ++seen)
            places.insert(seen.key());
        return places;
    }

    // The buttons shown at some point and never pressed, by name.
    QStringList unpressed() const
    {
        QStringList names;
        for (auto seen = m_seen.cbegin(); seen != m_seen.cend(); ++seen) {
            if (!m_places.contains(seen.key()))
                names.append(seen->name);
        }
        names.sort();
        return names;
    }

private:
    struct Seen
    {
        QString name;
        QPointer<QWidget> widget;
        // The place of the button whose press brought it into sight; empty for one the page showed from the start.
        QString opener;
        bool retried = false;
    };
    bool m_named = true;
    QList<QPointer<QWidget>> m_widgets;
    QSet<QString> m_places;
    QString m_lastPressed;
    QHash<QString, Seen> m_seen;
    QHash<QString, QString> m_disablers;
    QSet<QString> m_disablersTried;
};

// Whether a user clicks `widget` to act: a button, or a card, row or chip that shows the pointing hand or tells
// assistive technologies it is pressed (a button's role, a press action). A part of a button is the button's; the
// fields, views and switches of segments are walked as what they are.
bool takesClicks(const QWidget *widget)
{
    if (qobject_cast<const QAbstractButton *>(widget))
        return true;
    if (widget->isWindow() || widget->testAttribute(Qt::WA_TransparentForMouseEvents) || qobject_cast<const QLabel *>(widget)
        || qobject_cast<const QLineEdit *>(widget) || qobject_cast<const QTextEdit *>(widget)
        || qobject_cast<const QPlainTextEdit *>(widget) || qobject_cast<const QAbstractSpinBox *>(widget)
        || qobject_cast<const QAbstractScrollArea *>(widget) || qobject_cast<const LiveSegmented *>(widget)
        || widget->objectName() == u"qt_scrollarea_viewport"_s)
        return false;
    for (const QWidget *at = widget->parentWidget(); at && !at->isWindow(); at = at->parentWidget()) {
        if (qobject_cast<const QAbstractButton *>(at) || qobject_cast<const QAbstractItemView *>(at))
            return false;
    }
    if (widget->testAttribute(Qt::WA_SetCursor) && widget->cursor().shape() == Qt::PointingHandCursor)
        return true;
    QAccessibleInterface *element = QAccessible::queryAccessibleInterface(const_cast<QWidget *>(widget));
    if (!element)
        return false;
    switch (element->role()) {
    case QAccessible::Button:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::PageTab:
    case QAccessible::Link:
    case QAccessible::ButtonMenu:
    case QAccessible::ButtonDropDown:
        return true;
    default:
        break;
    }
    const QAccessibleActionInterface *actions = element->actionInterface();
    return actions && actions->actionNames().contains(QAccessibleActionInterface::pressAction());
}

// The dialog card in front (DialogCenter's over the window, or an alert on a sheet), or null.
DialogHost *shownQuestion()
{
    DialogHost *front = nullptr;
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (!test::isShownWindow(top))
            continue;
        for (DialogHost *host : top->findChildren<DialogHost *>()) {
            if (host->isVisible() && host->card() && host->shownModel())
                front = host;
        }
    }
    return front;
}

QUuid shownQuestionID()
{
    const DialogHost *host = shownQuestion();
    return host ? host->shownModel()->id : QUuid();
}

// A button of a dialog card: the question is answered as a whole (checked, then cancelled), not walked.
bool onQuestion(const QWidget *button)
{
    for (const QWidget *widget = button; widget; widget = widget->parentWidget()) {
        if (qobject_cast<const DialogHost *>(widget))
            return true;
    }
    return false;
}

class PagesWalk
{
public:
    explicit PagesWalk(WalkWindow &walk) : m_walk(walk)
    {
        LibraryStore *store = &walk.library();
        QObject::connect(store, &LibraryStore::contentsChanged, &m_edits, [this] { ++m_editCount; });
        QObject::connect(store, &LibraryStore::recordEdited, &m_edits, [this] { ++m_editCount; });
    }

    RootView *root() const { return m_walk.root(); }
    AppRouter &router() const { return m_walk.app().router(); }

    // A click on `control` as a user makes it (see WalkWindow::click): a button's, or a card's, row's or chip's. A
    // control that takes clicks and says nothing of itself to a screen reader is a finding.
    bool pressControl(QWidget *control, const QString &step)
    {
        if (control) {
            QAccessibleInterface *element = QAccessible::queryAccessibleInterface(control);
            if (!element || element->text(QAccessible::Name).trimmed().isEmpty())
                m_walk.note(step, u"clickable-name: %1 takes clicks and has no accessible name"_s.arg(
                                      test::describeWidget(control)));
        }
        if (auto *button = qobject_cast<QAbstractButton *>(control))
            return m_walk.click(button, step);
        return m_walk.clickWidget(control, step);
    }

    // The screen as it is now, at every size: first the size the window has, then the others from there on, so
    // every visit after the first needs one resize.
    void visitEachSize(const QString &trail)
    {
        m_walk.visit(trail);
        const bool down = m_walk.size() == Size::large;
        for (const Size size : {Size::compact, down ? Size::smallest : Size::large}) {
            m_walk.resize(size);
            m_walk.visit(trail);
        }
    }

    AppSidebar *sidebar() const { return root() ? root()->findChild<AppSidebar *>() : nullptr; }

    // A sidebar row by the user's click; the page it opens visited.
    void sidebarRow(SidebarRowButton *row, const QString &trail)
    {
        if (!row) {
            m_walk.note(trail, u"the sidebar has no such row"_s);
            return;
        }
        // The row of the page already shown changes nothing when clicked: the walk comes to it from another page,
        // so that the click is seen to open its page.
        if (row->isSelected()) {
            router().navigate(row == sidebar()->eventsRow() ? Route::today() : Route::events());
            m_walk.settle();
        }
        pressControl(row, trail);
        visitEachSize(trail);
    }

    // The account menu's row `pick` (settings, bin), as the user opens it from the sidebar's account button.
    bool accountMenuRow(MenuRow *(AccountMenuCard::*pick)() const, const QString &trail)
    {
        auto *area = root() ? root()->findChild<AccountArea *>() : nullptr;
        if (!area || !area->mainButton()) {
            m_walk.note(trail, u"no account button in the sidebar"_s);
            return false;
        }
        // Signed in, the account button opens the menu; the guest's opens the sign-in sheet, and the guest reaches
        // the menu by the chevron beside it.
        const bool guest = m_walk.account() == test::WalkAccount::guest;
        QAbstractButton *opener = guest ? area->chevron() : area->mainButton();
        // The walk before may have left the sidebar folded away; the user opens it before reaching for its button.
        if (opener && !opener->isVisible() && root()->sidebarToggleButton())
            pressControl(root()->sidebarToggleButton(), trail + u" > sidebar toggle"_s);
        if (opener && !opener->isVisible()) {
            m_walk.note(trail, u"the account button stays out of sight"_s);
            return false;
        }
        pressControl(opener, u"account menu"_s);
        AccountMenuCard *card = area->card();
        MenuRow *row = card ? (card->*pick)() : nullptr;
        if (!row || !row->isVisible()) {
            m_walk.note(trail, u"the account menu has no such row"_s);
            m_walk.closeWindows();
            return false;
        }
        pressControl(row, trail);
        return true;
    }

    // What a click on a page brought up over it, or where it led.
    bool somethingOpened(const Route &before) const
    {
        if (router().currentRoute() != before || DialogCenter::shared().current() || shownQuestion()
            || SnackbarCenter::shared().current())
            return true;
        MainWindow *main = m_walk.window();
        for (QWidget *top : QApplication::topLevelWidgets()) {
            if (top != main && test::isShownWindow(top))
                return true;
        }
        return false;
    }

    // The page's visible, enabled controls that take clicks (buttons, and the cards, rows and chips that open
    // something), outside the sidebar and the toolbar (walked on their own).
    QList<QWidget *> pageButtons(QWidget *area) const
    {
        QList<QWidget *> buttons;
        if (!area)
            return buttons;
        for (QWidget *button : area->findChildren<QWidget *>()) {
            if (!button->isVisible() || !takesClicks(button))
                continue;
            // The chosen one of a set of exclusive choices (a filter chip) is left alone: a click on it changes
            // nothing, as Qt keeps it chosen.
            const auto *choice = qobject_cast<const QAbstractButton *>(button);
            const bool chosen = choice && choice->isCheckable() && choice->autoExclusive() && choice->isChecked();
            // A popup the page made is its child too, yet a window of its own: its buttons are walked with it
            // as a sheet's, not as the page's.
            if (button->isVisible() && button->isEnabled() && !chosen && !quits(button) && !onQuestion(button)
                && button->window() == area->window() && !qobject_cast<SidebarRowButton *>(button))
                buttons.append(button);
        }
        return buttons;
    }

    // More clicks than any page of the program has buttons: a page that showed new ones for ever would not end.
    static constexpr int kMostClicks = 150;

    // Every button of the page `area()` finds, each pressed once by its identity, in the order the page shows them,
    // the buttons a click brought into sight included: what a click opens is visited at each size, walked and
    // closed, a page a click changed in place is visited at each size as it was left, and the page is shown again
    // by `back` when the click led away from it. A button the page showed that the walk could not press (it was
    // gone by its turn, and did not come back when the page was shown again) is a finding.
    void everyButton(const std::function<QWidget *()> &area, const QString &trail, const std::function<void()> &back)
    {
        Pressed pressed;
        int clicks = 0;
        for (;;) {
            QWidget *button = pressed.next(pageButtons(area()), area());
            if (!button) {
                // A press took them out of sight (a switch turned off the row it shows): that press again, as the
                // user turns it back on, shows them.
                if (const std::optional<QString> by = pressed.disablerToTry(pressed.seenPlaces() - shownPlaces(area()))) {
                    if (QWidget *again = placed(area(), *by); again && again->isEnabled()) {
                        const Route page = router().currentRoute();
                        pressControl(again, trail + u" > "_s + describe(again) + u" again"_s);
                        m_walk.closeWindows();
                        if (router().currentRoute() != page) {
                            back();
                            m_walk.settleAtRest();
                        }
                        pressed.shownAgain(*by);
                    }
                    continue;
                }
                // A click took the rest out of sight (a tab's tools, a panel closed, a pasted text cleared): the
                // page shown again, and the button that first brought them pressed again, may show them again.
                const std::optional<QString> opener = pressed.openerToTry();
                if (!opener)
                    break;
                back();
                m_walk.settle();
                for (QWidget *shown : pageButtons(area())) {
                    if (!opener->isEmpty() && placeOf(shown, area()) == *opener) {
                        const Route page = router().currentRoute();
                        const QList<QWidget *> windowsBefore = shownWindows();
                        pressControl(shown, trail + u" > "_s + describe(shown) + u" again"_s);
                        // One that leads away (a link to another page) is followed back, as after its first press,
                        // and what it opened over the page (walked at its first press) is closed: what it brought
                        // into sight is on this page as it was shown again.
                        if (shownWindows() != windowsBefore)
                            m_walk.closeWindows();
                        if (router().currentRoute() != page) {
                            m_walk.closeWindows();
                            back();
                            m_walk.settle();
                        }
                        break;
                    }
                }
                continue;
            }
            if (++clicks > kMostClicks) {
                m_walk.note(trail, u"the page still showed new buttons after %1 clicks"_s.arg(kMostClicks));
                return;
            }
            const QString place = placeOf(button, area());
            pressed.add(button, place);
            const QSet<QString> before = shownPlaces(area());
            pressOnPage(button, place, trail + u" > "_s + describe(button), area, back);
            for (const QString &gone : before - shownPlaces(area()))
                pressed.disabledBy(gone, place);
        }
        for (const QString &name : pressed.unpressed())
            m_walk.note(trail, u"the walk did not press %1, a button the page showed"_s.arg(name));
    }

    // One button of a page (at `place` in `area()`), pressed; what it brought up checked and left; the page shown
    // again when it led away.
    void pressOnPage(QWidget *button, const QString &place, const QString &step,
                     const std::function<QWidget *()> &area, const std::function<void()> &back)
    {
        const Route before = router().currentRoute();
        const std::optional<Date> dayBefore = router().filterDate();
        const QList<QWidget *> windowsBefore = shownWindows();
        const QUuid questionBefore = shownQuestionID();
        const int editsBefore = m_editCount;
        const QPointer<QWidget> pressed = button;
        // The choice of the set of exclusive choices `button` is one of (a filter's chips) chosen before the press.
        QPointer<QAbstractButton> chosenBefore;
        if (const auto *choice = qobject_cast<const QAbstractButton *>(button);
            choice && choice->isCheckable() && choice->autoExclusive() && choice->parentWidget()) {
            for (QAbstractButton *sibling : choice->parentWidget()->findChildren<QAbstractButton *>(Qt::FindDirectChildrenOnly)) {
                if (sibling != choice && sibling->isCheckable() && sibling->autoExclusive() && sibling->isChecked())
                    chosenBefore = sibling;
            }
        }
        // Asked before the press, which may delete it.
        const bool card = !qobject_cast<QAbstractButton *>(button);
        const bool changed = pressControl(button, step);
        const bool question = !shownQuestionID().isNull() && shownQuestionID() != questionBefore;
        // A filter the press chose is put back as the walk found it once its screen is visited (below): what it
        // hides (the cards of recordings without to-dos) would otherwise stay out of the walk's reach.
        const auto putChoiceBack = qScopeGuard([this, chosenBefore, step] {
            if (chosenBefore && chosenBefore->isVisible() && chosenBefore->isEnabled() && !chosenBefore->isChecked())
                pressControl(chosenBefore, step + u" > "_s + describe(chosenBefore) + u" again"_s);
        });
        if (somethingOpened(before)) {
            // What a click opens is visited at each size, as the pages themselves are; a sheet it opens has its own
            // buttons walked.
            visitEachSize(step);
            // Guarded: a sheet's walk may close or delete another.
            QList<QPointer<QWidget>> sheets;
            for (QWidget *sheet : shownWindows()) {
                if (!windowsBefore.contains(sheet) && hasOwnButtons(sheet))
                    sheets.append(sheet);
            }
            // A sheet a click closed is opened again by this button, from the page as it was: the page is shown
            // again first when the click led away from it or took the button out of sight.
            const QString path = pressed ? placeOf(pressed, area(), false) : QString();
            const auto reopen = [this, &area, &back, before, place, path, step, pressed](const QMetaObject *kind) {
                m_walk.closeWindows();
                // By the widget while it lives (a choice in its sheet may have renamed it: "Filter by date" becomes
                // "Pick another day"), else by its place, with its name or, renamed and built anew, without.
                const auto opener = [&]() -> QWidget * {
                    if (pressed && pageButtons(area()).contains(pressed.data()))
                        return pressed.data();
                    QWidget *found = placed(area(), place);
                    return found ? found : placed(area(), path, false);
                };
                if (router().currentRoute() != before || !opener()) {
                    back();
                    m_walk.settle();
                }
                return pressAgain(opener(), step, kind);
            };
            // A sheet a card or row opens is one a button of the page opens too (the timetable's editor, from Edit
            // Timetable and from each class's row; an event's, from New Event): it is visited at each size, and its
            // buttons are walked from the button.
            for (const QPointer<QWidget> &sheet : std::as_const(sheets)) {
                if (!sheet || !test::isShownWindow(sheet))
                    continue;
                if (!card)
                    everySheetButton(sheet, step, reopen);
            }
            // A day the calendar's walk picked stays chosen, on this page and the others, and a day with no
            // recordings hides the page's cards: the day is cleared as the user clears it, by the date button's
            // clear button, and the page is shown again as the walk found it.
            if (router().filterDate() != dayBefore) {
                m_walk.closeWindows();
                clearDay(area(), step);
                back();
                m_walk.settle();
            }
        } else if (changed) {
            // The page changed in place (a panel opened, a filter chosen, a switch turned, a form shown): that is a
            // screen of its own.
            visitEachSize(step);
        }
        if (question)
            cancelQuestion(step);
        else if (changed)
            putBack(pressed, step, editsBefore);
        m_walk.closeWindows();
        // The page shown again builds its cards on the turns after it shows: the walk looks for its next control
        // once they are there.
        if (router().currentRoute() != before) {
            back();
            m_walk.settleAtRest();
        }
    }

    // The day chosen in the date filter on `page`, cleared by its clear button, and the page as that left it
    // visited; a date button that shows no clear button with a day chosen is a finding.
    void clearDay(QWidget *page, const QString &trail)
    {
        if (!page)
            return;
        for (ToolbarDateButton *date : page->findChildren<ToolbarDateButton *>()) {
            if (!date->isVisible() || !date->filterDate())
                continue;
            StyledButton *clear = date->clearButton();
            if (!clear || !clear->isVisible()) {
                m_walk.note(trail, u"a day is chosen and its date button shows no clear button"_s);
                return;
            }
            const QString step = trail + u" > "_s + describe(clear);
            pressControl(clear, step);
            visitEachSize(step);
            return;
        }
    }

    // The question in front answered by its cancel button, as the user backs out of it (a notice by its one
    // button): the question goes, and nothing it asked about happens.
    void cancelQuestion(const QString &step)
    {
        DialogHost *host = shownQuestion();
        if (!host)
            return;
        const DialogModel question = *host->shownModel();
        const DialogAction *answer = question.actions.size() == 1 ? &question.actions.first() : nullptr;
        for (const DialogAction &action : question.actions) {
            if (action.kind == DialogAction::Kind::cancel)
                answer = &action;
        }
        if (!answer) {
            m_walk.note(step, u"the question \"%1\" has no way to cancel it"_s.arg(question.title));
            DialogCenter::shared().dismiss();
            return;
        }
        QAbstractButton *button = nullptr;
        for (QAbstractButton *shown : host->card()->findChildren<QAbstractButton *>()) {
            if (shown->isVisible() && shown->text() == answer->title)
                button = shown;
        }
        if (!button) {
            m_walk.note(step, u"the question's \"%1\" is not on screen"_s.arg(answer->title));
            DialogCenter::shared().dismiss();
            return;
        }
        pressControl(button, step + u" > "_s + describe(button));
        if (shownQuestionID() == question.id) {
            m_walk.note(step, u"the question stayed after its \"%1\""_s.arg(answer->title));
            DialogCenter::shared().dismiss();
        }
        m_walk.settleAtRest();
    }

    // A button that deletes, removes or restores and acted at once, with no question, is put back so later screens
    // show what the walk seeded: a change to the library by the Undo of the toast it showed (a restore out of the
    // bin), a switch by switching it back. One that changed the library and offers no Undo is a finding.
    void putBack(const QPointer<QWidget> &button, const QString &step, int editsBefore)
    {
        if (!button || !endsSomething(button))
            return;
        if (m_editCount == editsBefore) {
            if (const auto *toggle = qobject_cast<const QAbstractButton *>(button.data()); toggle && toggle->isCheckable())
                pressControl(button, step + u" > again"_s);
            return;
        }
        SnackbarToast *toast = nullptr;
        for (SnackbarToast *shown : m_walk.window()->findChildren<SnackbarToast *>())
            toast = shown->isVisible() && shown->undoButton() && shown->undoButton()->isVisible() ? shown : toast;
        if (!toast) {
            m_walk.note(step, u"changed the library at once, with no question and no Undo"_s);
            return;
        }
        pressControl(toast->undoButton(), step + u" > Undo"_s);
        m_walk.settleAtRest();
    }

    // A window whose buttons the walk clicks: not a menu (its entries are the menu walk's) nor a file dialog (Qt's).
    static bool hasOwnButtons(const QWidget *window)
    {
        return !qobject_cast<const QMenu *>(window) && !qobject_cast<const QFileDialog *>(window);
    }

    // The windows shown now, the main window among them.
    static QList<QWidget *> shownWindows()
    {
        QList<QWidget *> shown;
        for (QWidget *top : QApplication::topLevelWidgets()) {
            if (test::isShownWindow(top))
                shown.append(top);
        }
        return shown;
    }

    // Where the controls `area` shows now sit, with their names (as a page's walk knows them).
    QSet<QString> shownPlaces(QWidget *area) const
    {
        QSet<QString> places;
        for (const QWidget *shown : pageButtons(area))
            places.insert(placeOf(shown, area));
        return places;
    }

    // The buttons shown in `area` that are turned off (outside a question, which is answered as a whole).
    static QList<QWidget *> shownOff(QWidget *area)
    {
        QList<QWidget *> off;
        for (QWidget *button : area->findChildren<QWidget *>()) {
            if (button->isVisible() && !button->isEnabled() && !onQuestion(button) && takesClicks(button))
                off.append(button);
        }
        return off;
    }

    // Where `buttons` sit in `area`, by their paths alone (see placeOf).
    static QSet<QString> placesOf(const QList<QWidget *> &buttons, const QWidget *area)
    {
        QSet<QString> places;
        for (const QWidget *button : buttons)
            places.insert(placeOf(button, area, false));
        return places;
    }

    // The button at `place` in `area` as the walk finds buttons there, or null.
    QWidget *placed(QWidget *area, const QString &place, bool named = true) const
    {
        for (QWidget *shown : pageButtons(area)) {
            if (placeOf(shown, area, named) == place)
                return shown;
        }
        return nullptr;
    }

    // `button` pressed again to open its sheet again; the sheet it opened (one of `kind` when it opened several),
    // or null.
    QWidget *pressAgain(QWidget *button, const QString &step, const QMetaObject *kind)
    {
        if (!button)
            return nullptr;
        const QList<QWidget *> before = shownWindows();
        pressControl(button, step + u" again"_s);
        QWidget *opened = nullptr;
        for (QWidget *window : shownWindows()) {
            if (!before.contains(window) && hasOwnButtons(window) && (!opened || window->metaObject() == kind))
                opened = window;
        }
        return opened;
    }

    // Opens a sheet again, as it first opened, and returns it (null when it did not open); it is handed the kind
    // of sheet it opened before.
    using Reopen = std::function<QWidget *(const QMetaObject *kind)>;

    // Every button of a sheet a page's button opened, each pressed once by its identity, in the order the sheet
    // shows them, those a click brought into sight included, and then those of each other tab of its switches, the
    // tab chosen by a click: the sheet as a click changed it is visited, and what a click opens over the sheet (a
    // menu, a dialog, a question, another window) is visited at each size, has its own buttons walked so too (up to
    // sheets three deep) and is closed (a question by its cancel button), the sheet left as the click left it. A
    // sheet a click closed before the rest were pressed is opened again by `reopen`, and one whose buttons a click
    // took out of sight is opened again with the button that first brought them pressed again. A button the sheet
    // showed that the walk could not press is a finding.
    void everySheetButton(QWidget *shown, const QString &trail, const Reopen &reopen, int depth = 1)
    {
        constexpr int kDeepest = 3;
        QPointer<QWidget> sheet = shown;
        const QMetaObject *kind = shown->metaObject();
        Pressed pressed(false);
        int clicks = 0;
        // Whether a button was pressed since the sheet last opened: a sheet that closes again with none pressed
        // is not opened once more.
        bool pressedSinceOpen = false;
        // The segments of the sheet's switches shown so far (its tabs), by the switch's place and the index.
        QSet<QString> segmentsShown;
        for (;;) {
            const bool open = sheet && test::isShownWindow(sheet);
            if (open)
                noteSegments(sheet, segmentsShown);
            QWidget *button = open ? pressed.next(pageButtons(sheet), sheet) : nullptr;
            if (!button) {
                if (pressed.unpressed().isEmpty() && !(open && nextSegment(sheet, segmentsShown, trail)))
                    break;
                if (pressed.unpressed().isEmpty()) {
                    pressed.shownAgain(QString());
                    continue;
                }
                // The sheet closed before the rest were pressed: the same sheet, opened again, shows them. A click
                // took them out of sight with the sheet still open (another of its pages, a form closed): the
                // sheet opened anew, and the button that first brought them pressed again, may show them again.
                // A press turned them off (a folder chosen whole, its rows with it): that press again, as the
                // user takes the choice back, turns them on.
                if (open) {
                    if (const std::optional<QString> by = pressed.disablerToTry(placesOf(shownOff(sheet), sheet))) {
                        if (QWidget *again = placed(sheet, *by, false); again && again->isEnabled()) {
                            const QString step = trail + u" > "_s + describe(again) + u" again"_s;
                            if (pressControl(again, step) && sheet && test::isShownWindow(sheet))
                                m_walk.visit(step);
                            pressed.shownAgain(*by);
                        }
                        continue;
                    }
                    // Every button of this tab pressed: the next tab of the sheet, and its buttons.
                    if (nextSegment(sheet, segmentsShown, trail)) {
                        pressed.shownAgain(QString());
                        continue;
                    }
                }
                std::optional<QString> opener;
                if (open) {
                    opener = pressed.openerToTry();
                    if (!opener)
                        break;
                    test::dismissWindow(sheet);
                    m_walk.settle();
                } else if (!pressedSinceOpen) {
                    break;
                }
                sheet = reopen(kind);
                pressedSinceOpen = false;
                if (!sheet)
                    break;
                m_walk.settleAtRest();
                QWidget *again = opener && !opener->isEmpty() ? placed(sheet, *opener, false) : nullptr;
                if (again)
                    pressControl(again, trail + u" > "_s + describe(again) + u" again"_s);
                pressed.shownAgain(again ? *opener : QString());
                continue;
            }
            if (++clicks > kMostClicks) {
                m_walk.note(trail, u"the sheet still showed new buttons after %1 clicks"_s.arg(kMostClicks));
                return;
            }
            const QString place = placeOf(button, sheet, false);
            pressed.add(button, place);
            pressedSinceOpen = true;
            const QString step = trail + u" > "_s + describe(button);
            const QList<QWidget *> windowsBefore = shownWindows();
            const QUuid questionBefore = shownQuestionID();
            const int editsBefore = m_editCount;
            const QPointer<QWidget> pressedNow = button;
            const QSet<QString> onBefore = placesOf(pageButtons(sheet), sheet);
            const bool changed = pressControl(button, step);
            if (sheet && test::isShownWindow(sheet)) {
                for (const QString &off : placesOf(shownOff(sheet), sheet)) {
                    if (onBefore.contains(off))
                        pressed.disabledBy(off, place);
                }
            }
            // Guarded: a sheet walked below may close or delete another.
            QList<QPointer<QWidget>> opened;
            for (QWidget *window : shownWindows()) {
                if (!windowsBefore.contains(window))
                    opened.append(window);
            }
            const bool question = !shownQuestionID().isNull() && shownQuestionID() != questionBefore;
            if (opened.isEmpty() && !question) {
                // The sheet itself changed (another of its pages, a form opened in it): that is a screen too.
                if (changed && sheet && test::isShownWindow(sheet))
                    m_walk.visit(step);
                if (changed)
                    putBack(pressedNow, step, editsBefore);
                continue;
            }
            visitEachSize(step);
            // A sheet opened over this one, closed by a click, is opened again by the same button of this sheet.
            const Reopen reopenOver = [this, sheet, place, step, windowsBefore](const QMetaObject *over) -> QWidget * {
                for (QWidget *window : shownWindows()) {
                    if (!windowsBefore.contains(window))
                        test::dismissWindow(window);
                }
                m_walk.settle();
                if (!sheet || !test::isShownWindow(sheet))
                    return nullptr;
                return pressAgain(placed(sheet, place, false), step, over);
            };
            for (const QPointer<QWidget> &window : std::as_const(opened)) {
                if (!window || !test::isShownWindow(window) || !hasOwnButtons(window))
                    continue;
                if (depth < kDeepest)
                    everySheetButton(window, step, reopenOver, depth + 1);
                else if (!pageButtons(window).isEmpty())
                    m_walk.note(step, u"opened %1 over sheets %2 deep, and the walk did not press its buttons"_s
                                          .arg(test::describeWidget(window))
                                          .arg(kDeepest));
            }
            if (question)
                cancelQuestion(step);
            for (const QPointer<QWidget> &window : std::as_const(opened)) {
                if (window && test::isShownWindow(window))
                    test::dismissWindow(window);
            }
            // At rest before the next button: a question still fading out when the next click brings up the same
            // one (the photo's button and its row's Change ask the same) leaves the screen as it was before the click.
            m_walk.settleAtRest();
        }
        for (const QString &name : pressed.unpressed())
            m_walk.note(trail, u"the walk did not press %1, a button the sheet showed"_s.arg(name));
    }

    // The segments each switch of `sheet` shows chosen now, added to `shown`.
    static void noteSegments(QWidget *sheet, QSet<QString> &shown)
    {
        for (const LiveSegmented *segments : sheet->findChildren<LiveSegmented *>()) {
            if (segments->isVisible())
                shown.insert(pathOf(segments, sheet) + u'#' + QString::number(segments->selection()));
        }
    }

    // A segment of a switch in `sheet` (a tab of it) not shown yet, clicked as any control is and the sheet visited
    // as it then shows; false when every segment has been shown.
    bool nextSegment(QWidget *sheet, QSet<QString> &shown, const QString &trail)
    {
        for (LiveSegmented *segments : sheet->findChildren<LiveSegmented *>()) {
            if (!segments->isVisible() || !segments->isEnabled())
                continue;
            for (int index = 0; index < segments->items().size(); ++index) {
                const QString key = pathOf(segments, sheet) + u'#' + QString::number(index);
                if (shown.contains(key))
                    continue;
                shown.insert(key);
                const QString step = trail + u" > "_s + segments->items().at(index);
                const QPointer<QWidget> alive = sheet;
                m_walk.clickAt(segments, segments->segmentRect(index).center().toPoint(), step);
                if (alive && test::isShownWindow(alive))
                    m_walk.visit(step);
                return true;
            }
        }
        return false;
    }

    // Each segment of each switch on the page (the upload's ways in, the study modes), clicked as any control is
    // (a click that changes nothing is a finding) and visited; the segment shown already is only looked at.
    void everySegment(QWidget *area, const QString &trail)
    {
        if (!area)
            return;
        for (LiveSegmented *segments : area->findChildren<LiveSegmented *>()) {
            if (!segments->isVisible())
                continue;
            const QPointer<LiveSegmented> alive = segments;
            for (int index = 0; alive && index < segments->items().size(); ++index) {
                const QString step = trail + u" > "_s + segments->items().at(index);
                if (segments->selection() != index)
                    m_walk.clickAt(segments, segments->segmentRect(index).center().toPoint(), step);
                if (alive)
                    visitEachSize(step);
            }
        }
    }

private:
    WalkWindow &m_walk;
    // What the library heard since the walk began: a click that took something away at once changed it.
    QObject m_edits;
    int m_editCount = 0;

};

} // namespace pelko::tst_walk_pages_detail

class WalkPagesTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void everyPage_data()
    {
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<int>("look");
        for (const bool signedIn : {true, false}) {
            const QList<pelko::test::Look> looks = pelko::test::Look::all();
            for (int look = 0; look < looks.size(); ++look)
                QTest::newRow(qPrintable((signedIn ? u"signed in, "_s : u"guest, "_s) + looks.at(look).name()))
                    << signedIn << look;
        }
    }

    void everyPage()
    {
        using namespace pelko;
        using namespace pelko::test;
        using namespace pelko::tst_walk_pages_detail;
        QFETCH(bool, signedIn);
        QFETCH(int, look);
        WalkWindow walk(signedIn ? WalkAccount::signedIn : WalkAccount::guest, Look::all().at(look));
        const Seeded seeded = seed(walk.library());
        QVERIFY(!QTest::currentTestFailed());
        const ReviewSet set = studySet();
        walk.start([&set](PelkoApp &app) { app.review().upsertSet(set); });
        QVERIFY(!QTest::currentTestFailed());
        // Once the window has loaded the account's timetable (none); a guest keeps none.
        if (signedIn) {
            QVERIFY(TimetableStore::shared().userID().has_value());
            TimetableStore::shared().save(test::walkTimetable());
            QVERIFY(TimetableStore::shared().timetable().has_value());
        }
        PagesWalk pages(walk);
        QVERIFY(pages.sidebar());
        const auto page = [&pages] { return pages.root() ? pages.root()->page() : nullptr; };
        // A page shown again as the walk found it: at its route, with no day chosen in the date filter.
        const auto backTo = [&pages](const Route &route) {
            return [&pages, route] {
                pages.router().navigate(route);
                pages.router().setFilterDate(std::nullopt);
            };
        };

        pages.visitEachSize(u"start"_s);

        // The sidebar's rows and the pages they open, each page's buttons one click deep.
        pages.sidebarRow(pages.sidebar()->homeRow(), u"sidebar > Home"_s);
        pages.everyButton(page, u"Home"_s, backTo(Route::today()));
        pages.sidebarRow(pages.sidebar()->libraryRow(), u"sidebar > Library"_s);
        pages.everyButton(page, u"Library"_s, backTo(Route::home()));
        pages.sidebarRow(pages.sidebar()->eventsRow(), u"sidebar > Events"_s);
        pages.everyButton(page, u"Events"_s, backTo(Route::events()));

        // The course folder, opened, and the recording filed in it.
        pages.sidebar()->flush();
        // Open unless a press on the pages before opened it already (a course's card opens its folder).
        if (StyledButton *chevron = pages.sidebar()->folderChevron(seeded.folder);
            chevron && !pages.sidebar()->expandedIDs().contains(seeded.folder))
            walk.click(chevron, u"sidebar > Physics > expand"_s);
        pages.sidebar()->flush();
        pages.sidebarRow(pages.sidebar()->folderRow(seeded.folder), u"sidebar > Physics"_s);
        pages.sidebar()->flush();
        pages.sidebarRow(pages.sidebar()->recordingRow(seeded.filed), u"sidebar > Physics > Optics lecture"_s);

        // A recording's page: every tab by its button, then the page's buttons.
        if (auto *detail = page() ? page()->findChild<ProjectDetailView *>() : nullptr) {
            for (const ProjectDetailView::Tab tab : ProjectDetailView::kAllTabs) {
                const QString trail = u"Optics lecture > tab "_s + ProjectDetailView::tabRaw(tab);
                auto *button = detail->findChild<QAbstractButton *>(ProjectDetailView::tabRaw(tab));
                if (!button || !button->isVisible()) {
                    walk.note(trail, u"no visible tab button"_s);
                    continue;
                }
                // The tab shown already is only looked at: a click on it changes nothing.
                if (detail->tab() != tab)
                    walk.click(button, trail);
                pages.visitEachSize(trail);
            }
        } else {
            walk.note(u"sidebar > Physics > Optics lecture"_s, u"the recording's page did not open"_s);
        }
        pages.everyButton(page, u"Optics lecture"_s, backTo(Route::detail(seeded.filed)));

        // The toolbar: each of its buttons, from the recording's page.
        const auto toolbar = [&pages] { return pages.root() ? pages.root()->toolbarOverlay() : nullptr; };
        pages.everyButton(toolbar, u"toolbar"_s, backTo(Route::detail(seeded.filed)));
        if (QAbstractButton *toggle = pages.root()->sidebarToggleButton()) {
            walk.click(toggle, u"toolbar > sidebar toggle"_s);
            pages.visitEachSize(u"toolbar > sidebar toggle"_s);
            walk.click(pages.root()->sidebarToggleButton(), u"toolbar > sidebar toggle again"_s);
        }

        // The upload page and its ways in.
        pages.router().navigate(Route::upload());
        walk.settle();
        pages.visitEachSize(u"Upload"_s);
        pages.everySegment(page(), u"Upload"_s);
        pages.everyButton(page, u"Upload"_s, backTo(Route::upload()));

        // The review page, the set's card and its study modes; the set is looked for before the page's buttons
        // are walked, since a course chip clicked there stays chosen and hides a set of no course.
        pages.sidebarRow(pages.sidebar()->reviewRow(), u"sidebar > Review"_s);
        {
            ReviewSetCardView *card = nullptr;
            for (ReviewSetCardView *shown : page() ? page()->findChildren<ReviewSetCardView *>() : QList<ReviewSetCardView *>())
                card = shown->isVisible() ? shown : card;
            if (card) {
                walk.clickWidget(card, u"Review > Membranes"_s);
                pages.visitEachSize(u"Review > Membranes"_s);
                pages.everySegment(page(), u"Review > Membranes"_s);
            } else {
                walk.note(u"Review"_s, u"no card of the review set"_s);
            }
        }
        pages.router().navigate(Route::review());
        walk.settle();
        pages.everyButton(page, u"Review"_s, backTo(Route::review()));

        // The settings and the bin, from the account menu.
        if (pages.accountMenuRow(&AccountMenuCard::settingsRow, u"account menu > Settings"_s)) {
            pages.visitEachSize(u"Settings"_s);
            pages.everyButton(page, u"Settings"_s, backTo(Route::settings()));
        }
        if (pages.accountMenuRow(&AccountMenuCard::binRow, u"account menu > Bin"_s)) {
            pages.visitEachSize(u"Bin"_s);
            pages.everyButton(page, u"Bin"_s, backTo(Route::trash()));
        }
        walk.verifyClean();
    }
};

PELKO_TEST(WalkPagesTest)
#include "tst_walk_pages.moc"
