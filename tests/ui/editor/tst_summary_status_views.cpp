/*
 * Checks what a user reads while a meeting's summary is on its way and while a library pull runs.
 * summaryWaitState boils the project's status, its stored summary, notifications, server knowledge
 * and local tasks down to one state, and summaryWaitText words that state, which the skeleton can
 * then show. SyncProgressLine gets its numbers from a SyncEngine instead. The language is
 * process-wide state, so it is set before a test runs and reset after it.
 */
#include "model/meeting_project.h"
#include "processing/processing_coordinator.h"
#include "support/test_registry.h"
#include "support/widget_snapshot.h"
#include "sync/sync_engine.h"
#include "ui/editor/summary_status_views.h"
#include "ui/kit/app_visibility.h"
#include "ui/kit/kit_looks.h"

#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace pelko {
namespace summary_status_views_test {

// A coordinator whose running tasks the test sets.
class TaskCoordinator : public ProcessingCoordinator
{
public:
    // Hands the base class a list with this one id, so the project counts as being processed here
    // without any real work being started.
    void run(const QUuid &id) { setTasks({id}); }
};

} // namespace summary_status_views_test

class SummaryStatusViewsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this before each data row too, so a row that switched to Chinese cannot change
    // the texts the next one compares.
    void init() { AppLanguage::applyLive(AppLanguage::en); }
    // Runs even when a comparison fails and leaves its test early, which is why the tests do not
    // switch the language back themselves.
    void cleanup() { AppLanguage::resetForTesting(); }

    void waitStates_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("hasSummary");
        QTest::addColumn<bool>("awaiting");
        QTest::addColumn<bool>("onServer");
        QTest::addColumn<int>("coordinator"); // 0 none, 1 idle, 2 fetching, 3 processing here, 4 fetching+processing
        QTest::addColumn<SummaryWaitState>("expected");
        // A stored summary ends the wait although every other signal here still points to one.
        QTest::newRow("analysing with a stored summary")
            << u"analyzing"_s << true << true << true << 2 << SummaryWaitState::none;
        // The status decides before the other inputs: notified and fetching, yet there is nothing
        // to wait for once it is completed.
        QTest::newRow("completed without summary") << u"completed"_s << false << true << false << 2
                                                   << SummaryWaitState::none;
        QTest::newRow("failed without summary") << u"failed"_s << false << false << false << 3
                                                << SummaryWaitState::none;
        // Both signals are set on purpose; the notification says the summary is finished, so it
        // wins.
        QTest::newRow("notification beats fetching")
            << u"analyzing"_s << false << true << false << 2 << SummaryWaitState::readyLoading;
        // Knowledge from the server beats a task that is still running here.
        QTest::newRow("known on the server") << u"analyzing"_s << false << false << true << 3
                                             << SummaryWaitState::readyLoading;
        // Without a coordinator nobody can tell where the work runs, so the text stays general. An
        // idle coordinator, as in "another device" below, does prove that it is not running here.
        QTest::newRow("coordinator gone") << u"analyzing"_s << false << false << false << 0
                                          << SummaryWaitState::summarizing;
        // Value 4 marks the id as fetching and as processing, which pins down that fetching is
        // tested first.
        QTest::newRow("fetching") << u"analyzing"_s << false << false << false << 4 << SummaryWaitState::fetching;
        QTest::newRow("another device") << u"analyzing"_s << false << false << false << 1
                                        << SummaryWaitState::otherDevice;
        QTest::newRow("processing here") << u"analyzing"_s << false << false << false << 3
                                         << SummaryWaitState::summarizing;
    }

    void waitStates()
    {
        QFETCH(QString, status);
        QFETCH(bool, hasSummary);
        QFETCH(bool, awaiting);
        QFETCH(bool, onServer);
        QFETCH(int, coordinator);
        QFETCH(SummaryWaitState, expected);

        MeetingProject project(u"Lecture"_s, SourceKind::recording);
        project.setStatusRaw(status);
        // Presence is what counts, as the call below passes has_value(); an empty JSON object is
        // enough.
        if (hasSummary)
            project.setSummaryData(QByteArray("{}"));
        const QUuid id = project.id();
        SyncEngine engine;
        if (onServer)
            engine.noteSummarizedOnServer(id);
        summary_status_views_test::TaskCoordinator processing;
        // Value 4 passes through this branch and the next, while 1 passes through neither and
        // leaves an idle coordinator.
        if (coordinator == 2 || coordinator == 4)
            processing.markFetching(id);
        if (coordinator >= 3)
            processing.run(id);
        const QSet<QUuid> notified = awaiting ? QSet<QUuid>{id} : QSet<QUuid>{};
        // This overload takes each input as an argument, so the rows work on a local engine and
        // leave the shared one alone.
        QCOMPARE(summaryWaitState(project.status(), project.summaryData().has_value(), id, notified,
                                  engine.summarizedOnServer(), coordinator == 0 ? nullptr : &processing),
                 expected);
    }

    void waitStateFollowsTheSharedEngine()
    {
        MeetingProject project(u"Lecture"_s, SourceKind::recording);
        project.setStatusRaw(u"analyzing"_s);
        // The short overload has no engine argument; what changes its answer further down is the
        // note made on the shared engine.
        QCOMPARE(summaryWaitState(project, nullptr), SummaryWaitState::summarizing);
        QCOMPARE(summaryWaitState(project, nullptr, {project.id()}), SummaryWaitState::readyLoading);
        QSignalSpy changed(&SyncEngine::shared(), &SyncEngine::summarizedOnServerChanged);
        SyncEngine::shared().noteSummarizedOnServer(project.id());
        // Noting the same id twice must signal once, or listeners would refresh for nothing.
        SyncEngine::shared().noteSummarizedOnServer(project.id());
        QCOMPARE(changed.count(), 1);
        QCOMPARE(summaryWaitState(project, nullptr), SummaryWaitState::readyLoading);
    }

    void waitTexts()
    {
        // The state none has no wording of its own and falls back to the loading text.
        QCOMPARE(summaryWaitText(SummaryWaitState::none), summaryWaitText(SummaryWaitState::readyLoading));
        QCOMPARE(summaryWaitText(SummaryWaitState::otherDevice), u"Being summarized on another device…"_s);
        AppLanguage::applyLive(AppLanguage::zhHans);
        QCOMPARE(summaryWaitText(SummaryWaitState::readyLoading), u"总结已完成，正在加载…"_s);
        QCOMPARE(summaryWaitText(SummaryWaitState::fetching), u"正在取回总结…"_s);
        QCOMPARE(summaryWaitText(SummaryWaitState::summarizing), u"正在总结…"_s);
    }

    void skeletonPulsesOnlyWhenItMay()
    {
        // The first argument moves the pulse: 0.5 at the start, 0.75 at the second point. With the
        // flag set, that same point stays at 0.5.
        QCOMPARE(SummarySkeleton::pulseOpacity(0, false), 0.5);
        QCOMPARE(SummarySkeleton::pulseOpacity(M_PI / 4.8, false), 0.75);
        QCOMPARE(SummarySkeleton::pulseOpacity(M_PI / 4.8, true), 0.5);

        QWidget window;
        auto *skeleton = new SummarySkeleton(u"Summarizing…"_s, &window);
        QCOMPARE(skeleton->accessibleName(), u"Summarizing…"_s);
        // Nothing has been shown yet, so no animation may run.
        QVERIFY(!skeleton->isPulsing());
        window.resize(400, 300);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // These switches are process-wide, so both are set here rather than relying on what an
        // earlier test left behind.
        AppVisibility::shared().setVisible(true);
        AppVisibility::shared().setLowPower(false);
        QVERIFY(skeleton->isPulsing());
        skeleton->setReduceMotion(true);
        QVERIFY(!skeleton->isPulsing());
        // Stopping puts the bars back to their resting opacity instead of freezing them in
        // mid-pulse.
        QCOMPARE(skeleton->barsOpacity(), 0.5);
        skeleton->setReduceMotion(false);
        QVERIFY(skeleton->isPulsing());
        skeleton->hide();
        QVERIFY(!skeleton->isPulsing());
    }

    void syncLabels_data()
    {
        QTest::addColumn<std::optional<qint64>>("total");
        QTest::addColumn<QString>("english");
        QTest::addColumn<QString>("chinese");
        QTest::newRow("no total") << std::optional<qint64>() << u"Syncing, 12 received…"_s
                                  << u"正在同步，已收到 12 条…"_s;
        QTest::newRow("total") << std::optional<qint64>(40) << u"Syncing 12/40"_s << u"正在同步 12/40"_s;
        // A total of zero is treated like a missing one, so the line does not read 12/0.
        QTest::newRow("zero total") << std::optional<qint64>(0) << u"Syncing, 12 received…"_s
                                    << u"正在同步，已收到 12 条…"_s;
    }

    void syncLabels()
    {
        QFETCH(std::optional<qint64>, total);
        QFETCH(QString, english);
        QFETCH(QString, chinese);
        QCOMPARE(SyncProgressLine::label(12, total), english);
        AppLanguage::applyLive(AppLanguage::zhHans);
        QCOMPARE(SyncProgressLine::label(12, total), chinese);
        // Large numbers are written without digit grouping.
        QCOMPARE(SyncProgressLine::label(12345, 100000), u"正在同步 12345/100000"_s);
    }

    void syncLineFollowsThePull()
    {
        // Declared before the window, so it is destroyed after the line that refers to it.
        SyncEngine engine;
        QWidget window;
        auto *line = new SyncProgressLine(engine, &window);
        window.show();
        // Showing the parent is not enough: the line keeps itself hidden until a pull reports
        // progress.
        QVERIFY(!line->isVisible());
        QVERIFY(line->text().isEmpty());
        // No event loop runs before the checks, so the line has to update within this call.
        engine.setPullProgress(PullProgress{3, 9});
        QVERIFY(line->isVisible());
        QCOMPARE(line->text(), u"Syncing 3/9"_s);
        engine.setPullProgress(std::nullopt);
        QVERIFY(!line->isVisible());
    }

    void pictures_data() { kit_test::addLookAndLanguageRows(); }

    void pictures()
    {
        kit_test::RowLook look;
        SyncEngine engine;
        // Set before the line exists, so the picture depends on the line reading the current
        // progress when it is built.
        engine.setPullProgress(PullProgress{12, 40});
        QWidget frame;
        frame.setAutoFillBackground(true);
        auto *column = new QVBoxLayout(&frame);
        column->setContentsMargins(16, 16, 16, 16);
        column->addWidget(new SyncProgressLine(engine, &frame));
        auto *skeleton = new SummarySkeleton(summaryWaitText(SummaryWaitState::otherDevice), &frame);
        // Holds the bars at a fixed opacity, so the picture does not depend on when it is taken.
        skeleton->setReduceMotion(true);
        column->addWidget(skeleton);
        frame.resize(480, frame.sizeHint().height());
        test::saveWidgetPng(&frame, u"summary-status-"_s + look.suffix());
    }
};

PELKO_TEST(SummaryStatusViewsTest)

} // namespace pelko

#include "tst_summary_status_views.moc"
