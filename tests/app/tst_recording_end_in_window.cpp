// Ending a recording in the window, on the roads where what the end asks depends on more than the live lines: a
// recording killed in a child process comes back at the next launch, and is either continued from its library
// banner past 45 seconds and ended from the toolbar, or ended at once from the banner while it is still short;
// and a recording in a language the device cannot transcribe, with the cloud refused, whose notice says why and
// whose end keeps the audio for a transcript made afterwards. A pause the program makes by itself names the button
// the toolbar shows; the notices over the list, during the recording and once its summary is ready, leave its first
// line whole. Every road runs in the application's own main window, whose toolbar and banners end and resume as
// the application wires them.
#include "app/interrupted_processing_repair.h"
#include "app/project_detail_container.h"
#include "app/recording_toolbar_buttons.h"
#include "audio/speech_model.h"
#include "core/app_paths.h"
#include "core/bilingual_text.h"
#include "core/snackbar_center.h"
#include "audio/audio_capture_sink.h"
#include "processing/summary_skip_reason.h"
#include "recording/killed_child.h"
#include "model/speech_language.h"
#include "recording/recording_fixture.h"
#include "road_window.h"
#include "support/file_size_limit.h"
#include "support/hang_limit.h"
#include "support/required_tools.h"
#include "support/test_registry.h"
#include "support/widget_snapshot.h"
#include "ui/detail/processing_status_view.h"
#include "ui/detail/project_detail_view.h"
#include "ui/homepage/home_view.h"
#include "ui/homepage/interrupted_banner.h"
#include "ui/kit/status_badge.h"
#include "ui/kit/styled_button.h"
#include "ui/recording/notice_row.h"
#include "ui/recording/notice_stack.h"
#include "ui/recording/finished_row.h"
#include "ui/today/today_recent.h"

#include <QAbstractButton>
#include <QScrollBar>
#include <variant>
#include "ui/recording/live_scroll_view.h"
#include "ui/recording/recording_workspace_view.h"
#include <QLabel>

#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace pelko::tst_recording_end_in_window_detail {

const char *const kDataVariable = "PELKO_END_IN_WINDOW_DATA";
const char *const kSecondsVariable = "PELKO_END_IN_WINDOW_SECONDS";
const QByteArray kReady = "ready ";
const QString kFirstLine = u"Today we plan the release of the new version."_s;
const QString kSecondLine = u"The beta goes out to testers on Friday."_s;

void useDataFolder(const QByteArray &folder)
{
    qputenv("XDG_DATA_HOME", folder);
    resetAppSupportFolderForTesting();
}

// A second of sound at a time from the window's microphone, as the capture delivers it.
void speak(test::RoadWindow &road, int seconds)
{
    for (int second = 0; second < seconds; ++second) {
        road.speak(16000);
        road.advance(1.0);
    }
}

// The clock and the event loop on by `seconds` in quarter seconds, the microphone hearing a tone while the
// recorder records, until `done` (or the seconds are up).
template<typename Done>
bool passUntil(test::RoadWindow &road, Done done, double seconds)
{
    for (double passed = 0.0; passed < seconds && !done(); passed += 0.25) {
        if (road.recorder().phase() == RecordingController::Phase::recording && road.source && road.source->isRunning())
            road.source->deliver(test::FakeAudioInput::sine(test::FakeAudioInput::kCaptureFormat, 4000, 440.0, 0.3));
        road.advance(0.25);
        QTest::qWait(2);
    }
    return done();
}

// The clock on while the work the window started runs, until `done` or the hang limit.
template<typename Done>
bool runUntilDone(test::RoadWindow &road, Done done)
{
    return QTest::qWaitFor(
        [&] {
            road.advance(0.25);
            return done();
        },
        test::kHangLimitMs);
}

// The recording page's Start, clicked; the page once the recording runs on the window's microphone, else none.
RecordingWorkspaceView *startRecording(test::RoadWindow &road)
{
    road.router().navigate(Route::workspace());
    road.settle();
    auto *workspace = qobject_cast<RecordingWorkspaceView *>(road.page());
    if (!workspace || !workspace->showsSetupPane())
        return nullptr;
    test::RoadWindow::click(workspace->startButton());
    const bool running = QTest::qWaitFor([&road] {
        return road.recorder().phase() == RecordingController::Phase::recording && road.source
               && road.source->isRunning();
    });
    return running ? workspace : nullptr;
}

// The next launch on the folders of a child killed while recording: the application's own start-up brings the
// recording back; the recording once it is back, or none.
MeetingProject *relaunchOnChildFolders(test::RoadWindow &road, const QString &folder)
{
    InterruptedProcessingRepair::resetForTesting();
    road.dataFolder = QFile::encodeName(folder);
    road.setUp();
    if (QTest::currentTestFailed())
        return nullptr;
    MeetingProject *project = nullptr;
    const bool back = QTest::qWaitFor(
        [&] {
            const auto projects = road.store().fetchProjects();
            project = projects && projects->size() == 1 ? projects->first() : nullptr;
            return project && project->statusRaw() == u"interrupted"_s;
        },
        test::kHangLimitMs);
    return back ? project : nullptr;
}

// The first shown button titled `title` of the dialog on screen, clicked as the user clicks it; the dialog's title
// and message are those the model holds, drawn on its card.
void checkDialogShown(const DialogModel &dialog)
{
    QVERIFY2(test::dialogShowsText(dialog.title), qPrintable(u"the dialog “%1” is not on screen"_s.arg(dialog.title)));
    if (!dialog.message.isEmpty())
        QVERIFY2(test::dialogShowsText(dialog.message), qPrintable(u"the dialog shows no “%1”"_s.arg(dialog.message)));
    for (const DialogAction &action : dialog.actions)
        QVERIFY2(test::dialogButton(action.title), qPrintable(u"the dialog shows no button “%1”"_s.arg(action.title)));
}

QStringList titles(const DialogModel &dialog)
{
    QStringList made;
    for (const DialogAction &action : dialog.actions)
        made << action.title;
    return made;
}

InterruptedBanner *shownBanner(test::RoadWindow &road, const MeetingProject *project)
{
    QWidget *page = road.page();
    auto *home = page ? qobject_cast<HomeView *>(page) : nullptr;
    if (!home && page)
        home = page->findChild<HomeView *>();
    for (InterruptedBanner *banner : home ? home->banners() : QList<InterruptedBanner *>{}) {
        if (banner->isVisible() && banner->project() == project)
            return banner;
    }
    return nullptr;
}

// The first transcript line of the page, where it is drawn, against the bottom of the notices above the list: the
// overlap in points (none when the line starts below them), or a text saying what is missing.
std::variant<double, QString> firstLineUnderNotices(RecordingWorkspaceView *workspace)
{
    LiveScrollView *live = workspace->liveScroll();
    const QList<qint64> ids = live->rowIDs();
    if (ids.isEmpty())
        return u"the list shows no line"_s;
    const std::optional<QRectF> frame = live->rowFrame(ids.first());
    if (!frame)
        return u"the first line has no place"_s;
    const double lineTop = frame->top() - live->verticalScrollBar()->value();
    NoticeStack *notices = workspace->notices();
    if (!notices->isVisible())
        return u"no notice is shown"_s;
    const double noticesBottom =
        live->viewport()->mapFromGlobal(notices->mapToGlobal(QPoint(0, notices->height()))).y();
    return std::max(0.0, noticesBottom - lineTop);
}

} // namespace pelko::tst_recording_end_in_window_detail

class RecordingEndInWindowTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        pelko::AppLanguage::applyLive(pelko::AppLanguage::en);
    }
    void cleanup()
    {
        pelko::AppLanguage::resetForTesting();
    }

    // The child's part: records in the window for the seconds it is given, one line heard, until it is killed.
    // Skipped when run on its own.
    void childRecordsUntilKilled()
    {
        using namespace pelko;
        namespace d = tst_recording_end_in_window_detail;
        if (qEnvironmentVariableIsEmpty(d::kDataVariable))
            QSKIP("runs as the child of recoveredRecordingEnds");
        d::useDataFolder(qgetenv(d::kDataVariable));
        test::RoadWindow road;
        road.dataFolder = qgetenv(d::kDataVariable);
        road.setUp();
        if (QTest::currentTestFailed())
            return;
        QVERIFY(d::startRecording(road));
        const int seconds = qEnvironmentVariableIntValue(d::kSecondsVariable);
        d::speak(road, seconds / 2);
        road.say(d::kFirstLine, 1.0, 6.0);
        d::speak(road, seconds - seconds / 2);
        road.settle(double(RecordingController::kJoinerFlushDelay.count()) / 1000.0 + 1.0);
        QCOMPARE(road.recorder().segments().size(), 1);
        test::reportReadyUntilKilled(d::kReady, [&road] { road.advance(0.1); });
    }

    // Continued past 45 seconds, the recovered audio counts: the end offers the summary and makes it. Ended from
    // the banner while under 45 seconds, the same check asks first, and keeping only the transcript completes it
    // with the reason and requests no summary.
    void recoveredRecordingEnds_data()
    {
        QTest::addColumn<int>("killedAt");
        QTest::addColumn<bool>("continued");
        QTest::newRow("continued past 45 s") << 22 << true;
        QTest::newRow("ended from the banner at 18 s") << 18 << false;
    }
    void recoveredRecordingEnds()
    {
        using namespace pelko;
        namespace d = tst_recording_end_in_window_detail;
        using Phase = RecordingController::Phase;
        QFETCH(int, killedAt);
        QFETCH(bool, continued);
        QTemporaryDir data;
        QVERIFY(data.isValid());
        QByteArray output;
        test::runAndKill(u"RecordingEndInWindowTest"_s, u"childRecordsUntilKilled"_s,
                         {{QString::fromLatin1(d::kDataVariable), data.path()},
                          {QString::fromLatin1(d::kSecondsVariable), QString::number(killedAt)}},
                         [](const QByteArray &written) { return test::lastReported(written, d::kReady) >= 1; },
                         output);
        if (QTest::currentTestFailed())
            return;

        // The next launch, on the child's folders: the launch's own recovery brings the recording back.
        const QByteArray ownData = qgetenv("XDG_DATA_HOME");
        const auto restore = qScopeGuard([&] {
            InterruptedProcessingRepair::resetForTesting();
            d::useDataFolder(ownData);
        });
        test::RoadWindow road;
        QPointer<MeetingProject> project = d::relaunchOnChildFolders(road, data.path());
        if (QTest::currentTestFailed())
            return;
        QVERIFY2(project, "the launch brought no interrupted recording back");
        const double recovered = project->durationSeconds();
        QVERIFY2(std::abs(recovered - killedAt) < 1.0, qPrintable(QString::number(recovered)));

        road.router().setLibraryFilter(LibraryFilter::all());
        road.router().navigate(Route::home());
        road.settle();
        InterruptedBanner *banner = nullptr;
        QTRY_VERIFY((banner = d::shownBanner(road, project)) != nullptr);

        if (!continued) {
            QCOMPARE(banner->endButton()->text(), u"End and Summarize"_s);
            test::RoadWindow::click(banner->endButton());
            road.settle();
            QVERIFY2(DialogCenter::shared().current(), "the banner's End and Summarize ended without asking");
            const DialogModel dialog = *DialogCenter::shared().current();
            QCOMPARE(dialog.title, u"Too short for an AI summary"_s);
            QCOMPARE(dialog.message, u"This recording is under 45 seconds, so a summary would mean little. Keep just "
                                     u"the transcript? If you don’t, the recording moves to the Bin."_s);
            QCOMPARE(d::titles(dialog), (QStringList{u"Cancel"_s, u"Don’t Save"_s, u"Keep Transcript Only"_s}));
            d::checkDialogShown(dialog);
            test::clickDialogButton(u"Keep Transcript Only"_s);
            if (QTest::currentTestFailed())
                return;
            road.settle(2.0);
            QCOMPARE(project->statusRaw(), u"completed"_s);
            QCOMPARE(summary_skip_reason::shown(project->summarySkipReason().value_or(QString())),
                     u"The recording is under 45 seconds, too little for an AI summary. You can read it under "
                     u"Transcript."_s);
            QVERIFY(!project->deletedAt());
            QCOMPARE(road.router().currentRoute(), Route::detail(project->id()));
            QVERIFY(road.server->requests("POST", test::RoadWindow::kSummaryJobsPath).isEmpty());
            QVERIFY(road.app->coordinator().tasks().isEmpty());
            return;
        }

        test::RoadWindow::click(banner->continueButton());
        QTRY_COMPARE(road.recorder().phase(), Phase::recording);
        QTRY_VERIFY(road.source && road.source->isRunning());
        d::speak(road, 27);
        road.say(d::kSecondLine, killedAt + 20.0, killedAt + 26.0);
        d::speak(road, 27);
        road.settle(double(RecordingController::kJoinerFlushDelay.count()) / 1000.0 + 1.0);
        // What the clocks show: the recovered seconds and those recorded since.
        QVERIFY2(road.recorder().elapsed() > recovered + 53.5, qPrintable(QString::number(road.recorder().elapsed())));

        test::RoadWindow::click(road.row()->recordingButtons()->stopButton());
        road.settle(1.0);
        QVERIFY(DialogCenter::shared().current());
        QCOMPARE(DialogCenter::shared().current()->title, u"End this recording?"_s);
        d::checkDialogShown(*DialogCenter::shared().current());
        test::clickDialogButton(u"End and Summarize"_s);
        if (QTest::currentTestFailed())
            return;
        QVERIFY(road.runUntil([&] { return project && project->statusRaw() == u"completed"_s; }));
        QCOMPARE(project->summarySkipReason(), std::nullopt);
        QVERIFY(project->summary());
        QCOMPARE(project->summary()->overview, test::RoadWindow::kOverview);
        QCOMPARE(road.server->requests("POST", test::RoadWindow::kSummaryJobsPath).size(), 1);
        QVERIFY(std::abs(project->durationSeconds() - (recovered + 54.0)) < 0.5);
    }

    // The recovered recording's own page offers the banner's ways on, and each works when clicked: Resume records
    // on into the same recording; End and Summarize, past 45 seconds, makes its summary. Its card on the Today page
    // shows its words, and the status beside its title is no button.
    void recoveredRecordingsPageGoesOn_data()
    {
        QTest::addColumn<int>("killedAt");
        QTest::addColumn<bool>("resume");
        QTest::newRow("resumed") << 18 << true;
        QTest::newRow("ended and summarized") << 50 << false;
    }
    void recoveredRecordingsPageGoesOn()
    {
        using namespace pelko;
        namespace d = tst_recording_end_in_window_detail;
        using Phase = RecordingController::Phase;
        QFETCH(int, killedAt);
        QFETCH(bool, resume);
        QTemporaryDir data;
        QVERIFY(data.isValid());
        QByteArray output;
        test::runAndKill(u"RecordingEndInWindowTest"_s, u"childRecordsUntilKilled"_s,
                         {{QString::fromLatin1(d::kDataVariable), data.path()},
                          {QString::fromLatin1(d::kSecondsVariable), QString::number(killedAt)}},
                         [](const QByteArray &written) { return test::lastReported(written, d::kReady) >= 1; },
                         output);
        if (QTest::currentTestFailed())
            return;

        const QByteArray ownData = qgetenv("XDG_DATA_HOME");
        const auto restore = qScopeGuard([&] {
            InterruptedProcessingRepair::resetForTesting();
            d::useDataFolder(ownData);
        });
        test::RoadWindow road;
        QPointer<MeetingProject> project = d::relaunchOnChildFolders(road, data.path());
        if (QTest::currentTestFailed())
            return;
        QVERIFY2(project, "the launch brought no interrupted recording back");
        const double recovered = project->durationSeconds();

        // Today's card shows what the recording holds.
        road.router().navigate(Route::today());
        RecentCard *card = nullptr;
        QVERIFY(d::passUntil(road, [&] {
            card = nullptr;
            for (RecentCard *shown : road.root()->findChildren<RecentCard *>())
                card = shown->isVisible() && shown->recordingID() == project->id() ? shown : card;
            return card != nullptr;
        }, 10.0));
        QVERIFY2(card->overview()->text().contains(d::kFirstLine), qPrintable(card->overview()->text()));

        // The recording's own page.
        road.router().navigate(Route::detail(project->id()));
        ProjectDetailView *detail = nullptr;
        InterruptedBanner *ways = nullptr;
        QVERIFY2(d::passUntil(road, [&] {
                     auto *container = qobject_cast<ProjectDetailContainer *>(road.page());
                     detail = container ? qobject_cast<ProjectDetailView *>(container->shownView()) : nullptr;
                     ways = detail ? detail->findChild<InterruptedBanner *>() : nullptr;
                     return ways && ways->isVisible();
                 }, 10.0),
                 "the recovered recording's page offers no way on");
        road.settle(1.0);
        test::saveWidgetPng(road.window(), u"recording_end_in_window-recovered-page"_s);
        QVERIFY(!detail->findChild<ProcessingStatusView *>());
        // The status beside the title is a label, not something that looks pressable.
        auto *badge = detail->findChild<StatusBadge *>();
        QVERIFY(badge);
        QVERIFY(badge->cursor().shape() != Qt::PointingHandCursor);
        QVERIFY(!qobject_cast<QAbstractButton *>(badge));

        if (resume) {
            QVERIFY(ways->continueButton()->isVisible() && ways->continueButton()->isEnabled());
            test::RoadWindow::click(ways->continueButton());
            QVERIFY(d::passUntil(road, [&] {
                return road.recorder().phase() == Phase::recording && road.recorder().project() == project
                       && road.source && road.source->isRunning();
            }, 10.0));
            QCOMPARE(road.router().currentRoute(), Route::workspace());
            d::speak(road, 3);
            QVERIFY(road.recorder().elapsed() > recovered + 2.0);
            return;
        }
        QVERIFY(ways->endButton()->isVisible() && ways->endButton()->isEnabled());
        test::RoadWindow::click(ways->endButton());
        // The run transcribes the recovered audio on the device first: it takes the time the work takes.
        QVERIFY(d::runUntilDone(road, [&] { return project && project->statusRaw() == u"completed"_s; }));
        QVERIFY(project->summary());
        QCOMPARE(project->summary()->overview, test::RoadWindow::kOverview);
        QCOMPARE(road.server->requests("POST", test::RoadWindow::kSummaryJobsPath).size(), 1);
    }

    // French with the cloud refused and an on-device recogniser that speaks English only: the notice says so once,
    // in the sentence's own punctuation, without promising that trying again helps. The end offers the summary, and
    // the recording is kept with its audio, to be transcribed from it: the run says the device cannot, and nothing
    // goes to the Bin.
    void languageNoEngineSpeaksIsKept_data()
    {
        QTest::addColumn<bool>("chinese");
        QTest::addColumn<QString>("notice");
        QTest::addColumn<QString>("endTitle");
        QTest::addColumn<QStringList>("endChoices");
        QTest::addColumn<QString>("failure");
        QTest::newRow("English") << false
                                 << u"Live transcription is unavailable for now (On-device speech recognition doesn't "
                                    u"support this language (fr-FR)). The recording is saved as usual and can be "
                                    u"transcribed again afterwards."_s
                                 << u"End this recording?"_s
                                 << QStringList{u"Resume Recording"_s, u"End and Summarize"_s}
                                 << u"On-device speech recognition doesn't support this language (fr-FR)."_s;
        QTest::newRow("Chinese") << true
                                 << u"实时转录暂时不可用（设备端语音识别不支持该语言（fr-FR））。录音会正常保存，结束后可以重新转录。"_s
                                 << u"结束这段录音？"_s << QStringList{u"继续录音"_s, u"结束并生成 AI 总结"_s}
                                 << u"设备端语音识别不支持该语言（fr-FR）。"_s;
    }
    void languageNoEngineSpeaksIsKept()
    {
        using namespace pelko;
        using recording_status::Notice;
        QFETCH(bool, chinese);
        QFETCH(QString, notice);
        QFETCH(QString, endTitle);
        QFETCH(QStringList, endChoices);
        QFETCH(QString, failure);
        const QList<SpeechModel> models = SpeechModel::installed();
        if (!SpeechModel::choose(models, u"en-US"_s) || SpeechModel::choose(models, u"fr-FR"_s))
            PELKO_NEEDS_TOOL("needs an on-device recogniser that speaks English and not French");
        test::RoadWindow road;
        road.setUp();
        if (QTest::currentTestFailed())
            return;
        AppLanguage::applyLive(chinese ? AppLanguage::zhHans : AppLanguage::en);
        road.settle();
        Settings::standard().setString(SpeechLanguage::kDefaultsKey, u"fr-FR"_s);
        road.factory->cloudResults.push_back(
            std::unexpected(LiveEngineError{LiveEngineError::Kind::badKey, u"The key was refused."_s}));
        road.factory->deviceEnginesFromSystem = true;

        RecordingWorkspaceView *workspace = tst_recording_end_in_window_detail::startRecording(road);
        QVERIFY(workspace);
        QPointer<MeetingProject> project = road.recorder().project();
        QCOMPARE(project->speechLanguageRaw(), u"fr-FR"_s);
        tst_recording_end_in_window_detail::speak(road, 50);
        road.settle();
        QVERIFY(!road.recorder().transcriber());
        NoticeRow *row = workspace->notices()->row(Notice::transcriptionWarning);
        QVERIFY(row && row->isVisible());
        QCOMPARE(row->text(), notice);

        test::RoadWindow::click(road.row()->recordingButtons()->stopButton());
        road.settle(1.0);
        QVERIFY(DialogCenter::shared().current());
        QCOMPARE(DialogCenter::shared().current()->title, endTitle);
        QCOMPARE(tst_recording_end_in_window_detail::titles(*DialogCenter::shared().current()), endChoices);
        tst_recording_end_in_window_detail::checkDialogShown(*DialogCenter::shared().current());
        test::clickDialogButton(endChoices.last());
        if (QTest::currentTestFailed())
            return;

        // The run tries to make the transcript from the audio; the device cannot, and says so. The recording stays
        // in the library with every second of its audio.
        QVERIFY(road.runUntil([&] { return project && project->statusRaw() == u"failed"_s; }));
        QCOMPARE(project->errorMessage(), failure);
        QVERIFY(!project->deletedAt());
        QCOMPARE(project->recordingParts().size(), 1);
        const std::optional<std::vector<short>> samples =
            test::RecordingFixture::partSamples(*project, project->recordingParts().first().fileName);
        QVERIFY(samples && samples->size() >= size_t(49 * 16000));
        const auto &toast = SnackbarCenter::shared().current();
        QVERIFY(!toast || toast->message != appLocalized(u"录音已移到回收站"_s));
        QVERIFY(road.server->requests("POST", test::RoadWindow::kSummaryJobsPath).isEmpty());
    }

    // A recording the program paused by itself says why and how to go on: the button it names is the one the
    // toolbar shows (Resume, not Continue), clicked with the pointer, never tapped.
    void anAutomaticPauseNamesTheButtonShown_data()
    {
        QTest::addColumn<QString>("cause");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<int>("width");
        QTest::newRow("the microphone stopped")
            << u"restart failed"_s << u"Paused: the microphone stopped. Click Resume to turn it back on"_s << 1240;
        QTest::newRow("headphones unplugged")
            << u"input lost"_s
            << u"Paused: headphones disconnected. Click Resume to keep recording with this device’s mic"_s << 1240;
        // In a narrow window the notice takes two lines.
        QTest::newRow("headphones unplugged, a narrow window")
            << u"input lost"_s
            << u"Paused: headphones disconnected. Click Resume to keep recording with this device’s mic"_s << 640;
        QTest::newRow("an interruption ended")
            << u"interruption ended"_s << u"The interruption ended. Click Resume to keep recording this one"_s << 1240;
        QTest::newRow("the disk is full")
            << u"disk full"_s << u"Paused: the recording couldn’t be saved. Free up some storage, then click Resume."_s
            << 1240;
    }
    void anAutomaticPauseNamesTheButtonShown()
    {
        using namespace pelko;
        using Kind = AudioCaptureSink::CaptureEventKind;
        QFETCH(QString, cause);
        QFETCH(QString, reason);
        QFETCH(int, width);
        test::RoadWindow road;
        road.setUp();
        if (QTest::currentTestFailed())
            return;
        road.window()->resize(width, 800);
        RecordingWorkspaceView *workspace = tst_recording_end_in_window_detail::startRecording(road);
        QVERIFY(workspace);
        tst_recording_end_in_window_detail::speak(road, 2);
        road.say(tst_recording_end_in_window_detail::kFirstLine, 0.5, 1.8);
        AudioCaptureSink &sink = *road.recorder().sink();
        if (cause == u"restart failed") {
            sink.onEvent({Kind::restartFailed});
        } else if (cause == u"input lost") {
            sink.onEvent({Kind::inputLost});
        } else if (cause == u"interruption ended") {
            sink.onEvent({Kind::interrupted});
            road.settle();
            sink.onEvent({Kind::interruptionEnded});
        } else {
            const test::FileSizeLimit limit(256 * 1024);
            QVERIFY(road.runUntil([&] {
                if (road.recorder().phase() == RecordingController::Phase::recording)
                    road.speak(16000);
                return road.recorder().phase() == RecordingController::Phase::paused;
            }));
        }
        QVERIFY(road.runUntil([&] { return road.recorder().phase() == RecordingController::Phase::paused; }));
        road.settle();
        NoticeRow *row = workspace->notices()->row(recording_status::Notice::automaticPause);
        QVERIFY(row && row->isVisible());
        QCOMPARE(row->text(), reason);
        StyledButton *resume = road.row()->recordingButtons()->pauseButton();
        QVERIFY(resume->isVisible());
        QVERIFY2(row->text().contains(u"click "_s + resume->text(), Qt::CaseInsensitive),
                 qPrintable(u"the notice names no button the toolbar shows (“%1”)"_s.arg(resume->text())));
        // The list makes room for the notice: the line heard before it is not drawn under it.
        const auto under = tst_recording_end_in_window_detail::firstLineUnderNotices(workspace);
        const QString *missing = std::get_if<QString>(&under);
        QVERIFY2(!missing, missing ? qPrintable(*missing) : "");
        const double overlap = std::get<double>(under);
        QVERIFY2(overlap == 0.0, qPrintable(u"the first line is %1 points under the notice"_s.arg(overlap)));
    }

    // The recording ended with a summary: the row that says the summary is ready stands over the list, and the
    // list starts below it, its first line whole.
    void theSummaryReadyRowLeavesTheFirstLineWhole()
    {
        using namespace pelko;
        test::RoadWindow road;
        road.setUp();
        if (QTest::currentTestFailed())
            return;
        RecordingWorkspaceView *workspace = tst_recording_end_in_window_detail::startRecording(road);
        QVERIFY(workspace);
        tst_recording_end_in_window_detail::speak(road, 50);
        road.say(tst_recording_end_in_window_detail::kFirstLine, 1.0, 6.0);
        road.say(tst_recording_end_in_window_detail::kSecondLine, 7.0, 12.0);
        road.settle();
        test::RoadWindow::click(road.row()->recordingButtons()->stopButton());
        road.settle(1.0);
        QVERIFY2(test::dialogButton(u"End and Summarize"_s), "the end-recording dialog offers no \"End and Summarize\"");
        test::clickDialogButton(u"End and Summarize"_s);
        if (QTest::currentTestFailed())
            return;
        FinishedRow *result = nullptr;
        QVERIFY(tst_recording_end_in_window_detail::passUntil(road, [&] {
            result = workspace->findChild<FinishedRow *>();
            return result && result->isVisible() && result->state() == recording_status::FinishedState::summarized;
        }, 600.0));
        road.settle();
        test::saveWidgetPng(workspace, u"recording_end_in_window-summary-ready"_s);
        const auto under = tst_recording_end_in_window_detail::firstLineUnderNotices(workspace);
        const QString *missing = std::get_if<QString>(&under);
        QVERIFY2(!missing, missing ? qPrintable(*missing) : "");
        const double overlap = std::get<double>(under);
        QVERIFY2(overlap == 0.0, qPrintable(u"the first line is %1 points under the row"_s.arg(overlap)));
    }
};

PELKO_TEST(RecordingEndInWindowTest)
#include "tst_recording_end_in_window.moc"
