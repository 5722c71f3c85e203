// A named pipe or a device handed to Pelko as a file (`pelko lecture.ics` where the name is a pipe, a link to
// /dev/null named like a calendar): the running program refuses it with its toast without opening it, and a program
// started with one ends when it quits instead of waiting for a writer for ever.
#include "app/app_delegate.h"
#include "app/main_window.h"
#include "app/pelko_app.h"
#include "core/clock.h"
#include "core/settings.h"
#include "core/snackbar_center.h"
#include "import/incoming_files.h"
#include "library/upload_policy.h"
#include "notices/whats_new_state.h"
#include "onboarding/onboarding_state.h"
#include "platform/api_base_url.h"
#include "platform/keychain_store.h"
#include "platform/single_instance.h"
#include "support/fake_server.h"
#include "support/hang_limit.h"
#include "support/not_regular_files.h"
#include "support/program_session.h"
#include "support/test_environment.h"
#include "support/test_registry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace pelko::tst_pipes_handed_in_detail {

QString toastText()
{
    const auto &item = SnackbarCenter::shared().current();
    return item ? item->message : QString();
}

// Signed in against `server`: a guest's media file is refused before anything looks at it.
void signIn(const test::FakeServer &server)
{
    qputenv(kAPIBaseURLVariable, server.baseUrl().toString().toUtf8());
    KeychainStore::save(u"{\"session_token\":\"tok\",\"user\":{\"id\":\"u\",\"providers\":[]}}"_s,
                        KeychainStore::Key::accountSession);
}

void signOut()
{
    KeychainStore::remove(KeychainStore::Key::accountSession);
    qunsetenv(kAPIBaseURLVariable);
}

} // namespace pelko::tst_pipes_handed_in_detail

class PipesHandedInTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        using namespace pelko;
        Settings::setStandard(std::make_shared<Settings>());
        m_clock = std::make_shared<ManualClock>();
        Clock::setShared(m_clock);
        OnboardingState::shared().setShowing(false);
        WhatsNewState::shared().isShowing.set(false);
        if (const auto &item = SnackbarCenter::shared().current())
            SnackbarCenter::shared().dismiss(item->id);
    }
    void cleanup() { pelko::Clock::setShared(nullptr); }

    // `pelko <file>` beside a running Pelko: the second launch hands the file over, and the running one says at once
    // that only regular files are imported; it never opened the pipe, copied nothing and published nothing.
    void handedToTheRunningPelko_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("device");
        QTest::newRow("a pipe named as a calendar") << u"exams.ics"_s << false;
        QTest::newRow("a pipe named as a recording") << u"lecture.mp3"_s << false;
        QTest::newRow("a device named as a calendar") << u"null.ics"_s << true;
    }
    void handedToTheRunningPelko()
    {
        using namespace pelko;
        namespace detail = tst_pipes_handed_in_detail;
        QFETCH(QString, name);
        QFETCH(bool, device);
        // Short: the instance's socket path must fit the system's limit.
        const QString folder = test::TestEnvironment::instance().current() + u'/' + name.left(4);
        const QString runtime = folder + u"/run"_s;
        QVERIFY(QDir().mkpath(runtime));
        QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        const QString path = folder + u'/' + name;
        QVERIFY(device ? test::makeDeviceLink(path, "/dev/null") : test::makePipe(path));
        // Whatever happens, a reader left waiting on the pipe is let go, so this program can end.
        const auto release = qScopeGuard([path, device] {
            if (!device)
                test::pipeHasReader(path);
            QFile::remove(path);
        });
        SingleInstance instance(runtime + u"/pelko-instance"_s);
        QVERIFY(instance.listen());
        test::FakeServer server;
        QVERIFY(server.start());
        detail::signIn(server);
        const auto signedOut = qScopeGuard([] { detail::signOut(); });
        PelkoApp app;
        MainWindow *window = app.openMainWindow();
        QVERIFY(window);
        connect(&instance, &SingleInstance::requestReceived, &app.delegate(), &AppDelegate::handleLaunchRequest);
        QSignalSpy received(&instance, &SingleInstance::requestReceived);
        bool published = false;
        QObject watcher;
        connect(&IncomingFiles::shared(), &IncomingFiles::mediaFileChanged, &watcher, [&published] { published = true; });
        connect(&IncomingFiles::shared(), &IncomingFiles::calendarFilesChanged, &watcher, [&published] { published = true; });

        QProcess second;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"XDG_RUNTIME_DIR"_s, runtime);
        environment.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
        second.setProcessEnvironment(environment);
        second.start(QStringLiteral(PELKO_BINARY), {path});
        QVERIFY(second.waitForStarted());
        QTRY_COMPARE_WITH_TIMEOUT(second.state(), QProcess::NotRunning, test::kHangLimitMs);
        QCOMPARE(second.exitCode(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(received.count(), 1, test::kHangLimitMs);

        // The answer, or what stands for a wrong one: a reader on the pipe, a published copy.
        QTRY_VERIFY_WITH_TIMEOUT(!detail::toastText().isEmpty() || published || (!device && test::pipeHasReader(path)),
                                 test::kHangLimitMs);
        QVERIFY2(device || !test::pipeHasReader(path), "the pipe was opened for reading");
        QCOMPARE(detail::toastText(), UploadPolicy::Rejection::notRegularFile().description());
        QVERIFY(!published);
        QVERIFY(QDir(IncomingFiles::folder()).entryList(QDir::Dirs | QDir::NoDotAndDotDot).isEmpty());
        window->close();
    }

    // `pelko <pipe>` as the first launch: the program takes the file on the turn after its first frame and ends after
    // its content's first paint (the start-up measurement's own end); it must then end, with no worker left waiting
    // on the pipe for the exit to wait on. Fails by hanging: after the hang limit the program is killed and the test
    // says so.
    void theProgramEndsAfterAPipe_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("named as a calendar") << u"exams.ics"_s;
        QTest::newRow("named as a recording") << u"lecture.mp3"_s;
    }
    void theProgramEndsAfterAPipe()
    {
        using namespace pelko;
        namespace detail = tst_pipes_handed_in_detail;
        QFETCH(QString, name);
        const QString root = test::TestEnvironment::instance().current() + u"/start-"_s + QFileInfo(name).suffix();
        const QString runtime = root + u"/run"_s;
        QVERIFY(QDir().mkpath(runtime));
        QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        const QString pipe = root + u'/' + name;
        QVERIFY(test::makePipe(pipe));
        // The program signed in, so that the recording is not refused as a guest's before it is looked at.
        test::FakeServer server;
        QVERIFY(server.start());
        const test::ProgramSession session(u"u"_s);
        QVERIFY(session.saved());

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
        program.start(QStringLiteral(PELKO_BINARY), {u"-PelkoSkipOnboarding"_s, u"-PelkoSkipLaunchIntro"_s, pipe});
        QVERIFY(program.waitForStarted());
        const bool ended = QTest::qWaitFor([&program] { return program.state() == QProcess::NotRunning; },
                                           test::kHangLimitMs);
        if (!ended) {
            const bool opened = test::pipeHasReader(pipe);
            program.kill();
            program.waitForFinished();
            QFAIL(qPrintable(u"the program handed a pipe did not end within the hang limit%1"_s.arg(
                opened ? u"; it had opened the pipe for reading"_s : QString())));
        }
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
    }

private:
    std::shared_ptr<pelko::ManualClock> m_clock;
};

PELKO_TEST(PipesHandedInTest)
#include "tst_pipes_handed_in.moc"
