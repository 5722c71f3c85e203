#pragma once
// A clip of the self-playing tutorial on a what's-new page: the tutorial stage showing the clip's scene at the
// current frame, and under it one round control. Left alone the clip moves on by itself, each frame held for the
// time the tutorial holds that step, and rests on its last frame; the control pauses and plays, steps by hand when
// motion is reduced (the clip then offers only its key frames and never moves by itself), and replays from the
// first frame at the end. A click on the stage's highlighted target moves on by one frame whatever the state.
//
// The frame timer belongs to the pair (index, running): any change of either drops the pending advance and, while
// running, holds the new frame for its full time. Running means not paused, motion not reduced and the
// application active.
#include "notices/tutorial_clip.h"

#include <QWidget>
#include <memory>
#include <optional>

namespace pelko {

class ScheduledCall;
class StyledButton;
class TutorialStage;

class TutorialClipPlayer : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kSpacing = 10;
    static constexpr qreal kControlSize = 32;

    // What identifies the pending advance.
    struct ClockKey {
        int index = 0;
        bool running = false;
        bool operator==(const ClockKey &) const = default;
    };

    explicit TutorialClipPlayer(TutorialClip clip, QWidget *parent = nullptr);
    ~TutorialClipPlayer() override;

    TutorialClip clip() const { return m_clip; }
    int index() const { return m_index; }
    bool isPaused() const { return m_paused; }
    bool reduceMotion() const { return m_reduceMotion; }
    // Follows the desktop's setting by itself; tests set it.
    void setReduceMotion(bool reduceMotion);
    // Follows the application's state by itself; tests set it.
    bool isSceneActive() const { return m_active; }
    void setSceneActive(bool active);

    // The key frames under reduced motion, else every frame.
    QList<int> frameList() const;
    // At or past the last position of the frame list (an empty list counts as the end).
    bool atEnd() const;
    // The frame shown: a position in the scene's played beats.
    int currentStep() const;
    bool isRunning() const;
    ClockKey clockKey() const;
    bool isClockPending() const { return m_timer != nullptr; }

    // One frame on, unless at the end; paused or not.
    void advance();
    // Replay at the end; else Next under reduced motion; else pause or play.
    void controlTapped();

    TutorialStage *stage() const { return m_stage; }
    StyledButton *control() const { return m_control; }
    QString controlSymbol() const;
    QString controlLabel() const;

    QSize sizeHint() const override;

private:
    void setIndex(int index, bool reducedCurve);
    void refreshStage(bool animated, bool reducedCurve);
    void refreshControl();
    void updateClock();

    TutorialClip m_clip;
    int m_index = 0;
    bool m_paused = false;
    bool m_reduceMotion = false;
    bool m_active = true;
    std::optional<ClockKey> m_clockKey;
    std::unique_ptr<ScheduledCall> m_timer;
    TutorialStage *m_stage;
    StyledButton *m_control;
};

} // namespace pelko
