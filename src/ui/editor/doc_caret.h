#pragma once
// The editor's own caret: a 2-point rounded bar in the accent colour that stays solid for half a second after
// every move, edit or focus change and then blinks with a period of 1.06 seconds (on, a short fade, off, a fade
// back). Its timing runs on the Clock, waking only for the fades and their ends.
#include "core/clock.h"

#include <QWidget>
#include <memory>

namespace pelko {

class DocCaret : public QWidget
{
    Q_OBJECT
public:
    explicit DocCaret(QWidget *parent);

    static constexpr Milliseconds kSolid{500};
    static constexpr Milliseconds kPeriod{1060};
    // The opacity `elapsed` after the last restart: 1 while solid, then the blink's keyframes (1, 1, 0, 0, 1 at
    // 0, 0.45, 0.5, 0.95, 1 of the period), linear between them.
    static qreal blinkOpacity(Milliseconds elapsed);

    // Shows the caret at `rect` (its parent's coordinates) in `color`, solid again from now.
    void place(const QRectF &rect, const QColor &color);
    void hideCaret();
    qreal opacity() const { return m_opacity; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void step();

    QColor m_color;
    qreal m_opacity = 1;
    Milliseconds m_start{0};
    std::unique_ptr<ScheduledCall> m_next;
};

} // namespace pelko
