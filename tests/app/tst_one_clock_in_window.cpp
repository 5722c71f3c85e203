// The Events page's Today's Classes in the main window, with the English interface on desktops whose clocks differ:
// the header's time of day and the class times beside it are written on one clock, the desktop's.
#include "app/main_window.h"
#include "app/pelko_app.h"
#include "app/root_view.h"
#include "core/app_language.h"
#include "core/calendar.h"
#include "core/clock.h"
#include "core/date_formatters.h"
#include "core/settings.h"
#include "platform/api_base_url.h"
#include "support/fake_server.h"
#include "support/test_registry.h"
#include "support/time_zone_override.h"
#include "timetable/timetable_store.h"
#include "ui/events/events_view.h"
#include "ui/kit/fitted_text.h"
#include "ui/timetable/class_row.h"
#include "ui/timetable/timetable_card_header.h"
#include "ui/timetable/timetable_courses_card.h"
#include "ui/today/app_clock.h"

#include <QDateTime>
#include <QLocale>
#include <QScopeGuard>
#include <QTest>

using namespace Qt::StringLiterals;

namespace pelko::tst_one_clock_in_window_detail {

// A wall-clock time in May 2026, read in the process's local zone. The test calls it only after
// its zone override is in place, so hour 14 means 14:00 UTC there.
Date local(int day, int hour, int minute)
{
    return Date::fromDateTime(QDateTime(QDate(2026, 5, day), QTime(hour, minute), Qt::LocalTime));
}

} // namespace pelko::tst_one_clock_in_window_detail

class OneClockInWindowTest : public QObject
{
    Q_OBJECT
    std::unique_ptr<pelko::test::FakeServer> m_server;

private Q_SLOTS:
    // The server has to be running before its address is put in the environment, and both come
    // before the test body builds the application.
    void init()
    {
        pelko::Settings::setStandard(std::make_shared<pelko::Settings>());
        m_server = std::make_unique<pelko::test::FakeServer>();
        QVERIFY(m_server->start());
        qputenv(pelko::kAPIBaseURLVariable, m_server->baseUrl().toString().toUtf8());
    }
    // Runs after a failed row too, so the desktop locale and the shared clock, which outlive the
    // test object, don't leak into the next row. The trigger follows the clock's reset, the same
    // order as in the test.
    void cleanup()
    {
        qunsetenv(pelko::kAPIBaseURLVariable);
        m_server.reset();
        pelko::setDesktopClockLocaleForTesting(std::nullopt);
        pelko::Clock::setShared(nullptr);
        pelko::AppClock::shared().trigger();
    }

    // The interface stays English in each row and only the desktop's locale changes, so the zh_CN
    // row expects 14:36 and not 2:36 PM.
    void todaysClassesShowOneClock_data()
    {
        QTest::addColumn<QString>("desktop");
        QTest::addColumn<QString>("now");
        QTest::addColumn<QString>("classTimes");
        QTest::newRow("a 12-hour desktop (en_US)") << u"en_US"_s << u"2:36 PM"_s << u"2:00 PM, 3:40 PM"_s;
        QTest::newRow("a 24-hour desktop (en_GB)") << u"en_GB"_s << u"14:36"_s << u"14:00, 15:40"_s;
        QTest::newRow("a Chinese desktop (zh_CN)") << u"zh_CN"_s << u"14:36"_s << u"14:00, 15:40"_s;
    }
    void todaysClassesShowOneClock()
    {
        using namespace pelko;
        namespace d = tst_one_clock_in_window_detail;
        QFETCH(QString, desktop);
        QFETCH(QString, now);
        QFETCH(QString, classTimes);
        // Declared ahead of the application and the timetable guard, so the zone holds until both
        // are gone.
        const test::TimeZoneOverride zone(u"UTC"_s);
        setDesktopClockLocaleForTesting(QLocale(desktop));
        auto clock = std::make_shared<ManualClock>(d::local(11, 14, 36));
        Clock::setShared(clock);
        AppClock::shared().trigger();
        AppLanguage::applyLive(AppLanguage::en);

        PelkoApp app;
        MainWindow *window = app.openMainWindow();
        window->resize(1240, 800);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        auto *root = qobject_cast<RootView *>(window->centralWidget());
        QVERIFY(root);
        // Algebra on Mondays 14:00–15:40; 11 May 2026 is a Monday of the term.
        Timetable timetable;
        timetable.id = QUuid::createUuid();
        timetable.name = u"Spring"_s;
        // 4 May to 29 May, which takes in the clock's day, the 11th.
        timetable.termStart = Calendar::current().startOfDay(d::local(4, 12, 0));
        timetable.termEnd = Calendar::current().startOfDay(d::local(29, 12, 0));
        TimetableCourse algebra;
        algebra.title = u"Algebra"_s;
        algebra.weekday = 1;
        // Minutes after midnight: 840 for 14:00, and 940 for 15:40 below.
        algebra.start = 14 * 60;
        algebra.end = 15 * 60 + 40;
        timetable.courses = {algebra};
        TimetableStore::shared().save(timetable);
        // Also runs when a check below returns early, and before the application is destroyed,
        // since it is declared later.
        const auto removeTimetable = qScopeGuard([] { TimetableStore::shared().deleteTimetable(); });

        app.router().navigate(Route::events());
        EventsView *view = nullptr;
        // The page is looked up afresh on each try, and the assignment leaves the found view in
        // place for the lines below.
        QTRY_VERIFY(root->page() && (view = root->page()->findChild<EventsView *>()) && view->isVisible());
        auto *header = view->coursesCard()->findChild<TimetableCardHeader *>();
        QVERIFY(header);
        QTRY_VERIFY(!header->clockLabel()->text().isEmpty());
        const QString shown = header->clockLabel()->text();
        // The leading space matters: "12:36 PM" also ends with "2:36 PM" and would pass without
        // it.
        QVERIFY2(shown.endsWith(u' ' + now), qPrintable(shown));
        ClassRow *row = nullptr;
        // The timetable holds a single course, so the first row found is Algebra's.
        QTRY_VERIFY((row = view->coursesCard()->findChild<ClassRow *>()) != nullptr);
        QVERIFY2(row->spokenText().startsWith(classTimes + u", Algebra"_s), qPrintable(row->spokenText()));
        window->close();
    }
};

PELKO_TEST(OneClockInWindowTest)
#include "tst_one_clock_in_window.moc"
