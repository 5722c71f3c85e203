/*
 * Turns reported row frames and port signals into corrections of the scroll offset. While
 * following() holds, the tail's stored frame steers the view through anchorTail(), with
 * keepBottom() standing in when there is none; otherwise record() opens a batch around one row,
 * and that row's new frames set the offset until endBatch(). Both paths move the view through
 * applyOffset(), while resync() accepts the measured position as the new baseline. Follow-up steps
 * go through later(), and generation tells a queued bounds check that newer work has begun.
 */
#include "ui/kit/reflow_anchor.h"

#include <QMetaObject>
#include <algorithm>
#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace pelko {

const QString &ReflowAnchor::tailKey()
{
    static const QString key = u"reflow.tail"_s;
    return key;
}

ReflowAnchor::ReflowAnchor(QObject *parent, Clock &clock, Poster post)
    : QObject(parent), m_clock(clock), m_post(std::move(post))
{
}

ReflowAnchor::~ReflowAnchor()
{
    for (const QMetaObject::Connection &each : std::as_const(observers))
        disconnect(each);
}

QRectF ReflowAnchor::rowFrame(const QRectF &frameInContent)
{
    // A top of 10.3 becomes 10.5. Only the vertical extent matters to the anchor, so x and width
    // are zero.
    return QRectF(0.0, std::round(frameInContent.top() * 2.0) / 2.0, 0.0,
                  std::round(frameInContent.height() * 2.0) / 2.0);
}

std::optional<ReflowAnchor::Frame> ReflowAnchor::storedFrame(const QString &id) const
{
    const auto found = frames.constFind(id);
    return found == frames.constEnd() ? std::nullopt : std::optional<Frame>(*found);
}

double ReflowAnchor::measuredTop() const
{
    return scrollView ? scrollView->visibleTop() : 0.0;
}

double ReflowAnchor::measuredHeight() const
{
    return scrollView ? scrollView->visibleHeight() : 0.0;
}

double ReflowAnchor::measuredDocument() const
{
    return scrollView ? scrollView->documentHeight().value_or(0.0) : 0.0;
}

void ReflowAnchor::later(std::function<void()> work)
{
    // Deferred steps hold the anchor weakly: a released anchor does nothing.
    QPointer<ReflowAnchor> self(this);
    auto guarded = [self, work = std::move(work)] {
        if (self)
            work();
    };
    // Without a poster the queued call waits for the event loop, so the work runs after the
    // current caller has returned, even on the same thread.
    if (m_post)
        m_post(std::move(guarded));
    else
        QMetaObject::invokeMethod(this, std::move(guarded), Qt::QueuedConnection);
}

void ReflowAnchor::attach(ReflowScrollPort *port)
{
    // Attaching the same port again must not connect its signals twice; null leaves the current
    // port in place.
    if (!port || port == scrollView)
        return;
    for (const QMetaObject::Connection &each : std::as_const(observers))
        disconnect(each);
    observers.clear();
    scrollView = port;
    resync();
    if (port->documentHeight())
        observers << connect(port, &ReflowScrollPort::documentFrameChanged, this, &ReflowAnchor::layoutChanged);
    observers << connect(port, &ReflowScrollPort::liveScrolled, this, &ReflowAnchor::resync);
    observers << connect(port, &ReflowScrollPort::liveScrollEnded, this, &ReflowAnchor::resync);
    observers << connect(port, &ReflowScrollPort::clipFrameChanged, this, &ReflowAnchor::layoutChanged);
    observers << connect(port, &ReflowScrollPort::boundsChanged, this, &ReflowAnchor::boundsChanged);
}

// Takes the present position as the one to keep. Clearing applied stops a later bounds change from
// passing as the anchor's own scroll. With the tail at y 940 and the visible top at 500, tailViewY
// becomes 440; without a stored tail the old tailViewY and tailHeight stay.
void ReflowAnchor::resync()
{
    applied.reset();
    offset = measuredTop();
    const auto tail = storedFrame(tailKey());
    if (tail)
        tailViewY = tail->y - measuredTop();
    docHeight = measuredDocument();
    viewH = measuredHeight();
    if (tail)
        tailHeight = tail->h;
}

double ReflowAnchor::applyOffset(double y)
{
    const double lowest = -(scrollView ? scrollView->topContentInset() : 0.0);
    const double highest =
        measuredDocument() + (scrollView ? scrollView->bottomContentInset() : 0.0) - measuredHeight();
    // The lower limit is applied last and so wins when the document is shorter than the view: a
    // document of 300 in a view of 500 without insets gives highest -200 and lowest 0, hence 0.
    const double r = std::max(std::min(y, highest), lowest);
    // Recorded before the move, so that boundsSettled() can recognise the resulting bounds change.
    applied = r;
    if (scrollView && std::abs(r - measuredTop()) > 0.5)
        scrollView->setVisibleTop(r);
    return r;
}

void ReflowAnchor::layoutChanged()
{
    if (!scrollView || !following() || docHeight <= 0.0 || scrolling || expecting)
        return;
    if (!frames.contains(tailKey()))
        keepBottom();
    // Outdates bounds checks queued before this change, which would otherwise act on the old
    // layout.
    ++generation;
    later([this] { followAfterLayout(); });
}

void ReflowAnchor::keepBottom()
{
    const std::optional<double> document = scrollView ? scrollView->documentHeight() : std::nullopt;
    if (!document)
        return;
    const double newHeight = *document;
    ++generation;
    const auto tail = storedFrame(tailKey());
    // Without a stored tail the last known height stands in, which makes the growth term zero.
    const double newTail = tail ? tail->h : tailHeight;
    const double H = measuredHeight();
    // The same distance from the document's end as before, less the tail's growth; but never more than
    // 0.55 × H − 12 points of the document below the visible area.
    const double keep = newHeight - (docHeight - offset) - (newTail - tailHeight);
    // With docHeight 1000, offset 600, a new height of 1050, an unchanged tail and H 400, keep is
    // 650 and floor is 442, so 650 is applied.
    const double floor = newHeight - 0.55 * H + 12.0 - H;
    offset = applyOffset(std::max(keep, floor));
    docHeight = newHeight;
    viewH = H;
    tailHeight = newTail;
}

void ReflowAnchor::followAfterLayout()
{
    // Checked again because the state may have changed while this step was queued.
    if (!following() || scrolling || expecting || !scrollView)
        return;
    if (frames.contains(tailKey()))
        anchorTail();
    else
        scrollToTail();
}

void ReflowAnchor::anchorTail()
{
    const auto tail = storedFrame(tailKey());
    if (!tail || !tailViewY)
        return;
    // The first value keeps the tail's place on screen, the second its 13 points of clearance; the
    // larger wins. With the tail at y 1000, height 28, tailViewY 380 and a view of 400 they are
    // 620 and 641, so 641 puts the tail's bottom edge at 387.
    const double target = std::max(tail->y - *tailViewY, tail->y + tail->h + 13.0 - measuredHeight());
    offset = applyOffset(target);
    later([this] { refreshTail(); });
}

// Renews the baseline after an anchored scroll but leaves tailViewY alone, so repeated corrections
// aim at the same place on screen instead of adding up small shifts.
void ReflowAnchor::refreshTail()
{
    const auto tail = storedFrame(tailKey());
    if (!tail || !scrollView || !scrollView->documentHeight())
        return;
    docHeight = measuredDocument();
    viewH = measuredHeight();
    offset = measuredTop();
    tailHeight = tail->h;
}

void ReflowAnchor::boundsChanged()
{
    if (scrolling || expecting) {
        resync();
        return;
    }
    // A layout change or a new batch raises generation before the queued check runs, and the check
    // then gives way to it.
    const quint64 captured = generation;
    later([this, captured] { boundsSettled(captured); });
}

void ReflowAnchor::boundsSettled(quint64 captured)
{
    if (generation != captured || batch)
        return;
    if (applied && std::abs(measuredTop() - *applied) < 1.0)
        return; // the anchor's own scroll
    if (following() && tailViewY && scrollView && allowPullBack()) {
        anchorTail();
        return;
    }
    resync();
}

bool ReflowAnchor::allowPullBack()
{
    const double now = std::chrono::duration<double>(m_clock.monotonicNow()).count();
    int count = pullCount;
    if (now - pullStart > 0.25) {
        pullStart = now;
        count = 0;
    }
    // Refused requests count too, and pullStart stays put, so refusals last until the window has
    // run out. Meanwhile boundsSettled() falls through to resync() and accepts the position.
    pullCount = count + 1;
    ++pullBacks;
    // At most 30 pull-backs in a window of 0.25 s from its first one: a source that keeps moving the view wins.
    return pullCount < 31;
}

void ReflowAnchor::record(const QRectF &frame, const QString &id)
{
    const Frame value{frame.top(), frame.height()};
    // The tail goes on even when first seen, though anchorTail() does nothing until resync() has
    // set tailViewY.
    if (!frames.contains(id) && id != tailKey()) {
        frames.insert(id, value); // a row seen for the first time never moves anything
        return;
    }
    if (following()) {
        frames.insert(id, value);
        if (id == tailKey() && scrollView && !scrolling && !expecting)
            anchorTail();
        return;
    }
    if (!scrollView || scrolling || expecting) {
        frames.insert(id, value);
        return;
    }
    // Must come before the insert: beginBatch() has to choose its row and note its place from the
    // frames as they were before this change.
    if (!batch)
        beginBatch();
    frames.insert(id, value);
    // Reports for other rows only update their frames; the view moves when the held row itself
    // reports.
    if (batch && batch->id == id)
        applyBatch();
}

void ReflowAnchor::forget(const QString &id)
{
    // endBatch() still needs the frame of the held row.
    if (batch && batch->id == id)
        return;
    frames.remove(id);
}

void ReflowAnchor::beginBatch()
{
    ++generation;
    // These point at keys inside the hash, which stays unchanged until the chosen one is copied
    // into the batch.
    const QString *choice = nullptr;
    double choiceY = std::numeric_limits<double>::infinity();
    const QString *fallback = nullptr;
    double fallbackY = std::numeric_limits<double>::infinity();
    for (auto it = frames.constBegin(); it != frames.constEnd(); ++it) {
        if (it.key() == tailKey())
            continue;
        const Frame &f = it.value();
        if ((f.y - offset) + f.h <= topInset + 1.0)
            continue; // hidden under the inset or above the visible area
        if (f.y < fallbackY) {
            fallback = &it.key();
            fallbackY = f.y;
        }
        // Prefers the topmost row whose top edge is in view over one cut off by the inset. With
        // offset 480 and topInset 20, a row at 470 of height 60 is only the fallback, while one at
        // 530 is the choice, with viewY 50.
        if (f.y - offset >= topInset - 1.0 && f.y < choiceY) {
            choice = &it.key();
            choiceY = f.y;
        }
    }
    const QString *anchorRow = choice ? choice : fallback;
    if (!anchorRow)
        return;
    batch = Batch{*anchorRow, (choice ? choiceY : fallbackY) - offset};
    later([this] { endBatch(); });
}

void ReflowAnchor::applyBatch()
{
    if (!batch || !scrollView)
        return;
    const auto row = storedFrame(batch->id);
    if (!row)
        return;
    // If rows above grow by 40, a row held at viewY 50 moves from 530 to 570 and the offset from
    // 480 to 520.
    offset = applyOffset(row->y - batch->viewY);
}

void ReflowAnchor::endBatch()
{
    if (!batch)
        return;
    const Batch ended = *batch;
    applyBatch();
    batch.reset();
    // The view may not have gone where it was told; the measured position then counts.
    if (std::abs(measuredTop() - offset) > 1.0)
        offset = measuredTop();
    const auto row = storedFrame(ended.id);
    const double H = measuredHeight();
    if (!row || H <= 0.0)
        return;
    const double vy = row->y - measuredTop();
    if (vy > H || vy + row->h < 0.0) {
        // Wholly out of view: bring the row back to the height in the visible area it had when the batch began.
        const double a = ended.viewY >= 0.0 ? ended.viewY : 0.0;
        // At least 1, so a row as tall as the view or taller cannot cause a division by zero or a
        // negative fraction.
        const double b = H - row->h >= 1.0 ? H - row->h : 1.0;
        scrollToRow(ended.id, QPointF(0.5, a / b));
    }
}

void ReflowAnchor::phaseChanged(bool scrollingNow)
{
    scrolling = scrollingNow;
    if (!scrollingNow)
        resync();
}

void ReflowAnchor::expectReflow()
{
    // Held over two nested deferred steps, during which frames are stored without moving the view;
    // the closing resync() adopts the outcome.
    expecting = true;
    later([this] {
        later([this] {
            expecting = false;
            resync();
        });
    });
}

} // namespace pelko
