/*
 * Paints a rounded panel that accepts dragged URLs and passes the drop to the upload page.
 * Entering, leaving and dropping all go through setTargeted, which records the state and, if
 * highlighting is on, runs the animation whose value paintEvent uses as the mix of the two fills.
 */
#include "ui/upload/upload_drop_target.h"

#include "ui/kit/adaptive_color.h"
#include "ui/kit/appearance.h"
#include "ui/kit/theme_colors.h"
#include "ui/upload/upload_view.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

namespace pelko {

UploadDropTarget::UploadDropTarget(UploadView &page, qreal cornerRadius, qreal padding, bool highlights,
                                   QWidget *parent)
    : QWidget(parent)
    , m_page(page)
    , m_cornerRadius(cornerRadius)
    , m_highlights(highlights)
    , m_animation(new QVariantAnimation(this))
    , m_layout(new QHBoxLayout(this))
{
    // The padding is cut to whole pixels: 12.5 becomes 12.
    const int inset = int(padding);
    m_layout->setContentsMargins(inset, inset, inset, inset);
    setAcceptDrops(true);
    // Close to the standard spring (mass 1, stiffness 320, damping 44): settled in about a quarter second.
    m_animation->setDuration(260);
    m_animation->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_tint = value.toReal();
        update();
    });
    connect(&Appearance::shared(), &Appearance::colorsChanged, this, qOverload<>(&QWidget::update));
}

// Records the state even without highlighting, so isTargeted stays right for such a panel while
// its tint remains 0.
void UploadDropTarget::setTargeted(bool targeted)
{
    if (m_targeted == targeted)
        return;
    m_targeted = targeted;
    if (!m_highlights)
        return;
    m_animation->stop();
    // Starts from the tint on screen: a drag that leaves at 0.4 fades from 0.4 to 0 and doesn't
    // jump to 1 first.
    m_animation->setStartValue(m_tint);
    m_animation->setEndValue(targeted ? 1.0 : 0.0);
    m_animation->start();
}

void UploadDropTarget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor fill = mixedColor(themePanelFill().color(), themeSelectedTint().color(), m_tint);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), m_cornerRadius, m_cornerRadius);
    painter.fillPath(shape, fill);
}

void UploadDropTarget::dragEnterEvent(QDragEnterEvent *event)
{
    // A drag that isn't accepted here brings no drop event either.
    if (!event->mimeData()->hasUrls())
        return;
    event->acceptProposedAction();
    setTargeted(true);
}

void UploadDropTarget::dragLeaveEvent(QDragLeaveEvent *event)
{
    setTargeted(false);
    QWidget::dragLeaveEvent(event);
}

void UploadDropTarget::dropEvent(QDropEvent *event)
{
    // Qt sends no leave event after a drop, so the highlight is cleared here, whether or not the
    // page takes the data.
    setTargeted(false);
    if (m_page.handleDrop(*event->mimeData()))
        event->acceptProposedAction();
}

} // namespace pelko
