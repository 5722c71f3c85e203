/*
 * Checks the tutorial's review scene at three levels: the plain node lists it builds for a beat, a
 * stage that turns those nodes into widgets, and a player that moves through steps on clicks or
 * clock time. Beats and steps are different numbers: a beat names a state of the scene, while a
 * step is an index into its list of beats, so step 1 shows beat 2 and step 8 shows beat 9. The
 * tests share the language, theme and motion singletons, which are set to known values before each
 * test or data row. The last test saves pictures of the stage for each look.
 */
#include "core/app_language.h"
#include "core/clock.h"
#include "onboarding/onboarding_state.h"
#include "platform/reduce_motion.h"
#include "support/test_registry.h"
#include "support/widget_snapshot.h"
#include "ui/kit/theme_colors.h"
#include "ui/kit/theme_store.h"
#include "ui/live/live_segmented.h"
#include "ui/onboarding/onboarding_tutorial.h"
#include "ui/onboarding/tutorial_review_scene.h"
#include "ui/onboarding/tutorial_scene_checks.h"
#include "ui/onboarding/tutorial_stage.h"

#include <QLabel>
#include <QTest>
#include <QTransform>

using namespace Qt::StringLiterals;

namespace pelko {

namespace tst_tutorial_review_scene_detail {

using tutorial_test::targetIds;

// Every node under `prefix` with its frame, text and opacity, hints left out.
QStringList pageShape(const TutorialNodes &nodes, const QString &prefix)
{
    // One line per node in list order, so a moved, renamed, faded or reordered node makes two
    // shapes differ. A node "review.new" at 10,20 sized 30 by 40 with text "New" and full opacity
    // gives "review.new 10,20 30x40 New 1". The target flag and z are not part of the shape.
    QStringList result;
    for (const TutorialNode &node : nodes) {
        // The hint comes and goes with the target, so it would make beat 2 differ from the later
        // beats although the page itself is the same.
        if (!node.id.startsWith(prefix) || node.id.endsWith(u".hint"_s))
            continue;
        result.append(u"%1 %2,%3 %4x%5 %6 %7"_s.arg(node.id).arg(node.frame.x()).arg(node.frame.y())
                          .arg(node.frame.width()).arg(node.frame.height()).arg(node.text).arg(node.opacity));
    }
    return result;
}

// A missing node gives an empty string, so a comparison with an expected text fails instead of
// dereferencing null. The text is returned by value, which lets callers pass a temporary node
// list.
QString textOf(const TutorialNodes &nodes, const QString &id)
{
    const TutorialNode *node = findTutorialNode(nodes, id);
    return node ? node->text : QString();
}

// Gives the first match in list order, or null if there is none. The pointer leads into the
// caller's list, so that list must outlive it.
const TutorialNode *startingWith(const TutorialNodes &nodes, const QString &prefix)
{
    for (const TutorialNode &node : nodes) {
        if (node.id.startsWith(prefix))
            return &node;
    }
    return nullptr;
}

} // namespace tst_tutorial_review_scene_detail

// Qt Test runs each private slot as a test, with init() before and cleanup() after each one and
// each data row. A slot whose name ends in _data supplies the rows for the slot named before the
// suffix.
class TutorialReviewSceneTest : public QObject
{
    Q_OBJECT
private:
    // Supplies the player, the tutorial state, the clicks and a clock that the tests advance by
    // hand. It is usable only between start() in init() and stop() in cleanup().
    tutorial_test::TutorialPlayerFixture m_fixture;

private Q_SLOTS:
    void init()
    {
        // The expected texts below are the English ones and the colours are compared with the
        // default theme, so both are set here and do not depend on what ran earlier.
        m_fixture.start();
        ReduceMotion::shared().setOn(false);
        AppLanguage::applyLive(AppLanguage::en);
        ThemeStore::shared().resetToDefault();
    }
    void cleanup()
    {
        // Runs after a failed test too, so the Chinese text and the other theme from
        // languageAndThemeRebuild() do not leak into the next test.
        m_fixture.stop();
        AppLanguage::resetForTesting();
        ThemeStore::shared().resetToDefault();
    }

    void targetsByBeat_data()
    {
        // An empty list means that the beat has nothing to click. The rows also hold beats that a
        // click does not lead to: beat 1 is a valid argument for nodes(), yet step 1 of the player
        // is already beat 2.
        QTest::addColumn<int>("beat");
        QTest::addColumn<QStringList>("targets");
        QTest::newRow("-2 dimmed home") << -2 << QStringList();
        QTest::newRow("0 Review row") << 0 << QStringList{u"shell.row.review"_s};
        QTest::newRow("1 unplayed") << 1 << QStringList();
        QTest::newRow("2 New Review Set") << 2 << QStringList{u"review.new"_s};
        QTest::newRow("3 first lecture") << 3 << QStringList{u"modal.sheet.picking.lecture.0"_s};
        QTest::newRow("4 make") << 4 << QStringList{u"modal.sheet.picking.make"_s};
        QTest::newRow("5 generating") << 5 << QStringList();
        QTest::newRow("6 start") << 6 << QStringList{u"modal.sheet.ready.start"_s};
        QTest::newRow("7 card") << 7 << QStringList{u"modal.study.tab.0.front"_s};
        QTest::newRow("8 turned") << 8 << QStringList();
        QTest::newRow("9 right option") << 9 << QStringList{u"modal.study.tab.1.option.B.The price goes up"_s};
        QTest::newRow("10 answered") << 10 << QStringList();
        QTest::newRow("11 practice") << 11 << QStringList();
        QTest::newRow("12 cram") << 12 << QStringList();
        QTest::newRow("13 cram") << 13 << QStringList();
    }
    void targetsByBeat()
    {
        using namespace tst_tutorial_review_scene_detail;
        QFETCH(int, beat);
        QFETCH(QStringList, targets);
        const TutorialNodes nodes = TutorialReviewScene::nodes(beat);
        // Compares whole lists, so an extra target fails as surely as a missing one.
        QCOMPARE(targetIds(nodes), targets);
        // Every target carries its hint, and nothing else does.
        QCOMPARE(tutorial_test::hintOwners(nodes), targets);
        // Below 2 the home page lies dimmed in the shell; from 2 the Review page.
        const TutorialNode *home = startingWith(nodes, u"home."_s);
        // Checks both directions at once: the home page has to be there below beat 2 and has to be
        // gone from beat 2 on.
        QCOMPARE(home != nullptr, beat < 2);
        if (home)
            QVERIFY(home->opacity <= 0.5);
        // The sheet opens at beat 3, and the last tab's nodes exist only from beat 12, so no
        // screen is built ahead of its beat.
        QCOMPARE(startingWith(nodes, u"modal."_s) != nullptr, beat >= 3);
        QCOMPARE(startingWith(nodes, u"modal.study.tab.3."_s) != nullptr, beat >= 12);
    }

    void sheetOverAnUnchangedPage()
    {
        using namespace tst_tutorial_review_scene_detail;
        // Beat 2 is the reference because it is the first beat with the Review page and the last
        // one without the sheet.
        const QStringList page = pageShape(TutorialReviewScene::nodes(2), u"review."_s);
        // Centred in the 720 by 490 window: (720 - 400) / 2 = 160 and (490 - 450) / 2 = 20. The
        // bottom edge is at 20 + 450 = 470, so the button checked at the end has to finish at 450.
        const QRectF card(160, 20, 400, 450);
        QCOMPARE(TutorialReviewScene::cardRect(), card);
        for (int beat = 3; beat <= 13; ++beat) {
            const TutorialNodes nodes = TutorialReviewScene::nodes(beat);
            QCOMPARE(pageShape(nodes, u"review."_s), page);
            // Under the sheet the button keeps its look but is no longer a target; otherwise two
            // places could react at once.
            QVERIFY(!findTutorialNode(nodes, u"review.new.hint"_s));
            QVERIFY(!findTutorialNode(nodes, u"review.new"_s)->target);
            // Card and dimming over the whole window, the sidebar included.
            QCOMPARE(findTutorialNode(nodes, u"modal.card"_s)->frame, card);
            QCOMPARE(findTutorialNode(nodes, u"modal.dim"_s)->frame, QRectF(0, 0, 720, 490));
            QVERIFY(findTutorialNode(nodes, u"modal.dim"_s)->z > findTutorialNode(nodes, u"shell.sidebar"_s)->z);
        }

        // Beat 4 restyles the first lecture in place and relabels the button; the second row stays faded.
        const TutorialNodes picking = TutorialReviewScene::nodes(3);
        const TutorialNodes picked = TutorialReviewScene::nodes(4);
        const QString row = u"modal.sheet.picking.lecture.0"_s;
        QCOMPARE(findTutorialNode(picked, row)->frame, findTutorialNode(picking, row)->frame);
        // The empty and the ticked box are separate nodes, told apart by the end of their id, so
        // finding the id is enough to know the state.
        QVERIFY(findTutorialNode(picking, row + u".check.off"_s));
        QVERIFY(findTutorialNode(picked, row + u".check.on"_s));
        QVERIFY(findTutorialNode(picked, row + u".tint"_s)->fill != findTutorialNode(picking, row + u".tint"_s)->fill);
        for (const TutorialNodes *nodes : {&picking, &picked}) {
            QCOMPARE(findTutorialNode(*nodes, u"modal.sheet.picking.lecture.1"_s)->opacity, 0.45);
            QVERIFY(findTutorialNode(*nodes, u"modal.sheet.picking.lecture.1.check.off"_s));
        }
        QCOMPARE(textOf(picking, u"modal.sheet.picking.make.text"_s), u"Pick Lectures First"_s);
        QCOMPARE(textOf(picked, u"modal.sheet.picking.make.text"_s), u"Make Review"_s);
        // The button is drawn with the brand colour at 0.4 opacity while no lecture is picked, and
        // at full strength once one is.
        QCOMPARE(findTutorialNode(picking, u"modal.sheet.picking.make"_s)->fill,
                 themeBrandColor().withOpacity(0.4));
        QCOMPARE(findTutorialNode(picked, u"modal.sheet.picking.make"_s)->fill, themeBrandColor());
        // The button sits at the bottom of the card.
        QCOMPARE(findTutorialNode(picked, u"modal.sheet.picking.make"_s)->frame.bottom(), card.bottom() - 20);
    }

    void studyPaneSteps()
    {
        using namespace tst_tutorial_review_scene_detail;
        // The tabs start at steps 7, 9, 11 and 12. Values outside the range go to the nearest end,
        // so -1 gives tab 0 and 40 gives tab 3. The numbers passed to studyTab() and studyPane()
        // are beats, not indexes into the list of beats.
        const QList<std::pair<int, int>> tabs{{-1, 0}, {5, 0}, {7, 0}, {8, 0}, {9, 1}, {10, 1}, {11, 2}, {12, 3}, {40, 3}};
        for (const auto &[step, tab] : tabs)
            QCOMPARE(TutorialReviewScene::studyTab(step), tab);

        // A step below 7 gives the unturned card without a target.
        const TutorialNodes early = TutorialReviewScene::studyPane(5);
        QVERIFY(targetIds(early).isEmpty());
        QCOMPARE(findTutorialNode(early, u"tab.0.front"_s)->turn, 0.0);
        QCOMPARE(findTutorialNode(early, u"tab.0.front"_s)->opacity, 1.0);

        // The turn: the question face goes to 180° and fades, the answer face from 180° to 360° and shows; both
        // about the card's centre, so they turn as one.
        const TutorialNodes turned = TutorialReviewScene::studyPane(8);
        // The three nodes have different frames, so each has to name the centre of the card
        // explicitly. Turning about their own centres would pull the text away from its face.
        for (const QString &id : {u"tab.0.front"_s, u"tab.0.front.text"_s, u"tab.0.back.label"_s}) {
            const TutorialNode *node = findTutorialNode(turned, id);
            QVERIFY2(node, qPrintable(id));
            QCOMPARE(node->turnCentre, std::optional<QPointF>(findTutorialNode(turned, u"tab.0.front"_s)->frame.center()));
        }
        // Both faces go through 180° in the same direction, half a turn apart. The answer ends at
        // 360° and not at 0°, which would send it backwards; at 360° it reads the right way round,
        // while at 180° a face is mirrored.
        QCOMPARE(findTutorialNode(turned, u"tab.0.front"_s)->turn, 180.0);
        QCOMPARE(findTutorialNode(turned, u"tab.0.front"_s)->opacity, 0.0);
        QCOMPARE(findTutorialNode(early, u"tab.0.back.text"_s)->turn, 180.0);
        QCOMPARE(findTutorialNode(turned, u"tab.0.back.text"_s)->turn, 360.0);
        QCOMPARE(findTutorialNode(turned, u"tab.0.back.text"_s)->text, u"The price goes up"_s);

        // A change of tab pushes the old screen out to the left and the new one in from the right.
        for (const TutorialNode &node : turned) {
            if (node.id.startsWith(u"tab.0."_s))
                QCOMPARE(node.removal, TutorialNode::Transition::push);
        }
        const TutorialNodes quiz = TutorialReviewScene::studyPane(9);
        QCOMPARE(findTutorialNode(quiz, u"tab.1.question"_s)->insertion, TutorialNode::Transition::push);
        QCOMPARE(textOf(quiz, u"tab.1.badge.text"_s), u"Question 1"_s);
        // The box with the verdict exists only after the answer, so it can rise in as a new node
        // while the option rows stay where they are.
        QVERIFY(!findTutorialNode(quiz, u"tab.1.box"_s));
        const TutorialNodes answered = TutorialReviewScene::studyPane(10);
        QCOMPARE(findTutorialNode(answered, u"tab.1.box"_s)->insertion, TutorialNode::Transition::rise);
        QCOMPARE(textOf(answered, u"tab.1.box.label"_s), u"Correct"_s);
        // The rows stay across the answer and change state in place.
        QCOMPARE(findTutorialNode(answered, u"tab.1.option.A.The price goes down"_s)->frame,
                 findTutorialNode(quiz, u"tab.1.option.A.The price goes down"_s)->frame);

        const TutorialNodes cram = TutorialReviewScene::studyPane(13);
        QCOMPARE(textOf(cram, u"tab.3.header"_s), u"Must Know"_s);
        QCOMPARE(textOf(cram, u"tab.3.point.0.tag"_s), u"Exam focus"_s);
        // Only the first point has a tag; the second has to come without one.
        QVERIFY(!findTutorialNode(cram, u"tab.3.point.1.tag"_s));
        QCOMPARE(textOf(cram, u"tab.3.point.1.text"_s), u"When demand rises, prices tend to go up"_s);
    }

    void turnTransformForeshortens()
    {
        const QRectF card(0, 0, 360, 300);
        // 360 / 0.45 = 800, the viewing distance for a card 360 wide. The centre is (180, 150), so
        // edge-on both corners land at x = 180, and at 180° the left corner moves from x = 0 to x
        // = 360.
        const qreal distance = 360 / 0.45;
        const QPointF centre = card.center();
        // Edge-on half way, mirrored at 180°, itself again at 360°.
        const QTransform edgeOn = tutorialTurnTransform(90, centre, distance);
        // Rounded to whole units because the cosine of 90° does not come out as exactly zero in
        // floating point.
        QCOMPARE(qRound(edgeOn.map(card.topLeft()).x()), qRound(centre.x()));
        QCOMPARE(qRound(edgeOn.map(card.bottomRight()).x()), qRound(centre.x()));
        const QTransform mirrored = tutorialTurnTransform(180, centre, distance);
        QCOMPARE(qRound(mirrored.map(card.topLeft()).x()), qRound(card.right()));
        QVERIFY(tutorialTurnTransform(360, centre, distance).map(card.topLeft()).x() < 1e-6 + card.left());
        // Part way, one edge comes nearer and grows while the other recedes and shrinks.
        const QTransform turning = tutorialTurnTransform(45, centre, distance);
        // The height of each vertical edge after the turn, 300 before it. A plain perspective from
        // 800 away would give about 357 and 259 at 45°. The checks use only the difference, the
        // maximum and the minimum, so they do not depend on which edge comes nearer.
        const qreal leftHeight = turning.map(card.bottomLeft()).y() - turning.map(card.topLeft()).y();
        const qreal rightHeight = turning.map(card.bottomRight()).y() - turning.map(card.topRight()).y();
        QVERIFY(qAbs(leftHeight - rightHeight) > 20);
        QVERIFY(qMax(leftHeight, rightHeight) > card.height());
        QVERIFY(qMin(leftHeight, rightHeight) < card.height());
    }

    void tabStripFallsBack()
    {
        const QStringList labels = TutorialReviewScene::studyTabLabels();
        // The widths are measured and not written as numbers, since they depend on the font. The
        // first two variants use a padding of 12 and of 7 at full label scale.
        const int first = LiveSegmented(labels, 12, 1).naturalWidth();
        const int second = LiveSegmented(labels, 7, 1).naturalWidth();
        // The cases below need this: with whole-number widths it ensures that first - 1 is still
        // at least second, so that width belongs to variant 1.
        QVERIFY(second < first);
        // Each limit is tried at the exact width, which still fits, and one less, which falls to
        // the next variant.
        const QList<std::pair<qreal, int>> cases{{1000, 0}, {first, 0}, {first - 1, 1}, {second, 1}, {second - 1, 2},
                                                 {40, 2}};
        for (const auto &[width, index] : cases)
            QCOMPARE(TutorialReviewScene::studyTabStripVariant(labels, width).index, index);
        const TutorialReviewScene::TabStripVariant last = TutorialReviewScene::studyTabStripVariant(labels, 40);
        QCOMPARE(last.hPad, 5.0);
        // Built with the variant's own padding and scale limit, so the test covers the values the
        // scene hands out together with the control that uses them. At 40 wide the labels have to
        // come out at 0.6 of their size.
        LiveSegmented narrow(labels, last.hPad, last.minScale);
        narrow.resize(40, LiveSegmented::kHeight);
        QCOMPARE(narrow.labelScale(), 0.6);
    }

    void languageAndThemeRebuild()
    {
        using namespace tst_tutorial_review_scene_detail;
        // Reads the label's markup and not its plain text, because the struck-out words can only
        // be recognised by their style. A missing view or one that is no QLabel gives an empty
        // string, and the check fails without a crash.
        const auto htmlOf = [](TutorialStage &stage) {
            auto *label = qobject_cast<QLabel *>(stage.viewOf(u"modal.study.tab.2.answer.text"_s));
            return label ? label->text() : QString();
        };
        TutorialStage stage;
        // Step 10 is beat 11, the practice tab, whose answer is the label read above.
        stage.showStep(TutorialScene::review, 10, TutorialMotion{});
        stage.finishAnimation();
        QVERIFY(htmlOf(stage).contains(u"because supply drops"_s));
        QVERIFY(htmlOf(stage).contains(u"line-through"_s));
        QCOMPARE(textOf(TutorialReviewScene::studyPane(9), u"tab.1.badge.text"_s), u"Question 1"_s);

        AppLanguage::applyLive(AppLanguage::zhHans);
        // The stage is told to build its views again, whereas studyPane() and studyTabLabels() are
        // called afresh below and give the new language directly.
        stage.rebuild();
        QVERIFY(htmlOf(stage).contains(u"价格会上涨"_s));
        QVERIFY(htmlOf(stage).contains(u"，因为供给变少了"_s));
        QCOMPARE(textOf(TutorialReviewScene::studyPane(9), u"tab.1.badge.text"_s), u"第 1 题"_s);
        QCOMPARE(textOf(TutorialReviewScene::studyPane(7), u"title"_s), u"第 3 课：供给与需求"_s);
        QCOMPARE(TutorialReviewScene::studyTabLabels(), (QStringList{u"卡片"_s, u"小测验"_s, u"自测"_s, u"考前速览"_s}));

        // A theme recolours brand, on-brand and panel colours; the platform's green, orange and white stay.
        const auto colours = [] {
            // The node lists stay in variables while their colours are copied out. The order of
            // the result matters: entries 0 to 3 are those a theme changes, entries 4 to 6 those
            // it leaves alone, and the two loops below split the list at 4.
            const TutorialNodes answered = TutorialReviewScene::studyPane(10);
            const TutorialNodes card = TutorialReviewScene::studyPane(7);
            const TutorialNodes cram = TutorialReviewScene::studyPane(12);
            return QList<AdaptiveColor>{findTutorialNode(card, u"tab.0.front"_s)->stroke,
                                        findTutorialNode(card, u"tab.0.front"_s)->fill,
                                        findTutorialNode(card, u"tab.0.back.text"_s)->textColor,
                                        findTutorialNode(cram, u"tab.3.point.1.dot"_s)->fill,
                                        findTutorialNode(answered, u"tab.1.box"_s)->stroke,
                                        findTutorialNode(cram, u"tab.3.point.0.dot"_s)->fill,
                                        findTutorialNode(card, u"tab.0.back"_s)->stroke};
        };
        const QList<AdaptiveColor> before = colours();
        ThemeStore::shared().applyRemote(u"ObsidianGold"_s, Date::now());
        const QList<AdaptiveColor> after = colours();
        for (int index = 0; index < 4; ++index)
            QVERIFY2(before.at(index) != after.at(index), qPrintable(QString::number(index)));
        for (int index = 4; index < before.size(); ++index)
            QCOMPARE(after.at(index), before.at(index));
    }

    void clicksOnTheStage()
    {
        auto player = m_fixture.makePlayer({TutorialScene::review, 0});
        QVERIFY(QTest::qWaitForWindowExposed(player.get()));
        // A new player runs by itself, so it is paused here and only the clicks can change the
        // step.
        player->togglePause();
        // The target of each beat, and the step that shows the beat.
        const QList<std::pair<int, QString>> walk{{0, u"0/shell.row.review"_s},
                                                  {1, u"0/review.new"_s},
                                                  {2, u"0/modal.sheet.picking.lecture.0"_s},
                                                  {3, u"0/modal.sheet.picking.make"_s}};
        // Empty in the first round, which skips the check of an earlier target.
        QRectF previous;
        for (const auto &[step, id] : walk) {
            // Ends the transition so that the nodes are at rest and their frames are where the
            // clicks have to go.
            player->stage()->finishAnimation();
            QCOMPARE(player->cursor(), (TutorialCursor{TutorialScene::review, step}));
            const TutorialNode *node = findTutorialNode(player->stage()->nodes(), id);
            QVERIFY2(node, qPrintable(id));
            // A copy, because the click that moves on can replace the nodes, and the frame is
            // needed again in the next round.
            const QRectF frame = node->frame;
            // The last beat's target does nothing now (unless it lies under this one).
            if (!previous.isEmpty() && !frame.adjusted(-8, -8, 8, 8).contains(previous.center())) {
                m_fixture.click(*player, previous.center());
                QCOMPARE(player->cursor().step, step);
            }
            // A target reacts up to 8 points outside its frame. A click 12 below it is too far and
            // changes nothing; one 7 to the left and 7 above still counts and moves on one step.
            m_fixture.click(*player, QPointF(frame.center().x(), frame.bottom() + 12));
            QCOMPARE(player->cursor().step, step);
            m_fixture.click(*player, QPointF(frame.left() - 7, frame.top() - 7));
            QCOMPARE(player->cursor().step, step + 1);
            previous = frame;
        }
        // Generating: nothing reacts.
        player->stage()->finishAnimation();
        m_fixture.click(*player, TutorialReviewScene::cardRect().center());
        QCOMPARE(player->cursor().step, 4);

        // The quiz: the first option runs its empty action and does not advance; 8 points beyond the second does.
        m_fixture.state->setTutorial({TutorialScene::review, 8});
        // Step 8 is beat 9. The macro polls until the player has followed the change of state, so
        // it need not happen at once.
        QTRY_COMPARE(player->stage()->beat(), 9);
        player->stage()->finishAnimation();
        const TutorialNode *first = findTutorialNode(player->stage()->nodes(), u"0/modal.study.tab.1.option.A.The price goes down"_s);
        const TutorialNode *second = findTutorialNode(player->stage()->nodes(), u"0/modal.study.tab.1.option.B.The price goes up"_s);
        QVERIFY(first && second);
        // Copied before the clicks for the same reason as above; it is used again after the beat
        // has changed.
        const QRectF secondFrame = second->frame;
        m_fixture.click(*player, first->frame.center());
        QCOMPARE(player->stage()->beat(), 9);
        m_fixture.click(*player, QPointF(secondFrame.right() + 7, secondFrame.center().y()));
        QCOMPARE(player->stage()->beat(), 10);
        player->stage()->finishAnimation();
        // The same option that moved the tutorial on from beat 9 is no longer a target once the
        // question is answered.
        m_fixture.click(*player, secondFrame.center());
        QCOMPARE(player->stage()->beat(), 10);
    }

    void playsIntoTheAskScene()
    {
        auto player = m_fixture.makePlayer({TutorialScene::review, 0});
        // The whole scene lasts 20800 ms. One millisecond earlier it is still showing, and the
        // next one starts the following scene at step 0. The fixture's clock is advanced, so
        // nothing waits in real time.
        m_fixture.clock->advance(Milliseconds(20800 - 1));
        QCOMPARE(player->cursor().scene, TutorialScene::review);
        m_fixture.clock->advance(Milliseconds(1));
        QCOMPARE(player->cursor(), (TutorialCursor{TutorialScene::ask, 0}));
    }

    void pictures_data() { tutorial_test::addLookLanguageAndThemeRows(u"ObsidianGold"_s); }
    void pictures()
    {
        const tutorial_test::RowLookAndTheme look;
        // Goes into each file name so that the pictures of different rows can be told apart.
        const QString suffix = look.fullSuffix();
        TutorialStage stage;
        stage.resize(int(TutorialStage::kWidth), int(TutorialStage::kHeight));
        stage.show();
        QVERIFY(QTest::qWaitForWindowExposed(&stage));
        const auto save = [&](const QString &name) {
            // Lets the tab strip's own pill settle.
            QTest::qWait(300);
            // The file is read back because a picture that was not written or cannot be decoded
            // loads as a null image of width 0.
            const QString path = test::saveWidgetPng(&stage, u"tutorial-review-%1-%2"_s.arg(name, suffix));
            QVERIFY(QImage(path).width() > 0);
        };
        for (int beat : {0, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}) {
            // showStep() takes a step, so the beat is looked up in the scene's list: beat 2
            // becomes step 1 and beat 9 becomes step 8.
            stage.showStep(TutorialScene::review, TutorialScenes::beats(TutorialScene::review).indexOf(beat),
                           TutorialMotion{});
            stage.finishAnimation();
            // The loader a moment into its run.
            m_fixture.clock->advance(Milliseconds(800));
            save(QString::number(beat));
        }
        // Half way through the card's turn and through the slide from the card to the quiz.
        const QList<std::pair<int, QString>> halfway{{7, u"turn"_s}, {8, u"slide"_s}};
        // Beat 7 to 8 is the turn of the card, and beat 8 to 9 the change from the card to the
        // quiz. The first step is shown at rest, then the next one starts with a motion of one
        // second.
        for (const auto &[beat, name] : halfway) {
            const int step = TutorialScenes::beats(TutorialScene::review).indexOf(beat);
            stage.showStep(TutorialScene::review, step, TutorialMotion{});
            stage.finishAnimation();
            stage.showStep(TutorialScene::review, step + 1, TutorialMotion::easeInOut(Milliseconds(1000)));
            // The stage animates in real time; about half of the second has passed when the picture is taken.
            QTest::qWait(200);
            save(name);
            // Ends the motion so that the next one starts from a stage at rest.
            stage.finishAnimation();
        }
    }
};

// Registers the class with the test runner. The .moc include at the end is needed because a class
// with Q_OBJECT is defined in a .cpp file.
PELKO_TEST(TutorialReviewSceneTest)

} // namespace pelko

#include "tst_tutorial_review_scene.moc"
