/*
 * Checks the tutorial's home page at each step, from rest through typing and sending to the
 * answer. A page is built from a step number, a question and a reply, and its nodes show which
 * parts exist, which one takes the tap and how they are coloured. The click and picture tests put
 * those nodes in a shell on a real stage. Language, theme and clock are shared by the whole
 * process, so cleanup puts them back after each test.
 */
#include "core/app_language.h"
#include "core/bilingual_text.h"
#include "core/clock.h"
#include "support/test_registry.h"
#include "support/widget_snapshot.h"
#include "ui/kit/kit_looks.h"
#include "ui/kit/theme_store.h"
#include "ui/onboarding/tutorial_mac_home.h"
#include "ui/onboarding/tutorial_primitives.h"
#include "ui/onboarding/tutorial_shell.h"
#include "ui/onboarding/tutorial_stage.h"

#include <QGraphicsView>
#include <QTest>

using namespace Qt::StringLiterals;

namespace pelko {

namespace tst_tutorial_mac_home_detail {

// Question and reply are fixed, so two pages made here differ only through the step, or through
// the theme in force when nodes() is called.
TutorialMacHome home(int step)
{
    return TutorialMacHome{step, u"What moves the price?"_s, u"Demand and supply."_s};
}

// Collects targetRect() and not the frame, as the area that takes a tap reaches beyond the drawn
// frame; clicksOnStep0And2 hits it 6 points outside.
QList<QRectF> targets(const TutorialNodes &nodes)
{
    QList<QRectF> rects;
    for (const TutorialNode &node : nodes) {
        if (node.target)
            rects.append(node.targetRect());
    }
    return rects;
}

} // namespace tst_tutorial_mac_home_detail

class TutorialMacHomeTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init() { Clock::setShared(std::make_shared<ManualClock>()); }
    void cleanup()
    {
        AppLanguage::resetForTesting();
        // themeRecolours switches the shared theme, and the colour checks of a later test would
        // otherwise see that choice.
        ThemeStore::shared().restoreChosen(ColorTheme::theme(std::nullopt));
        Clock::setShared(nullptr);
    }

    void steps_data()
    {
        QTest::addColumn<int>("step");
        QTest::addColumn<bool>("ring");
        QTest::addColumn<bool>("exchange");
        QTest::addColumn<bool>("typing");
        QTest::addColumn<QString>("target"); // the node that takes the tap, or none
        QTest::addColumn<int>("blocks");
        // Step -1 is the page before the tutorial touches it: it looks like step 0 but has no
        // target. The last column counts the recent blocks, which drop from 2 to 1 once the
        // exchange needs the room.
        QTest::newRow("at rest") << -1 << false << false << false << QString() << 2;
        QTest::newRow("tap the field") << 0 << false << false << false << u"home.field"_s << 2;
        QTest::newRow("typing") << 1 << true << false << true << QString() << 2;
        QTest::newRow("tap send") << 2 << true << false << true << u"home.send"_s << 2;
        QTest::newRow("sent") << 3 << true << true << false << QString() << 1;
        QTest::newRow("answering") << 4 << true << true << false << QString() << 1;
    }
    void steps()
    {
        QFETCH(int, step);
        QFETCH(bool, ring);
        QFETCH(bool, exchange);
        QFETCH(bool, typing);
        QFETCH(QString, target);
        QFETCH(int, blocks);
        AppLanguage::applyLive(AppLanguage::en);
        const TutorialNodes nodes = tst_tutorial_mac_home_detail::home(step).nodes();
        // findTutorialNode gives a null pointer for an unknown id, so the cast to bool turns "is
        // it there" into a value that can be compared in both directions.
        QCOMPARE(bool(findTutorialNode(nodes, u"home.card.ring"_s)), ring);
        QCOMPARE(bool(findTutorialNode(nodes, u"home.question"_s)), exchange);
        QCOMPARE(bool(findTutorialNode(nodes, u"home.reply"_s)), exchange);
        QCOMPARE(bool(findTutorialNode(nodes, u"home.typing"_s)), typing);
        // Steps 3 and 4 come through here too: after sending, the field is back to its
        // placeholder.
        if (!typing)
            QCOMPARE(findTutorialNode(nodes, u"home.placeholder"_s)->text, u"Ask anything\u2026"_s);
        const auto rects = tst_tutorial_mac_home_detail::targets(nodes);
        if (target.isEmpty()) {
            QVERIFY(rects.isEmpty());
            QVERIFY(!findTutorialNode(nodes, u"home.field.hint"_s) && !findTutorialNode(nodes, u"home.send.hint"_s));
        } else {
            // Comparing the whole list proves that the expected node is a target and that it is
            // the only one.
            QCOMPARE(rects, QList<QRectF>{findTutorialNode(nodes, target)->targetRect()});
            QVERIFY(findTutorialNode(nodes, target + u".hint"_s));
        }
        QCOMPARE(bool(findTutorialNode(nodes, u"home.recent.block.1"_s)), blocks == 2);
        // The next block shrinks along with the recent list: 62 high while two recent blocks show,
        // 56 when one is left.
        QCOMPARE(findTutorialNode(nodes, u"home.next.block.0"_s)->frame.height(), blocks == 2 ? 62.0 : 56.0);
        const bool brandSend = step == 2;
        // Send has the brand colour at step 2 alone. At step 1 text is already being typed, yet
        // the button must stay plain, which the comparison with false checks.
        QCOMPARE(findTutorialNode(nodes, u"home.send"_s)->fill == themeBrandColor(), brandSend);
    }

    void bubbleSitsAtTheTrailingEdge()
    {
        const TutorialNodes nodes = tst_tutorial_mac_home_detail::home(3).nodes();
        const QRectF field = findTutorialNode(nodes, u"home.field"_s)->frame;
        QCOMPARE(findTutorialNode(nodes, u"home.question"_s)->frame.right(), field.right());
        QVERIFY(findTutorialNode(nodes, u"home.reply"_s)->frame.top()
                > findTutorialNode(nodes, u"home.question"_s)->frame.bottom());
    }

    void laterStepsShowTheSamePage()
    {
        const TutorialNodes four = tst_tutorial_mac_home_detail::home(4).nodes();
        const TutorialNodes five = tst_tutorial_mac_home_detail::home(5).nodes();
        QCOMPARE(four.size(), five.size());
        // Ids and frames are compared pairwise, after the size check that keeps at(i) within
        // range. A step past the last one must neither add nor move anything.
        for (int i = 0; i < four.size(); ++i) {
            QCOMPARE(four.at(i).id, five.at(i).id);
            QCOMPARE(four.at(i).frame, five.at(i).frame);
        }
    }

    void themeRecolours()
    {
        // Nodes take their colours when they are built, so this list keeps the old theme's colours
        // after the switch and can be compared with the new one.
        const TutorialNodes before = tst_tutorial_mac_home_detail::home(3).nodes();
        ThemeStore::shared().restoreChosen(ColorTheme::theme(u"Dusk"_s));
        const TutorialNodes after = tst_tutorial_mac_home_detail::home(3).nodes();
        for (const QString &id : {u"home.question"_s, u"home.field"_s}) {
            const TutorialNode *a = findTutorialNode(before, id);
            const TutorialNode *b = findTutorialNode(after, id);
            // A change of either fill or stroke is enough, since a node need not show the theme in
            // both.
            QVERIFY2(a->fill != b->fill || a->stroke != b->stroke, qPrintable(id));
        }
    }

    void clicksOnStep0And2()
    {
        TutorialStage stage;
        int step = 0;
        // The step is captured by reference, so setting it and calling rebuild() is enough to show
        // another step on the same stage.
        stage.setSceneBuilder([&step](TutorialScene, int) {
            return TutorialShell{}.nodes(tst_tutorial_mac_home_detail::home(step).nodes());
        });
        stage.resize(720, 490);
        stage.show();
        QVERIFY(QTest::qWaitForWindowExposed(&stage));
        int taps = 0;
        stage.setOnTap([&taps] { ++taps; });
        auto *viewport = stage.findChild<QGraphicsView *>()->viewport();
        auto click = [&](const QPointF &canvas) {
            QTest::mouseClick(viewport, Qt::LeftButton, {}, stage.mapFromCanvas(canvas).toPoint());
            QTest::qWait(10);
        };
        // Both frames are read at step 0 and used again at step 2, which relies on the field and
        // the button staying in place between the steps.
        const QRectF field = findTutorialNode(stage.nodes(), u"0/home.field"_s)->frame;
        const QRectF send = findTutorialNode(stage.nodes(), u"0/home.send"_s)->frame;
        click(QPointF(field.left() - 6, field.center().y()));
        // At step 0 the field's tap area also covers the send button, so this click counts as the
        // second tap. The next one, 20 points above the field, is out of reach.
        click(send.center());
        QCOMPARE(taps, 2);
        click(QPointF(field.center().x(), field.top() - 20));
        QCOMPARE(taps, 2);
        step = 2;
        stage.rebuild();
        // Now only Send is a target: the middle of the field does nothing, while 6 points past the
        // button's right edge still counts, making 3.
        click(field.center());
        QCOMPARE(taps, 2);
        click(QPointF(send.right() + 6, send.center().y()));
        QCOMPARE(taps, 3);
    }

    void pictures_data() { kit_test::addLookAndLanguageRows(); }
    void pictures()
    {
        kit_test::RowLook look;
        // Six pictures per row, steps -1 to 4. The step is part of the file name, so none
        // overwrites another.
        for (int step = -1; step <= 4; ++step) {
            TutorialStage stage;
            stage.setSceneBuilder([step](TutorialScene, int) {
                TutorialShell shell;
                shell.tab = TutorialTab::home;
                return shell.nodes(TutorialMacHome{step, bilingualText(u"供给和需求怎么决定价格？"_s,
                                                                       u"How do supply and demand set prices?"_s),
                                                   bilingualText(u"需求上升时价格上涨。"_s,
                                                                 u"When demand rises, prices go up."_s)}
                                       .nodes());
            });
            stage.resize(760, 530);
            stage.show();
            QVERIFY(QTest::qWaitForWindowExposed(&stage));
            Clock::shared();
            // The cast holds because init shared a ManualClock. Without this push the views that
            // run on the clock would be pictured at their very start; the short real wait then
            // lets them repaint.
            static_cast<ManualClock &>(Clock::shared()).advance(Milliseconds(1500));
            QTest::qWait(30);
            test::saveWidgetPng(&stage, u"tutorial-home-%1-%2"_s.arg(step).arg(look.suffix()));
        }
    }
};

PELKO_TEST(TutorialMacHomeTest)

} // namespace pelko

#include "tst_tutorial_mac_home.moc"
