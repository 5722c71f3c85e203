#include "app/toolbar_metrics.h"

#include <cmath>

namespace pelko {

namespace toolbar_metrics_detail {

// NaN differs from everything, itself included, so a NaN is always stored and announced.
bool differs(qreal a, qreal b)
{
    return std::isnan(a) || std::isnan(b) || a != b;
}

} // namespace toolbar_metrics_detail

void ToolbarMetrics::setSidebarWidth(qreal width)
{
    if (!toolbar_metrics_detail::differs(m_sidebarWidth, width))
        return;
    m_sidebarWidth = width;
    Q_EMIT sidebarWidthChanged();
}

void ToolbarMetrics::setWindowWidth(qreal width)
{
    if (!toolbar_metrics_detail::differs(m_windowWidth, width))
        return;
    m_windowWidth = width;
    Q_EMIT windowWidthChanged();
}

} // namespace pelko
