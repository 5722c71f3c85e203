/*
 * Lays out wrapped lines in two parallel vectors, heights and running tops, and paints those that
 * meet the exposed area. A change of text, tail or width updates the vectors, then the scroll
 * range, then the frames reported to the anchor. That order matters: the anchor may answer a
 * report by scrolling, and the scroll bar clamps its value to the range it has at that moment.
 * Because tops ascend, rowsNear() and paintEvent() find their rows by binary search.
 */
#include "ui/kit/reflow_list_view.h"

#include "ui/kit/reflow_anchor.h"
#include "ui/kit/scroll_area_reflow_port.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPaintEvent>
#include <QResizeEvent>
#include <QScrollBar>
#include <QShowEvent>
#include <QWheelEvent>
#include <algorithm>
#include <climits>

namespace pelko {
namespace reflow_list_view_detail {
constexpr int padding = 12;
constexpr int spacing = 6;
// Room under the live tail, so that a tail kept at the document's end still clears the bottom edge.
constexpr int bottomMargin = 16;
} // namespace reflow_list_view_detail

ReflowListView::ReflowListView(QWidget *parent)
    : QAbstractScrollArea(parent), m_anchor(new ReflowAnchor(this)), m_port(new ScrollAreaReflowPort(this))
{
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_anchor->following = [this] { return m_following; };
    m_anchor->scrollToTail = [this] { verticalScrollBar()->setValue(verticalScrollBar()->maximum()); };
    m_anchor->scrollToRow = [this](const QString &id, QPointF at) {
        bool ok = false;
        // Row identifiers are line indexes in decimal, as reportFrames() writes them; the tail's
        // key fails this conversion and is ignored.
        const int index = id.toInt(&ok);
        if (!ok || index < 0 || index >= lineCount())
            return;
        const double room = viewport()->height() - m_heights[size_t(index)];
        // The fraction applies to the room the row leaves free: with 360 free and at.y() 0.25 its
        // top lands 90 below the view's top. A row taller than the view has no room and goes to
        // the top.
        verticalScrollBar()->setValue(int(m_tops[size_t(index)] - at.y() * std::max(room, 0.0)));
    };
    m_anchor->attach(m_port);
}

ReflowListView::~ReflowListView() = default;

int ReflowListView::measure(const QString &text) const
{
    // At least 1, since a very narrow viewport would otherwise give a zero or negative wrapping
    // width.
    const int width = std::max(1, viewport()->width() - 2 * reflow_list_view_detail::padding);
    const QRect bounds = fontMetrics().boundingRect(QRect(0, 0, width, INT_MAX / 2), Qt::TextWordWrap, text);
    // The gap is part of the stored height, so tops are plain sums of heights; paintEvent() takes
    // it off again.
    return bounds.height() + reflow_list_view_detail::spacing;
}

void ReflowListView::appendLine(const QString &text)
{
    m_lines.append(text);
    m_heights.push_back(measure(text));
    m_tops.push_back(m_tops.empty() ? 0 : m_tops.back() + m_heights[m_heights.size() - 2]);
    updateRange();
    reportFrames();
    viewport()->update();
}

void ReflowListView::setLineText(int index, const QString &text)
{
    // The index must name an existing line; it is not checked here.
    m_lines[index] = text;
    const int height = measure(text);
    if (height != m_heights[size_t(index)]) {
        m_heights[size_t(index)] = height;
        // A line's own top does not depend on its height, so only those after it move.
        relayoutFrom(index + 1);
        updateRange();
    }
    reportFrames();
    viewport()->update();
}

void ReflowListView::setTailHeight(int height)
{
    m_tailHeight = height;
    updateRange();
    reportFrames();
}

void ReflowListView::setFollowing(bool following)
{
    if (following == m_following)
        return;
    // Comes before the jump below, so that the anchor takes the new position as its baseline
    // instead of correcting it. Switching following off leaves the view where it is.
    if (following)
        m_anchor->expectReflow();
    m_following = following;
    if (following)
        verticalScrollBar()->setValue(verticalScrollBar()->maximum());
}

void ReflowListView::relayoutFrom(int index)
{
    // Starts at 1 at the earliest, because the first top is fixed at 0 and has no predecessor.
    for (size_t i = size_t(std::max(index, 1)); i < m_tops.size(); ++i)
        m_tops[i] = m_tops[i - 1] + m_heights[i - 1];
}

void ReflowListView::updateRange()
{
    const int page = viewport()->height();
    const int document = tailTop() + m_tailHeight + reflow_list_view_detail::bottomMargin;
    verticalScrollBar()->setPageStep(page);
    verticalScrollBar()->setSingleStep(fontMetrics().height());
    // With tailTop() 972, a tail of 28 and a page of 400 the document is 1016 and the maximum 616.
    // There the tail ends 16 above the bottom edge, more than the 13 the anchor asks for.
    verticalScrollBar()->setRange(0, std::max(0, document - page));
}

std::pair<int, int> ReflowListView::rowsNear() const
{
    // The visible rows and a page on either side, as a lazy list keeps them laid out.
    const int top = verticalScrollBar()->value();
    const int page = viewport()->height();
    const auto first = std::upper_bound(m_tops.begin(), m_tops.end(), top - page);
    const auto last = std::lower_bound(m_tops.begin(), m_tops.end(), top + 2 * page);
    // The pair is half open. One step back from upper_bound includes the row that spans the upper
    // limit: with rows of 100, top 1000 and page 400, the limits 600 and 1800 give rows 6 to 17.
    // An empty list gives 0 and 0.
    return {int(std::max(first - m_tops.begin() - 1, ptrdiff_t(0))), int(last - m_tops.begin())};
}

void ReflowListView::reportFrames()
{
    // A report can scroll the view; a nested pass would change m_reported while this one is still
    // walking it.
    if (m_reporting)
        return;
    m_reporting = true;
    const auto [first, end] = rowsNear();
    for (auto it = m_reported.begin(); it != m_reported.end();) {
        if (it.key() < first || it.key() >= end) {
            // A row that leaves the range and returns counts as first seen, so its return moves
            // nothing, unless the anchor kept it for a batch.
            m_anchor->forget(QString::number(it.key()));
            it = m_reported.erase(it);
        } else {
            ++it;
        }
    }
    for (int i = first; i < end; ++i) {
        const QPair<int, int> frame{m_tops[size_t(i)], m_heights[size_t(i)]};
        auto found = m_reported.find(i);
        // Unchanged frames are held back, because the anchor may open a batch for a known row even
        // if its frame is the same.
        if (found != m_reported.end() && *found == frame)
            continue;
        m_reported.insert(i, frame);
        m_anchor->record(QRectF(0, frame.first, 0, frame.second), QString::number(i));
    }
    const QPair<int, int> tail{tailTop(), m_tailHeight};
    if (tail != m_reportedTail) {
        m_reportedTail = tail;
        m_anchor->record(QRectF(0, tail.first, 0, tail.second), ReflowAnchor::tailKey());
    }
    m_reporting = false;
}

void ReflowListView::paintEvent(QPaintEvent *event)
{
    QPainter painter(viewport());
    const int top = verticalScrollBar()->value();
    const int width = viewport()->width() - 2 * reflow_list_view_detail::padding;
    const QRect exposed = event->rect();
    // The row before the first top beyond the exposed edge is the one that crosses it, so painting
    // starts there.
    auto it = std::upper_bound(m_tops.begin(), m_tops.end(), top + exposed.top());
    for (size_t i = size_t(std::max(it - m_tops.begin() - 1, ptrdiff_t(0))); i < m_tops.size(); ++i) {
        const int y = m_tops[i] - top;
        if (y > exposed.bottom())
            break;
        painter.drawText(QRect(reflow_list_view_detail::padding, y, width,
                               m_heights[i] - reflow_list_view_detail::spacing),
                         Qt::TextWordWrap, m_lines[qsizetype(i)]);
    }
}

void ReflowListView::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    // Wrapping depends on the width alone, so a change of height skips the costly measuring. The
    // initial m_layoutWidth of -1 makes the first resize measure.
    if (viewport()->width() != m_layoutWidth) {
        m_layoutWidth = viewport()->width();
        for (size_t i = 0; i < m_heights.size(); ++i)
            m_heights[i] = measure(m_lines[qsizetype(i)]);
        relayoutFrom(1);
    }
    updateRange();
    reportFrames();
}

void ReflowListView::showEvent(QShowEvent *event)
{
    QAbstractScrollArea::showEvent(event);
    // Following from the first appearance: the anchor measures where the tail sits once it is laid out.
    if (m_following) {
        m_anchor->expectReflow();
        verticalScrollBar()->setValue(verticalScrollBar()->maximum());
    }
}

void ReflowListView::scrollContentsBy(int, int)
{
    // Repaints in full, as paintEvent() places the lines from the scroll bar's value.
    viewport()->update();
    // The rows near the visible area change with the position; reported after the anchor's own step is done.
    QMetaObject::invokeMethod(this, &ReflowListView::reportFrames, Qt::QueuedConnection);
}

void ReflowListView::wheelEvent(QWheelEvent *event)
{
    const bool phased = event->phase() != Qt::NoScrollPhase;
    // A wheel event without phases is a whole gesture, so it both opens and closes the scrolling
    // state. With phases the state lasts from ScrollBegin to ScrollEnd, and the anchor leaves the
    // view alone in between.
    if (!phased || event->phase() == Qt::ScrollBegin)
        m_anchor->phaseChanged(true);
    QAbstractScrollArea::wheelEvent(event);
    if (!phased || event->phase() == Qt::ScrollEnd)
        m_anchor->phaseChanged(false);
}

} // namespace pelko
