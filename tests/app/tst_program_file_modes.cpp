// The program run by a user with the usual umask (022), signed in: every folder it makes under the data,
// configuration and cache folders is the user's alone (0700) and every file in them too (0600), the settings, the
// account's library and the caches among them; a profile an older build left readable to other users is closed
// at the next start; and a lecture imported from a file others may read is stored for the user alone.
#include "app/app_router.h"
#include "app/account_library.h"
#include "app/main_window.h"
#include "app/pelko_app.h"
#include "app/root_view.h"
#include "core/settings.h"
#include "file_dialog_steps.h"
#include "library/file_store.h"
#include "library/library_store.h"
#include "model/meeting_project.h"
#include "model/route.h"
#include "platform/api_base_url.h"
#include "support/fake_server.h"
#include "support/hang_limit.h"
#include "support/media_fixtures.h"
#include "support/program_session.h"
#include "support/test_environment.h"
#include "support/test_registry.h"
#include "ui/kit/styled_button.h"
#include "ui/timetable/upload_pickers.h"
#include "ui/upload/upload_view.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QScopeGuard>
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

// The Upload page, once the window shows it.
UploadView *shownUploadPage(const RootView &root)
{
    QWidget *page = root.page();
    if (!page)
        return nullptr;
    if (auto *own = qobject_cast<UploadView *>(page))
        return own;
    return page->findChild<UploadView *>();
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

    // A lecture chosen in the Upload page's file dialog from a file other users may read (0644): its copy in the
    // library is the user's alone, as every file the program makes is, not open as its source was.
    void aLectureImportedThroughTheDialogIsPrivate()
    {
        using namespace pelko;
        // As the program runs: main() sets this before anything else.
        const mode_t launched = ::umask(077);
        const auto restoreUmask = qScopeGuard([launched] { ::umask(launched); });
        Settings::setStandard(std::make_shared<Settings>());
        qputenv(kAPIBaseURLVariable, m_server->baseUrl().toString().toUtf8());
        const auto unsetServer = qScopeGuard([] { qunsetenv(kAPIBaseURLVariable); });
        UploadPickers::setDefaultPicker(nullptr);
        const QString folder = test::TestEnvironment::instance().current() + u"/lectures"_s;
        QVERIFY(QDir().mkpath(folder));
        const QString lecture = folder + u"/week 5.wav"_s;
        QVERIFY(test::runTool(u"sox"_s, {u"-n"_s, lecture, u"synth"_s, u"0.2"_s, u"sine"_s, u"440"_s}));
        QCOMPARE(::chmod(QFile::encodeName(lecture).constData(), 0644), 0);

        PelkoApp app;
        MainWindow *window = app.openMainWindow();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        auto *root = qobject_cast<RootView *>(window->centralWidget());
        QVERIFY(root);
        app.router().navigate(Route::upload());
        UploadView *page = nullptr;
        QTRY_VERIFY((page = tst_program_file_modes_detail::shownUploadPage(*root)));
        QWidget *area = page->findChild<QWidget *>(u"uploadDropArea"_s);
        QVERIFY(area);
        auto *choose = area->findChild<StyledButton *>(QString(), Qt::FindDirectChildrenOnly);
        QVERIFY(choose);
        QTRY_VERIFY(choose->isVisible());
        QTest::mouseClick(choose, Qt::LeftButton);
        test::chooseInDialog(test::shownFileDialog(), lecture);
        if (QTest::currentTestFailed())
            return;
        QVERIFY(page->startButton()->isEnabled());
        QTest::mouseClick(page->startButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(app.router().currentRoute().kind() == Route::Kind::detail, test::kHangLimitMs);

        const auto projects = app.library().store().fetchProjects();
        QVERIFY(projects);
        QCOMPARE(projects->size(), 1);
        QCOMPARE(projects->first()->sourceFileName(), u"week 5.wav"_s);
        const std::optional<QString> stored = projects->first()->storedFileName();
        QVERIFY(stored);
        const QString copy = FileStore::storedFilePath(*stored);
        QVERIFY2(copy.startsWith(FileStore::sourcesFolder() + u'/'), qPrintable(copy));
        struct stat info {};
        QCOMPARE(::stat(QFile::encodeName(copy).constData(), &info), 0);
        QCOMPARE(QString::number(info.st_mode & 07777, 8), u"600"_s);
        window->close();
    }
};

PELKO_TEST(ProgramFileModesTest)
#include "tst_program_file_modes.moc"
