// A recording killed in the middle, as the user meets it: a child process, the application in its own main window,
// starts a recording on the recording page (its Start button clicked), two sentences are spoken into the microphone,
// the live engine commits a line for the first only, and the child is killed with SIGKILL before it could end
// anything. The next launch, the application itself on the same folders, brings the recording back into the library
// and hears on the device the speech after the last committed line. The library's banner of the recording ends it
// ("End and Summarize", and, the recording being seconds long, "Keep Transcript Only"), and the recording's page, on
// its Transcript tab, shows the kept line and then lines holding most of the words of the sentence the engine never
// committed; a word that only those recovered lines hold, typed into the window's search field, finds the recording.
#include "app/main_window.h"
#include "app/account_library.h"
#include "app/pelko_app.h"
#include "app/project_detail_container.h"
#include "app/root_view.h"
#include "core/app_paths.h"
#include "core/snackbar_center.h"
#include "library/library_container.h"
#include "app/interrupted_processing_repair.h"
#include "processing/summary_skip_reason.h"
#include "recording/killed_child.h"
#include "road_window.h"
#include "support/hang_limit.h"
#include "support/speech_fixtures.h"
#include "support/test_registry.h"
#include "support/widget_snapshot.h"
#include "ui/detail/detail_title_bar.h"
#include "ui/detail/project_detail_view.h"
#include "ui/homepage/home_view.h"
#include "ui/homepage/interrupted_banner.h"
#include "ui/homepage/recording_card.h"
#include "ui/kit/dialog_host.h"
#include "ui/kit/styled_button.h"
#include "ui/recording/recording_workspace_view.h"
#include "ui/transcript/transcript_view.h"

#include <QAbstractButton>
#include <QFile>
#include <QLineEdit>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace pelko::tst_recording_kill_in_window_detail {

const char *const kDataVariable = "PELKO_KILL_IN_WINDOW_DATA";
const QByteArray kReady = "ready ";
const QString kCommitted = u"The cells divide and grow every day."_s;
// Heard again on the device after the kill; the on-device recogniser knows most of its words as spoken.
const QString kNeverCommitted = u"We have three questions about the report."_s;
// Of the second sentence alone.
const QString kOnlyRecovered = u"questions"_s;
constexpr double kFirstAt = 0.5;
constexpr double kGap = 1.5;

// The signed-in account of the child's window, and its library file under the data folder.
const QString kUser = test::RoadWindow::kUserID;

void useDataFolder(const QByteArray &folder)
{
    qputenv("XDG_DATA_HOME", folder);
    resetAppSupportFolderForTesting();
}

QString libraryFile()
{
    return *LibraryContainer::accountFolder(kUser) + u"/Pelko.store"_s;
}

// Half a second of quiet, the first sentence, a pause, the second sentence and half a second of quiet again.
struct Speech {
    std::vector<qint16> track;
    double firstEnd = 0;
    double secondStart = 0;
    double secondEnd = 0;
};

std::optional<Speech> speech()
{
    const auto first = test::spokenSentence(kCommitted);
    const auto second = test::spokenSentence(kNeverCommitted);
    if (!first || !second)
        return std::nullopt;
    Speech made;
    made.firstEnd = kFirstAt + double(first->size()) / 16000.0;
    made.secondStart = made.firstEnd + kGap;
    made.secondEnd = made.secondStart + double(second->size()) / 16000.0;
    made.track.assign(size_t((made.secondEnd + 0.5) * 16000), 0);
    test::mixIn(made.track, *first, kFirstAt);
    test::mixIn(made.track, *second, made.secondStart);
    return made;
}

// The words of `text`, in lower case, without the marks the recogniser puts around a word it is unsure of.
QStringList words(const QString &text)
{
    QStringList found;
    static const QRegularExpression word(u"[a-z']+"_s);
    for (auto match = word.globalMatch(text.toLower()); match.hasNext();)
        found.append(match.next().captured());
    return found;
}

} // namespace pelko::tst_recording_kill_in_window_detail

class RecordingKillInWindowTest : public QObject
{
    Q_OBJECT
    std::unique_ptr<pelko::test::FakeServer> m_server;

private Q_SLOTS:
    // The child's part: records in the window until it is killed. Skipped when run on its own.
    void childRecordsInTheWindow()
    {
        using namespace pelko;
        namespace d = tst_recording_kill_in_window_detail;
        using Phase = RecordingController::Phase;
        if (qEnvironmentVariableIsEmpty(d::kDataVariable))
            QSKIP("runs as the child of killedRecordingComesBackWithItsLines");
        const std::optional<d::Speech> speech = d::speech();
        QVERIFY(speech);
        test::RoadWindow road;
        road.dataFolder = qgetenv(d::kDataVariable);
        road.setUp();
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(road.store().filePath(), d::libraryFile());
        RecordingController &recorder = road.recorder();
        road.router().navigate(Route::workspace());
        road.settle();
        auto *workspace = qobject_cast<RecordingWorkspaceView *>(road.page());
        QVERIFY(workspace && workspace->showsSetupPane());
        test::RoadWindow::click(workspace->startButton());
        QTRY_COMPARE_WITH_TIMEOUT(recorder.phase(), Phase::recording, test::kHangLimitMs);
        QTRY_VERIFY(road.source && road.source->isRunning());

        // A second of sound at a time, as the microphone delivers it; the engine commits the first sentence once it
        // has been heard, and the second is still being heard when the kill comes.
        bool said = false;
        for (size_t at = 0; at < speech->track.size(); at += 16000) {
            const size_t end = std::min(speech->track.size(), at + 16000);
            road.source->deliver(QByteArray(reinterpret_cast<const char *>(speech->track.data() + at),
                                            qsizetype((end - at) * sizeof(qint16))));
            road.advance(double(end - at) / 16000.0);
            if (!said && double(end) / 16000.0 > speech->firstEnd + 0.5) {
                road.say(d::kCommitted, d::kFirstAt, speech->firstEnd);
                said = true;
            }
        }
        road.settle(double(RecordingController::kJoinerFlushDelay.count()) / 1000.0 + 1.0);
        QCOMPARE(recorder.phase(), Phase::recording);
        QCOMPARE(recorder.segments().size(), 1);
        test::reportReadyUntilKilled(d::kReady, [&road] { road.advance(0.1); });
    }

    void init()
    {
        pelko::Settings::setStandard(std::make_shared<pelko::Settings>());
        m_server = std::make_unique<pelko::test::FakeServer>();
        QVERIFY(m_server->start());
        qputenv(pelko::kAPIBaseURLVariable, m_server->baseUrl().toString().toUtf8());
    }
    void cleanup()
    {
        qunsetenv(pelko::kAPIBaseURLVariable);
        m_server.reset();
    }

    void killedRecordingComesBackWithItsLines()
    {
        using namespace pelko;
        namespace d = tst_recording_kill_in_window_detail;
        const std::optional<d::Speech> speech = d::speech();
        QVERIFY2(speech, "espeak-ng and sox are needed to make the speech fixture");
        QTemporaryDir data;
        QVERIFY(data.isValid());
        QByteArray output;
        test::runAndKill(u"RecordingKillInWindowTest"_s, u"childRecordsInTheWindow"_s,
                         {{QString::fromLatin1(d::kDataVariable), data.path()}},
                         [](const QByteArray &written) { return test::lastReported(written, d::kReady) >= 1; }, output);
        if (QTest::currentTestFailed())
            return;

        // The next launch, on the child's folders, signed in to the same account.
        const QByteArray ownData = qgetenv("XDG_DATA_HOME");
        const auto restore = qScopeGuard([&] {
            LibraryContainer::resetForTesting();
            InterruptedProcessingRepair::resetForTesting();
            KeychainStore::remove(KeychainStore::Key::accountSession);
            d::useDataFolder(ownData);
        });
        d::useDataFolder(QFile::encodeName(data.path()));
        LibraryContainer::resetForTesting();
        InterruptedProcessingRepair::resetForTesting();
        QVERIFY(KeychainStore::save(u"{\"session_token\":\"tok-1\",\"user\":{\"id\":\"%1\",\"providers\":[]}}"_s.arg(d::kUser),
                                    KeychainStore::Key::accountSession));
        test::routeUnpromptedGatewayReplies(*m_server);
        PelkoApp app;
        MainWindow *window = app.openMainWindow();
        window->resize(1240, 800);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        auto *root = qobject_cast<RootView *>(window->centralWidget());
        QVERIFY(root);

        // The recording is back in the library, with every second of its audio.
        MeetingProject *project = nullptr;
        QTRY_VERIFY([&] {
            const auto projects = app.library().store().fetchProjects();
            project = projects && projects->size() == 1 ? projects->first() : nullptr;
            return project && project->statusRaw() == u"interrupted"_s;
        }());
        const double kept = double(speech->track.size()) / 16000.0;
        QVERIFY2(std::abs(project->durationSeconds() - kept) < 0.5,
                 qPrintable(u"%1 s of %2 s came back"_s.arg(project->durationSeconds()).arg(kept)));
        QTRY_COMPARE_WITH_TIMEOUT(SnackbarCenter::shared().current() ? SnackbarCenter::shared().current()->message : QString(),
                                  u"Recovered your interrupted recording"_s, test::kHangLimitMs);

        // The speech after the committed line is heard on the device, by the launch alone.
        QTRY_VERIFY_WITH_TIMEOUT(project->transcript().size() > 1, test::kHangLimitMs);

        // All Recordings shows the recording's banner; its End and Summarize opens the recording's page, and the
        // Transcript tab there shows its lines.
        app.router().setLibraryFilter(LibraryFilter::all());
        app.router().navigate(Route::home());
        const auto shownHome = [root]() -> HomeView * {
            QWidget *page = root->page();
            auto *home = page ? qobject_cast<HomeView *>(page) : nullptr;
            return home || !page ? home : page->findChild<HomeView *>();
        };
        InterruptedBanner *banner = nullptr;
        QTRY_VERIFY([&] {
            HomeView *home = shownHome();
            banner = nullptr;
            for (InterruptedBanner *shown : home ? home->banners() : QList<InterruptedBanner *>{})
                banner = shown->isVisible() && shown->project() == project ? shown : banner;
            return banner != nullptr;
        }());
        QTest::qWait(300);
        test::saveWidgetPng(window, u"recording_kill_in_window-library"_s);
        QVERIFY(banner->endButton()->isVisible() && banner->endButton()->isEnabled());
        QTest::mouseClick(banner->endButton(), Qt::LeftButton, {}, banner->endButton()->rect().center());
        // Seconds long, the recording is too short for a summary: the end asks first, as every end does, and keeping
        // the transcript completes it with the lines as recovered; the page then shows the recording.
        QAbstractButton *keep = nullptr;
        QTRY_VERIFY([&] {
            const auto *host = root->findChild<DialogHost *>();
            keep = nullptr;
            for (QAbstractButton *button : host && host->card() ? host->card()->findChildren<QAbstractButton *>()
                                                                : QList<QAbstractButton *>{})
                keep = button->text() == u"Keep Transcript Only"_s && button->isVisible() ? button : keep;
            return keep != nullptr;
        }());
        QTest::mouseClick(keep, Qt::LeftButton, {}, keep->rect().center());
        QTRY_COMPARE(app.router().currentRoute(), Route::detail(project->id()));
        QTRY_VERIFY_WITH_TIMEOUT(project->statusRaw() == u"completed"_s, test::kHangLimitMs);
        QCOMPARE(summary_skip_reason::shown(project->summarySkipReason().value_or(QString())),
                 u"The recording is under 45 seconds, too little for an AI summary. You can read it under Transcript."_s);
        ProjectDetailView *detail = nullptr;
        QTRY_VERIFY([&] {
            auto *container = qobject_cast<ProjectDetailContainer *>(root->page());
            detail = container ? qobject_cast<ProjectDetailView *>(container->shownView()) : nullptr;
            return detail && detail->isVisible() && detail->project() == project;
        }());
        QAbstractButton *transcriptTab = detail->tabBar()->button(int(ProjectDetailView::Tab::transcript));
        QVERIFY(transcriptTab && transcriptTab->isVisible());
        QTest::mouseClick(transcriptTab, Qt::LeftButton, {}, transcriptTab->rect().center());
        QTRY_COMPARE(detail->tab(), ProjectDetailView::Tab::transcript);
        TranscriptView *lines = nullptr;
        QTRY_VERIFY((lines = detail->findChild<TranscriptView *>()) && lines->isVisible());

        // The line the engine committed, then the speech it never committed.
        QTRY_VERIFY(lines->shownLines().size() > 1);
        QTest::qWait(300);
        test::saveWidgetPng(window, u"recording_kill_in_window-transcript"_s);
        const QList<TranscriptSegment> shown = lines->shownLines();
        QCOMPARE(shown.first().text, d::kCommitted);
        QStringList recovered;
        for (qsizetype i = 1; i < shown.size(); ++i) {
            QVERIFY2(shown[i].start && *shown[i].start >= speech->firstEnd - 0.5 && *shown[i].start < kept,
                     qPrintable(u"line %1 starts at %2"_s.arg(i).arg(shown[i].start.value_or(-1))));
            recovered += d::words(shown[i].text);
        }
        QVERIFY2(shown.last().end && *shown.last().end > speech->secondStart + 1.0,
                 qPrintable(u"the last line ends at %1, the speech at %2"_s.arg(shown.last().end.value_or(-1)).arg(speech->secondEnd)));
        // What was heard again is the sentence spoken after the committed line: most of its words, in its lines.
        const QStringList spoken = d::words(d::kNeverCommitted);
        qsizetype heard = 0;
        for (const QString &word : spoken)
            heard += recovered.contains(word) ? 1 : 0;
        QVERIFY2(2 * heard > spoken.size(),
                 qPrintable(u"%1 of the %2 words of \"%3\" in the recovered lines \"%4\""_s.arg(heard)
                                .arg(spoken.size())
                                .arg(d::kNeverCommitted, recovered.join(u' '))));
        QCOMPARE(project->transcript(), shown);

        // A word that stands only in the lines heard again finds the recording from the window's search field.
        app.router().navigate(Route::home());
        HomeView *home = nullptr;
        QTRY_VERIFY((home = shownHome()) && home->isVisible());
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
        auto *field = window->findChild<QLineEdit *>(u"searchField"_s);
        QVERIFY(field && field->isVisible());
        QTest::keyClick(window, Qt::Key_K, Qt::ControlModifier);
        QTRY_VERIFY(field->hasFocus());
        QVERIFY2(recovered.contains(d::kOnlyRecovered),
                 qPrintable(u"\"%1\" is not among the recovered lines' words \"%2\""_s.arg(d::kOnlyRecovered,
                                                                                        recovered.join(u' '))));
        QVERIFY(!d::words(d::kCommitted).contains(d::kOnlyRecovered));
        QVERIFY(!project->title().contains(d::kOnlyRecovered, Qt::CaseInsensitive) && !project->summary());
        QTest::keyClicks(field, d::kOnlyRecovered);
        QTRY_COMPARE(app.router().searchQuery(), d::kOnlyRecovered);
        QTRY_VERIFY([&] {
            home = shownHome();
            QList<MeetingProject *> found;
            for (RecordingCard *card : home ? home->builtCards() : QList<RecordingCard *>{})
                if (card->isVisible())
                    found << card->project();
            return home->content() == HomeView::Content::grid && found == QList<MeetingProject *>{project};
        }());
        test::saveWidgetPng(window, u"recording_kill_in_window-search"_s);
        window->close();
    }
};

PELKO_TEST(RecordingKillInWindowTest)
#include "tst_recording_kill_in_window.moc"
