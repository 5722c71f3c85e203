/*
 * Paints what belongs to a document's paragraphs but is not text: list markers, check boxes, quote
 * and chapter bars, code backgrounds and segment chips. drawBackground walks the paragraphs in the
 * exposed area and passes each to drawSegmentChips and drawBlock, which chooses by the paragraph's
 * kind. Most shapes have a method that computes their rectangle and another that fills it.
 * Rectangles are worked out from the lines of the finished text layout on each call, in document
 * coordinates plus the caller's origin, so the document must be laid out first.
 */
#include "ui/editor/doc_layout_manager.h"

#include "model/document/chained_notes.h"
#include "ui/editor/doc_style.h"
#include "ui/editor/editor_key.h"
#include "ui/kit/theme_colors.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextLayout>

using namespace Qt::StringLiterals;

namespace pelko {
namespace doc_layout_manager_detail {


std::optional<DocBlockKind> kindOf(const QTextBlock &block)
{
    const std::optional<BlockInfo> info = DocStyle::blockInfo(block);
    return info ? std::optional<DocBlockKind>(info->kind) : std::nullopt;
}

// Fills the rounded rectangle with square corners on the sides that join a neighbour, in one pass so that a
// translucent fill is not laid twice where the pieces meet.
void fillJoined(QPainter &painter, const QRectF &rect, qreal radius, qreal squareTop, qreal squareBottom)
{
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    if (squareTop > 0) {
        QPainterPath top;
        top.addRect(QRectF(rect.left(), rect.top(), rect.width(), std::min(squareTop, rect.height())));
        path = path.united(top);
    }
    if (squareBottom > 0) {
        const qreal h = std::min(squareBottom, rect.height());
        QPainterPath bottom;
        bottom.addRect(QRectF(rect.left(), rect.bottom() - h, rect.width(), h));
        path = path.united(bottom);
    }
    // Uses the painter's current pen and brush, so the caller sets both first.
    painter.drawPath(path);
}

} // namespace doc_layout_manager_detail

// The second addition and remainder keep negative levels in range: level 4 gives 1, and level -1
// gives 2 rather than -1.
QString DocLayoutManager::bulletMarker(qint64 level)
{
    const qint64 step = ((level % 3) + 3) % 3;
    return step == 0 ? u"•"_s : step == 1 ? u"◦"_s : u"▪"_s;
}

// Counts backwards from the block, so the number always follows the current text. Numbered blocks
// of the same level add one and list blocks of a deeper level are passed over; anything else ends
// the count, including a bullet on the same level. A numbered item, a nested bullet and another
// numbered item on the first level give the last one number 2.
int DocLayoutManager::listNumber(const QTextBlock &block)
{
    const std::optional<BlockInfo> own = DocStyle::blockInfo(block);
    const qint64 level = own ? own->level : 0;
    int number = 1;
    for (QTextBlock previous = block.previous(); previous.isValid(); previous = previous.previous()) {
        const std::optional<BlockInfo> info = DocStyle::blockInfo(previous);
        if (!info)
            break;
        if (info->kind == DocBlockKind::numbered && info->level == level)
            ++number;
        else if (!(info->kind.isList() && info->level > level))
            break;
    }
    return number;
}

qreal DocLayoutManager::columnLeft() const
{
    return m_document ? m_document->rootFrame()->frameFormat().leftMargin() : 0;
}

qreal DocLayoutManager::columnWidth() const
{
    if (!m_document)
        return 0;
    const QTextFrameFormat frame = m_document->rootFrame()->frameFormat();
    // A document without a set text width reports -1, which would make the column negative.
    return std::max<qreal>(0, m_document->textWidth() - frame.leftMargin() - frame.rightMargin());
}

// Empty when the block has no lines yet. Check boxes and list markers both hang on this value, so
// they stay beside the first line when the text wraps. A layout at 100 with its first line at 0
// and an ascent of 14 gives 114.
std::optional<qreal> DocLayoutManager::firstBaseline(const QTextBlock &block) const
{
    const QTextLayout *layout = block.isValid() ? block.layout() : nullptr;
    if (!layout || layout->lineCount() == 0)
        return std::nullopt;
    const QTextLine line = layout->lineAt(0);
    return layout->position().y() + line.y() + line.ascent();
}

// The layout's position is only the frame's left edge, so the block's own margin has to be added.
// The format's indent and first-line indent are not counted.
qreal DocLayoutManager::textStart(const QTextBlock &block) const
{
    const QTextLayout *layout = block.layout();
    return (layout ? layout->position().x() : columnLeft()) + block.blockFormat().leftMargin();
}

QRectF DocLayoutManager::glyphRect(const QTextBlock &block) const
{
    const QTextLayout *layout = block.layout();
    QRectF rect;
    if (!layout)
        return rect;
    for (int i = 0; i < layout->lineCount(); ++i) {
        const QTextLine line = layout->lineAt(i);
        QRectF lineRect = line.naturalTextRect();
        // The height of the whole line replaces that of the text, so an empty paragraph still has
        // a rectangle of no width but full line height, and its bar or background does not
        // collapse.
        lineRect.setHeight(line.height());
        rect = i == 0 ? lineRect : rect.united(lineRect);
    }
    return rect.translated(layout->position());
}

void DocLayoutManager::drawBackground(QPainter &painter, const QRectF &exposed, QPointF origin) const
{
    if (!m_document || m_document->isEmpty())
        return;
    QAbstractTextDocumentLayout *layout = m_document->documentLayout();
    // The exposed area comes in the painter's coordinates, while the hit test works in the
    // document's.
    const QPointF top = exposed.topLeft() - origin;
    // A fuzzy hit test settles on a nearby position even between paragraphs, where an exact one
    // would give -1.
    const int position = layout->hitTest(QPointF(columnLeft(), top.y()), Qt::FuzzyHit);
    QTextBlock block = m_document->findBlock(std::max(position, 0));
    if (block.previous().isValid())
        block = block.previous(); // a code block's padding reaches into the line above
    // The drawing methods change pen, brush and font without putting them back, so the state is
    // saved once around the whole walk.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    for (; block.isValid(); block = block.next()) {
        const QRectF bounds = layout->blockBoundingRect(block).translated(origin);
        // The slack of 12 covers decorations that start above their text. With the exposed area
        // ending at 500, a code block whose text starts at 507 still has padding from 499 on and
        // must be painted.
        if (bounds.top() > exposed.bottom() + 12)
            break;
        drawSegmentChips(painter, block, origin);
        drawBlock(painter, block, origin);
    }
    painter.restore();
}

void DocLayoutManager::drawBlock(QPainter &painter, const QTextBlock &block, QPointF origin) const
{
    const std::optional<BlockInfo> info = DocStyle::blockInfo(block);
    if (!info || !block.layout() || block.layout()->lineCount() == 0)
        return;
    // Checked before the kind, so a heading marker gets only the chapter bar and no decoration of
    // its kind.
    if (ChainedNotes::isHeadingMarker(info->origin)) {
        drawChapterBar(painter, block, origin);
        return;
    }
    switch (info->kind.value()) {
    case DocBlockKind::todo:
        // The box of the paragraph starting at animatingTodo is left out here.
        if (animatingTodo != block.position()) {
            if (const std::optional<QRectF> box = checkboxRect(block.position(), origin))
                drawTodoBox(painter, *box, info->checked);
        }
        break;
    case DocBlockKind::quote: drawQuoteBar(painter, block, origin); break;
    case DocBlockKind::code: drawCodeBackground(painter, block, origin); break;
    case DocBlockKind::bullet: drawMarker(painter, block, bulletMarker(info->level), 16, origin); break;
    case DocBlockKind::numbered:
        drawMarker(painter, block, QString::number(listNumber(block)) + u'.', 15, origin);
        break;
    default: break;
    }
}

QList<QRectF> DocLayoutManager::segmentChipRects(const QTextBlock &block, QPointF origin) const
{
    QList<QRectF> chips;
    const QTextLayout *layout = block.layout();
    if (!layout)
        return chips;
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        if (!fragment.charFormat().hasProperty(segmentProperty))
            continue;
        const int from = fragment.position() - block.position();
        const int to = from + fragment.length();
        for (int i = 0; i < layout->lineCount(); ++i) {
            const QTextLine line = layout->lineAt(i);
            const int start = std::max(from, line.textStart());
            const int end = std::min(to, line.textStart() + line.textLength());
            if (start >= end)
                continue;
            const qreal x1 = line.cursorToX(start);
            const qreal x2 = line.cursorToX(end);
            // In right-to-left text the end lies left of the start, hence the minimum and the
            // absolute width.
            QRectF chip(std::min(x1, x2), line.y(), std::abs(x2 - x1), line.height());
            chip.translate(layout->position() + origin);
            // Widens the chip by 4 on each side and lowers its top by 1, so it reaches a little
            // past its characters.
            chips.append(chip.adjusted(-4, 1, 4, 0));
        }
    }
    return chips;
}

void DocLayoutManager::drawSegmentChips(QPainter &painter, const QTextBlock &block, QPointF origin) const
{
    const QList<QRectF> chips = segmentChipRects(block, origin);
    if (chips.isEmpty())
        return;
    painter.setPen(Qt::NoPen);
    painter.setBrush(DocStyle::accent().withOpacity(0.09).color());
    for (const QRectF &chip : chips)
        painter.drawRoundedRect(chip, 5, 5);
}

std::optional<QRectF> DocLayoutManager::chapterBarRect(const QTextBlock &block, QPointF origin) const
{
    const QRectF lines = glyphRect(block);
    if (lines.height() <= 0)
        return std::nullopt;
    // The bar is 4 wide and stops 2 short of the lines at each end: a heading 24 high gets a bar
    // of 20.
    return QRectF(columnLeft() + origin.x() + 1, lines.top() + origin.y() + 2, 4, std::max<qreal>(lines.height() - 4, 0));
}

void DocLayoutManager::drawChapterBar(QPainter &painter, const QTextBlock &block, QPointF origin) const
{
    const std::optional<QRectF> bar = chapterBarRect(block, origin);
    if (!bar)
        return;
    painter.setPen(Qt::NoPen);
    painter.setBrush(DocStyle::accent().color());
    painter.drawRoundedRect(*bar, 2, 2);
}

std::optional<QRectF> DocLayoutManager::checkboxRect(qsizetype location, QPointF origin) const
{
    // characterCount includes the closing paragraph separator, so with a count of 20 the accepted
    // locations are 0 to 18.
    if (!m_document || location < 0 || location >= m_document->characterCount() - 1)
        return std::nullopt;
    const QTextBlock block = m_document->findBlock(int(location));
    const std::optional<qreal> baseline = firstBaseline(block);
    if (!baseline)
        return std::nullopt;
    // The box is 14 wide and starts 22 before the text, which leaves a gap of 8, and it ends 1.5
    // below the baseline. Text at 62 with its baseline at 114 gives a box from 40 to 54 across and
    // from 101.5 to 115.5 down.
    return QRectF(textStart(block) - 22 + origin.x(), *baseline - 12.5 + origin.y(), 14, 14);
}

void DocLayoutManager::drawTodoBox(QPainter &painter, const QRectF &box, bool checked) const
{
    if (checked) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(DocStyle::accent().color());
        painter.drawRoundedRect(box, 4, 4);
        QPen pen(Qt::white, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        // In a box of 14 the tick runs from (3.5, 7) down to (6, 10.5) and up to (11, 3.5).
        const QPointF points[] = {{box.left() + 3.5, box.center().y()},
                                  {box.left() + 6, box.bottom() - 3.5},
                                  {box.right() - 3, box.top() + 3.5}};
        painter.drawPolyline(points, 3);
    } else {
        painter.setPen(QPen(DocStyle::tertiaryText().color(), 1.3));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(box, 4, 4);
    }
}

std::optional<QRectF> DocLayoutManager::quoteBarRect(const QTextBlock &block, QPointF origin) const
{
    if (doc_layout_manager_detail::kindOf(block) != DocBlockKind::quote || !block.layout())
        return std::nullopt;
    const QRectF rect = glyphRect(block);
    const QTextBlock previous = block.previous();
    const QTextBlock next = block.next();
    // A bar on its own stops 2 inside its text. Next to another quote it reaches across the margin
    // into the neighbour's lines, so the bars look like one. With one quote's text ending at 100
    // and the next starting at 108, the upper bar runs down to 110 and the lower one starts at 98.
    qreal top = rect.top() + 2;
    if (doc_layout_manager_detail::kindOf(previous) == DocBlockKind::quote && previous.layout()
        && previous.layout()->lineCount() > 0)
        top = glyphRect(previous).bottom() - 2;
    qreal bottom = rect.bottom() - 2;
    if (doc_layout_manager_detail::kindOf(next) == DocBlockKind::quote && next.layout() && next.layout()->lineCount() > 0)
        bottom = next.layout()->position().y() + next.layout()->lineAt(0).y() + 2;
    return QRectF(columnLeft() + origin.x() + 2, top + origin.y(), 3, std::max<qreal>(bottom - top, 4));
}

void DocLayoutManager::drawQuoteBar(QPainter &painter, const QTextBlock &block, QPointF origin) const
{
    const std::optional<QRectF> bar = quoteBarRect(block, origin);
    if (!bar)
        return;
    const bool previousQuote = doc_layout_manager_detail::kindOf(block.previous()) == DocBlockKind::quote;
    const bool nextQuote = doc_layout_manager_detail::kindOf(block.next()) == DocBlockKind::quote;
    painter.setPen(Qt::NoPen);
    painter.setBrush(DocStyle::accent().color());
    // The squared strips are as high as the corner radius, just enough to fill the corners where
    // two bars join.
    doc_layout_manager_detail::fillJoined(painter, *bar, 1.5, previousQuote ? 1.5 : 0, nextQuote ? 1.5 : 0);
}

std::optional<QRectF> DocLayoutManager::codeBackgroundRect(const QTextBlock &block, QPointF origin) const
{
    if (doc_layout_manager_detail::kindOf(block) != DocBlockKind::code || !block.layout())
        return std::nullopt;
    const QRectF rect = glyphRect(block);
    const QTextBlock next = block.next();
    const bool previousCode = doc_layout_manager_detail::kindOf(block.previous()) == DocBlockKind::code;
    const bool nextCode = doc_layout_manager_detail::kindOf(next) == DocBlockKind::code;
    const qreal padding = DocStyle::isNotesStorage(m_document) ? 3 : 8;
    // Code blocks in a row must meet without overlapping, since the translucent fill would be
    // darker where it lay twice. The upper one therefore runs to the next one's first line, and
    // that one starts there without padding: with text ending at 200 and the next starting at 212,
    // both meet at 212. A lone block with text from 100 to 120 and a padding of 8 covers 92 to
    // 128. The width is always the whole column's.
    const qreal top = rect.top() - (previousCode ? 0 : padding);
    qreal bottom = rect.bottom() + padding;
    if (nextCode && next.layout() && next.layout()->lineCount() > 0)
        bottom = next.layout()->position().y() + next.layout()->lineAt(0).y();
    return QRectF(columnLeft() + origin.x(), top + origin.y(), columnWidth(), std::max<qreal>(bottom - top, 1));
}

void DocLayoutManager::drawCodeBackground(QPainter &painter, const QTextBlock &block, QPointF origin) const
{
    const std::optional<QRectF> background = codeBackgroundRect(block, origin);
    if (!background)
        return;
    const bool previousCode = doc_layout_manager_detail::kindOf(block.previous()) == DocBlockKind::code;
    const bool nextCode = doc_layout_manager_detail::kindOf(block.next()) == DocBlockKind::code;
    painter.setPen(Qt::NoPen);
    painter.setBrush(primaryTextColor().withOpacity(0.045 / 0.85).color());
    doc_layout_manager_detail::fillJoined(painter, *background, 10, previousCode ? 10 : 0, nextCode ? 10 : 0);
}

void DocLayoutManager::drawMarker(QPainter &painter, const QTextBlock &block, const QString &marker, qreal nominalSize,
                                  QPointF origin) const
{
    const std::optional<qreal> baseline = firstBaseline(block);
    if (!baseline)
        return;
    const QFont font = DocStyle::font(false, nominalSize - DocStyle::darkSizeDrop(), QFont::Normal);
    const QFontMetricsF metrics(font);
    // Markers are aligned by their right end, 10 before the text, so the dots of 9. and 10. stand
    // under each other. With text at 60, a marker 18 wide starts at 32 and ends at 50.
    const qreal x = textStart(block) - 10 - metrics.horizontalAdvance(marker);
    painter.setFont(font);
    painter.setPen(DocStyle::tertiaryText().color());
    painter.drawText(QPointF(x + origin.x(), *baseline + origin.y()), marker);
}

} // namespace pelko
