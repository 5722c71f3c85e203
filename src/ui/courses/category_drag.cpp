/*
 * Keeps the state of one drag at a time and signals each change of it. Pointer moves enter through
 * update(), which takes up an item when there is none and then looks for the target under the
 * pointer. land() and returnToStart() leave the item in place, so that the ending can still be
 * drawn, and scheduleReset() clears it later. The setters store a value before they signal, so a
 * slot that reads the drag back sees the new one.
 */
#include "ui/courses/category_drag.h"

#include "core/calendar.h"
#include "core/clock.h"
#include "core/date_formatters.h"
#include "model/meeting_project.h"

#include <QLineF>
#include <algorithm>

namespace pelko {

CategoryDrag &CategoryDrag::shared()
{
    static CategoryDrag *instance = new CategoryDrag;
    return *instance;
}

CategoryDrag::CategoryDrag(QObject *parent) : QObject(parent) {}

CategoryDrag::~CategoryDrag() = default;

void CategoryDrag::setItem(const std::optional<Item> &item)
{
    if (item == m_item)
        return;
    m_item = item;
    Q_EMIT itemChanged();
}

void CategoryDrag::setPhase(const Phase &phase)
{
    if (phase == m_phase)
        return;
    m_phase = phase;
    Q_EMIT phaseChanged();
}

void CategoryDrag::setLocation(const QPointF &location)
{
    if (location == m_location)
        return;
    m_location = location;
    Q_EMIT locationChanged();
}

void CategoryDrag::setHovered(const std::optional<DropTarget> &hovered)
{
    if (hovered == m_hovered)
        return;
    m_hovered = hovered;
    Q_EMIT hoveredChanged();
}

void CategoryDrag::update(MeetingProject &project, const QRectF &frame, const QPointF &start, const QPointF &location)
{
    // The pointer first, so that a ghost appearing for a new item appears under it.
    setLocation(location);
    if (!m_item) {
        const Date now = Clock::shared().now();
        setItem(Item{project.id(), project.displayTitle(), dateTimeLine(project.createdAt(), now, Calendar::current()),
                     frame, start});
        setPhase(Phase::dragging());
    }
    setHovered(hitTest(location));
}

std::optional<DropTarget> CategoryDrag::hitTest(const QPointF &point) const
{
    if (!m_sidebarVisible)
        return std::nullopt;
    for (auto it = m_targets.cbegin(); it != m_targets.cend(); ++it) {
        // The minimum edges belong to the rectangle, the maximum ones to its neighbour.
        const QRectF &frame = it.value();
        // QRectF::contains() would count both edges: with rows at 0 to 40 and 40 to 80, y = 40
        // would lie in both, while here it falls in the second.
        if (point.x() >= frame.left() && point.x() < frame.left() + frame.width() && point.y() >= frame.top()
            && point.y() < frame.top() + frame.height())
            return it.key();
    }
    return std::nullopt;
}

qreal CategoryDrag::progress() const
{
    if (!m_item)
        return 0;
    // 90 units of travel give 0.25; 720 would give 2 and are capped at 1.
    return std::min<qreal>(QLineF(m_item->startPoint, m_location).length() / kProgressDistance, 1.0);
}

void CategoryDrag::land(const QRectF &target)
{
    setPhase(Phase::landing(target.center()));
}

void CategoryDrag::returnToStart()
{
    // The phase goes first, so that the location change that follows is already seen as part of
    // the return, not as one more pointer move.
    setPhase(Phase::returning());
    if (m_item)
        setLocation(m_item->startPoint);
}

void CategoryDrag::scheduleReset(std::chrono::milliseconds delay)
{
    // The start point is kept beside the id, so that a new drag of the same recording from another
    // spot counts as a later drag.
    const std::optional<QUuid> projectID = m_item ? std::optional(m_item->projectID) : std::nullopt;
    const std::optional<QPointF> startPoint = m_item ? std::optional(m_item->startPoint) : std::nullopt;
    after(delay, [this, projectID, startPoint] {
        const std::optional<QUuid> nowID = m_item ? std::optional(m_item->projectID) : std::nullopt;
        const std::optional<QPointF> nowStart = m_item ? std::optional(m_item->startPoint) : std::nullopt;
        // A later drag has taken the item over: the reset is not ours to make.
        if (nowID != projectID || nowStart != startPoint)
            return;
        // The item goes first: with it still set, the change back to dragging would send the ghost
        // towards the pointer again.
        setItem(std::nullopt);
        setPhase(Phase::dragging());
    });
}

void CategoryDrag::bump(const DropTarget &target, qint64 tick)
{
    const Bounce bounce{target, tick};
    if (m_bounce == bounce)
        return;
    m_bounce = bounce;
    Q_EMIT bounceChanged();
}

void CategoryDrag::after(std::chrono::milliseconds delay, std::function<void()> call)
{
    // A finished call stays in the list until the next after() sweeps it out; its own function
    // merely sets the flag.
    std::erase_if(m_pending, [](const Pending &pending) { return *pending.done; });
    // Shared by the list entry and the function, so the flag stays put when the vector moves its
    // entries.
    auto done = std::make_shared<bool>(false);
    m_pending.push_back(Pending{Clock::shared().callAfter(delay, this,
                                                          [done, call = std::move(call)] {
                                                              *done = true;
                                                              call();
                                                          }),
                                done});
}

} // namespace pelko
