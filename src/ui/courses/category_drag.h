#pragma once
// Moving a recording onto a course folder by dragging its card. The application draws the whole drag itself (no
// system drag and drop): a card's CategoryDraggable feeds pointer positions in, the sidebar's rows register their
// frames as drop targets, and the window's CategoryDragGhost draws the floating card. All of them share the one
// CategoryDrag of the process. Geometry is in the coordinates of the window. Main thread only.
#include <QHashFunctions>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QString>
#include <QUuid>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace pelko {

class CourseCategory;
class LibraryStore;
class MeetingProject;
class ScheduledCall;

// Where a recording can be dropped: a course folder, or the row of all recordings (no folder).
struct DropTarget {
    enum class Kind : quint8 { all, category };
    Kind kind = Kind::all;
    QUuid id; // the folder's, for `category`

    static DropTarget all() { return {}; }
    static DropTarget category(const QUuid &id) { return {Kind::category, id}; }

    bool operator==(const DropTarget &other) const
    {
        return kind == other.kind && (kind == Kind::all || id == other.id);
    }
    // A fixed order for the hit test: the row of all recordings first, then folders by id.
    bool operator<(const DropTarget &other) const
    {
        if (kind != other.kind)
            return kind < other.kind;
        return kind == Kind::category && id < other.id;
    }
};

inline size_t qHash(const DropTarget &target, size_t seed = 0)
{
    return target.kind == DropTarget::Kind::all ? qHashMulti(seed, 0) : qHashMulti(seed, 1, target.id);
}

class CategoryDrag : public QObject
{
    Q_OBJECT
public:
    // The picture of the recording being dragged, fixed when the drag begins.
    struct Item {
        QUuid projectID;
        QString title;
        QString subtitle;
        QRectF startFrame;
        QPointF startPoint;
        bool operator==(const Item &) const = default;
    };

    struct Phase {
        enum class Kind : quint8 { dragging, landing, returning };
        Kind kind = Kind::dragging;
        // The centre of the target the ghost falls into, while landing.
        QPointF landingPoint;

        static Phase dragging() { return {}; }
        static Phase landing(const QPointF &point) { return {Kind::landing, point}; }
        static Phase returning() { return {Kind::returning, {}}; }
        bool operator==(const Phase &other) const
        {
            return kind == other.kind && (kind != Kind::landing || landingPoint == other.landingPoint);
        }
    };

    // The last target that received a recording, and a counter that grows by one per move.
    struct Bounce {
        DropTarget target;
        qint64 tick = 0;
        bool operator==(const Bounce &) const = default;
    };

    // A press must travel this far before it becomes a drag.
    static constexpr qreal kMinimumDistance = 6;
    // The pointer distance at which the ghost has shrunk and faded all it will.
    static constexpr qreal kProgressDistance = 360;
    static constexpr std::chrono::milliseconds kLandingReset{260};
    static constexpr std::chrono::milliseconds kReturnReset{320};
    // The receiving row bounces this long after the drop, once the ghost has fallen into it.
    static constexpr std::chrono::milliseconds kBounceDelay{180};
    // How long the toast of a move stays.
    static constexpr double kToastSeconds = 6;

    // Made on first use and kept for the life of the process.
    static CategoryDrag &shared();
    explicit CategoryDrag(QObject *parent = nullptr);
    ~CategoryDrag() override;

    const std::optional<Item> &item() const { return m_item; }
    const Phase &phase() const { return m_phase; }
    QPointF location() const { return m_location; }
    const std::optional<DropTarget> &hovered() const { return m_hovered; }
    const std::optional<Bounce> &bounce() const { return m_bounce; }

    // Kept by the targets themselves; writing them redraws nothing.
    const QMap<DropTarget, QRectF> &targets() const { return m_targets; }
    void setTargetFrame(const DropTarget &target, const QRectF &frame) { m_targets.insert(target, frame); }
    void removeTarget(const DropTarget &target) { m_targets.remove(target); }
    // Kept by the root view: false while the sidebar column is hidden, when nothing can be hovered.
    bool sidebarVisible() const { return m_sidebarVisible; }
    void setSidebarVisible(bool visible) { m_sidebarVisible = visible; }

    // Every pointer change of a card's drag: begins a drag when none is shown (an earlier one still landing or
    // returning keeps its item), follows the pointer and hit-tests the targets.
    void update(MeetingProject &project, const QRectF &frame, const QPointF &start, const QPointF &location);
    // The end of a card's drag: lands in the hovered target and moves the recording there, or flies back.
    void drop(LibraryStore *context);

    bool isDragging(const QUuid &projectID) const { return m_item && m_item->projectID == projectID; }
    // 0 ... 1 with the distance the pointer has travelled from where the drag began; 0 without a drag.
    qreal progress() const;
    void land(const QRectF &target);
    void returnToStart();
    // After `delay` (on the process clock) the drag ends, unless another drag has replaced it meanwhile.
    void scheduleReset(std::chrono::milliseconds delay);

    // The target under `point`, the first of targets() in their order that holds it; none while the sidebar is
    // hidden.
    std::optional<DropTarget> hitTest(const QPointF &point) const;

    static MeetingProject *fetchProject(const QUuid &id, LibraryStore *context);
    // The target as the toast names it.
    static QString folderName(const DropTarget &target, LibraryStore *context);
    static QString quotedName(const CourseCategory &category);
    void bump(const DropTarget &target, qint64 tick);
    // The toast's Undo: the recording back into `categoryID` (none: no folder), saved; nothing when it is gone.
    static void restore(MeetingProject *project, const std::optional<QUuid> &categoryID, LibraryStore *context);

Q_SIGNALS:
    // Each only when the value really changed.
    void itemChanged();
    void phaseChanged();
    void locationChanged();
    void hoveredChanged();
    void bounceChanged();

private:
    void setItem(const std::optional<Item> &item);
    void setPhase(const Phase &phase);
    void setLocation(const QPointF &location);
    void setHovered(const std::optional<DropTarget> &hovered);
    // Runs `call` after `delay` on the process clock while this lives.
    void after(std::chrono::milliseconds delay, std::function<void()> call);

    std::optional<Item> m_item;
    Phase m_phase;
    QPointF m_location;
    std::optional<DropTarget> m_hovered;
    std::optional<Bounce> m_bounce;
    QMap<DropTarget, QRectF> m_targets;
    bool m_sidebarVisible = true;

    struct Pending {
        std::unique_ptr<ScheduledCall> call;
        std::shared_ptr<bool> done;
    };
    std::vector<Pending> m_pending;
};

} // namespace pelko
