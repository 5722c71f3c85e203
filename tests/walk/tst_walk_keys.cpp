// The window walked by a keyboard user, by the keys alone, as the window system delivers them: each page is
// reached by Tab and Return on its sidebar row (or by its shortcut), Tab goes round it, and each button Tab reached
// there is reached again by Tab and pressed with Return. A text editor that keeps Tab is left by Ctrl+Tab or
// Escape, as its user leaves it; a widget no key takes the focus off is a keyboard trap. After each press the focus
// must be somewhere a keyboard user can go on from: on a control of the sheet, dialog or menu the press opened,
// else on a named control of the window, never on nothing, a nameless container or a control behind a card. What
// a press opens has its fields typed into (text, numbers, dates and times, each checked to keep what was typed once
// the window has settled, and once the keys have left the field for the next, where a form takes the value into
// what it keeps and shows that), and is then left with Escape: it closes, and the focus goes back to the button
// that opened it. It runs at each size the page walk visits.
#include "app/app_router.h"
#include "app/main_window.h"
#include "app/pelko_app.h"
#include "app/root_view.h"
#include "library/library_store.h"
#include "model/course_category.h"
#include "model/meeting_project.h"
#include "model/route.h"
#include "notices/whats_new_state.h"
#include "review/review_store.h"
#include "support/screen_check.h"
#include "support/test_registry.h"
#include "timetable/timetable_store.h"
#include "ui/notices/whats_new_flow.h"
#include "ui/sidebar/app_sidebar.h"
#include "ui/sidebar/support/sidebar_row_button.h"
#include "ui/timetable/timetable_class_card.h"
#include "ui/timetable/timetable_editor_sheet.h"
#include "ui/timetable/timetable_meeting_times.h"
#include "walk/walk_recordings.h"
#include "walk/walk_timetable.h"
#include "walk/walk_window.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QApplication>
#include <QDateTimeEdit>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollArea>
#include <QSpinBox>
#include <QTest>
#include <QTextEdit>
#include <algorithm>
#include <functional>

using namespace Qt::StringLiterals;

namespace pelko::tst_walk_keys_detail {

using test::WalkWindow;

// The tab of a page that is shown already: its element is a selected page tab.
bool shownTab(QAbstractButton *button)
{
    QAccessibleInterface *element = QAccessible::queryAccessibleInterface(button);
    return element && element->role() == QAccessible::PageTab && element->state().selected;
}

// Buttons whose press ends something for good or leaves the window (their questions are walked by their own tests):
// here they would change what every later screen of the walk shows.
bool endsSomething(const QAbstractButton *button)
{
    static const QStringList words{u"delete"_s, u"删除"_s, u"sign out"_s, u"退出"_s, u"remove"_s, u"移除"_s,
                                   u"empty"_s,  u"清空"_s, u"erase"_s,    u"抹掉"_s, u"restore"_s, u"恢复"_s,
                                   u"quit"_s,   u"log out"_s};
    const QString names = (button->text() + u' ' + button->accessibleName() + u' ' + button->objectName()).toLower();
    return std::any_of(words.begin(), words.end(), [&names](const QString &word) { return names.contains(word); });
}

QString describe(const QAbstractButton *button)
{
    for (const QString &name : {button->accessibleName(), button->text(), button->toolTip(), button->objectName()}) {
        if (!name.trimmed().isEmpty())
            return u"\"%1\""_s.arg(name.simplified());
    }
    return QString::fromLatin1(button->metaObject()->className());
}

// The windows shown now, the main window among them.
QList<QWidget *> shownWindows()
{
    QList<QWidget *> shown;
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (test::isShownWindow(top))
            shown.append(top);
    }
    return shown;
}

// A field a user types into: shown, enabled and not read-only (a spin box's own line is typed through the box).
bool isField(QWidget *widget)
{
    if (!widget->isVisible() || !widget->isEnabled() || qobject_cast<QFileDialog *>(widget->window()))
        return false;
    if (auto *line = qobject_cast<QLineEdit *>(widget))
        return !line->isReadOnly() && !qobject_cast<QAbstractSpinBox *>(line->parentWidget());
    if (auto *text = qobject_cast<QTextEdit *>(widget))
        return !text->isReadOnly();
    if (auto *plain = qobject_cast<QPlainTextEdit *>(widget))
        return !plain->isReadOnly();
    if (auto *spin = qobject_cast<QAbstractSpinBox *>(widget))
        return !spin->isReadOnly();
    return false;
}

// Whether every number of a date or time format is written with all its digits, so that typing only the digits
// fills each part in turn.
bool padded(const QString &format)
{
    for (const QString &part : {u"yyyy"_s, u"MM"_s, u"dd"_s, u"HH"_s, u"hh"_s, u"mm"_s, u"ss"_s}) {
        const QChar letter = part.front();
        if (format.count(letter) && format.count(letter) != part.size())
            return false;
    }
    return true;
}

class KeysWalk
{
public:
    explicit KeysWalk(WalkWindow &walk) : m_walk(walk) {}

    RootView *root() const { return m_walk.root(); }
    AppRouter &router() const { return m_walk.app().router(); }
    AppSidebar *sidebar() const { return root() ? root()->findChild<AppSidebar *>() : nullptr; }

    // Whether `widget` keeps Tab for its text: an editable text editor that is no Tab stop of its own chain. Its
    // user leaves it by Ctrl+Tab (or Escape) instead of typing a tab into the text.
    static bool keepsTab(const QWidget *widget)
    {
        const auto *text = qobject_cast<const QTextEdit *>(widget);
        const auto *plain = qobject_cast<const QPlainTextEdit *>(widget);
        return (text && !text->tabChangesFocus() && !text->isReadOnly())
               || (plain && !plain->tabChangesFocus() && !plain->isReadOnly());
    }

    // Whether the window of `widget` has another stop Tab could go on to.
    static bool hasOtherStop(QWidget *widget)
    {
        for (QWidget *next = widget->nextInFocusChain(); next && next != widget; next = next->nextInFocusChain()) {
            if ((next->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && next->isVisible() && next->isEnabled()
                && next->window() == widget->window())
                return true;
        }
        return false;
    }

    // One press of Tab as a user presses it on the focused widget, sent as the key: one that keeps Tab for its text
    // (or takes it for itself) is left as its user leaves it, by Ctrl+Tab and, when that does not move the focus, by
    // Escape. When none of those keys takes the focus off a widget while its window has other stops, the keys are
    // caught there for good: that is a finding under `trail`, and false.
    bool tab(QWidget *window, const QString &trail)
    {
        QWidget *focused = QApplication::focusWidget();
        // A widget of parts (a date's day, month and year) takes Tab for its next part until its last.
        for (int part = 0; part < 8 && (!focused || !keepsTab(focused)); ++part) {
            QTest::keyClick(focused ? focused : window, Qt::Key_Tab);
            QCoreApplication::processEvents();
            if (!focused || QApplication::focusWidget() != focused || !hasOtherStop(focused))
                return true;
        }
        const QPointer<QWidget> caught = focused;
        for (const auto &[key, modifiers] : {std::pair{Qt::Key_Tab, Qt::ControlModifier},
                                            std::pair{Qt::Key_Escape, Qt::NoModifier}}) {
            QTest::keyClick(focused, key, modifiers);
            QCoreApplication::processEvents();
            if (!caught || QApplication::focusWidget() != caught)
                return true;
        }
        m_walk.note(trail, u"keyboard trap: Tab, Ctrl+Tab and Escape all leave the focus on %1"_s.arg(
                               test::describeWidget(caught)));
        return false;
    }

    // Tab round `window` until the focus comes back to where it first went (at most `presses` times): the buttons
    // it reached inside `area`, in order.
    QList<QPointer<QAbstractButton>> tabStops(QWidget *window, QWidget *area, const QString &trail, int presses = 160)
    {
        QList<QPointer<QAbstractButton>> stops;
        if (!area)
            return stops;
        m_walk.activate(window);
        QWidget *first = nullptr;
        for (int i = 0; i < presses; ++i) {
            if (!tab(window, trail))
                break;
            QWidget *focused = QApplication::focusWidget();
            if (!focused)
                break;
            if (!first)
                first = focused;
            else if (focused == first)
                break;
            auto *button = qobject_cast<QAbstractButton *>(focused);
            if (button && area->isAncestorOf(button) && !stops.contains(button))
                stops.append(button);
        }
        return stops;
    }

    // Tab (the keys) until the focus is on `wanted`; false, with a finding under `trail`, when it never gets there.
    bool tabTo(QWidget *wanted, const QString &trail)
    {
        for (int i = 0; i < 160 && wanted && QApplication::focusWidget() != wanted; ++i) {
            if (!tab(wanted->window(), trail))
                return false;
        }
        if (!wanted || QApplication::focusWidget() != wanted) {
            m_walk.note(trail, u"Tab never reaches it"_s);
            return false;
        }
        return true;
    }

    // Tab until the focus is on `wanted`; then Return. False when Tab never gets there.
    bool tabAndReturn(QWidget *wanted, const QString &trail)
    {
        m_walk.activate(m_walk.window());
        if (!tabTo(wanted, trail))
            return false;
        m_walk.press(Qt::Key_Return, trail + u" > Return"_s);
        return true;
    }

    // A page by its sidebar row: Tab to the row and Return.
    bool openByRow(SidebarRowButton *shown, const QString &trail)
    {
        // The sidebar makes its rows again when the page changes.
        const QPointer<SidebarRowButton> row = shown;
        if (!row) {
            m_walk.note(trail, u"the sidebar has no such row"_s);
            return false;
        }
        if (row->isSelected()) {
            router().navigate(row == sidebar()->homeRow() ? Route::events() : Route::today());
            m_walk.settle();
        }
        if (!tabAndReturn(row, trail))
            return false;
        m_walk.settleAtRest();
        if (row && !row->isSelected())
            m_walk.note(trail, u"Return on the row did not open its page"_s);
        checkFocus(trail + u" > Return"_s, nullptr);
        m_walk.visit(trail);
        return true;
    }

    // The focus after `trail`'s action, judged against what stands in front.
    void checkFocus(const QString &trail, QWidget *front)
    {
        // An open popup takes the keys whatever widget of the window keeps the focus behind it: it says what it is,
        // and the keys stand on one of its controls (a menu is one itself).
        QWidget *popup = QApplication::activePopupWidget();
        QString fault = test::focusFault(popup ? popup : QApplication::focusWidget(), front);
        if (fault.isEmpty() && popup && !qobject_cast<QMenu *>(popup))
            fault = test::focusFault(popup->focusWidget() ? popup->focusWidget() : popup, popup);
        if (fault.isEmpty() && popup && !qobject_cast<QMenu *>(popup) && !popup->isAncestorOf(popup->focusWidget()))
            fault = u"the keys stand on %1 itself, on none of its controls"_s.arg(test::describeWidget(popup));
        if (!fault.isEmpty())
            m_walk.note(trail, u"focus: "_s + fault);
    }

    // Return on every button Tab reaches on the page `area()` finds; what a press opens is checked, typed into and
    // left with Escape; the page is shown again by `back` when a press led away from it.
    void returnOnEach(const std::function<QWidget *()> &area, const QString &trail, const std::function<void()> &back)
    {
        QWidget *window = m_walk.window();
        const QList<QPointer<QAbstractButton>> stops = tabStops(window, area(), trail);
        if (stops.isEmpty())
            m_walk.note(trail, u"Tab reaches no button of the page"_s);
        for (const QPointer<QAbstractButton> &button : stops) {
            // The chosen one of a set of exclusive choices (a filter chip, the tab shown) is passed over: Return
            // on it changes nothing, as Qt keeps it chosen.
            if (!button || !button->isVisible() || !button->isEnabled() || endsSomething(button)
                || qobject_cast<SidebarRowButton *>(button.data())
                || (button->isCheckable() && button->autoExclusive() && button->isChecked()) || shownTab(button))
                continue;
            const QString step = trail + u" > "_s + describe(button) + u" > Return"_s;
            m_walk.activate(window);
            // Reached by the keys, as the user reaches it: from wherever the last press left the focus.
            if (!tabTo(button, step))
                continue;
            const Route before = router().currentRoute();
            const QList<QWidget *> windowsBefore = shownWindows();
            m_walk.press(Qt::Key_Return, step);
            afterPress(button, step, windowsBefore);
            m_walk.closeWindows();
            if (router().currentRoute() != before) {
                back();
                m_walk.settle();
            }
        }
    }

    // What a press left in front: a menu, a dialog card, or a sheet or window it opened; none.
    QWidget *inFront(const QList<QWidget *> &windowsBefore) const
    {
        if (QWidget *popup = QApplication::activePopupWidget())
            return popup;
        if (QWidget *card = m_walk.dialogCard())
            return card;
        QWidget *opened = nullptr;
        for (QWidget *window : shownWindows()) {
            if (!windowsBefore.contains(window) && window != m_walk.window())
                opened = window;
        }
        return opened;
    }

    // After a press: what it opened holds the focus, has its fields typed into and is left with Escape; else the
    // focus stays where the keys can go on from.
    void afterPress(const QPointer<QAbstractButton> &opener, const QString &step, const QList<QWidget *> &windowsBefore)
    {
        QWidget *front = inFront(windowsBefore);
        if (!front) {
            checkFocus(step, nullptr);
            return;
        }
        if (front->isWindow() && !qobject_cast<QMenu *>(front))
            m_walk.activate(front);
        m_walk.visit(step);
        checkFocus(step, front);
        if (!qobject_cast<QMenu *>(front))
            typeInto(front, step);
        escapeFrom(front, opener, step);
    }

    // Escape on what stands in front: it closes, and the focus goes back to `opener`. A sheet that asks before it
    // lets go of what was typed shows its question; that question goes with Escape too, back to the sheet.
    void escapeFrom(QWidget *front, const QPointer<QAbstractButton> &opener, const QString &step)
    {
        const QPointer<QWidget> shown = front;
        const QString trail = step + u" > Escape"_s;
        if (shown->isWindow() && !qobject_cast<QMenu *>(shown.data()))
            m_walk.activate(shown);
        m_walk.press(Qt::Key_Escape, trail);
        m_walk.settleAtRest();
        QWidget *question = m_walk.dialogCard();
        if (shown && shown->isVisible() && question && question != shown) {
            m_walk.visit(trail + u" > question"_s);
            checkFocus(trail + u" > question"_s, question);
            m_walk.press(Qt::Key_Escape, trail + u" > question > Escape"_s);
            m_walk.settleAtRest();
            if (m_walk.dialogCard())
                m_walk.note(trail + u" > question > Escape"_s, u"Escape does not close the question"_s);
            else if (shown)
                checkFocus(trail + u" > question > Escape"_s, shown);
            m_walk.closeWindows();
            return;
        }
        if (shown && shown->isVisible()) {
            m_walk.note(trail, u"Escape does not close %1"_s.arg(test::describeWidget(shown)));
            m_walk.closeWindows();
            return;
        }
        if (opener && opener->isVisible()) {
            m_walk.activate(opener->window());
            if (QApplication::focusWidget() != opener)
                m_walk.note(trail, u"focus: the focus went to %1, not back to %2 that opened it"_s.arg(
                                       test::describeWidget(QApplication::focusWidget()), test::describeWidget(opener)));
        } else {
            m_walk.activate(m_walk.window());
            checkFocus(trail, nullptr);
        }
    }

    // Types into every field of `area` as a user does (a click into it, then the keys) and checks that the field
    // took what was typed and still holds it once the window has settled: a form that puts its own value back
    // over the typed one (or drops the keys) keeps the user from entering it.
    void typeInto(QWidget *area, const QString &trail)
    {
        openTimetableClass(area, trail);
        QList<QPointer<QWidget>> fields;
        for (QWidget *widget : area->findChildren<QWidget *>()) {
            if (isField(widget))
                fields.append(widget);
        }
        for (const QPointer<QWidget> &field : std::as_const(fields)) {
            if (!field || !isField(field))
                continue;
            if (auto *scroll = qobject_cast<QScrollArea *>(field->parentWidget() ? field->parentWidget()->parentWidget() : nullptr))
                scroll->ensureWidgetVisible(field);
            for (QWidget *parent = field->parentWidget(); parent; parent = parent->parentWidget()) {
                if (auto *scroll = qobject_cast<QScrollArea *>(parent))
                    scroll->ensureWidgetVisible(field);
            }
            typeOne(field, trail + u" > type into "_s + test::describeWidget(field));
            // A field's keys may have closed the sheet (Return) or opened another page: nothing more to type into.
            if (!area->isVisible())
                return;
        }
    }

    void typeOne(QWidget *field, const QString &trail)
    {
        const QPointer<QWidget> guard = field;
        const auto click = [&](const QPoint &at) {
            QTest::mouseClick(field, Qt::LeftButton, {}, at);
            m_walk.settle(0.1);
        };
        QString typed;
        std::function<bool()> took;
        std::function<QString()> shows;
        if (auto *line = qobject_cast<QLineEdit *>(field)) {
            click(line->rect().center());
            QTest::keyClick(line, Qt::Key_A, Qt::ControlModifier);
            typed = line->validator() || !line->inputMask().isEmpty() ? u"42"_s : u"Walk 42"_s;
            QTest::keyClicks(line, typed);
            took = [line, typed] { return line->text() == typed; };
            shows = [line] { return line->text(); };
        } else if (auto *text = qobject_cast<QTextEdit *>(field)) {
            click(text->viewport()->rect().center());
            QTest::keyClick(text, Qt::Key_End, Qt::ControlModifier);
            typed = u" walk note"_s;
            QTest::keyClicks(text->viewport(), typed);
            took = [text, typed] { return text->toPlainText().contains(typed); };
            shows = [text] { return text->toPlainText().right(40); };
        } else if (auto *plain = qobject_cast<QPlainTextEdit *>(field)) {
            click(plain->viewport()->rect().center());
            QTest::keyClick(plain, Qt::Key_End, Qt::ControlModifier);
            typed = u" walk note"_s;
            QTest::keyClicks(plain->viewport(), typed);
            took = [plain, typed] { return plain->toPlainText().contains(typed); };
            shows = [plain] { return plain->toPlainText().right(40); };
        } else if (auto *edit = qobject_cast<QDateTimeEdit *>(field)) {
            const bool hasDate = edit->displayedSections() & QDateTimeEdit::DateSections_Mask;
            const bool hasTime = edit->displayedSections() & QDateTimeEdit::TimeSections_Mask;
            QDateTime wanted = edit->dateTime();
            if (hasDate)
                wanted = wanted.addDays(edit->date().addDays(9) <= edit->maximumDate() ? 9 : -9);
            // Later by an hour and a quarter, as each time of a form is moved (an end stays after its start).
            if (hasTime)
                wanted.setTime(edit->time() < QTime(22, 0) ? edit->time().addSecs(75 * 60) : edit->time().addSecs(-75 * 60));
            const QString format = edit->displayFormat();
            typed = wanted.toString(format);
            if (padded(format))
                typed.removeIf([](QChar c) { return !c.isDigit(); });
            // A click on the first part, as a user clicks the hours or the year.
            click(QPoint(6, edit->height() / 2));
            // A character beyond ASCII (the 年 and 月 of a Chinese date) comes as the key that gives it, with its
            // text.
            for (const QChar character : std::as_const(typed)) {
                if (character.unicode() < 0x80)
                    QTest::keyClick(edit, char(character.unicode()));
                else
                    QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(character), Qt::NoModifier);
            }
            took = [edit, wanted, hasDate, hasTime] {
                return (!hasDate || edit->date() == wanted.date())
                       && (!hasTime || edit->time().toString(u"HH:mm"_s) == wanted.time().toString(u"HH:mm"_s));
            };
            shows = [edit] { return edit->text(); };
        } else if (auto *spin = qobject_cast<QSpinBox *>(field)) {
            click(spin->rect().center());
            QTest::keyClick(spin, Qt::Key_A, Qt::ControlModifier);
            const int value = spin->value() == spin->minimum() ? std::min(spin->maximum(), spin->minimum() + 1) : spin->minimum();
            typed = QString::number(value);
            QTest::keyClicks(spin, typed);
            took = [spin, value] { return spin->value() == value; };
            shows = [spin] { return spin->text(); };
        } else if (auto *real = qobject_cast<QDoubleSpinBox *>(field)) {
            click(real->rect().center());
            QTest::keyClick(real, Qt::Key_A, Qt::ControlModifier);
            const double value = real->value() == real->minimum() ? std::min(real->maximum(), real->minimum() + 1) : real->minimum();
            typed = QString::number(value);
            QTest::keyClicks(real, typed);
            took = [real, value] { return qFuzzyCompare(real->value() + 1, value + 1); };
            shows = [real] { return real->text(); };
        } else {
            return;
        }
        m_walk.settle(0.1);
        if (!guard)
            return;
        if (!took()) {
            m_walk.note(trail, u"typed \"%1\", the field shows \"%2\""_s.arg(typed, shows()));
            return;
        }
        // What the form does with it (its model, its checks) has had its turn: the typed value is still there.
        m_walk.settleAtRest();
        if (guard && guard->isVisible() && !took())
            m_walk.note(trail, u"typed \"%1\", the form put back \"%2\""_s.arg(typed, shows()));
        // Left by the keys, as the user goes on to the next field: the form takes the value into what it keeps
        // and shows that again, which is still what was typed.
        if (guard && guard->isVisible() && guard->hasFocus() && took() && tab(guard->window(), trail + u" > Tab"_s)) {
            m_walk.settleAtRest();
            if (guard && guard->isVisible() && !took())
                m_walk.note(trail + u" > Tab"_s, u"typed \"%1\", once the keys left the field it shows \"%2\""_s
                                                     .arg(typed, shows()));
        }
        if (guard && guard->isVisible())
            m_walk.visit(trail);
        checkTimetableModel(guard, trail);
    }

    // The timetable editor keeps a class's times behind its row: Return on the first class opens its card, whose
    // day and time fields are then typed into as well.
    void openTimetableClass(QWidget *area, const QString &trail)
    {
        auto *editor = area->findChild<TimetableEditorSheet *>();
        if (!editor && qobject_cast<TimetableEditorSheet *>(area))
            editor = static_cast<TimetableEditorSheet *>(area);
        if (!editor || editor->openCard() || editor->entries().isEmpty())
            return;
        QWidget *row = editor->entries().first();
        editor->scrollArea()->ensureWidgetVisible(row);
        QWidget *target = row->focusPolicy() & Qt::TabFocus ? row : row->findChild<QAbstractButton *>();
        if (!target) {
            m_walk.note(trail, u"the first class's row takes no keys"_s);
            return;
        }
        if (!tabTo(target, trail + u" > first class"_s))
            return;
        m_walk.press(Qt::Key_Return, trail + u" > first class > Return"_s);
        if (!m_walk.settleUntil([editor] { return editor->openCard() && !editor->listMoving(); }))
            m_walk.note(trail + u" > first class > Return"_s, u"the class's card did not open"_s);
    }

    // A class time typed in the timetable editor reaches its model.
    void checkTimetableModel(QWidget *field, const QString &trail)
    {
        auto *edit = qobject_cast<QTimeEdit *>(field);
        TimetableClassCard *card = nullptr;
        TimetableEditorSheet *editor = nullptr;
        for (QWidget *parent = field ? field->parentWidget() : nullptr; parent; parent = parent->parentWidget()) {
            card = card ? card : qobject_cast<TimetableClassCard *>(parent);
            editor = editor ? editor : qobject_cast<TimetableEditorSheet *>(parent);
        }
        if (!edit || !card || !editor)
            return;
        const QList<TimetableMeetingTimes::Row> &rows = card->meetingTimes()->rows();
        for (int position = 0; position < rows.size(); ++position) {
            if (rows[position].start != edit && rows[position].end != edit)
                continue;
            const auto slot = editor->model().slotAt(card->classID(), position);
            const qint64 minutes = edit->time().hour() * 60 + edit->time().minute();
            if (!slot || (rows[position].start == edit ? slot->start : slot->end) != minutes)
                m_walk.note(trail, u"the field shows %1, the timetable keeps another time"_s.arg(edit->text()));
        }
    }

private:
    WalkWindow &m_walk;
};

} // namespace pelko::tst_walk_keys_detail

class WalkKeysTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void returnAndEscape_data()
    {
        using pelko::test::Size;
        QTest::addColumn<int>("look");
        QTest::addColumn<int>("size");
        // The sizes the page walk visits, each in one language at least and both languages at the smallest, where
        // the most is folded away or moved.
        for (const auto &[look, size] : {std::pair{0, Size::smallest}, std::pair{3, Size::smallest},
                                         std::pair{2, Size::compact}, std::pair{1, Size::large}}) {
            const QString name = pelko::test::Look::all().at(look).name() + u", "_s + pelko::test::WalkWindow::sizeName(size);
            QTest::newRow(qPrintable(name)) << look << int(size);
        }
    }

    // Every page by keys, Return on every button Tab reaches there, what opens typed into and left with Escape.
    void returnAndEscape()
    {
        using namespace pelko;
        using namespace pelko::test;
        using namespace pelko::tst_walk_keys_detail;
        QFETCH(int, look);
        QFETCH(int, size);
        WalkWindow walk(WalkAccount::signedIn, Look::all().at(look));
        LibraryStore &store = walk.library();
        CourseCategory *folder = store.insert(std::make_unique<CourseCategory>(u"Physics"_s, 0));
        MeetingProject *filed = finishedRecording(store, u"Optics lecture"_s);
        filed->setCategoryID(folder->id());
        const QUuid recording = filed->id();
        finishedRecording(store, u"Release planning"_s);
        QVERIFY(store.save());
        walk.start();
        QVERIFY(!QTest::currentTestFailed());
        walk.resize(Size(size));
        QVERIFY(TimetableStore::shared().userID().has_value());
        TimetableStore::shared().save(walkTimetable());
        KeysWalk keys(walk);
        QVERIFY(keys.sidebar());
        const auto page = [&keys] { return keys.root() ? keys.root()->page() : nullptr; };
        const auto backTo = [&keys](const Route &route) { return [&keys, route] { keys.router().navigate(route); }; };

        if (keys.openByRow(keys.sidebar()->homeRow(), u"keys > Home"_s))
            keys.returnOnEach(page, u"Home"_s, backTo(Route::today()));
        if (keys.openByRow(keys.sidebar()->libraryRow(), u"keys > Library"_s))
            keys.returnOnEach(page, u"Library"_s, backTo(Route::home()));
        if (keys.openByRow(keys.sidebar()->eventsRow(), u"keys > Events"_s))
            keys.returnOnEach(page, u"Events"_s, backTo(Route::events()));
        if (keys.openByRow(keys.sidebar()->reviewRow(), u"keys > Review"_s))
            keys.returnOnEach(page, u"Review"_s, backTo(Route::review()));

        // The recording's page, by its row under the course folder the keys open.
        keys.sidebar()->flush();
        if (keys.openByRow(keys.sidebar()->folderRow(folder->id()), u"keys > Physics"_s)) {
            keys.sidebar()->flush();
            // A closed folder shows its recordings once its chevron is opened: Tab on to it and Return.
            if (!keys.sidebar()->recordingRow(recording)
                && keys.tabAndReturn(keys.sidebar()->folderChevron(folder->id()), u"keys > Physics > chevron"_s)) {
                walk.settleAtRest();
                keys.checkFocus(u"keys > Physics > chevron > Return"_s, nullptr);
                walk.visit(u"keys > Physics > chevron > Return"_s);
                keys.sidebar()->flush();
            }
            if (SidebarRowButton *row = keys.sidebar()->recordingRow(recording)) {
                if (keys.openByRow(row, u"keys > Optics lecture"_s))
                    keys.returnOnEach(page, u"Optics lecture"_s, backTo(Route::detail(recording)));
            } else {
                walk.note(u"keys > Physics"_s, u"the folder shows no row of its recording"_s);
            }
        }

        // The pages of the shortcuts.
        for (const auto &[key, route, name] : {std::tuple{Qt::Key_U, Route::upload(), u"Upload"_s},
                                               std::tuple{Qt::Key_Comma, Route::settings(), u"Settings"_s},
                                               std::tuple{Qt::Key_2, Route::workspace(), u"Recording page"_s}}) {
            walk.activate(walk.window());
            QTest::keyClick(walk.window(), key, Qt::ControlModifier);
            walk.settleAtRest();
            if (keys.router().currentRoute() != route) {
                walk.note(u"keys > "_s + name, u"the shortcut did not open the page"_s);
                continue;
            }
            walk.visit(u"keys > "_s + name);
            keys.returnOnEach(page, name, backTo(route));
        }
        walk.verifyClean();
    }

    // What's New over the window: Escape closes it, as its last page's button does, wherever in it the keys stand:
    // on the flow as it opens and on each control Tab reaches in it; the focus then goes on in the window.
    void escapeClosesWhatsNew()
    {
        using namespace pelko;
        test::WalkWindow walk(test::WalkAccount::signedIn, test::Look{});
        // Up as the window opens, as after an update, and then again over the open window.
        walk.start([](PelkoApp &) { WhatsNewState::shared().showPreview(); });
        QVERIFY(!QTest::currentTestFailed());
        for (int tabs = 0; tabs < 4; ++tabs) {
            const QString trail = u"whats new > Tab ×%1"_s.arg(tabs);
            walk.activate(walk.window());
            if (tabs > 0)
                WhatsNewState::shared().showPreview();
            walk.settleAtRest();
            auto *flow = walk.window()->findChild<WhatsNewFlow *>();
            QVERIFY(flow && flow->isVisible());
            for (int i = 0; i < tabs; ++i) {
                QWidget *focused = QApplication::focusWidget();
                QTest::keyClick(focused ? focused : walk.window(), Qt::Key_Tab);
                walk.settle(0.1);
            }
            walk.visit(trail);
            const QString fault = test::focusFault(QApplication::focusWidget(), flow);
            if (!fault.isEmpty())
                walk.note(trail, u"focus: "_s + fault);
            walk.press(Qt::Key_Escape, trail + u" > Escape"_s);
            walk.settleAtRest();
            if (WhatsNewState::shared().isShowing.value()) {
                walk.note(trail + u" > Escape"_s, u"What's New stays, on "_s + test::describeWidget(QApplication::focusWidget()));
                WhatsNewState::shared().close();
                walk.settleAtRest();
                continue;
            }
            const QString after = test::focusFault(QApplication::focusWidget());
            if (!after.isEmpty())
                walk.note(trail + u" > Escape"_s, u"focus: "_s + after);
            walk.visit(trail + u" > Escape"_s);
        }
        walk.verifyClean();
    }
};

PELKO_TEST(WalkKeysTest)
#include "tst_walk_keys.moc"
