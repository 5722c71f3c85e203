/*
 * Turns events of a scroll area into reports to a ChatFollowState, and the state's revisions into
 * animated scrolls to the end. One event filter sits on both the viewport and the content widget.
 * A report can raise the revision, which queues a scroll for a later pass of the event loop.
 */
#include "ui/chat/chat_follow_modifier.h"

#include "ui/chat/chat_follow_state.h"
#include "ui/kit/spring.h"

#include <QEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>

namespace pelko {

ChatFollowModifier::ChatFollowModifier(ChatFollowState &state, QScrollArea *area)
    : QObject(area)
    , m_state(state)
    , m_area(area)
    , m_scroll(new SpringAnimation(this))
{
    m_scroll->setTimingCurve(easeOutCurve(), Milliseconds(kScrollDurationMs));
    connect(m_scroll, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_area->verticalScrollBar()->setValue(qRound(value.toDouble()));
    });
    connect(&m_state, &ChatFollowState::revisionChanged, this, &ChatFollowModifier::revisionChanged);
    area->viewport()->installEventFilter(this);
    watchContent();
    // An area already on screen had its show event before the filter was installed, so its height
    // is reported here; a hidden one reports when shown.
    if (area->isVisible())
        reportViewport();
}

void ChatFollowModifier::watchContent()
{
    QWidget *content = m_area->widget();
    if (content == m_content)
        return;
    if (m_content)
        m_content->removeEventFilter(this);
    m_content = content;
    if (content) {
        content->installEventFilter(this);
        reportFrame();
    }
}

bool ChatFollowModifier::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_area->viewport()) {
        switch (event->type()) {
        case QEvent::Enter:
            m_state.setHovering(true);
            break;
        case QEvent::Leave:
            m_state.setHovering(false);
            break;
        // Hovering is set before the delta is handed on, because the state drops wheel deltas
        // while it is not hovering.
        case QEvent::Wheel: {
            const auto *wheel = static_cast<QWheelEvent *>(event);
            // A wheel event that reaches the viewport happened over the list, whether or not an enter was seen.
            m_state.setHovering(m_area->viewport()->rect().contains(wheel->position().toPoint()));
            // Trackpads report points; a wheel notch of 120 eighths of a degree counts 15.
            const double deltaY =
                wheel->pixelDelta().isNull() ? wheel->angleDelta().y() / 8.0 : double(wheel->pixelDelta().y());
            m_state.scrollWheel(deltaY);
            break;
        }
        case QEvent::Show:
        case QEvent::Resize:
            reportViewport();
            break;
        case QEvent::ChildAdded:
        case QEvent::ChildRemoved:
            watchContent();
            break;
        default:
            break;
        }
    } else if (watched == m_content && (event->type() == QEvent::Move || event->type() == QEvent::Resize)) {
        reportFrame();
    }
    return false;
}

void ChatFollowModifier::reportViewport()
{
    const int height = m_area->viewport()->height();
    // A resize that changes only the width is dropped here; the initial -1 lets the first height
    // through.
    if (height == m_reportedViewport)
        return;
    m_reportedViewport = height;
    m_state.viewportChanged(height);
}

void ChatFollowModifier::reportFrame()
{
    // The geometry is relative to the viewport: content 900 high scrolled by 300 reports top -300
    // and bottom 600.
    if (m_content)
        m_state.frameChanged(QRectF(m_content->geometry()));
}

void ChatFollowModifier::revisionChanged()
{
    // Three revisions in one burst queue three calls, and only the one holding ticket 3 still
    // matches.
    const int ticket = ++m_ticket;
    if (m_state.revision() < 1)
        return;
    // Once around the event loop first, so the scroll area has taken the content's new size into its range.
    QMetaObject::invokeMethod(
        this,
        [this, ticket] {
            // Following is checked again because the user may have scrolled up while the call was
            // queued.
            if (ticket == m_ticket && m_state.following())
                scrollToEnd();
        },
        Qt::QueuedConnection);
}

void ChatFollowModifier::scrollToEnd()
{
    QScrollBar *bar = m_area->verticalScrollBar();
    if (bar->value() == bar->maximum())
        return;
    m_scroll->animate(double(bar->value()), double(bar->maximum()));
}

} // namespace pelko
