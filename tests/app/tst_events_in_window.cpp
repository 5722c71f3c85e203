// The Events page in the main window with nothing to do: its empty state shows its picture in the circle, its
// whole message, and its New Event button below the message. And the page's own road, signed in: New Event clicked
// in that empty state, a title typed into the sheet, Add; the event's card stands on the page with its title, and
// its checkbox marks it done. An exam read from a timetable upload shows its kind and its notes on lines of their
// own, as its notes hold them.
#include "app/main_window.h"
#include "app/pelko_app.h"
#include "app/root_view.h"
#include "core/calendar.h"
#include "core/app_language.h"
#include "core/clock.h"
#include "events/events_state.h"
#include "platform/api_base_url.h"
#include "platform/keychain_store.h"
#include "support/fake_server.h"
#include "support/test_registry.h"
#include "support/time_zone_override.h"
#include "support/widget_snapshot.h"
#include "timetable/import/timetable_import_center.h"
#include "ui/events/events_view.h"
#include "ui/events/month_calendar.h"
#include "ui/events/new_event_sheet.h"
#include "ui/kit/styled_button.h"
#include "ui/today/app_clock.h"

#include <QFontMetrics>
#include <QImage>
#include <QLineEdit>
#include <QDateEdit>
#include <QDateTime>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QTest>

using namespace Qt::StringLiterals;

namespace pelko::tst_events_in_window_detail {

// Whether the widget paints anything over a transparent ground.
bool paintsSomething(QWidget *widget)
{
    // The image starts fully transparent, so any pixel with alpha above 0 after rendering was
    // painted by the widget or its children.
    QImage image(widget->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // DrawChildren is passed without DrawWindowBackground. With the background flag the ground
    // itself could be filled, and a widget that draws nothing would still count as painting
    // something.
    widget->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // Alpha is tested rather than colour, so black or very faint paint counts too.
            if (qAlpha(image.pixel(x, y)) > 0)
                return true;
        }
    }
    return false;
}

} // namespace pelko::tst_events_in_window_detail

// Runs the Events page inside a real main window, each test against its own fake server. Settings,
// the keychain session, EventsState and the shared clock belong to the whole process, so a test
// that changes the session or the clock, or adds an exam, undoes it through a scope guard, which
// also runs when a QVERIFY returns early.
class EventsInWindowTest : public QObject
{
    Q_OBJECT
    std::unique_ptr<pelko::test::FakeServer> m_server;

private Q_SLOTS:
    // QtTest calls this before each test function, so the settings, the server and its address are
    // in place before the test body builds its PelkoApp.
    void init()
    {
        pelko::Settings::setStandard(std::make_shared<pelko::Settings>());
        m_server = std::make_unique<pelko::test::FakeServer>();
        QVERIFY(m_server->start());
        // The address is read only after start() has succeeded, since it is that of the running
        // server.
        qputenv(pelko::kAPIBaseURLVariable, m_server->baseUrl().toString().toUtf8());
    }
    // Runs after each test, failed ones included. The variable is cleared before the server goes,
    // so it does not keep naming a server that has stopped.
    void cleanup()
    {
        qunsetenv(pelko::kAPIBaseURLVariable);
        m_server.reset();
    }

    void emptyStateShowsItsPictureAndItsWholeMessage()
    {
        using namespace pelko;
        using namespace pelko::tst_events_in_window_detail;
        PelkoApp app;
        MainWindow *window = app.openMainWindow();
        window->resize(1240, 800);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        auto *root = qobject_cast<RootView *>(window->centralWidget());
        QVERIFY(root);
        app.router().navigate(Route::events());
        QWidget *box = nullptr;
        // The lookup sits inside the condition, so it is repeated on each try until navigation has
        // put a page with the empty state in place.
        QTRY_VERIFY(root->page() && (box = root->page()->findChild<QWidget *>(u"EventsEmptyState"_s)));
        QTest::qWait(300);
        test::saveWidgetPng(window, u"events_in_window-empty"_s);

        // The circle over the title: the 64-point badge.
        QWidget *badge = nullptr;
        // The badge is recognised by its exact size among the direct children of the box; a change
        // of the badge's size has to be made here as well.
        for (QWidget *child : box->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
            if (child->size() == QSize(64, 64))
                badge = child;
        }
        QVERIFY(badge);
        // The symbol is rendered apart from the badge, so the circle's own paint cannot hide a
        // missing picture.
        QWidget *symbol = badge->findChild<QWidget *>();
        QVERIFY(symbol && symbol->isVisible());
        QVERIFY2(paintsSomething(symbol), "the empty state's circle is empty");

        QLabel *message = nullptr;
        // The message is told from the title by its word wrap. If several labels wrapped, the last
        // one found would be taken.
        for (QLabel *label : box->findChildren<QLabel *>()) {
            if (label->wordWrap())
                message = label;
        }
        QVERIFY(message && message->isVisible());
        // The text is laid out at the label's actual width, with a height of 100000 standing for
        // no limit. If it wraps to three lines of 20 px, it needs 60 px, and a label 40 px high
        // fails the check below.
        const QRect needed = QFontMetrics(message->font())
                                 .boundingRect(QRect(0, 0, message->width(), 100000), Qt::TextWordWrap | Qt::AlignHCenter,
                                               message->text());
        QVERIFY2(message->height() >= needed.height(),
                 qPrintable(u"the message is %1×%2, its text needs %3 px of height"_s.arg(message->width())
                                .arg(message->height())
                                .arg(needed.height())));
        auto *button = box->findChild<StyledButton *>();
        QVERIFY(button && button->isVisible());
        // geometry() is relative to the parent, so this comparison relies on the message and the
        // button sharing one. bottom() is the last row inside the label: with top 100 and height
        // 40 it is 139, and a button starting at 140 passes.
        QVERIFY(message->geometry().bottom() < button->geometry().top());
        window->close();
    }

    void newEventFromTheEmptyPageIsListedAndDone()
    {
        using namespace pelko;
        // The session is stored before PelkoApp is built, so the account is already there when the
        // app starts.
        QVERIFY(KeychainStore::save(u"{\"session_token\":\"tok\",\"user\":{\"id\":\"events-user\",\"providers\":[]}}"_s,
                                    KeychainStore::Key::accountSession));
        // Declared before the app, so it is destroyed after it: the session stays in the keychain
        // for as long as the app lives.
        const auto signOut = qScopeGuard([] { KeychainStore::remove(KeychainStore::Key::accountSession); });
        PelkoApp app;
        MainWindow *window = app.openMainWindow();
        window->resize(1240, 800);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        auto *root = qobject_cast<RootView *>(window->centralWidget());
        QVERIFY(root);
        app.router().navigate(Route::events());
        EventsView *view = nullptr;
        QWidget *box = nullptr;
        QTRY_VERIFY(root->page() && (view = root->page()->findChild<EventsView *>())
                    && (box = view->findChild<QWidget *>(u"EventsEmptyState"_s)) && box->isVisible());
        auto *add = box->findChild<StyledButton *>();
        QVERIFY(add && add->isVisible());
        QTest::qWait(300);
        QTest::mouseClick(add, Qt::LeftButton, {}, add->rect().center());
        NewEventSheet *sheet = nullptr;
        QTRY_VERIFY((sheet = view->openSheet()) && sheet->isVisible());
        QTest::qWait(300);
        // Without a title the event cannot be added; the button is checked again once the fields
        // are filled.
        QVERIFY(!sheet->addButton()->isEnabled());
        sheet->titleField()->setFocus(Qt::MouseFocusReason);
        QTest::keyClicks(sheet->titleField(), u"Lab report"_s);
        sheet->dateEdit()->setDate(QDate::currentDate().addDays(2));
        const QString notes = u"Bring the build report"_s;
        QTest::mouseClick(sheet->notesField(), Qt::LeftButton, {}, sheet->notesField()->rect().center());
        QTest::keyClicks(sheet->notesField(), notes);
        QTRY_VERIFY(sheet->addButton()->isEnabled());
        test::saveWidgetPng(sheet->window(), u"events_in_window-new-event"_s);
        QTest::mouseClick(sheet->addButton(), Qt::LeftButton, {}, sheet->addButton()->rect().center());
        // A null openSheet() means that the sheet has closed. The sheet pointer is not used past
        // this point.
        QTRY_VERIFY(!view->openSheet());
        // The count holds only if no manual event was there before, which is why the exam tests
        // take theirs out again.
        QCOMPARE(EventsState::shared().manual().size(), 1);

        // The page lists the event where the empty state stood.
        EventCard *card = nullptr;
        // The search starts afresh on each try, so a card found earlier and since replaced is not
        // kept. Within one pass the loop holds on to a match while it goes over the cards that do
        // not match.
        QTRY_VERIFY([&] {
            card = nullptr;
            for (EventCard *shown : view->findChildren<EventCard *>())
                card = shown->isVisible() && shown->taskLabel()->text() == u"Lab report"_s ? shown : card;
            return card != nullptr;
        }());
        // Either outcome is accepted: the empty state removed from the page, or kept there but
        // hidden.
        QVERIFY(!view->findChild<QWidget *>(u"EventsEmptyState"_s) || !view->findChild<QWidget *>(u"EventsEmptyState"_s)->isVisible());
        QTest::qWait(300);
        test::saveWidgetPng(window, u"events_in_window-listed"_s);
        // Short notes stand whole on one line of the card, cut only where the card's width ends.
        QLabel *notesLabel = card->notesLabel();
        QVERIFY(notesLabel && notesLabel->isVisible());
        // Measured as a single unwrapped line, the notes must be narrower than the label. With the
        // full text compared next, this rules out a label that is too narrow as well as one whose
        // text was shortened.
        QVERIFY2(QFontMetrics(notesLabel->font()).horizontalAdvance(notes) < notesLabel->width(),
                 qPrintable(u"the notes label is %1 px wide"_s.arg(notesLabel->width())));
        QCOMPARE(notesLabel->text(), notes);
        QVERIFY(!card->isDone());
        // The id is copied before the click, so the checks after it do not depend on the card
        // still being there.
        const QString key = card->event().id;
        QTest::mouseClick(card->checkbox(), Qt::LeftButton, {}, card->checkbox()->rect().center());
        QTRY_COMPARE(EventsState::shared().done().size(), 1);
        QVERIFY(EventsState::shared().done().contains(key));
        window->close();
    }

    // The exam goes in through the import centre instead of the sheet, and the card's notes label
    // must then show the kind first and the notes below it.
    void examCardKeepsItsKindOnALineOfItsOwn()
    {
        using namespace pelko;
        QVERIFY(KeychainStore::save(u"{\"session_token\":\"tok\",\"user\":{\"id\":\"exam-user\",\"providers\":[]}}"_s,
                                    KeychainStore::Key::accountSession));
        const auto signOut = qScopeGuard([] { KeychainStore::remove(KeychainStore::Key::accountSession); });
        PelkoApp app;
        MainWindow *window = app.openMainWindow();
        window->resize(1240, 800);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        auto *root = qobject_cast<RootView *>(window->centralWidget());
        QVERIFY(root);
        // What a reviewed exam upload adds to Events.
        TimetableImporter::ExamItem exam;
        exam.title = u"Calculus midterm"_s;
        // Three times 86400 is 259200 seconds, counted from the start of today, so the exam lies
        // ahead when the page lists it.
        exam.day = Calendar::current().startOfDay(Clock::shared().now()).addingTimeInterval(3 * 86400.0);
        exam.notes = u"Submit online"_s;
        const QList<QUuid> added = TimetableImportCenter::shared().addExamEvents({exam}, TimetableImporter::Kind::exams);
        QCOMPARE(added.size(), 1);
        // The guard is made only after the size check, so first() is never called on an empty
        // list. Declared after the app, it takes the event out while the app still exists.
        const auto remove = qScopeGuard([&] { EventsState::shared().removeManualEvent(added.first()); });
        app.router().navigate(Route::events());
        EventsView *view = nullptr;
        EventCard *card = nullptr;
        QTRY_VERIFY([&] {
            card = nullptr;
            view = root->page() ? root->page()->findChild<EventsView *>() : nullptr;
            // While the page has no EventsView the loop runs over an empty list, and the try
            // simply fails and is repeated.
            for (EventCard *shown : view ? view->findChildren<EventCard *>() : QList<EventCard *>{})
                card = shown->isVisible() && shown->taskLabel()->text() == exam.title ? shown : card;
            return card != nullptr;
        }());
        QLabel *notesLabel = card->notesLabel();
        QVERIFY(notesLabel && notesLabel->isVisible());
        QTRY_COMPARE(notesLabel->text(), u"Exam\nSubmit online"_s);
        test::saveWidgetPng(window, u"events_in_window-exam"_s);
        window->close();
    }

    // The page stays open over midnight: its date line, the calendar's month and the list turn with the clock, as
    // the classes beside them do, without leaving the page.
    void theDayTurnsAtMidnightOnTheOpenPage()
    {
        using namespace pelko;
        // The zone is set before the date below is built, because Qt::LocalTime is resolved in the
        // zone in force. In Berlin, 23:59:40 on December 31 is 22:59:40 UTC.
        const test::TimeZoneOverride zone(u"Europe/Berlin"_s);
        const auto lateOn = Date::fromDateTime(QDateTime(QDate(2026, 12, 31), QTime(23, 59, 40), Qt::LocalTime));
        auto clock = std::make_shared<ManualClock>(lateOn);
        // The manual clock is in place before the app is built, so the window opens on December
        // 31. AppClock is triggered after each change of clock, here and in the guard.
        Clock::setShared(clock);
        AppClock::shared().trigger();
        const auto realClock = qScopeGuard([] {
            Clock::setShared(nullptr);
            AppClock::shared().trigger();
        });
        // The date line is compared with English text, so the language is fixed first.
        AppLanguage::applyLive(AppLanguage::en);
        PelkoApp app;
        MainWindow *window = app.openMainWindow();
        window->resize(1240, 800);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        auto *root = qobject_cast<RootView *>(window->centralWidget());
        QVERIFY(root);
        // An exam on New Year's Day: tomorrow before midnight, today after it.
        TimetableImporter::ExamItem exam;
        exam.title = u"Calculus final"_s;
        // From midnight on December 31, 86400 + 32400 = 118800 seconds lead to 09:00 on January 1.
        exam.day = Calendar::current().startOfDay(lateOn).addingTimeInterval(86400.0 + 9 * 3600.0);
        const QList<QUuid> added = TimetableImportCenter::shared().addExamEvents({exam}, TimetableImporter::Kind::exams);
        QCOMPARE(added.size(), 1);
        const auto remove = qScopeGuard([&] { EventsState::shared().removeManualEvent(added.first()); });
        app.router().navigate(Route::events());
        EventsView *view = nullptr;
        QTRY_VERIFY(root->page() && (view = root->page()->findChild<EventsView *>()) && view->isVisible());
        auto *date = view->findChild<QLabel *>(u"EventsDate"_s);
        QVERIFY(date);
        QCOMPARE(date->text(), u"Thursday, December 31"_s);
        const Calendar calendar = Calendar::current();
        QCOMPARE(calendar.month(view->monthCalendar()->month()), 12);
        // Reads the view's lists anew on each call, so the same lambda serves before and after
        // midnight. An exam that is not listed gives an empty optional, which equals no group and
        // fails the comparison.
        const auto sectionOfExam = [view] {
            for (const EventSection &section : view->lists().sections)
                for (const EventUnit &unit : section.units)
                    for (const StudyEvent &event : unit.events)
                        if (event.task == u"Calculus final"_s)
                            return std::optional<EventGroup>(section.group);
            return std::optional<EventGroup>();
        };
        // The exam is tomorrow at this point and therefore stands under week, not yet under today.
        QCOMPARE(sectionOfExam(), std::optional<EventGroup>(EventGroup::week));

        // Eight steps of 5 seconds move the clock from 23:59:40 to 00:00:20. Midnight is reached
        // on the fourth, and events are processed after each step so that the page can react.
        for (int step = 0; step < 8; ++step) {
            clock->advance(std::chrono::seconds(5));
            QCoreApplication::processEvents();
        }
        // Only this check waits. The ones after it read once, so the month and the list must have
        // turned by the time the date line has.
        QTRY_COMPARE(date->text(), u"Friday, January 1"_s);
        QCOMPARE(calendar.year(view->monthCalendar()->month()), 2027);
        QCOMPARE(calendar.month(view->monthCalendar()->month()), 1);
        QCOMPARE(sectionOfExam(), std::optional<EventGroup>(EventGroup::today));
        window->close();
    }
};

// The .moc include has to follow the class: a Q_OBJECT class defined in a .cpp gets its
// meta-object code from there, and QtTest finds the test slots through it.
PELKO_TEST(EventsInWindowTest)
#include "tst_events_in_window.moc"
