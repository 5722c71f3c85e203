// The language a recording's summary is asked for, as the user sets it on the recording page of the window: the
// Live Translation switch and the Summary Language menu of the setup pane before Start, the live translation button
// of the running recording, then End and Summarize in the toolbar's dialog. The summary job the fake gateway
// receives names the language the menu showed. And a summary with a dated task: the Events page lists it afterwards.
#include "app/recording_toolbar_buttons.h"
#include "core/clock.h"
#include "scene_fixture.h"
#include "support/test_registry.h"
#include "support/widget_snapshot.h"
#include "ui/events/events_view.h"
#include "ui/kit/elastic_switch.h"
#include "ui/kit/menu_picker_views.h"
#include "ui/kit/styled_button.h"
#include "ui/recording/finished_row.h"
#include "ui/recording/recording_setup_pane.h"

#include <QAction>
#include <QDate>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QJsonObject>
#include <QMenu>

using namespace Qt::StringLiterals;

namespace pelko::tst_summary_language_in_window_detail {

// Every "language" value anywhere in a request's JSON body.
void collectLanguages(const QJsonValue &value, QStringList &found)
{
    if (value.isObject()) {
        const QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it) {
            if (it.key() == u"language"_s && it.value().isString())
                found.append(it.value().toString());
            collectLanguages(it.value(), found);
        }
    } else if (value.isArray()) {
        for (const QJsonValue &item : value.toArray())
            collectLanguages(item, found);
    }
}


// Start on the recording page, fifty seconds of speech with two lines (the live translation button clicked
// `translationClicks` times early on), End in the toolbar and End and Summarize in its dialog; returns once the
// summary is in.
void recordThenEndAndSummarize(test::Scene &scene, RecordingWorkspaceView &workspace, int translationClicks)
{
    using Phase = RecordingController::Phase;
    test::Scene::click(workspace.startButton());
    QTRY_COMPARE(scene.recorder->phase(), Phase::recording);
    QTRY_VERIFY(scene.recording.source && scene.recording.source->isRunning());
    for (int second = 0; second < 50; ++second) {
        scene.recording.speak(16000);
        scene.recording.advance(1.0);
        if (second >= 3 && second < 3 + translationClicks) {
            auto *translate = workspace.findChild<QAbstractButton *>(u"liveTranslationButton"_s);
            QVERIFY(translate && translate->isVisible());
            const bool wasOn = scene.recorder->project()->translationEnabled();
            test::Scene::click(translate);
            scene.settle();
            QCOMPARE(scene.recorder->project()->translationEnabled(), !wasOn);
        }
        if (second == 10)
            test::RecordingFixture::say(*scene.recorder, u"Today we plan the release of the new version."_s, 2.0, 9.0);
        if (second == 30)
            test::RecordingFixture::say(*scene.recorder, u"The beta goes out to testers on Friday."_s, 20.0, 29.0);
    }
    scene.settle(double(RecordingController::kJoinerFlushDelay.count()) / 1000.0 + 1.0);
    QVERIFY(scene.recorder->project());

    test::Scene::click(scene.row->recordingButtons()->stopButton());
    scene.settle(1.0);
    QAbstractButton *endAndSummarize = scene.dialogButton(u"End and Summarize"_s);
    QVERIFY2(endAndSummarize, "the end-recording dialog offers no \"End and Summarize\"");
    test::Scene::click(endAndSummarize);
    QVERIFY(scene.runUntil([&] {
        const auto *result = scene.root->page()->findChild<FinishedRow *>();
        return result && result->state() == recording_status::FinishedState::summarized;
    }));
}

} // namespace pelko::tst_summary_language_in_window_detail

class SummaryLanguageInWindowTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void summaryJobAsksForTheLanguageShown_data()
    {
        QTest::addColumn<bool>("translateBeforeStart");
        QTest::addColumn<QString>("menuChoice"); // an entry of the Summary Language menu to choose, or none
        QTest::addColumn<int>("translationClicksWhileRecording"); // on the running recording's live translation button
        QTest::addColumn<QString>("shownBeforeStart");
        QTest::addColumn<QString>("askedLanguage");
        QTest::newRow("translation off") << false << QString() << 0 << u"Recording language"_s << u"english"_s;
        QTest::newRow("on, recording language chosen")
            << true << u"Recording language"_s << 0 << u"Recording language"_s << u"english"_s;
        QTest::newRow("on, nothing chosen") << true << QString() << 0 << u"Translation language"_s << u"chinese"_s;
        // Translation offered for the recording keeps the summary on the chosen source, even when switched off
        // for a while.
        QTest::newRow("recording language chosen, off and on while recording")
            << true << u"Recording language"_s << 2 << u"Recording language"_s << u"english"_s;
        QTest::newRow("translation language, switched off while recording")
            << true << u"Translation language"_s << 1 << u"Translation language"_s << u"chinese"_s;
    }

    void summaryJobAsksForTheLanguageShown()
    {
        using namespace pelko;
        namespace d = tst_summary_language_in_window_detail;
        QFETCH(bool, translateBeforeStart);
        QFETCH(QString, menuChoice);
        QFETCH(int, translationClicksWhileRecording);
        QFETCH(QString, shownBeforeStart);
        QFETCH(QString, askedLanguage);
        test::Scene scene;
        scene.setUp();
        scene.router->navigate(Route::workspace());
        scene.settle();
        auto *workspace = qobject_cast<RecordingWorkspaceView *>(scene.root->page());
        QVERIFY(workspace && workspace->showsSetupPane());
        RecordingSetupPane *pane = workspace->setupPane();
        QVERIFY(pane);

        if (translateBeforeStart) {
            test::Scene::click(pane->translateSwitch());
            scene.settle();
            QVERIFY(pane->translateSwitch()->isChecked());
        }
        if (!menuChoice.isEmpty()) {
            QAction *entry = nullptr;
            for (QAction *action : pane->summaryPicker()->menu()->actions()) {
                if (action->text() == menuChoice)
                    entry = action;
            }
            QVERIFY2(entry, qPrintable(u"the Summary Language menu has no \"%1\""_s.arg(menuChoice)));
            entry->trigger();
            scene.settle();
        }
        QCOMPARE(pane->summaryPicker()->labelTitle(), shownBeforeStart);

        d::recordThenEndAndSummarize(scene, *workspace, translationClicksWhileRecording);
        if (QTest::currentTestFailed())
            return;
        QPointer<MeetingProject> project = scene.recorder->project();
        QVERIFY(project);
        QCOMPARE(project->speechLanguageRaw(), u"en-US"_s);

        QStringList asked;
        for (const auto &request : scene.server->requests("POST", test::Scene::kSummaryJobsPath))
            d::collectLanguages(request.json(), asked);
        QVERIFY2(!asked.isEmpty(), "the summary job names no language");
        for (const QString &language : std::as_const(asked))
            QCOMPARE(language, askedLanguage);
        QCOMPARE(project->outputLanguageRaw(), askedLanguage);
    }

    // The gateway's summary carries an important task with a day three days on: once the recording is summarized,
    // the Events page lists it with its day, and its card names the recording it came from.
    void datedDeadlineOfTheSummaryIsListedInEvents()
    {
        using namespace pelko;
        namespace d = tst_summary_language_in_window_detail;
        test::Scene scene;
        scene.setUp();
        const QDate dueDay = Clock::shared().now().toDateTime().toLocalTime().date().addDays(3);
        const QString task = u"Send the beta build to the testers"_s;
        const QJsonObject item{{u"task"_s, task},
                               {u"deadline"_s, u"on Friday"_s},
                               {u"dueDate"_s, dueDay.toString(u"yyyy-MM-dd"_s)},
                               {u"important"_s, true},
                               {u"sources"_s, QJsonArray{0}}};
        const QJsonObject summary{{u"overview"_s, test::Scene::kOverview},
                                  {u"cardSummary"_s, u"Release plan"_s},
                                  {u"actionItems"_s, QJsonArray{item}}};
        scene.server->route("POST", test::Scene::kSummaryJobsPath,
                            test::chatReply(QString::fromUtf8(QJsonDocument(summary).toJson(QJsonDocument::Compact)),
                                            1200, 300));
        scene.router->navigate(Route::workspace());
        scene.settle();
        auto *workspace = qobject_cast<RecordingWorkspaceView *>(scene.root->page());
        QVERIFY(workspace && workspace->showsSetupPane());
        d::recordThenEndAndSummarize(scene, *workspace, 0);
        if (QTest::currentTestFailed())
            return;
        QPointer<MeetingProject> project = scene.recorder->project();
        QVERIFY(project && project->summary());
        QCOMPARE(project->summary()->actionItems.size(), 1);

        scene.router->navigate(Route::events());
        scene.settle();
        EventCard *card = nullptr;
        QVERIFY(scene.runUntil(
            [&] {
                for (EventCard *shown : scene.root->findChildren<EventCard *>()) {
                    if (shown->isVisible() && shown->event().task == task)
                        card = shown;
                }
                return card != nullptr;
            },
            30));
        QVERIFY(card->event().due);
        QCOMPARE(card->event().due->toDateTime().toLocalTime().date(), dueDay);
        QCOMPARE(card->event().projectID, std::optional(project->id()));
        QVERIFY(card->taskLabel() && card->taskLabel()->isVisible());
        QCOMPARE(card->taskLabel()->text(), task);
        QVERIFY(card->dateLabel() && card->dateLabel()->isVisible());
        test::saveWidgetPng(scene.root.get(), u"summary_deadline-events"_s);
    }
};

PELKO_TEST(SummaryLanguageInWindowTest)

#include "tst_summary_language_in_window.moc"
