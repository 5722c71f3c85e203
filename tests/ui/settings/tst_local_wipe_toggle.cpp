// The deletion's "also delete content on this device" switch: it cannot be turned on while a recording runs and says
// why, turned on it says what goes, and it follows the recorder as its phase changes.
#include "core/app_language.h"
#include "recording/recording_controller.h"
#include "support/test_registry.h"
#include "ui/kit/elastic_switch.h"
#include "ui/settings/local_wipe_toggle.h"

#include <QTest>

using namespace pelko;
using namespace Qt::StringLiterals;

namespace tst_local_wipe_toggle_detail {

// The using-declaration makes the inherited setPhase() public, so a test can put the recorder into
// a phase without recording anything. The behaviour stays that of the base class.
class Recorder : public RecordingController
{
public:
    using RecordingController::setPhase;
};

const QString kBusyNote = u"Available after recording or summarizing finishes."_s;
const QString kExplanation = u"This account’s recordings, notes and summaries on this device are deleted too. "
                             u"Deleted audio can’t be recovered."_s;

} // namespace tst_local_wipe_toggle_detail

class LocalWipeToggleTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init() { AppLanguage::applyLive(AppLanguage::en); }

    void busyRecorderHoldsTheSwitchOff_data()
    {
        QTest::addColumn<RecordingController::Phase>("phase");
        QTest::addColumn<bool>("switchable");
        using Phase = RecordingController::Phase;
        // Idle and finished are the phases that leave the switch free; starting and paused hold it
        // off just as recording does.
        QTest::newRow("idle") << Phase::idle << true;
        QTest::newRow("starting") << Phase::starting << false;
        QTest::newRow("recording") << Phase::recording << false;
        QTest::newRow("paused") << Phase::paused << false;
        QTest::newRow("finished") << Phase::finished << true;
    }
    void busyRecorderHoldsTheSwitchOff()
    {
        using namespace tst_local_wipe_toggle_detail;
        QFETCH(RecordingController::Phase, phase);
        QFETCH(bool, switchable);
        Recorder recorder;
        LocalWipeToggle toggle(&recorder, nullptr);
        toggle.show();
        // Set after the toggle was built, so the row tests its reaction to a phase change and not
        // just what it read at construction.
        recorder.setPhase(phase);
        QCOMPARE(toggle.toggle()->isEnabled(), switchable);
        QCOMPARE(toggle.status(), switchable ? QString() : kBusyNote);
        // In the busy rows this click must have no effect, so isOn() is expected to equal
        // switchable.
        toggle.toggle()->click();
        QCOMPARE(toggle.isOn(), switchable);
        if (switchable)
            QCOMPARE(toggle.status(), kExplanation);
    }

    void anOnSwitchCanStillBeTurnedOff()
    {
        using namespace tst_local_wipe_toggle_detail;
        Recorder recorder;
        LocalWipeToggle toggle(&recorder, nullptr);
        toggle.show();
        toggle.toggle()->click();
        // The recording starts with the switch already on. It stays enabled so the choice can be
        // withdrawn, and the explanation takes precedence over the busy note.
        recorder.setPhase(RecordingController::Phase::recording);
        QVERIFY(toggle.toggle()->isEnabled());
        QCOMPARE(toggle.status(), kExplanation);
        // Turning it off can't be undone while the recording runs: once off, the switch is
        // disabled and shows the busy note, without another phase change.
        toggle.toggle()->click();
        QVERIFY(!toggle.isOn());
        QVERIFY(!toggle.toggle()->isEnabled());
        QCOMPARE(toggle.status(), kBusyNote);
    }
};

PELKO_TEST(LocalWipeToggleTest)
#include "tst_local_wipe_toggle.moc"
