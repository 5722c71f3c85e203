/*
 * Keeps which transcript rows are selected, hovered and crossed by a marquee, and turns the
 * selection into a question, clipboard text or a chat quote. Rows are known by segment id, and the
 * frames reported for them serve both the marquee's hit test and the toolbar's position. A drag is
 * a run of dragTo calls closed by endDrag, which removes the marquee and keeps the selection. The
 * segments themselves are not stored, so callers pass them in with each action.
 */
#include "ui/transcript/transcript_selection_model.h"

#include "ai/chat_ask_bus.h"
#include "ai/chat_quote_state.h"
#include "ui/chat/chat_panel_state.h"
#include "ui/editor/format_action.h"
#include "ui/editor/format_toolbar_model.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLineF>

namespace pelko {

TranscriptSelectionModel::TranscriptSelectionModel(QObject *parent)
    : QObject(parent), m_toolbar(new FormatToolbarModel(this))
{
    // A transcript can be asked about and copied, not formatted.
    m_toolbar->setFormatting(false);
}

TranscriptSelectionModel::~TranscriptSelectionModel() = default;

void TranscriptSelectionModel::setSelected(const QSet<qint64> &selected)
{
    // dragTo calls this on each move; the check keeps selectedChanged quiet while the marquee
    // covers the same rows.
    if (selected == m_selected)
        return;
    // m_selected already holds the new set when the signal goes out, so a handler can read both
    // sides of the change.
    const QSet<qint64> before = std::exchange(m_selected, selected);
    Q_EMIT selectedChanged(before);
}

void TranscriptSelectionModel::setFrames(const QHash<qint64, QRectF> &frames)
{
    if (frames == m_frames)
        return;
    m_frames = frames;
    Q_EMIT framesChanged();
}

void TranscriptSelectionModel::setFrame(qint64 id, const QRectF &frame)
{
    m_frames.insert(id, frame);
    Q_EMIT framesChanged();
}

void TranscriptSelectionModel::removeFrame(qint64 id)
{
    // Only the frame goes: the id stays selected, and toolbarOrigin passes over it.
    m_frames.remove(id);
    Q_EMIT framesChanged();
}

void TranscriptSelectionModel::setMarquee(const std::optional<QRectF> &marquee)
{
    if (marquee == m_marquee)
        return;
    m_marquee = marquee;
    Q_EMIT marqueeChanged();
}

void TranscriptSelectionModel::setHovering(const std::optional<qint64> &hovering)
{
    if (hovering == m_hovering)
        return;
    m_hovering = hovering;
    Q_EMIT hoveringChanged();
}

void TranscriptSelectionModel::leaveRow(qint64 id)
{
    // When the pointer moves from row 4 to row 5, the leave of row 4 may come after row 5 was set;
    // it must not clear the newer row.
    if (m_hovering == id)
        setHovering(std::nullopt);
}

QRectF TranscriptSelectionModel::marqueeRect(const QPointF &start, const QPointF &current)
{
    // Gives a non-negative size whichever way the drag runs: from (50, 80) to (20, 30) it starts
    // at (20, 30) and is 30 wide and 50 high.
    return QRectF(QPointF(std::min(start.x(), current.x()), std::min(start.y(), current.y())),
                  QSizeF(std::abs(current.x() - start.x()), std::abs(current.y() - start.y())));
}

void TranscriptSelectionModel::dragTo(const QPointF &start, const QPointF &current)
{
    // The distance counts only until the drag has begun; after that, moving back close to the
    // start still updates the marquee.
    if (!m_dragging && QLineF(start, current).length() < kMinimumDragDistance)
        return;
    m_dragging = true;
    const QRectF rect = marqueeRect(start, current);
    setMarquee(rect);
    m_toolbar->setAskOpen(false);
    QSet<qint64> touched;
    for (auto it = m_frames.cbegin(); it != m_frames.cend(); ++it) {
        // A flat marquee (a horizontal drag) still touches the rows it crosses.
        const QRectF &frame = it.value();
        // QRectF::intersects is false for a rectangle without height, hence the inclusive
        // comparisons: a marquee lying flat at y 100 touches a row from 90 to 120.
        if (rect.left() <= frame.right() && frame.left() <= rect.right() && rect.top() <= frame.bottom()
            && frame.top() <= rect.bottom())
            touched.insert(it.key());
    }
    // Replaces the selection instead of adding to it, so rows are let go as the marquee shrinks.
    setSelected(touched);
}

void TranscriptSelectionModel::endDrag()
{
    m_dragging = false;
    // toolbarOrigin gives no point while a marquee is set, so the toolbar can be placed only from
    // here on.
    setMarquee(std::nullopt);
}

void TranscriptSelectionModel::selectOnly(qint64 id)
{
    setSelected({id});
}

std::optional<QPointF> TranscriptSelectionModel::toolbarOrigin() const
{
    if (m_marquee || m_selected.isEmpty())
        return std::nullopt;
    // The two may be different rows: x comes from the topmost and y from the lowest. Rows at 100
    // to 130 and 140 to 170 put the toolbar kToolbarGap below 170.
    std::optional<QRectF> top;
    std::optional<QRectF> bottom;
    for (const qint64 id : m_selected) {
        const auto frame = m_frames.constFind(id);
        if (frame == m_frames.cend())
            continue;
        if (!top || frame->top() < top->top())
            top = *frame;
        if (!bottom || frame->bottom() > bottom->bottom())
            bottom = *frame;
    }
    // Both are set by the first frame found, so this test covers bottom as well.
    if (!top)
        return std::nullopt;
    return QPointF(top->left() + kToolbarInset, bottom->bottom() + kToolbarGap);
}

QList<TranscriptSegment> TranscriptSelectionModel::selectedSegments(const QList<TranscriptSegment> &segments,
                                                                    const QSet<qint64> &selected)
{
    QList<TranscriptSegment> lines;
    if (selected.isEmpty())
        return lines;
    // Walks the segments, not the set, because a QSet has no order; the result follows the
    // transcript, and ids without a segment drop out.
    for (const TranscriptSegment &segment : segments) {
        if (selected.contains(segment.id))
            lines.append(segment);
    }
    return lines;
}

QString TranscriptSelectionModel::linesText(const QList<TranscriptSegment> &lines)
{
    return TranscriptSegment::joinedText(lines);
}

std::optional<double> TranscriptSelectionModel::selectionStart(const QList<TranscriptSegment> &selectedLines)
{
    return selectedLines.isEmpty() ? std::nullopt : selectedLines.first().start;
}

void TranscriptSelectionModel::performSelectionAction(const FormatAction &action, const QUuid &projectID,
                                                      const QList<TranscriptSegment> &segments) const
{
    const QList<TranscriptSegment> lines = selectedSegments(segments, m_selected);
    // Returning before the switch leaves the clipboard as it was when no selected id is among the
    // segments.
    if (lines.isEmpty())
        return;
    switch (action.type) {
    case FormatAction::Type::askAI: {
        ChatAskBus::shared().post(projectID, action.question, linesText(lines), selectionStart(lines));
        ChatPanelState::shared().showChatPage();
        break;
    }
    case FormatAction::Type::copy:
        QGuiApplication::clipboard()->clear();
        QGuiApplication::clipboard()->setText(linesText(lines));
        break;
    default:
        break;
    }
}

void TranscriptSelectionModel::offerQuote(const QSet<qint64> &before, const QUuid &projectID,
                                          const QList<TranscriptSegment> &segments) const
{
    // A selection that was empty before and still is changes nothing, so a quote set by other
    // means stays; only going from some rows to none clears it.
    if (!m_selected.isEmpty()) {
        const QList<TranscriptSegment> lines = selectedSegments(segments, m_selected);
        ChatQuoteState::shared().setQuote({projectID, linesText(lines), selectionStart(lines), {}});
    } else if (!before.isEmpty()) {
        ChatQuoteState::shared().clearQuote(projectID);
    }
}

} // namespace pelko
