/*
 * Builds TutorialShell values and checks the node list they return: which rows are selected, which
 * nodes carry a hint or take a click, and where things sit in either reading direction. The node
 * tests set the shell's fields, call nodes() and look results up by id. The click and picture
 * tests hand a copy of the shell to a TutorialStage, which rebuilds the nodes through its scene
 * builder and shows them in a real window. Language and clock are shared by the whole process, so
 * a test sets them before it builds anything.
 */
#include "core/app_language.h"
#include "core/clock.h"
#include "support/test_registry.h"
#include "support/widget_snapshot.h"
#include "ui/kit/kit_looks.h"
#include "ui/onboarding/tutorial_shell.h"
#include "ui/onboarding/tutorial_stage.h"

#include <QGraphicsView>
#include <QTest>

using namespace Qt::StringLiterals;

namespace pelko {

namespace tst_tutorial_shell_detail {

// Ids come back in node order, so a caller comparing with a fixed list has to sort them first.
QStringList hints(const TutorialNodes &nodes)
{
    QStringList ids;
    for (const TutorialNode &node : nodes) {
        if (node.id.endsWith(u".hint"_s))
            ids.append(node.id);
    }
    return ids;
}

// Selection is read from the paint: a row counts once its light fill is not fully transparent. The
// two-dot test keeps "shell.row.home" and drops parts of a row such as "shell.row.home.label",
// which has three dots.
QStringList selectedRows(const TutorialNodes &nodes)
{
    QStringList ids;
    for (const TutorialNode &node : nodes) {
        if (node.id.startsWith(u"shell.row."_s) && node.id.count(u'.') == 2 && node.fill.light().alpha() > 0)
            ids.append(node.id);
    }
    return ids;
}

} // namespace tst_tutorial_shell_detail

class TutorialShellTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test runs this after each data row, also when a check failed and left the test early, so
    // Urdu or a manual clock cannot leak into the next one.
    void cleanup()
    {
        AppLanguage::resetForTesting();
        Clock::setShared(nullptr);
    }

    void rowsAndHints_data()
    {
        // An empty optional leaves the shell's own default for that field untouched, since the
        // test assigns only when there is a value.
        QTest::addColumn<std::optional<int>>("tab");
        QTest::addColumn<std::optional<int>>("target");
        QTest::addColumn<bool>("recording");
        QTest::addColumn<bool>("stopTarget");
        QTest::addColumn<QStringList>("selected");
        QTest::addColumn<QStringList>("hints");
        const auto none = std::optional<int>();
        const auto home = std::optional<int>(int(TutorialTab::home));
        const auto record = std::optional<int>(int(TutorialTab::record));
        const auto events = std::optional<int>(int(TutorialTab::events));
        QTest::newRow("nothing") << none << none << false << false << QStringList() << QStringList();
        QTest::newRow("record has no row") << record << record << false << false << QStringList() << QStringList();
        QTest::newRow("target on the selected row")
            << home << home << false << false << QStringList{u"shell.row.home"_s}
            << QStringList{u"shell.row.home.hint"_s};
        // The End button exists only while recording, so a stop target on its own has no node to
        // mark and gives no hint.
        QTest::newRow("stop target without recording")
            << home << none << false << true << QStringList{u"shell.row.home"_s} << QStringList();
        // Expected hints are written in sorted order, because the test sorts what it finds before
        // comparing.
        QTest::newRow("row and End while recording")
            << home << events << true << true << QStringList{u"shell.row.home"_s}
            << QStringList{u"shell.row.events.hint"_s, u"shell.toolbar.end.hint"_s};
    }
    void rowsAndHints()
    {
        QFETCH(std::optional<int>, tab);
        QFETCH(std::optional<int>, target);
        QFETCH(bool, recording);
        QFETCH(bool, stopTarget);
        QFETCH(QStringList, selected);
        QFETCH(QStringList, hints);
        TutorialShell shell;
        if (tab)
            shell.tab = TutorialTab(*tab);
        if (target)
            shell.target = TutorialTab(*target);
        shell.recording = recording;
        shell.stopTarget = stopTarget;
        const TutorialNodes nodes = shell.nodes();
        QCOMPARE(tst_tutorial_shell_detail::selectedRows(nodes), selected);
        QStringList found = tst_tutorial_shell_detail::hints(nodes);
        found.sort();
        QCOMPARE(found, hints);
        int targets = 0;
        for (const TutorialNode &node : nodes)
            targets += node.target ? 1 : 0;
        // Ties clicks to hints: the last row expects two hints, so exactly two nodes may take a
        // click.
        QCOMPARE(targets, hints.size());
        QCOMPARE(bool(findTutorialNode(nodes, u"shell.toolbar.end"_s)), recording);
        QCOMPARE(bool(findTutorialNode(nodes, u"shell.toolbar.search"_s)), !recording);
    }

    void pageGeometryAndLabels()
    {
        AppLanguage::applyLive(AppLanguage::zhHans);
        QCOMPARE(TutorialShell::pageRect(), QRectF(176, 52, 538, 432));
        TutorialNode tall;
        tall.id = u"tall"_s;
        tall.frame = QRectF(0, 0, 100, 600);
        // Page nodes are given in the page's own coordinates and come back moved by its origin,
        // (0, 0) to (176, 52). The node's 600 points would end at 652, but the clip ends at 52 +
        // 432 = 484.
        const TutorialNodes nodes = TutorialShell{}.nodes({tall});
        const TutorialNode *page = findTutorialNode(nodes, u"tall"_s);
        QCOMPARE(page->frame.topLeft(), QPointF(176, 52));
        QCOMPARE(*page->clip, TutorialShell::pageRect());
        // This label stays in English under Chinese, unlike the ones checked after it.
        QCOMPARE(findTutorialNode(nodes, u"shell.row.events.label"_s)->text, u"Events"_s);
        QCOMPARE(findTutorialNode(nodes, u"shell.row.home.label"_s)->text, u"主页"_s);
        QCOMPARE(findTutorialNode(nodes, u"shell.row.course.0.label"_s)->text, u"经济学 101"_s);
        QCOMPARE(findTutorialNode(nodes, u"shell.categories"_s)->text, u"分类"_s);
        QCOMPARE(findTutorialNode(nodes, u"shell.row.home"_s)->frame.width(), 152.0);
    }

    void rightToLeftKeepsTheDotsInOrder()
    {
        AppLanguage::applyLive(AppLanguage::ur);
        const TutorialNodes nodes = TutorialShell{}.nodes();
        const qreal red = findTutorialNode(nodes, u"shell.dots.0"_s)->frame.left();
        const qreal yellow = findTutorialNode(nodes, u"shell.dots.1"_s)->frame.left();
        const qreal green = findTutorialNode(nodes, u"shell.dots.2"_s)->frame.left();
        QVERIFY(red < yellow && yellow < green);
        // On a canvas 720 wide, 360 is the middle: mirrored, the whole sidebar lies in the right
        // half. The dots move there with it but still run red, yellow, green from left to right.
        const QRectF sidebar = findTutorialNode(nodes, u"shell.sidebar"_s)->frame;
        QVERIFY(sidebar.left() > 360);
        QVERIFY(sidebar.contains(QRectF(red, 18, green + 10 - red, 10)));
        QVERIFY(findTutorialNode(nodes, u"shell.panel"_s)->frame.right() < 360 + 200);
    }

    void clicksOnTargets()
    {
        Clock::setShared(std::make_shared<ManualClock>());
        TutorialShell shell;
        shell.tab = TutorialTab::home;
        shell.target = TutorialTab::review;
        shell.recording = true;
        shell.stopTarget = true;
        TutorialStage stage;
        stage.setSceneBuilder([shell](TutorialScene, int) { return shell.nodes(); });
        stage.resize(720, 490);
        stage.show();
        QVERIFY(QTest::qWaitForWindowExposed(&stage));
        int taps = 0;
        stage.setOnTap([&taps] { ++taps; });
        auto *viewport = stage.findChild<QGraphicsView *>()->viewport();
        // The stage puts "0/" in front of the ids the shell gave, so lookups on its nodes need the
        // prefix.
        const QRectF review = findTutorialNode(stage.nodes(), u"0/shell.row.review"_s)->frame;
        const QRectF end = findTutorialNode(stage.nodes(), u"0/shell.toolbar.end"_s)->frame;
        const QRectF home = findTutorialNode(stage.nodes(), u"0/shell.row.home"_s)->frame;
        // The numbers are running totals, so a click that must do nothing repeats the one before
        // it. A click 7 points below the target row still counts and one 12 points below does not;
        // the selected Home row is no target, so it adds nothing.
        const QList<std::pair<QPointF, int>> clicks = {
            {review.center(), 1},
            {QPointF(review.center().x(), review.bottom() + 7), 2},
            {end.center(), 3},
            {home.center(), 3},
            {QPointF(review.center().x(), review.bottom() + 12), 3},
        };
        for (const auto &[point, expected] : clicks) {
            QTest::mouseClick(viewport, Qt::LeftButton, {}, stage.mapFromCanvas(point).toPoint());
            QTest::qWait(10);
            QCOMPARE(taps, expected);
        }
    }

    void pictures_data() { kit_test::addLookAndLanguageRows(); }
    void pictures()
    {
        kit_test::RowLook look;
        Clock::setShared(std::make_shared<ManualClock>());
        for (bool recording : {false, true}) {
            TutorialShell shell;
            shell.tab = TutorialTab::home;
            // At rest the Events row is the target; while recording, the End button takes over.
            shell.target = recording ? std::nullopt : std::optional(TutorialTab::events);
            shell.recording = recording;
            shell.stopTarget = recording;
            TutorialStage stage;
            stage.setSceneBuilder([shell](TutorialScene, int) { return shell.nodes(); });
            stage.resize(760, 530);
            stage.show();
            QVERIFY(QTest::qWaitForWindowExposed(&stage));
            test::saveWidgetPng(&stage, u"tutorial-shell-%1-%2"_s.arg(recording ? u"recording"_s : u"rest"_s,
                                                                     look.suffix()));
        }
    }
};

PELKO_TEST(TutorialShellTest)

} // namespace pelko

#include "tst_tutorial_shell.moc"
