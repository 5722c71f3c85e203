// What a screen reader is told while a recording runs in the application's own window, read from the events the
// application sends (an update handler records them) and the elements it exposes: the toolbar's search field and
// its Clear button say nothing while the recording clock runs, since what they say does not change.
#include "accessible_event_log.h"
#include "road_window.h"
#include "app/toolbar_search.h"
#include "support/hang_limit.h"
#include "support/test_registry.h"
#include "ui/recording/recording_workspace_view.h"

#include <QAccessible>
#include <QAccessibleInterface>
#include <QLineEdit>
#include <QTest>

using namespace Qt::StringLiterals;

namespace pelko::tst_accessible_live_in_window_detail {

// The recording page with a recording running, its microphone delivering; false when the window did not get
// there.
bool startRecording(test::RoadWindow &road)
{
    road.router().navigate(Route::workspace());
    road.settle();
    auto *workspace = qobject_cast<RecordingWorkspaceView *>(road.page());
    [&] { QVERIFY(workspace && workspace->showsSetupPane()); }();
    if (QTest::currentTestFailed())
        return false;
    test::RoadWindow::click(workspace->startButton());
    [&] {
        QTRY_COMPARE_WITH_TIMEOUT(road.recorder().phase(), RecordingController::Phase::recording, test::kHangLimitMs);
        QTRY_VERIFY(road.source && road.source->isRunning());
    }();
    return !QTest::currentTestFailed();
}

} // namespace pelko::tst_accessible_live_in_window_detail

class AccessibleLiveInWindowTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Twenty seconds of a recording, the clock moving on in tenths of a second as the recorder's tick does: the
    // search field and its Clear button keep their names and send no change of name, and no event is sent for an
    // element that is no longer valid.
    void theSearchFieldSaysNothingWhileTheClockRuns()
    {
        using namespace pelko;
        namespace d = tst_accessible_live_in_window_detail;
        test::RoadWindow road;
        road.setUp();
        if (QTest::currentTestFailed())
            return;
        QVERIFY(d::startRecording(road));
        auto *field = road.row()->search()->findChild<QLineEdit *>(u"searchField"_s);
        auto *clear = road.row()->search()->findChild<QWidget *>(u"clearSearch"_s);
        QVERIFY(field && clear);
        test::AccessibleEventLog log;
        const double startedAt = road.recorder().elapsed();
        for (int step = 0; step < 200; ++step) {
            road.speak(1600);
            road.advance(0.1);
        }
        QVERIFY2(road.recorder().elapsed() - startedAt >= 19.0,
                 qPrintable(u"the recording clock moved %1 s"_s.arg(road.recorder().elapsed() - startedAt)));
        QCOMPARE(QAccessible::queryAccessibleInterface(field)->text(QAccessible::Name), u"Search Live Transcript"_s);
        QCOMPARE(QAccessible::queryAccessibleInterface(clear)->text(QAccessible::Name), u"Clear Search"_s);
        QCOMPARE(log.of(QAccessible::NameChanged, field).size(), 0);
        QCOMPARE(log.of(QAccessible::NameChanged, clear).size(), 0);
        QCOMPARE(log.of(QAccessible::DescriptionChanged, field).size(), 0);
        QCOMPARE(log.invalid().size(), 0);
    }
};

PELKO_TEST(AccessibleLiveInWindowTest)
#include "tst_accessible_live_in_window.moc"
