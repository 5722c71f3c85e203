#include "ui/kit/drag_helpers.h"

#include "ui/kit/shape_paths.h"
#include "ui/kit/spring.h"
#include "ui/kit/theme_colors.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QEvent>
#include <QMimeData>
#include <QPainter>
#include <QPen>
#include <QWidget>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace pelko {

// The frame drawn over a view that would take dropped text; it never takes a click.
class TextDropHighlight : public QWidget
{
public:
    explicit TextDropHighlight(QWidget *target) : QWidget(target), m_animation(new SpringAnimation(this))
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setGeometry(target->rect());
        m_animation->setSpring(standardSpring());
        connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
            m_opacity = value.toReal();
            update();
        });
        raise();
    }

    qreal opacity() const { return m_opacity; }
    void animateTo(qreal opacity) { m_animation->animate(m_opacity, opacity); }

    static constexpr qreal kTargetedOpacity = 0.45;

protected:
    void paintEvent(QPaintEvent *) override
    {
        if (m_opacity <= 0)
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        constexpr qreal line = 2;
        QColor color = themeBrandColor().color();
        color.setAlphaF(color.alphaF() * m_opacity);
        painter.setPen(QPen(color, line));
        // Stroked along the inside of the edge: the path is inset by half the line.
        const QRectF inner = QRectF(rect()).adjusted(line / 2, line / 2, -line / 2, -line / 2);
        painter.drawPath(continuousRoundedRect(inner, 20 - line / 2));
    }

private:
    SpringAnimation *m_animation;
    qreal m_opacity = 0;
};

bool carriesDraggedText(const QMimeData *mime)
{
    if (!mime)
        return false;
    const QStringList formats = mime->formats();
    return std::any_of(formats.begin(), formats.end(),
                       [](const QString &format) { return format.startsWith(u"text/"_s); });
}

namespace drag_helpers_detail {

// Takes a drag's arrival when it carries text; other drags pass by.
bool takeTextDragEnter(QEvent *event)
{
    auto *enter = static_cast<QDragEnterEvent *>(event);
    if (!carriesDraggedText(enter->mimeData()))
        return false;
    enter->acceptProposedAction();
    return true;
}

} // namespace drag_helpers_detail

SpringLoadedOpen::SpringLoadedOpen(QWidget *target, std::function<void()> open)
    : QObject(target), m_open(std::move(open))
{
    target->setAcceptDrops(true);
    target->installEventFilter(this);
}

bool SpringLoadedOpen::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::DragEnter:
        // Taking the enter keeps the moves and the leave coming; each position then refuses the drop.
        if (!drag_helpers_detail::takeTextDragEnter(event))
            return false;
        setTargeted(true);
        return true;
    case QEvent::DragMove:
        if (!m_targeted)
            return false;
        static_cast<QDragMoveEvent *>(event)->ignore();
        return true;
    case QEvent::DragLeave:
        setTargeted(false);
        return false;
    case QEvent::Drop:
        // The data is never taken; the drag is over all the same.
        event->ignore();
        setTargeted(false);
        return true;
    default:
        return QObject::eventFilter(watched, event);
    }
}

void SpringLoadedOpen::setTargeted(bool targeted)
{
    if (targeted == m_targeted)
        return;
    m_targeted = targeted;
    m_task.reset();
    if (!targeted)
        return;
    m_task = Clock::shared().callAfter(kHoverDelay, this, [this] {
        if (m_targeted && m_open)
            m_open();
    });
}

AcceptsTextDrop::AcceptsTextDrop(QWidget *target, std::function<void(const QString &)> onText)
    : QObject(target), m_target(target), m_onText(std::move(onText)), m_highlight(new TextDropHighlight(target))
{
    target->setAcceptDrops(true);
    target->installEventFilter(this);
}

qreal AcceptsTextDrop::highlightOpacity() const
{
    return m_highlight->opacity();
}

bool AcceptsTextDrop::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::Resize:
        m_highlight->setGeometry(m_target->rect());
        return false;
    case QEvent::ChildAdded:
        // Content added after the helper would cover the frame.
        m_highlight->raise();
        return false;
    case QEvent::DragEnter:
        if (!drag_helpers_detail::takeTextDragEnter(event))
            return false;
        setTargeted(true);
        return true;
    case QEvent::DragMove:
        if (!m_targeted)
            return false;
        static_cast<QDragMoveEvent *>(event)->acceptProposedAction();
        return true;
    case QEvent::DragLeave:
        setTargeted(false);
        return false;
    case QEvent::Drop: {
        auto *drop = static_cast<QDropEvent *>(event);
        setTargeted(false);
        if (!carriesDraggedText(drop->mimeData())) {
            drop->ignore();
            return true;
        }
        drop->acceptProposedAction();
        // Only the first piece of text counts; a drop of white space alone is taken and dropped silently.
        const QString text = drop->mimeData()->text().trimmed();
        if (text.isEmpty())
            return true;
        // Handed over after the drop has finished, so the receiver never runs inside the drag.
        QMetaObject::invokeMethod(
            this, [this, text] { if (m_onText) m_onText(text); }, Qt::QueuedConnection);
        return true;
    }
    default:
        return QObject::eventFilter(watched, event);
    }
}

void AcceptsTextDrop::setTargeted(bool targeted)
{
    if (targeted == m_targeted)
        return;
    m_targeted = targeted;
    m_highlight->animateTo(targeted ? TextDropHighlight::kTargetedOpacity : 0.0);
}

} // namespace pelko
