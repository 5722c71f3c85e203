// One profile, one Pelko: the real program, signed in against the fake server, holds its profile while it runs. A
// second `pelko` on the same data folder that cannot hand its request over (the first is stopped, or listens in
// another runtime folder) opens nothing of the profile (no request reaches the account's server, no file of the
// library changes) and says that Pelko is already running; the first goes on unharmed. A Pelko killed outright
// leaves its lock file behind, which neither keeps the next start out nor lets a later one in beside that one.
#include "platform/keychain_store.h"
#include "platform/secret_service_key_storage.h"
#include "support/fake_server.h"
#include "support/hang_limit.h"
#include "support/required_tools.h"
#include "support/secret_service_probe.h"
#include "support/test_environment.h"
#include "support/test_registry.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QScopeGuard>
#include <QTest>
#include <QUrl>
#include <csignal>
#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

namespace pelko::tst_profile_in_use_detail {

const QString kUser = u"U1"_s;

QJsonObject user()
{
    return QJsonObject{{u"id"_s, kUser}, {u"email"_s, u"ana@example.com"_s}, {u"name"_s, u"Ana"_s},
                       {u"providers"_s, QJsonArray{u"email"_s}}};
}

// Runs `work` against the key storage the program reads: the desktop's Secret Service, under the program's own
// service name; the test's own storage and name come back after.
bool inProgramKeyStorage(const std::function<bool()> &work)
{
    const std::shared_ptr<KeyStorage> ownStorage = KeychainStore::storage();
    const QString ownService = KeychainStore::service();
    const auto restore = qScopeGuard([&] {
        KeychainStore::setStorage(ownStorage);
        KeychainStore::setServiceForTesting(ownService);
    });
    KeychainStore::setStorage(std::make_shared<SecretServiceKeyStorage>());
    KeychainStore::setServiceForTesting(QString::fromLatin1(kKeychainService));
    return work();
}

// A server of the account's own for each launch. A port of this machine may also be reached by what another test
// program left running on it before, so a launch is told an address of its own on it (`prefix`, a path before the
// API's, which every client of the API keeps): a request under it came from that launch and from nothing else.
std::unique_ptr<test::FakeServer> accountServer(const QString &prefix = {})
{
    auto server = std::make_unique<test::FakeServer>();
    if (!server->start())
        return nullptr;
    server->route("GET", prefix + u"/v1/me"_s, test::FakeResponse::json(200, user()));
    server->route("GET", prefix + u"/v1/me/profile-review"_s,
                  test::FakeResponse::json(200, QJsonObject{{u"status"_s, u"none"_s}}));
    return server;
}

// A path no other launch or program is told: this test program's process and a count.
QString launchPrefix()
{
    static int count = 0;
    return u"/launch-%1-%2"_s.arg(QCoreApplication::applicationPid()).arg(++count);
}

// What reached `server` under `prefix`.
QList<test::RecordedRequest> requestsUnder(const test::FakeServer &server, const QString &prefix)
{
    QList<test::RecordedRequest> own;
    for (const test::RecordedRequest &request : server.requests()) {
        if (request.path.startsWith(prefix + u'/'))
            own << request;
    }
    return own;
}

// A `pelko` process; one still running when the test ends is woken and killed.
class Launch
{
public:
    Launch(const QString &profile, const QString &runtime, const test::FakeServer &server,
           const QStringList &arguments = {u"-PelkoSkipOnboarding"_s, u"-PelkoSkipLaunchIntro"_s},
           const QString &prefix = {})
    {
        QDir().mkpath(runtime);
        QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
        environment.insert(u"HOME"_s, profile + u"/home"_s);
        environment.insert(u"XDG_DATA_HOME"_s, profile + u"/data"_s);
        environment.insert(u"XDG_CONFIG_HOME"_s, profile + u"/config"_s);
        environment.insert(u"XDG_CACHE_HOME"_s, profile + u"/cache"_s);
        environment.insert(u"XDG_STATE_HOME"_s, profile + u"/state"_s);
        environment.insert(u"XDG_RUNTIME_DIR"_s, runtime);
        QUrl base = server.baseUrl();
        if (!prefix.isEmpty())
            base.setPath(prefix);
        environment.insert(u"PELKO_API_BASE_URL"_s, base.toString());
        m_process.setProcessEnvironment(environment);
        m_process.start(QStringLiteral(PELKO_BINARY), arguments);
    }
    ~Launch()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        send(SIGCONT);
        m_process.kill();
        m_process.waitForFinished(test::kHangLimitMs);
    }
    Q_DISABLE_COPY_MOVE(Launch)

    QProcess &process() { return m_process; }
    bool running() const { return m_process.state() != QProcess::NotRunning; }
    void send(int signal) { ::kill(pid_t(m_process.processId()), signal); }
    // What it wrote to its standard error so far.
    QString errors()
    {
        m_errors += QString::fromLocal8Bit(m_process.readAllStandardError());
        return m_errors;
    }
    bool saysAlreadyRunning()
    {
        const QString written = errors();
        return written.contains(u"Pelko is already running"_s) || written.contains(u"Pelko 已在运行"_s);
    }

private:
    QProcess m_process;
    QString m_errors;
};

// Every file of the folder with its size and time of change.
QMap<QString, QString> filesOf(const QString &folder)
{
    QMap<QString, QString> files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        files.insert(info.filePath(), QString::number(info.size()) + u' '
                                          + QString::number(info.lastModified().toMSecsSinceEpoch()));
    }
    return files;
}

bool holdsLibrary(const QString &profile)
{
    const QMap<QString, QString> files = filesOf(profile + u"/data"_s);
    for (auto it = files.cbegin(); it != files.cend(); ++it) {
        if (it.key().endsWith(u"/Pelko.store"_s))
            return true;
    }
    return false;
}

} // namespace pelko::tst_profile_in_use_detail

class ProfileInUseTest : public QObject
{
    Q_OBJECT
    std::unique_ptr<pelko::test::FakeServer> m_first;
    QString m_profile;

    // The first Pelko: signed in, its account asked for and its library open.
    void waitUntilOpen(pelko::tst_profile_in_use_detail::Launch &launch, const pelko::test::FakeServer &server,
                       qsizetype asked = 0)
    {
        QVERIFY(launch.process().waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(!launch.running() || launch.saysAlreadyRunning()
                                     || server.requests("GET", u"/v1/me"_s).size() > asked,
                                 pelko::test::kHangLimitMs);
        QVERIFY2(launch.running() && !launch.saysAlreadyRunning(), qPrintable(launch.errors()));
        QTRY_VERIFY_WITH_TIMEOUT(pelko::tst_profile_in_use_detail::holdsLibrary(m_profile), pelko::test::kHangLimitMs);
    }

    // A second Pelko on the profile that cannot reach the first: it opens nothing of the profile and says Pelko is
    // already running. The notice is closed by SIGTERM, as the session's end would close it.
    void expectTurnedAway(const QString &runtime)
    {
        namespace d = pelko::tst_profile_in_use_detail;
        const QString prefix = d::launchPrefix();
        const std::unique_ptr<pelko::test::FakeServer> server = d::accountServer(prefix);
        QVERIFY(server);
        d::Launch second(m_profile, runtime, *server, {u"-PelkoSkipOnboarding"_s, u"-PelkoSkipLaunchIntro"_s}, prefix);
        QVERIFY(second.process().waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(!second.running() || !d::requestsUnder(*server, prefix).isEmpty()
                                     || second.saysAlreadyRunning(),
                                 pelko::test::kHangLimitMs);
        const QList<pelko::test::RecordedRequest> asked = d::requestsUnder(*server, prefix);
        QVERIFY2(asked.isEmpty(), qPrintable(u"the second Pelko opened the profile and asked for "_s
                                             + (asked.isEmpty() ? QString() : asked.first().path)));
        QVERIFY2(second.saysAlreadyRunning(), qPrintable(second.errors()));
        QVERIFY(second.running());
        second.send(SIGTERM);
        QVERIFY(second.process().waitForFinished(pelko::test::kHangLimitMs));
        QCOMPARE(second.process().exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.process().exitCode(), 1);
        QVERIFY(d::requestsUnder(*server, prefix).isEmpty());
    }

    // The first Pelko still runs and still answers: a launch beside it hands its request over and ends.
    void expectAnswering(pelko::tst_profile_in_use_detail::Launch &first, const QString &runtime)
    {
        namespace d = pelko::tst_profile_in_use_detail;
        QVERIFY(first.running());
        d::Launch again(m_profile, runtime, *m_first, {u"--main-window"_s});
        QVERIFY(again.process().waitForStarted());
        QVERIFY(again.process().waitForFinished(pelko::test::kHangLimitMs));
        QCOMPARE(again.process().exitCode(), 0);
        QVERIFY2(!again.saysAlreadyRunning(), qPrintable(again.errors()));
        QVERIFY(first.running());
    }

    void quit(pelko::tst_profile_in_use_detail::Launch &launch)
    {
        launch.send(SIGTERM);
        QVERIFY(launch.process().waitForFinished(pelko::test::kHangLimitMs));
        QCOMPARE(launch.process().exitStatus(), QProcess::NormalExit);
        QCOMPARE(launch.process().exitCode(), 0);
    }

private Q_SLOTS:
    // Skipped per test, not in initTestCase(): a class skipped there leaves QtTest skipping every later class.
    void init()
    {
        using namespace pelko;
        if (!test::secretServiceOnBus())
            PELKO_NEEDS_TOOL("no Secret Service on the session bus (run through scripts/run-tests.sh)");
        static int number = 0;
        m_profile = test::TestEnvironment::instance().current() + u"/profile-"_s + QString::number(++number);
        m_first = tst_profile_in_use_detail::accountServer();
        QVERIFY(m_first);
        // The program reads its session from the desktop's key storage, under its own service name. (A keyring
        // daemon just started may not have made its login collection yet.)
        const QJsonObject session{{u"session_token"_s, u"tok-1"_s}, {u"user"_s, tst_profile_in_use_detail::user()}};
        QTRY_VERIFY_WITH_TIMEOUT(tst_profile_in_use_detail::inProgramKeyStorage([&] {
            return KeychainStore::save(QString::fromUtf8(QJsonDocument(session).toJson(QJsonDocument::Compact)),
                                       KeychainStore::Key::accountSession);
        }),
                                 test::kHangLimitMs);
    }
    void cleanup()
    {
        using namespace pelko;
        if (test::secretServiceOnBus()) {
            tst_profile_in_use_detail::inProgramKeyStorage([] {
                KeychainStore::remove(KeychainStore::Key::accountSession);
                return true;
            });
        }
        m_first.reset();
    }

    // The first Pelko's main thread stalls (stopped here) so it cannot take a hand-off: a second launch on its
    // profile waits, then turns away without opening the library; the first, woken, carries on.
    void aSecondLaunchBesideAStalledOneOpensNothing()
    {
        namespace d = pelko::tst_profile_in_use_detail;
        const QString runtime = m_profile + u"/run"_s;
        d::Launch first(m_profile, runtime, *m_first);
        waitUntilOpen(first, *m_first);
        if (QTest::currentTestFailed())
            return;
        first.send(SIGSTOP);
        const QMap<QString, QString> before = d::filesOf(m_profile + u"/data"_s);
        const QMap<QString, QString> settingsBefore = d::filesOf(m_profile + u"/config"_s);
        expectTurnedAway(runtime);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(d::filesOf(m_profile + u"/data"_s), before);
        QCOMPARE(d::filesOf(m_profile + u"/config"_s), settingsBefore);

        first.send(SIGCONT);
        expectAnswering(first, runtime);
        quit(first);
    }

    // A second launch with a file beside a stalled Pelko turns away as well, and says which file it did not open
    // (handed over as the desktop passes it: a file URL, its name of spaces and Chinese percent-encoded), so that
    // nobody waits for it to appear in the window.
    void aSecondLaunchBesideAStalledOneNamesTheFileItDidNotOpen()
    {
        namespace d = pelko::tst_profile_in_use_detail;
        const QString runtime = m_profile + u"/run"_s;
        d::Launch first(m_profile, runtime, *m_first);
        waitUntilOpen(first, *m_first);
        if (QTest::currentTestFailed())
            return;
        first.send(SIGSTOP);
        const QString name = u"第三讲 Lecture notes.mp4"_s;
        const QString file = m_profile + u'/' + name;
        QFile made(file);
        QVERIFY(made.open(QIODevice::WriteOnly));
        made.close();
        const QString prefix = d::launchPrefix();
        const std::unique_ptr<pelko::test::FakeServer> server = d::accountServer(prefix);
        QVERIFY(server);
        d::Launch second(m_profile, runtime, *server, {QUrl::fromLocalFile(file).toString(QUrl::FullyEncoded)},
                         prefix);
        QVERIFY(second.process().waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(!second.running() || second.saysAlreadyRunning(), pelko::test::kHangLimitMs);
        QVERIFY2(second.saysAlreadyRunning(), qPrintable(second.errors()));
        const QString said = second.errors();
        QVERIFY2(said.contains(u"“"_s + name + u"” wasn’t opened"_s) || said.contains(u"“"_s + name + u"”没有打开"_s),
                 qPrintable(said));
        QVERIFY(d::requestsUnder(*server, prefix).isEmpty());
        second.send(SIGTERM);
        QVERIFY(second.process().waitForFinished(pelko::test::kHangLimitMs));
        QCOMPARE(second.process().exitCode(), 1);

        first.send(SIGCONT);
        expectAnswering(first, runtime);
        quit(first);
    }

    // A second launch from another session of the user (another runtime folder, so another instance socket) finds
    // the profile held all the same.
    void aSecondLaunchFromAnotherRuntimeFolderOpensNothing()
    {
        namespace d = pelko::tst_profile_in_use_detail;
        const QString runtime = m_profile + u"/run"_s;
        d::Launch first(m_profile, runtime, *m_first);
        waitUntilOpen(first, *m_first);
        if (QTest::currentTestFailed())
            return;
        expectTurnedAway(m_profile + u"/run-elsewhere"_s);
        if (QTest::currentTestFailed())
            return;
        expectAnswering(first, runtime);
        quit(first);
    }

    // A Pelko killed outright leaves its lock: the next start opens the profile as usual, and holds it in turn.
    void theLockOfAKilledPelkoGivesWay()
    {
        namespace d = pelko::tst_profile_in_use_detail;
        const QString runtime = m_profile + u"/run"_s;
        {
            d::Launch killed(m_profile, runtime, *m_first);
            waitUntilOpen(killed, *m_first);
            if (QTest::currentTestFailed())
                return;
            killed.send(SIGKILL);
            QVERIFY(killed.process().waitForFinished(pelko::test::kHangLimitMs));
        }
        const qsizetype asked = m_first->requests("GET", u"/v1/me"_s).size();
        d::Launch next(m_profile, runtime, *m_first);
        waitUntilOpen(next, *m_first, asked);
        if (QTest::currentTestFailed())
            return;
        expectTurnedAway(m_profile + u"/run-elsewhere"_s);
        if (QTest::currentTestFailed())
            return;
        quit(next);
    }
};

PELKO_TEST(ProfileInUseTest)
#include "tst_profile_in_use.moc"
