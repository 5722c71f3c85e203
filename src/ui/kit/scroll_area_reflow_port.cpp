/*
 * Turns a scroll area's scroll bar signals and viewport resizes into the port's own signals, and
 * reads every position and size live from the widgets, so nothing kept here can go stale.
 */
#include "ui/kit/scroll_area_reflow_port.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QScrollBar>
#include <cmath>

namespace pelko {

ScrollAreaReflowPort::ScrollAreaReflowPort(QAbstractScrollArea *area) : ReflowScrollPort(area), m_area(area)
{
    QScrollBar *bar = area->verticalScrollBar();
    connect(bar, &QScrollBar::rangeChanged, this, &ReflowScrollPort::documentFrameChanged);
    connect(bar, &QScrollBar::valueChanged, this, &ReflowScrollPort::boundsChanged);
    connect(bar, &QScrollBar::sliderMoved, this, &ReflowScrollPort::liveScrolled);
    connect(bar, &QScrollBar::sliderReleased, this, &ReflowScrollPort::liveScrollEnded);
    area->viewport()->installEventFilter(this);
}

double ScrollAreaReflowPort::visibleTop() const
{
    return m_area ? m_area->verticalScrollBar()->value() : 0.0;
}

double ScrollAreaReflowPort::visibleHeight() const
{
    return m_area ? m_area->viewport()->height() : 0.0;
}

std::optional<double> ScrollAreaReflowPort::documentHeight() const
{
    if (!m_area)
        return std::nullopt;
    const QScrollBar *bar = m_area->verticalScrollBar();
    // A range of 0 to 600 under a viewport 400 high gives 1000. With an empty range the result is
    // the viewport's height, even where the content is shorter.
    return double(bar->maximum() - bar->minimum()) + m_area->viewport()->height();
}

void ScrollAreaReflowPort::setVisibleTop(double y)
{
    // The bar holds whole numbers and clamps to its range, so visibleTop() may differ from `y`
    // afterwards; a changed value also comes back as boundsChanged.
    if (m_area)
        m_area->verticalScrollBar()->setValue(int(std::lround(y)));
}

bool ScrollAreaReflowPort::eventFilter(QObject *watched, QEvent *event)
{
    if (m_area && watched == m_area->viewport() && event->type() == QEvent::Resize)
        Q_EMIT clipFrameChanged();
    return ReflowScrollPort::eventFilter(watched, event);
}

} // namespace pelko
