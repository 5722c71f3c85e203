// The Google sign-in's callback address travels the real way: a second `pelko` started with the address hands it to
// this process through the single-instance socket, and the delegate gives it to the waiting sign-in, which takes it
// only when it answers its own request.
#include "account/account_session.h"
#include "account/account_store.h"
#include "account/google_web_auth.h"
#include "account/sign_in_tokens.h"
#include "app/app_delegate.h"
#include "core/clock.h"
#include "core/settings.h"
#include "platform/api_base_url.h"
#include "platform/in_memory_key_storage.h"
#include "platform/keychain_store.h"
#include "platform/single_instance.h"
#include "support/fake_server.h"
#include "support/hang_limit.h"
#include "support/log_capture.h"
#include "support/playing_browser.h"
#include "support/test_environment.h"
#include "support/test_registry.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSignalSpy>
#include <QTest>
#include <QUrlQuery>
#include <variant>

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
    const QJsonObject m_user{{u"id"_s, u"UG"_s}, {u"providers"_s, QJsonArray()}};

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
        // A sign-in a failed check left waiting ends here, not in the next case.
        GoogleWebAuth::cancel();
        QCoreApplication::processEvents();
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

    // A callback is taken only as the answer to the sign-in this process started: it must carry back the state the
    // start address sent, while that sign-in waits, once. The one taken is redeemed with the verifier of the
    // start address's challenge. Any other (nobody waiting, another state, none, one used before) is dropped with a
    // line in the log: nothing is redeemed, nobody is signed in, and a waiting sign-in goes on waiting.
    void onlyTheAnswerToThisSignInIsTaken_data()
    {
        QTest::addColumn<QString>("way");
        QTest::newRow("its own state") << u"own"_s;
        QTest::newRow("nobody waiting") << u"unasked"_s;
        QTest::newRow("another state") << u"other state"_s;
        QTest::newRow("no state") << u"no state"_s;
        QTest::newRow("used before") << u"replayed"_s;
    }
    void onlyTheAnswerToThisSignInIsTaken()
    {
        using namespace pelko;
        QFETCH(QString, way);
        const auto redeems = [this] { return m_server->requests("POST", u"/v1/auth/google/redeem"_s); };
        // A callback redeemed by mistake would sign in as someone else.
        const QJsonObject intruder{{u"id"_s, u"UX"_s}, {u"providers"_s, QJsonArray()}};
        m_server->routeSequence(
            "POST", u"/v1/auth/google/redeem"_s,
            {test::FakeResponse::json(200, QJsonObject{{u"session_token"_s, u"tok-G"_s}, {u"user"_s, m_user}}),
             test::FakeResponse::json(200, QJsonObject{{u"session_token"_s, u"tok-X"_s}, {u"user"_s, intruder}})});
        const test::LogCapture log;

        if (way == u"unasked"_s) {
            launch(u"pelko-auth://cb?google_code=STRAY&state=S"_s);
            QVERIFY(!m_store->session());
            // Nothing redeems it (other requests of the process, a configuration check say, may come and go).
            QVERIFY(redeems().isEmpty());
            QVERIFY(log.all().contains(u"no Google sign-in waiting and was dropped"_s));
            QVERIFY(!log.all().contains(u"STRAY"_s));
            return;
        }

        QString used;
        if (way == u"replayed"_s) {
            // An earlier sign-in took its callback; the same address comes again, after it and in a later one.
            auto first = m_store->signInWithGoogle();
            used = m_browser->googleCallback(u"google_code=G"_s).toString();
            launch(used);
            QVERIFY(QCoro::waitFor(std::move(first)));
            QCOMPARE(redeems().size(), 1);
            launch(used);
            QCOMPARE(redeems().size(), 1);
            m_store->signOut();
            QVERIFY(!m_store->session());
        }

        auto task = m_store->signInWithGoogle();
        QVERIFY(GoogleWebAuth::isWaiting());
        const QUrlQuery start(m_browser->opened.last());
        const QString state = start.queryItemValue(u"state"_s);
        if (way == u"own"_s) {
            QCOMPARE(state.size(), 32);
            launch(m_browser->googleCallback(u"google_code=G"_s).toString());
            const auto outcome = QCoro::waitFor(std::move(task));
            QVERIFY(outcome);
            QCOMPARE(m_store->session()->sessionToken, u"tok-G"_s);
            QCOMPARE(redeems().size(), 1);
            const QJsonObject body = redeems().first().json().toObject();
            QCOMPARE(body.value(u"code"_s).toString(), u"G"_s);
            QCOMPARE(pkceChallenge(body.value(u"code_verifier"_s).toString()),
                     start.queryItemValue(u"code_challenge"_s));
            // The same answer again, once it was used: dropped.
            launch(m_browser->googleCallback(u"google_code=G"_s).toString());
            QCOMPARE(redeems().size(), 1);
            QCOMPARE(m_store->session()->sessionToken, u"tok-G"_s);
            return;
        }

        const qsizetype redeemedBefore = redeems().size();
        if (way == u"other state"_s)
            launch(u"pelko-auth://cb?google_code=X&state="_s + state.left(31) + (state.endsWith(u'A') ? u"B"_s : u"A"_s));
        else if (way == u"no state"_s)
            launch(u"pelko-auth://cb?google_code=X"_s);
        else
            launch(used);
        const bool stillWaiting = GoogleWebAuth::isWaiting();
        GoogleWebAuth::cancel();
        const auto outcome = QCoro::waitFor(std::move(task));
        QCOMPARE(redeems().size(), redeemedBefore);
        QVERIFY(!m_store->session());
        QVERIFY(stillWaiting);
        QVERIFY(!outcome && std::holds_alternative<GoogleWebAuth::Cancelled>(outcome.error()));
        QVERIFY(log.all().contains(u"without the waiting Google sign-in's state was dropped"_s));
        QVERIFY(!log.all().contains(u"code=X"_s));
    }
};

PELKO_TEST(GoogleCallbackHandoverTest)

#include "tst_google_callback_handover.moc"
