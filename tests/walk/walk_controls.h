#pragma once
// What the walks press and how they know it: which widgets a user clicks (buttons, and the cards, rows and chips that
// take clicks), how a control is known among its like while its page or sheet is built again, which of them end
// something (their question is checked and cancelled) and which the walk leaves alone; and the walk of a sheet
// (a dialog, a card or another window a click or a menu's entry opened): every control a user can click in it
// pressed once, the sheets it opens over itself walked so too, and each control it showed and the walk did not
// press reported. Each kind of sheet is walked once in a window's walk, on its own count of clicks; a sheet of a
// kind already walked that opens again is only visited.
#include "app/main_window.h"
#include "core/dialog_center.h"
#include "core/dialog_model.h"
#include "core/settings.h"
#include "library/library_store.h"
#include "model/appearance_mode.h"
#include "model/color_theme.h"
#include "support/screen_check.h"
#include "ui/kit/dialog_host.h"
#include "ui/kit/sheet_dialog.h"
#include "ui/kit/snackbar_host.h"
#include "ui/kit/theme_store.h"
#include "ui/live/live_segmented.h"
#include "ui/onboarding/permission_primer_card.h"
#include "ui/onboarding/permission_primer_host.h"
#include "ui/sidebar/support/sidebar_row_button.h"
#include "walk/walk_window.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QApplication>
#include <QFileDialog>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScopeGuard>
#include <QSet>
#include <QTextEdit>
#include <QUuid>
#include <algorithm>
#include <functional>
#include <optional>

namespace pelko::test::walk_controls {

using namespace Qt::StringLiterals;

// What a control shows as its label: a button's text; a card or row shows none of its own.
inline QString textOf(const QWidget *control)
{
    const auto *button = qobject_cast<const QAbstractButton *>(control);
    return button ? button->text() : QString();
}

// The name a screen reader reads for `control` (a row may give it through its accessible element alone).
inline QString accessibleNameOf(const QWidget *control)
{
    QAccessibleInterface *element = QAccessible::queryAccessibleInterface(const_cast<QWidget *>(control));
    return element ? element->text(QAccessible::Name) : control->accessibleName();
}

// What a control is known by among its like: what it shows and the names it was given, not the name its element
// makes of what it shows now (a class's row says its times, which a press on its sheet changes).
inline QString identityOf(const QWidget *button)
{
    for (const QString &name : {textOf(button), button->accessibleName(), button->toolTip(), button->objectName()}) {
        if (!name.trimmed().isEmpty())
            return u"\"%1\""_s.arg(name.simplified());
    }
    return QString::fromLatin1(button->metaObject()->className());
}

inline QString describe(const QWidget *button)
{
    for (const QString &name : {textOf(button), accessibleNameOf(button), button->toolTip(), button->objectName()}) {
        if (!name.trimmed().isEmpty())
            return u"\"%1\""_s.arg(name.simplified());
    }
    return QString::fromLatin1(button->metaObject()->className());
}

// Buttons whose click ends something or takes it away (delete, remove, empty, erase, restore, sign out): the walk
// presses them too, checks the question or sheet they bring up and cancels it; one that acts at once is put back.
inline bool endsSomething(const QWidget *button)
{
    static const QStringList words{u"delete"_s, u"删除"_s, u"sign out"_s, u"退出"_s, u"remove"_s, u"移除"_s,
                                   u"empty"_s,  u"清空"_s, u"erase"_s,    u"抹掉"_s, u"restore"_s, u"恢复"_s,
                                   u"log out"_s, u"不用这"_s};
    const QString names = (textOf(button) + u' ' + button->accessibleName() + u' ' + button->objectName()).toLower();
    return std::any_of(words.begin(), words.end(), [&names](const QString &word) { return names.contains(word); });
}

// The one button the walk leaves alone: Quit would end the walk's own program.
inline bool quits(const QWidget *button)
{
    const QString names = (textOf(button) + u' ' + button->accessibleName() + u' ' + button->objectName()).toLower();
    return names.contains(u"quit"_s) || names.contains(u"退出 pelko"_s);
}

// Buttons that close what they sit in (a sheet, a panel, the sidebar): pressed after the others beside them.
inline bool closes(const QWidget *button)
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
inline QString pathOf(const QWidget *control, const QWidget *area)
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
inline QString placeOf(const QWidget *button, const QWidget *area, bool named = true)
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
inline bool takesClicks(const QWidget *widget)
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
inline DialogHost *shownQuestion()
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

inline QUuid shownQuestionID()
{
    const DialogHost *host = shownQuestion();
    return host ? host->shownModel()->id : QUuid();
}

// A button of a dialog card: the question is answered as a whole (checked, then cancelled), not walked.
inline bool onQuestion(const QWidget *button)
{
    for (const QWidget *widget = button; widget; widget = widget->parentWidget()) {
        if (qobject_cast<const DialogHost *>(widget))
            return true;
    }
    return false;
}

// A walk that presses controls in the window `walk` shows, and walks the sheets they open.
class SheetWalk
{
public:
    explicit SheetWalk(WalkWindow &walk) : m_walk(walk)
    {
        LibraryStore *store = &walk.library();
        QObject::connect(store, &LibraryStore::contentsChanged, &m_edits, [this] { ++m_editCount; });
        QObject::connect(store, &LibraryStore::recordEdited, &m_edits, [this] { ++m_editCount; });
    }

    WalkWindow &walk() const { return m_walk; }

    // A permission's primer a press brought up over the main window (a reminder set in a sheet asks for
    // notifications) answered as a user not ready to decide answers it, by Not Now: it would cover the window for
    // the walk's next click. A primer whose Not Now does not take it away is a finding.
    void answerPrimer(const QString &step)
    {
        MainWindow *main = m_walk.window();
        for (PermissionPrimerHost *host : main ? main->findChildren<PermissionPrimerHost *>() : QList<PermissionPrimerHost *>()) {
            PermissionPrimerCard *card = host->isVisible() ? host->card() : nullptr;
            if (!card || !card->notNowButton() || !card->notNowButton()->isVisible())
                continue;
            const QPointer<PermissionPrimerCard> shown = card;
            pressControl(card->notNowButton(), step + u" > "_s + describe(card->notNowButton()));
            m_walk.settleAtRest();
            if (shown && shown->isVisible())
                m_walk.note(step, u"the permission's primer stayed after its Not Now"_s);
        }
    }

    // More clicks than any sheet of the program has controls, counted for each sheet on its own: a sheet that
    // showed new ones for ever would not end.
    static constexpr int kMostSheetClicks = 150;

    // What kind of sheet `sheet` is: its class, the class of the page a sheet dialog shows, and its title.
    static QString kindOf(const QWidget *sheet)
    {
        QString kind = QString::fromLatin1(sheet->metaObject()->className());
        if (const auto *dialog = qobject_cast<const SheetDialog *>(sheet); dialog && dialog->content())
            kind += u'/' + QString::fromLatin1(dialog->content()->metaObject()->className());
        return kind + u' ' + sheet->windowTitle() + u' ' + sheet->accessibleName();
    }
    // Whether `sheet` is the first of its kind the walk met, to have its controls walked; noted as met.
    bool firstOfKind(const QWidget *sheet)
    {
        const QString kind = kindOf(sheet);
        if (m_walkedKinds.contains(kind))
            return false;
        m_walkedKinds.insert(kind);
        return true;
    }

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
    // show what the walk seeded: a change by the Undo of the toast it showed (a restore out of the bin, a timetable
    // deleted from its editor, which closes with it), a switch by switching it back. One that changed the library
    // and offers no Undo is a finding. `ends`: the button was one that ends something (asked before the press,
    // which may have taken it away with its sheet).
    void putBack(const QPointer<QWidget> &button, bool ends, const QString &step, int editsBefore)
    {
        if (!ends)
            return;
        SnackbarToast *toast = nullptr;
        for (SnackbarToast *shown : m_walk.window()->findChildren<SnackbarToast *>())
            toast = shown->isVisible() && shown->undoButton() && shown->undoButton()->isVisible() ? shown : toast;
        if (m_editCount == editsBefore) {
            if (const auto *toggle = qobject_cast<const QAbstractButton *>(button.data()); toggle && toggle->isCheckable()) {
                pressControl(button, step + u" > again"_s);
            } else if (toast) {
                // A change kept outside the library (the timetable has a store of its own).
                pressControl(toast->undoButton(), step + u" > Undo"_s);
                m_walk.settleAtRest();
            }
            return;
        }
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

    // Every button of a sheet a page's control or a menu's entry opened, each pressed once by its identity, in the order the sheet
    // shows them, those a click brought into sight included, and then those of each other tab of its switches, the
    // tab chosen by a click: the sheet as a click changed it is visited, and what a click opens over the sheet (a
    // menu, a dialog, a question, another window) is visited at each size, has its own buttons walked so too (up to
    // sheets three deep) and is closed (a question by its cancel button), the sheet left as the click left it. A
    // sheet a click closed before the rest were pressed is opened again by `reopen`, and one whose buttons a click
    // took out of sight is opened again with the button that first brought them pressed again. A button the sheet
    // showed that the walk could not press is a finding.
    void everySheetButton(QWidget *shown, const QString &trail, const Reopen &reopen, int depth = 1)
    {
        // A sheet whose choices take effect at once (the Appearance sheet's modes and colour themes) leaves the
        // window in the last one pressed: the look the walk runs in is put back after it, as the user who tried
        // them would choose it again, so the screens after are seen in the look the walk names.
        const QString modeBefore = Settings::standard().stringValue(AppearanceMode::kDefaultsKey).value_or(QString());
        const QString themeBefore = ThemeStore::shared().current().id;
        const auto lookBack = qScopeGuard([this, depth, modeBefore, themeBefore] {
            if (depth != 1)
                return;
            bool changed = false;
            if (Settings::standard().stringValue(AppearanceMode::kDefaultsKey).value_or(QString()) != modeBefore) {
                Settings::standard().setString(AppearanceMode::kDefaultsKey, modeBefore);
                changed = true;
            }
            if (ThemeStore::shared().current().id != themeBefore) {
                ThemeStore::shared().choose(ColorTheme::theme(QStringView(themeBefore)), true);
                changed = true;
            }
            if (changed)
                m_walk.settleAtRest();
        });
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
            if (++clicks > kMostSheetClicks) {
                m_walk.note(trail, u"the sheet still showed new buttons after %1 clicks"_s.arg(kMostSheetClicks));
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
            const bool ends = endsSomething(button);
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
                    putBack(pressedNow, ends, step, editsBefore);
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
                if (!window || !test::isShownWindow(window) || !hasOwnButtons(window) || !firstOfKind(window))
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

protected:
    WalkWindow &m_walk;
    // What the library heard since the walk began: a click that took something away at once changed it.
    QObject m_edits;
    int m_editCount = 0;
    // The kinds of sheet whose controls were walked (see kindOf()).
    QSet<QString> m_walkedKinds;
};

} // namespace pelko::test::walk_controls
