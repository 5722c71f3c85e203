// What the application does when the live relay has stopped a recording that another device continues: the
// window leaves the recording page for home, and the other device's session is shown.
#include "app/app_router.h"
#include "app/live_relay_wiring.h"
#include "support/test_registry.h"
#include "ui/live/live_ui.h"

#include <QJsonObject>
#include <QTest>

using namespace pelko;
using namespace Qt::Literals::StringLiterals;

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
        QTest::newRow("another page on top") << QList<Route>{Route::workspace(), Route::events()} << Route::events();
        QTest::newRow("empty stack counts as today") << QList<Route>{} << Route::today();
    }
    void handoffGoesHomeOnlyFromTheRecordingPage()
    {
        QFETCH(QList<Route>, stack);
        QFETCH(Route, after);
        AppRouter router;
        for (const Route &route : stack)
            router.navigate(route);
        const std::optional<LiveSession> ipad = LiveSession::fromJson(QJsonObject{{u"id"_s, u"S2"_s},
                                                                                  {u"device_id"_s, u"dev-2"_s},
                                                                                  {u"device_name"_s, u"iPad"_s},
                                                                                  {u"platform"_s, u"ipad"_s},
                                                                                  {u"status"_s, u"recording"_s}});
        QVERIFY(ipad);
        showHandoffInApp(&router, ipad);
        QCOMPARE(router.currentRoute(), after);
        QCOMPARE(LiveUI::shared().presented(), ipad);

        // Without a router or a session nothing more happens.
        showHandoffInApp(nullptr, std::nullopt);
        QCOMPARE(LiveUI::shared().presented(), ipad);
    }
};

PELKO_TEST(LiveRelayWiringTest)
#include "tst_live_relay_wiring.moc"
