// What the application does when the live relay has stopped a recording that another device continues: the
// window leaves the recording page for home, and the other device's session is shown. And what the live
// prompts learn from the watcher of another device that records or holds a paused recording.
#include "app/app_router.h"
#include "app/live_relay_wiring.h"
#include "core/clock.h"
#include "core/settings.h"
#include "live/relay/live_relay.h"
#include "live/watcher/live_watcher.h"
#include "live/wire/live_api.h"
#include "platform/api_base_url.h"
#include "platform/in_memory_key_storage.h"
#include "platform/keychain_store.h"
#include "support/fake_server.h"
#include "support/hang_limit.h"
#include "support/test_registry.h"
#include "ui/live/live_ui.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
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

    // The record-here prompt knows of another device's session while the watcher offers it: recording or
    // paused, but not paused on a device that has gone away.
    void watcherFeedsTheLivePrompts()
    {
        FakeServer server;
        QVERIFY(server.start());
        const std::shared_ptr<HeldReply> poll = HeldReply::make();
        server.route("GET", u"/v1/live/active"_s, FakeResponse::heldBy(poll));
        Clock::setShared(std::make_shared<ManualClock>());
        Settings::setStandard(std::make_shared<Settings>());
        KeychainStore::setStorage(std::make_shared<InMemoryKeyStorage>());
        KeychainStore::save(u"{\"user\":{\"id\":\"U1\",\"providers\":[]},\"session_token\":\"tok-1\"}"_s,
                            KeychainStore::Key::accountSession);
        LiveAPI::resetForTesting();
        qputenv(kAPIBaseURLVariable, server.baseUrl().toString().toUtf8());
        {
            LiveRelay relay;
            LiveWatcher watcher(relay);
            startLiveWatcher(watcher);
            QVERIFY(watcher.polling());
            const auto answer = [&](const QString &status, bool away) {
                QDeadlineTimer deadline(kHangLimit);
                while (poll->waiting() == 0 && !deadline.hasExpired())
                    QTest::qWait(1);
                QJsonObject session{{u"id"_s, u"S2"_s},         {u"device_id"_s, u"dev-2"_s},
                                    {u"device_name"_s, u"iPad"_s}, {u"platform"_s, u"ipad"_s},
                                    {u"status"_s, status},        {u"away"_s, away}};
                poll->release(FakeResponse::json(200, QJsonObject{{u"state"_s, u"s"_s}, {u"session"_s, session}}));
                while (!watcher.other() || watcher.other()->status != status || watcher.other()->away != away) {
                    if (deadline.hasExpired())
                        break;
                    QTest::qWait(1);
                }
            };
            answer(u"recording"_s, false);
            QVERIFY(LiveUI::shared().otherDevice());
            QCOMPARE(LiveUI::shared().otherDevice()->session.id, u"S2"_s);
            QVERIFY(!LiveUI::shared().otherDevice()->paused);
            answer(u"paused"_s, false);
            QVERIFY(LiveUI::shared().otherDevice()->paused);
            answer(u"paused"_s, true);
            QVERIFY(!LiveUI::shared().otherDevice());
            watcher.stopLoops();
        }
        qunsetenv(kAPIBaseURLVariable);
        KeychainStore::setStorage(nullptr);
        Settings::setStandard(nullptr);
        Clock::setShared(nullptr);
    }
};

PELKO_TEST(LiveRelayWiringTest)
#include "tst_live_relay_wiring.moc"
