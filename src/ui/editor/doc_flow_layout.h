#pragma once
// The editor's text layout: its documents are one flow of paragraphs in the root frame (no tables, lists, frames
// or images), so each paragraph is placed under the one before it exactly as Qt's own document layout places it
// (collapsed margins, line heights, indents), but an edit lays out only the paragraphs it touched. The paragraphs
// below move by the change of height, and only when there is one; drawing and hit tests find their paragraphs by
// binary search instead of walking from the top.
#include <QAbstractTextDocumentLayout>
#include <QSizeF>
#include <vector>

class QTextBlock;
class QTextDocument;

namespace pelko {

class DocFlowLayout : public QAbstractTextDocumentLayout
{
    Q_OBJECT
    Q_PROPERTY(int cursorWidth READ cursorWidth WRITE setCursorWidth)
public:
    explicit DocFlowLayout(QTextDocument *document);
    // Replaces the document's layout with one of these, keeping the paint device the old one measured for.
    static DocFlowLayout *install(QTextDocument *document);

    void draw(QPainter *painter, const PaintContext &context) override;
    int hitTest(const QPointF &point, Qt::HitTestAccuracy accuracy) const override;
    int pageCount() const override;
    QSizeF documentSize() const override;
    QRectF frameBoundingRect(QTextFrame *frame) const override;
    QRectF blockBoundingRect(const QTextBlock &block) const override;

    int cursorWidth() const { return m_cursorWidth; }
    void setCursorWidth(int width) { m_cursorWidth = width; }

protected:
    void documentChanged(int from, int charsRemoved, int charsAdded) override;

private:
    // Lengths in 1/64 of a point, the unit Qt's layout adds them up in, so moved paragraphs land exactly where a
    // full layout would put them.
    struct Extent {
        int height = 0; // from the paragraph's top to where the next one's margin starts
        int right = 0;  // the right end of its widest line, with its right margin
    };
    struct Frame {
        int left = 0;
        int top = 0;
        int contentsWidth = 0;
        int rightMargin = 0;
        int bottomMargin = 0;
        bool operator==(const Frame &) const = default;
    };

    Frame currentFrame() const;
    void layoutAll();
    // Lays out `block` with its top at `y` (after its top margin) and returns its extent.
    Extent layoutBlock(const QTextBlock &block, int y) const;
    // The space between two paragraphs: the larger of the margins between them, in device units.
    int marginBetween(const QTextBlock &previous, const QTextBlock &next) const;
    int blockTop(const QTextBlock &block) const;
    qreal deviceScale() const;
    int contentsBottom() const;
    void reportSize();
    // The number of the first paragraph whose text reaches down to `y` or below; the last one when none does.
    int firstBlockReaching(int y) const;

    QTextDocument *m_document;
    std::vector<Extent> m_extents;
    Frame m_frame;
    bool m_valid = false;
    int m_cursorWidth = 1;
    QSizeF m_reportedSize;
};

} // namespace pelko
