/*
 * Checks the node list that the tutorial's events page builds from its switches, and how those
 * nodes take clicks once a stage shows them. The layout tests set switches on a page value, call
 * nodes() and look nodes up by id, so they need no window. The click and picture tests wrap the
 * page's nodes in a shell and give them to a stage through a scene builder. A manual clock is
 * shared before each test and taken away after it, along with any language a test has applied.
 */
#include "core/app_language.h"
#include "core/clock.h"
#include "support/test_registry.h"
#include "support/widget_snapshot.h"
#include "ui/kit/kit_looks.h"
#include "ui/kit/theme_colors.h"
#include "ui/onboarding/tutorial_events_page.h"
#include "ui/onboarding/tutorial_shell.h"
#include "ui/onboarding/tutorial_stage.h"

#include <QGraphicsView>
#include <QTest>

using namespace Qt::StringLiterals;

namespace pelko {

// Qt Test runs each private slot as a test, except that init and cleanup run around every test or
// data row and a slot ending in _data fills the table for its namesake. Because Q_OBJECT sits in a
// .cpp file, the .moc include at the end has to stay.
class TutorialEventsPageTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init() { Clock::setShared(std::make_shared<ManualClock>()); }
    void cleanup()
    {
        AppLanguage::resetForTesting();
        Clock::setShared(nullptr);
    }

    void allSwitchesOff()
    {
        // The language goes in before nodes() is called, because the nodes carry finished text and
        // the expectations below are English.
        AppLanguage::applyLive(AppLanguage::en);
        const TutorialNodes nodes = TutorialEventsPage{}.nodes();
        QCOMPARE(findTutorialNode(nodes, u"events.classes.none"_s)->text, u"No classes"_s);
        QVERIFY(!findTutorialNode(nodes, u"events.assignment"_s));
        QCOMPARE(findTutorialNode(nodes, u"events.quiz.title"_s)->text, u"Quiz 2"_s);
        // With no assignment beside it the quiz card takes the whole row, 538 - 36 = 502 wide.
        QCOMPARE(findTutorialNode(nodes, u"events.quiz"_s)->frame.width(), 538.0 - 36);
        QVERIFY(!findTutorialNode(nodes, u"events.menu"_s));
        for (const TutorialNode &node : nodes) {
            QVERIFY2(!node.target, qPrintable(node.id));
            QVERIFY(!node.id.endsWith(u".hint"_s));
        }
    }

    void calendarAlwaysShowsThirtyDays()
    {
        const TutorialNodes nodes = TutorialEventsPage{}.nodes();
        QVERIFY(findTutorialNode(nodes, u"events.calendar.1"_s));
        QCOMPARE(findTutorialNode(nodes, u"events.calendar.30"_s)->text, u"30"_s);
        // Day numbers end the ids, so a missing "31" proves that the grid stops at 30.
        QVERIFY(!findTutorialNode(nodes, u"events.calendar.31"_s));
    }

    void menuAndTargets_data()
    {
        QTest::addColumn<bool>("plusTarget");
        QTest::addColumn<bool>("menuOpen");
        QTest::addColumn<QStringList>("targets");
        // Targets are listed in the order in which nodes() returns them, button before menu row,
        // since the test compares whole lists.
        QTest::newRow("button only") << true << false << QStringList{u"events.new"_s};
        QTest::newRow("both") << true << true << QStringList{u"events.new"_s, u"events.menu.row.1"_s};
        QTest::newRow("menu without the button") << false << true << QStringList{u"events.menu.row.1"_s};
    }
    void menuAndTargets()
    {
        QFETCH(bool, plusTarget);
        QFETCH(bool, menuOpen);
        QFETCH(QStringList, targets);
        TutorialEventsPage page;
        page.plusTarget = plusTarget;
        page.menuOpen = menuOpen;
        const TutorialNodes nodes = page.nodes();
        QStringList found;
        for (const TutorialNode &node : nodes) {
            if (node.target) {
                found.append(node.id);
                // A node that takes taps must come with a second node, named after it plus
                // ".hint"; one without the other fails here.
                QVERIFY(findTutorialNode(nodes, node.id + u".hint"_s));
            }
        }
        QCOMPARE(found, targets);
        // This also runs for "menu without the button": there events.new still exists as a node to
        // align with, and only its target flag is off.
        if (menuOpen) {
            const TutorialNode *menu = findTutorialNode(nodes, u"events.menu"_s);
            const TutorialNode *button = findTutorialNode(nodes, u"events.new"_s);
            QCOMPARE(menu->frame.right(), button->frame.right());
            QCOMPARE(menu->frame.top(), button->frame.top() + 50);
            // Over the grid and the classes card it overlaps.
            QVERIFY(menu->frame.intersects(findTutorialNode(nodes, u"events.classes"_s)->frame));
            // Frames overlap here, so z alone decides what is seen: the menu has to beat the
            // cards, and its labels have to beat the menu.
            for (const QString &id : {u"events.calendar"_s, u"events.classes"_s, u"events.classes.title"_s})
                QVERIFY(menu->z > findTutorialNode(nodes, id)->z);
            QVERIFY(findTutorialNode(nodes, u"events.menu.row.0.label"_s)->z > findTutorialNode(nodes, u"events.menu"_s)->z);
        }
    }

    void clicksOnTheButtonAndTheMenuRow()
    {
        TutorialStage stage;
        TutorialEventsPage page;
        page.plusTarget = true;
        page.menuOpen = true;
        // The page is captured by value, so the switches must be set before this line; later
        // changes to the local page would not reach the stage.
        stage.setSceneBuilder([page](TutorialScene, int) {
            TutorialShell shell;
            shell.tab = TutorialTab::events;
            return shell.nodes(page.nodes());
        });
        stage.resize(720, 490);
        stage.show();
        QVERIFY(QTest::qWaitForWindowExposed(&stage));
        int taps = 0;
        stage.setOnTap([&taps] { ++taps; });
        auto *viewport = stage.findChild<QGraphicsView *>()->viewport();
        auto click = [&](const QString &id) {
            // The stage puts "0/" before the page's own ids, and its frames are in canvas
            // coordinates, which must be mapped before they can serve as a mouse position.
            const QPointF centre = findTutorialNode(stage.nodes(), u"0/"_s + id)->frame.center();
            QTest::mouseClick(viewport, Qt::LeftButton, {}, stage.mapFromCanvas(centre).toPoint());
            QTest::qWait(10);
        };
        click(u"events.new"_s);
        QCOMPARE(taps, 1);
        click(u"events.menu.row.1"_s);
        QCOMPARE(taps, 2);
        // Row 2 and the label of row 0 are no targets, so the count stays at 1 + 1 = 2 after four
        // clicks.
        click(u"events.menu.row.2"_s);
        click(u"events.menu.row.0.label"_s);
        QCOMPARE(taps, 2);
    }

    void addedAssignmentLeadsTheList()
    {
        AppLanguage::applyLive(AppLanguage::en);
        TutorialEventsPage page;
        page.added = true;
        page.classes = true;
        const TutorialNodes nodes = page.nodes();
        const TutorialNode *assignment = findTutorialNode(nodes, u"events.assignment"_s);
        const TutorialNode *quiz = findTutorialNode(nodes, u"events.quiz"_s);
        QVERIFY(assignment->frame.right() < quiz->frame.left());
        QCOMPARE(assignment->fill, themeBrandColor().withOpacity(0.10));
        QVERIFY(assignment->stroke.light().alpha() > 0);
        // The quiz keeps a stroke of alpha 0 while the added assignment has a visible one, so only
        // the new card looks outlined.
        QCOMPARE(quiz->stroke.light().alpha(), 0);
        QVERIFY(!findTutorialNode(nodes, u"events.classes.none"_s));
        QCOMPARE(findTutorialNode(nodes, u"events.class.A101.name"_s)->text, u"Economics 101"_s);
    }

    void pictures_data() { kit_test::addLookAndLanguageRows(); }
    void pictures()
    {
        kit_test::RowLook look;
        const QList<std::pair<QString, TutorialEventsPage>> pages = {
            {u"off"_s, TutorialEventsPage{}},
            {u"menu"_s, TutorialEventsPage{false, false, true, true}},
            {u"classes-added"_s, TutorialEventsPage{true, true, false, false}},
        };
        // Three pictures per look and language row. Nothing compares them; the test only needs the
        // window to appear, and name plus suffix keep the files apart.
        for (const auto &[name, page] : pages) {
            TutorialStage stage;
            stage.setSceneBuilder([page](TutorialScene, int) {
                TutorialShell shell;
                shell.tab = TutorialTab::events;
                return shell.nodes(page.nodes());
            });
            stage.resize(760, 530);
            stage.show();
            QVERIFY(QTest::qWaitForWindowExposed(&stage));
            test::saveWidgetPng(&stage, u"tutorial-events-%1-%2"_s.arg(name, look.suffix()));
        }
    }
};

PELKO_TEST(TutorialEventsPageTest)

} // namespace pelko

#include "tst_tutorial_events_page.moc"
