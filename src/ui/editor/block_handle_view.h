#pragma once
// The grip shown in the left margin beside the paragraph under the pointer: a click selects the paragraph, a drag
// of more than 3 points moves it (the owner runs the drag).
#include "ui/editor/doc_text_view.h"

#include <QWidget>

namespace pelko {

class BlockHandleView : public QWidget
{
    Q_OBJECT
public:
    explicit BlockHandleView(DocTextView *owner, QWidget *parent);

    DocTextView *owner() const { return m_owner; }
    std::optional<TextRange> paragraph;

    // A press on the grip that moves less than this is a click: it selects the paragraph.
    static constexpr qreal kDragThreshold = 3;

    // The paragraphs a drag from the grip carries: the grip's paragraph, joined with the whole paragraphs of a
    // selection that meets it or starts at its start; without the last trailing line break.
    static TextRange dragSource(const DocTextView &view, TextRange paragraph);

    bool isHovering() const { return m_hovering; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    // The owner's viewport point of a pointer position on the grip.
    QPointF viewportPoint(QPointF position) const;

    QPointer<DocTextView> m_owner;
    bool m_hovering = false;
    // The press, until it becomes a drag or a click: its paragraph, its screen position and its point in the
    // owner's viewport.
    std::optional<TextRange> m_downParagraph;
    QPointF m_downGlobal;
    QPointF m_downPoint;
};

} // namespace pelko
