// The end of a recording as the user meets it, from the window: start on the recording page, speak for a while,
// pause and resume in the toolbar, End in the toolbar, "End and Summarize" in the dialog, the summary made by the fake gateway, then "View Summary"
// on the result row opens the recording's page on its summary. Every step is a mouse click on the button on screen.
#include "app/project_detail_container.h"
#include "scene_fixture.h"
#include "support/test_registry.h"
#include "support/widget_snapshot.h"
#include "app/recording_toolbar_buttons.h"
#include "ui/detail/project_detail_view.h"
#include "ui/kit/styled_button.h"
#include "ui/recording/finished_row.h"

#include <QLineEdit>

using namespace Qt::StringLiterals;

class ViewSummaryTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void endAndSummarizeThenViewSummary_data()
    {
        QTest::addColumn<QString>("summaryPath");
        QTest::newRow("summary job") << pelko::test::Scene::kSummaryJobsPath;
        // A gateway without the jobs route: the summary comes from the completions route after the 404.
        QTest::newRow("no jobs route") << pelko::test::Scene::kSummaryCompletionsPath;
    }

    void endAndSummarizeThenViewSummary()
    {
        using namespace pelko;
        using Phase = RecordingController::Phase;
        QFETCH(QString, summaryPath);
        test::Scene scene;
        scene.setUp(summaryPath);
        scene.router->navigate(Route::workspace());
        scene.settle();
        auto *workspace = qobject_cast<RecordingWorkspaceView *>(scene.root->page());
        QVERIFY(workspace && workspace->showsSetupPane());

        test::Scene::click(workspace->startButton());
        QTRY_COMPARE(scene.recorder->phase(), Phase::recording);
        QTRY_VERIFY(scene.recording.source && scene.recording.source->isRunning());
        // Fifty seconds of sound with two sentences in it: long enough and with enough words for a summary. A
        // pause in the toolbar halfway stops the clock; the same button resumes.
        StyledButton *pause = scene.row->recordingButtons()->pauseButton();
        for (int second = 0; second < 50; ++second) {
            scene.recording.speak(16000);
            scene.recording.advance(1.0);
            if (second == 10)
                test::RecordingFixture::say(*scene.recorder, u"Today we plan the release of the new version."_s, 2.0, 9.0);
            if (second == 30)
                test::RecordingFixture::say(*scene.recorder, u"The beta goes out to testers on Friday."_s, 20.0, 29.0);
            if (second == 35) {
                QCOMPARE(pause->text(), u"Pause"_s);
                test::Scene::click(pause);
                QTRY_COMPARE(scene.recorder->phase(), Phase::paused);
                QCOMPARE(pause->text(), u"Resume"_s);
                const double pausedAt = scene.recorder->elapsed();
                scene.settle(5.0);
                QCOMPARE(scene.recorder->elapsed(), pausedAt);
                test::Scene::click(pause);
                QTRY_COMPARE(scene.recorder->phase(), Phase::recording);
                QCOMPARE(pause->text(), u"Pause"_s);
                QTRY_VERIFY(scene.recording.source && scene.recording.source->isRunning());
            }
        }
        scene.settle(double(RecordingController::kJoinerFlushDelay.count()) / 1000.0 + 1.0);
        QVERIFY(scene.recorder->elapsed() >= EndRecordingCheck::kMinimumSeconds);
        QPointer<MeetingProject> project = scene.recorder->project();
        QVERIFY(project);

        test::Scene::click(scene.row->recordingButtons()->stopButton());
        scene.settle(1.0);
        QAbstractButton *endAndSummarize = scene.dialogButton(u"End and Summarize"_s);
        QVERIFY2(endAndSummarize, "the end-recording dialog offers no \"End and Summarize\"");
        test::Scene::click(endAndSummarize);

        FinishedRow *result = nullptr;
        QVERIFY(scene.runUntil([&] {
            result = scene.root->page()->findChild<FinishedRow *>();
            return result && result->state() == recording_status::FinishedState::summarized;
        }));
        scene.settle();
        QCOMPARE(scene.recorder->phase(), Phase::finished);
        QCOMPARE(project->statusRaw(), u"completed"_s);
        // The transcript is no longer live: the toolbar's field searches the recording.
        auto *searchField = scene.row->findChild<QLineEdit *>(u"searchField"_s);
        QVERIFY(searchField);
        QCOMPARE(searchField->placeholderText(), u"Search This Recording"_s);
        QCOMPARE(scene.server->requests("POST", test::Scene::kSummaryJobsPath).size(), 1);
        QCOMPARE(scene.server->requests("POST", summaryPath).size(), 1);
        QCOMPARE(result->buttons().size(), 1);
        StyledButton *viewSummary = result->buttons().first();
        QCOMPARE(viewSummary->text(), u"View Summary"_s);
        QVERIFY(viewSummary->isVisible());

        const QPointer<QWidget> recordingPage = scene.root->page();
        test::Scene::click(viewSummary);
        scene.settle();
        QVERIFY(!recordingPage);
        QCOMPARE(scene.router->currentRoute(), Route::detail(project->id()));
        auto *container = qobject_cast<ProjectDetailContainer *>(scene.root->page());
        QVERIFY(container && container->isVisible());
        QCOMPARE(container->content(), ProjectDetailContainer::Content::detail);
        auto *detail = qobject_cast<ProjectDetailView *>(container->shownView());
        QVERIFY(detail && detail->isVisible());
        QCOMPARE(detail->project(), project.data());
        QCOMPARE(detail->tab(), ProjectDetailView::Tab::summary);
        QVERIFY(detail->summary());
        QCOMPARE(detail->summary()->overview, test::Scene::kOverview);
        if (summaryPath == test::Scene::kSummaryJobsPath)
            test::saveWidgetPng(scene.root.get(), u"view_summary-detail"_s);
    }
};

PELKO_TEST(ViewSummaryTest)

#include "tst_view_summary.moc"
