#pragma once
// What the account tests share: the maker's server faked on 127.0.0.1 (PELKO_API_BASE_URL points at it), the
// manual clock, user defaults in a file of a temporary folder, key storage in memory, English, and a network
// watch the test controls (online at first).
#include "core/app_language.h"
#include "core/clock.h"
#include "core/notification_hub.h"
#include "core/settings.h"
#include "platform/api_base_url.h"
#include "platform/in_memory_key_storage.h"
#include "platform/keychain_store.h"
#include "platform/network_policy.h"
#include "platform/network_watch.h"
#include "support/fake_server.h"

#include <QCoroTask>
#include <QObject>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace pelko::test {

class ControlledNetworkWatch final : public NetworkWatch
{
public:
    void setOnline(bool online) { applyPath(online, online); }
};

// Every "pelko.sessionReplaced" posted while it lives.
class SessionReplacedRecorder : public QObject
{
public:
    SessionReplacedRecorder()
    {
        connect(&NotificationHub::shared(), &NotificationHub::posted, this,
                [this](const QString &name, const QVariantMap &userInfo) {
                    if (name == QLatin1String(kSessionReplacedNotification))
                        posts << userInfo;
                });
    }
    QList<QVariantMap> posts;
};

struct AccountFixture {
    std::shared_ptr<ManualClock> clock;
    std::shared_ptr<ControlledNetworkWatch> network;
    std::unique_ptr<QTemporaryDir> settingsFolder;
    std::unique_ptr<FakeServer> server;

    void setUp()
    {
        clock = std::make_shared<ManualClock>();
        Clock::setShared(clock);
        network = std::make_shared<ControlledNetworkWatch>();
        NetworkWatch::setShared(network);
        settingsFolder = std::make_unique<QTemporaryDir>();
        Settings::setStandard(std::make_shared<Settings>(settingsFolder->filePath(QStringLiteral("settings.json"))));
        KeychainStore::setStorage(std::make_shared<InMemoryKeyStorage>());
        KeychainStore::clearCacheForTesting();
        AppLanguage::applyLive(AppLanguage::en);
        server = std::make_unique<FakeServer>();
        QVERIFY(server->start());
        qputenv(kAPIBaseURLVariable, server->baseUrl().toString().toUtf8());
    }

    void tearDown()
    {
        qunsetenv(kAPIBaseURLVariable);
        server.reset();
        Settings::setStandard(nullptr);
        NetworkWatch::setShared(nullptr);
        Clock::setShared(nullptr);
        settingsFolder.reset();
    }
};

template<typename T>
T await(QCoro::Task<T> &&task)
{
    return QCoro::waitFor(std::move(task));
}

} // namespace pelko::test
