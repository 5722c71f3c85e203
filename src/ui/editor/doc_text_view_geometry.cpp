// The text view's geometric queries: where paragraphs, characters, the caret and the floating overlays are, in
// viewport coordinates.
#include "ui/editor/doc_text_view.h"

#include "ui/editor/block_handle_view.h"
#include "ui/editor/doc_caret.h"
#include "ui/editor/floating_overlay.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <cmath>

namespace pelko {

// `position` counts from the start of the document, as the fragments' own positions do. An empty
// paragraph has no fragments, and a paragraph's separator lies in none, so both get the block's
// character format.
QFont DocTextView::fontAt(const QTextBlock &block, int position)
{
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        if (fragment.contains(position))
            return fragment.charFormat().font();
    }
    return block.charFormat().font();
}

// Qt reports a pixel size of -1 for a font that was set in points. The result is then the point
// size, so its unit depends on how the font was made.
qreal DocTextView::fontSize(const QFont &font)
{
    return font.pixelSize() > 0 ? qreal(font.pixelSize()) : font.pointSizeF();
}

std::optional<qint64> DocTextView::blockOrigin(qsizetype location) const
{
    return originLookup()(location);
}

TextRange DocTextView::paragraphRange(qsizetype location) const
{
    const qsizetype length = textLength();
    if (length == 0)
        return {0, 0};
    // Clamping to the last character lets a location at the very end of the text still find the
    // last paragraph.
    const QTextBlock block = document()->findBlock(int(std::clamp<qsizetype>(location, 0, length - 1)));
    // QTextBlock::length() counts a separator even for the last block, where the text may have no
    // such character. With a text length of 5 and a last block at 3 of length 3, the result is {3,
    // 2}, not {3, 3}.
    return {block.position(), std::min<qsizetype>(block.length(), length - block.position())};
}

// Add this to turn document coordinates into viewport ones, subtract it to go back. Scrolled down
// by 120, it is (0, -120).
QPointF DocTextView::documentOrigin() const
{
    return QPointF(-horizontalScrollBar()->value(), -verticalScrollBar()->value());
}

QPointF DocTextView::containerOrigin() const
{
    return documentOrigin() + QPointF(m_layout.columnLeft(), 0);
}

qreal DocTextView::currentInset() const
{
    return m_inset;
}

std::optional<TextRange> DocTextView::paragraphRange(QPointF point) const
{
    if (textLength() == 0)
        return std::nullopt;
    const QPointF origin = containerOrigin();
    // Pulling x into the column lets a point in the side margins find the paragraph at its height.
    // The inner max keeps the upper bound from falling below the lower one, which std::clamp
    // requires: a column width of 0 makes both origin.x() + 1.
    const qreal x = std::clamp(point.x(), origin.x() + 1, origin.x() + std::max<qreal>(m_layout.columnWidth() - 1, 1));
    const QPointF docPoint = QPointF(x, point.y()) - documentOrigin();
    const int position = document()->documentLayout()->hitTest(docPoint, Qt::FuzzyHit);
    if (position < 0)
        return std::nullopt;
    const QTextBlock block = document()->findBlock(position);
    const QTextLayout *layout = block.layout();
    if (!layout || layout->lineCount() == 0)
        return std::nullopt;
    const QTextLine line = layout->lineForTextPosition(position - block.position());
    if (!line.isValid())
        return std::nullopt;
    const qreal top = layout->position().y() + line.y();
    const qreal bottom = top + line.height();
    // A fuzzy hit returns the nearest position even for a point far from any text, so the distance
    // is checked here. A line from 100 to 120 accepts y from 94 to 126.
    if (docPoint.y() < top - 6 || docPoint.y() > bottom + 6)
        return std::nullopt;
    return paragraphRange(qsizetype(position));
}

QRectF DocTextView::rectForCharacters(TextRange range) const
{
    const qsizetype length = textLength();
    if (length == 0)
        return {};
    qsizetype start = std::clamp<qsizetype>(range.location, 0, length - 1);
    // An empty range is widened to one character: {4, 0} measures 4 to 5.
    qsizetype end = std::clamp<qsizetype>(range.location + range.length, start + 1, length);
    // A trailing newline is left out so that it adds nothing to the rectangle, unless it is all
    // there is to measure.
    if (end - start > 1 && plainString().at(end - 1) == u'\n')
        --end;
    QRectF result;
    for (QTextBlock block = document()->findBlock(int(start)); block.isValid() && block.position() < end;
         block = block.next()) {
        const QTextLayout *layout = block.layout();
        if (!layout)
            continue;
        for (int i = 0; i < layout->lineCount(); ++i) {
            const QTextLine line = layout->lineAt(i);
            const int lineStart = block.position() + line.textStart();
            // An empty line counts as one character long; otherwise from >= to would skip it and
            // an empty paragraph would have no rectangle.
            const int lineEnd = lineStart + std::max(line.textLength(), 1);
            const int from = int(std::max<qsizetype>(start, lineStart));
            const int to = int(std::min<qsizetype>(end, lineEnd));
            if (from >= to)
                continue;
            const qreal x1 = line.cursorToX(from - block.position());
            const qreal x2 = std::max(line.cursorToX(to - block.position()), x1 + 1);
            // Line coordinates are relative to the paragraph's layout, so its position brings the
            // piece into document coordinates before pieces are united.
            const QRectF piece = QRectF(x1, line.y(), x2 - x1, line.height()).translated(layout->position());
            result = result.isNull() ? piece : result.united(piece);
        }
    }
    return result.translated(documentOrigin());
}

// Spans the full column width, however short the line's text is. A location outside the text, its
// end included, gives an empty rectangle instead of being clamped.
QRectF DocTextView::firstLineRect(TextRange range) const
{
    if (range.location < 0 || range.location >= textLength())
        return {};
    const QTextBlock block = document()->findBlock(int(range.location));
    const QTextLayout *layout = block.layout();
    if (!layout || layout->lineCount() == 0)
        return {};
    const QTextLine line = layout->lineForTextPosition(int(range.location) - block.position());
    if (!line.isValid())
        return {};
    const QRectF fragment(m_layout.columnLeft(), layout->position().y() + line.y(), m_layout.columnWidth(), line.height());
    return fragment.translated(documentOrigin());
}

bool DocTextView::isOverText(QPointF point) const
{
    const qsizetype length = textLength();
    if (length == 0)
        return false;
    const QPointF docPoint = point - documentOrigin();
    const int position = document()->documentLayout()->hitTest(docPoint, Qt::FuzzyHit);
    if (position < 0)
        return false;
    const QTextBlock block = document()->findBlock(int(std::min<qsizetype>(position, length - 1)));
    const QTextLayout *layout = block.layout();
    if (!layout || layout->lineCount() == 0)
        return false;
    const QTextLine line = layout->lineForTextPosition(std::min(position - block.position(), block.length() - 1));
    if (!line.isValid())
        return false;
    // The natural rectangle covers only the width the text takes up, so the blank rest of a short
    // line does not count as text.
    QRectF used = line.naturalTextRect().translated(layout->position());
    used.setHeight(line.height());
    const std::optional<BlockInfo> info = DocStyle::blockInfo(block);
    // For list items the 30 pixels left of the text count too.
    if (info && info->kind.isList())
        used.setLeft(used.left() - 30);
    return used.adjusted(-3, -2, 3, 2).contains(docPoint);
}

bool DocTextView::isOverFloatingOverlay(QPointF point) const
{
    for (QObject *child : viewport()->children()) {
        auto *widget = qobject_cast<QWidget *>(child);
        // The handle and the caret are also children of the viewport, and must not count as
        // overlays.
        if (!widget || !widget->isVisible() || widget == m_handle || widget == m_caret)
            continue;
        // An overlay counts only within its active rectangles, which are tested in its own
        // coordinates; other widgets count over their whole geometry.
        if (const auto *overlay = dynamic_cast<const FloatingOverlay *>(widget)) {
            const QPointF local = point - widget->pos();
            for (const QRectF &rect : overlay->activeRects()) {
                if (rect.contains(local))
                    return true;
            }
        } else if (widget->geometry().contains(point.toPoint())) {
            return true;
        }
    }
    return false;
}

std::optional<QRectF> DocTextView::caretRect() const
{
    const qsizetype length = textLength();
    // With a selection, the rectangle is that of its start.
    const int s = int(std::clamp<qsizetype>(textCursor().selectionStart(), 0, length));
    const QTextBlock block = document()->findBlock(s);
    const QTextLayout *layout = block.layout();
    if (!layout || layout->lineCount() == 0)
        return std::nullopt;
    const int relative = s - block.position();
    // The font of the character before the caret on its line, else the typing font.
    const QFont typingFont = currentCharFormat().font();
    const QFont font = relative > 0 ? fontAt(block, s - 1) : typingFont;
    QTextLine line = layout->lineForTextPosition(relative);
    // At a wrap the caret ends the upper line, as the text system draws it.
    if (relative > 0) {
        // If a line wraps after 10 characters, position 10 belongs to the lower line and position
        // 9 to the upper one. The lines differ, so the upper one is taken and x falls at its end.
        const QTextLine before = layout->lineForTextPosition(relative - 1);
        if (before.isValid() && (!line.isValid() || before.lineNumber() != line.lineNumber()))
            line = before;
    }
    if (!line.isValid())
        return std::nullopt;
    const qreal x = layout->position().x() + line.cursorToX(relative);
    const qreal baseline = layout->position().y() + line.y() + line.ascent();
    const qreal size = fontSize(font);
    const qreal capHeight = QFontMetricsF(font).capHeight();
    const qreal capLine = baseline - (capHeight > 0 ? capHeight : 0.7 * size);
    // The caret reaches slightly above the capitals and below the baseline. With baseline 100,
    // size 20 and cap height 14, the cap line is 86, the top round(83.6) = 84 and the height
    // round(102.8 - 83.6) = 19.
    const qreal top = std::round(capLine - 0.12 * size);
    const qreal height = std::round(baseline + 0.14 * size - (capLine - 0.12 * size));
    return QRectF(x, top, 2, height).translated(documentOrigin());
}

} // namespace pelko
