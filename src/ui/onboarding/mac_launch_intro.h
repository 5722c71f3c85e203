#pragma once
// The card that opens the first main window of a launch: a backdrop in the theme's colour with the glass L in
// front. The stem drops in from above, the arm grows out, then the glass turns flat, the logo zooms toward the
// viewer and fades while the backdrop lifts off the window. It swallows clicks and scrolls until the lift begins,
// and is gone about 1.2 s after its first frame. With reduce motion the L shows whole at once and only the fade
// remains. The waits run on the Clock; the moves are springs and timing curves. Main thread only.
#include "core/clock.h"
#include "ui/onboarding/logo_glass.h"

#include <QColor>
#include <QStringList>
#include <QWidget>
#include <memory>

namespace pelko {

class SpringAnimation;

class MacLaunchIntro : public QWidget
{
    Q_OBJECT
public:
    // Waits of the timeline, from the first step on.
    static constexpr Milliseconds kDropWait{195};
    static constexpr Milliseconds kHoldWait{450};
    static constexpr Milliseconds kFlyWait{550};
    static constexpr Milliseconds kReducedHoldWait{450};
    static constexpr Milliseconds kReducedFadeWait{550};
    static constexpr Milliseconds kRemoval{200};
    // The default theme's backdrop behind the card (its dark side differs from the theme's own backdrop).
    static constexpr quint32 kDefaultLight = 0xEEF3FA;
    static constexpr quint32 kDefaultDark = 0x1E1E1E;

    // Lays the card over `content`, the main window's root content, when this window is to show it: the first
    // main window of a process started without "-PelkoSkipLaunchIntro". Null otherwise. The card marks the intro
    // as playing when the content first shows, and removes itself at the end.
    static MacLaunchIntro *attach(QWidget *content, const QStringList &launchArguments);
    ~MacLaunchIntro() override;

    // The state the picture is drawn from.
    int phase() const { return m_phase; }
    qreal fade() const { return m_fade; }
    bool lifted() const { return m_lifted; }
    qreal zoom() const { return m_zoom; }
    qreal shadow() const { return m_shadow; }
    bool isFinished() const { return m_finished; }
    // The logo as the next frame draws it.
    LogoLGlass logo() const;
    // The backdrop's colour in the look in effect, before the lift's fade.
    QColor backdropColor() const;
    qreal backdropOpacity() const { return m_backdropOpacity; }

Q_SIGNALS:
    // The timeline ended: the card is fading out and lets everything through.
    void finished();

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    struct Edges {
        qreal top = 0;
        qreal bottom = 0;
        qreal right = 0;
    };
    explicit MacLaunchIntro(QWidget *content);
    Edges row(int phase) const;
    Edges currentEdges() const;
    void setPhase(int phase, bool animated, double response, double dampingFraction);
    void startTimeline();
    void runStep();
    void wait(Milliseconds delay);
    void flyOut();
    void liftAndFade();
    void finish();
    SpringAnimation *animation(const std::function<void(qreal)> &apply);

    bool m_started = false;
    bool m_reduced = false;
    bool m_finished = false;
    bool m_hurry = false;
    int m_step = 0;
    std::unique_ptr<ScheduledCall> m_wait;

    int m_phase = 0;
    Edges m_from;
    qreal m_edgeProgress = 1;
    qreal m_fade = 1;
    bool m_lifted = false;
    qreal m_zoom = 0;
    qreal m_shadow = 1;
    qreal m_backdropOpacity = 1;
    qreal m_cardOpacity = 1;
    SpringAnimation *m_edgeAnimation = nullptr;
};

} // namespace pelko
