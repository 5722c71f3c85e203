#pragma once
// The phase glyph and the recorded time on a faint capsule: a pulsing red dot while recording, an orange pause
// glyph while paused, a small dot otherwise.
#include "recording/recording_controller.h"

#include <QWidget>

namespace pelko {

class PulsingDot;

class RecordingStatusChip : public QWidget
{
    Q_OBJECT
public:
    static constexpr qreal kHeight = 28;
    static constexpr qreal kLeadingPadding = 10;
    static constexpr qreal kTrailingPadding = 12;
    static constexpr qreal kSpacing = 7;
    static constexpr qreal kGlyphWidth = 8;

    explicit RecordingStatusChip(QWidget *parent = nullptr);

    RecordingController::Phase phase() const { return m_phase; }
    void setPhase(RecordingController::Phase phase);
    double seconds() const { return m_seconds; }
    void setSeconds(double seconds);
    // The time as shown.
    QString clock() const;
    // The glyph's colour now, for the symbol phases.
    QColor glyphColor() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void refresh();
    QFont timeFont() const;

    RecordingController::Phase m_phase = RecordingController::Phase::idle;
    double m_seconds = 0;
    PulsingDot *m_dot;
};

} // namespace pelko
