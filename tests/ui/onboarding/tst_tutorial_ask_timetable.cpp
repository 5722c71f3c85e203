/*
 * Checks two scenes of the onboarding tutorial, asking about a lecture and importing a timetable,
 * on three levels. The scene functions turn a step number into a list of nodes, which is compared
 * by id, frame, text and colour without a window. A stage takes those nodes from one step to the
 * next, and its animations are stepped or finished by hand. A player walks the steps, driven by
 * clicks or by the fixture's manual clock, which also drives the typing and the loader. Language,
 * theme and reduce motion are shared by the whole process, so they are reset around each test.
 */
#include "core/app_language.h"
#include "core/clock.h"
#include "onboarding/onboarding_state.h"
#include "platform/reduce_motion.h"
#include "support/animation_stepper.h"
#include "support/test_registry.h"
#include "support/widget_snapshot.h"
#include "ui/kit/status_badge.h"
#include "ui/kit/theme_colors.h"
#include "ui/kit/theme_store.h"
#include "ui/onboarding/onboarding_tutorial.h"
#include "ui/onboarding/tutorial_ask_scene.h"
#include "ui/onboarding/tutorial_demo.h"
#include "ui/onboarding/tutorial_primitives.h"
#include "ui/onboarding/tutorial_scene_checks.h"
#include "ui/onboarding/tutorial_shell.h"
#include "ui/onboarding/tutorial_stage.h"
#include "ui/onboarding/tutorial_timetable_scene.h"

#include <QTest>
#include <algorithm>
#include <tuple>

using namespace Qt::StringLiterals;

namespace pelko {

namespace tst_tutorial_ask_timetable_detail {

using tutorial_test::hintOwners;
using tutorial_test::targetIds;

// Every node whose id does not start with one of `except`, with its frame, text, opacity and colours.
QStringList shape(const TutorialNodes &nodes, const QStringList &except = {})
{
    // Puts each node into one line in list order, so two results are equal only if the same nodes
    // come in the same order. Depth, corner radius, transitions and the dark colours are left out:
    // a difference in those does not show in this comparison.
    QStringList result;
    for (const TutorialNode &node : nodes) {
        if (std::any_of(except.begin(), except.end(), [&](const QString &prefix) { return node.id.startsWith(prefix); }))
            continue;
        result.append(u"%1 %2,%3 %4x%5 %6 %7 %8 %9"_s.arg(node.id)
                          .arg(node.frame.x())
                          .arg(node.frame.y())
                          .arg(node.frame.width())
                          .arg(node.frame.height())
                          .arg(node.text)
                          .arg(node.opacity)
                          .arg(node.fill.light().name(QColor::HexArgb), node.textColor.light().name(QColor::HexArgb)));
    }
    return result;
}

const TutorialNode &at(const TutorialNodes &nodes, const QString &id)
{
    const TutorialNode *node = findTutorialNode(nodes, id);
    if (!node)
        qFatal("no node %s", qPrintable(id));
    return *node;
}

// The node of the stage whose id ends with `id` (the stage puts the scene before it).
const TutorialNode *onStage(const TutorialStage &stage, const QString &id)
{
    // The slash in front makes the whole id match: line.2 alone does not find lecture.line.2. The
    // result is null if nothing matches and otherwise points into the stage's own list, so look it
    // up again after the stage has changed step.
    for (const TutorialNode &node : stage.nodes()) {
        if (node.id.endsWith(u'/' + id))
            return &node;
    }
    return nullptr;
}

} // namespace tst_tutorial_ask_timetable_detail

class TutorialAskTimetableTest : public QObject
{
    Q_OBJECT
private:
    // Holds the manual clock and the tutorial state, and makes the players. Its use is framed by
    // start() in init() and stop() in cleanup(), so each player is made within a test function.
    tutorial_test::TutorialPlayerFixture m_fixture;
    // Walks a scene by clicks: at each step, the named elements do nothing, and a click 7 points beyond the
    // target's corner moves on by one step.
    void clickWalk(TutorialScene scene, const QList<std::tuple<int, QString, QStringList>> &walk)
    {
        using namespace tst_tutorial_ask_timetable_detail;
        auto player = m_fixture.makePlayer({scene, std::get<0>(walk.constFirst())});
        QVERIFY(QTest::qWaitForWindowExposed(player.get()));
        // Paused, so that a step changes because of a click and not because its time is up.
        player->togglePause();
        for (const auto &[step, target, inert] : walk) {
            // Each entry sets its step itself and does not rely on the click before it, so a walk
            // may leave steps out, as timetableClicks() goes from 4 to 6.
            m_fixture.state->setTutorial({scene, step});
            QTRY_COMPARE(player->stage()->step(), step);
            // Ends the animation into the step, so the frames read below are where the elements
            // come to rest.
            player->stage()->finishAnimation();
            for (const QString &id : inert) {
                const TutorialNode *node = onStage(*player->stage(), id);
                QVERIFY2(node, qPrintable(id));
                m_fixture.click(*player, node->frame.center());
                QCOMPARE(player->cursor().step, step);
            }
            // An empty target stands for a step that waits for no click; only its inert elements
            // are tried.
            if (target.isEmpty())
                continue;
            const TutorialNode *node = onStage(*player->stage(), target);
            QVERIFY2(node && node->target, qPrintable(target));
            // A copy, because the clicks below may change the stage's nodes while the frame is
            // still needed.
            const QRectF frame = node->frame;
            // The reacting area reaches 8 points beyond the frame, as timetableSheet() checks for
            // one tile. So 12 points under it misses and nothing moves, while 7 points out on both
            // axes hits. That second point is about 9.9 points from the corner itself, so the area
            // has to be a full rectangle and not just the points within 8 of the frame.
            m_fixture.click(*player, QPointF(frame.center().x(), frame.bottom() + 12));
            QCOMPARE(player->cursor().step, step);
            m_fixture.click(*player, QPointF(frame.left() - 7, frame.top() - 7));
            QCOMPARE(player->cursor().step, step + 1);
        }
    }

private Q_SLOTS:
    void init()
    {
        m_fixture.start();
        ReduceMotion::shared().setOn(false);
        AppLanguage::applyLive(AppLanguage::en);
        ThemeStore::shared().resetToDefault();
    }
    void cleanup()
    {
        ReduceMotion::shared().setOn(false);
        m_fixture.stop();
        AppLanguage::resetForTesting();
        ThemeStore::shared().resetToDefault();
    }

    // MARK: ask

    void askSteps_data()
    {
        QTest::addColumn<int>("step");
        QTest::addColumn<QStringList>("targets");
        QTest::addColumn<QStringList>("shown");
        const QString marker = u"lecture.line.2.marker"_s;
        const QString toolbar = u"lecture.toolbar"_s;
        const QString pill = u"lecture.pill"_s;
        const QString panel = u"lecture.panel.reply"_s;
        const QString home = u"home.card"_s;
        // Steps -1 and 11 lie outside the scene's 0 to 10: below it the plain page without a
        // target is expected, above it the same as the last step.
        QTest::newRow("-1 plain") << -1 << QStringList() << QStringList();
        QTest::newRow("0 second line") << 0 << QStringList{u"lecture.line.2"_s} << QStringList();
        QTest::newRow("1 Ask AI") << 1 << QStringList{u"lecture.toolbar.ask"_s} << QStringList{marker, toolbar};
        QTest::newRow("2 placeholder") << 2 << QStringList() << QStringList{marker, toolbar, pill};
        QTest::newRow("3 send") << 3 << QStringList{u"lecture.pill.send"_s} << QStringList{marker, toolbar, pill};
        QTest::newRow("4 panel") << 4 << QStringList() << QStringList{marker, panel};
        QTest::newRow("5 answer") << 5 << QStringList() << QStringList{marker, panel};
        QTest::newRow("6 home field") << 6 << QStringList{u"home.field"_s} << QStringList{home};
        QTest::newRow("7 typing") << 7 << QStringList() << QStringList{home};
        QTest::newRow("8 home send") << 8 << QStringList{u"home.send"_s} << QStringList{home};
        QTest::newRow("9 waiting") << 9 << QStringList() << QStringList{home};
        QTest::newRow("10 answered") << 10 << QStringList() << QStringList{home};
        QTest::newRow("11 as 10") << 11 << QStringList() << QStringList{home};
    }
    // The targets, the hints and the optional pieces of a step are compared in both directions, so
    // a node that stays too long fails as much as one that is missing.
    void askSteps()
    {
        using namespace tst_tutorial_ask_timetable_detail;
        QFETCH(int, step);
        QFETCH(QStringList, targets);
        QFETCH(QStringList, shown);
        const TutorialNodes nodes = TutorialAskScene::nodes(step);
        QCOMPARE(targetIds(nodes), targets);
        QCOMPARE(hintOwners(nodes), targets);
        for (const QString &id : {u"lecture.line.2.marker"_s, u"lecture.toolbar"_s, u"lecture.pill"_s,
                                  u"lecture.panel.reply"_s, u"home.card"_s})
            QVERIFY2((findTutorialNode(nodes, id) != nullptr) == shown.contains(id), qPrintable(id));
        // The lecture page has no row of the sidebar selected; the home page selects Home.
        const bool home = step >= 6;
        // The Home row is there at every step; unselected means a fill of opacity 0, not a missing
        // node.
        QCOMPARE(at(nodes, u"shell.row.home"_s).fill, themeBrandColor().withOpacity(home ? 0.14 : 0));
        // The first tab is the selected one whenever the lecture shows.
        if (!home) {
            QCOMPARE(at(nodes, u"lecture.tab.0"_s).font.weight, FontWeight::semibold);
            QVERIFY(findTutorialNode(nodes, u"lecture.tab.0.underline"_s));
            for (const QString &id : {u"lecture.tab.1"_s, u"lecture.tab.2"_s, u"lecture.tab.3"_s}) {
                QCOMPARE(at(nodes, id).font.weight, FontWeight::regular);
                QVERIFY(!findTutorialNode(nodes, id + u".underline"_s));
            }
        }
    }

    // The toolbar stack grows in from 90 % about its top-leading corner as one piece, and the pill coming into the
    // stack about its own top centre: halfway every part stands where that one scale about that one point puts it.
    void askStackGrowsAboutItsCorner_data()
    {
        // anchorInFrame is a fraction of the anchor's frame: (0, 0) is its top-left corner, (0.5,
        // 0) the middle of its top edge. The rows for Ask AI and the send button name the piece
        // they sit in as the anchor, which is what shows that the parts do not each grow about a
        // point of their own.
        QTest::addColumn<int>("step");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("anchorOf");
        QTest::addColumn<QPointF>("anchorInFrame");
        QTest::newRow("toolbar") << 1 << u"lecture.toolbar"_s << u"lecture.toolbar"_s << QPointF(0, 0);
        QTest::newRow("toolbar's Ask AI") << 1 << u"lecture.toolbar.ask"_s << u"lecture.toolbar"_s << QPointF(0, 0);
        QTest::newRow("pill") << 2 << u"lecture.pill"_s << u"lecture.pill"_s << QPointF(0.5, 0);
        QTest::newRow("pill's send button") << 2 << u"lecture.pill.send"_s << u"lecture.pill"_s << QPointF(0.5, 0);
    }
    // A point p grown by scale s about an anchor a stands at a + (p - a) * s. At a scale of 0.95,
    // a button that ends up 100 points to the right of the corner is drawn 95 points to the right
    // of it.
    void askStackGrowsAboutItsCorner()
    {
        QFETCH(int, step);
        QFETCH(QString, id);
        QFETCH(QString, anchorOf);
        QFETCH(QPointF, anchorInFrame);
        TutorialStage stage;
        stage.resize(720, 490);
        // The step before is put up without motion first, so the change animated next contains
        // just what this step brings in.
        stage.showStep(TutorialScene::ask, step - 1, {});
        stage.showStep(TutorialScene::ask, step, TutorialMotion::easeInOut(Milliseconds(400)));
        const auto frameOf = [&](const QString &name) {
            // Where the node ends, its offset included.
            for (const TutorialNode &node : stage.nodes())
                if (node.id.endsWith(u'/' + name))
                    return node.frame.translated(node.offset);
            return QRectF();
        };
        // Read before the animation is stepped: nodes() holds the final places, while shownScale()
        // and shownPoint() tell what is drawn at the moment.
        const QRectF frame = frameOf(id);
        const QRectF anchorFrame = frameOf(anchorOf);
        QVERIFY(!frame.isEmpty() && !anchorFrame.isEmpty());
        const QPointF anchor(anchorFrame.left() + anchorFrame.width() * anchorInFrame.x(),
                             anchorFrame.top() + anchorFrame.height() * anchorInFrame.y());
        // 200 of the 400 ms. The 400 added at the end bring the total to 600, past the end of the
        // motion, where the scale must be exactly 1.
        test::stepAnimations(&stage, 200);
        if (id == anchorOf)
            test::saveWidgetPng(&stage, u"tutorial-ask-growing-step-%1"_s.arg(step));
        const qreal scale = *stage.shownScale(id);
        QCOMPARE_GT(scale, 0.9);
        QCOMPARE_LT(scale, 1.0);
        const QPointF shown = *stage.shownPoint(id, QPointF(0, 0));
        const QPointF expected = anchor + (frame.topLeft() - anchor) * scale;
        QVERIFY2(QLineF(shown, expected).length() < 0.01,
                 qPrintable(u"(%1, %2) instead of (%3, %4)"_s.arg(shown.x()).arg(shown.y()).arg(expected.x()).arg(expected.y())));
        test::stepAnimations(&stage, 400);
        QCOMPARE(*stage.shownScale(id), 1.0);
        QCOMPARE(*stage.shownPoint(id, QPointF(0, 0)), frame.topLeft());
    }

    // lecturePage() gives the page on its own: ids lack the lecture. prefix they have in nodes(),
    // and frames count from the corner of the page, not of the stage.
    void askLayout()
    {
        using namespace tst_tutorial_ask_timetable_detail;
        const TutorialNodes plain = TutorialAskScene::lecturePage(0);
        const TutorialNodes toolbar = TutorialAskScene::lecturePage(1);
        const TutorialNodes field = TutorialAskScene::lecturePage(2);
        const TutorialNodes panel = TutorialAskScene::lecturePage(4);
        const QRectF line = at(toolbar, u"line.2"_s).frame;

        // The marker: 3 points beyond the line, radius 4, brand at 22 %.
        const TutorialNode &marker = at(toolbar, u"line.2.marker"_s);
        QCOMPARE(marker.frame, line.adjusted(-3, -3, 3, 3));
        QCOMPARE(marker.cornerRadius, 4.0);
        QCOMPARE(marker.fill, themeBrandColor().withOpacity(0.22));
        QVERIFY(marker.z < at(toolbar, u"line.2"_s).z);

        // The toolbar under the line, the pill 8 points under it, exactly 330 × 42; the third line below them and
        // back under the second line once they leave.
        QCOMPARE(at(toolbar, u"toolbar"_s).frame.top(), line.bottom() + 12);
        QCOMPARE(at(toolbar, u"line.3"_s).frame.top(), at(toolbar, u"toolbar"_s).frame.bottom() + 12);
        const QRectF pill = at(field, u"pill"_s).frame;
        QCOMPARE(pill.size(), QSizeF(330, 42));
        QCOMPARE(pill.top(), at(field, u"toolbar"_s).frame.bottom() + 8);
        QCOMPARE(at(field, u"line.3"_s).frame.top(), pill.bottom() + 12);
        // Step 0 has no toolbar yet and step 4 has none any more, so both must place the third
        // line the same way.
        for (const TutorialNodes *nodes : {&plain, &panel})
            QCOMPARE(at(*nodes, u"line.3"_s).frame.top(), at(*nodes, u"line.2"_s).frame.bottom() + 12);
        // The send button is grey while the field still shows its placeholder (step 2) and takes
        // the brand colour once it is the target (step 3).
        QCOMPARE(at(field, u"pill.send"_s).fill, secondaryTextColor().withOpacity(0.35));
        QCOMPARE(at(TutorialAskScene::lecturePage(3), u"pill.send"_s).fill, themeBrandColor());
        // The divider and the format symbols are drawn only.
        for (const TutorialNode &node : toolbar) {
            if (node.id.startsWith(u"toolbar.format."_s) || node.id == u"toolbar.divider")
                QVERIFY(!node.target);
        }

        // The panel: 235 wide behind a 1-point divider at the trailing edge; the column gives up 236 points.
        const qreal pageWidth = TutorialShell::pageRect().width();
        // 236 is the panel's 235 points and the divider's 1. The column keeps its margin of 24 as
        // well, so the tab rule ends 236 + 24 = 260 points from the trailing edge of the page.
        QCOMPARE(at(panel, u"divider"_s).frame, QRectF(pageWidth - 236, 0, 1, TutorialShell::pageRect().height()));
        QCOMPARE(at(plain, u"title"_s).frame.width() - at(panel, u"title"_s).frame.width(), 236.0);
        QCOMPARE(at(panel, u"tab.rule"_s).frame.right(), pageWidth - 236 - 24);
        QCOMPARE(at(panel, u"panel.reply"_s).insertion, TutorialNode::Transition::slide);
        QCOMPARE(at(panel, u"panel.reply"_s).frame.right(), pageWidth - 14);
        // The question keeps to the trailing edge of the panel.
        QCOMPARE(at(panel, u"panel.question"_s).frame.right(), pageWidth - 14);
        QCOMPARE(at(panel, u"panel.quote"_s).frame.right(), pageWidth - 14);
        // The selected line keeps 4 points between its lines, the question 5.
        const TutorialNode &narrowLine = at(panel, u"line.2"_s);
        QCOMPARE(narrowLine.lineSpacing, 4.0);
        QCOMPARE(narrowLine.frame.height(),
                 tutorialWrappedHeight(narrowLine.text, narrowLine.font, narrowLine.frame.width(), 4));
        // Two gaps of 4 points make 8, so this also requires that the sentence breaks into at
        // least three lines in the narrow column; on a single line the spacing would have no
        // effect.
        QVERIFY(narrowLine.frame.height() >= tutorialWrappedHeight(narrowLine.text, narrowLine.font,
                                                                   narrowLine.frame.width()) + 8);
        QCOMPARE(at(panel, u"panel.question.text"_s).lineSpacing, 5.0);
        // The quoted sentence in at most two lines, cut short with an ellipsis.
        const TutorialNode &quote = at(panel, u"panel.quote.text"_s);
        QVERIFY2(quote.text.endsWith(u'…'), qPrintable(quote.text));
        const qreal quoteHeight = tutorialWrappedHeight(quote.text, quote.font, quote.frame.width());
        // More than one line and no more than two: together with the ellipsis this shows that the
        // text was cut at the second line.
        QVERIFY(quoteHeight > tutorialLineHeight(quote.font) && quoteHeight <= 2 * tutorialLineHeight(quote.font));
        // From 4 to 5 only the reply changes.
        QCOMPARE(shape(TutorialAskScene::lecturePage(5)), shape(panel));

        // The underline ends at the row's bottom, under the row's line.
        const TutorialNode &underline = at(plain, u"tab.0.underline"_s);
        const TutorialNode &rule = at(plain, u"tab.rule"_s);
        QCOMPARE(underline.frame.bottom(), rule.frame.bottom());
        QCOMPARE(underline.frame.height(), 2.0);
        QVERIFY(rule.z > underline.z);
        // Tabs at their ideal width, never cut or shrunk.
        for (int index = 0; index < 4; ++index) {
            const TutorialNode &tab = at(plain, u"tab.%1"_s.arg(index));
            QCOMPARE(tab.frame.width(), tutorialTextWidth(tab.text, tab.font));
            QCOMPARE(tab.minimumScale, 1.0);
        }
    }

    // The scene reads the live language when it builds its nodes, so a list made before a change
    // keeps the old words and the page has to be built again.
    void askLanguageAndTheme()
    {
        using namespace tst_tutorial_ask_timetable_detail;
        AppLanguage::applyLive(AppLanguage::zhHans);
        const TutorialNodes page = TutorialAskScene::lecturePage(5);
        QCOMPARE(at(page, u"title"_s).text, u"经济学 101"_s);
        QCOMPARE(at(page, u"tab.0"_s).text, u"总结"_s);
        QCOMPARE(at(page, u"tab.3"_s).text, u"复习"_s);
        QCOMPARE(at(page, u"panel.question.text"_s).text, u"举个例子？"_s);
        AppLanguage::applyLive(AppLanguage::en);
        QCOMPARE(at(TutorialAskScene::lecturePage(0), u"tab.3"_s).text, u"Review"_s);

        // A theme recolours the marker, the underline, "Ask AI", the send circle, the quote symbol, the header
        // symbol and the question bubble together.
        const auto colours = [] {
            // Built anew on each call: the first call gives the colours of the default theme that
            // init() set, the second those of the theme applied in between. Two steps are needed
            // because the toolbar and the send circle are gone once the panel is open.
            const TutorialNodes sending = TutorialAskScene::lecturePage(3);
            const TutorialNodes panel = TutorialAskScene::lecturePage(4);
            return QList<AdaptiveColor>{at(sending, u"line.2.marker"_s).fill, at(sending, u"tab.0.underline"_s).fill,
                                        at(sending, u"toolbar.ask.label"_s).textColor, at(sending, u"pill.send"_s).fill,
                                        at(panel, u"panel.quote.symbol"_s).textColor,
                                        at(panel, u"panel.symbol"_s).textColor, at(panel, u"panel.question"_s).fill};
        };
        const QList<AdaptiveColor> before = colours();
        ThemeStore::shared().applyRemote(u"Titanium"_s, Date::now());
        const QList<AdaptiveColor> after = colours();
        for (int index = 0; index < before.size(); ++index)
            QVERIFY2(before.at(index) != after.at(index), qPrintable(QString::number(index)));
    }

    // Ask AI and the send button take turns: Ask AI reacts at step 1 and is inert at 2 and 3,
    // while the send button is inert at 2 and reacts at 3.
    void askClicks()
    {
        clickWalk(TutorialScene::ask,
                  {{0, u"lecture.line.2"_s, {u"lecture.tab.0"_s, u"lecture.line.1"_s, u"shell.row.home"_s}},
                   {1, u"lecture.toolbar.ask"_s, {u"lecture.toolbar.divider"_s, u"lecture.toolbar.format.0"_s,
                                                   u"lecture.toolbar.format.4"_s}},
                   {2, QString(), {u"lecture.pill.send"_s, u"lecture.pill"_s, u"lecture.toolbar.ask"_s}},
                   {3, u"lecture.pill.send"_s, {u"lecture.toolbar.ask"_s}},
                   {4, QString(), {u"lecture.panel.reply"_s, u"lecture.line.2"_s}}});
    }

    void askTypesTheQuestion()
    {
        using namespace tst_tutorial_ask_timetable_detail;
        for (bool reduced : {false, true}) {
            ReduceMotion::shared().setOn(reduced);
            TutorialStage stage;
            stage.showStep(TutorialScene::ask, 2, TutorialMotion{});
            stage.finishAnimation();
            auto *typing = qobject_cast<TutorialTyping *>(stage.viewOf(u"lecture.pill.typing"_s));
            QVERIFY(typing);
            QVERIFY(typing->showsPlaceholder());
            stage.showStep(TutorialScene::ask, 3, TutorialMotion{});
            // This ends the stage's transition but not the typing, which follows the manual clock.
            stage.finishAnimation();
            // The same field, now typing.
            QCOMPARE(stage.viewOf(u"lecture.pill.typing"_s), typing);
            const QString question = u"Can you give an example?"_s;
            // With motion the first character is there at once and the clock brings the rest: C at
            // 0 ms, and all 24 characters within 2000. With reduce motion the whole question
            // stands there from the start.
            QCOMPARE(typing->displayedText(), reduced ? question : question.left(1));
            m_fixture.clock->advance(Milliseconds(2000));
            QCOMPARE(typing->displayedText(), question);
        }
    }

    // Steps 0 to 10 last 19500 ms together. One millisecond earlier the last step must still show,
    // and exactly at the end the player goes on to the first step of the timetable.
    void askPlaysThrough()
    {
        auto player = m_fixture.makePlayer({TutorialScene::ask, 0});
        m_fixture.clock->advance(Milliseconds(19500 - 1));
        QCOMPARE(player->cursor(), (TutorialCursor{TutorialScene::ask, 10}));
        m_fixture.clock->advance(Milliseconds(1));
        QCOMPARE(player->cursor(), (TutorialCursor{TutorialScene::timetable, 0}));
    }

    // MARK: timetable

    void timetableSteps_data()
    {
        // An empty layout means that no sheet is open. Steps 4 and 5 share the reading layout, and
        // steps -1 and 8 lie outside the scene's 0 to 7.
        QTest::addColumn<int>("step");
        QTest::addColumn<QStringList>("targets");
        QTest::addColumn<QString>("layout");
        QTest::newRow("-1 plain") << -1 << QStringList() << QString();
        QTest::newRow("0 New Event") << 0 << QStringList{u"events.new"_s} << QString();
        QTest::newRow("1 menu") << 1 << QStringList{u"events.menu.row.1"_s} << QString();
        QTest::newRow("2 sources") << 2 << QStringList{u"modal.sheet.source.tile.0"_s} << u"source"_s;
        QTest::newRow("3 photos") << 3 << QStringList{u"modal.sheet.grid.photo.1"_s} << u"grid"_s;
        QTest::newRow("4 reading") << 4 << QStringList() << u"reading"_s;
        QTest::newRow("5 organizing") << 5 << QStringList() << u"reading"_s;
        QTest::newRow("6 review") << 6 << QStringList{u"modal.sheet.review.save"_s} << u"review"_s;
        QTest::newRow("7 saved") << 7 << QStringList() << QString();
        QTest::newRow("8 as 7") << 8 << QStringList() << QString();
    }
    void timetableSteps()
    {
        using namespace tst_tutorial_ask_timetable_detail;
        QFETCH(int, step);
        QFETCH(QStringList, targets);
        QFETCH(QString, layout);
        const TutorialNodes nodes = TutorialTimetableScene::nodes(step);
        QCOMPARE(targetIds(nodes), targets);
        QCOMPARE(hintOwners(nodes), targets);
        QCOMPARE(findTutorialNode(nodes, u"modal.card"_s) != nullptr, !layout.isEmpty());
        for (const QString &each : {u"source"_s, u"grid"_s, u"reading"_s, u"review"_s}) {
            // The prefix ends in a dot, so only nodes within that layout count. The expected
            // layout must have some and the other three none; two layouts at once would mean that
            // the old one was not taken away.
            const bool shown = std::any_of(nodes.begin(), nodes.end(), [&](const TutorialNode &node) {
                return node.id.startsWith(u"modal.sheet.%1."_s.arg(each));
            });
            QVERIFY2(shown == (each == layout), qPrintable(each));
        }
        QCOMPARE(findTutorialNode(nodes, u"events.menu"_s) != nullptr, step == 1);
        QCOMPARE(findTutorialNode(nodes, u"events.class.A101"_s) != nullptr, step >= 7);
        QVERIFY(!findTutorialNode(nodes, u"events.assignment"_s));
        QCOMPARE(at(nodes, u"shell.row.events"_s).fill, themeBrandColor().withOpacity(0.14));
        if (!layout.isEmpty()) {
            QCOMPARE(at(nodes, u"modal.sheet.header.title"_s).text,
                     step == 6 ? u"Review Timetable"_s : u"Add Timetable or Exams"_s);
            // The close button is drawn but does not react, and timetableClicks() clicks it to
            // make sure.
            QVERIFY(!at(nodes, u"modal.sheet.header.close"_s).target);
        }
    }

    void timetableSheet()
    {
        using namespace tst_tutorial_ask_timetable_detail;
        const TutorialNodes sources = TutorialTimetableScene::nodes(2);
        // The card keeps 160 points to the canvas's sides and 35 to its top and bottom, over an 18 % black
        // backdrop that covers the whole window.
        const QRectF card = at(sources, u"modal.card"_s).frame;
        // In a canvas of 720 by 490: 160 + 400 + 160 = 720 across and 35 + 420 + 35 = 490 down.
        QCOMPARE(card, QRectF(160, 35, 400, 420));
        QCOMPARE(card, TutorialTimetableScene::cardRect());
        QCOMPARE(at(sources, u"modal.card"_s).cornerRadius, 26.0);
        QCOMPARE(at(sources, u"modal.card"_s).fill, themeSurfaceColor());
        QCOMPARE(at(sources, u"modal.card"_s).insertion, TutorialNode::Transition::opacity);
        const TutorialNode &dim = at(sources, u"modal.dim"_s);
        QCOMPARE(dim.frame, QRectF(0, 0, 720, 490));
        // 18 % of 255 is 45.9, rounded to 46.
        QCOMPARE(dim.fill.light(), QColor(0, 0, 0, 46));
        QVERIFY(dim.z > at(sources, u"shell.sidebar"_s).z);
        QVERIFY(dim.z > at(sources, u"events.new"_s).z);
        // Only "Photos" reacts, 8 points beyond its tile; "Files" and "Type" are faded.
        const TutorialNode &photos = at(sources, u"modal.sheet.source.tile.0"_s);
        QCOMPARE(photos.targetRect(), photos.frame.adjusted(-8, -8, 8, 8));
        QCOMPARE(photos.opacity, 1.0);
        for (const QString &id : {u"modal.sheet.source.tile.1"_s, u"modal.sheet.source.tile.2.title"_s})
            QCOMPARE(at(sources, id).opacity, 0.6);
        QCOMPARE(at(sources, u"modal.sheet.source.tile.0.title"_s).text, u"Photos"_s);

        // The grid: six cells 96 high in three columns; only the second holds the picture.
        const TutorialNodes grid = TutorialTimetableScene::nodes(3);
        // Cells are numbered row by row: 0, 1 and 2 share a top edge, and 3 starts the second row
        // under 0. One cell of the picture is enough to tell whether a photo holds it;
        // thumbnailFollowsTheRule() looks at all 25.
        for (int index = 0; index < 6; ++index) {
            const QString id = u"modal.sheet.grid.photo.%1"_s.arg(index);
            QCOMPARE(at(grid, id).frame.height(), 96.0);
            QCOMPARE(findTutorialNode(grid, id + u".cell.0.0"_s) != nullptr, index == 1);
        }
        QCOMPARE(at(grid, u"modal.sheet.grid.photo.2"_s).frame.top(), at(grid, u"modal.sheet.grid.photo.0"_s).frame.top());
        QCOMPARE(at(grid, u"modal.sheet.grid.photo.3"_s).frame.left(), at(grid, u"modal.sheet.grid.photo.0"_s).frame.left());

        // From 4 to 5 only the status changes; the picture and the loader stay as they are.
        const TutorialNodes reading = TutorialTimetableScene::nodes(4);
        const TutorialNodes organizing = TutorialTimetableScene::nodes(5);
        // The status has a different node id for each text, so it is left out by prefix; the
        // remaining nodes must be equal, their order included.
        const QStringList status{u"modal.sheet.reading.status."_s};
        QCOMPARE(shape(organizing, status), shape(reading, status));
        QCOMPARE(at(reading, u"modal.sheet.reading.status.reading"_s).text, u"Reading the text…"_s);
        QCOMPARE(at(organizing, u"modal.sheet.reading.status.organizing"_s).text, u"Organizing…"_s);
        QVERIFY(!findTutorialNode(organizing, u"modal.sheet.reading.status.reading"_s));
        QCOMPARE(at(reading, u"modal.sheet.reading.loader"_s).frame.size(), QSizeF(64, 64));
        QCOMPARE(at(reading, u"modal.sheet.reading.picture"_s).frame.size(), QSizeF(120, 130));
    }

    // The five strings are the expected picture, one character for each cell. Each is compared
    // twice: with the colour the scene computes for row and column, and with the fill of the node
    // in the grid. The pattern is not symmetric, so swapped rows and columns would show: row 1,
    // column 0 is orange, while row 0, column 1 is faint.
    void thumbnailFollowsTheRule()
    {
        // B blue, O orange, . faint.
        const QStringList picture{u"B...."_s, u"OBO.O"_s, u"..B.."_s, u"...B."_s, u".O.OB"_s};
        const AdaptiveColor blue = AdaptiveColor::fromValues(0x007AFF, 0x0A84FF).withOpacity(0.55);
        const AdaptiveColor orange = systemOrangeColor().withOpacity(0.55);
        const AdaptiveColor faint = AdaptiveColor::fixed(Qt::black).withOpacity(0.08);
        const TutorialNodes grid = TutorialTimetableScene::nodes(3);
        for (int row = 0; row < 5; ++row) {
            for (int column = 0; column < 5; ++column) {
                const QChar cell = picture.at(row).at(column);
                const AdaptiveColor expected = cell == u'B' ? blue : (cell == u'O' ? orange : faint);
                QCOMPARE(TutorialTimetableScene::thumbnailCellColor(row, column), expected);
                QCOMPARE(findTutorialNode(grid, u"modal.sheet.grid.photo.1.cell.%1.%2"_s.arg(row).arg(column))->fill,
                         expected);
            }
        }
    }

    void timetableReview_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("title");
        QTest::newRow("en") << int(AppLanguage::en) << QStringList{u"Economics 101"_s, u"World History"_s}
                            << u"Review Timetable"_s;
        QTest::newRow("zh") << int(AppLanguage::zhHans) << QStringList{u"经济学 101"_s, u"世界史"_s} << u"核对课表"_s;
    }
    void timetableReview()
    {
        using namespace tst_tutorial_ask_timetable_detail;
        QFETCH(int, language);
        QFETCH(QStringList, names);
        QFETCH(QString, title);
        AppLanguage::applyLive(AppLanguage::Value(language));
        const TutorialNodes nodes = TutorialTimetableScene::nodes(6);
        QCOMPARE(at(nodes, u"modal.sheet.header.title"_s).text, title);
        // The dots have fixed colours that do not come from the theme. A101 is both the last part
        // of the class's id and the room at the end of its detail line.
        const QList<std::pair<QString, QColor>> rows{{u"A101"_s, QColor(0, 122, 255)}, {u"B204"_s, QColor(255, 149, 0)}};
        for (int index = 0; index < 2; ++index) {
            const QString id = u"modal.sheet.review.class.%1"_s.arg(rows.at(index).first);
            QCOMPARE(at(nodes, id + u".name"_s).text, names.at(index));
            QCOMPARE(at(nodes, id + u".dot"_s).fill, AdaptiveColor::fixed(rows.at(index).second));
            if (index == 1)
                QVERIFY(at(nodes, id).frame.top() > at(nodes, u"modal.sheet.review.class.A101"_s).frame.bottom());
        }
        // In Chinese only the start and the end are compared. The days are translated, while the
        // times and the room read the same in both languages.
        const QString detail = at(nodes, u"modal.sheet.review.class.A101.detail"_s).text;
        if (language == int(AppLanguage::en)) {
            QCOMPARE(detail, u"Mon · Wed · 10:00 – 11:30 · A101"_s);
        } else {
            QVERIFY2(detail.startsWith(u"周一 · 周三"_s), qPrintable(detail));
            QVERIFY(detail.endsWith(u" · 10:00 – 11:30 · A101"_s));
        }
        // The save button at the bottom of the card.
        QCOMPARE(at(nodes, u"modal.sheet.review.save"_s).frame.bottom(), TutorialTimetableScene::cardRect().bottom() - 20);
    }

    // The loader must be the same object on both steps: a new one would start from nothing when
    // the status changes. It runs 2000 ms at step 4 and 200 ms at step 5, and is complete at 2200
    // in all.
    void timetableLoaderRunsOn()
    {
        TutorialStage stage;
        stage.showStep(TutorialScene::timetable, 4, TutorialMotion{});
        stage.finishAnimation();
        auto *loader = qobject_cast<TutorialLoader *>(stage.viewOf(u"modal.sheet.reading.loader"_s));
        QVERIFY(loader);
        m_fixture.clock->advance(Milliseconds(2000));
        stage.showStep(TutorialScene::timetable, 5, TutorialMotion{});
        stage.finishAnimation();
        QCOMPARE(stage.viewOf(u"modal.sheet.reading.loader"_s), loader);
        QVERIFY(!loader->finished());
        // It completes 0.2 s into the organising state.
        m_fixture.clock->advance(Milliseconds(200));
        QVERIFY(loader->finished());
    }

    // Step 5 is left out: it has no target and shows the same picture and loader as step 4. Step 7
    // has no target either.
    void timetableClicks()
    {
        clickWalk(TutorialScene::timetable,
                  {{0, u"events.new"_s, {u"events.calendar"_s, u"shell.row.events"_s}},
                   {1, u"events.menu.row.1"_s, {u"events.menu.row.0"_s, u"events.menu.row.2"_s}},
                   {2, u"modal.sheet.source.tile.0"_s,
                    {u"modal.sheet.source.tile.1"_s, u"modal.sheet.source.tile.2"_s, u"modal.sheet.header.close"_s}},
                   {3, u"modal.sheet.grid.photo.1"_s, {u"modal.sheet.grid.photo.0"_s, u"modal.sheet.grid.photo.4"_s}},
                   {4, QString(), {u"modal.sheet.reading.loader"_s}},
                   {6, u"modal.sheet.review.save"_s, {u"modal.sheet.review.class.A101"_s}}});
    }

    // Steps 0 to 7 last 14200 ms together, after which the player goes on to the first step of the
    // record scene.
    void timetablePlaysThrough()
    {
        auto player = m_fixture.makePlayer({TutorialScene::timetable, 0});
        m_fixture.clock->advance(Milliseconds(14200 - 1));
        QCOMPARE(player->cursor(), (TutorialCursor{TutorialScene::timetable, 7}));
        m_fixture.clock->advance(Milliseconds(1));
        QCOMPARE(player->cursor(), (TutorialCursor{TutorialScene::record, 0}));
    }

    // MARK: pictures

    void pictures_data() { tutorial_test::addLookLanguageAndThemeRows(u"Titanium"_s); }
    // Saves one picture for each step of both scenes in each row's look, language and theme; no
    // picture is compared, only read back.
    void pictures()
    {
        const tutorial_test::RowLookAndTheme look;
        const QString suffix = look.fullSuffix();
        TutorialStage stage;
        stage.resize(int(TutorialStage::kWidth), int(TutorialStage::kHeight));
        stage.show();
        QVERIFY(QTest::qWaitForWindowExposed(&stage));
        const QList<std::pair<TutorialScene, QString>> scenes{{TutorialScene::ask, u"ask"_s},
                                                              {TutorialScene::timetable, u"timetable"_s}};
        for (const auto &[scene, name] : scenes) {
            // The list has one entry for each step, so its size is the number of steps; the entry
            // itself goes into the file name in place of the step's index.
            const QList<int> beats = TutorialScenes::beats(scene);
            for (qsizetype step = 0; step < beats.size(); ++step) {
                stage.showStep(scene, int(step), TutorialMotion{});
                stage.finishAnimation();
                // The typing, the reply, the loader and the hints a moment into their runs.
                m_fixture.clock->advance(Milliseconds(800));
                // Advancing the manual clock does not run the event loop; this gives it 50 ms of
                // real time for updates that wait there.
                QTest::qWait(50);
                const QString path = test::saveWidgetPng(
                    &stage, u"tutorial-%1-%2-%3"_s.arg(name).arg(beats.at(step)).arg(suffix));
                QVERIFY(QImage(path).width() > 0);
            }
        }
    }
};

PELKO_TEST(TutorialAskTimetableTest)

} // namespace pelko

#include "tst_tutorial_ask_timetable.moc"
