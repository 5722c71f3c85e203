#include "support/test_environment.h"

#include "onboarding/launch_intro_state.h"
#include "onboarding/onboarding_state.h"
#include "platform/api_base_url.h"
#include "platform/keychain_store.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

namespace pelko::test {

TestEnvironment &TestEnvironment::instance()
{
    static TestEnvironment env;
    return env;
}

TestEnvironment::TestEnvironment()
{
    // QTemporaryDir reads TMPDIR, so the root is made before TMPDIR moves into it.
    m_root = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/pelko-test-XXXXXX"));
    Q_ASSERT(m_root->isValid());
    freshFolders(QStringLiteral("start"));
    // The program's daily update check runs on the real clock wherever a test opens the main window; it must never
    // reach the real web site. A port nobody listens on answers at once with a refused connection.
    qputenv(kSiteOriginVariable, kClosedSiteOrigin);
    // Times of day follow the desktop's clock (the system locale's time format): every test program starts on the
    // same 24-hour clock whatever the machine's locale; tests of another clock hand in its locale.
    qputenv("LC_TIME", "C.UTF-8");
    // Test programs run side by side on one throw-away keyring; each keeps its items under a service of its own,
    // so one program's sign-in or practice key never replaces another's halfway through a test.
    // The launch card would cover the first main window of every test program for over a second; its own tests
    // bring it back with MacLaunchIntroState::resetForTesting().
    MacLaunchIntroState::markShownThisLaunch();
    // Fresh settings look like a first launch; the onboarding would cover every main window the tests open. The
    // onboarding's own tests turn it back on.
    OnboardingState::setHostPresents(false);
    KeychainStore::setServiceForTesting(
        QStringLiteral("%1.test-%2").arg(QString::fromLatin1(kKeychainService)).arg(QCoreApplication::applicationPid()));
}

QString TestEnvironment::root() const
{
    return m_root->path();
}

void TestEnvironment::freshFolders(const QString &label)
{
    m_current = QStringLiteral("%1/%2-%3").arg(m_root->path()).arg(++m_counter).arg(label);
    const auto make = [this](const char *var, const QString &sub) {
        const QString path = m_current + u'/' + sub;
        QDir().mkpath(path);
        qputenv(var, QFile::encodeName(path));
    };
    make("HOME", QStringLiteral("home"));
    make("XDG_DATA_HOME", QStringLiteral("home/.local/share"));
    make("XDG_CONFIG_HOME", QStringLiteral("home/.config"));
    make("XDG_CACHE_HOME", QStringLiteral("home/.cache"));
    make("XDG_STATE_HOME", QStringLiteral("home/.local/state"));
    make("TMPDIR", QStringLiteral("tmp"));
}

SiteOriginOverride::SiteOriginOverride(const QByteArray &origin)
    : m_previous(qgetenv(kSiteOriginVariable))
{
    qputenv(kSiteOriginVariable, origin);
}

SiteOriginOverride::~SiteOriginOverride()
{
    qputenv(kSiteOriginVariable, m_previous);
}

QString artifactsFolder()
{
    const QString path = QStringLiteral(PELKO_TEST_ARTIFACTS_DIR);
    QDir().mkpath(path);
    return path;
}

} // namespace pelko::test
