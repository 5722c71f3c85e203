// A dialog over the real main window, answered as a user answers it: once it has closed, nothing of it lies over
// the window any more, and a click on a control it covered reaches that control.
#include "app/main_window.h"
#include "app/pelko_app.h"
#include "core/dialog_center.h"
#include "core/notification_hub.h"
#include "core/settings.h"
#include "platform/api_base_url.h"
#include "support/animation_stepper.h"
#include "support/fake_server.h"
#include "support/test_registry.h"
#include "ui/kit/dialog_host.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QUuid>

using namespace Qt::StringLiterals;

namespace pelko::tst_dialog_over_window_detail {

DialogModel model(const QString &title)
{
    DialogModel dialog;
    dialog.id = QUuid::createUuid();
    dialog.title = title;
    dialog.message = u"The recording stays in the bin for 30 days."_s;
    dialog.actions = {DialogAction{QUuid::createUuid(), u"Cancel"_s, DialogAction::Kind::cancel, {}},
                      DialogAction{QUuid::createUuid(), u"Delete"_s, DialogAction::Kind::destructive, {}}};
    return dialog;
}

// The button of the dialog's action `index` on the card the window shows, or null.
QAbstractButton *cardButton(QWidget *window, const DialogModel &dialog, int index)
{
    for (DialogHost *host : window->findChildren<DialogHost *>()) {
        if (host->isVisible() && host->card())
            if (auto *button = host->card()->findChild<QAbstractButton *>(dialog.actions.at(index).id.toString()))
                return button;
    }
    return nullptr;
}

// A left click where `control` lies, delivered as the window system delivers it: to whatever widget of the window
// is under the pointer there (the control, or something laid over it).
void clickWhere(QWidget *control)
{
    QWidget *window = control->window();
    const QPoint at = control->mapTo(window, control->rect().center());
    QWidget *target = window->childAt(at);
    if (!target)
        target = window;
    QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(window, at));
}

} // namespace pelko::tst_dialog_over_window_detail

class DialogOverWindowTest : public QObject
{
    Q_OBJECT
    std::unique_ptr<pelko::test::FakeServer> m_server;

private Q_SLOTS:
    void init()
    {
        pelko::Settings::setStandard(std::make_shared<pelko::Settings>());
        m_server = std::make_unique<pelko::test::FakeServer>();
        QVERIFY(m_server->start());
        qputenv(pelko::kAPIBaseURLVariable, m_server->baseUrl().toString().toUtf8());
    }
    void cleanup()
    {
        pelko::DialogCenter::shared().dismiss();
        qunsetenv(pelko::kAPIBaseURLVariable);
        m_server.reset();
    }

    // How the dialog goes: by one of its buttons, closed by the program, replaced by a second dialog that is then
    // answered, or answered after the window's content was rebuilt in a new language while it showed.
    void clickUnderAnsweredDialogLands_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::newRow("first button") << u"cancel"_s;
        QTest::newRow("second button") << u"delete"_s;
        QTest::newRow("closed by the program") << u"dismiss"_s;
        QTest::newRow("second dialog, then its button") << u"second"_s;
        QTest::newRow("language changed, then its button") << u"language"_s;
    }
    void clickUnderAnsweredDialogLands()
    {
        using namespace pelko;
        using namespace pelko::tst_dialog_over_window_detail;
        QFETCH(QString, answer);
        PelkoApp app;
        MainWindow *window = app.openMainWindow();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
        const auto control = [window] { return window->findChild<QAbstractButton *>(u"sidebarToggle"_s); };
        QVERIFY(control() && control()->isEnabled());

        DialogModel dialog = model(u"Delete Recording?"_s);
        DialogCenter::shared().present(dialog);
        test::stepAnimations(window, 1500);
        QVERIFY(cardButton(window, dialog, 0));
        {
            // While the dialog shows, the window beneath takes no click.
            QSignalSpy clicks(control(), &QAbstractButton::clicked);
            clickWhere(control());
            QCOMPARE(clicks.size(), 0);
        }

        if (answer == u"dismiss"_s) {
            DialogCenter::shared().dismiss();
        } else {
            if (answer == u"second"_s) {
                dialog = model(u"Delete Folder?"_s);
                DialogCenter::shared().present(dialog);
                test::stepAnimations(window, 1500);
            } else if (answer == u"language"_s) {
                NotificationHub::shared().post(QLatin1String(kLanguageChangedNotification));
                QTRY_VERIFY(cardButton(window, dialog, 0));
                test::stepAnimations(window, 1500);
            }
            QAbstractButton *button = cardButton(window, dialog, answer == u"delete"_s ? 1 : 0);
            QVERIFY(button);
            QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
        }
        QVERIFY(!DialogCenter::shared().current());

        // At once, while the dimming fades out, and once it has faded.
        for (const bool faded : {false, true}) {
            if (faded) {
                test::stepAnimations(window, 1500);
                QCoreApplication::processEvents();
            }
            QVERIFY(control());
            QSignalSpy clicks(control(), &QAbstractButton::clicked);
            clickWhere(control());
            QVERIFY2(clicks.size() == 1, faded ? "after the fade" : "during the fade");
            for (DialogHost *host : window->findChildren<DialogHost *>())
                QVERIFY(!faded || !host->isVisible());
        }
        window->close();
    }
};

PELKO_TEST(DialogOverWindowTest)

#include "tst_dialog_over_window.moc"
