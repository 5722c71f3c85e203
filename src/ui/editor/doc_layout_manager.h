#pragma once
// Draws the editor's block decorations that are not characters of the text: bullets and numbers, to-do boxes,
// the bars of quotes and chapter titles, code backgrounds and citation chips. It reads the blocks' layouts and
// private properties of the view's QTextDocument and never changes the document. Drawing covers the blocks in the
// exposed rectangle only (plus a walk back for list numbers and one look at each neighbour).
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <optional>

class QPainter;
class QTextBlock;
class QTextDocument;

namespace pelko {

class DocLayoutManager
{
public:
    explicit DocLayoutManager(const QTextDocument *document) : m_document(document) {}

    // Paragraph start of the to-do whose box the view is animating; its box is not drawn meanwhile.
    std::optional<qsizetype> animatingTodo;

    // `origin` is where the document's (0, 0) lies in the painter's coordinates; `exposed` is in the same ones.
    void drawBackground(QPainter &painter, const QRectF &exposed, QPointF origin) const;

    // The 14 × 14 box of the to-do paragraph starting at `location`; nothing outside the text or without layout.
    std::optional<QRectF> checkboxRect(qsizetype location, QPointF origin) const;

    // The number of a numbered paragraph: 1 plus the numbered paragraphs of its level before it, deeper list
    // items skipped, anything else ending the count.
    static int listNumber(const QTextBlock &block);
    // "•", "◦", "▪" by level modulo 3.
    static QString bulletMarker(qint64 level);

    // The decorations' places, in the same coordinates as `origin`; none (or no rectangles) where the block
    // has none of that kind.
    std::optional<QRectF> chapterBarRect(const QTextBlock &block, QPointF origin) const;
    std::optional<QRectF> quoteBarRect(const QTextBlock &block, QPointF origin) const;
    std::optional<QRectF> codeBackgroundRect(const QTextBlock &block, QPointF origin) const;
    QList<QRectF> segmentChipRects(const QTextBlock &block, QPointF origin) const;

    // Where the column starts and how wide it is, in document coordinates.
    qreal columnLeft() const;
    qreal columnWidth() const;
    // The baseline of the block's first line, in document coordinates; nothing without layout.
    std::optional<qreal> firstBaseline(const QTextBlock &block) const;

private:
    void drawBlock(QPainter &painter, const QTextBlock &block, QPointF origin) const;
    void drawSegmentChips(QPainter &painter, const QTextBlock &block, QPointF origin) const;
    void drawChapterBar(QPainter &painter, const QTextBlock &block, QPointF origin) const;
    void drawTodoBox(QPainter &painter, const QRectF &box, bool checked) const;
    void drawQuoteBar(QPainter &painter, const QTextBlock &block, QPointF origin) const;
    void drawCodeBackground(QPainter &painter, const QTextBlock &block, QPointF origin) const;
    void drawMarker(QPainter &painter, const QTextBlock &block, const QString &marker, qreal nominalSize,
                    QPointF origin) const;
    // The union of the block's lines' text rectangles, in document coordinates.
    QRectF glyphRect(const QTextBlock &block) const;
    qreal textStart(const QTextBlock &block) const;

    const QTextDocument *m_document;
};

} // namespace pelko
