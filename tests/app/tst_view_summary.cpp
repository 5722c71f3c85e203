// The end of a recording as the user meets it, in the application's main window: start on the recording page,
// speak for a while, pause and resume in the toolbar, End in the toolbar, "End and Summarize" in the dialog, the
// summary made by the fake gateway, then "View Summary" on the result row opens the recording's page on its summary.
// Every step is a mouse click on the button on screen. And a sign-out while that summary is still being made: the
// confirmation says so and the sign-out waits for it.
#include "app/project_detail_container.h"
#include "road_window.h"
#include "support/gateway_replies.h"
#include "support/test_registry.h"
#include "support/widget_snapshot.h"
#include "app/recording_toolbar_buttons.h"
#include "ui/detail/project_detail_view.h"
#include "ui/kit/styled_button.h"
#include "ui/recording/finished_row.h"
#include "ui/recording/recording_workspace_view.h"
#include "ui/recording/live_scroll_view.h"
#include "ui/recording/end_recording_confirm.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QScrollBar>

using namespace Qt::StringLiterals;

class ViewSummaryTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void endAndSummarizeThenViewSummary_data()
    {
        QTest::addColumn<QString>("summaryPath");
        QTest::newRow("summary job") << pelko::test::RoadWindow::kSummaryJobsPath;
        // A gateway without the jobs route: the summary comes from the completions route after the 404.
        QTest::newRow("no jobs route") << pelko::test::RoadWindow::kSummaryCompletionsPath;
    }

    void endAndSummarizeThenViewSummary()
    {
        using namespace pelko;
        using Phase = RecordingController::Phase;
        QFETCH(QString, summaryPath);
        test::RoadWindow road;
        road.setUp(summaryPath);
        if (QTest::currentTestFailed())
            return;
        RecordingController &recorder = road.recorder();
        road.router().navigate(Route::workspace());
        road.settle();
        auto *workspace = qobject_cast<RecordingWorkspaceView *>(road.page());
        QVERIFY(workspace && workspace->showsSetupPane());

        test::RoadWindow::click(workspace->startButton());
        QTRY_COMPARE_WITH_TIMEOUT(recorder.phase(), Phase::recording, test::kHangLimitMs);
        QTRY_VERIFY(road.source && road.source->isRunning());
        // Fifty seconds of sound with two sentences in it: long enough and with enough words for a summary. A
        // pause in the toolbar halfway stops the clock; the same button resumes.
        StyledButton *pause = road.row()->recordingButtons()->pauseButton();
        for (int second = 0; second < 50; ++second) {
            road.speak(16000);
            road.advance(1.0);
            if (second == 10)
                road.say(u"Today we plan the release of the new version."_s, 2.0, 9.0);
            if (second == 30)
                road.say(u"The beta goes out to testers on Friday."_s, 20.0, 29.0);
            if (second == 35) {
                QCOMPARE(pause->text(), u"Pause"_s);
                test::RoadWindow::click(pause);
                QTRY_COMPARE(recorder.phase(), Phase::paused);
                QCOMPARE(pause->text(), u"Resume"_s);
                const double pausedAt = recorder.elapsed();
                road.settle(5.0);
                QCOMPARE(recorder.elapsed(), pausedAt);
                test::RoadWindow::click(pause);
                QTRY_COMPARE(recorder.phase(), Phase::recording);
                QCOMPARE(pause->text(), u"Pause"_s);
                QTRY_VERIFY(road.source && road.source->isRunning());
            }
        }
        road.settle(double(RecordingController::kJoinerFlushDelay.count()) / 1000.0 + 1.0);
        QVERIFY(recorder.elapsed() >= EndRecordingCheck::kMinimumSeconds);
        QPointer<MeetingProject> project = recorder.project();
        QVERIFY(project);

        test::RoadWindow::click(road.row()->recordingButtons()->stopButton());
        road.settle(1.0);
        QAbstractButton *endAndSummarize = test::dialogButton(u"End and Summarize"_s);
        QVERIFY2(endAndSummarize, "the end-recording dialog offers no \"End and Summarize\"");
        test::RoadWindow::click(endAndSummarize);

        FinishedRow *result = nullptr;
        QVERIFY(road.runUntil([&] {
            result = road.page()->findChild<FinishedRow *>();
            return result && result->state() == recording_status::FinishedState::summarized;
        }));
        road.settle();
        QCOMPARE(recorder.phase(), Phase::finished);
        QCOMPARE(project->statusRaw(), u"completed"_s);
        // The row stands over the list, which starts below it: the first line is drawn whole.
        {
            LiveScrollView *live = workspace->liveScroll();
            const QList<qint64> ids = live->rowIDs();
            QVERIFY(!ids.isEmpty());
            const double lineTop = live->rowFrame(ids.first())->top() - live->verticalScrollBar()->value();
            const double rowBottom = live->viewport()->mapFromGlobal(result->mapToGlobal(QPoint(0, result->height()))).y();
            test::saveWidgetPng(road.window(), u"view_summary-ready-row"_s);
            QVERIFY2(lineTop >= rowBottom, qPrintable(u"the first line starts at %1, the row ends at %2"_s.arg(lineTop).arg(rowBottom)));
        }
        // The transcript is no longer live: the toolbar's field searches the recording.
        auto *searchField = road.row()->findChild<QLineEdit *>(u"searchField"_s);
        QVERIFY(searchField);
        QCOMPARE(searchField->placeholderText(), u"Search This Recording"_s);
        QCOMPARE(road.server->requests("POST", test::RoadWindow::kSummaryJobsPath).size(), 1);
        QCOMPARE(road.server->requests("POST", summaryPath).size(), 1);
        QCOMPARE(result->buttons().size(), 1);
        StyledButton *viewSummary = result->buttons().first();
        QCOMPARE(viewSummary->text(), u"View Summary"_s);
        QVERIFY(viewSummary->isVisible());

        const QPointer<QWidget> recordingPage = road.page();
        test::RoadWindow::click(viewSummary);
        road.settle();
        QVERIFY(!recordingPage);
        QCOMPARE(road.router().currentRoute(), Route::detail(project->id()));
        auto *container = qobject_cast<ProjectDetailContainer *>(road.page());
        QVERIFY(container && container->isVisible());
        QCOMPARE(container->content(), ProjectDetailContainer::Content::detail);
        auto *detail = qobject_cast<ProjectDetailView *>(container->shownView());
        QVERIFY(detail && detail->isVisible());
        QCOMPARE(detail->project(), project.data());
        QCOMPARE(detail->tab(), ProjectDetailView::Tab::summary);
        QVERIFY(detail->summary());
        QCOMPARE(detail->summary()->overview, test::RoadWindow::kOverview);
        if (summaryPath == test::RoadWindow::kSummaryJobsPath)
            test::saveWidgetPng(road.window(), u"view_summary-detail"_s);
    }

    // The user signs out while the summary of the recording just ended is still being made on the server: the
    // confirmation says so, and the sign-out waits for it, so that the summary arrives and nothing is refused for
    // want of the session; then the account is signed out and the session revoked.
    void signingOutWaitsForTheSummaryOnItsWay()
    {
        using namespace pelko;
        using Phase = RecordingController::Phase;
        test::RoadWindow road;
        road.setUp();
        if (QTest::currentTestFailed())
            return;
        const auto held = test::HeldReply::make();
        road.server->route("POST", test::RoadWindow::kSummaryJobsPath, test::FakeResponse::heldBy(held));
        road.server->route("POST", u"/v1/auth/logout"_s, test::FakeResponse::json(200, QJsonObject{}));
        RecordingController &recorder = road.recorder();
        road.router().navigate(Route::workspace());
        road.settle();
        auto *workspace = qobject_cast<RecordingWorkspaceView *>(road.page());
        QVERIFY(workspace && workspace->showsSetupPane());
        test::RoadWindow::click(workspace->startButton());
        QTRY_COMPARE_WITH_TIMEOUT(recorder.phase(), Phase::recording, test::kHangLimitMs);
        QTRY_VERIFY(road.source && road.source->isRunning());
        for (int second = 0; second < 50; ++second) {
            road.speak(16000);
            road.advance(1.0);
            if (second == 10)
                road.say(u"Today we plan the release of the new version."_s, 2.0, 9.0);
            if (second == 30)
                road.say(u"The beta goes out to testers on Friday."_s, 20.0, 29.0);
        }
        road.settle(double(RecordingController::kJoinerFlushDelay.count()) / 1000.0 + 1.0);
        QPointer<MeetingProject> project = recorder.project();
        QVERIFY(project);
        test::RoadWindow::click(road.row()->recordingButtons()->stopButton());
        road.settle(1.0);
        QAbstractButton *endAndSummarize = test::dialogButton(u"End and Summarize"_s);
        QVERIFY(endAndSummarize);
        test::RoadWindow::click(endAndSummarize);
        QVERIFY2(road.runUntil([&] { return held->waiting() == 1; }, 60), "the summary was never asked for");

        test::askToSignOut(road.router(), road.window());
        if (QTest::currentTestFailed())
            return;
        const QString expected = u"You’ll need to sign in again to record and use AI.\n\nStill being sent: the AI "
                                 u"summary of “%1”. You’re signed out as soon as it has gone."_s.arg(project->title());
        QVERIFY2(test::dialogShowsText(expected), "the confirmation does not say what is still being sent");
        test::confirmSignOut();
        road.settle();
        QVERIFY2(road.app->account().isSignedIn(), "signed out with the summary still on its way");

        const QJsonObject summary{{u"overview"_s, test::RoadWindow::kOverview}, {u"cardSummary"_s, u"Release plan"_s}};
        held->release(test::chatReply(QString::fromUtf8(QJsonDocument(summary).toJson(QJsonDocument::Compact)), 1200,
                                      300));
        QVERIFY2(road.runUntil([&] { return !road.app->account().isSignedIn(); }, 60),
                 "still signed in after the summary came");
        QVERIFY(project);
        QCOMPARE(project->statusRaw(), u"completed"_s);
        QVERIFY(project->summary());
        QCOMPARE(project->summary()->overview, test::RoadWindow::kOverview);
        QVERIFY(road.runUntil([&] { return !road.server->requests("POST", u"/v1/auth/logout"_s).isEmpty(); }, 10));
        const auto &toast = SnackbarCenter::shared().current();
        QVERIFY(toast);
        QCOMPARE(toast->message, u"Signed out"_s);
    }
};

PELKO_TEST(ViewSummaryTest)

#include "tst_view_summary.moc"
