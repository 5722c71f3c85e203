// The program run by a user with the usual umask (022), signed in: every folder it makes under the data,
// configuration and cache folders is the user's alone (0700) and every file in them too (0600), the settings, the
// account's library and the caches among them; and a profile an older build left readable to other users is closed
// at the next start.
#include "platform/api_base_url.h"
#include "support/fake_server.h"
#include "support/hang_limit.h"
#include "support/program_session.h"
#include "support/test_environment.h"
#include "support/test_registry.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>
#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace pelko::tst_program_file_modes_detail {

// The folders the desktop gives the program, made here as a user's are: it makes its own inside them.
QStringList xdgFolders(const QString &root)
{
    return {root + u"/data"_s, root + u"/config"_s, root + u"/cache"_s};
}

// Runs the program on `root` as a launch from a shell with umask 022 does, to its own end after the content's first
// paint (the start-up measurement's end); false when it did not end within the hang limit or failed.
bool runProgram(const QString &root, const test::FakeServer &server)
{
    const QString runtime = root + u"/run"_s;
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    environment.insert(u"HOME"_s, root);
    environment.insert(u"XDG_DATA_HOME"_s, root + u"/data"_s);
    environment.insert(u"XDG_CONFIG_HOME"_s, root + u"/config"_s);
    environment.insert(u"XDG_CACHE_HOME"_s, root + u"/cache"_s);
    environment.insert(u"XDG_RUNTIME_DIR"_s, runtime);
    environment.insert(u"PELKO_BENCH_T0"_s, u"1"_s);
    environment.insert(QString::fromLatin1(kAPIBaseURLVariable), server.baseUrl().toString());
    program.setProcessEnvironment(environment);
    program.setChildProcessModifier([] { ::umask(022); });
    program.start(QStringLiteral(PELKO_BINARY), {u"-PelkoSkipOnboarding"_s, u"-PelkoSkipLaunchIntro"_s});
    if (!program.waitForStarted())
        return false;
    // The fake server answers on this thread, so the wait spins its loop.
    if (!QTest::qWaitFor([&program] { return program.state() == QProcess::NotRunning; }, test::kHangLimitMs)) {
        program.kill();
        program.waitForFinished();
        return false;
    }
    return program.exitStatus() == QProcess::NormalExit && program.exitCode() == 0;
}

// Everything below the XDG folders that others may read, enter or write, or that is not exactly 0700 (a folder) or
// 0600 (a file), as "mode path" lines; links are not followed.
QStringList openItems(const QString &root)
{
    QStringList found;
    for (const QString &folder : xdgFolders(root)) {
        QDirIterator items(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                           QDirIterator::Subdirectories);
        while (items.hasNext()) {
            const QString path = items.next();
            struct stat info {};
            if (::lstat(QFile::encodeName(path).constData(), &info) != 0 || S_ISLNK(info.st_mode))
                continue;
            const mode_t mode = info.st_mode & 07777;
            const bool right = S_ISDIR(info.st_mode) ? mode == 0700
                             : S_ISREG(info.st_mode) ? mode == 0600
                                                     : (mode & 077) == 0;
            if (!right)
                found.append(QString::number(mode, 8) + u' ' + path.mid(root.size() + 1));
        }
    }
    return found;
}

// What an older build left: every folder 0755 and every file 0644.
void openUp(const QString &root)
{
    for (const QString &folder : xdgFolders(root)) {
        QDirIterator items(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                           QDirIterator::Subdirectories);
        while (items.hasNext()) {
            const QString path = items.next();
            ::chmod(QFile::encodeName(path).constData(), QFileInfo(path).isDir() ? 0755 : 0644);
        }
    }
}

QStringList filesBelow(const QString &root)
{
    QStringList names;
    for (const QString &folder : xdgFolders(root)) {
        QDirIterator items(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (items.hasNext())
            names.append(items.next().mid(root.size() + 1));
    }
    return names;
}

} // namespace pelko::tst_program_file_modes_detail

class ProgramFileModesTest : public QObject
{
    Q_OBJECT
    std::unique_ptr<pelko::test::FakeServer> m_server;
    std::unique_ptr<pelko::test::ProgramSession> m_session;

private Q_SLOTS:
    void init()
    {
        using namespace pelko;
        m_server = std::make_unique<test::FakeServer>();
        QVERIFY(m_server->start());
        // Signed in: the account's library, its owner marker and its journals are written on the way to the first
        // content.
        m_session = std::make_unique<test::ProgramSession>(u"u1"_s);
        QVERIFY(m_session->saved());
    }
    void cleanup()
    {
        m_session.reset();
        m_server.reset();
    }

    // A fresh profile: the settings, the account's library and the search index, the caches, all private.
    void aFreshProfileIsPrivate()
    {
        using namespace pelko;
        namespace detail = tst_program_file_modes_detail;
        const QString root = test::TestEnvironment::instance().current() + u"/fresh"_s;
        for (const QString &folder : detail::xdgFolders(root))
            QVERIFY(QDir().mkpath(folder));
        QVERIFY(detail::runProgram(root, *m_server));
        const QStringList files = detail::filesBelow(root);
        for (const QString &expected : {u"config/Pelko/settings.json"_s, u"data/Pelko/Accounts/u1/Pelko.store"_s,
                                        u"data/Pelko/Accounts/u1/owner"_s, u"cache/Pelko/symbols.cache"_s})
            QVERIFY2(files.contains(expected), qPrintable(files.join(u'\n')));
        const QStringList open = detail::openItems(root);
        QVERIFY2(open.isEmpty(), qPrintable(open.join(u'\n')));
    }

    // A profile an older build left with 0755 folders and 0644 files, a recording's part file among them, is closed
    // at the next start, and nothing in it is lost.
    void anOldProfileIsClosedAtStart()
    {
        using namespace pelko;
        namespace detail = tst_program_file_modes_detail;
        const QString root = test::TestEnvironment::instance().current() + u"/old"_s;
        for (const QString &folder : detail::xdgFolders(root))
            QVERIFY(QDir().mkpath(folder));
        QVERIFY(detail::runProgram(root, *m_server));
        const QString recording = root + u"/data/Pelko/Recordings/7C1E3F52-0D4B-4C58-9E0A-5B6F1C2D3E4F"_s;
        QVERIFY(QDir().mkpath(recording));
        QFile part(recording + u"/part-1.caf"_s);
        QVERIFY(part.open(QIODevice::WriteOnly));
        part.write("caff");
        part.close();
        detail::openUp(root);
        const QStringList before = detail::filesBelow(root);
        QVERIFY(!detail::openItems(root).isEmpty());

        QVERIFY(detail::runProgram(root, *m_server));
        const QStringList open = detail::openItems(root);
        QVERIFY2(open.isEmpty(), qPrintable(open.join(u'\n')));
        const QStringList after = detail::filesBelow(root);
        for (const QString &file : before)
            QVERIFY2(after.contains(file) || file.startsWith(u"cache/Pelko/tmp/"_s), qPrintable(file));
    }
};

PELKO_TEST(ProgramFileModesTest)
#include "tst_program_file_modes.moc"
