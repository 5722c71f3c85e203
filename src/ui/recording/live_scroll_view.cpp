/*
 * Draws a growing list of transcript lines by hand in a scroll area, with a tail row for the words
 * still being recognised, and keeps that tail in view while following is on. Row tops and heights
 * are cached in content coordinates; recorder signals append to them or measure them again and end
 * in relayoutTail, which renews the scroll range and the frames told to the anchor and the
 * selection. Painting and hit testing read that cache and look the text up in the recorder. The
 * scroll bar's value is the one scroll position, where following, search, jumps and animations
 * meet.
 */
#include "ui/recording/live_scroll_view.h"
#include "platform/reduce_motion.h"

#include "ai/chat_quote_state.h"
#include "core/bilingual_text.h"
#include "core/clock.h"
#include "model/meeting_project.h"
#include "recording/recording_controller.h"
#include "ui/chat/transcript_jump_bus.h"
#include "ui/kit/app_font.h"
#include "ui/kit/app_visibility.h"
#include "ui/kit/reflow_anchor.h"
#include "ui/kit/scroll_area_reflow_port.h"
#include "ui/kit/shadow.h"
#include "ui/kit/spring.h"
#include "ui/kit/styled_button.h"
#include "ui/kit/text_label.h"
#include "ui/kit/theme_colors.h"
#include "ui/recording/listening_dots.h"
#include "ui/recording/recording_fades.h"
#include "ui/recording/recording_workspace_rules.h"
#include "ui/transcript/highlighted_text.h"
#include "ui/editor/format_action.h"
#include "ui/editor/format_toolbar.h"
#include "ui/editor/format_toolbar_model.h"
#include "ui/transcript/transcript_line_row.h"
#include "ui/transcript/transcript_selection_model.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace pelko {

namespace live_scroll_view_detail {

constexpr double kVolatileSize = 16;
constexpr double kVolatileLineSpacing = 4;
// The tail's text starts 10 + 68 + 14 = 92 right of the tail's left edge and is 102 narrower than
// the content, the right padding included. relayoutTail measures with that width and paintEvent
// draws with it; if the two differ, the text wraps to another height than the one reserved.
constexpr double kVolatileDotsWidth = 68;
constexpr double kVolatileSpacing = 14;
constexpr double kVolatilePaddingV = 7;
constexpr double kVolatilePaddingH = 10;
constexpr double kPlaceholderSize = 13;
constexpr double kPlaceholderPaddingV = 20;
constexpr double kPlaceholderPaddingH = 10;
constexpr int kButtonHeight = 28;
constexpr int kButtonBottom = 14;

// The capsule of "回到最新": the panel fill, a soft shadow, a short bounce when pressed.
class BackToLatestStyle final : public ButtonStyle
{
public:
    std::optional<TextStyle> textStyle() const override { return TextStyle{12, FontWeight::medium}; }
    qreal horizontalPadding() const override { return 12; }
    std::optional<qreal> height() const override { return kButtonHeight; }
    std::optional<QColor> foreground(const ButtonState &) const override { return primaryTextColor().color(); }
    void paintBackground(QPainter &painter, const QRectF &rect, const ButtonState &) const override
    {
        QPainterPath capsule;
        capsule.addRoundedRect(rect, rect.height() / 2, rect.height() / 2);
        painter.fillPath(capsule, themePanelFill().color());
    }
    QList<Shadow> shadows() const override
    {
        return {Shadow{AdaptiveColor::fixed(QColor(0, 0, 0, 20)), 6, QPointF(0, 2)}};
    }
    // Half of 28 is 14, the radius paintBackground gives a rect of that height, so the shadow
    // keeps to the capsule's outline.
    qreal shadowCornerRadius() const override { return kButtonHeight / 2.0; }
};

} // namespace live_scroll_view_detail

LiveScrollView::LiveScrollView(RecordingController &recorder, QWidget *parent)
    : QAbstractScrollArea(parent)
    , m_recorder(recorder)
    , m_reflow(new ReflowAnchor(this))
    , m_scroll(new SpringAnimation(this))
    , m_backToLatest(new StyledButton(std::make_unique<live_scroll_view_detail::BackToLatestStyle>(), QString(), this))
    , m_dotsElement(new TextLabel(viewport()))
    , m_selection(new TranscriptSelectionModel(this))
    , m_toolbarView(new FormatToolbar(&m_selection->toolbar(), viewport()))
    , m_quoteSource(new TranscriptQuoteSource(this))
{
    m_dotsElement->setObjectName(u"listeningDots"_s);
    // The element lies over the painted dots to carry their accessible name; without this it would
    // take the mouse events there from the viewport.
    m_dotsElement->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_dotsElement->hide();
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(bilingualText(u"实时转录"_s, u"Live Transcript"_s));
    accessible_lines::expose(this);
    m_toolbarView->hide();
    connect(&ChatQuoteState::shared(), &ChatQuoteState::quoteChanged, viewport(), qOverload<>(&QWidget::update));
    connect(m_selection, &TranscriptSelectionModel::selectedChanged, this, &LiveScrollView::selectionChanged);
    connect(m_selection, &TranscriptSelectionModel::marqueeChanged, this, [this] {
        placeToolbar();
        viewport()->update();
    });
    connect(m_selection, &TranscriptSelectionModel::marqueeFadeChanged, viewport(), qOverload<>(&QWidget::update));
    // reportFrames hands the selection new row frames after a layout or a scroll, and the toolbar
    // has to move along with them.
    connect(m_selection, &TranscriptSelectionModel::framesChanged, this, &LiveScrollView::placeToolbar);
    setObjectName(u"liveScroll"_s);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // paintEvent fills the asked area with the background itself, so a fill by Qt beforehand would
    // be wasted.
    viewport()->setAutoFillBackground(false);

    m_reflow->attach(new ScrollAreaReflowPort(this));
    m_reflow->following = [this] { return m_following; };
    // The anchor names a row by its id as text, or by the tail's key. A row that no longer exists
    // when it asks is skipped, and of the point just the y counts, as the list does not scroll
    // sideways.
    m_reflow->scrollToRow = [this](const QString &id, QPointF at) {
        if (const auto frame = frameOfRowID(id))
            scrollToFrame(*frame, at.y(), Motion::none);
    };
    m_reflow->scrollToTail = [this] { scrollToLiveTail(); };
    m_reflow->topInset = m_overlayHeight + 6;

    // The animation writes to the bar and not to the content: the bar keeps the value within its
    // range, and whatever hangs on valueChanged works the same as for a scroll by hand.
    connect(m_scroll, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &value) { verticalScrollBar()->setValue(int(std::lround(value.toDouble()))); });
    QScrollBar *bar = verticalScrollBar();
    connect(bar, &QScrollBar::valueChanged, this, &LiveScrollView::updateBottomVisible);
    // Dragging the slider counts as a user gesture just as the wheel does, so it can end following
    // too.
    connect(bar, &QScrollBar::sliderPressed, this, &LiveScrollView::userScrollBegan);
    connect(bar, &QScrollBar::sliderReleased, this, &LiveScrollView::userScrollEnded);
    // The scroll bar starts below the header that floats over the list.
    m_indicatorInset = new QWidget(this);
    m_indicatorInset->setFixedHeight(int(m_overlayHeight));
    addScrollBarWidget(m_indicatorInset, Qt::AlignTop);

    m_backToLatest->setObjectName(u"backToLatest"_s);
    m_backToLatest->setText(appLocalized(u"回到最新"_s));
    m_backToLatest->setSymbolName(u"arrow.down"_s);
    m_backToLatest->hide();
    m_backToLatestFade = new FadeTransition(m_backToLatest);
    connect(m_backToLatest, &QAbstractButton::clicked, this, &LiveScrollView::returnToLatest);

    connect(&recorder, &RecordingController::segmentsChanged, this, &LiveScrollView::segmentsChanged);
    connect(&recorder, &RecordingController::volatileTextChanged, this, [this] {
        const QString now = m_recorder.volatileText();
        // The text before the change is kept because volatileChanged treats a phrase that begins
        // differently from one that grows.
        const QString before = std::exchange(m_lastVolatile, now);
        // Only the tail changes (a scroll it brings repaints the rest): from where it starts to the bottom, which
        // covers it before and after a change of height.
        const double tailTop = tailFrame().top() - visibleTop();
        // Comes before volatileChanged: a scroll is clamped to the bar's range, and the range must
        // already include the tail's new height.
        relayoutTail();
        volatileChanged(before, now);
        updateDots();
        viewport()->update(QRect(0, int(std::floor(tailTop)), viewport()->width(),
                                 std::max(0, viewport()->height() - int(std::floor(tailTop)))));
    });
    // Translations and speaker labels are part of the row that lineRow builds and measures, so the
    // cached heights may no longer hold once they change.
    const auto remeasure = [this] {
        remeasureAll();
        viewport()->update();
    };
    connect(&recorder, &RecordingController::translationsChanged, this, remeasure);
    connect(&recorder, &RecordingController::speakerLabelsChanged, this, remeasure);
    // The placeholder's wording depends on the phase, so the tail is laid out again even though no
    // line changed.
    connect(&recorder, &RecordingController::phaseChanged, this, [this] {
        followRecording();
        relayoutTail();
        viewport()->update();
    });
    connect(&AppVisibility::shared(), &AppVisibility::visibleChanged, this, &LiveScrollView::updateDots);
    connect(&TranscriptJumpBus::shared(), &TranscriptJumpBus::pendingChanged, this,
            &LiveScrollView::handleTranscriptJump);

    // Without this start value, a view built in the middle of a phrase would take the next change
    // for a new phrase and scroll to the tail.
    m_lastVolatile = recorder.volatileText();
    rebuildRows();
    // Last: the reading reaches the fades made above.
    ReduceMotion::follow(this, [this](bool on) { setReduceMotion(on); });
}

LiveScrollView::~LiveScrollView() = default;

// Seconds on the monotonic clock: a count of 2500 gives 2.5. Glide ends are compared against it,
// so a change of the wall clock can neither stretch nor cut a glide.
double LiveScrollView::uptime() const
{
    return double(Clock::shared().monotonicNow().count()) / 1000.0;
}

// The viewport less both side margins, held between 1 and kMaxContentWidth, so text is measured
// against a positive width even when the view is narrower than its margins.
double LiveScrollView::contentWidth() const
{
    return std::min(kMaxContentWidth, std::max(1.0, viewport()->width() - 2 * kSideMargin));
}

// Gathers what a row shows from the recorder, the search and the text selection at the moment of
// the call. Measuring, painting, picking and accessibility all come through here, so they agree on
// the content; anything that alters it needs a new measurement or a repaint by the caller.
TranscriptLineRow LiveScrollView::lineRow(const TranscriptSegment &segment) const
{
    TranscriptLineRow row;
    row.segment = segment;
    if (const auto found = m_recorder.translations().constFind(segment.id); found != m_recorder.translations().cend())
        row.translation = *found;
    row.showTranslation = m_translationOn;
    row.translationQueued = m_recorder.isTranslationQueued(segment.id);
    row.translationSkipped = m_recorder.isTranslationSkipped(segment.id);
    if (const auto label = m_recorder.speakerLabels().constFind(segment.id); label != m_recorder.speakerLabels().cend())
        row.speakerLabel = *label;
    row.query = m_query;
    row.activeAnchor = activeSearchAnchor();
    // appendRows measures a line before it enters the id in the index, so a new line has no entry
    // yet and is built without a text selection.
    if (const auto index = m_rowIndex.constFind(segment.id); index != m_rowIndex.cend())
        row.textSelection = m_textPicker.rangeIn(*index, segment.text.size());
    const qint64 id = segment.id;
    // The callback holds the id by value and the recorder through a guarded pointer, so it can
    // outlive this view and the recorder; a retry after the recorder is gone does nothing.
    row.onRetryTranslation = [recorder = QPointer<RecordingController>(&m_recorder), id] {
        if (recorder)
            recorder->retranslate(QList<qint64>{id});
    };
    return row;
}

// ---- Layout -------------------------------------------------------------------------------------------------

void LiveScrollView::segmentsChanged()
{
    const QList<TranscriptSegment> &segments = m_recorder.segments();
    // New lines at the end are the common case: only they are measured. Anything else lays the list out anew.
    const bool grows = segments.size() >= m_segmentCount
                       && (m_segmentCount == 0 || segments.at(m_segmentCount - 1).id == m_lastSegmentID);
    // Both are read before the rows change, since appendRows moves m_segmentCount on to the new
    // size and the comparisons below need the old one.
    const qsizetype before = m_segmentCount;
    const size_t linesBefore = m_rows.size();
    if (grows) {
        // m_segmentCount counts segments and not rows, which makes it the right start: with 5
        // known segments and 7 now, those at 5 and 6 are measured, whatever number of rows the
        // first five gave.
        appendRows(m_segmentCount);
        // Each line that ended is told once, as it comes.
        for (size_t line = linesBefore; line < m_rows.size(); ++line)
            accessible_lines::announceLine(this, qsizetype(line));
    } else {
        // The old row numbers mean nothing after this, so accessibility is told that the lines
        // were replaced instead of hearing them one by one.
        rebuildRows();
        accessible_lines::linesReplaced(this);
    }
    // A change that leaves the number of lines as it was does not scroll. A list that became
    // shorter is brought to its tail just like one that grew.
    if (segments.size() != before)
        followNewLine();
    viewport()->update();
}

void LiveScrollView::rebuildRows()
{
    m_rows.clear();
    m_rowIndex.clear();
    m_segmentCount = 0;
    // appendRows leaves this alone when there are no lines, or backchannel ones alone, so it must
    // already hold the bottom of an empty list.
    m_rowsBottom = rowsTop();
    appendRows(0);
}

void LiveScrollView::appendRows(qsizetype from)
{
    const QList<TranscriptSegment> &segments = m_recorder.segments();
    const double width = contentWidth();
    for (qsizetype i = from; i < segments.size(); ++i) {
        const TranscriptSegment &segment = segments.at(i);
        // A backchannel line gets no row, so row numbers and segment numbers drift apart. Each row
        // therefore keeps its segment's index, and a lookup by id can come back empty.
        if (TranscriptSegment::isBackchannel(segment.text))
            continue;
        const double top = m_rows.empty() ? rowsTop() : m_rowsBottom + kRowSpacing;
        Row row{segment.id, i, top, lineRow(segment).height(width)};
        m_rowIndex.insert(segment.id, qsizetype(m_rows.size()));
        m_rows.push_back(row);
        m_rowsBottom = top + row.height;
    }
    m_segmentCount = segments.size();
    // This is the last segment even if it has no row; segmentsChanged compares it with the segment
    // at the same place to see whether the list merely grew.
    m_lastSegmentID = segments.isEmpty() ? std::nullopt : std::optional(segments.last().id);
    // resizeEvent compares against this width to tell whether the heights still hold.
    m_layoutWidth = width;
    relayoutTail();
}

// Keeps the set of rows and renews their places from the top down, because a new height shifts all
// rows below it.
void LiveScrollView::remeasureAll()
{
    const QList<TranscriptSegment> &segments = m_recorder.segments();
    const double width = contentWidth();
    double y = rowsTop();
    for (Row &row : m_rows) {
        row.top = y;
        // A row whose index lies past the end of the recorder's present list counts as 0 high,
        // which avoids a read out of range.
        row.height = row.segment < segments.size() ? lineRow(segments.at(row.segment)).height(width) : 0;
        y += row.height + kRowSpacing;
    }
    // y has run one spacing past the last row by now, so the bottom is taken from that row itself.
    m_rowsBottom = m_rows.empty() ? rowsTop() : m_rows.back().top + m_rows.back().height;
    m_layoutWidth = width;
    relayoutTail();
}

bool LiveScrollView::showsVolatileRow() const
{
    return !m_recorder.volatileText().isEmpty();
}

// An empty result means that no placeholder is due. Any segment suppresses it, a backchannel one
// included, even though that leaves the list without a row.
QString LiveScrollView::tailPlaceholder() const
{
    if (!m_recorder.segments().isEmpty() || showsVolatileRow())
        return {};
    return m_recorder.phase() == RecordingController::Phase::recording
               ? appLocalized(u"正在聆听… 说话后文字会出现在这里。"_s)
               : appLocalized(u"还没有转录内容。"_s);
}

// Sets the tail's height for its three cases, recognised text, placeholder or nothing, and then
// brings everything that depends on the list's length up to date. Each change of the rows ends
// here, so callers need not do those steps themselves.
void LiveScrollView::relayoutTail()
{
    using namespace live_scroll_view_detail;
    const double width = contentWidth();
    if (showsVolatileRow()) {
        // With a content width of 700 this leaves 700 - 20 - 68 - 14 = 598 for the text. The lower
        // limit of 1 covers a view narrower than the dots and paddings.
        const double textWidth = std::max(1.0, width - 2 * kVolatilePaddingH - kVolatileDotsWidth - kVolatileSpacing);
        // The height of the dots is the least the row takes, so they fit even beside a shorter
        // line of text.
        m_tailHeight = 2 * kVolatilePaddingV
                       + std::max(ListeningDots::kHeight,
                                  HighlightedText(m_recorder.volatileText())
                                      .heightForWidth(textWidth, appFont(kVolatileSize, FontWeight::regular),
                                                      kVolatileLineSpacing));
    } else if (!tailPlaceholder().isEmpty()) {
        m_tailHeight = 2 * kPlaceholderPaddingV + QFontMetricsF(appFont(kPlaceholderSize, FontWeight::regular)).height();
    } else {
        m_tailHeight = 0;
    }
    // Rounded up, 33.2 to 34 for example, so that the frame does not come out smaller than the
    // text measured for it.
    m_tailHeight = std::ceil(m_tailHeight);
    // The range comes first: shrinking it can move the scroll position, and reportFrames picks its
    // rows by that position.
    updateRange();
    reportFrames();
    updateBackToLatest();
}

// The tail has a place even when it is empty: one spacing below the last row, with height 0.
// Scrolls to the tail therefore work between phrases as well.
QRectF LiveScrollView::tailFrame() const
{
    const double top = m_rows.empty() ? rowsTop() : m_rowsBottom + kRowSpacing;
    return {kSideMargin, top, contentWidth(), m_tailHeight};
}

// A strip 1 high, one spacing below the tail. Whether it is on screen decides what counts as being
// at the bottom.
QRectF LiveScrollView::bottomMarkerFrame() const
{
    return {kSideMargin, tailFrame().bottom() + kRowSpacing, contentWidth(), 1};
}

void LiveScrollView::updateRange()
{
    const double page = viewport()->height();
    // Room for part of a page is added below the marker, so the tail can be scrolled up from the
    // lower edge. With a marker ending at 2000, a spacing of 10, a fraction of 0.5, a padding of
    // 20 and a page of 600, the document is 2330 high and the bar ends at 1730.
    const double document = bottomMarkerFrame().bottom() + kRowSpacing + kSpacerFraction * page + kBottomPadding;
    QScrollBar *bar = verticalScrollBar();
    bar->setPageStep(int(page));
    bar->setSingleStep(20);
    bar->setRange(0, std::max(0, int(std::ceil(document - page))));
    // New content moves the marker without changing the bar's value, and then valueChanged is not
    // sent, so the check has to be made here too.
    updateBottomVisible();
    placeDotsElement();
}

void LiveScrollView::placeDotsElement()
{
    using namespace live_scroll_view_detail;
    if (!showsVolatileRow()) {
        m_dotsElement->hide();
        return;
    }
    // The element is a child of the viewport and does not scroll with the drawn content, so it is
    // placed again after each change of range or position.
    m_dotsElement->setGeometry(dotsRect().toAlignedRect());
    m_dotsElement->setAccessibleName(appLocalized(u"正在识别"_s));
    m_dotsElement->show();
}

QRectF LiveScrollView::dotsRect() const
{
    using namespace live_scroll_view_detail;
    // Over the three dots as paintEvent draws them, bottom edge on the first line's baseline.
    const QRectF tail = tailFrame().translated(0, -visibleTop());
    // The same baseline as in paintEvent. updateDots repaints just this rect, so if the two drift
    // apart, parts of old dots stay on screen.
    const double baseline = tail.top() + kVolatilePaddingV + QFontMetricsF(appFont(kVolatileSize, FontWeight::regular)).ascent();
    const double width = 3 * ListeningDots::kDot + 2 * ListeningDots::kSpacing;
    return QRectF(tail.left() + kVolatilePaddingH, baseline - ListeningDots::kHeight, width, ListeningDots::kHeight);
}

// The content y at the viewport's top edge. Subtracting it turns content into viewport
// coordinates: at 400, a row with top 450 is drawn at 50.
double LiveScrollView::visibleTop() const
{
    return verticalScrollBar()->value();
}

// The index counts rows, not segments, and must lie within m_rows. A row whose segment is gone
// gives an empty text.
QString LiveScrollView::accessibleLineText(qsizetype index) const
{
    const Row &row = m_rows.at(size_t(index));
    const QList<TranscriptSegment> &segments = m_recorder.segments();
    return row.segment < segments.size() ? lineRow(segments.at(row.segment)).accessibleText() : QString();
}

QRect LiveScrollView::accessibleLineRect(qsizetype index) const
{
    const QRectF frame = frameOfRow(m_rows.at(size_t(index))).translated(0, -visibleTop());
    // The viewport's own position is added, so the result is relative to this widget and not to
    // its viewport.
    return frame.toAlignedRect().translated(viewport()->pos());
}

QList<qint64> LiveScrollView::rowIDs() const
{
    QList<qint64> ids;
    ids.reserve(qsizetype(m_rows.size()));
    for (const Row &row : m_rows)
        ids.append(row.id);
    return ids;
}

// Gives nothing for an unknown id and for a backchannel line. Callers lean on that: search stays
// where it is, while a jump and scrollToLiveTail go on to an earlier line.
std::optional<QRectF> LiveScrollView::rowFrame(qint64 id) const
{
    const auto found = m_rowIndex.constFind(id);
    if (found == m_rowIndex.cend())
        return std::nullopt;
    const Row &row = m_rows[size_t(*found)];
    return QRectF(kSideMargin, row.top, contentWidth(), row.height);
}

// Text that is neither the tail's key nor a whole number gives no frame.
std::optional<QRectF> LiveScrollView::frameOfRowID(const QString &id) const
{
    if (id == ReflowAnchor::tailKey())
        return tailFrame();
    bool ok = false;
    const qint64 number = id.toLongLong(&ok);
    return ok ? rowFrame(number) : std::nullopt;
}

void LiveScrollView::reportFrames()
{
    // The selection and the anchor are called while m_reported is being walked. A call that led
    // back here would change the hash under its iterators, so it is turned away.
    if (m_reporting)
        return;
    m_reporting = true;
    // Only rows within a page of the visible area hold frames in the anchor, as a lazily built list's do.
    const double top = visibleTop();
    const double page = viewport()->height();
    // Finds the first row that ends no higher than a page above the view. With the top at 1000 and
    // a page of 600, the rows taken are those that end at 400 or below and start above 2200.
    const auto first = std::lower_bound(m_rows.begin(), m_rows.end(), top - page,
                                        [](const Row &row, double y) { return row.top + row.height < y; });
    QHash<qint64, QRectF> near;
    QHash<qint64, QRectF> frames;
    for (auto it = first; it != m_rows.end() && it->top < top + 2 * page; ++it) {
        // The anchor gets the row's vertical place with x at 0, while the selection gets the frame
        // as drawn, side margin included, because a marquee is compared in both directions.
        near.insert(it->id, ReflowAnchor::rowFrame(QRectF(0, it->top, contentWidth(), it->height)));
        frames.insert(it->id, frameOfRow(*it));
    }
    // The same rows are what a marquee can reach.
    m_selection->setFrames(frames);
    // Rows that left the window are dropped from m_reported as well as from the anchor. Otherwise
    // a row coming back with the same frame would look already reported, and the anchor would not
    // get it again.
    for (auto it = m_reported.begin(); it != m_reported.end();) {
        if (!near.contains(it.key())) {
            m_reflow->forget(QString::number(it.key()));
            it = m_reported.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = near.cbegin(); it != near.cend(); ++it) {
        // An unchanged frame is not recorded again, so the anchor hears about real moves and not
        // about each scroll step.
        const auto reported = m_reported.constFind(it.key());
        if (reported != m_reported.cend() && *reported == it.value())
            continue;
        m_reported.insert(it.key(), it.value());
        m_reflow->record(it.value(), QString::number(it.key()));
    }
    // The tail is reported however far it is from the visible area, unlike the rows.
    const QRectF tail = ReflowAnchor::rowFrame(tailFrame());
    if (tail != m_reportedTail) {
        m_reportedTail = tail;
        m_reflow->record(tail, ReflowAnchor::tailKey());
    }
    m_reporting = false;
}

// ---- Following ----------------------------------------------------------------------------------------------

void LiveScrollView::setFollowing(bool following)
{
    if (following == m_following)
        return;
    // The value and the button are up to date before the signal goes out, so a listener that asks
    // back sees the new state.
    m_following = following;
    updateBackToLatest();
    Q_EMIT followingChanged(following);
}

void LiveScrollView::updateBottomVisible()
{
    const QRectF marker = bottomMarkerFrame();
    const double top = visibleTop();
    // Touching edges do not count. With the top at 400 and a height of 600, a marker from 999 to
    // 1000 is visible and one from 1000 to 1001 is not.
    setBottomVisible(marker.bottom() > top && marker.top() < top + viewport()->height());
}

void LiveScrollView::setBottomVisible(bool visible)
{
    if (visible == m_bottomVisible)
        return;
    m_bottomVisible = visible;
    Q_EMIT bottomVisibleChanged(visible);
    // The two directions differ on purpose: reaching the bottom turns following on however it came
    // about, but losing it turns following off just during a user gesture. If content that pushes
    // the marker off screen did the same, following would end by itself.
    if (visible)
        setFollowing(true);
    else if (m_userScrolling)
        setFollowing(false);
}

void LiveScrollView::userScrollBegan()
{
    m_userScrolling = true;
    // An animation still running would go on setting the bar and pull the list out of the user's
    // hand.
    m_scroll->stop();
    m_reflow->phaseChanged(true);
}

void LiveScrollView::userScrollEnded()
{
    // A scroll end can arrive without a gesture having begun here; it must not touch following.
    if (!m_userScrolling)
        return;
    m_userScrolling = false;
    m_reflow->phaseChanged(false);
    // setBottomVisible acts on changes alone. If the marker was already off screen when the
    // gesture began and stayed there, this line is what ends following.
    setFollowing(m_bottomVisible);
}

void LiveScrollView::wheelEvent(QWheelEvent *event)
{
    // A wheel without phases is a whole gesture in one event.
    const Qt::ScrollPhase phase = event->phase();
    if (phase == Qt::NoScrollPhase || phase == Qt::ScrollBegin || phase == Qt::ScrollUpdate
        || phase == Qt::ScrollMomentum) {
        // Updates of a running gesture must not begin it again; momentum that comes after its end
        // opens a new one.
        if (!m_userScrolling)
            userScrollBegan();
    }
    // The scroll itself happens between beginning and end, so a loss of the bottom that it causes
    // is put down to the user.
    QAbstractScrollArea::wheelEvent(event);
    if (phase == Qt::NoScrollPhase || phase == Qt::ScrollEnd)
        userScrollEnded();
}

void LiveScrollView::prepareLiveScroll()
{
    // Set directly, so bottomVisibleChanged is not sent at this point.
    m_bottomVisible = true;
    setFollowing(true);
    m_reflow->topInset = m_overlayHeight + 6;
    m_reflow->expectReflow();
    scrollToFrame(tailFrame(), kTailAnchorY, Motion::none);
}

// Goes back from the newest line past those without a row and brings the found row's bottom to the
// viewport's bottom. The scroll to the tail that follows sets the final place, and it is the whole
// effect when there are no rows.
void LiveScrollView::scrollToLiveTail()
{
    const QList<TranscriptSegment> &segments = m_recorder.segments();
    for (auto it = segments.crbegin(); it != segments.crend(); ++it) {
        if (const auto frame = rowFrame(it->id)) {
            scrollToFrame(*frame, 1.0, Motion::none);
            break;
        }
    }
    scrollToFrame(tailFrame(), kTailAnchorY, Motion::none);
}

void LiveScrollView::followNewLine()
{
    if (!m_following)
        return;
    m_reflow->expectReflow();
    // Until this time volatileChanged leaves a new phrase alone, since its immediate scroll would
    // stop the eased one started here.
    m_reflow->glideUntil = uptime() + kGlideSeconds;
    scrollToFrame(tailFrame(), kTailAnchorY, Motion::easeOut);
}

void LiveScrollView::volatileChanged(const QString &from, const QString &to)
{
    // Text that became empty brings no scroll: there is no phrase left to show, and a finished
    // line is followed through segmentsChanged.
    if (!m_following || to.isEmpty())
        return;
    if (!from.isEmpty()) {
        // The same phrase grows: only pull the bottom back when it left the screen.
        if (m_bottomVisible)
            return;
        m_reflow->expectReflow();
        scrollToFrame(bottomMarkerFrame(), 1.0, Motion::none);
        return;
    }
    // A new line is still gliding in towards the tail, which is where this phrase appears.
    if (uptime() < m_reflow->glideUntil)
        return;
    m_reflow->expectReflow();
    scrollToFrame(tailFrame(), kTailAnchorY, Motion::none);
}

void LiveScrollView::returnToLatest()
{
    // Switched on before the scroll starts, so lines that arrive during the animation are followed
    // although the bottom is not on screen yet.
    setFollowing(true);
    m_reflow->expectReflow();
    scrollToFrame(tailFrame(), kTailAnchorY, Motion::spring);
}

void LiveScrollView::updateBackToLatest()
{
    using namespace live_scroll_view_detail;
    const bool shown = !m_following && !m_recorder.segments().isEmpty();
    if (shown) {
        // Placed anew on each call while shown, which also covers a resize through relayoutTail.
        // In a view of 400 by 600, a button of 90 by 28 goes to x 155 and y 558. When hiding, it
        // keeps its last place, so it does not jump during the fade.
        const QSize size = m_backToLatest->sizeHint();
        m_backToLatest->setGeometry((width() - size.width()) / 2, height() - kButtonBottom - size.height(),
                                    size.width(), size.height());
        m_backToLatest->raise();
    }
    m_backToLatestFade->setShown(shown);
}

void LiveScrollView::setReduceMotion(bool reduceMotion)
{
    m_backToLatestFade->setReduceMotion(reduceMotion);
}

void LiveScrollView::settleFades()
{
    m_backToLatestFade->settle();
}

// ---- Find in page and jumps ---------------------------------------------------------------------------------

void LiveScrollView::setSearch(const QString &query, const QList<qint64> &matches)
{
    const QString trimmed = trimmedSearchQuery(query);
    // The same query with other matches just replaces the list and repaints. Were it to scroll as
    // well, each new matching line would pull the reader back to the current match.
    const bool newQuery = trimmed != m_query;
    m_query = trimmed;
    m_matches = matches;
    if (newQuery) {
        if (m_searchIndex != 0) {
            m_searchIndex = 0;
            Q_EMIT searchIndexChanged(0);
        }
        scrollToSearchMatch();
    }
    viewport()->update();
}

void LiveScrollView::setSearchIndex(int index)
{
    if (index == m_searchIndex)
        return;
    m_searchIndex = index;
    Q_EMIT searchIndexChanged(index);
    scrollToSearchMatch();
    viewport()->update();
}

// For a current match with id 42 this is "t-42". The index may lie outside the matches, for
// instance after the list of them became shorter; then no match is the active one.
std::optional<QString> LiveScrollView::activeSearchAnchor() const
{
    if (m_searchIndex < 0 || m_searchIndex >= m_matches.size())
        return std::nullopt;
    return u"t-"_s + QString::number(m_matches.at(m_searchIndex));
}

void LiveScrollView::scrollToSearchMatch()
{
    if (m_searchIndex < 0 || m_searchIndex >= m_matches.size())
        return;
    // Following goes off first; otherwise the next line to arrive would carry the list away from
    // the match.
    setFollowing(false);
    m_reflow->expectReflow();
    // A match on a backchannel line has no row of its own; the list moves no further than following stops.
    if (const auto frame = rowFrame(m_matches.at(m_searchIndex)))
        scrollToFrame(*frame, 0.5, Motion::spring);
}

void LiveScrollView::advanceSearchMatch()
{
    if (!m_matches.isEmpty())
        setSearchIndex(steppedSearchIndex(m_searchIndex, int(m_matches.size()), 1));
}

void LiveScrollView::handleTranscriptJump()
{
    const std::optional<TranscriptJumpBus::Request> request = TranscriptJumpBus::shared().pending();
    if (!request)
        return;
    MeetingProject *project = m_recorder.project();
    // A request for another project stays on the bus, untouched. showEvent calls this as well, so
    // a request made before the view was shown is still found.
    if (!project || project->id() != request->projectID)
        return;
    // Taken off the bus before the target is looked up, so a request with no matching line is used
    // up too and does not come back at the next show.
    TranscriptJumpBus::shared().setPending(std::nullopt);
    const std::optional<qint64> target = liveJumpTarget(m_recorder.segments(), request->seconds);
    if (!target)
        return;
    setFollowing(false);
    m_reflow->expectReflow();
    // A backchannel target has no row: the nearest earlier row stands for it.
    std::optional<QRectF> frame = rowFrame(*target);
    if (!frame) {
        const QList<TranscriptSegment> &segments = m_recorder.segments();
        // With ids 7, 8 and 9, of which 8 and 9 are backchannel lines, a jump to 9 tries 8 and
        // then settles on 7. If no earlier line has a row, the list stays where it is, with
        // following off.
        for (qsizetype i = segments.size() - 1; i >= 0 && !frame; --i) {
            if (segments.at(i).id == *target) {
                for (qsizetype j = i - 1; j >= 0 && !frame; --j)
                    frame = rowFrame(segments.at(j).id);
            }
        }
    }
    if (frame)
        scrollToFrame(*frame, 0.5, Motion::spring);
}

// ---- Scrolling ----------------------------------------------------------------------------------------------

void LiveScrollView::scrollToFrame(const QRectF &frame, double anchorY, Motion motion)
{
    // The header floats over the top of the list: anchors measure the visible area below it.
    const double visible = std::max(0.0, viewport()->height() - m_overlayHeight);
    // Brings the point at anchorY of the frame to the same fraction of the area below the header.
    // With a header of 50, a viewport of 650, a row from 1000 to 1040 and an anchor of 0.5, the
    // offset is 1000 + 20 - 50 - 300 = 670; the row's middle then lies at 350, halfway between 50
    // and 650.
    scrollToOffset(frame.top() + anchorY * frame.height() - m_overlayHeight - anchorY * visible, motion);
}

void LiveScrollView::scrollToOffset(double y, Motion motion)
{
    QScrollBar *bar = verticalScrollBar();
    // Targets beyond either end are cut to the range, so an animation does not aim for a place the
    // bar cannot reach.
    const double target = std::clamp(y, double(bar->minimum()), double(bar->maximum()));
    // Needed for the immediate case too: an animation left running would overwrite the value set
    // below.
    m_scroll->stop();
    // A hidden view is moved at once, as nobody would see the animation and it should stand in
    // place when shown.
    if (motion == Motion::none || !isVisible()) {
        bar->setValue(int(std::lround(target)));
        return;
    }
    if (motion == Motion::spring)
        m_scroll->setSpring(Spring::interpolating(1, 320, 44));
    else
        m_scroll->setTimingCurve(easeOutCurve(), Milliseconds(300));
    m_scroll->animate(double(bar->value()), target);
}

void LiveScrollView::settleScrolling()
{
    if (m_scroll->state() != QAbstractAnimation::Running)
        return;
    // Jumps to where the running animation was heading.
    const double end = m_scroll->endValue().toDouble();
    m_scroll->stop();
    verticalScrollBar()->setValue(int(std::lround(end)));
}

void LiveScrollView::setOverlayHeight(double height)
{
    if (height == m_overlayHeight)
        return;
    m_overlayHeight = height;
    m_reflow->topInset = height + 6;
    m_indicatorInset->setFixedHeight(int(std::lround(height)));
    // The header's height takes part in where content starts and how scrolls are measured, so
    // tops, range and reported frames are renewed together.
    remeasureAll();
    viewport()->update();
}

void LiveScrollView::setTranslationOn(bool on)
{
    if (on == m_translationOn)
        return;
    m_translationOn = on;
    // Rows are measured with the switch as part of their content, so their heights are taken again
    // before the repaint.
    remeasureAll();
    viewport()->update();
}

// ---- Events -------------------------------------------------------------------------------------------------

void LiveScrollView::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    // A new content width wraps the text differently and calls for all heights again. A change of
    // height, or a widening beyond the maximum content width, leaves the rows alone and renews the
    // range, the frames and the button's place.
    if (contentWidth() != m_layoutWidth)
        remeasureAll();
    else
        relayoutTail();
}

void LiveScrollView::showEvent(QShowEvent *event)
{
    QAbstractScrollArea::showEvent(event);
    followRecording();
    // The bar acts on the lines and the selection as they are when it is used.
    m_selection->toolbar().perform = [self = QPointer<LiveScrollView>(this)](const FormatAction &action) {
        if (self && self->m_recorder.project())
            self->m_selection->performSelectionAction(action, self->m_recorder.project()->id(),
                                                      self->m_recorder.segments());
    };
    // The scroll to the tail comes before the pending jump; the other way round it would undo the
    // jump and turn following back on.
    prepareLiveScroll();
    handleTranscriptJump();
    updateDots();
}

void LiveScrollView::hideEvent(QHideEvent *event)
{
    QAbstractScrollArea::hideEvent(event);
    updateDots();
}

void LiveScrollView::scrollContentsBy(int, int)
{
    // The whole viewport is repainted instead of shifting its pixels, because the cover and the
    // fade under the header stay in place while the lines move.
    viewport()->update();
    placeDotsElement();
    // The rows near the visible area change with the position; reported after the anchor's own step is done.
    QMetaObject::invokeMethod(this, &LiveScrollView::reportFrames, Qt::QueuedConnection);
}

bool LiveScrollView::dotsRunning() const
{
    return m_dots && m_dots->isActive();
}

void LiveScrollView::updateDots()
{
    // At most 15 frames a second, and none while nobody can see them.
    const bool wanted = showsVolatileRow() && isVisible() && AppVisibility::shared().visible();
    // Nothing happens if the timer is already in the wanted state, so the many callers need not
    // know it, and a running timer is not restarted with each change of text.
    if (wanted == dotsRunning())
        return;
    if (!wanted) {
        m_dots.reset();
        return;
    }
    // At 15 frames a second, 66.7 milliseconds round to 67.
    const auto interval = Milliseconds(qRound64(1000.0 / ListeningDots::kFramesPerSecond));
    // Each frame moves the dots alone: the lines and the tail's text stay as they are. A point more on each side
    // takes in the edges of the antialiased dots.
    m_dots = Clock::shared().repeat(interval, this,
                                    [this] { viewport()->update(dotsRect().adjusted(-1, -1, 1, 1).toAlignedRect()); });
}

void LiveScrollView::paintEvent(QPaintEvent *event)
{
    using namespace live_scroll_view_detail;
    QPainter painter(viewport());
    const QColor background = themeWindowBackground().color();
    painter.fillRect(event->rect(), background);
    // Only what was asked for is drawn: a frame of the dots touches no line.
    const QRegion &asked = event->region();
    const double visible = visibleTop();
    const double top = visible + event->rect().top();
    // QRect::bottom() is the last row of pixels inside: a rect from 0 with height 100 gives 99,
    // and the 1 makes it the edge at 100.
    const double bottom = visible + event->rect().bottom() + 1;
    const auto isAsked = [&asked, visible](const QRectF &frame) {
        return asked.intersects(frame.translated(0, -visible).toAlignedRect());
    };
    // From here on drawing is in content coordinates, the same as the cached frames, until the
    // transform is reset for the header's cover.
    painter.translate(0, -visible);

    const QList<TranscriptSegment> &segments = m_recorder.segments();
    const auto first = std::lower_bound(m_rows.begin(), m_rows.end(), top,
                                        [](const Row &row, double y) { return row.top + row.height < y; });
    const double width = contentWidth();
    for (auto it = first; it != m_rows.end() && it->top < bottom; ++it) {
        // Segment indexes grow with the rows, so once one lies past the end, the later ones do
        // too.
        if (it->segment >= segments.size())
            break;
        const QRectF frame(kSideMargin, it->top, width, it->height);
        if (!isAsked(frame))
            continue;
        // The tint goes down before the line, so the text lies on top of it.
        if (m_selection->selected().contains(it->id))
            TranscriptSelectionModel::paintRowTint(painter, frame);
        lineRow(segments.at(it->segment)).paint(painter, frame);
    }
    m_selection->paintMarquee(painter);

    const QRectF tail = tailFrame();
    const bool tailAsked = isAsked(tail);
    if (tailAsked && showsVolatileRow()) {
        const QFont font = appFont(kVolatileSize, FontWeight::regular);
        const double baseline = tail.top() + kVolatilePaddingV + QFontMetricsF(font).ascent();
        // The dots' phase comes from the clock's time, so a frame needs no stored step and a late
        // one does not slow the movement.
        const double t = Clock::shared().now().timeIntervalSinceReferenceDate();
        ListeningDots::paint(painter, QPointF(tail.left() + kVolatilePaddingH, baseline), t,
                             themeBrandColor().color());
        const double textLeft = tail.left() + kVolatilePaddingH + kVolatileDotsWidth + kVolatileSpacing;
        // A frame of the dots asks for their small rect alone, and then the text is not laid out
        // again.
        if (isAsked(QRectF(textLeft, tail.top(), tail.right() - textLeft, tail.height()))) {
            QColor color = primaryTextColor().color();
            // Scales the theme colour's own alpha instead of replacing it: 1.0 becomes 0.42, and
            // 0.5 becomes 0.21.
            color.setAlphaF(float(color.alphaF() * 0.42));
            HighlightedText(m_recorder.volatileText())
                .paint(painter, QPointF(textLeft, tail.top() + kVolatilePaddingV),
                       std::max(1.0, tail.right() - kVolatilePaddingH - textLeft), font, color, kVolatileLineSpacing);
        }
    } else if (const QString placeholder = tailAsked ? tailPlaceholder() : QString(); !placeholder.isEmpty()) {
        painter.setFont(appFont(kPlaceholderSize, FontWeight::regular));
        QColor color = secondaryTextColor().color();
        color.setAlphaF(float(color.alphaF() * 0.7));
        painter.setPen(color);
        painter.drawText(tail.adjusted(kPlaceholderPaddingH, kPlaceholderPaddingV, -kPlaceholderPaddingH,
                                       -kPlaceholderPaddingV),
                         Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, placeholder);
    }

    // Text that scrolls under the header is hidden, and fades in over 26 points below it.
    painter.resetTransform();
    // Ends 1 above the header's lower edge, so the two overlap; with no header it stays at 0. The
    // cover is drawn after the lines and the tail, since it has to hide them.
    const double hidden = std::max(m_overlayHeight - 1, 0.0);
    painter.fillRect(QRectF(0, 0, viewport()->width(), hidden), background);
    QLinearGradient fade(0, hidden, 0, hidden + kFadeHeight);
    fade.setColorAt(0, background);
    // The background's colour with just its alpha at 0, so the fade changes how much shows through
    // and not the hue.
    QColor clear = background;
    clear.setAlpha(0);
    fade.setColorAt(1, clear);
    painter.fillRect(QRectF(0, hidden, viewport()->width(), kFadeHeight), fade);
}

// ---- Selection ----------------------------------------------------------------------------------------------

QRectF LiveScrollView::frameOfRow(const Row &row) const
{
    return QRectF(kSideMargin, row.top, contentWidth(), row.height);
}

// The picker works with row numbers and asks for content, frames and hits through these functions.
// They read the rows when called and hold this view, so the result is for use at once and not for
// keeping.
TranscriptTextPicker::Rows LiveScrollView::textRows() const
{
    return TranscriptTextPicker::lineRows(
        qsizetype(m_rows.size()), [this](qsizetype i) { return lineRow(m_recorder.segments().at(m_rows.at(size_t(i)).segment)); },
        [this](qsizetype i) { return frameOfRow(m_rows.at(size_t(i))); },
        [this](qreal y) { return TranscriptTextPicker::firstEndingAtOrBelow(m_rows, y); });
}

QList<TranscriptTextLines::Line> LiveScrollView::selectedTextLines() const
{
    return m_textPicker.selectedLines(textRows(), *this);
}

void LiveScrollView::followRecording()
{
    // A hidden view leaves the quote source alone; showEvent calls this again and brings it up to
    // date.
    if (!isVisible())
        return;
    // Without a project the source keeps the id it had, while the lines are still replaced.
    if (const MeetingProject *project = m_recorder.project())
        m_quoteSource->setProjectID(project->id());
    m_quoteSource->setSegments(m_recorder.segments());
}

void LiveScrollView::placeToolbar()
{
    m_selection->placeToolbar(*m_toolbarView, visibleTop());
}

void LiveScrollView::selectionChanged(const QSet<qint64> &before)
{
    // Without a project there is nothing to tie a quote to, so none is offered, but the toolbar
    // and the tint still follow the selection.
    if (const MeetingProject *project = m_recorder.project())
        m_selection->offerQuote(before, project->id(), m_recorder.segments());
    placeToolbar();
    viewport()->update();
}

void LiveScrollView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    setFocus(Qt::MouseFocusReason);
    // Content coordinates, so that a start point kept in m_dragStart stays on its line when the
    // list scrolls during the drag.
    const QPointF content = event->position() + QPointF(0, visibleTop());
    m_pickedWholeLines = false;
    // The quote source finds a quote's start among the lines as they are now.
    m_quoteSource->setSegments(m_recorder.segments());
    // One press starts one of two gestures: if the picker takes it, a text selection; if not, this
    // point is the start of a possible marquee. Clearing the start in the first case keeps the two
    // apart.
    if (m_textPicker.press(textRows(), content))
        m_dragStart.reset();
    else
        m_dragStart = content;
    viewport()->update();
}

void LiveScrollView::mouseMoveEvent(QMouseEvent *event)
{
    if (!(event->buttons() & Qt::LeftButton))
        return;
    const QPointF content = event->position() + QPointF(0, visibleTop());
    if (m_textPicker.isDragging()) {
        m_textPicker.drag(textRows(), content);
        viewport()->update();
        return;
    }
    if (!m_dragStart)
        return;
    m_selection->dragTo(*m_dragStart, content);
    // Set once a marquee has really formed, so a plain click does not count, and kept until the
    // next press.
    if (m_selection->marquee())
        m_pickedWholeLines = true;
}

void LiveScrollView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mouseReleaseEvent(event);
        return;
    }
    // Both kinds of gesture are ended here, without asking which one was running.
    m_dragStart.reset();
    m_textPicker.release();
    m_selection->endDrag();
}

void LiveScrollView::keyPressEvent(QKeyEvent *event)
{
    // Escape first clears selected lines. With none selected it skips the picker and goes to the
    // base class, so it can still serve whatever lies around the list.
    if (event->key() == Qt::Key_Escape && !m_selection->selected().isEmpty()) {
        m_selection->clear();
        return;
    }
    if (event->key() != Qt::Key_Escape) {
        // Brought up to date before the picker acts, as on a mouse press, because lines may have
        // arrived since.
        m_quoteSource->setSegments(m_recorder.segments());
        if (m_textPicker.key(textRows(), *event)) {
            viewport()->update();
            return;
        }
    }
    QAbstractScrollArea::keyPressEvent(event);
}

} // namespace pelko
