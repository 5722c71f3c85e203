/*
 * Remakes rows only where a line changed, and brings the scroll bar to its maximum while
 * following. User moves arrive through userScrolled(), which weighs the distance to switch
 * following; changes of range, value or size go through metricsMayHaveChanged(), which may start a
 * scroll to the end and schedules a later one to settle it. One animation drives the bar, and a
 * new scroll or a user move stops it first.
 */
#include "ui/recording/live_caption_scroller.h"
#include "platform/reduce_motion.h"

#include "core/clock.h"
#include "ui/kit/button_styles.h"

#include <QHBoxLayout>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <cmath>

namespace pelko {

bool LiveCaptionScroller::followingAfterScroll(bool following, bool movedAway, bool movedBack, qreal distance)
{
    // Between the two limits the state holds, so small moves do not flip it: moving away to 20
    // keeps following, 25 ends it, coming back to 20 leaves it off, and 12 turns it on again.
    if (movedAway && distance > kLeaveDistance && following)
        return false;
    if (movedBack && distance <= kReturnDistance && !following)
        return true;
    return following;
}

bool LiveCaptionScroller::contentChanged(const Metrics &before, const Metrics &after)
{
    // The scroll position is left out, so scrolling alone is no change of content; neither is a
    // height that differs by 1 or less.
    return std::abs(after.height - before.height) > 1 || std::abs(after.viewport - before.viewport) > 1;
}

LiveCaptionScroller::LiveCaptionScroller(RowMaker row, std::function<QWidget *(QWidget *)> latest, QWidget *parent)
    : QScrollArea(parent)
    , m_makeRow(std::move(row))
    , m_content(new QWidget)
    , m_column(new QVBoxLayout(m_content))
    , m_jump(new StyledButton(std::make_unique<PlainBounceStyle>(), QString(), this))
    , m_scroll(new QVariantAnimation(this))
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidgetResizable(true);
    viewport()->setAutoFillBackground(false);
    m_content->setAutoFillBackground(false);
    m_column->setContentsMargins(0, 0, 0, 0);
    // A short list sits at the bottom.
    m_column->addStretch(1);
    setWidget(m_content);
    // setWidget() turns the content's background on; the captions sit on the panel's own.
    m_content->setAutoFillBackground(false);

    QWidget *label = latest(m_jump);
    m_jump->setContent(label);
    m_jump->resize(label->sizeHint());
    m_jump->hide();
    connect(m_jump, &QAbstractButton::clicked, this, [this] {
        setFollowing(true);
        scrollToEnd(m_reduceMotion ? 0 : 300);
    });

    QScrollBar *bar = verticalScrollBar();
    // Emitted only for the user's own moves (wheel, keys, the bar), with the slider already at its new place.
    connect(bar, &QAbstractSlider::actionTriggered, this,
            [this, bar] { userScrolled(qreal(bar->maximum() - bar->sliderPosition())); });
    connect(bar, &QAbstractSlider::rangeChanged, this, &LiveCaptionScroller::metricsMayHaveChanged);
    connect(bar, &QAbstractSlider::valueChanged, this, &LiveCaptionScroller::metricsMayHaveChanged);
    connect(m_scroll, &QVariantAnimation::valueChanged, this,
            [bar](const QVariant &value) { bar->setValue(value.toInt()); });
    ReduceMotion::follow(this, [this](bool on) { setReduceMotion(on); });
}

LiveCaptionScroller::~LiveCaptionScroller() = default;

qreal LiveCaptionScroller::distanceFromBottom() const
{
    return qreal(verticalScrollBar()->maximum() - verticalScrollBar()->value());
}

void LiveCaptionScroller::setSpacing(qreal spacing)
{
    m_column->setSpacing(int(std::lround(spacing)));
}

void LiveCaptionScroller::setFollowing(bool following)
{
    if (following == m_following)
        return;
    m_following = following;
    // Visibility is set before placing, because placeJumpControl() reports an empty frame for a
    // hidden control.
    m_jump->setVisible(!following);
    placeJumpControl();
    Q_EMIT followingChanged(following);
}

void LiveCaptionScroller::userScrolled(qreal distance)
{
    const bool movedAway = distance > m_last;
    // At the bottom a move counts as a return even when the distance did not shrink, as with 0
    // after 0.
    const bool movedBack = distance < m_last || distance <= 1;
    m_last = distance;
    // A running animation would go on setting the bar and pull it away from where the user put it.
    m_scroll->stop();
    setFollowing(followingAfterScroll(m_following, movedAway, movedBack, distance));
}

void LiveCaptionScroller::setLines(const QList<Line> &lines)
{
    QList<qint64> order;
    QHash<qint64, Row> rows;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const Line &line = lines.at(i);
        const bool newest = i == lines.size() - 1;
        // Taking each row out leaves in m_rows just the lines that are gone, which the loop below
        // deletes.
        Row row = m_rows.take(line.id);
        // Appending a line also remakes the row before it, since that one loses its newest flag.
        if (!row.widget || !(row.line == line) || row.newest != newest) {
            // Rows that did not change are kept as they are; a changed one is made anew.
            delete row.widget;
            row = Row{line, newest, m_makeRow(line, newest, m_content)};
        }
        order.append(line.id);
        rows.insert(line.id, row);
    }
    for (const Row &gone : std::as_const(m_rows))
        delete gone.widget;
    m_rows = rows;
    m_order = order;
    // The stretch stays first; rows follow in order.
    while (m_column->count() > 1)
        m_column->takeAt(1);
    for (const qint64 id : std::as_const(m_order))
        m_column->addWidget(m_rows.value(id).widget);
}

void LiveCaptionScroller::metricsMayHaveChanged()
{
    const Metrics now{std::round(-qreal(verticalScrollBar()->value())),
                      std::round(qreal(m_content->height())), std::round(qreal(viewport()->height()))};
    if (now == m_metrics)
        return;
    const Metrics before = m_metrics;
    m_metrics = now;
    // The first content, measured against a height of 0, is reached in one jump; later changes
    // glide for 200 ms unless motion is reduced.
    if (contentChanged(before, now) && m_following)
        scrollToEnd(m_reduceMotion || before.height == 0 ? 0 : 200);
    scheduleSettle();
}

void LiveCaptionScroller::scheduleSettle()
{
    // The animation's end value is fixed when it starts, so a range that grew meanwhile would
    // leave it short; this call goes the rest of the way if following still holds.
    m_settle = Clock::shared().callAfter(Milliseconds(kSettleMilliseconds), this, [this] {
        if (m_following)
            scrollToEnd(0);
    });
}

void LiveCaptionScroller::scrollToEnd(int milliseconds)
{
    QScrollBar *bar = verticalScrollBar();
    m_scroll->stop();
    if (milliseconds <= 0 || bar->value() == bar->maximum()) {
        bar->setValue(bar->maximum());
        return;
    }
    m_scroll->setDuration(milliseconds);
    m_scroll->setEasingCurve(QEasingCurve::OutCubic);
    m_scroll->setStartValue(bar->value());
    m_scroll->setEndValue(bar->maximum());
    m_scroll->start();
}

void LiveCaptionScroller::placeJumpControl()
{
    const QSize size = m_jump->sizeHint();
    m_jump->setGeometry((width() - size.width()) / 2, height() - size.height() - 2, size.width(), size.height());
    m_jump->raise();
    QRectF frame;
    if (m_jump->isVisibleTo(this))
        frame = QRectF(m_jump->mapTo(window(), QPoint(0, 0)), QSizeF(m_jump->size()));
    // The frame is reported only when it differs from the last one sent, as this runs on each
    // resize.
    if (frame != m_reportedJumpFrame) {
        m_reportedJumpFrame = frame;
        if (m_onLatestFrame)
            m_onLatestFrame(frame);
    }
}

void LiveCaptionScroller::showEvent(QShowEvent *event)
{
    QScrollArea::showEvent(event);
    scrollToEnd(0);
    scheduleSettle();
}

void LiveCaptionScroller::resizeEvent(QResizeEvent *event)
{
    // The base class updates the scroll range first, so the maximum used below fits the new size.
    QScrollArea::resizeEvent(event);
    placeJumpControl();
    if (m_following)
        scrollToEnd(0);
    metricsMayHaveChanged();
}

} // namespace pelko
