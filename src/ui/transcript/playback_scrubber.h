#pragma once
// The draggable position bar of the playback control: a thin track, faint marks where the timeline has no audio,
// the played part in the brand colour and a knob. A drag (a click is a drag of no length) previews a position in
// the player's scrubTime; the player jumps there when it ends, and resumes if it was playing.
#include <QWidget>
#include <algorithm>

namespace pelko {

class SpringAnimation;
class TranscriptPlayer;

class PlaybackScrubber : public QWidget
{
    Q_OBJECT
public:
    static constexpr double kKeyStepSeconds = 10.0;

    PlaybackScrubber(TranscriptPlayer &player, qreal height, QWidget *parent = nullptr);

    // Position shown, 0...1: the dragged position while dragging, else the playing one.
    double progress() const;
    // The bar's width, never below 1 so that the divisions by it are safe.
    qreal trackWidth() const { return std::max<qreal>(width(), 1); }
    // The knob's left edge and diameter as drawn now.
    QRectF knobRect() const;
    // Each gap's mark on the track.
    QList<QRectF> gapMarks() const;

    // The drag, in the bar's own coordinates.
    void dragChanged(qreal x);
    void dragEnded();
    // The adjustable value's steps (keyboard and accessibility).
    void increment();
    void decrement();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void onScrubTimeChanged();
    void refreshAccessibleValue();

    TranscriptPlayer &m_player;
    qreal m_height;
    bool m_wasPlaying = false;
    // 0 at rest, 1 while dragging: the knob grows and shifts with it.
    qreal m_grown = 0;
    bool m_dragging = false;
    SpringAnimation *m_knobAnimation;
};

} // namespace pelko
