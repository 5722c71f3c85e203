/*
 * Drives the onboarding tutorial player on a clock moved by hand and checks its cursor, buttons,
 * pause control, stage, pager and sizes. A test builds its player through makePlayer, which puts
 * the starting cursor into OnboardingState, then moves time with advance or presses a button and
 * reads the cursor or the widgets. The back, finish and try callbacks only count, so a test can
 * tell leaving the tutorial from moving inside it. init installs the manual clock before the state
 * and player exist, and players are locals of the tests, so they are gone before cleanup drops the
 * state they refer to.
 */
#include "core/app_language.h"
#include "core/clock.h"
#include "onboarding/onboarding_state.h"
#include "platform/reduce_motion.h"
#include "support/animation_stepper.h"
#include "support/test_registry.h"
#include "support/widget_snapshot.h"
#include "ui/kit/spring.h"
#include "ui/kit/styled_button.h"
#include "ui/onboarding/onboarding_tutorial.h"
#include "ui/onboarding/tutorial_primitives.h"
#include "ui/onboarding/tutorial_stage.h"

#include <QCoreApplication>
#include <QGraphicsView>
#include <QLabel>
#include <QTest>

using namespace Qt::StringLiterals;

namespace pelko {

namespace tst_onboarding_tutorial_detail {

// A scene whose every beat has one target, a button-like panel, with the standard hint over it.
TutorialNodes targetScene(TutorialScene, int beat)
{
    // The tap test depends on this frame: grown by 8 on each side it is (292, 192, 136, 56), and
    // its centre is (360, 220). Change the frame and that test's numbers must change too.
    TutorialNode button;
    button.id = u"button"_s;
    button.frame = QRectF(300, 200, 120, 40);
    button.shape = TutorialNode::Shape::rect;
    button.cornerRadius = 12;
    button.fill = AdaptiveColor::fixed(Qt::gray);
    button.target = true;
    button.text = QString::number(beat);
    TutorialNodes nodes{button};
    // The hint gets the button's own frame and comes after it in the list, so its dot covers the
    // target and a click there has to pass through it. The dereference relies on tutorialTapHint
    // yielding a node for these arguments.
    nodes.append(*tutorialTapHint(true, u"hint"_s, button.frame));
    return nodes;
}

} // namespace tst_onboarding_tutorial_detail

// QtTest calls init and cleanup around each data row as well as each plain test, so rows share no
// clock, state or counts although one object serves them all.
class OnboardingTutorialTest : public QObject
{
    Q_OBJECT
private:
    // Shared with Clock, which hands the same instance to the code under test; advancing it here
    // is what makes a step's time run out.
    std::shared_ptr<ManualClock> m_clock;
    // Owned here and passed to the player by reference, so it has to outlive the player.
    std::unique_ptr<OnboardingState> m_state;
    // These three count callback calls since init; a test compares them with an exact number, so a
    // second call fails as surely as a missing one.
    int m_backs = 0;
    int m_finishes = 0;
    int m_tries = 0;

    // Gives back an active player that has not been shown. Tests that click with the mouse or step
    // animations show it themselves; the others work on the hidden widget.
    std::unique_ptr<OnboardingTutorial> makePlayer(TutorialCursor cursor = {}, bool reduceMotion = false,
                                                   bool compact = false)
    {
        // The cursor goes in before the player is built, so the player starts on that step and no
        // move is seen by a test that connects to tutorialChanged afterwards.
        m_state->setTutorial(cursor);
        auto player = std::make_unique<OnboardingTutorial>(
            compact, *m_state, [this] { ++m_backs; }, [this] { ++m_finishes; }, [this] { ++m_tries; });
        player->setReduceMotion(reduceMotion);
        // The step clock runs only while the scene is active. Without this call the timing tests
        // would wait on a clock that never starts.
        player->setSceneActive(true);
        player->resize(compact ? 420 : 760, 760);
        return player;
    }
    // Moves the manual clock only; no real time passes, so a minute of play costs nothing and a
    // limit can be tested to the millisecond.
    void advance(int ms) { m_clock->advance(Milliseconds(ms)); }

private Q_SLOTS:
    void init()
    {
        m_clock = std::make_shared<ManualClock>();
        // The clock is shared before the state is built, so nothing made for the test can pick up
        // the real one.
        Clock::setShared(m_clock);
        m_state = std::make_unique<OnboardingState>(QStringList());
        m_backs = m_finishes = m_tries = 0;
        ReduceMotion::shared().setOn(false);
    }
    void cleanup()
    {
        // The state goes first, while the manual clock is still installed.
        m_state.reset();
        Clock::setShared(nullptr);
        // Some tests switch the language live; this keeps their choice from reaching the next
        // test.
        AppLanguage::resetForTesting();
    }

    // With nobody touching it, the player goes through the scenes by time alone. The advances add
    // up to points on one time line: 1500 ms ends the first step, 20800 ms the review scene, and
    // 77300 ms brings the last step of all.
    void leftAlonePlaysEverySceneAndHoldsTheLastStep()
    {
        auto player = makePlayer();
        // One millisecond short of the limit, then exactly on it, so a step that ends early or
        // late by 1 ms is caught. The same pair of advances is used throughout these tests.
        advance(1499);
        QCOMPARE(player->cursor(), (TutorialCursor{TutorialScene::review, 0}));
        advance(1);
        QCOMPARE(player->cursor(), (TutorialCursor{TutorialScene::review, 1}));
        advance(20800 - 1500);
        QCOMPARE(player->cursor(), (TutorialCursor{TutorialScene::ask, 0}));
        // Stops at 77299 ms: 20800 have already been spent, and 1 is held back for the next
        // advance.
        advance(77300 - 20800 - 1);
        QCOMPARE(player->cursor(), (TutorialCursor{TutorialScene::finish, 4}));
        advance(1);
        QCOMPARE(player->cursor(), (TutorialCursor{TutorialScene::finish, 5}));
        // The last step has no timer behind it. The minute that follows shows that time neither
        // wraps to the start nor reports the tutorial as finished; that takes a press on continue.
        QVERIFY(!player->isClockPending());
        advance(60000);
        QCOMPARE(player->cursor(), (TutorialCursor{TutorialScene::finish, 5}));
        QCOMPARE(m_finishes, 0);
        // The pause button still toggles.
        player->togglePause();
        QVERIFY(player->isPaused());
    }

    // Pausing throws away the time already spent on a step. Step 3 of ask lasts 1900 ms: 1000 pass
    // before the pause, yet after resuming the step still needs all 1900. Had the first part
    // counted, it would have moved after 900.
    void pausedClockHoldsAndResumesWithTheFullTime()
    {
        auto player = makePlayer({TutorialScene::ask, 3});
        advance(1000);
        player->togglePause();
        QVERIFY(!player->clockKey().running);
        advance(10000);
        QCOMPARE(player->cursor(), (TutorialCursor{TutorialScene::ask, 3}));
        player->togglePause();
        advance(1899);
        QCOMPARE(player->cursor(), (TutorialCursor{TutorialScene::ask, 3}));
        advance(1);
        QCOMPARE(player->cursor(), (TutorialCursor{TutorialScene::ask, 4}));
    }

    // Losing the active state acts on the clock like a pause: the 1500 ms spent before it are
    // dropped, and step 4 of timetable takes its full 2000 ms once the scene is active again.
    void inactiveApplicationStopsTheClock()
    {
        auto player = makePlayer({TutorialScene::timetable, 4});
        advance(1500);
        player->setSceneActive(false);
        advance(5000);
        QCOMPARE(player->cursor(), (TutorialCursor{TutorialScene::timetable, 4}));
        player->setSceneActive(true);
        advance(1999);
        QCOMPARE(player->cursor(), (TutorialCursor{TutorialScene::timetable, 4}));
        advance(1);
        QCOMPARE(player->cursor(), (TutorialCursor{TutorialScene::timetable, 5}));
    }

    // A cursor may hold a step beyond the scene's end. The stage then shows the last beat, 10, and
    // the last step's 3000 ms apply, while the cursor itself keeps the 40 until time moves it to
    // the next scene.
    void stepPastTheSceneEndIsTimedAsTheLastAndMovesOn()
    {
        auto player = makePlayer({TutorialScene::ask, 40});
        QCOMPARE(player->stage()->beat(), 10);
        advance(2999);
        QCOMPARE(player->cursor(), (TutorialCursor{TutorialScene::ask, 40}));
        advance(1);
        QCOMPARE(player->cursor(), (TutorialCursor{TutorialScene::timetable, 0}));
    }

    // Without reduced motion, continue jumps to the next scene's step 0 and back to the previous
    // scene's, whatever the current step. With it, the rows starting "still:" apply: continue goes
    // from key step to key step, as from ask 1 to ask 3, and changes scene after the last one.
    void buttons_data()
    {
        QTest::addColumn<bool>("reduceMotion");
        QTest::addColumn<TutorialScene>("scene");
        QTest::addColumn<int>("step");
        QTest::addColumn<QString>("button");
        QTest::addColumn<TutorialScene>("toScene");
        QTest::addColumn<int>("toStep");
        QTest::addColumn<int>("backs");
        QTest::addColumn<int>("finishes");
        // At either end of the tutorial the cursor has nowhere to go, so the press becomes a
        // callback and the expected cursor equals the starting one.
        QTest::newRow("back in review leaves") << false << TutorialScene::review << 4 << u"back"_s
                                               << TutorialScene::review << 4 << 1 << 0;
        QTest::newRow("back in ask 6") << false << TutorialScene::ask << 6 << u"back"_s << TutorialScene::review
                                       << 0 << 0 << 0;
        QTest::newRow("continue skips the scene") << false << TutorialScene::review << 3 << u"continue"_s
                                                  << TutorialScene::ask << 0 << 0 << 0;
        QTest::newRow("continue in finish 0 leaves") << false << TutorialScene::finish << 0 << u"continue"_s
                                                     << TutorialScene::finish << 0 << 0 << 1;
        QTest::newRow("continue in finish 3 leaves") << false << TutorialScene::finish << 3 << u"continue"_s
                                                     << TutorialScene::finish << 3 << 0 << 1;
        QTest::newRow("still: ask 1 to 3") << true << TutorialScene::ask << 1 << u"continue"_s
                                           << TutorialScene::ask << 3 << 0 << 0;
        QTest::newRow("still: ask 10 to timetable") << true << TutorialScene::ask << 10 << u"continue"_s
                                                    << TutorialScene::timetable << 0 << 0 << 0;
        QTest::newRow("still: record 5 to finish") << true << TutorialScene::record << 5 << u"continue"_s
                                                   << TutorialScene::finish << 0 << 0 << 0;
        QTest::newRow("still: finish 5 leaves") << true << TutorialScene::finish << 5 << u"continue"_s
                                                << TutorialScene::finish << 5 << 0 << 1;
        QTest::newRow("still: back from ask 3") << true << TutorialScene::ask << 3 << u"back"_s
                                                << TutorialScene::review << 0 << 0 << 0;
        // Going back into ask gives step 1 rather than 0, whereas going forward into a scene gives
        // step 0 even in the still rows.
        QTest::newRow("still: back into ask lands on a key step") << true << TutorialScene::timetable << 2
                                                                  << u"back"_s << TutorialScene::ask << 1 << 0 << 0;
    }
    void buttons()
    {
        QFETCH(bool, reduceMotion);
        QFETCH(TutorialScene, scene);
        QFETCH(int, step);
        QFETCH(QString, button);
        QFETCH(TutorialScene, toScene);
        QFETCH(int, toStep);
        QFETCH(int, backs);
        QFETCH(int, finishes);
        auto player = makePlayer({scene, step}, reduceMotion);
        int changes = 0;
        // Connected after makePlayer, whose own setTutorial must not be counted. A press either
        // moves the cursor, giving one change, or calls back, giving none: for "back in review
        // leaves" the sum 1 + 0 is above zero, so 0 changes are expected.
        connect(m_state.get(), &OnboardingState::tutorialChanged, this, [&changes] { ++changes; });
        (button == u"back" ? player->backButton() : player->continueButton())->click();
        QCOMPARE(player->cursor(), (TutorialCursor{toScene, toStep}));
        QCOMPARE(m_backs, backs);
        QCOMPARE(m_finishes, finishes);
        // A callback never comes with a move.
        QCOMPARE(changes, backs + finishes > 0 ? 0 : 1);
    }

    // Moving on by hand also ends a pause. The advance proves the clock really runs again, and is
    // not merely marked as running: step 0 of ask is over by 1600 ms.
    void continueResumesAPausedClock()
    {
        auto player = makePlayer({TutorialScene::review, 3});
        player->togglePause();
        player->continueButton()->click();
        QCOMPARE(player->cursor(), (TutorialCursor{TutorialScene::ask, 0}));
        QVERIFY(!player->isPaused());
        advance(1600);
        QCOMPARE(player->cursor(), (TutorialCursor{TutorialScene::ask, 1}));
    }

    void reducedMotionHasNoPauseAndNothingMovesByItself()
    {
        auto player = makePlayer({TutorialScene::ask, 1}, true);
        // The player is never shown here, so isVisible would be false in both halves. isVisibleTo
        // tells whether the button would appear if the player did.
        QVERIFY(!player->pauseButton()->isVisibleTo(player.get()));
        QVERIFY(!player->isClockPending());
        advance(60000);
        QCOMPARE(player->cursor(), (TutorialCursor{TutorialScene::ask, 1}));
        // Switching the setting off on a living player brings back both the button and the running
        // step clock, without building a new player.
        player->setReduceMotion(false);
        QVERIFY(player->pauseButton()->isVisibleTo(player.get()));
        QVERIFY(player->isClockPending());
    }

    void pauseSymbolIsReplacedOnTheSpring_data()
    {
        QTest::addColumn<bool>("pausing");
        QTest::addColumn<bool>("reduceMotion");
        QTest::newRow("pausing") << true << false;
        QTest::newRow("resuming") << false << false;
        QTest::newRow("pausing with reduce motion") << true << true;
    }
    // The symbol names what a press will do, so a playing tutorial shows pause.fill and a paused
    // one play.fill. The click has to swap them, with an animation unless reduced motion is on.
    void pauseSymbolIsReplacedOnTheSpring()
    {
        QFETCH(bool, pausing);
        QFETCH(bool, reduceMotion);
        auto player = makePlayer({TutorialScene::ask, 1});
        player->show();
        QVERIFY(QTest::qWaitForWindowExposed(player.get()));
        if (!pausing)
            player->togglePause();
        StyledButton *pause = player->pauseButton();
        // The resuming row has just toggled once, which starts a replacement of its own. Stepping
        // through a whole spring finishes it, so the next one starts from rest.
        test::stepAnimations(pause, snappySpring().duration().count());
        QVERIFY(pause->replacedSymbolName().isEmpty());
        // Set on the shared object only, after the button has settled. The player's own flag stays
        // false from makePlayer, so the pause button is still there to be clicked.
        ReduceMotion::shared().setOn(reduceMotion);
        const QString before = pausing ? u"pause.fill"_s : u"play.fill"_s;
        const QString after = pausing ? u"play.fill"_s : u"pause.fill"_s;

        QTest::mouseClick(pause, Qt::LeftButton, {}, pause->rect().center());
        // Whatever the click has posted is delivered before the checks read the button.
        QCoreApplication::sendPostedEvents();
        QCOMPARE(player->isPaused(), pausing);
        QCOMPARE(pause->symbolName(), after);
        if (!reduceMotion) {
            // The old symbol shrinks and fades as the new one grows in.
            QCOMPARE(pause->replacedSymbolName(), before);
            const qint64 duration = snappySpring().duration().count();
            test::stepAnimations(pause, duration / 10);
            test::saveWidgetPng(pause, u"onboarding-tutorial-pause-replacing-%1"_s.arg(pausing ? u"pause"_s : u"play"_s));
            // Together with the tenth already stepped this reaches half the spring, where the
            // progress must lie strictly between its ends. One more full duration then goes well
            // past the finish.
            test::stepAnimations(pause, duration / 2 - duration / 10);
            QCOMPARE_GT(pause->symbolReplaceProgress(), 0.0);
            QCOMPARE_LT(pause->symbolReplaceProgress(), 1.0);
            test::stepAnimations(pause, duration);
        }
        QVERIFY(pause->replacedSymbolName().isEmpty());
        QCOMPARE(pause->symbolReplaceProgress(), 1.0);
    }

    // A tap counts as doing the step by hand: it advances the cursor by one and, unlike continue,
    // leaves the pause in place. Pausing first also rules out that the clock made the move.
    void tapOnTheTargetWhilePausedMovesOneStep()
    {
        auto player = makePlayer({TutorialScene::ask, 2});
        player->stage()->setSceneBuilder(tst_onboarding_tutorial_detail::targetScene);
        player->show();
        QVERIFY(QTest::qWaitForWindowExposed(player.get()));
        player->togglePause();
        TutorialStage *stage = player->stage();
        // The button's frame grown by 8 points on each side: 300 - 8 = 292 and 120 + 16 = 136.
        QCOMPARE(stage->targetRects(), (QList<QRectF>{QRectF(292, 192, 136, 56)}));
        auto *viewport = stage->findChild<QGraphicsView *>()->viewport();
        // Within the 8-point margin, and right on the tap dot, which lets the click through.
        for (const QPointF canvas : {QPointF(295, 195), QPointF(360, 220)}) {
            // Read afresh for each click, since the first takes the cursor from step 2 to 3 and
            // the second from 3 to 4.
            const TutorialCursor before = player->cursor();
            QTest::mouseClick(viewport, Qt::LeftButton, {}, stage->mapFromCanvas(canvas).toPoint());
            QTRY_COMPARE(player->cursor().step, before.step + 1);
        }
        QCOMPARE(player->cursor(), (TutorialCursor{TutorialScene::ask, 4}));
        QVERIFY(player->isPaused());
        // Outside the grown rectangle nothing happens.
        QTest::mouseClick(viewport, Qt::LeftButton, {}, stage->mapFromCanvas(QPointF(280, 180)).toPoint());
        // Nothing is expected, so there is nothing to wait for; the short wait gives a wrongly
        // accepted click the time to show up.
        QTest::qWait(20);
        QCOMPARE(player->cursor(), (TutorialCursor{TutorialScene::ask, 4}));
        // A dash fills by the steps reached: step 4 is the fifth of ask's eleven, so 34 * 5 / 11,
        // about 15.5. Index 1 is ask, the second scene.
        QCOMPARE(player->dashes()->targetWidths()[1], 34.0 * 5 / 11);
    }

    void tryItOnlyInTheRecordScene()
    {
        for (TutorialScene scene : TutorialScenes::allScenes()) {
            auto player = makePlayer({scene, 0});
            // The button exists in each scene and is only hidden outside record. Pressing it
            // reports through the callback and leaves the cursor alone.
            QCOMPARE(player->tryButton()->isVisibleTo(player.get()), scene == TutorialScene::record);
            if (scene == TutorialScene::record) {
                player->tryButton()->click();
                QCOMPARE(m_tries, 1);
                QCOMPARE(player->cursor(), (TutorialCursor{scene, 0}));
            }
        }
    }

    void pagerAtTimetable3()
    {
        auto player = makePlayer({TutorialScene::timetable, 3});
        // Scenes already passed are full at 34, later ones empty. The current one is half full, as
        // step 3 counts as four steps done.
        QCOMPARE(player->dashes()->targetWidths(), (std::array<qreal, 5>{34, 34, 17, 0, 0}));
        AppLanguage::applyLive(AppLanguage::en);
        // Polled, because the texts may follow a language change only once the event loop has run.
        QTRY_COMPARE(player->pagerAccessibleName(), u"Page 3 of 5"_s);
        QCOMPARE(player->titleLabel()->text(), u"Your Timetable from a Photo"_s);
        AppLanguage::applyLive(AppLanguage::zhHans);
        QTRY_COMPARE(player->pagerAccessibleName(), u"第 3 页，共 5 页"_s);
        QCOMPARE(player->titleLabel()->text(), u"拍张课表，自动排好"_s);
        QCOMPARE(player->pauseButton()->accessibleName(), u"暂停"_s);
        player->togglePause();
        QCOMPARE(player->pauseButton()->accessibleName(), u"播放"_s);
        QCOMPARE(player->pauseButton()->symbolName(), u"play.fill"_s);
    }

    // The scale is the smaller of width / 720 and height / 490. For the narrow row that is
    // min(0.5, 1) = 0.5, for the short one min(2, 0.5) = 0.5. An empty size stops at 0.01, so the
    // scale never reaches zero there.
    void stageScale_data()
    {
        QTest::addColumn<QSizeF>("size");
        QTest::addColumn<qreal>("scale");
        QTest::newRow("double") << QSizeF(1440, 980) << 2.0;
        QTest::newRow("narrow") << QSizeF(360, 490) << 0.5;
        QTest::newRow("short") << QSizeF(1440, 245) << 0.5;
        QTest::newRow("empty") << QSizeF(0, 0) << 0.01;
    }
    void stageScale()
    {
        QFETCH(QSizeF, size);
        QFETCH(qreal, scale);
        QCOMPARE(TutorialStage::scaleFor(size), scale);
    }

    void compactSizes_data()
    {
        QTest::addColumn<bool>("compact");
        QTest::addColumn<qreal>("title");
        QTest::addColumn<int>("button");
        QTest::newRow("compact") << true << 24.0 << 52;
        QTest::newRow("wide") << false << 28.0 << 46;
    }
    void compactSizes()
    {
        QFETCH(bool, compact);
        QFETCH(qreal, title);
        QFETCH(int, button);
        auto player = makePlayer({}, false, compact);
        QCOMPARE(player->titleFontSize(), title);
        // The player is not shown, so the layout may not have given the button its height yet; the
        // maximum height is accepted in its place.
        QCOMPARE(player->continueButton()->height() == button || player->continueButton()->maximumHeight() == button,
                 true);
        QVERIFY(player->continueButton()->maximumWidth() <= 420);
    }

    // Steps and beats are numbered apart: step 4 of record shows beat 6. This beat offers nothing
    // to tap, hence the empty target list.
    void stageCaptionAndNodesFollowTheCursor()
    {
        // The caption is compared in English, so the language is fixed before the player builds
        // its texts.
        AppLanguage::applyLive(AppLanguage::en);
        auto player = makePlayer({TutorialScene::record, 4});
        QCOMPARE(player->stage()->beat(), 6);
        QVERIFY(player->stage()->accessibleName().startsWith(u"Demo: start recording"_s));
        QVERIFY(findTutorialNode(player->stage()->nodes(), u"3/live.caption.sentence"_s));
        QVERIFY(player->stage()->targetRects().isEmpty());
    }
};

PELKO_TEST(OnboardingTutorialTest)

} // namespace pelko

#include "tst_onboarding_tutorial.moc"
