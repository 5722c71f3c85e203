#include "ui/today/today_viewport.h"

#include <QWidget>
#include <algorithm>
#include <cmath>

namespace pelko {

void TodayViewport::setHeight(double height)
{
    // NaN is unequal even to itself, so it always notifies.
    if (height == m_height)
        return;
    m_height = height;
    Q_EMIT heightChanged();
}

double ConversationMaxHeight::limit(double viewportHeight)
{
    // std::max keeps its first argument when the other is NaN; a height that means nothing gives the floor.
    if (std::isnan(viewportHeight))
        return kFloor;
    return std::max(viewportHeight - kReserved, kFloor);
}

ConversationMaxHeight::ConversationMaxHeight(TodayViewport &viewport, QWidget *target)
    : QObject(target), m_viewport(&viewport), m_target(target)
{
    connect(&viewport, &TodayViewport::heightChanged, this, &ConversationMaxHeight::apply);
    apply();
}

double ConversationMaxHeight::limit() const
{
    return limit(m_viewport ? m_viewport->height() : TodayViewport::kStartHeight);
}

void ConversationMaxHeight::apply()
{
    m_target->setMaximumHeight(int(std::lround(limit())));
    m_target->updateGeometry();
    Q_EMIT limitChanged();
}

} // namespace pelko
