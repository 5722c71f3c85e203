/*
 * Turns Qt's enter and leave events into one hover flag and reports its changes first to the
 * callback, then through the signal, with the content filling the whole wrapper.
 */
#include "ui/today/hover_scope.h"

#include <QEnterEvent>
#include <QVBoxLayout>

namespace pelko {

HoverScope::HoverScope(const std::function<QWidget *(bool)> &content, std::function<void(bool)> onHover,
                       QWidget *parent)
    : QWidget(parent), m_onHover(std::move(onHover))
{
    setAttribute(Qt::WA_Hover);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_content = content ? content(m_hovering) : nullptr;
    if (m_content)
        layout->addWidget(m_content);
}

void HoverScope::enterEvent(QEnterEvent *event)
{
    QWidget::enterEvent(event);
    setHovering(true);
}

void HoverScope::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    setHovering(false);
}

void HoverScope::setHovering(bool hovering)
{
    // A repeated enter or leave is dropped here, so listeners hear of real changes only.
    if (hovering == m_hovering)
        return;
    m_hovering = hovering;
    if (m_onHover)
        m_onHover(hovering);
    Q_EMIT hoveringChanged(hovering);
}

} // namespace pelko
