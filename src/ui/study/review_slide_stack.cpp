#include "ui/study/review_slide_stack.h"

#include <QLayout>
#include <QPainter>
#include <algorithm>

namespace pelko {

// The two pictures in motion, over the stack.
class ReviewSlideStack::Pictures : public QWidget
{
public:
    explicit Pictures(QWidget *parent) : QWidget(parent)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        hide();
    }

    QPixmap leaving;
    QPixmap entering;
    bool forward = true;
    qreal progress = 1;
    Motion motion;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        const qreal side = forward ? 1 : -1;
        const qreal shown = std::clamp(progress, 0.0, 1.0);
        if (!leaving.isNull()) {
            painter.setOpacity(1 - shown);
            painter.drawPixmap(QPointF(-side * motion.distance * progress, 0), leaving);
        }
        if (!entering.isNull()) {
            const qreal scale = motion.enterScale + (1 - motion.enterScale) * progress;
            const QPointF centre = QRectF(rect()).center();
            painter.setOpacity(shown);
            painter.translate(centre.x() + side * motion.distance * (1 - progress), centre.y());
            painter.scale(scale, scale);
            painter.translate(-centre);
            painter.drawPixmap(QPointF(0, 0), entering);
        }
    }
};

ReviewSlideStack::ReviewSlideStack(const Motion &motion, QWidget *parent)
    : QStackedWidget(parent), m_motion(motion), m_slide(new SpringAnimation(this)), m_pictures(new Pictures(this))
{
    m_pictures->motion = motion;
    m_slide->setSpring(motion.spring);
    connect(m_slide, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_pictures->progress = value.toReal();
        m_pictures->update();
    });
    connect(m_slide, &QVariantAnimation::finished, this, &ReviewSlideStack::finish);
}

bool ReviewSlideStack::isSliding() const
{
    return m_slide->state() == QAbstractAnimation::Running;
}

void ReviewSlideStack::replace(QWidget *view, bool forward)
{
    QWidget *old = m_view;
    m_forward = forward;
    const bool animate = old && isVisible() && width() > 0 && height() > 0;
    QPixmap leaving;
    if (animate) {
        // A slide under way leaves from where its new view was drawn.
        leaving = isSliding() && !m_pictures->entering.isNull() ? m_pictures->entering : old->grab();
    }
    m_view = view;
    addWidget(view);
    setCurrentWidget(view);
    if (old) {
        removeWidget(old);
        old->hide();
        old->deleteLater();
    }
    if (!animate) {
        m_slide->stop();
        finish();
        return;
    }
    m_pictures->leaving = leaving;
    layout()->activate();
    if (view->layout())
        view->layout()->activate();
    m_pictures->entering = view->grab();
    m_pictures->forward = forward;
    m_pictures->progress = 0;
    // The view works from the start (it is shown, and does what it does on showing) but stands outside the
    // stack's clip until the pictures come to rest.
    view->move(width() + kParkingGap, 0);
    m_pictures->setGeometry(rect());
    m_pictures->raise();
    m_pictures->show();
    m_slide->animate(0.0, 1.0);
}

void ReviewSlideStack::finish()
{
    m_pictures->hide();
    m_pictures->leaving = QPixmap();
    m_pictures->entering = QPixmap();
    if (m_view)
        m_view->setGeometry(contentsRect());
    Q_EMIT settled();
}

void ReviewSlideStack::resizeEvent(QResizeEvent *event)
{
    QStackedWidget::resizeEvent(event);
    m_pictures->setGeometry(rect());
    // The stack's layout has just placed the current view over the stack; mid-slide it must keep waiting outside
    // the clip, or it shows through the part-transparent pictures.
    if (isSliding() && m_view)
        m_view->move(width() + kParkingGap, 0);
}

} // namespace pelko
