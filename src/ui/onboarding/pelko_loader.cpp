#include "ui/onboarding/pelko_loader.h"
#include "platform/reduce_motion.h"

#include "ui/kit/appearance.h"
#include "ui/kit/theme_colors.h"

#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>
#include <cmath>
#include <numbers>

namespace pelko {

PelkoLoader::PelkoLoader(qreal size, QWidget *parent)
    : QWidget(parent)
    , m_size(size)
    , m_motion(new QVariantAnimation(this))
{
    setFixedSize(sizeHint());
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_motion->setStartValue(0.0);
    m_motion->setEndValue(1.0);
    m_motion->setLoopCount(-1);
    connect(m_motion, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_phase = value.toReal();
        update();
    });
    repaintOnColorChange(this);
    ReduceMotion::follow(this, [this](bool on) { setReduceMotion(on); });
}

QSize PelkoLoader::sizeHint() const
{
    const int side = int(std::ceil(m_size));
    return QSize(side, side);
}

void PelkoLoader::setTint(std::optional<QColor> tint)
{
    m_tint = std::move(tint);
    update();
}

void PelkoLoader::setReduceMotion(bool reduceMotion)
{
    if (m_reduceMotion == reduceMotion)
        return;
    m_reduceMotion = reduceMotion;
    restart();
}

void PelkoLoader::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    restart();
}

void PelkoLoader::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // Nobody sees it: no frames.
    m_motion->stop();
}

void PelkoLoader::restart()
{
    m_motion->stop();
    m_phase = 0;
    m_motion->setDuration(m_reduceMotion ? kPulseMs : kTurnMs);
    if (isVisible())
        m_motion->start();
    update();
}

void PelkoLoader::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor color = m_tint.value_or(themeBrandColor().color());
    const qreal s = m_size;
    const qreal line = std::max<qreal>(1.5, s * 0.14);
    const QRectF box = QRectF(0, 0, s, s).adjusted(line / 2, line / 2, -line / 2, -line / 2);

    QPen pen(color, line, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    if (m_reduceMotion) {
        // The still "L", breathing.
        const qreal breath = 0.5 - 0.5 * std::cos(m_phase * 2 * std::numbers::pi);
        painter.setOpacity(1.0 - (1.0 - kDimOpacity) * breath);
        painter.setPen(pen);
        QPainterPath ell;
        ell.moveTo(box.left() + box.width() * 0.3, box.top());
        ell.lineTo(box.left() + box.width() * 0.3, box.bottom());
        ell.lineTo(box.right(), box.bottom());
        painter.drawPath(ell);
        return;
    }
    // The stem of the "L" and, as its foot, the ring: a faint track with the arc running round it.
    const qreal ringSide = box.width() * 0.72;
    const QRectF ring(box.right() - ringSide, box.bottom() - ringSide, ringSide, ringSide);
    QColor faint = color;
    faint.setAlphaF(0.22);
    painter.setPen(QPen(faint, line, Qt::SolidLine, Qt::RoundCap));
    painter.drawEllipse(ring);
    painter.setPen(pen);
    painter.drawLine(QPointF(box.left() + line / 2, box.top()), QPointF(box.left() + line / 2, ring.center().y()));
    const int start = int(std::lround(90 * 16 - m_phase * 360 * 16));
    painter.drawArc(ring, start, 130 * 16);
}

} // namespace pelko
