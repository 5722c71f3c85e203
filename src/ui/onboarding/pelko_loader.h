#pragma once
// The application's loading mark: the logo's "L" as a glass ribbon. When it comes on screen the L is still; after
// 0.4 s its bar bends into a ring and the ribbon runs round it until the owner sets `finished`. On success, with
// enough running time behind it and motion not reduced, the ribbon then settles into a check mark that shrinks a
// little and fades; in every other case the whole mark fades out. Only after the ending has played does it emit
// onFinished(), so an owner can remove it then. With motion reduced it shows the still L, pulsing in opacity.
//
// It takes `size` × `size` points in layouts; the drawing is laid out on a canvas of 7/6 × `size` centred on it.
// Frames come from the Clock (60 a second, 20 with motion reduced) and stop while nothing of the application can
// be seen; the ending runs on the Clock too, so its signal comes on time even then.
#include "ui/onboarding/pelko_loader_motion.h"

#include <QColor>
#include <QWidget>
#include <memory>
#include <optional>

namespace pelko {

class AnimationTimeline;
class ScheduledCall;
struct GlassTone;

class PelkoLoader : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(bool finished READ finished WRITE setFinished)
    Q_PROPERTY(bool success READ success WRITE setSuccess)
public:
    static constexpr double kFramesPerSecond = 60;
    static constexpr double kReducedFramesPerSecond = 20;
    // The fade ending.
    static constexpr double kFadeSeconds = 0.32;
    // Canvases narrower than this get the flat glass (body, sheen, rim): no shadows or highlights.
    static constexpr qreal kSmallCanvas = 48;

    explicit PelkoLoader(qreal size, QWidget *parent = nullptr);
    ~PelkoLoader() override;

    qreal loaderSize() const { return m_size; }
    bool finished() const { return m_finished; }
    // True starts exactly one ending; false after an ending has started restarts from the still L.
    void setFinished(bool finished);
    bool success() const { return m_success; }
    // Read when the ending starts.
    void setSuccess(bool success);
    // Unset: glass in the theme's tone. Set: the ribbon and its track painted flat in this colour.
    std::optional<QColor> tint() const { return m_tint; }
    void setTint(std::optional<QColor> tint);
    bool reduceMotion() const { return m_reduceMotion; }
    void setReduceMotion(bool reduceMotion);

    // Seconds since the current run began.
    double runningTime() const;
    // What the finish has fixed (both unset while running).
    const PelkoLoaderMotion &motion() const { return m_motion; }
    // The mark's opacity now: the motion's envelope (or the reduced pulse) times the fade ending.
    double currentOpacity() const;
    // Whether frames are being drawn now, and how many timeline ticks there have been.
    bool isTicking() const;
    int frameCount() const { return m_frames; }
    // Whether a loader of `size` gets shadows, glow and highlights.
    static bool paintsFullGlass(qreal size);

    // One frame on `canvas` (the painter's coordinates): the track, then the ribbon, flat in `tint` when given.
    static void paintFrame(QPainter &painter, const QRectF &canvas, const PelkoLoaderMotion::Frame &frame,
                           const GlassTone &tone, const std::optional<QColor> &tint);

    QSize sizeHint() const override;

Q_SIGNALS:
    // An ending has played. Once per ending; never after the loader left the screen or `finished` changed again.
    void onFinished();

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void restart();
    void runEnding();
    void endingPlayed();
    void updateTimeline();
    double secondsNow() const;

    qreal m_size;
    bool m_finished = false;
    bool m_success = true;
    std::optional<QColor> m_tint;
    bool m_reduceMotion = false;
    // Monotonic seconds at the start of the run, and when the fade ending began.
    double m_start = 0;
    std::optional<double> m_goneAt;
    PelkoLoaderMotion m_motion;
    // The ending has played: nothing more to draw until a restart.
    bool m_done = false;
    int m_frames = 0;
    std::unique_ptr<AnimationTimeline> m_timeline;
    std::unique_ptr<ScheduledCall> m_ending;
};

} // namespace pelko
