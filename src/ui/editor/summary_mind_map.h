#pragma once
// A recording's summary drawn as a mind map: the recording at the root, one node per titled section, one per key
// point, joined by curves in the section's colour. Sections collapse and expand on a click; a key point that cites
// a transcript segment jumps to it. Painted in one widget so the connectors always follow the nodes exactly.
#include "model/meeting_summary.h"
#include "ui/kit/adaptive_color.h"

#include <QHash>
#include <QPainterPath>
#include <QRectF>
#include <QSet>
#include <QWidget>
#include <functional>
#include <utility>

namespace pelko {

enum class MindMapNodeCase : quint8 { root, section, point };

// A node whose bounds the connectors are drawn between: the root, a section by its list index, or a key point by
// its section's list index and its offset in that section's key points.
struct MindMapNode {
    MindMapNodeCase kind = MindMapNodeCase::root;
    int section = -1;
    int point = -1;

    static MindMapNode root() { return {}; }
    static MindMapNode sectionNode(int index) { return {MindMapNodeCase::section, index, -1}; }
    static MindMapNode pointNode(int index, int offset) { return {MindMapNodeCase::point, index, offset}; }

    bool operator==(const MindMapNode &) const = default;
};

size_t qHash(const MindMapNode &node, size_t seed = 0);

class SummaryMindMap : public QWidget
{
    Q_OBJECT
public:
    using JumpHandler = std::function<void(qint64)>;

    static constexpr int kPaletteSize = 7;

    SummaryMindMap(const QString &title, const MeetingSummary &summary, bool compact, JumpHandler onJump = {},
                   QWidget *parent = nullptr);

    // (list index, section) of the sections whose title is not blank, in list order; a skipped section's index is
    // not given to another.
    static QList<std::pair<int, TopicSection>> titledSections(const MeetingSummary &summary);
    // Entry (index mod 7) of the course-folder palette.
    static AdaptiveColor sectionColor(int index);
    // The short label of a key point: the part before a colon when it is a sensible heading, else the text,
    // shortened to 42 characters and "…" when long.
    static QString pointLabel(const QString &text);
    // The root's text: the title, or "This session" when there is none.
    static QString rootText(const QString &title);
    // The connector from a parent node to a child node: an S-curve in the wide arrangement, an elbow in the compact.
    static QPainterPath connectorPath(const QRectF &parent, const QRectF &child, bool compact);

    const QSet<int> &collapsed() const { return m_collapsed; }
    void toggle(int index);
    // Nothing is drawn when no section has a title.
    bool isEmptyMap() const { return m_sections.isEmpty(); }
    // The bounds of every node shown, in widget coordinates, laid out for the current width.
    QHash<MindMapNode, QRectF> nodeBounds() const;
    // The header's bounds; empty when the map is empty.
    QRectF headerBounds() const;
    // "Collapse"/"Expand" for a section, the full text for a point, nothing for the root.
    QString helpText(const MindMapNode &node) const;
    // Whether pressing the node does something.
    bool isClickable(const MindMapNode &node) const;
    // The collapse badge's count of a section, or nothing when it shows none.
    std::optional<int> badgeCount(int index) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    bool event(QEvent *event) override;

private:
    struct Layout;
    Layout layoutFor(qreal width) const;
    std::optional<MindMapNode> nodeAt(const QPointF &position) const;
    // The key point a point node stands for; null for other nodes or one out of range.
    const KeyPoint *keyPoint(const MindMapNode &node) const;
    void relayout();

    QString m_title;
    QList<std::pair<int, TopicSection>> m_sections;
    bool m_compact;
    JumpHandler m_onJump;
    QSet<int> m_collapsed;
    std::optional<MindMapNode> m_pressed;
};

} // namespace pelko
