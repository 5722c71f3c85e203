// What a screen reader is told while a recording runs in the application's own window, read from the events the
// application sends (an update handler records them) and the elements it exposes: the live transcript reads as a
// list of its lines under the recording's title, and a line that ends is told once (the words still being heard
// are not); the Transcript tab of a recording reads as a list of its lines too; the toolbar's search field and its
// Clear button say nothing while the recording clock runs, since what they say does not change.
#include "accessible_event_log.h"
#include "road_window.h"
#include "app/toolbar_search.h"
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

        // A second line: told once more, and only it.
        road.say(u"Then they grow."_s, 4.0, 6.0);
        road.settle();
        QCOMPARE(log.of(QAccessible::TextInserted).size(), 2);
        QVERIFY(log.of(QAccessible::TextInserted).last().inserted.contains(u"Then they grow."_s));
        QCOMPARE(d::lineNames(list).size(), 2);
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

