// What a keyboard user reaches with Tab in the real window and where the keys leave the focus: the recording's
// title and its chat button, the event cards of the Events page in the order they stand (scrolled into sight, opened
// by Return, the keyboard kept in the list when one is marked done by Space), the account corner's two controls each
// shown while it has the focus, and the sign-in e-mail field named for a screen reader.
#include "app/main_window.h"
#include "app/pelko_app.h"
#include "app/root_view.h"
#include "events/event_records.h"
#include "events/events_state.h"
#include "library/library_store.h"
#include "model/meeting_project.h"
#include "model/route.h"
#include "support/test_registry.h"
#include "ui/account/account_sheet.h"
#include "ui/account/account_sign_in_view.h"
#include "ui/chat/chat_panel_state.h"
#include "ui/detail/editable_title.h"
#include "ui/events/events_view.h"
#include "ui/events/new_event_sheet.h"
#include "ui/kit/styled_button.h"
#include "ui/notes/panel_mode_switch.h"
#include "ui/sidebar/account/account_area.h"
#include "ui/sidebar/account/sync_status_button.h"
#include "walk/walk_recordings.h"
#include "walk/walk_window.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QLineEdit>
#include <QScrollArea>
#include <QSet>
#include <QTest>
#include <functional>

using namespace Qt::StringLiterals;

namespace pelko::tst_keyboard_reach_detail {

void activate(test::WalkWindow &walk)
{
    walk.window()->activateWindow();
    QApplication::setActiveWindow(walk.window());
    walk.settle();
}

QString describe(QWidget *widget)
{
    if (!widget)
        return u"nothing"_s;
    return u"%1 \"%2\""_s.arg(QString::fromLatin1(widget->metaObject()->className()), widget->accessibleName());
}

// One press of `key` on what has the focus (the window when nothing has).
void press(test::WalkWindow &walk, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWidget *focused = QApplication::focusWidget() ? QApplication::focusWidget() : walk.window();
    QTest::keyClick(focused, key, modifiers);
    walk.settle(0.1);
}

// Tab (or Shift+Tab) until `wanted` says yes to the focused widget, at most `presses` times; that widget, or none.
QWidget *tabTo(test::WalkWindow &walk, const std::function<bool(QWidget *)> &wanted, int presses = 120,
               bool back = false)
{
    for (int i = 0; i < presses; ++i) {
        press(walk, back ? Qt::Key_Backtab : Qt::Key_Tab, back ? Qt::ShiftModifier : Qt::NoModifier);
        if (QWidget *focused = QApplication::focusWidget(); focused && wanted(focused))
            return focused;
    }
    return nullptr;
}

void addEvents(int count)
{
    for (int i = 0; i < count; ++i) {
        ManualEvent event;
        event.id = QUuid::createUuid();
        event.title = u"Problem set %1"_s.arg(i + 1);
        event.date = Date::now().addingTimeInterval((2 + i) * 86400.0);
        event.hasTime = true;
        EventsState::shared().addManualEvent(event);
    }
}

QList<EventCard *> shownCards(EventsView *view)
{
    QList<EventCard *> cards;
    for (EventCard *card : view->listArea()->findChildren<EventCard *>()) {
        if (card->isVisibleTo(view))
            cards.append(card);
    }
    return cards;
}

EventsView *openEvents(test::WalkWindow &walk)
{
    walk.app().router().navigate(Route::events());
    walk.settleAtRest();
    auto *view = walk.root()->findChild<EventsView *>();
    return view && view->isVisible() ? view : nullptr;
}

} // namespace pelko::tst_keyboard_reach_detail

namespace pelko {

class KeyboardReachTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup()
    {
        ChatPanelState::shared().setOpen(false);
        EventsState &events = EventsState::shared();
        for (const QString &key : QSet<QString>(events.done()))
            events.setDone(key, false);
        for (const ManualEvent &event : QList<ManualEvent>(events.manual()))
            events.removeManualEvent(event.id);
    }

    void looks_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QString>("language");
        QTest::newRow("light, en") << false << u"en"_s;
        QTest::newRow("dark, zh-Hans") << true << u"zh-Hans"_s;
    }

    void recordingTitleAndChatAreTabStops_data() { looks_data(); }
    // The recording's page: its title is a stop that Return renames (Escape gives it back, the keyboard staying on
    // the title), and Tab goes on to the toolbar's chat button, which Space opens; before, neither took the focus,
    // so the recording's chat could not be reached at all.
    void recordingTitleAndChatAreTabStops()
    {
        namespace d = tst_keyboard_reach_detail;
        QFETCH(bool, dark);
        QFETCH(QString, language);
        test::WalkWindow walk(test::WalkAccount::signedIn, test::Look{dark, language});
        const QUuid id = test::finishedRecording(walk.library(), u"Optics lecture"_s)->id();
        QVERIFY(walk.library().save());
        walk.start();
        QVERIFY(!QTest::currentTestFailed());
        walk.app().router().navigate(Route::detail(id));
        walk.settleAtRest();
        d::activate(walk);

        // Backwards: forwards, the summary's editor keeps Tab for itself.
        auto *title = qobject_cast<EditableTitle *>(d::tabTo(
            walk, [](QWidget *focused) { return qobject_cast<EditableTitle *>(focused) != nullptr; }, 120, true));
        QVERIFY2(title, "Shift+Tab reaches the recording's title");
        QCOMPARE(title->accessibleName(), u"Optics lecture"_s);
        d::press(walk, Qt::Key_Return);
        QVERIFY2(title->isEditing(), "Return on the title renames it");
        d::press(walk, Qt::Key_Escape);
        QVERIFY(!title->isEditing());
        QVERIFY2(QApplication::focusWidget() == title,
                 qPrintable(u"after Escape the focus is on "_s + d::describe(QApplication::focusWidget())));

        // Backwards again, past the editor that keeps Tab going forwards.
        QWidget *open = d::tabTo(
            walk, [](QWidget *focused) { return focused->objectName() == u"openChatPanel"_s; }, 120, true);
        QVERIFY2(open, "Tab reaches Open AI Chat / Notes");
        d::press(walk, Qt::Key_Space);
        walk.settleAtRest();
        QVERIFY2(ChatPanelState::shared().isOpen(), "Space opens the recording's chat");
        QVERIFY(walk.visit(u"recording > keys > chat"_s));

        // In the open chat the suggested questions and the Chat/Notes switch are stops too (neither took the focus,
        // so a keyboard user could neither ask one nor reach the notes). The switch is one stop, as a pair of radio
        // buttons is: its chosen side; the arrows go to the other side, and Space chooses it.
        QVERIFY2(d::tabTo(walk, [](QWidget *focused) { return focused->objectName() == u"suggestion"_s; }, 200, true),
                 "Tab reaches a suggested question of the chat");
        auto *modes = walk.window()->findChild<PanelModeSwitch *>();
        QVERIFY(modes && modes->isVisible());
        QWidget *notes = modes->segment(ChatPanelState::Mode::notes);
        QWidget *side = d::tabTo(walk, [modes](QWidget *focused) { return modes->isAncestorOf(focused); }, 200, true);
        QVERIFY2(side, "Tab reaches the Chat/Notes switch");
        if (side != notes)
            d::press(walk, Qt::Key_Right);
        QVERIFY2(QApplication::focusWidget() == notes,
                 qPrintable(u"the arrow leaves the focus on "_s + d::describe(QApplication::focusWidget())));
        if (ChatPanelState::shared().mode() != ChatPanelState::Mode::notes)
            d::press(walk, Qt::Key_Space);
        walk.settleAtRest();
        QVERIFY2(ChatPanelState::shared().mode() == ChatPanelState::Mode::notes, "the keys show the notes");
        QVERIFY(walk.visit(u"recording > keys > chat > Notes"_s));
        walk.verifyClean();
    }

    void eventCardsByKeys_data() { looks_data(); }
    // The Events page with more events than the window shows: from the page's top, Tab goes through every card in
    // the order they stand before it leaves the page (it went to the sidebar's rows first, since the cards are made
    // after it), each card the focus reaches is scrolled into sight, and Return on a card opens it for editing.
    void eventCardsByKeys()
    {
        namespace d = tst_keyboard_reach_detail;
        QFETCH(bool, dark);
        QFETCH(QString, language);
        test::WalkWindow walk(test::WalkAccount::guest, test::Look{dark, language});
        walk.start();
        QVERIFY(!QTest::currentTestFailed());
        d::addEvents(10);
        d::activate(walk);
        EventsView *view = d::openEvents(walk);
        QVERIFY(view);
        const QList<EventCard *> cards = d::shownCards(view);
        QCOMPARE(cards.size(), 10);

        QVERIFY2(d::tabTo(walk, [view](QWidget *focused) { return view->isAncestorOf(focused); }),
                 "Tab reaches the Events page");
        QList<EventCard *> reached;
        for (int i = 0; i < 200 && reached.size() < cards.size(); ++i) {
            QWidget *focused = QApplication::focusWidget();
            QVERIFY2(focused && view->isAncestorOf(focused),
                     qPrintable(u"after %1 of %2 cards Tab left the page for %3"_s.arg(reached.size())
                                    .arg(cards.size())
                                    .arg(d::describe(focused))));
            if (auto *card = qobject_cast<EventCard *>(focused)) {
                reached.append(card);
                const QRect viewport = view->scrollArea()->viewport()->rect();
                const QRect shown(card->mapTo(view->scrollArea()->viewport(), QPoint(0, 0)), card->size());
                QVERIFY2(viewport.contains(shown),
                         qPrintable(u"the focused card %1 stands at %2,%3 outside the page's %4 px"_s
                                        .arg(card->event().task)
                                        .arg(shown.top())
                                        .arg(shown.bottom())
                                        .arg(viewport.height())));
            }
            d::press(walk, Qt::Key_Tab);
        }
        QCOMPARE(reached, cards);

        EventCard *last = reached.last();
        last->setFocus(Qt::TabFocusReason);
        d::press(walk, Qt::Key_Return);
        walk.settleAtRest();
        NewEventSheet *sheet = view->openSheet();
        QVERIFY2(sheet && sheet->isVisible(), "Return on a card opens it for editing");
        QCOMPARE(view->editingEvent().value().id, last->event().id);
        QVERIFY(walk.visit(u"events > keys > Return on a card"_s));
        walk.closeWindows();
        walk.verifyClean();
    }

    void markingDoneKeepsTheKeyboardInTheList_data() { looks_data(); }
    // Space on a card's box marks the event done; the list is made again without it, and the keyboard goes on to
    // the card that took its place instead of falling out of the page to the sidebar.
    void markingDoneKeepsTheKeyboardInTheList()
    {
        namespace d = tst_keyboard_reach_detail;
        QFETCH(bool, dark);
        QFETCH(QString, language);
        test::WalkWindow walk(test::WalkAccount::guest, test::Look{dark, language});
        walk.start();
        QVERIFY(!QTest::currentTestFailed());
        d::addEvents(3);
        d::activate(walk);
        EventsView *view = d::openEvents(walk);
        QVERIFY(view);
        const QList<EventCard *> cards = d::shownCards(view);
        QCOMPARE(cards.size(), 3);
        const QString second = cards.at(1)->event().id;
        QWidget *box = d::tabTo(walk, [&cards](QWidget *focused) { return focused == cards.first()->checkbox(); });
        QVERIFY2(box, "Tab reaches the first card's box");
        d::press(walk, Qt::Key_Space);
        walk.settleAtRest();
        QCOMPARE(EventsState::shared().done().size(), 1);
        QWidget *focused = QApplication::focusWidget();
        EventCard *card = nullptr;
        for (QWidget *above = focused; above && !card; above = above->parentWidget())
            card = qobject_cast<EventCard *>(above);
        QVERIFY2(card && view->listArea()->isAncestorOf(card),
                 qPrintable(u"after Space the focus is on "_s + d::describe(focused)));
        QCOMPARE(card->event().id, second);
        QCOMPARE(focused, card->checkbox());
        QVERIFY(walk.visit(u"events > keys > Space on a box"_s));
        walk.verifyClean();
    }

    void accountCornerShowsTheFocusedControl()
    {
        // The sync button and the menu chevron share the account button's corner, one shown at a time. Each is a
        // Tab stop of its own, and the one with the focus is the one shown (and taking clicks): before, the
        // chevron took the focus unseen, and its ring was drawn round the sync button.
        namespace d = tst_keyboard_reach_detail;
        test::WalkWindow walk(test::WalkAccount::signedIn, test::Look{});
        walk.start();
        QVERIFY(!QTest::currentTestFailed());
        d::activate(walk);
        auto *area = walk.root()->findChild<AccountArea *>();
        QVERIFY(area);
        area->setHovering(false);
        QVERIFY(d::tabTo(walk, [area](QWidget *focused) { return focused == static_cast<QWidget *>(area->syncButton()); }));
        walk.settleAtRest();
        QVERIFY2(area->syncTakesClicks() && !area->chevronTakesClicks(), "the focused sync button is shown");
        d::press(walk, Qt::Key_Tab);
        walk.settleAtRest();
        QVERIFY2(QApplication::focusWidget() == area->chevron(),
                 qPrintable(u"after the sync button Tab goes to "_s + d::describe(QApplication::focusWidget())));
        QVERIFY2(area->chevronTakesClicks() && !area->syncTakesClicks(), "the focused chevron is shown");
        QVERIFY(walk.visit(u"account corner > keys > chevron"_s));
        d::press(walk, Qt::Key_Space);
        walk.settleAtRest();
        QVERIFY2(area->isOpen(), "Space on the chevron opens the account menu");
        walk.closeWindows();
        walk.verifyClean();
    }

    void signInEmailFieldIsNamed()
    {
        // A screen reader names the e-mail field of the sign-in sheet; its placeholder is no name and goes once
        // something is typed.
        test::WalkWindow walk(test::WalkAccount::guest, test::Look{});
        walk.start();
        QVERIFY(!QTest::currentTestFailed());
        auto *area = walk.root()->findChild<AccountArea *>();
        QVERIFY(area);
        walk.click(area->mainButton(), u"account"_s);
        walk.settle(0.6);
        auto *sheet = qobject_cast<AccountSheet *>(area->sheet(AccountArea::Sheet::account));
        QVERIFY(sheet && sheet->isVisible());
        auto *form = sheet->findChild<AccountSignInView *>();
        QVERIFY(form);
        if (!form->agreed() && form->consentBox() && form->consentBox()->isVisible())
            walk.click(form->consentBox(), u"account > agree"_s);
        if (form->emailButton() && form->emailButton()->isVisible())
            walk.click(form->emailButton(), u"account > e-mail"_s);
        QVERIFY(form->emailField() && form->emailField()->isVisible());
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(form->emailField());
        QVERIFY(accessible);
        QCOMPARE(accessible->text(QAccessible::Name), u"Email address"_s);
        walk.closeWindows();
        walk.verifyClean();
    }
};

} // namespace pelko

PELKO_TEST(KeyboardReachTest)
#include "tst_keyboard_reach.moc"
