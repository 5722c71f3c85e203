// What a screen reader is told while a recording runs in the application's own window, read from the events the
// application sends (an update handler records them) and the elements it exposes: the live transcript reads as a
// list of its lines under the recording's title, and a line that ends is told once (the words still being heard
// are not); the Transcript tab of a recording reads as a list of its lines too; a banner under the recording's
// header, each step of the summary after the end, and a toast are said as they come up, and Pause turning into
// Resume is told as a change of the button's name; the toolbar's search field and its Clear button say nothing
// while the recording clock runs, since what they say does not change.
#include "accessible_event_log.h"
#include "road_window.h"
#include "app/recording_toolbar_buttons.h"
#include "app/toolbar_search.h"
#include "audio/live_engine_error.h"
#include "core/snackbar_center.h"
#include "ui/kit/snackbar_host.h"
#include "ui/kit/styled_button.h"
#include "ui/recording/finished_row.h"
#include "ui/recording/notice_row.h"
#include "ui/recording/notice_stack.h"
#include "support/hang_limit.h"
#include "support/test_registry.h"
#include "ui/detail/detail_title_bar.h"
#include "ui/detail/project_detail_view.h"
#include "ui/recording/live_scroll_view.h"
#include "ui/recording/recording_workspace_view.h"
#include "ui/transcript/transcript_view.h"

#include <QAccessible>
#include <QAccessibleInterface>
#include <QAbstractButton>
#include <QLineEdit>
#include <QTest>
#include <expected>

using namespace Qt::StringLiterals;

namespace pelko::tst_accessible_live_in_window_detail {

// The recording page with a recording running, its microphone delivering; false when the window did not get
// there.
bool startRecording(test::RoadWindow &road)
{
    road.router().navigate(Route::workspace());
    road.settle();
    auto *workspace = qobject_cast<RecordingWorkspaceView *>(road.page());
    [&] { QVERIFY(workspace && workspace->showsSetupPane()); }();
    if (QTest::currentTestFailed())
        return false;
    test::RoadWindow::click(workspace->startButton());
    [&] {
        QTRY_COMPARE_WITH_TIMEOUT(road.recorder().phase(), RecordingController::Phase::recording, test::kHangLimitMs);
        QTRY_VERIFY(road.source && road.source->isRunning());
    }();
    return !QTest::currentTestFailed();
}

// Every element a screen reader can reach from `root`, walking down through the children.
QList<QAccessibleInterface *> reachable(QAccessibleInterface *root)
{
    QList<QAccessibleInterface *> found;
    QList<QAccessibleInterface *> pending{root};
    while (!pending.isEmpty()) {
        QAccessibleInterface *element = pending.takeLast();
        if (!element || !element->isValid())
            continue;
        found.append(element);
        for (int i = element->childCount() - 1; i >= 0; --i)
            pending.append(element->child(i));
    }
    return found;
}

// The children of `list` that read as static texts, by name.
QStringList lineNames(QAccessibleInterface *list)
{
    QStringList names;
    for (int i = 0; i < list->childCount(); ++i) {
        QAccessibleInterface *child = list->child(i);
        if (child && child->isValid() && child->role() == QAccessible::StaticText)
            names.append(child->text(QAccessible::Name));
    }
    return names;
}

// The alerts sent for `object`, by the name the object had as each was sent; each must come from an element read as
// a notification or an alert.
QStringList alertsOf(const test::AccessibleEventLog &log, const QObject *object)
{
    QStringList names;
    for (const test::AccessibleEventLog::Entry &entry : log.of(QAccessible::Alert, object)) {
        [&] {
            QVERIFY2(entry.role == QAccessible::Notification || entry.role == QAccessible::AlertMessage,
                     qPrintable(u"an alert from an element of role %1"_s.arg(int(entry.role))));
        }();
        names.append(entry.name);
    }
    return names;
}

} // namespace pelko::tst_accessible_live_in_window_detail

class AccessibleLiveInWindowTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A recording on its page: the live transcript is a list named as it is, under a static text that reads the
    // recording's title; words still being heard are told nothing, and a line that ends is told once, as text
    // inserted into its own element, which reads the line (time and words) with its text to walk.
    void theLiveTranscriptReadsItsLinesAndTellsEachLineOnce()
    {
        using namespace pelko;
        namespace d = tst_accessible_live_in_window_detail;
        test::RoadWindow road;
        road.setUp();
        if (QTest::currentTestFailed())
            return;
        QVERIFY(d::startRecording(road));
        auto *workspace = qobject_cast<RecordingWorkspaceView *>(road.page());
        QVERIFY(workspace && workspace->liveScroll());
        QAccessibleInterface *list = QAccessible::queryAccessibleInterface(workspace->liveScroll());
        QVERIFY(list);
        QCOMPARE(list->role(), QAccessible::List);
        QCOMPARE(list->text(QAccessible::Name), u"Live Transcript"_s);
        QVERIFY(d::lineNames(list).isEmpty());
        const QString title = workspace->titleText();
        QVERIFY(!title.isEmpty());
        bool titleFound = false;
        for (QAccessibleInterface *element : d::reachable(QAccessible::queryAccessibleInterface(road.window())))
            titleFound = titleFound || (element->role() == QAccessible::StaticText && element->text(QAccessible::Name) == title);
        QVERIFY2(titleFound, qPrintable(u"no static text reads the title \"%1\""_s.arg(title)));

        test::AccessibleEventLog log;
        const QString line = u"Cells divide every day."_s;
        for (const QString &heard : {u"Cells"_s, u"Cells divide"_s, u"Cells divide every"_s}) {
            road.recorder().transcriber()->onVolatile(heard);
            road.speak(1600);
            road.advance(0.1);
        }
        QCOMPARE(log.of(QAccessible::TextInserted).size(), 0);
        road.say(line, 1.0, 3.0);
        road.settle();
        const QList<test::AccessibleEventLog::Entry> told = log.of(QAccessible::TextInserted);
        QCOMPARE(told.size(), 1);
        QVERIFY2(told.first().inserted.contains(line), qPrintable(told.first().inserted));
        QCOMPARE(told.first().role, QAccessible::StaticText);

        const QStringList lines = d::lineNames(list);
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines.first().contains(line) && lines.first().contains(u"00:00:01"_s), qPrintable(lines.first()));
        QAccessibleInterface *element = list->child(list->childCount() - 1);
        for (int i = 0; i < list->childCount(); ++i) {
            if (list->child(i)->role() == QAccessible::StaticText)
                element = list->child(i);
        }
        QCOMPARE(list->indexOfChild(element) >= 0, true);
        QCOMPARE(element->parent(), list);
        QVERIFY(element->textInterface());
        QCOMPARE(element->textInterface()->text(0, element->textInterface()->characterCount()), lines.first());
        QVERIFY(!element->rect().isEmpty());
        QVERIFY(QAccessible::queryAccessibleInterface(road.window())->rect().contains(element->rect()));
        QCOMPARE(list->childAt(element->rect().center().x(), element->rect().center().y()), element);

        // A second line: told once more, and only it.
        road.say(u"Then they grow."_s, 4.0, 6.0);
        road.settle();
        QCOMPARE(log.of(QAccessible::TextInserted).size(), 2);
        QVERIFY(log.of(QAccessible::TextInserted).last().inserted.contains(u"Then they grow."_s));
        QCOMPARE(d::lineNames(list).size(), 2);
        QCOMPARE(log.invalid().size(), 0);
    }

    // The cloud engine drops out in the middle of a recording and cannot come back at once: the banner that says
    // so under the header is a notification named by its text, said once as it comes up.
    void aBannerIsSaidAsItComesUp()
    {
        using namespace pelko;
        namespace d = tst_accessible_live_in_window_detail;
        test::RoadWindow road;
        road.setUp();
        if (QTest::currentTestFailed())
            return;
        QVERIFY(d::startRecording(road));
        auto *workspace = qobject_cast<RecordingWorkspaceView *>(road.page());
        QVERIFY(workspace && workspace->notices());
        test::AccessibleEventLog log;
        for (int i = 0; i < 8; ++i)
            road.factory->cloudResults.push_back(std::unexpected(LiveEngineError{LiveEngineError::Kind::server, u"gone"_s}));
        auto *engine = dynamic_cast<test::ScriptedCloudEngine *>(road.recorder().transcriber());
        QVERIFY2(engine, "the recording does not run on the cloud engine");
        engine->fail(LiveEngineError{LiveEngineError::Kind::server, u"connection lost"_s});
        NoticeRow *row = nullptr;
        QVERIFY(road.runUntil([&] {
            row = workspace->notices()->row(recording_status::Notice::transcriptionWarning);
            return row && row->isVisible();
        }, 60));
        road.settle();
        QVERIFY2(row->text().startsWith(u"Cloud transcription disconnected"_s), qPrintable(row->text()));
        QAccessibleInterface *element = QAccessible::queryAccessibleInterface(row);
        QCOMPARE(element->role(), QAccessible::Notification);
        QCOMPARE(element->text(QAccessible::Name), row->text());
        QCOMPARE(d::alertsOf(log, row), QStringList{row->text()});
    }

    // A recording paused and resumed from the toolbar, then ended and summarised: the button's change of name is
    // told each time, once, and the summary's steps are said as they come (it takes minutes, then it is ready).
    void theSummaryStepsAndPauseAreSaid()
    {
        using namespace pelko;
        namespace d = tst_accessible_live_in_window_detail;
        using Phase = RecordingController::Phase;
        test::RoadWindow road;
        road.setUp();
        if (QTest::currentTestFailed())
            return;
        QVERIFY(d::startRecording(road));
        test::AccessibleEventLog log;
        StyledButton *pause = road.row()->recordingButtons()->pauseButton();
        for (int second = 0; second < 50; ++second) {
            road.speak(16000);
            road.advance(1.0);
            if (second == 10)
                road.say(u"Today we plan the release of the new version."_s, 2.0, 9.0);
            if (second == 30)
                road.say(u"The beta goes out to testers on Friday."_s, 20.0, 29.0);
            if (second == 35) {
                log.clear();
                test::RoadWindow::click(pause);
                QTRY_COMPARE(road.recorder().phase(), Phase::paused);
                road.settle(2.0);
                QCOMPARE(QAccessible::queryAccessibleInterface(pause)->text(QAccessible::Name), u"Resume"_s);
                QList<test::AccessibleEventLog::Entry> renamed = log.of(QAccessible::NameChanged, pause);
                QCOMPARE(renamed.size(), 1);
                QCOMPARE(renamed.first().name, u"Resume"_s);
                test::RoadWindow::click(pause);
                QTRY_COMPARE(road.recorder().phase(), Phase::recording);
                QTRY_VERIFY(road.source && road.source->isRunning());
                renamed = log.of(QAccessible::NameChanged, pause);
                QCOMPARE(renamed.size(), 2);
                QCOMPARE(renamed.last().name, u"Pause"_s);
            }
        }
        road.settle(double(RecordingController::kJoinerFlushDelay.count()) / 1000.0 + 1.0);
        log.clear();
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
        QCOMPARE(d::alertsOf(log, result),
                 (QStringList{u"The AI summary takes a few minutes. You can go back to Home; it appears in the list "
                              u"when it is ready."_s,
                              u"AI summary is ready"_s}));
        QCOMPARE(QAccessible::queryAccessibleInterface(result)->role(), QAccessible::Notification);

        QCOMPARE(log.invalid().size(), 0);
    }

    // A toast is a notification named by its message, said once as it comes up.
    void aToastIsSaidAsItComesUp_data()
    {
        QTest::addColumn<QString>("message");
        QTest::newRow("saved") << u"Timetable saved"_s;
        QTest::newRow("new") << u"New timetable saved"_s;
    }
    void aToastIsSaidAsItComesUp()
    {
        using namespace pelko;
        namespace d = tst_accessible_live_in_window_detail;
        QFETCH(QString, message);
        test::RoadWindow road;
        road.setUp();
        if (QTest::currentTestFailed())
            return;
        road.settle();
        test::AccessibleEventLog log;
        SnackbarCenter::shared().show(message, {}, 4);
        const auto shownToast = [&] {
            for (SnackbarToast *shown : road.window()->findChildren<SnackbarToast *>())
                if (shown->isVisible() && shown->message() == message)
                    return shown;
            return static_cast<SnackbarToast *>(nullptr);
        };
        SnackbarToast *toast = nullptr;
        QTRY_VERIFY((toast = shownToast()));
        road.settle(0.2);
        QAccessibleInterface *element = QAccessible::queryAccessibleInterface(toast);
        QCOMPARE(element->role(), QAccessible::Notification);
        QCOMPARE(element->text(QAccessible::Name), message);
        QCOMPARE(d::alertsOf(log, toast), QStringList{message});
        QCOMPARE(log.invalid().size(), 0);
    }

    // A recording's Transcript tab: the lines read as a list of static texts, one per line, each with its time.
    void theTranscriptTabReadsItsLines()
    {
        using namespace pelko;
        test::RoadWindow road;
        road.setUp();
        if (QTest::currentTestFailed())
            return;
        MeetingProject *project = road.summarizedProject();
        QVERIFY(project);
        road.router().navigate(Route::detail(project->id()));
        road.settle();
        ProjectDetailView *detail = road.page() ? road.page()->findChild<ProjectDetailView *>() : nullptr;
        QVERIFY(detail && detail->isVisible());
        QAbstractButton *tab = detail->tabBar()->button(int(ProjectDetailView::Tab::transcript));
        QVERIFY(tab && tab->isVisible());
        test::RoadWindow::click(tab);
        TranscriptView *view = nullptr;
        QTRY_VERIFY((view = detail->findChild<TranscriptView *>()) && view->isVisible() && view->shownLines().size() == 2);
        road.settle();
        QAccessibleInterface *list = QAccessible::queryAccessibleInterface(view);
        QVERIFY(list);
        QCOMPARE(list->role(), QAccessible::List);
        QCOMPARE(list->text(QAccessible::Name), u"Transcript"_s);
        const QStringList lines = tst_accessible_live_in_window_detail::lineNames(list);
        QCOMPARE(lines.size(), 2);
        QVERIFY2(lines.at(0).contains(u"00:00:01"_s) && lines.at(0).contains(u"We plan the release today."_s),
                 qPrintable(lines.at(0)));
        QVERIFY2(lines.at(1).contains(u"00:00:05"_s) && lines.at(1).contains(u"The beta goes out on Friday."_s),
                 qPrintable(lines.at(1)));
    }

    // Twenty seconds of a recording, the clock moving on in tenths of a second as the recorder's tick does: the
    // search field and its Clear button keep their names and send no change of name, and no event is sent for an
    // element that is no longer valid.
    void theSearchFieldSaysNothingWhileTheClockRuns()
    {
        using namespace pelko;
        namespace d = tst_accessible_live_in_window_detail;
        test::RoadWindow road;
        road.setUp();
        if (QTest::currentTestFailed())
            return;
        QVERIFY(d::startRecording(road));
        auto *field = road.row()->search()->findChild<QLineEdit *>(u"searchField"_s);
        auto *clear = road.row()->search()->findChild<QWidget *>(u"clearSearch"_s);
        QVERIFY(field && clear);
        test::AccessibleEventLog log;
        const double startedAt = road.recorder().elapsed();
        for (int step = 0; step < 200; ++step) {
            road.speak(1600);
            road.advance(0.1);
        }
        QVERIFY2(road.recorder().elapsed() - startedAt >= 19.0,
                 qPrintable(u"the recording clock moved %1 s"_s.arg(road.recorder().elapsed() - startedAt)));
        QCOMPARE(QAccessible::queryAccessibleInterface(field)->text(QAccessible::Name), u"Search Live Transcript"_s);
        QCOMPARE(QAccessible::queryAccessibleInterface(clear)->text(QAccessible::Name), u"Clear Search"_s);
        QCOMPARE(log.of(QAccessible::NameChanged, field).size(), 0);
        QCOMPARE(log.of(QAccessible::NameChanged, clear).size(), 0);
        QCOMPARE(log.of(QAccessible::DescriptionChanged, field).size(), 0);
        QCOMPARE(log.invalid().size(), 0);
    }
};

PELKO_TEST(AccessibleLiveInWindowTest)
#include "tst_accessible_live_in_window.moc"

