/*
 * Places a document's paragraphs one under another and answers painting, hit tests and size
 * queries from the result. Qt reports each edit to documentChanged, which either lays everything
 * out through layoutAll or replaces the extents of the touched paragraphs and shifts those below.
 * A paragraph's lines and top live in its own QTextLayout; m_extents adds one height and right end
 * per paragraph, indexed by block number, so it must stay as long as the document's block count.
 * m_frame holds the margins and width the lines were made for. Until m_valid is set, the queries
 * give empty answers and draw paints nothing.
 */
#include "ui/editor/doc_flow_layout.h"

#include <QPaintDevice>
#include <QPainter>
#include <QPalette>
#include <QStyle>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextLayout>
#include <algorithm>
#include <climits>
#include <cmath>

QT_BEGIN_NAMESPACE
// Qt's reference resolution for scaling margins and line distances to a paint device; the layout must scale as
// Qt's own does for the text to sit where it always has.
Q_GUI_EXPORT int qt_defaultDpiY();
QT_END_NAMESPACE

namespace pelko {
namespace doc_flow_layout_detail {

// Rounds to the nearest 1/64: 10.01 becomes 640.64 and then 641. Sums of such integers are exact,
// so shifting paragraphs again and again builds up no rounding error.
int fixed(qreal value)
{
    return int(std::lround(value * 64.0));
}

// Dividing by a power of two loses nothing, so fixed(real(v)) gives v back. blockTop depends on
// this to recover the integer top from the position stored in the text layout.
qreal real(int value)
{
    return value / 64.0;
}

} // namespace doc_flow_layout_detail

using doc_flow_layout_detail::fixed;
using doc_flow_layout_detail::real;

DocFlowLayout::DocFlowLayout(QTextDocument *document)
    : QAbstractTextDocumentLayout(document)
    , m_document(document)
{
}

// The device is read first because setDocumentLayout hands the document the new layout and deletes
// the old one. It is set before the handover so that the first layout is already measured for it.
DocFlowLayout *DocFlowLayout::install(QTextDocument *document)
{
    QPaintDevice *device = document->documentLayout()->paintDevice();
    auto *layout = new DocFlowLayout(document);
    layout->setPaintDevice(device);
    document->setDocumentLayout(layout);
    return layout;
}

// A 72 dpi device against a reference of 96 gives 0.75; without a device lengths stay unscaled.
qreal DocFlowLayout::deviceScale() const
{
    const QPaintDevice *device = paintDevice();
    return device ? qreal(device->logicalDpiY()) / qreal(qt_defaultDpiY()) : 1.0;
}

// Border and padding count on all four sides, on top of each margin. A page width below zero,
// which stands for no fixed width, is taken as 0. A page 600 wide with side margins of 40 and no
// border or padding has a contentsWidth of 520 * 64 = 33280. documentChanged compares the result
// with m_frame to notice that the lines were made for other measures.
DocFlowLayout::Frame DocFlowLayout::currentFrame() const
{
    const QTextFrameFormat format = m_document->rootFrame()->frameFormat();
    const int edge = fixed(format.border()) + fixed(format.padding());
    Frame frame;
    frame.left = fixed(format.leftMargin()) + edge;
    frame.top = fixed(format.topMargin()) + edge;
    frame.rightMargin = fixed(format.rightMargin()) + edge;
    frame.bottomMargin = fixed(format.bottomMargin()) + edge;
    const qreal width = format.width().value(std::max<qreal>(0, m_document->pageSize().width()));
    frame.contentsWidth = fixed(width) - frame.left - frame.rightMargin;
    return frame;
}

// A bottom margin of 8 above a top margin of 12 leaves 12, or 15 at a scale of 1.25, returned as
// 960. Negative margins are not scaled.
int DocFlowLayout::marginBetween(const QTextBlock &previous, const QTextBlock &next) const
{
    qreal margin = std::max(next.blockFormat().topMargin(), previous.blockFormat().bottomMargin());
    if (margin > 0 && paintDevice())
        margin *= deviceScale();
    return fixed(margin);
}

// Although const, this rewrites the lines and the position of the block's QTextLayout. It reads
// m_frame, which must be current before the call. The caller has to store the returned extent
// under the block's number.
DocFlowLayout::Extent DocFlowLayout::layoutBlock(const QTextBlock &block, int y) const
{
    QTextLayout *layout = block.layout();
    const QTextBlockFormat format = block.blockFormat();
    const Qt::LayoutDirection direction = block.textDirection();
    int indent = 0;
    if (format.indent() != 0)
        indent = fixed(format.indent() * deviceScale() * m_document->indentWidth());
    // The indent goes on the side where reading starts: left for left-to-right text, right for
    // right-to-left.
    const int leftMargin = fixed(format.leftMargin()) + (direction == Qt::RightToLeft ? 0 : indent);
    const int rightMargin = fixed(format.rightMargin()) + (direction == Qt::RightToLeft ? indent : 0);
    layout->setPosition(QPointF(real(m_frame.left), real(y)));

    QTextOption option = m_document->defaultTextOption();
    option.setTextDirection(direction);
    option.setTabs(format.tabPositions());
    Qt::Alignment align = option.alignment();
    if (format.hasProperty(QTextFormat::BlockAlignment))
        align = format.alignment();
    // Turns left and right into the sides they mean for the text direction, so default left
    // alignment puts right-to-left text on the right.
    option.setAlignment(QStyle::visualAlignment(direction, align));
    // With no page width there is nothing to wrap against, so lines end only at explicit line
    // breaks.
    if (format.nonBreakableLines() || m_document->pageSize().width() < 0)
        option.setWrapMode(QTextOption::ManualWrap);
    layout->setTextOption(option);
    const bool wordOrAnywhere = option.wrapMode() == QTextOption::WrapAtWordBoundaryOrAnywhere;

    const qreal dpiScale = paintDevice() && paintDevice()->logicalDpiY() != qt_defaultDpiY() ? deviceScale() : 1.0;
    const int start = y;
    const int frameRight = m_frame.left + m_frame.contentsWidth;
    // A negative paragraph margin cannot push the text outside the frame: the limits are clamped
    // to its edges.
    const int left0 = std::max(m_frame.left, m_frame.left + leftMargin);
    const int right0 = std::min(frameRight, frameRight - rightMargin);
    Extent extent;
    int bottom = y;
    bool firstLine = true;
    layout->beginLayout();
    while (true) {
        QTextLine line = layout->createLine();
        if (!line.isValid())
            break;
        line.setLeadingIncluded(true);
        int left = left0;
        int right = right0;
        if (firstLine) {
            const int textIndent = fixed(format.textIndent());
            if (direction == Qt::LeftToRight)
                left += textIndent;
            else
                right -= textIndent;
            firstLine = false;
        }
        line.setLineWidth(real(right - left));
        // Text that still does not fit after a second try, such as one long word, gets a line as
        // wide as the text itself. It then sticks out of the column, and extent.right carries that
        // width into documentSize.
        if (fixed(line.naturalTextWidth()) > right - left) {
            line.setLineWidth(real(right - left));
            if (fixed(line.naturalTextWidth()) > right - left) {
                if (wordOrAnywhere) {
                    option.setWrapMode(QTextOption::WrapAnywhere);
                    layout->setTextOption(option);
                }
                line.setLineWidth(std::max<qreal>(line.naturalTextWidth(), real(right - left)));
                if (wordOrAnywhere) {
                    option.setWrapMode(QTextOption::WordWrap);
                    layout->setTextOption(option);
                }
            }
        }
        // The step to the next line comes from the rounded-up sum of ascent, descent and leading.
        // With 12, 3.4 and 0 that is 16, and a proportional height of 150% makes it 24, or 1536
        // units.
        const qreal raw = std::ceil(line.ascent() + line.descent() + line.leading());
        const int lineHeight = fixed(format.lineHeight(raw, dpiScale));
        const int lineBottom = fixed(format.lineHeight(line.height(), dpiScale));
        int adjustment = 0;
        if (format.lineHeightType() == QTextBlockFormat::FixedHeight)
            adjustment = fixed(line.ascent() + std::max<qreal>(line.leading(), 0)) - (lineHeight * 4) / 5;
        else if (format.lineHeightType() == QTextBlockFormat::MinimumHeight)
            adjustment = fixed(line.height()) - lineHeight;
        // Line positions are relative to the layout's position, which is why documentChanged can
        // move a whole paragraph by changing that position alone.
        line.setPosition(QPointF(real(left - m_frame.left), real(y - start - adjustment)));
        bottom = y + lineBottom;
        y += lineHeight;
        extent.right = std::max(extent.right, fixed(line.x() + line.naturalTextWidth()) + rightMargin);
    }
    // The last line may reach further down than its step, and the paragraph's height must cover
    // both.
    y = std::max(y, bottom);
    layout->endLayout();
    extent.height = y - start;
    return extent;
}

void DocFlowLayout::layoutAll()
{
    // Must come before the loop, since layoutBlock takes its left edge and width from m_frame.
    m_frame = currentFrame();
    m_extents.clear();
    m_extents.reserve(size_t(m_document->blockCount()));
    int y = m_frame.top;
    QTextBlock previous;
    // The first paragraph has no predecessor, so its top margin is not applied and it starts right
    // at the frame's top. With a top of 640, a first height of 1280 and a margin of 512, the
    // second paragraph starts at 2432.
    for (QTextBlock block = m_document->begin(); block.isValid(); block = block.next()) {
        if (previous.isValid())
            y += marginBetween(previous, block);
        const Extent extent = layoutBlock(block, y);
        m_extents.push_back(extent);
        y += extent.height;
        previous = block;
    }
    m_valid = true;
}

int DocFlowLayout::blockTop(const QTextBlock &block) const
{
    return fixed(block.layout()->position().y());
}

// Needs only the last paragraph, because every partial layout also updates the positions of the
// paragraphs below the edit.
int DocFlowLayout::contentsBottom() const
{
    const QTextBlock last = m_document->lastBlock();
    if (!last.isValid() || m_extents.empty())
        return m_frame.top;
    return blockTop(last) + m_extents.back().height;
}

void DocFlowLayout::documentChanged(int from, int charsRemoved, int charsAdded)
{
    QTextBlock cleared = m_document->findBlock(from);
    QTextBlock clearEnd = m_document->findBlock(std::max(0, from + charsAdded - 1));
    if (clearEnd.isValid())
        clearEnd = clearEnd.next();
    for (; cleared.isValid() && cleared != clearEnd; cleared = cleared.next())
        cleared.clearLayout();
    // A null page size gives no width to lay out for. Clearing m_valid makes the next change with
    // a real size take the full path, since the extents no longer match the text.
    if (m_document->pageSize().isNull()) {
        m_valid = false;
        return;
    }

    const int length = m_document->characterCount();
    // Qt announces a change that concerns the whole document, such as a new page size, as all
    // characters added and none removed.
    const bool whole = charsRemoved == 0 && charsAdded == length;
    if (whole || !m_valid || currentFrame() != m_frame) {
        layoutAll();
        reportSize();
        Q_EMIT update(QRectF(0, 0, qreal(INT_MAX), qreal(INT_MAX)));
        return;
    }

    // The paragraphs the change reaches, from the one holding its start to the one starting at its end.
    const QTextBlock first = m_document->findBlock(from);
    // Pressing Enter at position 10 adds one character and starts a new paragraph at 11. As 11 <=
    // 10 + 1, both halves of the split are laid out.
    QTextBlock last = first;
    while (last.next().isValid() && last.next().position() <= from + charsAdded)
        last = last.next();
    const int firstNumber = first.blockNumber();
    const int lastNumber = last.blockNumber();
    // Translates the last touched paragraph into the numbering m_extents still has. Splitting
    // paragraph 3 of 10 gives added = 1, lastNumber = 4 and oldLast = 3: one extent goes and two
    // come. Joining 3 and 4 gives added = -1, lastNumber = 3 and oldLast = 4: two go and one
    // comes.
    const int added = m_document->blockCount() - int(m_extents.size());
    const int oldLast = lastNumber - added;
    // oldLast may be firstNumber - 1, when paragraphs were only inserted and nothing is erased.
    // Outside these bounds the old extents cannot be matched to the new paragraphs, so all are
    // rebuilt.
    if (oldLast < firstNumber - 1 || oldLast >= int(m_extents.size())) {
        layoutAll();
        reportSize();
        Q_EMIT update(QRectF(0, 0, qreal(INT_MAX), qreal(INT_MAX)));
        return;
    }
    m_extents.erase(m_extents.begin() + firstNumber, m_extents.begin() + oldLast + 1);
    m_extents.insert(m_extents.begin() + firstNumber, size_t(lastNumber - firstNumber + 1), Extent{});

    int y = m_frame.top;
    const QTextBlock before = first.previous();
    if (before.isValid())
        y = blockTop(before) + m_extents[size_t(firstNumber - 1)].height;
    // Repainted from the bottom of the paragraph above, not the edited one's new top: a margin that grew leaves
    // old text in the gap.
    const int top = y;
    if (before.isValid())
        y += marginBetween(before, first);
    QTextBlock block = first;
    for (int number = firstNumber; number <= lastNumber; ++number, block = block.next()) {
        if (number > firstNumber)
            y += marginBetween(block.previous(), block);
        m_extents[size_t(number)] = layoutBlock(block, y);
        y += m_extents[size_t(number)].height;
    }

    // The paragraphs below keep their lines; they move only when the edited ones changed height.
    // An edit of the last paragraph that shrinks it leaves its old lines below the new end.
    bool moved = !last.next().isValid();
    if (const QTextBlock next = last.next(); next.isValid()) {
        // The margin is worked out again because the edit may have changed the last paragraph's
        // bottom margin. If the next paragraph should start at 4480 but stands at 3200, all below
        // move by 1280; a negative shift moves them up.
        const int shift = y + marginBetween(last, next) - blockTop(next);
        if (shift != 0) {
            moved = true;
            for (QTextBlock below = next; below.isValid(); below = below.next()) {
                QTextLayout *layout = below.layout();
                layout->setPosition(QPointF(layout->position().x(), real(blockTop(below) + shift)));
            }
        }
    }
    reportSize();
    // Once anything below has moved, the repaint runs to the end of the document; otherwise it
    // stops at the last edited paragraph's bottom.
    const qreal height = moved ? qreal(INT_MAX) : real(y - top);
    Q_EMIT update(QRectF(0, real(top), qreal(INT_MAX), height));
}

void DocFlowLayout::reportSize()
{
    const QSizeF size = documentSize();
    if (size == m_reportedSize)
        return;
    // Stored before the signal, so a slot that changes the document again is compared with the
    // size just reported.
    m_reportedSize = size;
    Q_EMIT documentSizeChanged(size);
}

// An overlong line widens the document beyond its column. Each call goes through all the extents
// to find the widest.
QSizeF DocFlowLayout::documentSize() const
{
    if (!m_valid)
        return QSizeF();
    int widest = 0;
    for (const Extent &extent : m_extents)
        widest = std::max(widest, extent.right);
    const int width = std::max(m_frame.contentsWidth, widest) + m_frame.left + m_frame.rightMargin;
    return QSizeF(real(width), real(contentsBottom() + m_frame.bottomMargin));
}

int DocFlowLayout::pageCount() const
{
    const qreal page = m_document->pageSize().height();
    // A negative page height means the document is not split into pages.
    if (page < 0)
        return 1;
    return int(std::ceil(documentSize().height() / page));
}

QRectF DocFlowLayout::frameBoundingRect(QTextFrame *frame) const
{
    if (frame != m_document->rootFrame())
        return QRectF();
    return QRectF(QPointF(0, 0), documentSize());
}

QRectF DocFlowLayout::blockBoundingRect(const QTextBlock &block) const
{
    if (!m_valid || !block.isValid() || !block.isVisible() || m_document->pageSize().isNull())
        return QRectF();
    const QTextLayout *layout = block.layout();
    QRectF rect = layout->boundingRect();
    // The corner itself is put on the layout's position, so the rectangle of an indented paragraph
    // still starts at the frame's left. hitTest and draw translate by the position instead and
    // keep the indent.
    rect.moveTopLeft(layout->position());
    return rect;
}

int DocFlowLayout::firstBlockReaching(int y) const
{
    // The paragraphs' text bottoms only grow down the flow. A search by tops less their top margins would start
    // too late where the margins are scaled down for the device (a 72 dpi screen): the gap above a paragraph is
    // then smaller than its margin, and a point on the line above would be taken for one before that paragraph.
    int low = 0;
    int high = m_document->blockCount() - 1;
    int found = high;
    // With text bottoms at 100, 200 and 300 and y at 150, the middle one qualifies and is
    // remembered, then the first fails, so the answer is 1. The search goes on to the left after a
    // match to find the earliest.
    while (low <= high) {
        const int middle = (low + high) / 2;
        const QTextLayout *layout = m_document->findBlockByNumber(middle).layout();
        if (fixed(layout->position().y() + layout->boundingRect().bottom()) >= y) {
            found = middle;
            high = middle - 1;
        } else {
            low = middle + 1;
        }
    }
    return std::max(found, 0);
}

int DocFlowLayout::hitTest(const QPointF &point, Qt::HitTestAccuracy accuracy) const
{
    if (!m_valid)
        return accuracy == Qt::ExactHit ? -1 : 0;
    // As Qt's layout does, the point is taken at 1/64 of a point.
    const QPointF at(real(fixed(point.x())), real(fixed(point.y())));
    // The order matters: an exact hit test rejects every value below exact.
    enum Hit { before, after, inside, exact };
    Hit hit = before;
    // Every paragraph above this one ends above the point, so the walk from here ends where one from the top would.
    QTextBlock block = m_document->findBlockByNumber(firstBlockReaching(fixed(at.y())));
    int position = block.position();
    QTextLayout *hitLayout = nullptr;
    for (; block.isValid(); block = block.next()) {
        QTextLayout *layout = block.layout();
        QRectF text = layout->boundingRect();
        text.translate(layout->position());
        if (at.y() < text.top() - block.blockFormat().topMargin())
            break; // this and every paragraph below it lie under the point
        if (at.y() > text.bottom()) {
            // This is the start of the next paragraph. If the point lies above that one's top
            // margin, the walk stops there and this position stands; after the last paragraph the
            // clamp at the end brings it back into the document.
            position = block.position() + block.length();
            hit = after;
            continue;
        }
        const QPointF local = at - layout->position();
        Hit here = inside;
        hitLayout = layout;
        int offset = 0;
        for (int i = 0; i < layout->lineCount(); ++i) {
            const QTextLine line = layout->lineAt(i);
            const QRectF rect = line.naturalTextRect();
            // Lines below the point can only lower the offset and lines above only raise it, so a
            // point between two lines lands at the end of the upper one, and one in the top margin
            // at the paragraph's start.
            if (rect.top() > local.y()) {
                offset = std::min(offset, line.textStart());
            } else if (rect.bottom() <= local.y()) {
                offset = std::max(offset, line.textStart() + line.textLength());
            } else {
                if (rect.left() <= local.x() && rect.right() >= local.x())
                    here = exact;
                offset = line.xToCursor(local.x(), accuracy == Qt::ExactHit ? QTextLine::CursorOnCharacter
                                                                             : QTextLine::CursorBetweenCharacters);
                break;
            }
        }
        position = block.position() + offset;
        hit = here;
        break;
    }
    if (accuracy == Qt::ExactHit && hit < exact)
        return -1;
    // The layout's offsets also count text an input method has not committed yet, so the limit
    // grows by its length: 20 becomes 23 with three such characters.
    int lastPosition = m_document->rootFrame()->lastPosition();
    if (hitLayout && !hitLayout->preeditAreaText().isEmpty())
        lastPosition += int(hitLayout->preeditAreaText().length());
    return std::clamp(position, 0, lastPosition);
}

void DocFlowLayout::draw(QPainter *painter, const PaintContext &context)
{
    if (!m_valid)
        return;
    const QSizeF size = documentSize();
    // Only the sides are cut to the margins; top and bottom keep the full document height.
    const QRectF frameClip = QRectF(QPointF(0, 0), size).adjusted(real(m_frame.left), 0, -real(m_frame.rightMargin), 0);
    const QRectF clip = context.clip.isValid() ? (context.clip & frameClip) : frameClip;
    QTextBlock block = m_document->begin();
    if (context.clip.isValid()) {
        block = m_document->findBlockByNumber(firstBlockReaching(fixed(context.clip.top())));
    }
    for (; block.isValid(); block = block.next()) {
        const QTextLayout *layout = block.layout();
        QRectF rect = layout->boundingRect();
        rect.translate(layout->position());
        if (context.clip.isValid() && rect.top() > context.clip.bottom())
            break;
        if (!block.isVisible() || (context.clip.isValid() && rect.bottom() < context.clip.top()))
            continue;

        if (const QBrush background = block.blockFormat().background(); background != Qt::NoBrush) {
            painter->save();
            // Lets a pattern or gradient start at the paragraph's corner, whatever part is being
            // repainted.
            painter->setBrushOrigin(rect.topLeft());
            painter->fillRect(rect, background);
            painter->restore();
        }
        const int start = block.position();
        const int length = block.length();
        QList<QTextLayout::FormatRange> selections;
        // Selections are made relative to the paragraph and kept when they overlap it. For a
        // paragraph at 100 with length 20, a selection from 90 to 105 becomes start -10, length
        // 15. A cursor without a selection counts only with FullWidthSelection, and then marks the
        // line it is on.
        for (const Selection &range : context.selections) {
            const int from = range.cursor.selectionStart() - start;
            const int to = range.cursor.selectionEnd() - start;
            if (from < length && to > 0 && to > from) {
                selections.append({from, to - from, range.format});
            } else if (!range.cursor.hasSelection() && range.format.hasProperty(QTextFormat::FullWidthSelection)
                       && block.contains(range.cursor.position())) {
                const QTextLine line = layout->lineForTextPosition(range.cursor.position() - start);
                QTextLayout::FormatRange whole{line.textStart(), line.textLength(), range.format};
                // On the paragraph's last line the range takes in the paragraph separator as well.
                if (whole.start + whole.length == length - 1)
                    ++whole.length;
                selections.append(whole);
            }
        }
        const QPen pen = painter->pen();
        painter->setPen(context.palette.color(QPalette::Text));
        layout->draw(painter, QPointF(), selections, clip);
        if ((context.cursorPosition >= start && context.cursorPosition < start + length)
            || (context.cursorPosition < -1 && !layout->preeditAreaText().isEmpty())) {
            int cursor = context.cursorPosition;
            // Values below -1 place the cursor inside uncommitted input: -2 is the start of that
            // text and -5 is three characters into it.
            cursor = cursor < -1 ? layout->preeditAreaPosition() - (cursor + 2) : cursor - start;
            layout->drawCursor(painter, QPointF(), cursor, m_cursorWidth);
        }
        painter->setPen(pen);
    }
}

} // namespace pelko
