// A recording's length and an event's date as the main window shows them: one length reads the same on Home's
// Recent card, on its card in All Recordings and on its page; a date of another year than today's shows its year on
// the Events page. The window is the application's own; the user goes from page to page by the sidebar's rows and
// opens the recording from its card.
#include "road_window.h"
#include "core/calendar.h"
#include "events/events_state.h"
#include "model/meeting_project.h"
#include "support/test_registry.h"
#include "support/time_zone_override.h"
#include "timetable/import/timetable_import_center.h"
#include "ui/detail/detail_title_bar.h"
#include "ui/detail/project_detail_view.h"
#include "ui/events/events_view.h"
#include "ui/homepage/home_view.h"
#include "ui/homepage/recording_card.h"
#include "ui/sidebar/app_sidebar.h"
#include "ui/today/today_recent.h"

#include <QDateTime>
#include <QLabel>
#include <QScopeGuard>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace pelko::tst_lengths_and_dates_in_window_detail {

// The texts of the labels under `widget` that are shown.
QStringList shownTexts(QWidget *widget)
{
    // Visibility is judged up to `widget` only, so a label hidden inside a card is left out even
    // though findChildren finds it, while the state of anything above `widget` does not count.
    QStringList texts;
    for (QLabel *label : widget->findChildren<QLabel *>())
        if (label->isVisibleTo(widget) && !label->text().isEmpty())
            texts << label->text();
    return texts;
}

} // namespace pelko::tst_lengths_and_dates_in_window_detail

// Qt Test runs each slot once per row of the slot with the same name plus `_data`. Each run builds
// its own RoadWindow, so a row never works on the window of the row before.
class LengthsAndDatesInWindowTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void oneLengthReadsTheSameEverywhere_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<QString>("length");
        QTest::newRow("24 s") << 24.0 << u"24 sec"_s;
        QTest::newRow("24.4 s") << 24.4 << u"24 sec"_s;
        // Seconds are rounded before the unit is chosen: 59.5 becomes 60 and reads as a minute,
        // where 24.4 falls back to 24.
        QTest::newRow("59.5 s, rounded to a minute") << 59.5 << u"1 min"_s;
        // From a minute up the rest is dropped, not rounded: 179 s is 2 min 59 s and still reads
        // "2 min".
        QTest::newRow("2:59, whole minutes") << 179.0 << u"2 min"_s;
        QTest::newRow("2:30") << 150.0 << u"2 min"_s;
        // 3725 = 3600 + 2 * 60 + 5, and the 5 seconds are not shown.
        QTest::newRow("1:02:05") << 3725.0 << u"1 hr 2 min"_s;
    }
    void oneLengthReadsTheSameEverywhere()
    {
        using namespace pelko;
        namespace d = tst_lengths_and_dates_in_window_detail;
        QFETCH(double, seconds);
        QFETCH(QString, length);
        test::RoadWindow road;
        road.setUp();
        // A failed check inside a helper returns from that helper only, so the test has to ask and
        // stop by itself; the same goes after each click below.
        if (QTest::currentTestFailed())
            return;
        auto made = std::make_unique<MeetingProject>(u"Bio"_s, SourceKind::audio);
        made->setIsAutoTitle(false);
        made->setStatusRaw(u"completed"_s);
        made->setCreatedAt(Clock::shared().now().addingTimeInterval(-3600));
        made->setDurationSeconds(seconds);
        // The store takes ownership; the pointer it returns is what the card and the page are
        // matched against later.
        MeetingProject *project = road.store().insert(std::move(made));
        QVERIFY(road.store().save());

        // Home's Recent card.
        road.clickSidebarRow(&AppSidebar::homeRow);
        if (QTest::currentTestFailed())
            return;
        RecentCard *recent = nullptr;
        // The lookup is part of the condition, so every poll finds the card afresh rather than
        // holding one from before the page was ready.
        QTRY_VERIFY_WITH_TIMEOUT((recent = road.root()->findChild<RecentCard *>()) && recent->isVisible(),
                                 test::kHangLimitMs);
        const QStringList recentTexts = d::shownTexts(recent);
        // The separator is part of the match: without it "1 hr 2 min" would also pass for "2 min".
        QVERIFY2(std::ranges::any_of(recentTexts, [&](const QString &text) { return text.endsWith(u" · "_s + length); }),
                 qPrintable(recentTexts.join(u" | "_s)));

        // Its card in All Recordings.
        road.clickSidebarRow(&AppSidebar::libraryRow);
        if (QTest::currentTestFailed())
            return;
        RecordingCard *card = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((card = road.shownCard(project)), test::kHangLimitMs);
        QVERIFY2(card->metaLine().endsWith(u" · "_s + length), qPrintable(card->metaLine()));

        // Its page, opened from the card.
        road.clickCard(card);
        if (QTest::currentTestFailed())
            return;
        ProjectDetailView *page = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((page = road.root()->findChild<ProjectDetailView *>()) && page->isVisible()
                                     && page->project() == project,
                                 test::kHangLimitMs);
        auto *duration = page->findChild<DetailTitleBlock *>()->findChild<QWidget *>(u"duration"_s);
        QVERIFY(duration);
        // The length has a label of its own here, so the whole text is compared, with no
        // separator.
        QCOMPARE(duration->findChild<QLabel *>(u"metaText"_s)->text(), length);
    }

    void anotherYearsDateShowsItsYear_data()
    {
        QTest::addColumn<int>("days");
        QTest::addColumn<bool>("year");
        // Days are counted from the shared clock's today. In a 365-day year, 250 days on reaches
        // next year from day 116, and 200 days back reaches last year up to day 200, so the row
        // names hold for a today between those two.
        QTest::newRow("this year") << 10 << false;
        QTest::newRow("next year") << 250 << true;
        QTest::newRow("last year, overdue") << -200 << true;
    }
    void anotherYearsDateShowsItsYear()
    {
        using namespace pelko;
        QFETCH(int, days);
        QFETCH(bool, year);
        // Declared before the window, so the zone is in force while the window is built and until
        // it is gone.
        const test::TimeZoneOverride zone(u"UTC"_s);
        test::RoadWindow road;
        road.setUp();
        if (QTest::currentTestFailed())
            return;
        const Calendar calendar = Calendar::current();
        const Date today = calendar.startOfDay(Clock::shared().now());
        TimetableImporter::ExamItem exam;
        exam.title = u"Calculus final"_s;
        exam.day = calendar.addingDays(days, today).value_or(today);
        exam.start = 9 * 60;
        const QList<QUuid> added = TimetableImportCenter::shared().addExamEvents({exam}, TimetableImporter::Kind::exams);
        QCOMPARE(added.size(), 1);
        // The event goes into shared state that outlives this test; the guard takes it out on
        // every way out, a failed check included, and before `road` is destroyed.
        const auto remove = qScopeGuard([&] { EventsState::shared().removeManualEvent(added.first()); });
        road.clickSidebarRow(&AppSidebar::eventsRow);
        if (QTest::currentTestFailed())
            return;
        EventCard *card = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                // Cleared on each poll, so a card found earlier and since replaced is not kept.
                card = nullptr;
                for (EventCard *shown : road.root()->findChildren<EventCard *>())
                    card = shown->isVisible() && shown->taskLabel()->text() == u"Calculus final"_s ? shown : card;
                return card != nullptr;
            }(),
            test::kHangLimitMs);
        const QString examYear = QString::number(calendar.year(exam.day));
        const QString shown = card->dateLabel()->text();
        // Comparing with `year` checks both directions: the 10-day row fails if the year is shown,
        // the other two fail if it is missing.
        QVERIFY2(shown.contains(examYear) == year, qPrintable(shown));
    }
};

PELKO_TEST(LengthsAndDatesInWindowTest)
#include "tst_lengths_and_dates_in_window.moc"
