// What the application does when the live relay has stopped a recording that another device continues: the
// window leaves the recording page for home, and the other device's session is shown. And where accepting the
// live viewer's record-here question takes the window.
#include "app/app_router.h"
#include "app/live_relay_wiring.h"
#include "core/clock.h"
#include "core/dialog_center.h"
#include "core/settings.h"
#include "live/handoff/live_ui.h"
#include "live/relay/live_relay.h"
#include "support/animation_stepper.h"
#include "support/test_registry.h"
#include "support/widget_snapshot.h"
#include "ui/kit/dialog_host.h"
#include "ui/kit/kit_looks.h"

#include <QJsonObject>
#include <QWidget>
#include <QTest>

using namespace pelko;
using namespace Qt::Literals::StringLiterals;

// Checks two ways a live session moves the application's window: a hand-off shown through a given
// router, and the viewer's record-here question answered in the dialog center. Both end in
// LiveUI::shared(), which outlives each test and keeps the presented session between calls. The
// tests that raise the question swap in their own shared clock or settings first and set them back
// to null as their last step.
Q_DECLARE_METATYPE(pelko::Route)

class LiveRelayWiringTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void handoffGoesHomeOnlyFromTheRecordingPage_data()
    {
        QTest::addColumn<QList<Route>>("stack");
        QTest::addColumn<Route>("after");
        QTest::newRow("recording page on top") << QList<Route>{Route::today(), Route::workspace()} << Route::home();
        // The recording page lies lower in this stack, yet the window stays on events: the page on
        // top decides, not whether the recording page was opened at some point.
        QTest::newRow("another page on top") << QList<Route>{Route::workspace(), Route::events()} << Route::events();
        // The loop below then navigates nowhere, so the row checks the route that a fresh router
        // reports by itself.
        QTest::newRow("empty stack counts as today") << QList<Route>{} << Route::today();
    }
    void handoffGoesHomeOnlyFromTheRecordingPage()
    {
        QFETCH(QList<Route>, stack);
        QFETCH(Route, after);
        AppRouter router;
        // Replays the stack from bottom to top, so the last entry of the row is the current route
        // when the hand-off comes.
        for (const Route &route : stack)
            router.navigate(route);
        const std::optional<LiveSession> ipad = LiveSession::fromJson(QJsonObject{{u"id"_s, u"S2"_s},
                                                                                  {u"device_id"_s, u"dev-2"_s},
                                                                                  {u"device_name"_s, u"iPad"_s},
                                                                                  {u"platform"_s, u"ipad"_s},
                                                                                  {u"status"_s, u"recording"_s}});
        // Parsing gives an optional, and a failed QVERIFY returns from the test before the empty
        // value is used.
        QVERIFY(ipad);
        showHandoffInApp(&router, ipad);
        QCOMPARE(router.currentRoute(), after);
        QCOMPARE(LiveUI::shared().presented(), ipad);

        // Without a router or a session nothing more happens.
        showHandoffInApp(nullptr, std::nullopt);
        // The session from the first call is still presented: a missing session leaves the viewer
        // as it was and does not clear it.
        QCOMPARE(LiveUI::shared().presented(), ipad);
    }

    // Accepting the viewer's record-here question puts the recording page on top of the app's router, after the
    // viewer closed and the take-over was armed, and before the recording page hears of the request.
    void acceptedRecordHereOpensTheRecordingPage()
    {
        Clock::setShared(std::make_shared<ManualClock>());
        // With an empty presenter the question stays in the dialog center, where the test reads it
        // through current() and answers it through choose().
        DialogCenter::shared().setAlertPresenter({});
        AppRouter router;
        router.navigate(Route::home());
        LiveRelay relay;
        // The opener is handed no router, yet the accepted question must move the one made above.
        installLiveWorkspaceOpener();
        const std::optional<LiveSession> ipad = LiveSession::fromJson(QJsonObject{{u"id"_s, u"S3"_s},
                                                                                  {u"device_id"_s, u"dev-2"_s},
                                                                                  {u"device_name"_s, u"iPad"_s},
                                                                                  {u"platform"_s, u"ipad"_s},
                                                                                  {u"status"_s, u"recording"_s}});
        QVERIFY(ipad);
        LiveUI::shared().present(*ipad);
        QStringList order;
        const QMetaObject::Connection heard =
            connect(&LiveUI::shared(), &LiveUI::recordHereRequestChanged, this, [&] {
                // The condition is evaluated while the signal is being delivered. Checks made
                // after choose() would see the same final state whichever step came first, so the
                // order has to be noted here.
                order << (router.currentRoute() == Route::workspace() && relay.takeoverNext ? u"request after page"_s
                                                                                              : u"request early"_s);
            });
        LiveUI::shared().requestRecordHere(*ipad, relay);
        // Asking alone leaves the window on home; the route changes with the answer.
        QCOMPARE(router.currentRoute(), Route::home());
        // A copy, so the ids stay valid even if answering takes the question off the center.
        const DialogModel dialog = *DialogCenter::shared().current();
        // The second action, index 1, is the one that accepts.
        DialogCenter::shared().choose(dialog.id, dialog.actions.at(1).id);
        // The slot refers to local variables while LiveUI lives on, so the connection must end
        // before this function does, and before the request is cleared below.
        disconnect(heard);
        QCOMPARE(router.currentRoute(), Route::workspace());
        // One entry also proves that the request was announced exactly once.
        QCOMPARE(order, QStringList{u"request after page"_s});
        QVERIFY(!LiveUI::shared().presented());
        LiveUI::shared().setRecordHereRequest(std::nullopt);
        LiveUI::shared().setWorkspaceOpener({});
        Clock::setShared(nullptr);
    }

    // The hand-off questions as the window shows them, in both looks and languages.
    void handoffDialogPictures_data() { kit_test::addLookAndLanguageRows(); }
    void handoffDialogPictures()
    {
        Settings::setStandard(std::make_shared<Settings>());
        const kit_test::RowLook look;
        QWidget window;
        window.setAutoFillBackground(true);
        window.resize(640, 400);
        auto *host = new DialogHost(&window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        DialogCenter::shared().setAlertPresenter({});
        LiveSession paused;
        paused.id = u"S4"_s;
        paused.deviceName = u"Lin’s iPad"_s;
        paused.status = u"paused"_s;
        LiveUI::shared().requestRecordHere(paused);
        // The host is stepped first, because the card checked next is there only after the host
        // has reacted; the card's own animations are stepped after that, so the picture shows it
        // at rest.
        test::stepAnimations(host, 1500);
        QVERIFY(host->card());
        test::stepAnimations(host->card(), 1500);
        test::saveWidgetPng(&window, u"handoff-record-here-"_s + look.suffix());
        // Closes the question without choosing an action, and the steps after it let the host
        // finish before the window that owns it is destroyed.
        DialogCenter::shared().dismiss();
        test::stepAnimations(host, 1500);
        Settings::setStandard(nullptr);
    }
};

PELKO_TEST(LiveRelayWiringTest)
#include "tst_live_relay_wiring.moc"
