// Where the keyboard is, as a keyboard and screen-reader user meets it in the application's main window, when a
// sheet, an offer or a question comes and goes: the timetable editor opened from the timetable card's More menu
// and closed by Escape or by Return, the class folder offer with a click on the window behind it, and the
// notifications question that an event's reminder asks. Keys go to what has the focus (the active window when
// nothing has), as the window system delivers them; the listener hears the focus as a screen reader does.
#include "core/calendar.h"
#include "core/date.h"
#include "model/route.h"
#include "onboarding/permission_primer.h"
#include "road_window.h"
#include "screen_reader_listener.h"
#include "support/test_registry.h"
#include "timetable/timetable.h"
#include "timetable/timetable_store.h"
#include "ui/events/events_view.h"
#include "ui/events/new_event_sheet.h"
#include "ui/kit/sheet_dialog.h"
#include "ui/kit/styled_button.h"
#include "ui/onboarding/permission_primer_card.h"
#include "ui/onboarding/permission_primer_host.h"
#include "ui/timetable/timetable_card_header.h"
#include "ui/timetable/timetable_category_offer.h"
#include "ui/timetable/timetable_category_offer_host.h"
#include "ui/timetable/timetable_courses_card.h"
#include "ui/timetable/timetable_editor_sheet.h"
#include "ui/timetable/timetable_import_presenter.h"

#include <QAccessible>
#include <QAbstractButton>
#include <QAccessibleInterface>
#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QWindow>
#include <QCoroTask>
#include <memory>
#include <optional>
#include <QMenu>
#include <QPointer>
#include <QTest>

using namespace Qt::StringLiterals;

namespace pelko::tst_accessible_focus_in_window_detail {

QString describe(const QObject *object)
{
    if (!object)
        return u"nothing"_s;
    const auto *widget = qobject_cast<const QWidget *>(object);
    const QString name = widget ? widget->accessibleName() : QString();
    return u"%1 \"%2\""_s.arg(QString::fromLatin1(object->metaObject()->className()), name);
}

// One press of `key` into the window the window system has in front (the main window when none is), as it delivers
// it: to that window's focused control, or nowhere while a modal window blocks it.
void press(test::RoadWindow &road, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWindow *front = QGuiApplication::focusWindow();
    QTest::keyClick(front ? front : road.window()->windowHandle(), key, modifiers);
    road.settle(0.3);
}

// The window the window system has in front, as the widget it shows.
QWidget *frontWindow()
{
    QWindow *front = QGuiApplication::focusWindow();
    for (QWidget *window : QApplication::topLevelWidgets())
        if (front && window->windowHandle() == front)
            return window;
    return nullptr;
}

Timetable timetable()
{
    Timetable made;
    made.id = QUuid::createUuid();
    made.name = u"Fall"_s;
    made.termStart = Calendar::current().startOfDay(Date::now());
    made.termEnd = made.termStart.addingTimeInterval(100 * 86400.0);
    for (const auto &[title, weekday] : {std::pair{u"Biology"_s, 1}, std::pair{u"History"_s, 3}}) {
        TimetableCourse course;
        course.id = QUuid::createUuid();
        course.title = title;
        course.weekday = weekday;
        made.courses.append(course);
    }
    return made;
}

// The Events page with a timetable, the keyboard on its card's More button.
StyledButton *moreOnEvents(test::RoadWindow &road)
{
    TimetableStore::shared().save(timetable());
    road.router().navigate(Route::events());
    EventsView *view = nullptr;
    StyledButton *more = nullptr;
    road.runUntil([&] {
        view = road.page() ? road.page()->findChild<EventsView *>() : nullptr;
        more = view && view->coursesCard() ? view->coursesCard()->header()->moreButton() : nullptr;
        return more && more->isVisible();
    });
    if (!more)
        return nullptr;
    road.settle();
    more->setFocus(Qt::TabFocusReason);
    return more;
}

// What an event's reminder asks before it is scheduled; the answer lands in `agreed`.
QCoro::Task<> askForNotifications(std::shared_ptr<std::optional<bool>> agreed)
{
    *agreed = co_await PermissionPrimer::shared().ask(PermissionKind::notifications);
}

} // namespace pelko::tst_accessible_focus_in_window_detail

class AccessibleFocusInWindowTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void cleanup()
    {
        if (pelko::PermissionPrimer::shared().pending())
            pelko::PermissionPrimer::shared().answer(false);
        pelko::TimetableCategoryOffer::shared().withdraw();
        pelko::TimetableStore::shared().deleteTimetable();
    }

    void timetableEditorGivesTheKeyboardBack_data()
    {
        QTest::addColumn<int>("closingKey");
        QTest::newRow("Escape") << int(Qt::Key_Escape);
        QTest::newRow("Return saves") << int(Qt::Key_Return);
    }

    // More, Space, the menu's Edit Timetable by Down and Return; the editor closed by a key: the window is in
    // front again with the keyboard on More, and Tab moves on from it.
    void timetableEditorGivesTheKeyboardBack()
    {
        using namespace pelko;
        namespace d = tst_accessible_focus_in_window_detail;
        QFETCH(int, closingKey);
        test::RoadWindow road;
        road.setUp();
        if (QTest::currentTestFailed())
            return;
        test::ScreenReaderListener heard;
        QVERIFY(test::ScreenReaderListener::listening());
        StyledButton *more = d::moreOnEvents(road);
        QVERIFY(more);
        QCOMPARE(QApplication::focusWidget(), more);
        auto *view = road.page()->findChild<EventsView *>();
        QMenu *menu = view->coursesCard()->header()->moreMenu();
        d::press(road, Qt::Key_Space);
        QTRY_VERIFY(menu->isVisible());
        QTest::keyClick(menu, Qt::Key_Down);
        QCOMPARE(menu->activeAction() ? menu->activeAction()->text() : QString(), u"Edit Timetable"_s);
        QTest::keyClick(menu, Qt::Key_Return);
        QPointer<TimetableEditorSheet> editor;
        QVERIFY(road.runUntil([&] { return (editor = view->importPresenter()->editor()) && editor->isVisible(); }));
        road.settle();
        QVERIFY2(editor->isAncestorOf(QApplication::focusWidget()),
                 qPrintable(u"the editor starts on "_s + d::describe(QApplication::focusWidget())));

        d::press(road, Qt::Key(closingKey));
        QVERIFY(road.runUntil([&] { return !editor || !editor->isVisible(); }));
        road.settle();
        QVERIFY2(d::frontWindow() == road.window() && QApplication::activeWindow() == road.window(),
                 qPrintable(u"the window in front is "_s + d::describe(d::frontWindow())));
        QVERIFY2(QApplication::focusWidget() == more,
                 qPrintable(u"the keyboard is on "_s + d::describe(QApplication::focusWidget())));
        QCOMPARE(heard.lastFocus(), more);
        d::press(road, Qt::Key_Tab);
        QVERIFY2(QApplication::focusWidget() && QApplication::focusWidget() != more
                     && road.window()->isAncestorOf(QApplication::focusWidget()),
                 qPrintable(u"Tab went to "_s + d::describe(QApplication::focusWidget())));
    }

    // The class folder offer over the Events page: a click on More behind it (the window manager brings the
    // window behind to the front) leaves the keyboard in the offer, where Escape answers Not Now; the keyboard is
    // then back on More.
    void folderOfferKeepsTheKeyboardWhileItShows()
    {
        using namespace pelko;
        namespace d = tst_accessible_focus_in_window_detail;
        test::RoadWindow road;
        road.setUp();
        if (QTest::currentTestFailed())
            return;
        test::ScreenReaderListener heard;
        QVERIFY(test::ScreenReaderListener::listening());
        StyledButton *more = d::moreOnEvents(road);
        QVERIFY(more);
        TimetableCategoryOffer &offer = TimetableCategoryOffer::shared();
        offer.prepare(TimetableStore::shared().timetable()->courses, &road.store());
        auto *host = road.root()->findChild<TimetableCategoryOfferHost *>();
        QVERIFY(host);
        QPointer<SheetDialog> sheet;
        QVERIFY(road.runUntil([&] { return (sheet = host->sheet()) && sheet->isVisible(); }));
        road.settle();
        QVERIFY2(d::frontWindow() == sheet.data() && sheet->isAncestorOf(QApplication::focusWidget()),
                 qPrintable(u"the offer starts on "_s + d::describe(QApplication::focusWidget())));

        // The window system brings the window behind to the front on a click, as some do.
        QTest::mouseClick(road.window()->windowHandle(), Qt::LeftButton, {},
                          more->mapTo(road.window(), more->rect().center()));
        road.window()->activateWindow();
        road.settle();
        QVERIFY(sheet && sheet->isVisible());
        QVERIFY2(d::frontWindow() == sheet.data() && QApplication::activeWindow() == sheet.data(),
                 qPrintable(u"with the offer up, the window in front is "_s
                            + d::describe(d::frontWindow())));
        QVERIFY2(sheet->isAncestorOf(QApplication::focusWidget()),
                 qPrintable(u"with the offer up, the keyboard is on "_s + d::describe(QApplication::focusWidget())));
        QVERIFY2(sheet->isAncestorOf(qobject_cast<QWidget *>(heard.lastFocus())),
                 qPrintable(u"the reader heard the focus on "_s + d::describe(heard.lastFocus())));

        d::press(road, Qt::Key_Escape);
        QVERIFY(road.runUntil([&] { return !sheet || !sheet->isVisible(); }));
        QVERIFY(!offer.isShowing());
        road.settle();
        QVERIFY2(d::frontWindow() == road.window() && QApplication::activeWindow() == road.window(),
                 qPrintable(u"the window in front is "_s + d::describe(d::frontWindow())));
        QVERIFY2(QApplication::focusWidget() == more,
                 qPrintable(u"the keyboard is on "_s + d::describe(QApplication::focusWidget())));
    }

    void notificationsQuestionTakesTheKeyboardAndGivesItBack_data()
    {
        QTest::addColumn<bool>("asSheetCloses");
        QTest::newRow("on the page") << false;
        // As after an event saved with a reminder: the question comes as the New Event sheet closes.
        QTest::newRow("as a sheet closes") << true;
    }

    // The notifications question an event's reminder asks, over the Events page with the keyboard on New Event:
    // the question takes the keyboard when it comes and keeps it (Tab goes round its buttons), and after Not Now
    // (Escape) the keyboard is back on New Event.
    void notificationsQuestionTakesTheKeyboardAndGivesItBack()
    {
        using namespace pelko;
        namespace d = tst_accessible_focus_in_window_detail;
        QFETCH(bool, asSheetCloses);
        test::RoadWindow road;
        road.setUp();
        if (QTest::currentTestFailed())
            return;
        test::ScreenReaderListener heard;
        QVERIFY(test::ScreenReaderListener::listening());
        road.router().navigate(Route::events());
        EventsView *view = nullptr;
        QVERIFY(road.runUntil([&] { return (view = road.page()->findChild<EventsView *>()) && view->isVisible(); }));
        road.settle();
        auto *newEvent = view->findChild<QAbstractButton *>(u"NewEventMenuButton"_s);
        QVERIFY(newEvent && newEvent->isVisible());
        newEvent->setFocus(Qt::TabFocusReason);
        QCOMPARE(QApplication::focusWidget(), newEvent);
        auto *host = road.root()->findChild<PermissionPrimerHost *>();
        QVERIFY(host);

        const auto agreed = std::make_shared<std::optional<bool>>();
        if (asSheetCloses) {
            view->newEventMenu()->actions().first()->trigger();
            QPointer<NewEventSheet> sheet;
            QVERIFY(road.runUntil([&] { return (sheet = view->openSheet()) && sheet->isVisible(); }));
            road.settle();
            connect(sheet, &QDialog::finished, this, [agreed] { d::askForNotifications(agreed); });
            d::press(road, Qt::Key_Escape);
            QVERIFY(road.runUntil([&] { return !sheet || !sheet->isVisible(); }));
        } else {
            d::askForNotifications(agreed);
        }
        QVERIFY(road.runUntil([&] { return host->card() && host->card()->isVisible(); }));
        road.settle();
        PermissionPrimerCard *card = host->card();
        const auto inCard = [card](QObject *object) {
            auto *widget = qobject_cast<QWidget *>(object);
            return widget && (widget == card || card->isAncestorOf(widget));
        };
        QVERIFY2(d::frontWindow() == road.window(),
                 qPrintable(u"with the question up the window in front is "_s + d::describe(d::frontWindow())));
        QVERIFY2(inCard(QApplication::focusWidget()),
                 qPrintable(u"with the question up the keyboard is on "_s + d::describe(QApplication::focusWidget())));
        QVERIFY2(inCard(heard.lastFocus()), qPrintable(u"the reader heard the focus on "_s + d::describe(heard.lastFocus())));
        for (int presses = 0; presses < 4; ++presses) {
            d::press(road, Qt::Key_Tab);
            QVERIFY2(inCard(QApplication::focusWidget()),
                     qPrintable(u"Tab went to "_s + d::describe(QApplication::focusWidget())));
        }

        d::press(road, Qt::Key_Escape);
        QCOMPARE(*agreed, std::optional<bool>(false));
        QVERIFY(road.runUntil([&] { return !host->isVisible(); }));
        road.settle();
        QVERIFY2(QApplication::focusWidget() == newEvent,
                 qPrintable(u"after Not Now the keyboard is on "_s + d::describe(QApplication::focusWidget())));
        QCOMPARE(heard.lastFocus(), newEvent);
    }
};

PELKO_TEST(AccessibleFocusInWindowTest)
#include "tst_accessible_focus_in_window.moc"
