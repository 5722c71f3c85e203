#pragma once
// The self-playing tutorial: a top bar with Back (and Try It in the record scene), the scene's title, the stage,
// a pager of one dash per scene with a pause button, and Continue. A clock on the Clock holds each step for its
// display time and moves on, only while not paused, motion is not reduced and the application is active; it holds
// the tutorial's last step. With motion reduced nothing moves by itself and Continue pages through still frames.
//
// The cursor belongs to the onboarding state, which outlives the player; every move is written there inside one
// animation the stage plays. The owner's callbacks are each called at most once per press, never with a move.
#include "onboarding/tutorial_script.h"
#include "ui/onboarding/tutorial_motion.h"

#include <QPointer>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>

class QLabel;
class QGraphicsOpacityEffect;

namespace pelko {

class OnboardingState;
class ScheduledCall;
class SpringAnimation;
class StyledButton;
class TutorialStage;

// One dash per scene: full before the cursor's scene, empty after it, and filled to (step + 1) / steps in it.
class TutorialPagerDashes : public QWidget
{
    Q_OBJECT
public:
    static constexpr qreal kDashWidth = 34;
    static constexpr qreal kDashHeight = 5;
    static constexpr qreal kSpacing = 6;

    explicit TutorialPagerDashes(QWidget *parent = nullptr);
    void setCursor(const TutorialCursor &cursor, bool animated);
    // The filled widths the dashes are moving to.
    std::array<qreal, 5> targetWidths() const { return m_to; }
    static std::array<qreal, 5> widthsFor(const TutorialCursor &cursor);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::array<qreal, 5> m_from{};
    std::array<qreal, 5> m_to{};
    qreal m_progress = 1;
    SpringAnimation *m_animation;
};

class OnboardingTutorial : public QWidget
{
    Q_OBJECT
public:
    // What identifies the pending auto-advance; a change of any field restarts it.
    struct ClockKey {
        TutorialScene scene = TutorialScene::review;
        int step = 0;
        bool running = false;
        bool operator==(const ClockKey &) const = default;
    };

    static constexpr qreal kTopBarHeight = 40;
    static constexpr qreal kPagerHeight = 32;
    static constexpr qreal kContinueMaxWidth = 420;

    // `state` holds the cursor and must outlive the player.
    OnboardingTutorial(bool compact, OnboardingState &state, std::function<void()> onBack,
                       std::function<void()> onFinish, std::function<void()> onTry, QWidget *parent = nullptr);
    ~OnboardingTutorial() override;

    bool isCompact() const { return m_compact; }
    TutorialCursor cursor() const;
    bool isPaused() const { return m_paused; }
    bool reduceMotion() const { return m_reduceMotion; }
    // Follows the desktop's setting by itself; tests set it.
    void setReduceMotion(bool reduceMotion);
    // Whether the application is active; follows the application by itself.
    bool isSceneActive() const { return m_active; }
    void setSceneActive(bool active);
    ClockKey clockKey() const;
    // Whether an auto-advance is pending.
    bool isClockPending() const { return m_timer != nullptr; }

    // The viewer's actions.
    void togglePause();
    void pressBack();
    void pressContinue();
    void pressTry();
    // One step on: the stage's tap and the clock.
    void stepForward();

    TutorialStage *stage() const { return m_stage; }
    TutorialPagerDashes *dashes() const { return m_dashes; }
    QLabel *titleLabel() const { return m_title; }
    StyledButton *backButton() const { return m_back; }
    StyledButton *tryButton() const { return m_try; }
    StyledButton *pauseButton() const { return m_pause; }
    StyledButton *continueButton() const { return m_continue; }
    // The pager's text for assistive technologies.
    QString pagerAccessibleName() const;
    qreal titleFontSize() const { return m_compact ? 24 : 28; }
    qreal continueHeight() const { return m_compact ? 52 : 46; }

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void move(const TutorialCursor &to);
    void cursorChanged();
    void refresh(const TutorialMotion &motion, bool sceneChanged);
    void updateClock();
    void updatePauseButton();
    void fadeInTitle(Milliseconds duration);
    // Every text again in the in-app language of now.
    void retranslate();

    bool m_compact;
    OnboardingState &m_state;
    std::function<void()> m_onBack;
    std::function<void()> m_onFinish;
    std::function<void()> m_onTry;
    bool m_paused = false;
    bool m_reduceMotion = false;
    bool m_active = true;
    TutorialCursor m_shown;
    std::optional<TutorialMotion> m_pendingMotion;
    std::optional<ClockKey> m_clockKey;
    std::unique_ptr<ScheduledCall> m_timer;

    StyledButton *m_back;
    StyledButton *m_try;
    QLabel *m_title;
    QGraphicsOpacityEffect *m_titleFade;
    SpringAnimation *m_titleAnimation;
    TutorialStage *m_stage;
    TutorialPagerDashes *m_dashes;
    StyledButton *m_pause;
    StyledButton *m_continue;
};

} // namespace pelko
