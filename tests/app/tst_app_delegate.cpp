// The application delegate: closing the main window during a recording, quitting, SIGTERM, Pelko opened again
// (also from a second process), the tray menu, the windowless sync timer and ending editing on an outside click.
#include "app/app_delegate.h"
#include "app/app_router.h"
#include "app/show_main_window.h"
#include "core/app_language.h"
#include "core/clock.h"
#include "import/incoming_files.h"
#include "platform/single_instance.h"
#include "support/hang_limit.h"
#include "support/test_environment.h"
#include "support/test_registry.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QLocalSocket>
#include <QMessageBox>
#include <QMimeDatabase>
#include <algorithm>
#include <QMimeType>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>
#include <csignal>

using namespace Qt::StringLiterals;

namespace pelko::tst_app_delegate_detail {

class FakeRecorder final : public AppDelegate::Recorder
{
public:
    bool active = false;
    int resets = 0;
    int pausesForQuit = 0;
    bool isActive() const override { return active; }
    void reset() override { ++resets; }
    void pauseForQuit() override
    {
        ++pausesForQuit;
        active = false;
    }
};

// A main window whose own close handling may refuse, as the scene's window delegate may.
class SceneWindow : public QMainWindow
{
public:
    bool refuses = false;
    SceneWindow() { setObjectName(QString::fromLatin1(kMainWindowName)); }

protected:
    void closeEvent(QCloseEvent *event) override { event->setAccepted(!refuses); }
};

struct Fixture {
    FakeRecorder recorder;
    int terminations = 0;
    int syncs = 0;
    std::optional<bool> answer; // the quit alert's answer; none: the real alert
    int alerts = 0;
    QStringList openedFiles;
    QStringList searchResults;
    int startRequests = 0;
    std::unique_ptr<AppDelegate> delegate;

    Fixture()
    {
        AppDelegate::Services services;
        services.recorder = [this] { return &recorder; };
        services.terminate = [this] { ++terminations; };
        services.markSyncDirty = [this] { ++syncs; };
        services.openFile = [this](const QString &path) { openedFiles.append(path); };
        services.openSearchResult = [this](const QString &id) { searchResults.append(id); };
        services.startRecording = [this] {
            ++startRequests;
            return QStringLiteral("answer");
        };
        services.confirmQuit = [this] {
            ++alerts;
            return answer.value_or(false);
        };
        delegate = std::make_unique<AppDelegate>(std::move(services));
    }
};

} // namespace pelko::tst_app_delegate_detail

class AppDelegateTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        pelko::resetMainWindowStateForTesting();
        m_clock = std::make_shared<pelko::ManualClock>();
        pelko::Clock::setShared(m_clock);
    }
    void cleanup() { pelko::Clock::setShared(nullptr); }

    // During a recording the window hides and stays the main window; the recording is not touched. Once the
    // recording ended, closing closes.
    void closingDuringARecordingHidesTheWindow()
    {
        using namespace pelko;
        tst_app_delegate_detail::Fixture f;
        tst_app_delegate_detail::SceneWindow window;
        window.show();
        f.delegate->installCloseGuards();
        QVERIFY(f.delegate->hasCloseGuard(&window));

        f.recorder.active = true;
        QVERIFY(!window.close());
        QVERIFY(!window.isVisible());
        QCOMPARE(hiddenMainWindow().data(), &window);
        QVERIFY(f.recorder.active);
        QCOMPARE(f.recorder.resets + f.recorder.pausesForQuit, 0);

        // Opened again: the same window comes back.
        f.delegate->reopen();
        QVERIFY(window.isVisible());
        QVERIFY(hiddenMainWindow().isNull());

        QCOMPARE(f.terminations, 0);
        f.recorder.active = false;
        QVERIFY(window.close());
        QVERIFY(!window.isVisible());
        // No tray here (offscreen): the last main window closed quits.
        QVERIFY(!QSystemTrayIcon::isSystemTrayAvailable());
        QCOMPARE(f.terminations, 1);
    }

    // Without a recording the window's own handling decides; a refused close keeps the window remembered as
    // hidden, an accepted one forgets it.
    void withoutARecordingTheWindowDecides()
    {
        using namespace pelko;
        tst_app_delegate_detail::Fixture f;
        tst_app_delegate_detail::SceneWindow window;
        window.show();
        f.delegate->installCloseGuards();
        f.delegate->installCloseGuards(); // twice is harmless
        setHiddenMainWindow(&window);

        window.refuses = true;
        QVERIFY(!window.close());
        QVERIFY(window.isVisible());
        QCOMPARE(hiddenMainWindow().data(), &window);

        window.refuses = false;
        QVERIFY(window.close());
        QVERIFY(hiddenMainWindow().isNull());
    }

    void quitGuard_data()
    {
        QTest::addColumn<bool>("recording");
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<bool>("quits");
        QTest::addColumn<int>("alerts");
        QTest::newRow("no recording quits at once") << false << false << true << 0;
        QTest::newRow("recording, save and quit") << true << true << true << 1;
        QTest::newRow("recording, cancel") << true << false << false << 1;
    }

    void quitGuard()
    {
        QFETCH(bool, recording);
        QFETCH(bool, confirm);
        QFETCH(bool, quits);
        QFETCH(int, alerts);
        pelko::tst_app_delegate_detail::Fixture f;
        f.recorder.active = recording;
        f.answer = confirm;
        QCOMPARE(f.delegate->requestQuit(), quits);
        QCOMPARE(f.terminations, quits ? 1 : 0);
        QCOMPARE(f.alerts, alerts);
        // Saved as interrupted only when quitting during a recording; cancelling leaves it running.
        QCOMPARE(f.recorder.pausesForQuit, recording && confirm ? 1 : 0);
        QCOMPARE(f.recorder.active, recording && !confirm);
    }

    // The real alert: its texts and buttons in the in-app language.
    void quitAlertAsksInTheInterfaceLanguage()
    {
        using namespace pelko;
        AppLanguage::applyLive(AppLanguage::en);
        tst_app_delegate_detail::FakeRecorder recorder;
        recorder.active = true;
        int terminations = 0;
        AppDelegate::Services services;
        services.recorder = [&] { return &recorder; };
        services.terminate = [&] { ++terminations; };
        AppDelegate delegate(std::move(services));

        QString text;
        QStringList buttons;
        QTimer::singleShot(0, this, [&] {
            auto *alert = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            QVERIFY(alert);
            text = alert->text() + u'|' + alert->informativeText();
            for (QAbstractButton *button : alert->buttons())
                buttons.append(button->text());
            alert->button(QMessageBox::Cancel) ? alert->button(QMessageBox::Cancel)->click()
                                               : alert->escapeButton()->click();
        });
        QVERIFY(!delegate.requestQuit());
        QCOMPARE(text, u"Recording in Progress|Quitting stops the recording. The audio, transcript and translation "
                       "recorded so far are saved. Next time you can continue recording, or end it and create the "
                       "summary."_s);
        buttons.sort();
        QCOMPARE(buttons, (QStringList{u"Cancel"_s, u"Save and Quit"_s}));
        QCOMPARE(terminations, 0);
        QVERIFY(recorder.active);
        AppLanguage::resetForTesting();
    }

    // SIGTERM while recording: saved as interrupted without asking, then the application quits.
    void sigtermDuringARecordingSavesItAsInterrupted()
    {
        pelko::tst_app_delegate_detail::Fixture f;
        f.delegate->applicationDidFinishLaunching();
        f.recorder.active = true;
        std::raise(SIGTERM);
        QTRY_COMPARE_WITH_TIMEOUT(f.terminations, 1, pelko::test::kHangLimitMs);
        QCOMPARE(f.recorder.pausesForQuit, 1);
        QCOMPARE(f.alerts, 0);
    }

    void syncsEvery180SecondsWhileNoWindowIsShown()
    {
        using namespace pelko;
        tst_app_delegate_detail::Fixture f;
        f.delegate->applicationDidFinishLaunching();
        tst_app_delegate_detail::SceneWindow window;
        window.show();
        m_clock->advance(AppDelegate::kWindowlessSyncInterval);
        QCOMPARE(f.syncs, 0);
        window.hide();
        m_clock->advance(AppDelegate::kWindowlessSyncInterval - Milliseconds(1));
        QCOMPARE(f.syncs, 0);
        m_clock->advance(Milliseconds(1));
        QCOMPARE(f.syncs, 1);
        m_clock->advance(AppDelegate::kWindowlessSyncInterval);
        QCOMPARE(f.syncs, 2);
    }

    // The tray's new recording shows the workspace; it resets a finished recording but never a running one.
    void newRecordingFromTheTrayOpensTheWorkspace_data()
    {
        QTest::addColumn<bool>("recording");
        QTest::newRow("idle") << false;
        QTest::newRow("recording") << true;
    }

    void newRecordingFromTheTrayOpensTheWorkspace()
    {
        using namespace pelko;
        QFETCH(bool, recording);
        tst_app_delegate_detail::Fixture f;
        f.recorder.active = recording;
        AppRouter router;
        tst_app_delegate_detail::SceneWindow window;
        window.show();
        f.delegate->applicationDidFinishLaunching();
        QMenu *menu = f.delegate->trayMenu();
        QVERIFY(menu);
        QAction *newRecording = menu->findChild<QAction *>(u"dockNewRecording"_s);
        QVERIFY(newRecording);
        newRecording->trigger();
        QCOMPARE(router.currentRoute(), Route::workspace());
        QCOMPARE(f.recorder.resets, recording ? 0 : 1);
    }

    // Without a window the scene opens one first and the workspace follows 0.35 seconds later.
    void newRecordingWithoutAWindowWaitsForTheNewOne()
    {
        using namespace pelko;
        tst_app_delegate_detail::Fixture f;
        AppRouter router;
        std::unique_ptr<tst_app_delegate_detail::SceneWindow> opened;
        rememberWindowOpener([&] {
            opened = std::make_unique<tst_app_delegate_detail::SceneWindow>();
            opened->show();
        });
        f.delegate->handleLaunchRequest({{QString::fromLatin1(AppDelegate::kNewRecordingArgument)}, QDir::tempPath()});
        QVERIFY(opened && opened->isVisible());
        QCOMPARE(router.currentRoute(), Route::today());
        m_clock->advance(AppDelegate::kNewWindowDelay);
        QCOMPARE(router.currentRoute(), Route::workspace());
    }

    void launchRequests()
    {
        using namespace pelko;
        tst_app_delegate_detail::Fixture f;
        tst_app_delegate_detail::SceneWindow window;
        window.show();
        window.hide();
        setHiddenMainWindow(&window);
        // Opened again with nothing asked for: the hidden window comes back.
        f.delegate->handleLaunchRequest({{u"-PelkoSkipOnboarding"_s}, u"/srv/lectures"_s});
        QVERIFY(window.isVisible());
        // Files are resolved against the folder the launch was started in.
        f.delegate->handleLaunchRequest({{u"talk.m4a"_s, u"/data/lecture.mp3"_s}, u"/srv/lectures"_s});
        QCOMPARE(f.openedFiles, (QStringList{u"/srv/lectures/talk.m4a"_s, u"/data/lecture.mp3"_s}));

        // Start recording: the hidden window comes forward, and the answer goes back to the launch.
        window.hide();
        setHiddenMainWindow(&window);
        QCOMPARE(f.delegate->handleLaunchRequest({{u"--start-recording"_s}, u"/srv"_s}), u"answer"_s);
        QVERIFY(window.isVisible());
        QCOMPARE(f.startRequests, 1);
        // A search result's id is handed on as given; an unknown option is neither a file nor an answer.
        QCOMPARE(f.delegate->handleLaunchRequest({{u"--search-result=not-a-uuid"_s, u"--frobnicate"_s}, u"/srv"_s}),
                 QString());
        QCOMPARE(f.searchResults, QStringList{u"not-a-uuid"_s});
        QCOMPARE(f.openedFiles.size(), 2);
    }

    // Half a second after launch the windows there are get their guards, a main window opened later gets its
    // own as soon as it becomes active, and no text field starts out focused.
    void launchGuardsWindowsAndLeavesNoFieldFocused()
    {
        using namespace pelko;
        tst_app_delegate_detail::Fixture f;
        tst_app_delegate_detail::SceneWindow first;
        auto *field = new QLineEdit(&first);
        first.setCentralWidget(field);
        first.show();
        QApplication::setActiveWindow(&first);
        QVERIFY(QTest::qWaitForWindowActive(&first));
        field->setFocus();
        f.delegate->applicationDidFinishLaunching();
        m_clock->advance(AppDelegate::kInitialFocusDelay);
        QVERIFY(!field->hasFocus());
        QVERIFY(!f.delegate->hasCloseGuard(&first));
        m_clock->advance(AppDelegate::kCloseGuardDelay - AppDelegate::kInitialFocusDelay);
        QVERIFY(f.delegate->hasCloseGuard(&first));

        tst_app_delegate_detail::SceneWindow reopened;
        reopened.show();
        QApplication::setActiveWindow(&reopened);
        QVERIFY(QTest::qWaitForWindowActive(&reopened));
        QTRY_VERIFY_WITH_TIMEOUT(f.delegate->hasCloseGuard(&reopened), pelko::test::kHangLimitMs);
    }

    void clickingOutsideTextEndsEditing()
    {
        using namespace pelko;
        tst_app_delegate_detail::Fixture f;
        f.delegate->applicationDidFinishLaunching();
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *first = new QLineEdit(&window);
        auto *second = new QLineEdit(&window);
        auto *button = new QPushButton(u"Button"_s, &window);
        auto *readOnly = new QTextEdit(&window);
        readOnly->setReadOnly(true);
        auto *editor = new QTextEdit(&window);
        for (QWidget *child : {static_cast<QWidget *>(first), static_cast<QWidget *>(second),
                               static_cast<QWidget *>(button), static_cast<QWidget *>(readOnly),
                               static_cast<QWidget *>(editor)})
            layout->addWidget(child);
        button->setFocusPolicy(Qt::NoFocus);
        window.show();
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));

        first->setFocus();
        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(!first->hasFocus());

        first->setFocus();
        QTest::mouseClick(second, Qt::LeftButton);
        QVERIFY(second->hasFocus());
        QTest::mouseClick(editor->viewport(), Qt::LeftButton);
        QVERIFY(editor->hasFocus());

        QTest::mouseClick(readOnly->viewport(), Qt::LeftButton);
        QVERIFY(!editor->hasFocus());
        QVERIFY(!readOnly->hasFocus() || !AppDelegate::isTextInput(readOnly));
    }

    // A second `pelko` hands its arguments and folder to the running one and exits at once.
    void aSecondLaunchHandsItsRequestToTheFirst()
    {
        using namespace pelko;
        const QString runtime = test::TestEnvironment::instance().current() + u"/run"_s;
        QVERIFY(QDir().mkpath(runtime));
        QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        SingleInstance first(runtime + u"/pelko-instance"_s);
        QVERIFY(first.listen());
        QSignalSpy received(&first, &SingleInstance::requestReceived);

        QProcess second;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"XDG_RUNTIME_DIR"_s, runtime);
        environment.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
        second.setProcessEnvironment(environment);
        second.setWorkingDirectory(test::TestEnvironment::instance().current());
        second.start(QStringLiteral(PELKO_BINARY), {u"--new-recording"_s, u"notes.m4a"_s});
        QVERIFY(second.waitForStarted());
        QTRY_COMPARE_WITH_TIMEOUT(second.state(), QProcess::NotRunning, pelko::test::kHangLimitMs);
        if (second.state() != QProcess::NotRunning)
            second.kill();
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        QCOMPARE(received.count(), 1);
        const auto request = received.first().first().value<SingleInstance::Request>();
        QCOMPARE(request.arguments, (QStringList{u"--new-recording"_s, u"notes.m4a"_s}));
        QCOMPARE(QDir(request.workingDirectory).canonicalPath(),
                 QDir(test::TestEnvironment::instance().current()).canonicalPath());
    }

    // `pelko --start-recording` against a running Pelko prints the running one's answer and exits 0.
    void aSecondLaunchPrintsTheAnswer()
    {
        using namespace pelko;
        const QString runtime = test::TestEnvironment::instance().current() + u"/run-answer"_s;
        QVERIFY(QDir().mkpath(runtime));
        QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        SingleInstance first(runtime + u"/pelko-instance"_s);
        QVERIFY(first.listen());
        QSignalSpy received(&first, &SingleInstance::requestReceived);
        QStringList asked;
        first.setAnswering([&asked](const SingleInstance::Request &request) {
            asked = request.arguments;
            return u"正在开始录音…"_s;
        });

        QProcess second;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"XDG_RUNTIME_DIR"_s, runtime);
        environment.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
        second.setProcessEnvironment(environment);
        second.start(QStringLiteral(PELKO_BINARY), {QString::fromLatin1(AppDelegate::kStartRecordingArgument)});
        QVERIFY(second.waitForStarted());
        QTRY_COMPARE_WITH_TIMEOUT(second.state(), QProcess::NotRunning, pelko::test::kHangLimitMs);
        if (second.state() != QProcess::NotRunning)
            second.kill();
        QCOMPARE(second.exitCode(), 0);
        QCOMPARE(QString::fromLocal8Bit(second.readAllStandardOutput()).trimmed(), u"正在开始录音…"_s);
        QCOMPARE(asked, QStringList{u"--start-recording"_s});
        // The answering side takes the request in place of the signal.
        QCOMPARE(received.count(), 0);
    }

    // The desktop entry's actions launch Pelko with the arguments the running one answers.
    void desktopEntryActionsUseTheLaunchArguments()
    {
        QFile entry(QStringLiteral(PELKO_SOURCE_DIR) + u"/resources/linux/pelko.desktop"_s);
        QVERIFY(entry.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(entry.readAll());
        QVERIFY(text.contains(u"\nActions=new-recording;StartRecording;main-window;\n"_s));
        QVERIFY(text.contains(u"[Desktop Action StartRecording]\nName=Start Recording\nName[zh_CN]=开始录音\nExec=pelko "_s
                              + QLatin1StringView(pelko::AppDelegate::kStartRecordingArgument) + u'\n'));
        QVERIFY(text.contains(u"[Desktop Action new-recording]\nName=New Recording\nName[zh_CN]=新录音\nExec=pelko "_s
                              + QLatin1StringView(pelko::AppDelegate::kNewRecordingArgument) + u'\n'));
        QVERIFY(text.contains(u"[Desktop Action main-window]\nName=Pelko Main Window\nName[zh_CN]=Pelko 主窗口\nExec=pelko "_s
                              + QLatin1StringView(pelko::AppDelegate::kMainWindowArgument) + u'\n'));
    }

    // The desktop entry offers Pelko for every file the inbox takes, by the types the desktop gives those names, and
    // hands the files over as URLs.
    void desktopEntryOpensImportableFiles()
    {
        QFile entry(QStringLiteral(PELKO_SOURCE_DIR) + u"/resources/linux/pelko.desktop"_s);
        QVERIFY(entry.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(entry.readAll());
        QVERIFY(text.contains(u"\nExec=pelko %U\n"_s));
        const qsizetype from = text.indexOf(u"\nMimeType="_s) + 10;
        const QStringList types = text.mid(from, text.indexOf(u'\n', from) - from).split(u';', Qt::SkipEmptyParts);
        const QMimeDatabase database;
        for (const QString &extension : {u"mp3"_s, u"wav"_s, u"m4a"_s, u"aac"_s, u"caf"_s, u"aiff"_s, u"aif"_s,
                                        u"mp4"_s, u"mov"_s, u"m4v"_s, u"pdf"_s, u"docx"_s, u"txt"_s, u"md"_s,
                                        u"text"_s, u"srt"_s, u"vtt"_s, u"ics"_s}) {
            const QMimeType type = database.mimeTypeForFile(u"file."_s + extension, QMimeDatabase::MatchExtension);
            if (type.isDefault())
                continue; // a name the desktop has no type for (".caf" on some systems) cannot be offered by type
            QStringList names = type.aliases();
            names.append(type.name());
            QVERIFY2(std::any_of(names.cbegin(), names.cend(), [&types](const QString &name) { return types.contains(name); }),
                     qPrintable(extension + u" "_s + type.name()));
        }
    }

    // The desktop offers Pelko only for files the import takes: a type whose every file name the import refuses
    // ("The .ogg format isn't supported…") is not claimed.
    void desktopEntryClaimsOnlyImportableTypes()
    {
        QFile entry(QStringLiteral(PELKO_SOURCE_DIR) + u"/resources/linux/pelko.desktop"_s);
        QVERIFY(entry.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(entry.readAll());
        const qsizetype from = text.indexOf(u"\nMimeType="_s) + 10;
        const QStringList types = text.mid(from, text.indexOf(u'\n', from) - from).split(u';', Qt::SkipEmptyParts);
        const QMimeDatabase database;
        for (const QString &name : types) {
            if (name.startsWith(u"x-scheme-handler/"_s))
                continue;
            const QMimeType type = database.mimeTypeForName(name);
            if (!type.isValid())
                continue; // a type this system's database lacks ("audio/x-caf" on some) is matched to no file here
            const QStringList suffixes = type.suffixes();
            QVERIFY2(std::any_of(suffixes.cbegin(), suffixes.cend(),
                                 [](const QString &suffix) {
                                     return pelko::IncomingFiles::classify(QUrl::fromLocalFile(u"/f."_s + suffix))
                                         != pelko::IncomingFiles::FileKind::unsupported;
                                 }),
                     qPrintable(name + u" ("_s + suffixes.join(u", "_s) + u") is refused by the import"_s));
        }
    }

    // One listener per user: a second one is refused, and a socket left by a process that died is taken over.
    void onlyOneInstanceListens()
    {
        using namespace pelko;
        const QString name = test::TestEnvironment::instance().current() + u"/instance"_s;
        {
            SingleInstance first(name);
            QVERIFY(first.listen());
            SingleInstance second(name);
            QVERIFY(!second.listen());
        }
        QFile leftOver(name);
        QVERIFY(leftOver.open(QIODevice::WriteOnly));
        leftOver.close();
        SingleInstance after(name);
        QVERIFY(after.listen());
        QVERIFY(!SingleInstance::handOff({{}, QDir::tempPath()}, name + u"-nobody"_s));
    }

    // Nobody but this user can reach the instance's socket, whether its folder is private (the runtime folder) or
    // open to others.
    void theInstanceSocketIsThisUsersOnly_data()
    {
        QTest::addColumn<bool>("privateFolder");
        QTest::newRow("private folder") << true;
        QTest::newRow("open folder") << false;
    }
    void theInstanceSocketIsThisUsersOnly()
    {
        using namespace pelko;
        QFETCH(bool, privateFolder);
        const QString folder = test::TestEnvironment::instance().current() + (privateFolder ? u"/own"_s : u"/open"_s);
        QVERIFY(QDir().mkpath(folder));
        QFile::Permissions permissions = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
        if (!privateFolder)
            permissions |= QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;
        QVERIFY(QFile::setPermissions(folder, permissions));
        const QString name = folder + u"/pelko-instance"_s;
        SingleInstance first(name);
        QVERIFY(first.listen());
        constexpr QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup
                                              | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
        const bool folderShut = !(QFileInfo(folder).permissions() & others);
        const bool socketShut = !(QFileInfo(name).permissions() & others);
        QVERIFY(folderShut || socketShut);
        QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot | QDir::Hidden),
                 QStringList{u"pelko-instance"_s});
        QLocalSocket socket;
        socket.connectToServer(name);
        QVERIFY(socket.waitForConnected(1000));
    }

private:
    std::shared_ptr<pelko::ManualClock> m_clock;
};

PELKO_TEST(AppDelegateTest)

#include "tst_app_delegate.moc"
