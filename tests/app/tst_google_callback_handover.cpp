// The Google sign-in's callback address travels the real way: a second `pelko` started with the address hands it to
// this process through the single-instance socket, and the delegate gives it to the waiting sign-in only.
#include "account/account_session.h"
#include "account/account_store.h"
#include "account/google_web_auth.h"
#include "app/app_delegate.h"
#include "core/clock.h"
#include "core/settings.h"
#include "platform/api_base_url.h"
#include "platform/in_memory_key_storage.h"
#include "platform/keychain_store.h"
#include "platform/single_instance.h"
#include "support/fake_server.h"
#include "support/hang_limit.h"
#include "support/playing_browser.h"
#include "support/test_environment.h"
#include "support/test_registry.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

class GoogleCallbackHandoverTest : public QObject
{
    Q_OBJECT
    std::unique_ptr<pelko::test::FakeServer> m_server;
    std::unique_ptr<pelko::AccountStore> m_store;
    std::unique_ptr<pelko::SingleInstance> m_instance;
    std::unique_ptr<pelko::AppDelegate> m_delegate;
    std::shared_ptr<pelko::test::PlayingBrowser> m_browser;
    QString m_runtime;

    // A second Pelko opened with `link`, as the desktop does for the scheme; it hands over and exits.
    void launch(const QString &link)
    {
        QProcess second;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"XDG_RUNTIME_DIR"_s, m_runtime);
        environment.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
        second.setProcessEnvironment(environment);
        QSignalSpy received(m_instance.get(), &pelko::SingleInstance::requestReceived);
        second.start(QStringLiteral(PELKO_BINARY), {link});
        QVERIFY(second.waitForStarted());
        QTRY_COMPARE_WITH_TIMEOUT(second.state(), QProcess::NotRunning, pelko::test::kHangLimitMs);
        QCOMPARE(second.exitCode(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(received.count(), 1, pelko::test::kHangLimitMs);
    }

private Q_SLOTS:
    void init()
    {
        using namespace pelko;
        Clock::setShared(std::make_shared<ManualClock>());
        Settings::setStandard(std::make_shared<Settings>());
        KeychainStore::setStorage(std::make_shared<InMemoryKeyStorage>());
        KeychainStore::clearCacheForTesting();
        m_server = std::make_unique<test::FakeServer>();
        QVERIFY(m_server->start());
        qputenv(kAPIBaseURLVariable, m_server->baseUrl().toString().toUtf8());
        const QJsonObject user{{u"id"_s, u"UG"_s}, {u"providers"_s, QJsonArray()}};
        m_server->route(
            "POST", u"/v1/auth/google/redeem"_s,
            test::FakeResponse::json(200, QJsonObject{{u"session_token"_s, u"tok-G"_s}, {u"user"_s, user}}));
        m_store = std::make_unique<AccountStore>(m_server->baseUrl());
        m_browser = std::make_shared<test::PlayingBrowser>();
        BrowserOpener::setShared(m_browser);
        m_runtime = test::TestEnvironment::instance().current() + u"/run"_s;
        QVERIFY(QDir().mkpath(m_runtime));
        QFile::setPermissions(m_runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        m_instance = std::make_unique<SingleInstance>(m_runtime + u"/pelko-instance"_s);
        QVERIFY(m_instance->listen());
        m_delegate = std::make_unique<AppDelegate>(AppDelegate::Services{});
        connect(m_instance.get(), &SingleInstance::requestReceived, m_delegate.get(),
                &AppDelegate::handleLaunchRequest);
    }
    void cleanup()
    {
        using namespace pelko;
        m_delegate.reset();
        m_instance.reset();
        BrowserOpener::setShared(nullptr);
        m_store.reset();
        qunsetenv(kAPIBaseURLVariable);
        m_server.reset();
        KeychainStore::remove(KeychainStore::Key::accountSession);
        AccountSession::forgetProcessCopy();
        KeychainStore::setStorage(nullptr);
        KeychainStore::clearCacheForTesting();
        Settings::setStandard(nullptr);
        Clock::setShared(nullptr);
    }

    // With nobody waiting the address is dropped; a waiting sign-in takes the first one and only that.
    void onlyAWaitingSignInTakesTheAddress()
    {
        launch(u"pelko-auth://cb?google_code=STRAY"_s);
        QVERIFY(!m_store->session());
        // Nothing redeems it (other requests of the process, a configuration check say, may come and go meanwhile).
        QVERIFY(m_server->requests("POST", u"/v1/auth/google/redeem"_s).isEmpty());

        auto task = m_store->signInWithGoogle();
        QVERIFY(pelko::GoogleWebAuth::isWaiting());
        launch(u"pelko-auth://cb?google_code=G"_s);
        const auto outcome = QCoro::waitFor(std::move(task));
        QVERIFY(outcome);
        QCOMPARE(m_store->session()->sessionToken, u"tok-G"_s);
        const QList<pelko::test::RecordedRequest> redeems = m_server->requests("POST", u"/v1/auth/google/redeem"_s);
        QCOMPARE(redeems.size(), 1);
        const QJsonObject body = redeems.first().json().toObject();
        QCOMPARE(body.value(u"code"_s).toString(), u"G"_s);
        QCOMPARE(body.value(u"code_verifier"_s).toString().size(), 64);

        launch(u"pelko-auth://cb?google_code=SECOND"_s);
        QCOMPARE(m_server->requests("POST", u"/v1/auth/google/redeem"_s).size(), 1);
        QCOMPARE(m_store->session()->sessionToken, u"tok-G"_s);
    }
};

PELKO_TEST(GoogleCallbackHandoverTest)

#include "tst_google_callback_handover.moc"
