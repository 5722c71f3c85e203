// The language a recording's summary is asked for, as the user sets it on the recording page of the window: the
// Live Translation switch and the Summary Language menu of the setup pane before Start, the live translation button
// of the running recording, then End and Summarize in the toolbar's dialog. The summary job the fake gateway
// receives names the language the menu showed. And a summary with a dated task: the Events page, opened from the
// sidebar, lists it afterwards. The window is the application's own, its recording page opened by the toolbar's
// Record.
#include "app/recording_toolbar_buttons.h"
#include "core/clock.h"
#include "road_window.h"
#include "support/test_registry.h"
#include "support/widget_snapshot.h"
#include "ui/events/events_view.h"
#include "ui/kit/elastic_switch.h"
#include "ui/kit/menu_picker_views.h"
#include "ui/kit/styled_button.h"
#include "ui/recording/finished_row.h"
#include "ui/recording/recording_setup_pane.h"
#include "ui/recording/recording_workspace_view.h"
#include "ui/sidebar/app_sidebar.h"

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
void recordThenEndAndSummarize(test::RoadWindow &road, RecordingWorkspaceView &workspace, int translationClicks)
{
    using Phase = RecordingController::Phase;
    test::RoadWindow::click(workspace.startButton());
    QTRY_COMPARE(road.recorder().phase(), Phase::recording);
    QTRY_VERIFY(road.source && road.source->isRunning());
    for (int second = 0; second < 50; ++second) {
        road.speak(16000);
        road.advance(1.0);
        if (second >= 3 && second < 3 + translationClicks) {
            auto *translate = workspace.findChild<QAbstractButton *>(u"liveTranslationButton"_s);
            QVERIFY(translate && translate->isVisible());
            const bool wasOn = road.recorder().project()->translationEnabled();
            test::RoadWindow::click(translate);
            road.settle();
            QCOMPARE(road.recorder().project()->translationEnabled(), !wasOn);
        }
        if (second == 10)
            road.say(u"Today we plan the release of the new version."_s, 2.0, 9.0);
        if (second == 30)
            road.say(u"The beta goes out to testers on Friday."_s, 20.0, 29.0);
    }
    road.settle(double(RecordingController::kJoinerFlushDelay.count()) / 1000.0 + 1.0);
    QVERIFY(road.recorder().project());

    road.endRecording(u"End and Summarize"_s);
    if (QTest::currentTestFailed())
        return;
    QVERIFY(road.runUntil([&] {
        const auto *result = road.page() ? road.page()->findChild<FinishedRow *>() : nullptr;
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
        test::RoadWindow road;
        road.setUp();
        if (QTest::currentTestFailed())
            return;
        RecordingWorkspaceView *workspace = road.openRecordingPage();
        QVERIFY(workspace);
        RecordingSetupPane *pane = workspace->setupPane();
        QVERIFY(pane);

        if (translateBeforeStart) {
            test::RoadWindow::click(pane->translateSwitch());
            road.settle();
            QVERIFY(pane->translateSwitch()->isChecked());
        }
        if (!menuChoice.isEmpty()) {
            test::RoadWindow::pickFromMenu(pane->summaryPicker(), menuChoice);
            if (QTest::currentTestFailed())
                return;
            road.settle();
        }
        QCOMPARE(pane->summaryPicker()->labelTitle(), shownBeforeStart);

        d::recordThenEndAndSummarize(road, *workspace, translationClicksWhileRecording);
        if (QTest::currentTestFailed())
            return;
        QPointer<MeetingProject> project = road.recorder().project();
        QVERIFY(project);
        QCOMPARE(project->speechLanguageRaw(), u"en-US"_s);

        QStringList asked;
        for (const auto &request : road.server->requests("POST", test::RoadWindow::kSummaryJobsPath))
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
        test::RoadWindow road;
        road.setUp();
        if (QTest::currentTestFailed())
            return;
        const QDate dueDay = Clock::shared().now().toDateTime().toLocalTime().date().addDays(3);
        const QString task = u"Send the beta build to the testers"_s;
        const QJsonObject item{{u"task"_s, task},
                               {u"deadline"_s, u"on Friday"_s},
                               {u"dueDate"_s, dueDay.toString(u"yyyy-MM-dd"_s)},
                               {u"important"_s, true},
                               {u"sources"_s, QJsonArray{0}}};
        const QJsonObject summary{{u"overview"_s, test::RoadWindow::kOverview},
                                  {u"cardSummary"_s, u"Release plan"_s},
                                  {u"actionItems"_s, QJsonArray{item}}};
        road.server->route("POST", test::RoadWindow::kSummaryJobsPath,
                           test::chatReply(QString::fromUtf8(QJsonDocument(summary).toJson(QJsonDocument::Compact)),
                                           1200, 300));
        RecordingWorkspaceView *workspace = road.openRecordingPage();
        QVERIFY(workspace);
        d::recordThenEndAndSummarize(road, *workspace, 0);
        if (QTest::currentTestFailed())
            return;
        QPointer<MeetingProject> project = road.recorder().project();
        QVERIFY(project && project->summary());
        QCOMPARE(project->summary()->actionItems.size(), 1);

        road.clickSidebarRow(&AppSidebar::eventsRow);
        if (QTest::currentTestFailed())
            return;
        road.settle();
        EventCard *card = nullptr;
        QVERIFY(road.runUntil(
            [&] {
                for (EventCard *shown : road.root()->findChildren<EventCard *>()) {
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
        test::saveWidgetPng(road.window(), u"summary_deadline-events"_s);
    }
};

PELKO_TEST(SummaryLanguageInWindowTest)

#include "tst_summary_language_in_window.moc"
