#pragma once
// What the sync engine's tests share: the manual clock and user defaults of the bin's tests, key storage in memory
// with a signed-in session, the account store that reads it, a real library file in a temporary folder, and an
// engine whose run body follows a script: each run takes the next step (complete, push, throw), after an optional
// pause on the manual clock.
#include "account/account_session.h"
#include "account/account_store.h"
#include "core/app_language.h"
#include "core/app_paths.h"
#include "core/notification_hub.h"
#include "library/library_container.h"
#include "library/library_store.h"
#include "platform/in_memory_key_storage.h"
#include "platform/keychain_store.h"
#include "sync/sync_engine.h"
#include "sync/sync_run.h"
#include "sync_clock_fixture.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QObject>
#include <QUrl>
#include <QUuid>
#include <functional>

namespace pelko::test {

// Every "pelko.accountCheck" posted while it lives.
class AccountCheckCounter : public QObject
{
public:
    AccountCheckCounter()
    {
        connect(&NotificationHub::shared(), &NotificationHub::posted, this, [this](const QString &name) {
            if (name == QLatin1String(kAccountCheckNotification))
                ++count;
        });
    }
    int count = 0;
};

class SyncEngineFixture : public SyncClockFixture
{
public:
    using Step = std::function<void(SyncRun &)>;

    QString userID;
    std::unique_ptr<QTemporaryDir> libraryFolder;
    std::unique_ptr<LibraryStore> store;
    std::unique_ptr<AccountStore> account;
    std::unique_ptr<SyncEngine> engine;
    // Steps of the coming runs, in order; a run without one completes without a push.
    QList<Step> script;
    // How long each run takes on the manual clock before its step.
    Milliseconds runTime{0};
    int runs = 0;

    void setUp()
    {
        SyncClockFixture::setUp();
        AppLanguage::applyLive(AppLanguage::en);
        KeychainStore::setStorage(std::make_shared<InMemoryKeyStorage>());
        KeychainStore::clearCacheForTesting();
        resetAppSupportFolderForTesting();
        userID = QStringLiteral("u-") + QUuid::createUuid().toString(QUuid::Id128);
        storeSession(userID, QStringLiteral("tok"));
        account = std::make_unique<AccountStore>(QUrl(QStringLiteral("https://api.example.invalid")));
        libraryFolder = std::make_unique<QTemporaryDir>();
        store = std::move(*LibraryStore::open(libraryFolder->filePath(QStringLiteral("library.sqlite"))));
        store->setAutosaveEnabled(false);
        engine = std::make_unique<SyncEngine>();
        engine->setRunBody([this](SyncRun &run) { return scriptedRun(run); });
        runs = 0;
        runTime = Milliseconds(0);
        script.clear();
    }
    void tearDown()
    {
        engine.reset();
        account.reset();
        store.reset();
        libraryFolder.reset();
        if (const std::optional<QString> folder = LibraryContainer::accountFolder(userID))
            QDir(*folder).removeRecursively();
        KeychainStore::remove(KeychainStore::Key::accountSession);
        SyncClockFixture::tearDown();
    }

    // A session of `user` saved in key storage, as a sign-in leaves it.
    static void storeSession(const QString &user, const QString &token)
    {
        const QJsonObject json{{QStringLiteral("session_token"), token},
                               {QStringLiteral("user"), QJsonObject{{QStringLiteral("id"), user},
                                                                     {QStringLiteral("providers"), QJsonArray()}}}};
        const AccountSession session = *AccountSession::fromJson(json, AccountDateRule::reply);
        KeychainStore::save(QString::fromUtf8(session.toStoredJson()), KeychainStore::Key::accountSession);
    }

    // The runner the shell installs: a run for the signed-in user with the library.
    void installRunner()
    {
        engine->setRunner([this] { return engine->syncNow(*account, *store); });
    }

    // One run of the engine for the user, as syncNow starts it, awaited to its end on the manual clock.
    void runOnce(Step step)
    {
        script.append(std::move(step));
        const int before = runs;
        QCoro::Task<> running = engine->syncNow(*account, *store);
        QVERIFY(running.isReady());
        QCOMPARE(runs, before + 1);
    }

private:
    QCoro::Task<> scriptedRun(SyncRun &run)
    {
        ++runs;
        if (runTime.count() > 0) {
            QCoro::Task<bool> pause = Clock::shared().sleep(runTime);
            co_await std::move(pause);
        }
        const Step step = script.isEmpty() ? Step() : script.takeFirst();
        if (step)
            step(run);
        else
            run.completeWithoutPush();
    }
};

} // namespace pelko::test
