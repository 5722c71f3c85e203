/*
 * Tests the Today page's height limit for the conversation, its hover scope, the date and length
 * line of a recording, and the material that the home chat receives. The chat tests share one
 * path: a fixture fills a library and an events store, open() saves and builds the page from them,
 * and lines() returns the texts of the context the page produces. Records have to be in place
 * before open(), and lines() needs an open page. Time zone and clock are pinned, so dates and
 * weekdays can be compared as literal text.
 */
#include "core/app_language.h"
#include "core/calendar.h"
#include "core/clock.h"
#include "core/date_formatters.h"
#include "core/settings.h"
#include "events/events_state.h"
#include "library/library_store.h"
#include "model/course_category.h"
#include "model/meeting_project.h"
#include "model/meeting_summary.h"
#include "support/test_environment.h"
#include "support/test_registry.h"
#include "support/time_zone_override.h"
#include "ui/today/home_chat_context.h"
#include "ui/today/hover_scope.h"
#include "ui/today/today_view.h"
#include "ui/today/today_viewport.h"

#include <QEnterEvent>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <cmath>
#include <limits>
#include <memory>

using namespace Qt::StringLiterals;

namespace pelko {
namespace today_material_test {

// 2025-03-04 10:00 UTC, a Tuesday.
constexpr double kNow = 1741082400;

// A library file of its own, a page on it, an events store fed by the test and a clock standing at kNow.
struct Fixture {
    // Declared ahead of the other members so that the zone is in force while they are built, and
    // is given back after they are gone.
    test::TimeZoneOverride zone{u"UTC"_s};
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>(Date::fromUnixSeconds(kNow));
    // A random UUID in the file name keeps two fixtures in the same folder from opening one
    // library.
    QString path = test::TestEnvironment::instance().current() + u"/today-"_s
                   + QUuid::createUuid().toString(QUuid::WithoutBraces) + u".sqlite"_s;
    std::unique_ptr<LibraryStore> store = std::move(LibraryStore::open(path).value());
    EventsState events;
    std::unique_ptr<TodayView> page;

    Fixture()
    {
        Settings::setStandard(std::make_shared<Settings>());
        Clock::setShared(clock);
        events.load(u"U1"_s);
    }
    ~Fixture()
    {
        // The page goes while the shared clock is still the test's own and the store and events it
        // points to still exist.
        page.reset();
        Clock::setShared(nullptr);
    }
    // Adds a recording made hoursAgo before kNow. No overview leaves the summary data unset, while
    // an empty string stores a summary whose overview is empty; the chat material treats these two
    // cases differently.
    MeetingProject *record(const QString &title, double hoursAgo, const std::optional<QString> &overview)
    {
        // The store takes over the object. The returned pointer serves the test for further
        // changes until the store removes the project.
        auto *project = store->insert(std::make_unique<MeetingProject>(title, SourceKind(SourceKind::recording)));
        project->setCreatedAt(Date::fromUnixSeconds(kNow - hoursAgo * 3600));
        if (overview) {
            MeetingSummary summary;
            summary.overview = *overview;
            project->setSummaryData(summary.encoded());
        }
        return project;
    }
    // Call it once the records are set up. The page receives plain pointers to the store and the
    // events, so it must not outlive the fixture, and a second call would destroy the page
    // returned by the first.
    TodayView &open()
    {
        (void)store->save();
        TodayView::Sources sources;
        sources.context = store.get();
        sources.events = &events;
        sources.timetableLines = [] { return QStringList(); };
        page = std::make_unique<TodayView>(std::move(sources));
        return *page;
    }
    QStringList lines()
    {
        QStringList texts;
        // The lambdas capture by reference, so this count carries on from segment to segment. They
        // are there because the test macros leave with a bare return, which a function returning a
        // list can't contain; a failed check leaves just its lambda and the loop continues.
        qint64 number = 0;
        for (const TranscriptSegment &line : page->homeChatContext(page->openEvents()).segments) {
            // Numbered from 1 without gaps, and nothing but a number and a text.
            [&] { QCOMPARE(line.id, ++number); }();
            [&] { QVERIFY(!line.start && !line.end && !line.speaker && !line.page && !line.lowConfidence); }();
            texts.append(line.text);
        }
        return texts;
    }
};

} // namespace today_material_test

// QtTest runs the private slots as tests and takes the rows of a slot from the one with the same
// name plus _data, so such a pair has to be renamed together.
class TodayMaterialTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs after every row, also a failed one, so a language applied by one row doesn't reach the
    // next.
    void cleanup() { AppLanguage::resetForTesting(); }

    void conversationLimit_data()
    {
        QTest::addColumn<double>("height");
        QTest::addColumn<double>("limit");
        // The limits fit the height less 330 with a floor of 240: 1000 gives 670, while 500 would
        // give 170 and 400 only 70, so both of those stop at 240.
        QTest::newRow("tall page") << 1000.0 << 670.0;
        QTest::newRow("before the first report") << TodayViewport::kStartHeight << 370.0;
        QTest::newRow("500 keeps the floor") << 500.0 << 240.0;
        QTest::newRow("short page") << 400.0 << 240.0;
    }
    void conversationLimit()
    {
        QFETCH(double, height);
        QFETCH(double, limit);
        TodayViewport viewport;
        QWidget area;
        // Built before the height is set, so the limit has to follow the viewport's later change
        // and not just the value found at construction.
        auto *modifier = new ConversationMaxHeight(viewport, &area);
        viewport.setHeight(height);
        QCOMPARE(modifier->limit(), limit);
        QCOMPARE(area.maximumHeight(), int(limit));
    }

    void viewportSignalsOnlyRealChanges()
    {
        TodayViewport viewport;
        QCOMPARE(viewport.height(), 700.0);
        QSignalSpy changed(&viewport, &TodayViewport::heightChanged);
        viewport.setHeight(700);
        QCOMPARE(changed.count(), 0);
        viewport.setHeight(1000);
        viewport.setHeight(1000);
        QCOMPARE(changed.count(), 1);
        // Not-a-number equals nothing, not even itself.
        viewport.setHeight(std::numeric_limits<double>::quiet_NaN());
        viewport.setHeight(std::numeric_limits<double>::quiet_NaN());
        // One signal came from 1000 and one from each of the two not-a-number calls, since an
        // equality test can't recognise the repeated value.
        QCOMPARE(changed.count(), 3);
        // Comparisons with not-a-number are false, so a clamp written the other way round could
        // pass it on; the limit has to come out as the floor.
        QCOMPARE(ConversationMaxHeight::limit(viewport.height()), ConversationMaxHeight::kFloor);
    }

    void hoverScopeTellsItsContent()
    {
        QList<bool> told;
        // Starts as true so that the check after construction proves the builder ran and was given
        // false.
        bool builtWith = true;
        HoverScope scope(
            [&builtWith](bool hovering) {
                builtWith = hovering;
                return new QLabel(u"card"_s);
            },
            [&told](bool hovering) { told.append(hovering); });
        QVERIFY(!builtWith);
        QVERIFY(qobject_cast<QLabel *>(scope.content()));
        QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(&scope, &enter);
        // A repeated enter changes nothing, so the list at the end holds one true and one false
        // for three events.
        QCoreApplication::sendEvent(&scope, &enter);
        QVERIFY(scope.hovering());
        QCoreApplication::sendEvent(&scope, &leave);
        QVERIFY(!scope.hovering());
        QCOMPARE(told, (QList<bool>{true, false}));
    }

    void recordingMetaLine_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<bool>("chinese");
        QTest::addColumn<QString>("length");
        // Without a positive length the line is the date alone, with no separator left hanging
        // after it.
        QTest::newRow("no length") << 0.0 << false << QString();
        QTest::newRow("negative length") << -5.0 << false << QString();
        // The length as the library's cards, the recording's page and the export show it (durationText).
        QTest::newRow("seconds below a minute") << 24.0 << false << u" · 24 sec"_s;
        QTest::newRow("seconds below a minute, Chinese") << 30.0 << true << u" · 30 秒"_s;
        // Seconds are rounded before the unit is chosen: 59.5 becomes 60 and so reads as one
        // minute, not as 60 seconds.
        QTest::newRow("half a second rounds away from zero") << 59.5 << false << u" · 1 min"_s;
        // Minutes are cut, not rounded: 179 seconds are 2 minutes and 59 seconds and stay at 2.
        QTest::newRow("2:59 is two whole minutes") << 179.0 << false << u" · 2 min"_s;
        QTest::newRow("2:30 is two whole minutes") << 150.0 << false << u" · 2 min"_s;
        // Rounding gives 119 seconds, which holds one whole minute.
        QTest::newRow("a second short of two minutes, Chinese") << 119.4 << true << u" · 1 分钟"_s;
    }
    void recordingMetaLine()
    {
        QFETCH(double, seconds);
        QFETCH(bool, chinese);
        QFETCH(QString, length);
        AppLanguage::applyLive(chinese ? AppLanguage::zhHans : AppLanguage::en);
        const test::TimeZoneOverride zone(u"UTC"_s);
        MeetingProject recording(u"Lecture"_s, SourceKind(SourceKind::recording));
        const Date now = Date::fromUnixSeconds(today_material_test::kNow);
        recording.setCreatedAt(Date::fromUnixSeconds(today_material_test::kNow - 3600));
        recording.setDurationSeconds(seconds);
        // The expected date comes from the shared formatter in the row's language, so this test
        // pins the length and the way the two are joined, not the date format.
        const QString date = dateTimeLine(recording.createdAt(), now, Calendar::current());
        QVERIFY(!date.isEmpty());
        QCOMPARE(TodayView::recordingMetaLine(recording, now), date + length);
    }

    void emptyLibraryGivesOneLine()
    {
        today_material_test::Fixture f;
        // Recordings without any overview count as none.
        f.record(u"Silent"_s, 1, std::nullopt);
        // This one has a stored summary with an empty overview, unlike the one above, which has no
        // summary at all.
        f.record(u"Blank"_s, 2, u""_s);
        f.open();
        QCOMPARE(f.lines(), QStringList{u"(The user has no recordings or events yet.)"_s});
    }

    // Only the 80 newest recordings may give lines; the ones without an overview give none and take no number.
    void newestEightyRecordings()
    {
        today_material_test::Fixture f;
        // Class 1 is the newest and each next one is an hour older. The two newest have no
        // overview, which tells apart a limit on recordings from a limit on lines.
        for (int i = 0; i < 83; ++i)
            f.record(u"Class %1"_s.arg(i + 1), i, i < 2 ? std::nullopt : std::optional(u"Overview %1"_s.arg(i + 1)));
        f.open();
        const QStringList lines = f.lines();
        // The newest eighty are Class 1 to Class 80, and two of them give no line, so 78 remain.
        // Were the limit counted in lines, there would be 80, ending with Class 82.
        QCOMPARE(lines.size(), 78);
        QCOMPARE(lines.first(), u"[Recording] Class 3 — recorded 2025-03-04 (Tuesday): Overview 3"_s);
        QVERIFY(lines.last().startsWith(u"[Recording] Class 80 — "_s));
    }

    void recordingLines()
    {
        today_material_test::Fixture f;
        auto *physics = f.store->insert(std::make_unique<CourseCategory>(u"Physics"_s, 0));
        auto *gone = f.store->insert(std::make_unique<CourseCategory>(u"Gone"_s, 1));
        MeetingProject *filed = f.record(u"Optics"_s, 1, u"Lenses\nand\nmirrors"_s);
        filed->setCategoryID(physics->id());
        MeetingProject *orphan = f.record(u"Waves"_s, 30, u"Standing waves"_s);
        orphan->setCategoryID(gone->id());
        // The recording keeps the ID of the removed category, and its line must then leave out the
        // course.
        f.store->remove(gone);
        MeetingProject *cardOnly = f.record(u""_s, 50, std::nullopt);
        // Unreadable summary data makes the line fall back to the card summary, whose line break
        // becomes a space.
        cardOnly->setSummaryData(QByteArray("{not json"));
        cardOnly->setCardSummary(u"Card\ntext"_s);
        MeetingProject *emptyOverview = f.record(u"Empty"_s, 60, u""_s);
        // A summary that can be read but has an empty overview does not fall back to the card
        // text, so this recording gives no line.
        emptyOverview->setCardSummary(u"Card text never used"_s);
        MeetingProject *binned = f.record(u"Binned"_s, 70, u"Thrown away"_s);
        binned->setDeletedAt(Date::fromUnixSeconds(today_material_test::kNow));
        f.open();
        const QString untitled = cardOnly->displayTitle();
        QCOMPARE(f.lines(), (QStringList{
                                u"[Recording] Optics — recorded 2025-03-04 (Tuesday) — course: Physics: Lenses and mirrors"_s,
                                u"[Recording] Waves — recorded 2025-03-03 (Monday): Standing waves"_s,
                                u"[Recording] "_s + untitled + u" — recorded 2025-03-02 (Sunday): Card text"_s,
                            }));
    }

    void eventLines()
    {
        today_material_test::Fixture f;
        ManualEvent timed;
        timed.id = QUuid::createUuid();
        timed.title = u"Lab report"_s;
        // Two days and five hours after Tuesday 10:00 is Thursday 15:00.
        timed.date = Date::fromUnixSeconds(today_material_test::kNow + 2 * 86400 + 5 * 3600);
        timed.hasTime = true;
        timed.location = u"Room 101"_s;
        timed.notes = u"Bring goggles"_s;
        f.events.addManualEvent(timed);
        ManualEvent allDay;
        allDay.id = QUuid::createUuid();
        allDay.title = u"Essay"_s;
        allDay.date = Date::fromUnixSeconds(today_material_test::kNow + 86400);
        // An all-day event carries its calendar day as text, and its line shows no time.
        allDay.day = u"2025-03-05"_s;
        f.events.addManualEvent(allDay);
        ManualEvent finished;
        finished.id = QUuid::createUuid();
        finished.title = u"Already done"_s;
        finished.date = Date::fromUnixSeconds(today_material_test::kNow);
        f.events.addManualEvent(finished);
        // Done is stored under the event's key, not its bare ID, and takes the event out of the
        // material.
        f.events.setDone(manualEventKey(finished.id), true);
        f.open();
        const QStringList lines = f.lines();
        QCOMPARE(lines.size(), 2);
        QVERIFY(lines.contains(u"[Event] Lab report — due: 2025-03-06 (Thursday) 15:00 — place: Room 101 — notes: Bring goggles"_s));
        QVERIFY(lines.contains(u"[Event] Essay — due: 2025-03-05 (Wednesday)"_s));

        StudyEvent undated;
        undated.task = u"Read chapter 2"_s;
        undated.projectTitle = u"Optics"_s;
        undated.location = u""_s;
        // An empty location counts as none: the line has no place part.
        QCOMPARE(HomeChatContext::eventLine(undated), u"[Event] Read chapter 2 — due: no date — from recording: Optics"_s);
    }

    void contextFields_data()
    {
        QTest::addColumn<bool>("chinese");
        QTest::addColumn<QString>("title");
        QTest::newRow("en") << false << u"All recordings and Events"_s;
        QTest::newRow("zh") << true << u"所有录音和 Events"_s;
    }
    void contextFields()
    {
        QFETCH(bool, chinese);
        QFETCH(QString, title);
        AppLanguage::applyLive(chinese ? AppLanguage::zhHans : AppLanguage::en);
        today_material_test::Fixture f;
        f.open();
        const ChatService::Context context = f.page->homeChatContext({});
        QCOMPARE(context.title, title);
        QCOMPARE(context.cacheKey, std::optional(u"pelko-chat-home"_s));
        QVERIFY(!context.isLive);
        QVERIFY(!context.summaryNotes);
        QVERIFY(context.summaryOverview->startsWith(u"Today is 2025-03-04 (Tuesday). The material lists"_s));
        QVERIFY(context.summaryOverview->contains(u"Calendar for checking weekdays: 2025-03-01 Sat, "_s));
        // The weekday list runs from three days before today, 1 March, to three weeks after it, 25
        // March.
        QVERIFY(context.summaryOverview->endsWith(u"2025-03-25 Tue"_s));
    }
};

PELKO_TEST(TodayMaterialTest)

} // namespace pelko

#include "tst_today_material.moc"
