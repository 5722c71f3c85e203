#pragma once
// The state of one handle drag and the overlay it draws over the text: the veil over the dragged blocks, the bar
// where they would land and the ghost, their picture, under the pointer. Positions are kept in document
// coordinates so that they stay on their text while the view scrolls under the drag.
#include "model/document/chained_notes.h"

#include <QPixmap>
#include <QPointer>
#include <QRectF>
#include <QWidget>
#include <functional>
#include <optional>

namespace pelko {
namespace doc_block_drag_detail {

class BlockDragLayer : public QWidget
{
public:
    // `origin` gives where the document's (0, 0) lies in the viewport at paint time.
    BlockDragLayer(QWidget *viewport, std::function<QPointF()> origin);

    QRectF veil;
    std::optional<QRectF> indicator;
    QPixmap ghost;
    QRectF ghostRect;
    // The grabbed point, which stays under the pointer and around which the ghost scales.
    QPointF anchor;
    QPointF pointer;
    qreal ghostScale = 1;
    qreal ghostOpacity = 1;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::function<QPointF()> m_origin;
};

struct HandleDrag {
    ~HandleDrag();

    ChainedNotes::TextRange paragraph;
    // The dragged paragraphs without the last one's line break.
    ChainedNotes::TextRange source;
    // Document coordinates.
    QPointF start;
    bool moving = false;
    QPointer<BlockDragLayer> layer;
};

} // namespace doc_block_drag_detail
} // namespace pelko
