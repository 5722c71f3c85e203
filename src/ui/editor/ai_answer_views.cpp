/*
 * Draws a pill with three dots whose opacity follows one looping phase. The animation moves
 * m_phase from 0 to 3 and asks for a repaint on each step; paintEvent() works everything out from
 * that phase and the compact flag.
 */
#include "ui/editor/ai_answer_views.h"

#include "ui/kit/appearance.h"
#include "ui/kit/shape_paths.h"
#include "ui/kit/theme_colors.h"

#include <QPainter>
#include <QVariantAnimation>
#include <cmath>

using namespace Qt::StringLiterals;

namespace pelko {

AIThinkingBubble::AIThinkingBubble(bool compact, QWidget *parent)
    : QWidget(parent)
    , m_compact(compact)
    , m_animation(new QVariantAnimation(this))
{
    setFixedSize(sizeHint());
    // One unit of phase per dot: each leads for 400 of the 1200 milliseconds, and the loop count
    // of -1 repeats without end.
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(3.0);
    m_animation->setDuration(1200);
    m_animation->setLoopCount(-1);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_phase = value.toDouble();
        update();
    });
    m_animation->start();
}

QSize AIThinkingBubble::sizeHint() const
{
    return m_compact ? QSize(52, 24) : QSize(64, 36);
}

void AIThinkingBubble::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bubble = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QColor fill = primaryTextColor().color();
    fill.setAlphaF(0.06);
    painter.fillPath(continuousRoundedRect(bubble, bubble.height() / 2), fill);
    const qreal dot = m_compact ? 5 : 7;
    const qreal gap = m_compact ? 5 : 7;
    // Centres the row: compact dots take 3 * 5 + 2 * 5 = 25 points.
    const qreal left = bubble.center().x() - (3 * dot + 2 * gap) / 2;
    for (int i = 0; i < 3; ++i) {
        // Adding 3 keeps fmod's argument from going negative. At phase 0.5 the first dot has
        // distance 0 and opacity 1, the third distance 1 and 0.55, the second distance 2, which
        // the clamp lifts from 0.1 to 0.35.
        const qreal distance = std::abs(std::fmod(m_phase - i + 3, 3.0) - 0.5);
        QColor color = secondaryTextColor().color();
        color.setAlphaF(std::clamp(1.0 - distance * 0.45, 0.35, 1.0));
        painter.setBrush(color);
        painter.setPen(Qt::NoPen);
        painter.drawEllipse(QRectF(left + i * (dot + gap), bubble.center().y() - dot / 2, dot, dot));
    }
}

} // namespace pelko
