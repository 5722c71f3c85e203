/*
 * Arranges a summary's titled sections and their key points as a tree, paints it and answers the
 * mouse on it. No geometry is stored: layoutFor computes it from the width, the sections and the
 * collapsed set, and painting, hit testing, tooltips and size queries each ask it afresh, so they
 * agree for the same width. A click runs from press, which remembers a node in m_pressed, to
 * release, which toggles a section or hands a key point's source to the jump handler. Toggling
 * changes m_collapsed and then asks for new geometry and a repaint. Sections are known throughout
 * by their index in the summary's own list, not by their position in m_sections.
 */
#include "ui/editor/summary_mind_map.h"

#include "core/bilingual_text.h"
#include "ui/kit/app_font.h"
#include "ui/kit/appearance.h"
#include "ui/kit/plain_tool_tip.h"
#include "ui/kit/theme_colors.h"

#include <QFontMetricsF>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTextLayout>
#include <QToolTip>
#include <array>

using namespace Qt::StringLiterals;

namespace pelko {

size_t qHash(const MindMapNode &node, size_t seed)
{
    // Hashes the same three fields the defaulted equality compares, so equal nodes land in the
    // same bucket and can be found again in the bounds hash.
    return qHashMulti(seed, static_cast<int>(node.kind), node.section, node.point);
}

namespace summary_mind_map_detail {

// Light and dark values of the course-folder colours: Blue, Teal, Green, Amber, Coral, Rose, Violet.
constexpr std::array<std::pair<ColorValue, ColorValue>, SummaryMindMap::kPaletteSize> kFolderPalette{{
    {0x2F86F6, 0x5C9CEC},
    {0x1FA7C9, 0x45BFDA},
    {0x34A877, 0x55C796},
    {0xDDA021, 0xEDBB4A},
    {0xE77455, 0xF39478},
    {0xD65C8E, 0xEC82AC},
    {0x8063DD, 0x9D86EE},
}};

// Wide arrangement.
constexpr qreal kRootMaxWidth = 170;
constexpr qreal kRootToSections = 44;
constexpr qreal kSectionRowSpacing = 18;
// Width reserved for the section column. A section node may be narrower, but the points start
// after the full frame, so their left edges line up across rows.
constexpr qreal kSectionFrameWidth = 190;
constexpr qreal kSectionToPoints = 36;
constexpr qreal kPointsMaxWidth = 360;
// Compact arrangement.
constexpr qreal kCompactIndent = 26;
constexpr qreal kCompactSpacing = 14;
// Both.
constexpr qreal kPointSpacing = 8;
constexpr qreal kHeaderSpacing = 16;
// Below this a column would be too narrow to read; the map is clipped instead.
constexpr qreal kNarrowestText = 60;

// Text broken into lines no wider than a width, at most some number of them, the last one elided when cut.
struct TextBlock {
    QFont font;
    QStringList lines;
    // Counts whole line spacings in height, the same step draw() uses, so a node sized from it
    // holds what is drawn.
    QSizeF size{0, 0};

    // Distance from the block's top to its first baseline, used to put the badge's number level
    // with the title.
    qreal ascent() const { return QFontMetricsF(font).ascent(); }

    // Sets the painter's font but not its pen, so the caller chooses the text colour first.
    // drawText positions by baseline, hence the ascent added to the top edge.
    void draw(QPainter &painter, const QPointF &topLeft) const
    {
        painter.setFont(font);
        const QFontMetricsF metrics(font);
        for (qsizetype i = 0; i < lines.size(); ++i)
            painter.drawText(QPointF(topLeft.x(), topLeft.y() + metrics.ascent() + i * metrics.lineSpacing()),
                             lines[i]);
    }
};

// Lets QTextLayout break the text one line at a time and stops early at the last allowed line,
// which is cut by elision instead. With maxLines 1 the very first line takes that branch, so the
// whole text is elided onto it. maxLines must be at least 1, or the limit is never met.
TextBlock wrapped(const QFont &font, const QString &text, qreal maxWidth, int maxLines)
{
    TextBlock block{font, {}, {}};
    const QFontMetricsF metrics(font);
    QString flowing = text;
    // QTextLayout breaks at a line separator inside one layout. The swap is one character for one,
    // so the offsets reported by each line index correctly into this string.
    flowing.replace(u'\n', QChar::LineSeparator);
    QTextLayout layout(flowing, font);
    layout.beginLayout();
    qreal widest = 0;
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(maxWidth);
        if (block.lines.size() == maxLines - 1) {
            // The last allowed line takes the rest, elided.
            const QString rest = flowing.mid(line.textStart()).replace(QChar::LineSeparator, u' ');
            const QString shown = metrics.elidedText(rest, Qt::ElideRight, maxWidth);
            block.lines.append(shown);
            widest = std::max(widest, metrics.horizontalAdvance(shown));
            break;
        }
        QString piece = flowing.mid(line.textStart(), line.textLength());
        // The break character and trailing spaces belong to the line's text range but should not
        // be drawn.
        while (!piece.isEmpty() && (piece.back().isSpace() || piece.back() == QChar::LineSeparator))
            piece.chop(1);
        block.lines.append(piece);
        widest = std::max(widest, line.naturalTextWidth());
    }
    layout.endLayout();
    // Keeps at least one line, so a block has the height of a line even without text.
    if (block.lines.isEmpty())
        block.lines.append(QString());
    // Rounding up leaves room for fractional glyph widths, but never beyond the limit: with a
    // limit of 170, a widest line of 101.3 gives 102, while with a limit of 150.4 one of 150.2
    // gives 150.4 and not 151.
    block.size = QSizeF(std::min(std::ceil(widest), maxWidth), block.lines.size() * metrics.lineSpacing());
    return block;
}

} // namespace summary_mind_map_detail

namespace detail = summary_mind_map_detail;

// Result of one layout pass, with rectangles in widget coordinates once layoutFor returns. Points
// of collapsed sections have no entry, so neither painting nor hit testing has to filter them out.
struct SummaryMindMap::Layout {
    struct Section {
        int index = 0;
        QRectF rect;
        detail::TextBlock title;
        // Relative to the rectangle's top left corner, so it stays valid when the node is moved.
        // The badge below is held in the same coordinates as the rectangle and must be shifted
        // along with it.
        QPointF titleOrigin;
        // Set when the section is collapsed and has key points to count.
        std::optional<QRectF> badge;
        detail::TextBlock badgeText;
    };
    struct Point {
        MindMapNode node;
        QRectF rect;
        detail::TextBlock label;
    };

    QRectF header;
    detail::TextBlock headerText;
    QRectF root;
    detail::TextBlock rootText;
    QList<Section> sections;
    QList<Point> points;
    QSizeF size{0, 0};
};

SummaryMindMap::SummaryMindMap(const QString &title, const MeetingSummary &summary, bool compact, JumpHandler onJump,
                               QWidget *parent)
    : QWidget(parent), m_title(title), m_sections(titledSections(summary)), m_compact(compact),
      m_onJump(std::move(onJump))
{
    // Without tracking, move events arrive only while a button is held, and the cursor would not
    // change on hover.
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    connect(&Appearance::shared(), &Appearance::colorSchemeChanged, this, [this] { relayout(); });
}

// Keeps the original index beside each section. Titles "A", " " and "B" give (0, A) and (2, B), so
// B keeps the colour of slot 2 and answers to index 2 in toggle().
QList<std::pair<int, TopicSection>> SummaryMindMap::titledSections(const MeetingSummary &summary)
{
    QList<std::pair<int, TopicSection>> titled;
    for (qsizetype i = 0; i < summary.sections.size(); ++i) {
        const QString &title = summary.sections[i].title;
        // An empty title also counts as blank, since all_of holds for an empty range.
        const bool blank = std::ranges::all_of(title, [](QChar c) { return c == u' ' || c == u'\t'; });
        if (!blank)
            titled.append({static_cast<int>(i), summary.sections[i]});
    }
    return titled;
}

AdaptiveColor SummaryMindMap::sectionColor(int index)
{
    // The remainder of a negative number is negative in C++, so the size is added and the
    // remainder taken again: 9 gives slot 2, and -1 gives -1, then 6.
    const int slot = ((index % kPaletteSize) + kPaletteSize) % kPaletteSize;
    const auto &[light, dark] = detail::kFolderPalette[static_cast<size_t>(slot)];
    return AdaptiveColor::fromValues(light, dark);
}

// Tries the full-width colon first, then the ASCII colon followed by a space, then falls back to
// the text itself. Requiring the space keeps a time such as "10:30" whole, while "Budget: cut
// travel" becomes "Budget".
QString SummaryMindMap::pointLabel(const QString &text)
{
    const QString trimmed = text.trimmed();
    const auto headBefore = [&trimmed](const QString &separator) -> std::optional<QString> {
        const qsizetype at = trimmed.indexOf(separator);
        if (at < 0)
            return std::nullopt;
        const QString head = trimmed.left(at).trimmed();
        // Looks at the first separator only. A head of one character or more than 32 is refused,
        // and the next rule is tried.
        if (head.size() < 2 || head.size() > 32)
            return std::nullopt;
        return head;
    };
    if (const auto head = headBefore(u"："_s))
        return *head;
    if (const auto head = headBefore(u": "_s))
        return *head;
    // The threshold lies above the cut length so that shortening removes something: 44 characters
    // stay whole, while 45 become 42 and the ellipsis.
    if (trimmed.size() < 45)
        return trimmed;
    return trimmed.left(42) + u"…"_s;
}

QString SummaryMindMap::rootText(const QString &title)
{
    return title.isEmpty() ? bilingualText(u"本节内容"_s, u"This session") : title;
}

QPainterPath SummaryMindMap::connectorPath(const QRectF &parent, const QRectF &child, bool compact)
{
    QPainterPath path;
    if (!compact) {
        const QPointF start(parent.right(), parent.center().y());
        const QPointF end(child.left(), child.center().y());
        // Both control points share the middle x, each at the height of its own end, so the curve
        // leaves and arrives horizontally. From x 150 to 194, half is 22 and both controls sit at
        // x 172.
        const qreal half = (end.x() - start.x()) / 2;
        path.moveTo(start);
        path.cubicTo(QPointF(start.x() + half, start.y()), QPointF(end.x() - half, end.y()), end);
        return path;
    }
    // The elbow drops from 14 inside the parent's left edge. A child indented by 26 then lies 12
    // to the right of the drop, enough for the full corner radius of 10.
    const QPointF start(parent.left() + 14, parent.bottom());
    const QPointF corner(start.x(), child.center().y());
    const qreal dx = child.left() - corner.x();
    const qreal dy = corner.y() - start.y();
    // The corner shrinks when either leg is shorter than 10, and becomes square when the child is
    // not below and to the right, so the lines do not overshoot their ends.
    const qreal radius = dx >= 0 && dy >= 0 ? std::min({10.0, dx, dy}) : 0.0;
    path.moveTo(start);
    path.lineTo(corner.x(), corner.y() - radius);
    path.quadTo(corner, QPointF(corner.x() + radius, corner.y()));
    path.lineTo(child.left(), corner.y());
    return path;
}

void SummaryMindMap::toggle(int index)
{
    // remove() reports whether the index was there, so one call both expands a collapsed section
    // and tells that an expanded one has to be inserted.
    if (!m_collapsed.remove(index))
        m_collapsed.insert(index);
    relayout();
}

void SummaryMindMap::relayout()
{
    // Collapsing changes the height, so the surrounding layout must ask for the size again; a
    // repaint alone would keep the old space.
    updateGeometry();
    update();
}

// Builds the header, then either the compact outline or the wide three columns, from the same node
// builders. An empty map yields empty rectangles and a zero size. The builders place nodes at the
// origin, and each arrangement then shifts them into position.
SummaryMindMap::Layout SummaryMindMap::layoutFor(qreal width) const
{
    Layout layout;
    if (m_sections.isEmpty())
        return layout;
    // Widths under 120 are laid out as 120 and overflow the widget.
    const qreal available = std::max(width, detail::kNarrowestText * 2);

    layout.headerText = detail::wrapped(appFont(m_compact ? 19 : 21, FontWeight::semibold),
                                        bilingualText(u"脑图"_s, u"Mind Map"), available, 1);
    layout.header = QRectF(QPointF(0, 0), layout.headerText.size);
    const qreal treeTop = layout.header.bottom() + detail::kHeaderSpacing;

    // Section and point nodes, sized for the width their column may take.
    const auto sectionNode = [this](int index, const TopicSection &section, qreal maxWidth) {
        Layout::Section node;
        node.index = index;
        const bool badged = m_collapsed.contains(index) && !section.keyPoints.isEmpty();
        QSizeF badgeSize;
        if (badged) {
            node.badgeText = detail::wrapped(appFont(11, FontWeight::semibold),
                                             QString::number(section.keyPoints.size()), 200, 1);
            badgeSize = node.badgeText.size + QSizeF(12, 2);
        }
        // Takes off 12 of padding on each side and, when badged, the badge with a gap of 6. In a
        // frame of 190 with a badge 20 wide, the title may use 190 - 24 - 26 = 140.
        const qreal titleWidth =
            std::max(detail::kNarrowestText, maxWidth - 24 - (badged ? badgeSize.width() + 6 : 0));
        node.title = detail::wrapped(appFont(14, FontWeight::semibold), section.title, titleWidth, 3);
        const qreal contentWidth = node.title.size.width() + (badged ? 6 + badgeSize.width() : 0);
        // The badge sits on the title's first baseline.
        const qreal badgeTop = node.title.ascent() - (1 + (badged ? node.badgeText.ascent() : 0));
        // A badge rising above the title makes top negative, and subtracting it below pushes both
        // down into the padding. With ascents of 14 and 11, badgeTop is 14 - (1 + 11) = 2 and top
        // stays 0. Without a badge the size is the default -1 by -1, so the title alone sets the
        // bottom.
        const qreal top = std::min(0.0, badgeTop);
        const qreal bottom = std::max(node.title.size.height(), badgeTop + badgeSize.height());
        node.rect = QRectF(0, 0, contentWidth + 24, bottom - top + 16);
        node.titleOrigin = QPointF(12, 8 - top);
        if (badged)
            node.badge = QRectF(QPointF(12 + node.title.size.width() + 6, 8 - top + badgeTop), badgeSize);
        return node;
    };
    const auto pointNode = [](int index, int offset, const KeyPoint &point, qreal maxWidth) {
        Layout::Point node;
        node.node = MindMapNode::pointNode(index, offset);
        node.label = detail::wrapped(appFont(13, FontWeight::regular), pointLabel(point.text),
                                     std::max(detail::kNarrowestText, maxWidth - 20), 2);
        // Adds 10 at each side and 6 above and below, the same offset paintEvent uses to place the
        // label.
        node.rect = QRectF(QPointF(0, 0), node.label.size + QSizeF(20, 12));
        return node;
    };
    const auto rootNode = [this](qreal maxWidth) {
        return detail::wrapped(appFont(m_compact ? 15 : 16, FontWeight::semibold), rootText(m_title),
                               std::max(detail::kNarrowestText, maxWidth - 28), 3);
    };
    const auto shifted = [](QRectF rect, qreal x, qreal y) { return rect.translated(x, y); };

    if (m_compact) {
        layout.rootText = rootNode(available);
        layout.root = QRectF(QPointF(0, treeTop), layout.rootText.size + QSizeF(28, 20));
        // y is the bottom edge of what has been placed so far, and right the furthest edge
        // reached; together they become the size.
        qreal y = layout.root.bottom() + detail::kCompactSpacing;
        qreal right = layout.root.right();
        for (const auto &[index, section] : m_sections) {
            Layout::Section node = sectionNode(index, section, available - detail::kCompactIndent);
            node.rect = shifted(node.rect, detail::kCompactIndent, y);
            right = std::max(right, node.rect.right());
            y = node.rect.bottom();
            // The badge was computed for a node at the origin, so it moves by the node's final
            // corner.
            if (node.badge)
                node.badge = shifted(*node.badge, node.rect.left(), node.rect.top());
            layout.sections.append(node);
            if (!m_collapsed.contains(index)) {
                for (qsizetype p = 0; p < section.keyPoints.size(); ++p) {
                    Layout::Point point = pointNode(index, static_cast<int>(p), section.keyPoints[p],
                                                    available - 2 * detail::kCompactIndent);
                    point.rect = shifted(point.rect, 2 * detail::kCompactIndent, y + detail::kPointSpacing);
                    right = std::max(right, point.rect.right());
                    y = point.rect.bottom();
                    layout.points.append(point);
                }
            }
            y += detail::kCompactSpacing;
        }
        // The loop leaves one spacing after the last section, which is taken off here. At least
        // one section exists, because an empty map returned earlier.
        layout.size = QSizeF(std::max(right, layout.header.right()), y - detail::kCompactSpacing);
        return layout;
    }

    layout.rootText = rootNode(detail::kRootMaxWidth);
    const QSizeF rootSize = layout.rootText.size + QSizeF(28, 20);
    const qreal sectionX = rootSize.width() + detail::kRootToSections;
    const qreal pointsX = sectionX + detail::kSectionFrameWidth + detail::kSectionToPoints;
    // Points take the room left after the other columns, within 60 to 360. With a root 150 wide,
    // pointsX is 150 + 44 + 190 + 36 = 420, so a width of 700 leaves 280, while 900 is capped at
    // 360 and 440 is raised to 60.
    const qreal pointsWidth = std::clamp(available - pointsX, detail::kNarrowestText, detail::kPointsMaxWidth);

    // Rows first at the top of the tree, then the column and the root centred on each other.
    qreal y = 0;
    qreal right = sectionX + detail::kSectionFrameWidth;
    for (const auto &[index, section] : m_sections) {
        Layout::Section node = sectionNode(index, section, detail::kSectionFrameWidth);
        QList<Layout::Point> points;
        qreal columnHeight = 0;
        if (!m_collapsed.contains(index)) {
            for (qsizetype p = 0; p < section.keyPoints.size(); ++p) {
                Layout::Point point = pointNode(index, static_cast<int>(p), section.keyPoints[p], pointsWidth);
                if (!points.isEmpty())
                    columnHeight += detail::kPointSpacing;
                // Stacked from zero for now; the row's position is added once the height of the
                // whole stack is known.
                point.rect = shifted(point.rect, pointsX, columnHeight);
                columnHeight += point.rect.height();
                right = std::max(right, point.rect.right());
                points.append(point);
            }
        }
        // The taller side sets the row and the other is centred in it. A section 40 tall beside
        // points 100 tall moves down by 30, and the points stay at the top of the row.
        const qreal rowHeight = std::max(node.rect.height(), columnHeight);
        node.rect = shifted(node.rect, sectionX, y + (rowHeight - node.rect.height()) / 2);
        if (node.badge)
            node.badge = shifted(*node.badge, node.rect.left(), node.rect.top());
        layout.sections.append(node);
        for (Layout::Point &point : points) {
            point.rect = shifted(point.rect, 0, y + (rowHeight - columnHeight) / 2);
            layout.points.append(point);
        }
        y += rowHeight + detail::kSectionRowSpacing;
    }
    const qreal columnHeight = y - detail::kSectionRowSpacing;
    const qreal treeHeight = std::max(columnHeight, rootSize.height());
    // Either the column or the root fills the tree's height and the other is centred. With treeTop
    // 40, a column of 60 and a root of 80, the column starts at 50 and the root at 40.
    const qreal columnTop = treeTop + (treeHeight - columnHeight) / 2;
    for (Layout::Section &node : layout.sections) {
        node.rect = shifted(node.rect, 0, columnTop);
        if (node.badge)
            node.badge = shifted(*node.badge, 0, columnTop);
    }
    for (Layout::Point &point : layout.points)
        point.rect = shifted(point.rect, 0, columnTop);
    layout.root = QRectF(QPointF(0, treeTop + (treeHeight - rootSize.height()) / 2), rootSize);
    layout.size = QSizeF(std::max(right, layout.header.right()), treeTop + treeHeight);
    return layout;
}

// Points of a collapsed section are absent, so callers must allow for a failed lookup.
QHash<MindMapNode, QRectF> SummaryMindMap::nodeBounds() const
{
    QHash<MindMapNode, QRectF> bounds;
    const Layout layout = layoutFor(width());
    if (m_sections.isEmpty())
        return bounds;
    bounds.insert(MindMapNode::root(), layout.root);
    for (const Layout::Section &node : layout.sections)
        bounds.insert(MindMapNode::sectionNode(node.index), node.rect);
    for (const Layout::Point &point : layout.points)
        bounds.insert(point.node, point.rect);
    return bounds;
}

QRectF SummaryMindMap::headerBounds() const
{
    return layoutFor(width()).header;
}

// An empty result means no tooltip, and event() then hides one that is already showing.
QString SummaryMindMap::helpText(const MindMapNode &node) const
{
    switch (node.kind) {
    case MindMapNodeCase::root:
        return {};
    case MindMapNodeCase::section:
        return m_collapsed.contains(node.section) ? bilingualText(u"展开"_s, u"Expand")
                                                  : bilingualText(u"收起"_s, u"Collapse");
    case MindMapNodeCase::point:
        if (const KeyPoint *point = keyPoint(node))
            return point->text;
        return {};
    }
    return {};
}

// Decides both the hand cursor and whether a press is remembered. A point needs a jump handler as
// well as a source; a section qualifies even without key points.
bool SummaryMindMap::isClickable(const MindMapNode &node) const
{
    switch (node.kind) {
    case MindMapNodeCase::root:
        return false;
    case MindMapNodeCase::section:
        return true;
    case MindMapNodeCase::point: {
        const KeyPoint *point = keyPoint(node);
        return m_onJump && point && point->source.has_value();
    }
    }
    return false;
}

const KeyPoint *SummaryMindMap::keyPoint(const MindMapNode &node) const
{
    if (node.kind != MindMapNodeCase::point)
        return nullptr;
    // Compares the stored index rather than using it as a position, since skipped blank sections
    // make the two differ. The pointer leads into m_sections, which is filled in the constructor
    // and not changed afterwards.
    for (const auto &[index, section] : m_sections)
        if (index == node.section && node.point >= 0 && node.point < section.keyPoints.size())
            return &section.keyPoints[node.point];
    return nullptr;
}

std::optional<int> SummaryMindMap::badgeCount(int index) const
{
    // Same condition as the badge in layoutFor; the two have to change together, or the reported
    // count and the painted badge disagree.
    for (const auto &[at, section] : m_sections)
        if (at == index && m_collapsed.contains(index) && !section.keyPoints.isEmpty())
            return static_cast<int>(section.keyPoints.size());
    return std::nullopt;
}

std::optional<MindMapNode> SummaryMindMap::nodeAt(const QPointF &position) const
{
    const Layout layout = layoutFor(width());
    for (const Layout::Point &point : layout.points)
        if (point.rect.contains(position))
            return point.node;
    for (const Layout::Section &node : layout.sections) {
        // The rounded rectangle is the hit area.
        QPainterPath shape;
        // Uses the radius paintEvent draws with, so a click in the cut-off corner misses the
        // section. Points and the root are tested by their plain rectangles.
        shape.addRoundedRect(node.rect, 12, 12);
        if (shape.contains(position))
            return MindMapNode::sectionNode(node.index);
    }
    if (!m_sections.isEmpty() && layout.root.contains(position))
        return MindMapNode::root();
    return std::nullopt;
}

QSize SummaryMindMap::sizeHint() const
{
    // A practically unlimited width lets each text take its preferred room; in the wide
    // arrangement the column limits still hold.
    const QSizeF size = layoutFor(std::numeric_limits<int>::max() / 2).size;
    // toSize() rounds to the nearest integer, so one extra pixel covers a size rounded down: 300.4
    // becomes 300, then 301. An empty map stays at zero.
    return size.toSize() + QSize(1, 1) * (m_sections.isEmpty() ? 0 : 1);
}

QSize SummaryMindMap::minimumSizeHint() const
{
    // Lets a layout make the widget smaller than its content, which is then clipped.
    return {0, 0};
}

int SummaryMindMap::heightForWidth(int width) const
{
    // Narrower text wraps onto more lines and raises the height, so it is worked out per width and
    // rounded up to keep the last row whole.
    return static_cast<int>(std::ceil(layoutFor(width).size.height()));
}

void SummaryMindMap::paintEvent(QPaintEvent *)
{
    if (m_sections.isEmpty())
        return;
    const Layout layout = layoutFor(width());
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor primary = primaryTextColor().color();

    painter.setPen(primary);
    layout.headerText.draw(painter, layout.header.topLeft());

    // Connectors behind the nodes.
    painter.setBrush(Qt::NoBrush);
    // Computed for the same width as the layout above, so the lines meet the nodes painted below.
    const QHash<MindMapNode, QRectF> bounds = nodeBounds();
    for (const auto &[index, section] : m_sections) {
        const auto sectionRect = bounds.constFind(MindMapNode::sectionNode(index));
        if (sectionRect == bounds.cend())
            continue;
        const AdaptiveColor colour = sectionColor(index);
        painter.setPen(QPen(colour.withOpacity(0.6).color(), 1.6));
        painter.drawPath(connectorPath(layout.root, *sectionRect, m_compact));
        if (m_collapsed.contains(index))
            continue;
        painter.setPen(QPen(colour.withOpacity(0.45).color(), 1.2));
        for (qsizetype p = 0; p < section.keyPoints.size(); ++p) {
            const auto pointRect = bounds.constFind(MindMapNode::pointNode(index, static_cast<int>(p)));
            if (pointRect != bounds.cend())
                painter.drawPath(connectorPath(*sectionRect, *pointRect, m_compact));
        }
    }

    painter.setPen(Qt::NoPen);
    painter.setBrush(themeBrandColor().color());
    painter.drawRoundedRect(layout.root, 14, 14);
    painter.setPen(Qt::white);
    layout.rootText.draw(painter, layout.root.topLeft() + QPointF(14, 10));

    for (const Layout::Section &node : layout.sections) {
        const AdaptiveColor colour = sectionColor(node.index);
        // An empty m_pressed compares unequal to any node, so no separate check is needed.
        const bool pressed = m_pressed == MindMapNode::sectionNode(node.index);
        painter.save();
        if (pressed) {
            // A light press-down, the way the app's plain buttons answer a press.
            const QPointF centre = node.rect.center();
            // Moving the centre to the origin before scaling, and back after, shrinks the node
            // around its middle: one 200 wide loses 3 at each side. save() and restore() keep this
            // from reaching the next node.
            painter.translate(centre);
            painter.scale(0.97, 0.97);
            painter.translate(-centre);
        }
        painter.setPen(QPen(colour.withOpacity(0.55).color(), 1.2));
        painter.setBrush(colour.withOpacity(0.16).color());
        painter.drawRoundedRect(node.rect, 12, 12);
        painter.setPen(primary);
        node.title.draw(painter, node.rect.topLeft() + node.titleOrigin);
        if (node.badge) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(colour.withOpacity(0.15).color());
            painter.drawRoundedRect(*node.badge, node.badge->height() / 2, node.badge->height() / 2);
            painter.setPen(colour.color());
            node.badgeText.draw(painter, node.badge->topLeft() + QPointF(6, 1));
        }
        painter.restore();
    }

    QColor pointFill = primary;
    // Derived from the text colour, so the faint fill follows the light or dark look without a
    // colour of its own.
    pointFill.setAlphaF(0.04f);
    QColor pointText = primary;
    pointText.setAlphaF(0.88f);
    for (const Layout::Point &point : layout.points) {
        painter.setPen(QPen(sectionColor(point.node.section).withOpacity(0.35).color(), 1));
        painter.setBrush(pointFill);
        painter.drawRoundedRect(point.rect, 10, 10);
        painter.setPen(pointText);
        point.label.draw(painter, point.rect.topLeft() + QPointF(10, 6));
    }
}

void SummaryMindMap::mousePressEvent(QMouseEvent *event)
{
    // Holds a node from press to release only if it can be clicked, so a release over the root or
    // a point without a source does nothing.
    m_pressed = nodeAt(event->position());
    if (m_pressed && !isClickable(*m_pressed))
        m_pressed.reset();
    update();
}

void SummaryMindMap::mouseReleaseEvent(QMouseEvent *event)
{
    // Cleared before anything else, so the pressed look ends wherever the button comes up.
    // Releasing over a different node, or none, cancels the click.
    const std::optional<MindMapNode> pressed = std::exchange(m_pressed, std::nullopt);
    update();
    if (!pressed || nodeAt(event->position()) != pressed)
        return;
    if (pressed->kind == MindMapNodeCase::section) {
        toggle(pressed->section);
        return;
    }
    const KeyPoint *point = keyPoint(*pressed);
    // The handler is called last, so nothing here touches the widget after it returns.
    if (m_onJump && point && point->source)
        m_onJump(*point->source);
}

void SummaryMindMap::mouseMoveEvent(QMouseEvent *event)
{
    const std::optional<MindMapNode> node = nodeAt(event->position());
    setCursor(node && isClickable(*node) ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

bool SummaryMindMap::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        const std::optional<MindMapNode> node = nodeAt(help->pos());
        const QString text = node ? helpText(*node) : QString();
        if (text.isEmpty()) {
            QToolTip::hideText();
            // An ignored help event can go on to the parent widget, which may have a tip of its
            // own.
            event->ignore();
        } else {
            QToolTip::showText(help->globalPos(), plainToolTip(text), this);
        }
        return true;
    }
    return QWidget::event(event);
}

} // namespace pelko
