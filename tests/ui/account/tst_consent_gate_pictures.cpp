#include "account/recording_consent_gate.h"
#include "core/dialog_center.h"
#include "support/animation_stepper.h"
#include "support/test_registry.h"
#include "support/widget_snapshot.h"
#include "ui/kit/dialog_host.h"
#include "ui/kit/kit_looks.h"

#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTest>

using namespace pelko;
using namespace Qt::StringLiterals;

// The before-you-record dialog as the user meets it: the card over a window without a host of its own, and the
// card of the dialog host when the main window is in front.
class ConsentGatePicturesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup()
    {
        DialogCenter::shared().dismiss();
        installDialogAlerts();
    }

    void pictures_data() { kit_test::addLookAndLanguageRows(); }
    void pictures()
    {
        kit_test::RowLook look;
        QFETCH(bool, chinese);
        QWidget window;
        window.resize(720, 520);
        auto *host = new DialogHost(&window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        bool continued = false;
        const DialogModel dialog = RecordingConsentGate::dialog([&continued] { continued = true; });
        // On a window without a host of its own: the same card, over that window.
        QWidget recording;
        recording.resize(720, 520);
        recording.show();
        QVERIFY(QTest::qWaitForWindowExposed(&recording));
        DialogHost *onWindow = DialogHost::showOnWindow(dialog, &recording);
        QVERIFY(onWindow->card());
        const QList<QAbstractButton *> buttons = onWindow->card()->findChildren<QAbstractButton *>();
        QCOMPARE(buttons.size(), 2);
        const QString agree = chinese ? u"同意并开始录音"_s : u"Agree and Start Recording"_s;
        QVERIFY(std::any_of(buttons.cbegin(), buttons.cend(), [&](QAbstractButton *b) { return b->text() == agree; }));
        test::stepAnimations(onWindow, 1500);
        test::stepAnimations(onWindow->card(), 1500);
        const QString path = test::saveWidgetPng(&recording, u"consent-gate-alert-"_s + look.suffix());
        QVERIFY(!QImage(path).isNull());
        QVERIFY(!continued);

        DialogCenter::shared().setAlertPresenter({});
        RecordingConsentGate::present([] {});
        test::stepAnimations(host, 1500);
        QVERIFY(host->card());
        test::stepAnimations(host->card(), 1500);
        test::saveWidgetPng(&window, u"consent-gate-card-"_s + look.suffix());
    }
};

PELKO_TEST(ConsentGatePicturesTest)

#include "tst_consent_gate_pictures.moc"
