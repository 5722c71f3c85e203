/*
 * Saves pictures of the tutorial player and of its small animated parts, one set for each row of
 * look and language, for a person to look at. The player test freezes a chosen step and finishes
 * its animation before saving, while the primitives test moves the manual clock to two moments of
 * the same animation. Both need their window exposed first, and init must have installed the clock
 * before the widgets are made.
 */
#include "core/clock.h"
#include "onboarding/onboarding_state.h"
#include "platform/reduce_motion.h"
#include "support/test_registry.h"
#include "support/widget_snapshot.h"
#include "ui/kit/kit_looks.h"
#include "ui/kit/styled_button.h"
#include "ui/onboarding/onboarding_tutorial.h"
#include "ui/onboarding/tutorial_primitives.h"
#include "ui/onboarding/tutorial_stage.h"

#include <QHBoxLayout>
#include <QTest>

using namespace Qt::StringLiterals;

namespace pelko {

// Pictures of the player and of the primitives, to be looked at; they check only that something was drawn.
class OnboardingTutorialPicturesTest : public QObject
{
    Q_OBJECT
private:
    // Kept so that the primitives test can move time; the player test leaves it standing still.
    std::shared_ptr<ManualClock> m_clock;

private Q_SLOTS:
    void init()
    {
        m_clock = std::make_shared<ManualClock>();
        Clock::setShared(m_clock);
        ReduceMotion::shared().setOn(false);
    }
    void cleanup()
    {
        ReduceMotion::shared().setOn(false);
        Clock::setShared(nullptr);
    }

    void player_data() { kit_test::addLookAndLanguageRows(); }
    void player()
    {
        // A named local, so it lives until the test ends; its suffix goes into the file names and
        // keeps the rows from overwriting each other.
        kit_test::RowLook look;
        // Declared outside the loop because it has to outlive the players, which refer to it. Each
        // player dies at the end of its round, before the next cursor is set.
        OnboardingState state{QStringList()};
        // One picture to take: the layout, the step shown, and whether the player is paused or in
        // reduced motion.
        struct Shot {
            QString name;
            bool compact;
            TutorialCursor cursor;
            bool paused;
            bool reduced;
        };
        const QList<Shot> shots = {
            {u"wide-review"_s, false, {TutorialScene::review, 0}, false, false},
            {u"wide-ask-paused"_s, false, {TutorialScene::ask, 4}, true, false},
            {u"wide-timetable"_s, false, {TutorialScene::timetable, 3}, false, false},
            {u"compact-record"_s, true, {TutorialScene::record, 2}, false, false},
            {u"compact-finish-reduced"_s, true, {TutorialScene::finish, 5}, false, true},
        };
        for (const Shot &shot : shots) {
            state.setTutorial(shot.cursor);
            // The three callbacks are left empty, as nothing here presses a button.
            OnboardingTutorial player(shot.compact, state, {}, {}, {});
            player.setReduceMotion(shot.reduced);
            // Stops the step clock, so the picture shows the cursor asked for.
            player.setSceneActive(false);
            if (shot.paused)
                player.togglePause();
            player.resize(shot.compact ? 420 : 820, shot.compact ? 640 : 720);
            player.setAutoFillBackground(true);
            player.show();
            QVERIFY(QTest::qWaitForWindowExposed(&player));
            // Takes the stage to its end state, so the picture does not depend on how long the
            // window took to appear.
            player.stage()->finishAnimation();
            const QString path = test::saveWidgetPng(&player, u"tutorial-%1-%2"_s.arg(shot.name, look.suffix()));
            // Reads the file back: a QImage that could not be loaded has width 0, so a failed save
            // fails the test.
            QVERIFY(QImage(path).width() > 0);
        }
    }

    void primitives_data() { kit_test::addLookAndLanguageRows(); }
    void primitives()
    {
        kit_test::RowLook look;
        QWidget row;
        row.setAutoFillBackground(true);
        auto *layout = new QHBoxLayout(&row);
        // The parts are made without a parent; adding them to the layout hands them to the row,
        // which deletes them.
        auto *dot = new TutorialTapDot(kTutorialTapHintDelay);
        dot->setFixedSize(57, 57);
        layout->addWidget(dot);
        auto *typing = new TutorialTyping(u"Why does demand fall when prices rise?"_s, u"Ask anything…"_s, true);
        typing->setFixedWidth(200);
        layout->addWidget(typing);
        // The same widget with its flag off, next to the typing one for comparison; the two
        // replies below are paired in the same way.
        auto *placeholder = new TutorialTyping(u"x"_s, u"Ask anything…"_s, false);
        placeholder->setFixedWidth(120);
        layout->addWidget(placeholder);
        auto *ring = new TutorialAIRing;
        ring->setFixedSize(160, 44);
        layout->addWidget(ring);
        auto *waiting = new TutorialReply(u"Prices rise, demand falls."_s, false);
        waiting->setFixedSize(120, 60);
        layout->addWidget(waiting);
        auto *reply = new TutorialReply(u"Prices rise, demand falls."_s, true);
        reply->setFixedSize(220, 60);
        layout->addWidget(reply);
        row.resize(900, 90);
        row.show();
        QVERIFY(QTest::qWaitForWindowExposed(&row));
        m_clock->advance(Milliseconds(400));
        test::saveWidgetPng(&row, u"tutorial-primitives-showing-%1"_s.arg(look.suffix()));
        // Brings the total to 1400 ms after the first picture at 400. The real wait that follows
        // lets the event loop handle what the advance set off before the second picture.
        m_clock->advance(Milliseconds(1000));
        QTest::qWait(50);
        test::saveWidgetPng(&row, u"tutorial-primitives-pressed-%1"_s.arg(look.suffix()));
    }
};

PELKO_TEST(OnboardingTutorialPicturesTest)

} // namespace pelko

#include "tst_onboarding_tutorial_pictures.moc"
