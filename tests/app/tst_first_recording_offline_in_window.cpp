// The first recording started online, from the recording page in the main window, on this system: its speech
// recognisers come with the system, so there is no pack to fetch and Offline Mode changes nothing the user could
// see. The start leaves the setting as it was and shows no "Offline Mode on" toast with an Undo.
#include "audio/offline_pack.h"
#include "core/settings.h"
#include "core/snackbar_center.h"
#include "platform/network_watch.h"
#include "road_window.h"
#include "support/hang_limit.h"
#include "support/scripted_engine.h"
#include "support/test_registry.h"
#include "ui/recording/recording_workspace_view.h"

#include <QScopeGuard>
#include <QTest>
#include <memory>

using namespace Qt::StringLiterals;

class FirstRecordingOfflineInWindowTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void theFirstRecordingSaysNothingOfOfflineMode()
    {
        using namespace pelko;
        using Phase = RecordingController::Phase;
        auto network = std::make_shared<test::FakeNetworkWatch>();
        network->setPath(true, true);
        NetworkWatch::setShared(network);
        const auto restore = qScopeGuard([] { NetworkWatch::setShared(nullptr); });
        test::RoadWindow road;
        road.setUp();
        if (QTest::currentTestFailed())
            return;
        RecordingController &recorder = road.recorder();
        road.router().navigate(Route::workspace());
        road.settle();
        auto *workspace = qobject_cast<RecordingWorkspaceView *>(road.page());
        QVERIFY(workspace && workspace->showsSetupPane());
        test::RoadWindow::click(workspace->startButton());
        QTRY_COMPARE_WITH_TIMEOUT(recorder.phase(), Phase::recording, test::kHangLimitMs);
        QTRY_VERIFY(road.source && road.source->isRunning());
        road.speak(16000);
        road.advance(1.0);
        road.settle();
        const auto &toast = SnackbarCenter::shared().current();
        QVERIFY2(!toast || !toast->message.contains(u"Offline Mode"_s),
                 qPrintable(toast ? toast->message : QString()));
        QVERIFY(!OfflinePack::isEnabledSetting());
    }
};

PELKO_TEST(FirstRecordingOfflineInWindowTest)
#include "tst_first_recording_offline_in_window.moc"
