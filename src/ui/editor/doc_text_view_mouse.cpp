// The text view's mouse presses: to-do boxes, the rubber band beside the text that selects whole paragraphs,
// and the check animation of a to-do box.
#include "ui/editor/doc_text_view.h"

#include "core/clock.h"
#include "ui/editor/block_handle_view.h"
#include "ui/editor/doc_text_view_host.h"
#include "ui/kit/theme_colors.h"

#include <QAbstractTextDocumentLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QVariantAnimation>

namespace pelko {
namespace doc_text_view_mouse_detail {

// The rubber band: accent wash with an accent border.
class MarqueeBand : public QWidget
{
public:
    explicit MarqueeBand(QWidget *parent) : QWidget(parent)
    {
        // The band lies over the viewport that the drag started in. Without this the band would
        // catch the pointer itself, and the moves and the release would not reach the text view.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor fill = DocStyle::accent().color();
        QColor border = fill;
        fill.setAlphaF(0.10);
        border.setAlphaF(0.35);
        painter.setPen(QPen(border, 1));
        painter.setBrush(fill);
        // The half pixel on each side keeps the 1 px border inside the widget and centres it on
        // pixels; drawn on the bare rectangle, half of it would be cut off.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    }
};

// The box of a to-do while it bounces into its new state; the layout manager leaves its own box out meanwhile.
class TodoCheckFlash : public QWidget
{
public:
    // Takes `box` in the parent's coordinates and starts at once: the caller has nothing to show
    // or start, but it has to delete the widget when the bounce is over.
    TodoCheckFlash(QWidget *parent, const QRectF &box, bool checked)
        : QWidget(parent)
        , m_checked(checked)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        // Room for the bounce beyond the box.
        setGeometry(box.adjusted(-4, -4, 4, 4).toAlignedRect());
        // The geometry was rounded outward to whole pixels, so the box keeps its fraction here.
        // With a left edge of 10.3 the widget starts at 6 and the box is drawn at 4.3, which is
        // the same place on screen.
        m_box = box.translated(-QPointF(pos()));
        auto *animation = new QVariantAnimation(this);
        animation->setStartValue(0.0);
        animation->setEndValue(1.0);
        animation->setDuration(420);
        connect(animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
            m_progress = value.toDouble();
            update();
        });
        // The animation deletes itself at its end; the widget stays, showing its last frame, until
        // animateTodoCheck() removes it.
        animation->start(QAbstractAnimation::DeleteWhenStopped);
        show();
        raise();
    }

    // Key frames 1, 0.85, 1.12, 1 at 0, 0.25, 0.65, 1 of 0.36 s, eased out, in and out, out.
    static qreal scaleAt(qreal seconds)
    {
        // The bounce is over after 0.36 s of the 0.42 s animation, and the clamp holds the scale
        // at 1 for the rest. Halfway up, at 0.162 s, t is 0.45 and the scale is 0.85 + 0.27 * 0.5
        // = 0.985.
        const qreal t = std::clamp(seconds / 0.36, 0.0, 1.0);
        const QEasingCurve out(QEasingCurve::OutQuad);
        const QEasingCurve inOut(QEasingCurve::InOutQuad);
        if (t < 0.25)
            return 1 - 0.15 * out.valueForProgress(t / 0.25);
        if (t < 0.65)
            return 0.85 + 0.27 * inOut.valueForProgress((t - 0.25) / 0.4);
        return 1.12 - 0.12 * out.valueForProgress((t - 0.65) / 0.35);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Turns the progress back into seconds; 0.42 has to match the animation's duration of 420
        // ms.
        const qreal seconds = m_progress * 0.42;
        const qreal scale = scaleAt(seconds);
        const QPointF centre = m_box.center();
        // Scaling works from the origin, so the centre is moved there and back. Without that the
        // box would drift toward the widget's corner as it shrinks.
        painter.translate(centre);
        painter.scale(scale, scale);
        painter.translate(-centre);
        if (m_checked) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(DocStyle::accent().color());
            painter.drawRoundedRect(m_box, 4, 4);
            // The tick draws itself from 0.06 s for 0.2 s.
            const qreal drawn = QEasingCurve(QEasingCurve::OutQuad).valueForProgress(std::clamp((seconds - 0.06) / 0.2, 0.0, 1.0));
            if (drawn > 0) {
                QPainterPath tick(QPointF(m_box.left() + 3.5, m_box.center().y()));
                tick.lineTo(m_box.left() + 6, m_box.bottom() - 3.5);
                tick.lineTo(m_box.right() - 3, m_box.top() + 3.5);
                QPen pen(Qt::white, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
                const qreal total = tick.length();
                // Dash lengths count in pen widths, hence the division by 1.8. For a path of 9 px
                // half drawn, the dash is 2.5 widths, or 4.5 px, and the gap of 6 widths is longer
                // than the whole path, so no second dash appears.
                pen.setDashPattern({total * drawn / 1.8, total / 1.8 + 1});
                painter.setPen(pen);
                painter.setBrush(Qt::NoBrush);
                painter.drawPath(tick);
            }
        } else {
            painter.setPen(QPen(DocStyle::tertiaryText().color(), 1.3));
            painter.setBrush(Qt::NoBrush);
            painter.drawRoundedRect(m_box, 4, 4);
        }
    }

private:
    // In the widget's own coordinates, not the parent's.
    QRectF m_box;
    bool m_checked;
    qreal m_progress = 0;
};

} // namespace doc_text_view_mouse_detail

// True means that the press belongs to the box and the caller should do nothing more with it;
// false leaves it to ordinary text handling.
bool DocTextView::toggleTodoAt(QPointF point)
{
    if (!formattingEnabled)
        return false;
    const std::optional<TextRange> paragraph = paragraphRange(point);
    if (!paragraph)
        return false;
    const QTextBlock block = document()->findBlock(int(paragraph->location));
    const std::optional<BlockInfo> info = DocStyle::blockInfo(block);
    if (!info || info->kind != DocBlockKind::todo)
        return false;
    // The box stands in the 24 px before the text. With the container at 40 and a left margin of
    // 24, x0 is 40 and presses from 38 to 58 count, over 28 px down from the top of the first
    // line.
    const qreal x0 = containerOrigin().x() + block.blockFormat().leftMargin() - 24;
    const QRectF line = firstLineRect(*paragraph);
    if (point.x() < x0 - 2 || point.x() > x0 + 18 || point.y() < line.top() || point.y() > line.top() + 28)
        return false;
    BlockInfo toggled = *info;
    toggled.checked = !toggled.checked;
    applyBlockInfo(toggled, *paragraph);
    // The state is read back from the document, so that the box bounces only when the change
    // really took hold.
    if (DocStyle::blockInfo(document()->findBlock(int(paragraph->location))) != toggled)
        return true; // refused: the press still belongs to the box
    animateTodoCheck(paragraph->location, toggled.checked);
    return true;
}

// Two things have to go together: the layout leaves out its own box for `paragraph`, and the flash
// widget draws one in its place. When the layout reports no box, the new state simply shows
// without a bounce.
void DocTextView::animateTodoCheck(qsizetype paragraph, bool checked)
{
    const std::optional<QRectF> box = m_layout.checkboxRect(paragraph, documentOrigin());
    if (!box)
        return;
    m_layout.animatingTodo = paragraph;
    viewport()->update(box->adjusted(-4, -4, 4, 4).toAlignedRect());
    // The viewport owns the flash and may delete it first, so the delayed call holds it weakly.
    QPointer<QWidget> flash = new doc_text_view_mouse_detail::TodoCheckFlash(viewport(), *box, checked);
    const QRectF dirty = box->adjusted(-4, -4, 4, 4);
    m_todoCompletion = Clock::shared().callAfter(Milliseconds(420), this, [this, flash, paragraph, dirty] {
        if (flash)
            flash->deleteLater();
        // By now another to-do may be the one that is bouncing; its mark has to stay.
        if (m_layout.animatingTodo == paragraph) {
            m_layout.animatingTodo.reset();
            viewport()->update(dirty.toAlignedRect());
        }
    });
}

qsizetype DocTextView::caretIndex(QPointF point) const
{
    const QPointF origin = containerOrigin();
    // Beside the column the nearest place is on the same line, at its start or end.
    const QPointF inside(std::clamp(point.x(), origin.x(), origin.x() + m_layout.columnWidth()), point.y());
    // The clamp keeps the index a valid caret place, from 0 up to and including the end of the
    // text.
    return std::clamp<qsizetype>(cursorForPosition(inside.toPoint()).position(), 0, textLength());
}

// `band` is in viewport coordinates. The lines it meets give the first and last character, which
// are then widened to whole paragraphs.
void DocTextView::selectParagraphs(const QRectF &band)
{
    const QRectF inDocument = band.translated(-documentOrigin());
    std::optional<int> first;
    int last = 0;
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        const QTextLayout *layout = block.layout();
        // A length of 1 is the separator alone: an empty paragraph neither starts nor ends the
        // selection.
        if (!layout || block.length() <= 1)
            continue;
        for (int i = 0; i < layout->lineCount(); ++i) {
            const QTextLine line = layout->lineAt(i);
            const qreal top = layout->position().y() + line.y();
            // Only the height counts, so a band drawn entirely beside the column still picks the
            // lines next to it. Touching an edge is enough.
            if (top + line.height() < inDocument.top() || top > inDocument.bottom() || line.textLength() == 0)
                continue;
            if (!first)
                first = block.position() + line.textStart();
            last = block.position() + line.textStart() + line.textLength() - 1;
        }
    }
    QTextCursor cursor = textCursor();
    // A band that meets no text collapses the earlier selection to its start.
    if (!first) {
        cursor.setPosition(cursor.selectionStart());
        setTextCursor(cursor);
        return;
    }
    const TextRange from = paragraphRange(*first);
    TextRange to = paragraphRange(last);
    qsizetype end = to.location + to.length;
    // The separator is left out, or the selection would end at the start of the next paragraph. A
    // paragraph at 10 with length 6 gives an end of 16; with the separator at 15, the end becomes
    // 15.
    if (end > to.location && end <= textLength() && document()->characterAt(int(end - 1)) == QChar::ParagraphSeparator)
        --end;
    cursor.setPosition(int(from.location));
    cursor.setPosition(int(end), QTextCursor::KeepAnchor);
    setTextCursor(cursor);
    setFocus(Qt::MouseFocusReason);
}

// True means the event was used up. The start is kept in document coordinates, so it stays with
// the text while the view scrolls.
bool DocTextView::trackMarquee(QMouseEvent *event)
{
    if (!m_marqueeStart)
        return false;
    const QPointF point = event->position();
    const QPointF start = *m_marqueeStart + documentOrigin();
    if (event->type() == QEvent::MouseMove) {
        if (!m_marqueeMoved) {
            // Up to 3 px of movement still counts as a click, but the event is used up all the
            // same.
            if (QLineF(start, point).length() <= 3)
                return true;
            m_marqueeMoved = true;
            m_handle->hide();
            m_marqueeLayer = new doc_text_view_mouse_detail::MarqueeBand(viewport());
            m_marqueeLayer->show();
            m_marqueeLayer->raise();
        }
        // Autoscroll: a pointer above or below the view scrolls the text toward it.
        if (point.y() < 0)
            verticalScrollBar()->setValue(verticalScrollBar()->value() + int(point.y()));
        else if (point.y() > viewport()->height())
            verticalScrollBar()->setValue(verticalScrollBar()->value() + int(point.y() - viewport()->height()));
        // Worked out again because the autoscroll may just have moved the text; `start` holds the
        // place from before it.
        const QPointF anchor = *m_marqueeStart + documentOrigin();
        const QRectF band = QRectF(anchor, point).normalized();
        m_marqueeLayer->setGeometry(band.toAlignedRect());
        selectParagraphs(band);
        return true;
    }
    if (event->type() == QEvent::MouseButtonRelease) {
        if (m_marqueeLayer)
            m_marqueeLayer->deleteLater();
        m_marqueeLayer = nullptr;
        // Without a drag, the press was a click beside the text and puts the caret on that line.
        if (!m_marqueeMoved) {
            QTextCursor cursor = textCursor();
            cursor.setPosition(int(caretIndex(start)));
            setTextCursor(cursor);
            setFocus(Qt::MouseFocusReason);
        }
        m_marqueeStart.reset();
        m_marqueeMoved = false;
        if (m_host)
            m_host->selectionChanged(*this);
        return true;
    }
    return false;
}

} // namespace pelko
