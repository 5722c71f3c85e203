// A timetable imported under one time zone and opened under another, as the user meets it in the main window: a
// calendar file of Monday classes from 4 January to 17 May 2027 and one lab moved to Monday 11 January, imported
// and saved on the Events page under UTC; the next launch, under America/Los_Angeles, shows Monday 4 January as
// week 1 with its own class (not the moved lab of the week after), and the editor's term runs from 4 January to
// 17 May.
#include "account/account_store.h"
#include "app/main_window.h"
#include "app/pelko_app.h"
#include "app/root_view.h"
#include "calendar_handoff.h"
#include "core/app_language.h"
#include "core/clock.h"
#include "core/dialog_center.h"
#include "core/settings.h"
#include "core/snackbar_center.h"
#include "import/incoming_files.h"
#include "platform/api_base_url.h"
#include "platform/keychain_store.h"
#include "support/fake_server.h"
#include "support/hang_limit.h"
#include "support/test_registry.h"
#include "support/time_zone_override.h"
#include "timetable/timetable_store.h"
#include "ui/events/events_view.h"
#include "ui/kit/styled_button.h"
#include "ui/timetable/class_row.h"
#include "ui/timetable/timetable_card_header.h"
#include "ui/timetable/timetable_courses_card.h"
#include "ui/timetable/timetable_day_card.h"
#include "ui/timetable/timetable_editor_sheet.h"
#include "ui/timetable/timetable_import_presenter.h"
#include "ui/timetable/timetable_upload_sheet.h"
#include "ui/timetable/upload_pickers.h"
#include "window_fixture_steps.h"
#include "window_roads.h"

#include <QAction>
#include <QApplication>
#include <QDateEdit>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace pelko::tst_term_days_in_window_detail {

// The same id goes into the saved session and into the server's answer to /v1/me, so both launches
// belong to one account.
const QString kUser = u"term-user"_s;

// Algebra every Monday of the term at 09:00, and the lab moved to Monday 11 January at 14:00. Floating times:
// the zone of the import.
QByteArray termCalendar()
{
    // COUNT=20 includes the first class, so the last one falls 19 weeks, or 133 days, after 4
    // January: 17 May, the last day the test expects. The lab lies inside that span and doesn't
    // stretch the term.
    return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\n"
           "BEGIN:VEVENT\r\nUID:algebra\r\nSUMMARY:Algebra\r\nDTSTART:20270104T090000\r\nDTEND:20270104T100000\r\n"
           "RRULE:FREQ=WEEKLY;COUNT=20\r\nEND:VEVENT\r\n"
           "BEGIN:VEVENT\r\nUID:lab\r\nSUMMARY:Moved lab\r\nDTSTART:20270111T140000\r\nDTEND:20270111T150000\r\n"
           "END:VEVENT\r\nEND:VCALENDAR\r\n";
}

// Qt::LocalTime is read in the zone in force at the call, so the TimeZoneOverride has to be in
// place first: 08:00 under America/Los_Angeles in January is 16:00 UTC.
Date localTime(QDate day, int hour)
{
    return Date::fromDateTime(QDateTime(day, QTime(hour, 0), Qt::LocalTime));
}

// Null when the window's centre is not a RootView or no visible EventsView turns up within the
// limit; callers check before going on.
EventsView *openEvents(PelkoApp &app, MainWindow *window)
{
    auto *root = qobject_cast<RootView *>(window->centralWidget());
    if (!root)
        return nullptr;
    app.router().navigate(Route::events());
    EventsView *view = nullptr;
    // The page may be absent or still another one just after navigate(), so the lookup is repeated
    // until the view is there and visible.
    if (!QTest::qWaitFor(
            [&] { return root->page() && (view = root->page()->findChild<EventsView *>()) && view->isVisible(); },
            test::kHangLimitMs))
        return nullptr;
    return view;
}

// The titles of the classes on the card in front.
QStringList frontClasses(TimetableCoursesCard *card)
{
    // The card in front is the visible one with offset 0. Without a day list the result is empty,
    // while no front card at all gives the placeholder text, so a failed comparison tells the two
    // apart.
    for (TimetableDayCard *day : card->dayCards()) {
        if (day->offset() != 0 || !day->isVisible())
            continue;
        QStringList titles;
        if (TimetableDayList *list = day->dayList())
            for (ClassRow *row : list->rows())
                titles << row->course().title;
        return titles;
    }
    return {u"(no card in front)"_s};
}

} // namespace pelko::tst_term_days_in_window_detail

// Two launches are played in one process: two PelkoApp objects built one after the other, each
// under its own time zone and manual clock, over the same settings, saved session and fake server.
class TermDaysInWindowTest : public QObject
{
    Q_OBJECT
    std::unique_ptr<pelko::test::FakeServer> m_server;
    QTemporaryDir m_folder;

private Q_SLOTS:
    void init()
    {
        using namespace pelko;
        namespace d = tst_term_days_in_window_detail;
        Settings::setStandard(std::make_shared<Settings>(m_folder.filePath(u"settings.json"_s)));
        AppLanguage::applyLive(AppLanguage::en);
        m_server = std::make_unique<test::FakeServer>();
        QVERIFY(m_server->start());
        m_server->route("GET", u"/v1/me"_s,
                        test::FakeResponse::json(200, QJsonObject{{u"id"_s, d::kUser},
                                                                  {u"email"_s, u"ana@example.com"_s},
                                                                  {u"providers"_s, QJsonArray{u"email"_s}}}));
        // Set once the server has started, and before the test builds its first PelkoApp.
        qputenv(kAPIBaseURLVariable, m_server->baseUrl().toString().toUtf8());
    }
    // The settings of the process outlive the test's own objects, so what the test put into the
    // shared stores, the keychain, the clock and the environment is taken out here.
    void cleanup()
    {
        using namespace pelko;
        IncomingFiles::shared().setCalendarFiles({});
        DialogCenter::shared().dismiss();
        if (const auto &toast = SnackbarCenter::shared().current())
            SnackbarCenter::shared().dismiss(toast->id);
        KeychainStore::remove(KeychainStore::Key::accountSession);
        TimetableStore::shared().load(std::nullopt);
        Clock::setShared(nullptr);
        AppLanguage::resetForTesting();
        qunsetenv(kAPIBaseURLVariable);
        m_server.reset();
    }

    void aTermImportedUnderUTCKeepsItsDaysWestOfIt()
    {
        using namespace pelko;
        namespace d = tst_term_days_in_window_detail;
        // Saved before either app is built, because both are expected to be signed in from the
        // start.
        test::saveAccountSession(u"tok-term"_s, d::kUser);
        {
            // Declared first in this block and so destroyed last: the first app is torn down still
            // under UTC, and the override ends before the next one begins.
            const test::TimeZoneOverride zone(u"UTC"_s);
            Clock::setShared(std::make_shared<ManualClock>(d::localTime(QDate(2027, 1, 1), 10)));
            PelkoApp app;
            QVERIFY(app.account().isSignedIn());
            MainWindow *window = app.openMainWindow();
            window->resize(1240, 800);
            QVERIFY(QTest::qWaitForWindowExposed(window));
            EventsView *view = d::openEvents(app, window);
            QVERIFY(view);
            QPointer<TimetableUploadSheet> upload;
            test::handCalendarOn(view, m_folder.filePath(u"term.ics"_s), d::termCalendar(), upload);
            // A failed check inside a helper returns from the helper alone, so the test has to
            // stop itself before it uses the upload sheet.
            if (QTest::currentTestFailed())
                return;
            TimetableEditorSheet *editor = nullptr;
            QTRY_VERIFY_WITH_TIMEOUT((editor = upload->pickers().editor()) && editor->isVisible(), test::kHangLimitMs);
            QCOMPARE(editor->firstDay()->date(), QDate(2027, 1, 4));
            QCOMPARE(editor->lastDay()->date(), QDate(2027, 5, 17));
            QTest::mouseClick(editor->saveButton(), Qt::LeftButton);
            QTRY_VERIFY_WITH_TIMEOUT(TimetableStore::shared().timetable(), test::kHangLimitMs);
            // The weekly class counts as one course, not twenty; the moved lab is the other.
            QCOMPARE(TimetableStore::shared().timetable()->courses.size(), 2);
            test::window_fixture::closeWindowsBut(window);
            window->close();
        }

        // The next launch, on the west coast, on Monday 4 January before the first class.
        const test::TimeZoneOverride zone(u"America/Los_Angeles"_s);
        // 08:00 is an hour before Algebra. Were the first day kept as midnight UTC, it would read
        // here as 16:00 on Sunday 3 January, a day in the week before, and the week count would be
        // one off.
        Clock::setShared(std::make_shared<ManualClock>(d::localTime(QDate(2027, 1, 4), 8)));
        // The shared store outlives the first PelkoApp, so it is loaded with no value before the
        // second one is built.
        TimetableStore::shared().load(std::nullopt);
        PelkoApp app;
        QVERIFY(app.account().isSignedIn());
        MainWindow *window = app.openMainWindow();
        window->resize(1240, 800);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        EventsView *view = d::openEvents(app, window);
        QVERIFY(view);
        TimetableCoursesCard *card = view->coursesCard();
        QVERIFY(card);
        // Badge and classes are read after the cards are ready, not while the page is still
        // filling.
        QTRY_VERIFY_WITH_TIMEOUT(card->cardsReady() && card->header()->weekBadge()->isVisible(), test::kHangLimitMs);
        QCOMPARE(card->header()->weekBadge()->text(), u"Week 1"_s);
        // A week too far would put the lab of 11 January on this card as well.
        QCOMPARE(d::frontClasses(card), QStringList{u"Algebra"_s});

        // Edit Timetable: the term as it was imported.
        QAction *edit = nullptr;
        // Found by its English text, which relies on the language set in init(); without a match
        // the pointer stays null and the next check fails.
        for (QAction *action : card->header()->moreMenu()->actions())
            edit = action->text() == u"Edit Timetable"_s ? action : edit;
        QVERIFY(edit);
        edit->trigger();
        TimetableEditorSheet *editor = nullptr;
        // This editor comes from the page's import presenter, not from the upload sheet's pickers
        // as in the first launch.
        QTRY_VERIFY_WITH_TIMEOUT((editor = view->importPresenter()->editor()) && editor->isVisible(), test::kHangLimitMs);
        QCOMPARE(editor->firstDay()->date(), QDate(2027, 1, 4));
        QCOMPARE(editor->lastDay()->date(), QDate(2027, 5, 17));
        // The written text is compared too, since date() alone doesn't show what the user reads in
        // the field.
        QCOMPARE(editor->firstDay()->text(), QLocale().toString(QDate(2027, 1, 4), editor->firstDay()->displayFormat()));
        test::window_fixture::closeWindowsBut(window);
        window->close();
    }
};

PELKO_TEST(TermDaysInWindowTest)
#include "tst_term_days_in_window.moc"
