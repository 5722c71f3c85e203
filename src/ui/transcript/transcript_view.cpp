/*
 * Lays out, paints and drives one recording's transcript as rows in a scrolled viewport.
 * setSegments() brings the lines in, relayout() stacks them in m_rows on estimated heights, and
 * measureNear() puts exact heights in as rows approach the visible area. Painting, hit tests and
 * jumps read m_rows in content coordinates, which are viewport coordinates plus the scroll value.
 * Two selections live side by side: text inside lines in m_textPicker and whole lines in
 * m_selection. Playback reaches the view through a follower that exists only while the player is
 * ready on this recording.
 */
#include "ui/transcript/transcript_view.h"

#include "ai/chat_quote_state.h"
#include "audio/playback/transcript_player.h"
#include "core/bilingual_text.h"
#include "core/clock.h"
#include "model/meeting_project.h"
#include "ui/editor/format_action.h"
#include "ui/editor/format_toolbar.h"
#include "ui/editor/format_toolbar_model.h"
#include "ui/kit/app_font.h"
#include "ui/kit/spring.h"
#include "ui/kit/theme_colors.h"
#include "ui/transcript/playback_line_follower.h"
#include "ui/transcript/transcript_line_row.h"
#include "ui/transcript/transcript_selection_model.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDrag>
#include <QHelpEvent>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QToolTip>
#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace pelko {

namespace transcript_view_detail {

// The clock counts in milliseconds. The result is good only for differences, since a monotonic
// clock says nothing about the time of day.
double monotonicSeconds()
{
    return double(Clock::shared().monotonicNow().count()) / 1000.0;
}

// Rounds instead of cutting, as a product with 1000 can fall a hair under the whole number and
// lose a millisecond.
Milliseconds after(double seconds)
{
    return Milliseconds(qint64(std::lround(seconds * 1000)));
}

// How many lines of a long transcript its estimates learn the width of its characters from.
constexpr qsizetype kSampledLines = 256;

// The share of wide characters among those of the texts counted, given to a text by its length.
struct WideShare {
    qsizetype narrow = 0;
    qsizetype wide = 0;

    void add(TranscriptLineRow::TextCounts counts)
    {
        narrow += counts.narrow;
        wide += counts.wide;
    }
    // With 60 narrow and 40 wide characters counted, a text of 25 is taken as 10 wide and 15
    // narrow. The narrow part is what remains, so both always add up to `size`; when nothing was
    // counted, all of it is narrow.
    TranscriptLineRow::TextCounts of(qsizetype size) const
    {
        const qsizetype counted = narrow + wide;
        const qsizetype wideOfIt =
            counted > 0 ? qsizetype(std::llround(double(size) * double(wide) / double(counted))) : 0;
        return {size - wideOfIt, wideOfIt};
    }
};

} // namespace transcript_view_detail

TranscriptView::TranscriptView(MeetingProject &project, TranscriptPlayer *player, QWidget *parent)
    : QAbstractScrollArea(parent),
      m_project(project),
      m_player(player),
      m_marks(new TranscriptLineMarks(this)),
      m_selection(new TranscriptSelectionModel(this)),
      m_quoteSource(new TranscriptQuoteSource(this)),
      m_toolbarView(nullptr),
      m_scroll(new SpringAnimation(this))
{
    m_quoteSource->setProjectID(m_project.id());
    // The quoted passage stays marked in the lines it was selected in.
    connect(&ChatQuoteState::shared(), &ChatQuoteState::quoteChanged, viewport(), qOverload<>(&QWidget::update));
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(appLocalized(u"转录"_s));
    accessible_lines::expose(this);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Moves must arrive with no button down too, as hovering, the cursor and the handles depend on
    // them.
    viewport()->setMouseTracking(true);
    viewport()->setAutoFillBackground(false);

    // Made here and not in the initialiser list, as it needs both the selection's toolbar model
    // and the viewport as its parent.
    m_toolbarView = new FormatToolbar(&m_selection->toolbar(), viewport());
    m_toolbarView->hide();

    // The spring runs on fractions while the bar takes whole pixels, so each step is rounded on
    // its way to the bar.
    connect(m_scroll, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &value) { verticalScrollBar()->setValue(int(std::lround(value.toDouble()))); });
    QScrollBar *bar = verticalScrollBar();
    connect(bar, &QScrollBar::sliderPressed, this, &TranscriptView::noteUserScroll);
    // Arrow, page and end steps count as the user's scrolling. setValue() does not emit
    // actionTriggered, so the view's own moves never pass for the user's; slider moves are left
    // out here because sliderMoved reports a dragged slider below.
    connect(bar, &QScrollBar::actionTriggered, this, [this](int action) {
        if (action != QAbstractSlider::SliderNoAction && action != QAbstractSlider::SliderMove)
            noteUserScroll();
    });
    connect(bar, &QScrollBar::sliderMoved, this, &TranscriptView::noteUserScroll);
    connect(bar, &QScrollBar::valueChanged, this, [this](int value) {
        if (detailScrollSink)
            detailScrollSink(qreal(value));
    });

    connect(m_marks, &TranscriptLineMarks::playingChanged, this, [this](auto before, auto after) {
        repaintLine(before);
        repaintLine(after);
    });
    connect(m_marks, &TranscriptLineMarks::highlightedChanged, this, [this](auto before, auto after) {
        repaintLine(before);
        repaintLine(after);
    });
    connect(m_selection, &TranscriptSelectionModel::selectedChanged, this, &TranscriptView::selectionChanged);
    // The toolbar hides while there is a marquee, so it has to be placed again whenever one
    // appears or goes.
    connect(m_selection, &TranscriptSelectionModel::marqueeChanged, this, [this] {
        placeToolbar();
        viewport()->update();
    });
    connect(m_selection, &TranscriptSelectionModel::marqueeFadeChanged, viewport(), qOverload<>(&QWidget::update));
    connect(m_selection, &TranscriptSelectionModel::framesChanged, this, &TranscriptView::placeToolbar);
    connect(m_selection, &TranscriptSelectionModel::hoveringChanged, viewport(), qOverload<>(&QWidget::update));

    if (m_player) {
        connect(m_player, &TranscriptPlayer::stateChanged, this, &TranscriptView::followPlayerState);
        connect(m_player, &TranscriptPlayer::projectIDChanged, this, &TranscriptView::followPlayerState);
    }
    connect(&m_project, &MeetingProject::changed, this, [this](int property) {
        using Property = MeetingProject::Property;
        // These two can change which translations are shown, and refreshTranslations() lays out
        // again only if they did.
        if (property == int(Property::translationData) || property == int(Property::translationLanguageRaw))
            refreshTranslations();
        else if (property == int(Property::translationEnabled)) {
            // The toggle leaves m_translations as it is, so refreshTranslations() would see no
            // difference; yet the block under each line comes or goes, so the estimates are
            // dropped here directly.
            m_estimatesValid = false;
            relayout();
        }
    });
    refreshTranslations();
    // Always runs relayout(), so the rows exist after construction even when refreshTranslations()
    // found nothing new.
    followPlayerState();
}

TranscriptView::~TranscriptView() = default;

// ---- Data ---------------------------------------------------------------------------------------------------

void TranscriptView::setSegments(const QList<TranscriptSegment> &segments)
{
    // The same lines again must not cost the user a text selection or throw away the measured
    // heights.
    if (segments == m_segments)
        return;
    m_segments = segments;
    m_estimatesValid = false;
    // The selection holds row indexes and offsets, which would point into other text once the
    // lines are replaced.
    m_textPicker.clear();
    m_quoteSource->setSegments(segments);
    rebuildRows();
    accessible_lines::linesReplaced(this);
    // followPlayerState() hands lines over only when it makes a follower, so one that already
    // exists has to be told here.
    if (m_follower)
        m_follower->setSegments(shownLines());
}

const QList<TranscriptSegment> &TranscriptView::shownLines() const
{
    // The cast lets const callers such as painting and hit testing go through the shared memo,
    // instead of working out the shown lines themselves.
    return const_cast<TranscriptLineMemo &>(m_memo).rows(m_segments).shown;
}

void TranscriptView::setSearch(const QString &query, const std::optional<QString> &activeAnchor)
{
    if (query == m_query && activeAnchor == m_activeAnchor)
        return;
    m_query = query;
    m_activeAnchor = activeAnchor;
    // A repaint is enough: sizingRow() leaves the search out, so it has no part in the row
    // heights.
    viewport()->update();
}

void TranscriptView::refreshTranslations()
{
    QHash<qint64, TranslationSegment> translations = shownTranslations(m_project);
    // Called on every show, on project changes and after a retry, so an unchanged set must not
    // trigger a layout.
    if (translations == m_translations)
        return;
    m_translations = std::move(translations);
    m_estimatesValid = false;
    relayout();
}

void TranscriptView::retryTranslation(const TranscriptSegment &line)
{
    const QString code = shownTranslationLanguage(m_project).code();
    QList<TranslationSegment> kept = m_project.translations();
    // Only this line's translation in the shown language goes; those in other languages and of
    // other lines are kept.
    kept.removeIf([&](const TranslationSegment &t) { return t.language == code && t.segmentID == line.id; });
    m_project.setTranslations(kept);
    if (saveProject)
        saveProject();
    // If the project's changed signal has already brought the view up to date, this finds no
    // difference and returns.
    refreshTranslations();
    // Comes last, so the old translation is already gone from the project, and the save hook
    // called, when the new one is asked for.
    if (retranslate)
        retranslate({line});
}

void TranscriptView::playLine(const TranscriptSegment &line)
{
    if (m_player)
        m_player->play(line.start.value_or(0));
}

// Fills in what the height depends on. measureRows() takes heights from here while painting uses
// lineRow(), so anything that makes a row taller or shorter must be set here and not there, or the
// text would no longer fit its frame.
TranscriptLineRow TranscriptView::sizingRow(const TranscriptSegment &segment) const
{
    TranscriptLineRow row;
    row.segment = segment;
    const auto translation = m_translations.constFind(segment.id);
    if (translation != m_translations.cend())
        row.translation = *translation;
    row.showTranslation = m_project.translationEnabled();
    // A line without a translation in this language shows nothing under it, never the waiting note.
    row.translationSkipped = translation == m_translations.cend();
    const auto &labels = const_cast<TranscriptLineMemo &>(m_memo).rows(m_segments).labels;
    if (const auto label = labels.constFind(segment.id); label != labels.cend())
        row.speakerLabel = *label;
    return row;
}

TranscriptLineRow TranscriptView::lineRow(const TranscriptSegment &segment) const
{
    TranscriptLineRow row = sizingRow(segment);
    row.highlighted = m_marks->highlighted() == segment.id;
    row.playing = m_marks->playing() == segment.id;
    row.query = m_query;
    row.activeAnchor = m_activeAnchor;
    // The picker knows rows by index, not by line id, hence the lookup.
    if (const auto index = rowOfLine(segment.id))
        row.textSelection = m_textPicker.rangeIn(*index, segment.text.size());
    // The actions are stored in a value that callers may copy, for example into a menu, so they
    // check that the view still exists before using it.
    QPointer<TranscriptView> self(const_cast<TranscriptView *>(this));
    row.onRetryTranslation = [self, segment] {
        if (self)
            self->retryTranslation(segment);
    };
    // An empty onPlay doubles as the sign that a time cannot be clicked: the press, the cursor and
    // the tooltip all test it.
    if (isPlayable() && segment.start)
        row.onPlay = [self, segment] {
            if (self)
                self->playLine(segment);
        };
    return row;
}

// Loading counts as well, so the times can already be clicked before the player is ready.
bool TranscriptView::isPlayable() const
{
    return m_player && m_player->projectID() == m_project.id()
           && (m_player->state().is(TranscriptPlayer::State::Case::ready)
               || m_player->state().is(TranscriptPlayer::State::Case::loading));
}

// Stricter than isPlayable(): there is a playing line to follow only once the player is ready, not
// while it loads.
bool TranscriptView::isFollowing() const
{
    return m_player && m_player->projectID() == m_project.id()
           && m_player->state().is(TranscriptPlayer::State::Case::ready);
}

QString TranscriptView::emptyText() const
{
    return appLocalized(u"还没有转录内容。"_s);
}

bool TranscriptView::showsEmptyText() const
{
    return m_segments.isEmpty();
}

// ---- Layout -------------------------------------------------------------------------------------------------

qreal TranscriptView::rowWidth() const
{
    // At least 1, so a viewport narrower than its two side insets still gives a positive width to
    // lay text out in.
    return std::max<qreal>(1, std::min(kMaxWidth, viewport()->width() - 2 * kSideInset));
}

qreal TranscriptView::rowLeft() const
{
    // Rows held at their greatest width are centred: 700 wide in a viewport of 1000 gives (1000 -
    // 700) / 2 = 150, unless the side inset is larger.
    return std::max<qreal>(kSideInset, (viewport()->width() - rowWidth()) / 2);
}

void TranscriptView::setTopMargin(qreal margin)
{
    // qFuzzyCompare() compares relative to the size of its values and is of no use around 0, so
    // both sides are raised by 1.
    if (qFuzzyCompare(margin + 1, m_topMargin + 1))
        return;
    m_topMargin = margin;
    relayout();
}

double TranscriptView::contentTop() const
{
    // An empty transcript has its note painted above the rows, so the content starts lower by the
    // height of that text plus 20.
    return m_topMargin + kTopInset + (showsEmptyText() ? 20 + QFontMetricsF(appFont(13, FontWeight::regular)).height() : 0);
}

void TranscriptView::rebuildRows()
{
    m_layoutWidth = -1;
    relayout();
}

// Builds the rows anew in a fixed order: remember the top line, renew the estimates if they are
// out of date, stack every row on its estimate, set the scroll range, put the top line back, then
// measure near the view and report the frames. Heights measured earlier are all thrown away, as
// they may belong to another width or text.
void TranscriptView::relayout()
{
    const QList<TranscriptSegment> &shown = shownLines();
    QScrollBar *bar = verticalScrollBar();
    // The line at the top of the view stays where it is drawn while the rows are laid out again.
    std::optional<std::pair<qint64, qreal>> anchor;
    // A list at its very top needs no anchor and simply stays there.
    if (bar->value() > 0) {
        const qreal top = bar->value();
        const auto at = std::lower_bound(m_rows.begin(), m_rows.end(), top,
                                         [](const Row &row, qreal y) { return row.top + row.height < y; });
        // m_rows still holds the previous layout at this point, while `shown` may already be a
        // shorter list, hence the bound.
        if (at != m_rows.end() && at->line < shown.size())
            anchor = std::pair(shown.at(at->line).id, top - at->top);
    }
    const qreal width = rowWidth();
    m_layoutWidth = width;
    // The estimates hold character counts, not heights, so a change of width alone reuses them.
    // Whatever changes the lines, their translations or the toggle has to reset the flag.
    if (!m_estimatesValid) {
        // As sizingRow has it: a line without a translation in this language shows nothing under it.
        const auto &labels = m_memo.rows(m_segments).labels;
        const bool showTranslation = m_project.translationEnabled();
        // Counting the characters of every line would read every text of a long transcript at its first layout:
        // the lengths are exact, and how many of the characters are wide is learnt from a few hundred lines
        // spread over it (and as many translations). A short transcript's lines are all counted, each for itself;
        // the rows near the view are measured exactly either way.
        using transcript_view_detail::WideShare;
        // Up to 511 lines the stride is 1 and every line is counted for itself. With 1000 lines it
        // is 1000 / 256 = 3, so 334 of them are sampled.
        const qsizetype stride = std::max<qsizetype>(1, shown.size() / transcript_view_detail::kSampledLines);
        WideShare textShare;
        WideShare translationShare;
        if (stride > 1) {
            for (qsizetype i = 0; i < shown.size(); i += stride)
                textShare.add(TranscriptLineRow::TextCounts::of(shown.at(i).text));
            if (showTranslation) {
                const qsizetype every =
                    std::max<qsizetype>(1, m_translations.size() / transcript_view_detail::kSampledLines);
                // A hash cannot be indexed, so `at` counts along to pick every n-th entry.
                qsizetype at = 0;
                for (auto it = m_translations.cbegin(); it != m_translations.cend(); ++it, ++at) {
                    if (at % every == 0 && it->state == TranslationSegment::State::done)
                        translationShare.add(TranscriptLineRow::TextCounts::of(it->text));
                }
            }
        }
        m_estimates.clear();
        m_estimates.reserve(size_t(shown.size()));
        m_rowOfLine.clear();
        m_linesAscending = true;
        for (qsizetype i = 0; i < shown.size(); ++i) {
            const TranscriptSegment &line = shown.at(i);
            const auto translation = m_translations.constFind(line.id);
            const bool translated = translation != m_translations.cend();
            LineEstimate estimate;
            estimate.text = stride > 1 ? textShare.of(line.text.size()) : TranscriptLineRow::TextCounts::of(line.text);
            estimate.block = TranscriptLineRow::translationBlock(showTranslation, !translated,
                                                                 translated ? &*translation : nullptr, false);
            // The translation's text is read only for this block; for a line without a translation
            // the iterator is at the end and must not be followed.
            if (estimate.block == TranscriptLineRow::TranslationBlock::text)
                estimate.translation = stride > 1 ? translationShare.of(translation->text.size())
                                                  : TranscriptLineRow::TextCounts::of(translation->text);
            estimate.speakerLabel = labels.contains(line.id);
            m_estimates.push_back(estimate);
            // Strictly ascending: two equal ids already send the lookup to the hash, where the
            // later of the two rows wins.
            m_linesAscending = m_linesAscending && (i == 0 || shown.at(i - 1).id < line.id);
        }
        // Lines in the order of their ids (as a recording makes them) are found by halving; others by a hash.
        if (!m_linesAscending) {
            m_rowOfLine.reserve(shown.size());
            for (qsizetype i = 0; i < shown.size(); ++i)
                m_rowOfLine.insert(shown.at(i).id, i);
        }
        m_estimatesValid = true;
    }
    m_rows.clear();
    m_rows.reserve(size_t(shown.size()));
    // Every row stands on an estimate until it comes near the visible area (measureNear).
    const TranscriptLineRow::Estimator estimator;
    qreal y = contentTop();
    for (qsizetype i = 0; i < shown.size(); ++i) {
        const LineEstimate &estimate = m_estimates[size_t(i)];
        const qreal height = TranscriptLineRow::estimatedHeight(estimate.text, estimate.block, estimate.translation,
                                                                estimate.speakerLabel, width, estimator);
        // One row for each shown line, in the same order, so a row's index is also its line's
        // index; rowOfLine() relies on this.
        m_rows.push_back({i, y, height, false});
        y += height + kRowSpacing;
    }
    // Takes back the spacing added after the last row and leaves the same inset below the rows as
    // above them. With no rows there is no spacing to take back.
    m_contentHeight = y - (m_rows.empty() ? 0 : kRowSpacing) + kTopInset;
    bar->setPageStep(viewport()->height());
    bar->setSingleStep(24);
    // Must come before the anchor is restored, as the bar clamps a value to the range it has at
    // that moment.
    updateScrollRange();
    if (anchor) {
        // The anchored line may be gone from the new list; the bar then keeps the value the new
        // range allows.
        if (const auto row = rowOfLine(anchor->first)) {
            // setValue() leads back into scrollContentsBy() and measureNear(). The flag keeps that
            // from measuring here, as it is done once below.
            m_measuring = true;
            bar->setValue(int(std::lround(m_rows.at(size_t(*row)).top + anchor->second)));
            m_measuring = false;
        }
    }
    measureNear();
    reportFrames();
    viewport()->update();
}

void TranscriptView::updateScrollRange()
{
    // Rounded up so the last fraction of a pixel can be reached: content of 1200.4 in a viewport
    // of 500 gives a maximum of 1201 - 500 = 701. Content shorter than the viewport gives 0, not a
    // negative range.
    verticalScrollBar()->setRange(0, std::max(0, int(std::ceil(m_contentHeight)) - viewport()->height()));
}

// Measures the rows between `from` and `to` that still stand on an estimate, and returns how much
// those ending at or above `anchor` grew, which the caller adds to the scroll value. With the
// anchor at 500, a row at 300 going from 40 to 55 adds 15 to the result; one at 600 going from 40
// to 50 adds nothing, as it lies below the anchor.
qreal TranscriptView::measureRows(qreal from, qreal to, qreal anchor)
{
    const QList<TranscriptSegment> &shown = shownLines();
    const qreal width = rowWidth();
    qreal above = 0;
    qreal growth = 0;
    auto it = std::lower_bound(m_rows.begin(), m_rows.end(), from,
                               [](const Row &row, qreal y) { return row.top + row.height < y; });
    for (; it != m_rows.end(); ++it) {
        it->top += growth;
        // The top already includes the growth so far, so the limit is moved by the same amount;
        // otherwise growing rows would push later ones out of the range before they are measured.
        if (it->top >= to + growth)
            break;
        if (it->measured)
            continue;
        const qreal height = sizingRow(shown.at(it->line)).height(width);
        const qreal delta = height - it->height;
        // The anchor moves down with the rows above it, so rows that have already been shifted are
        // compared with a shifted anchor.
        if (it->top + it->height <= anchor + above)
            above += delta;
        it->height = height;
        it->measured = true;
        growth += delta;
    }
    if (growth == 0)
        return above;
    for (; it != m_rows.end(); ++it)
        it->top += growth;
    m_contentHeight += growth;
    updateScrollRange();
    return above;
}

void TranscriptView::measureNear()
{
    // Rows are measured as they come within a page of the visible area; what the rows above the view grew by
    // moves the view with them, so the lines on screen keep still.
    if (m_measuring)
        return;
    // The setValue() below and any change of the range can lead back here through
    // scrollContentsBy(); the flag ends such a nested call at once.
    m_measuring = true;
    QScrollBar *bar = verticalScrollBar();
    const qreal page = std::max(1, viewport()->height());
    // Changed heights and a moved bar can bring other unmeasured rows within reach, so it looks
    // again until a pass changes nothing. Four passes are the limit, which keeps a single scroll
    // step from going on and on.
    for (int pass = 0; pass < 4; ++pass) {
        const qreal top = bar->value();
        const qreal before = m_contentHeight;
        const qreal above = measureRows(top - page, top + 2 * page, top);
        if (above != 0) {
            bar->setValue(int(std::lround(top + above)));
            // A running spring would write its old positions over the correction, so its start
            // moves along with the content.
            if (m_scroll->state() == QAbstractAnimation::Running)
                m_scroll->setStartValue(m_scroll->startValue().toDouble() + above);
        }
        // The row the spring is heading for may itself have moved or grown, so the end is worked
        // out again from its present frame. If the line is gone, the old end stays.
        if (m_scroll->state() == QAbstractAnimation::Running && m_scrollingTo)
            m_scroll->setEndValue(centredValue(*m_scrollingTo).value_or(m_scroll->endValue().toDouble()));
        if (before == m_contentHeight && above == 0)
            break;
    }
    m_measuring = false;
}

qint64 TranscriptView::accessibleLineID(qsizetype index) const
{
    return shownLines().at(m_rows.at(size_t(index)).line).id;
}

QString TranscriptView::accessibleLineText(qsizetype index) const
{
    return lineRow(shownLines().at(m_rows.at(size_t(index)).line)).accessibleText();
}

QRect TranscriptView::accessibleLineRect(qsizetype index) const
{
    // Taking off the scroll value gives viewport coordinates, and adding the viewport's position
    // then gives those of this widget.
    const QRectF frame = contentRect(m_rows.at(size_t(index))).translated(0, -verticalScrollBar()->value());
    return frame.toAlignedRect().translated(viewport()->pos());
}

QRectF TranscriptView::contentRect(const Row &row) const
{
    return QRectF(rowLeft(), row.top, rowWidth(), row.height);
}

// Finds a line's row by halving when the ids ascend and through the hash otherwise. relayout()
// decides which of the two holds, and fills the hash only in the second case.
std::optional<qsizetype> TranscriptView::rowOfLine(qint64 line) const
{
    std::optional<qsizetype> row;
    if (m_linesAscending) {
        const QList<TranscriptSegment> &shown = shownLines();
        const auto at = std::lower_bound(shown.begin(), shown.end(), line,
                                         [](const TranscriptSegment &segment, qint64 id) { return segment.id < id; });
        if (at != shown.end() && at->id == line)
            row = qsizetype(at - shown.begin());
    } else if (const auto found = m_rowOfLine.constFind(line); found != m_rowOfLine.cend()) {
        row = *found;
    }
    // The lines may be newer than the rows while a layout is still under way, so an index past the
    // end counts as not found.
    if (row && size_t(*row) >= m_rows.size())
        return std::nullopt;
    return row;
}

// For a row far from the view the frame may still rest on estimates; scrollLineToCentre()
// therefore measures around it before aiming.
std::optional<QRectF> TranscriptView::rowFrame(qint64 line) const
{
    const auto row = rowOfLine(line);
    if (!row)
        return std::nullopt;
    return contentRect(m_rows.at(size_t(*row)));
}

QPointF TranscriptView::toContent(const QPointF &viewportPoint) const
{
    return viewportPoint + QPointF(0, verticalScrollBar()->value());
}

// The functions hold `this` and read m_rows when they are called, so the result is meant for
// immediate use and is built again for each event.
TranscriptTextPicker::Rows TranscriptView::textRows() const
{
    return TranscriptTextPicker::lineRows(
        qsizetype(m_rows.size()), [this](qsizetype i) { return lineRow(shownLines().at(m_rows.at(size_t(i)).line)); },
        [this](qsizetype i) { return contentRect(m_rows.at(size_t(i))); },
        [this](qreal y) { return TranscriptTextPicker::firstEndingAtOrBelow(m_rows, y); });
}

QList<TranscriptTextLines::Line> TranscriptView::selectedTextLines() const
{
    return m_textPicker.selectedLines(textRows(), *this);
}

// Only the height counts: a point in the side margins still hits the row level with it, so callers
// that care about x test a narrower rectangle themselves.
std::optional<qsizetype> TranscriptView::rowAt(const QPointF &viewportPoint) const
{
    const qreal y = toContent(viewportPoint).y();
    const auto it = std::lower_bound(m_rows.begin(), m_rows.end(), y,
                                     [](const Row &row, qreal at) { return row.top + row.height < at; });
    // The search finds the first row ending at or below the point; if that row starts further
    // down, the point is in the gap between two rows.
    if (it == m_rows.end() || it->top > y)
        return std::nullopt;
    return qsizetype(it - m_rows.begin());
}

QRectF TranscriptView::handleRect(const QRectF &rowFrame) const
{
    return QRectF(rowFrame.left() - kHandleLeft, rowFrame.top() + kHandleDown, 18, 22);
}

void TranscriptView::reportFrames()
{
    // Only rows within a page of the visible area are laid out for the marquee, as in a lazily built list.
    const qreal top = verticalScrollBar()->value();
    const qreal page = std::max(1, viewport()->height());
    QHash<qint64, QRectF> near;
    const auto first = std::lower_bound(m_rows.begin(), m_rows.end(), top - page,
                                        [](const Row &row, qreal y) { return row.top + row.height < y; });
    const QList<TranscriptSegment> &shown = shownLines();
    for (auto it = first; it != m_rows.end() && it->top < top + 2 * page; ++it)
        near.insert(shown.at(it->line).id, contentRect(*it));
    // Replaces the whole set. Presses on a handle, its cursor and its tooltip look rows up in
    // these frames too, so a row left out here cannot be grabbed.
    m_selection->setFrames(near);
}

void TranscriptView::repaintLine(std::optional<qint64> line)
{
    if (!line)
        return;
    // The handle sits left of the row.
    if (const std::optional<QRectF> frame = rowFrame(*line))
        viewport()->update(frame->translated(0, -verticalScrollBar()->value())
                               .toAlignedRect()
                               .adjusted(-int(kHandleLeft) - 2, -2, 2, 2));
}

void TranscriptView::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    // Another width wraps the text differently and makes every height out of date. With a change
    // of height alone the rows stand, but a taller viewport can bring unmeasured ones near.
    if (rowWidth() != m_layoutWidth)
        relayout();
    else {
        verticalScrollBar()->setPageStep(viewport()->height());
        updateScrollRange();
        measureNear();
        reportFrames();
    }
}

// Measuring comes first, as it can move both the bar and the rows, and the frames and the toolbar
// are taken from the result. The toolbar is placed even if no frame changed, because its spot in
// the viewport depends on the scroll value. Nothing is shifted on screen; the whole viewport is
// painted again.
void TranscriptView::scrollContentsBy(int, int)
{
    measureNear();
    reportFrames();
    placeToolbar();
    viewport()->update();
}

// ---- Painting -----------------------------------------------------------------------------------------------

void TranscriptView::paintEvent(QPaintEvent *event)
{
    using namespace transcript_view_detail;
    QPainter painter(viewport());
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal offset = verticalScrollBar()->value();
    // From here on everything is drawn in content coordinates, and the exposed area is moved into
    // them as well.
    painter.translate(0, -offset);
    const QRectF dirty = QRectF(event->rect()).translated(0, offset);

    if (showsEmptyText()) {
        const QFont font = appFont(13, FontWeight::regular);
        QColor tertiary = secondaryTextColor().color();
        tertiary.setAlphaF(tertiary.alphaF() * 0.6f);
        painter.setFont(font);
        painter.setPen(tertiary);
        // drawText() places the baseline at the point, so the ascent is added to have the text's
        // top 10 below the inset.
        painter.drawText(QPointF(rowLeft() + 10, m_topMargin + kTopInset + 10 + QFontMetricsF(font).ascent()),
                         emptyText());
    }

    const QList<TranscriptSegment> &shown = shownLines();
    // Takes in rows up to 30 beyond the exposed area at either end, so that anything drawn
    // slightly outside a row's frame is repainted with it.
    const auto first = std::lower_bound(m_rows.begin(), m_rows.end(), dirty.top() - 30,
                                        [](const Row &row, qreal y) { return row.top + row.height < y; });
    for (auto it = first; it != m_rows.end() && it->top < dirty.bottom() + 30; ++it) {
        const TranscriptSegment &segment = shown.at(it->line);
        const QRectF frame = contentRect(*it);
        const bool selected = m_selection->selected().contains(segment.id);
        // The tint goes under the text, the handle is drawn after the text, and the marquee comes
        // last over all the rows.
        if (selected)
            TranscriptSelectionModel::paintRowTint(painter, frame);
        lineRow(segment).paint(painter, frame);
        if (selected || m_selection->hovering() == segment.id) {
            // The handle: a grip of two by three dots, stronger on a faint card while the pointer is on it.
            const QRectF handle = handleRect(frame);
            const bool onHandle = m_hoveredHandle == segment.id;
            if (onHandle) {
                QColor card = primaryTextColor().color();
                card.setAlphaF(0.07f);
                QPainterPath shape;
                shape.addRoundedRect(handle, 5, 5);
                painter.fillPath(shape, card);
            }
            QColor dot = secondaryTextColor().color();
            dot.setAlphaF(onHandle ? 0.9f : 0.5f);
            painter.setPen(Qt::NoPen);
            painter.setBrush(dot);
            // Centres lie at 6.5 and 11.5 across and at 6, 11 and 16 down, within a handle of 18
            // by 22.
            for (int column = 0; column < 2; ++column)
                for (int row = 0; row < 3; ++row)
                    painter.drawEllipse(QPointF(handle.left() + 6.5 + column * 5, handle.top() + 6 + row * 5), 1.5, 1.5);
        }
    }

    m_selection->paintMarquee(painter);
}

// ---- Selection ----------------------------------------------------------------------------------------------

void TranscriptView::placeToolbar()
{
    m_selection->placeToolbar(*m_toolbarView, verticalScrollBar()->value());
}

void TranscriptView::selectionChanged(const QSet<qint64> &before)
{
    // The model already holds the new set when this runs, so the old one has to come along with
    // the signal.
    m_selection->offerQuote(before, m_project.id(), m_segments);
    placeToolbar();
    viewport()->update();
}

void TranscriptView::showEvent(QShowEvent *event)
{
    QAbstractScrollArea::showEvent(event);
    // The toolbar acts on the list's lines and selection as they are when it is used.
    QPointer<TranscriptView> self(this);
    m_selection->toolbar().perform = [self](const FormatAction &action) {
        if (self)
            self->m_selection->performSelectionAction(action, self->m_project.id(), self->m_segments);
    };
    refreshTranslations();
    // setScrollTarget() does not jump while the view is hidden; a target set in that time waits
    // for this.
    if (m_scrollTarget)
        runJump(*m_scrollTarget);
}

// The order of the tests decides what a press means: the time of a line, then its text, then a
// handle, and last the start of a marquee. Each one that matches returns, so the later ones never
// see the press.
void TranscriptView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    setFocus(Qt::MouseFocusReason);
    const QPointF point = event->position();
    const QPointF content = toContent(point);
    if (const auto index = rowAt(point)) {
        const Row &row = m_rows.at(size_t(*index));
        const TranscriptLineRow value = lineRow(shownLines().at(row.line));
        // The time plays the line before any other gesture sees the click.
        if (value.onPlay && value.playArea(contentRect(row)).contains(content)) {
            value.onPlay();
            return;
        }
    }
    // A press on a line's text selects text, as in any text view; any other press drops that selection.
    const bool hadText = !m_textPicker.selection().isEmpty();
    if (m_textPicker.press(textRows(), content)) {
        m_pickedWholeLines = false;
        // With no start point, the moves that follow cannot turn into a marquee while text is
        // being selected.
        m_dragStart.reset();
        viewport()->update();
        return;
    }
    if (hadText)
        viewport()->update();
    for (auto it = m_selection->frames().cbegin(); it != m_selection->frames().cend(); ++it) {
        // A handle is painted only on selected and hovered rows, so the same test keeps an undrawn
        // one from taking the press.
        const bool handleShown = m_selection->selected().contains(it.key()) || m_selection->hovering() == it.key();
        if (handleShown && handleRect(it.value()).contains(content)) {
            m_selection->selectOnly(it.key());
            m_pickedWholeLines = true;
            m_handlePressed = true;
            // In viewport coordinates, as the move handler compares it with the pointer's place on
            // screen to tell a drag from a click.
            m_dragStart = point;
            return;
        }
    }
    m_handlePressed = false;
    m_pickedWholeLines = false;
    // In content coordinates, unlike the handle's start above, so the marquee's corner stays with
    // the text if the list scrolls during the drag.
    m_dragStart = content;
}

void TranscriptView::mouseMoveEvent(QMouseEvent *event)
{
    const QPointF point = event->position();
    if (m_textPicker.isDragging() && (event->buttons() & Qt::LeftButton)) {
        m_textPicker.drag(textRows(), toContent(point));
        viewport()->update();
        return;
    }
    // A move without a gesture under way only updates the hover, the cursor and the handle's
    // highlight.
    if (!(event->buttons() & Qt::LeftButton) || !m_dragStart) {
        const auto index = rowAt(point);
        std::optional<qint64> hovered;
        if (index)
            hovered = shownLines().at(m_rows.at(size_t(*index)).line).id;
        else if (m_selection->hovering()) {
            // The pointer on a hovered row's handle, left of the row, still hovers it.
            const auto frame = m_selection->frames().constFind(*m_selection->hovering());
            if (frame != m_selection->frames().cend() && handleRect(*frame).contains(toContent(point)))
                hovered = m_selection->hovering();
        }
        if (hovered)
            m_selection->setHovering(hovered);
        else if (m_selection->hovering())
            m_selection->leaveRow(*m_selection->hovering());
        // Has to follow the hover update, as cursorAt() looks for the handle of the hovered row.
        viewport()->setCursor(cursorAt(point));
        std::optional<qint64> onHandle;
        // cursorAt() returns the open hand only over the hovered row's handle, so the shape itself
        // tells whether the pointer is on it.
        if (m_selection->hovering() && viewport()->cursor().shape() == Qt::OpenHandCursor)
            onHandle = m_selection->hovering();
        if (onHandle != m_hoveredHandle) {
            // Repaints the row that loses the highlight, then the one that gains it; repaintLine()
            // ignores an empty value.
            repaintLine(std::exchange(m_hoveredHandle, onHandle));
            repaintLine(m_hoveredHandle);
        }
        return;
    }
    if (m_handlePressed) {
        // Short of the platform's drag distance it is still a click, which has already selected
        // the line on the press.
        if ((point - *m_dragStart).manhattanLength() < QApplication::startDragDistance())
            return;
        // Dragging the handle hands the line's text to any drop target that takes plain text.
        m_handlePressed = false;
        // Cleared before exec(), which returns only when the drag is over; the button's release
        // may go to the drag and never reach this view.
        m_dragStart.reset();
        const QList<TranscriptSegment> lines =
            TranscriptSelectionModel::selectedSegments(m_segments, m_selection->selected());
        auto *drag = new QDrag(this);
        auto *mime = new QMimeData;
        mime->setText(TranscriptSelectionModel::linesText(lines));
        drag->setMimeData(mime);
        drag->exec(Qt::CopyAction);
        return;
    }
    m_selection->dragTo(*m_dragStart, toContent(point));
    // dragTo() does nothing for very short moves, so the existence of a marquee shows that lines
    // are really being picked.
    if (m_selection->marquee())
        m_pickedWholeLines = true;
}

void TranscriptView::mouseReleaseEvent(QMouseEvent *event)
{
    // Ends whichever gesture was under way without asking which one it was, so no flag can outlive
    // the button.
    if (event->button() == Qt::LeftButton) {
        m_dragStart.reset();
        m_handlePressed = false;
        m_textPicker.release();
        m_selection->endDrag();
        event->accept();
        return;
    }
    QAbstractScrollArea::mouseReleaseEvent(event);
}

void TranscriptView::keyPressEvent(QKeyEvent *event)
{
    // Escape is taken only while there are selected lines to drop; otherwise it goes on and can
    // reach a parent, such as a dialog that closes on it.
    if (event->key() == Qt::Key_Escape && !m_selection->selected().isEmpty()) {
        m_selection->clear();
        return;
    }
    if (m_textPicker.key(textRows(), *event)) {
        viewport()->update();
        return;
    }
    QAbstractScrollArea::keyPressEvent(event);
}

void TranscriptView::contextMenuEvent(QContextMenuEvent *event)
{
    const auto index = rowAt(event->pos());
    // No menu opens in a gap between rows or below the last one.
    if (!index)
        return;
    const TranscriptLineRow row = lineRow(shownLines().at(m_rows.at(size_t(*index)).line));
    QMenu menu(this);
    for (const TranscriptLineRow::MenuItem &item : row.contextMenuItems())
        menu.addAction(item.title, this, item.action);
    menu.exec(event->globalPos());
}

// Shows what can be done at this point: drag the handle, play from the time, or select text. The
// handle is tested first, as rowAt() ignores x and would find the row beside it.
Qt::CursorShape TranscriptView::cursorAt(const QPointF &viewportPoint) const
{
    const QPointF content = toContent(viewportPoint);
    if (const std::optional<qint64> hovered = m_selection->hovering()) {
        const auto frame = m_selection->frames().constFind(*hovered);
        if (frame != m_selection->frames().cend() && handleRect(*frame).contains(content))
            return Qt::OpenHandCursor;
    }
    if (const auto index = rowAt(viewportPoint)) {
        const Row &row = m_rows.at(size_t(*index));
        const TranscriptLineRow value = lineRow(shownLines().at(row.line));
        if (value.onPlay && value.playArea(contentRect(row)).contains(content))
            return Qt::PointingHandCursor;
        if (value.textRect(contentRect(row)).contains(content))
            return Qt::IBeamCursor;
    }
    return Qt::ArrowCursor;
}

bool TranscriptView::viewportEvent(QEvent *event)
{
    // Handles and times are painted, not widgets of their own, so their tooltips are looked up
    // here by position, under the same conditions as a press on them.
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        const QPointF content = toContent(help->pos());
        for (auto it = m_selection->frames().cbegin(); it != m_selection->frames().cend(); ++it) {
            const bool handleShown =
                m_selection->selected().contains(it.key()) || m_selection->hovering() == it.key();
            if (handleShown && handleRect(it.value()).contains(content)) {
                QToolTip::showText(help->globalPos(), appLocalized(u"拖动可移动到别处 · 点击选中这一段"_s), viewport());
                return true;
            }
        }
        if (const auto index = rowAt(help->pos())) {
            const Row &row = m_rows.at(size_t(*index));
            const TranscriptLineRow value = lineRow(shownLines().at(row.line));
            if (value.onPlay && value.playArea(contentRect(row)).contains(content)) {
                QToolTip::showText(help->globalPos(), bilingualText(u"从这里开始播放"_s, u"Play from here"_s),
                                   viewport());
                return true;
            }
        }
        // Nothing here has a tip, so one still open from another place is taken away.
        QToolTip::hideText();
        return true;
    }
    // Once the pointer is outside no further move arrives, so the hover has to be cleared here.
    if (event->type() == QEvent::Leave && m_selection->hovering())
        m_selection->leaveRow(*m_selection->hovering());
    return QAbstractScrollArea::viewportEvent(event);
}

// ---- Jumps and following ------------------------------------------------------------------------------------

void TranscriptView::setScrollTarget(std::optional<qint64> line)
{
    if (line == m_scrollTarget)
        return;
    m_scrollTarget = line;
    Q_EMIT scrollTargetChanged(line);
    // In a hidden view the target is only stored, and showEvent() runs the jump later.
    if (line && isVisible())
        runJump(*line);
}

void TranscriptView::runJump(qint64 line)
{
    using namespace transcript_view_detail;
    // Once the list has laid out, centre the line, mark it and let the host ask for it again; the mark goes
    // after a while unless a later jump has taken it.
    m_pending.push_back(Clock::shared().callAfter(after(kJumpDelaySeconds), this, [this, line] {
        scrollLineToCentre(line);
        m_marks->setHighlighted(line);
        // Emptying the target lets setScrollTarget() accept the same line again, which it would
        // otherwise ignore as unchanged.
        m_scrollTarget.reset();
        Q_EMIT scrollTargetChanged(std::nullopt);
        m_pending.push_back(Clock::shared().callAfter(after(kHighlightSeconds), this, [this, line] {
            if (m_marks->highlighted() == line)
                m_marks->setHighlighted(std::nullopt);
        }));
    }));
}

std::optional<double> TranscriptView::centredValue(qint64 line) const
{
    const std::optional<QRectF> frame = rowFrame(line);
    if (!frame)
        return std::nullopt;
    const QScrollBar *bar = verticalScrollBar();
    // A row centred at 1000 in a viewport 600 high gives 700. Rows near either end cannot be
    // centred, and the bar's limits are used instead.
    return std::clamp(frame->center().y() - viewport()->height() / 2.0, double(bar->minimum()),
                      double(bar->maximum()));
}

void TranscriptView::scrollLineToCentre(qint64 line)
{
    const std::optional<QRectF> frame = rowFrame(line);
    if (!frame)
        return;
    QScrollBar *bar = verticalScrollBar();
    // An earlier spring must not go on writing positions while the rows are measured and a new
    // goal is set.
    m_scroll->stop();
    m_scrollingTo.reset();
    // The rows around the line are measured first, so that it lands where it is drawn; what the rows above the
    // view grew by moves the view with them.
    const qreal page = std::max(1, viewport()->height());
    const qreal top = bar->value();
    // Keeps the setValue() below from starting a second round of measuring through
    // scrollContentsBy().
    m_measuring = true;
    const qreal above = measureRows(frame->top() - page, frame->bottom() + page, top);
    if (above != 0)
        bar->setValue(int(std::lround(top + above)));
    m_measuring = false;
    // `frame` is from before the measuring, so the row's place is looked up again.
    const double target = centredValue(line).value_or(top);
    // Nobody would see an animation in a hidden view, so it goes straight to the line.
    if (!isVisible()) {
        bar->setValue(int(std::lround(target)));
        return;
    }
    // Lets measureNear() correct the end of the spring if rows passed on the way turn out taller
    // or shorter than estimated.
    m_scrollingTo = line;
    m_scroll->setSpring(Spring::interpolating(1, 320, 44));
    m_scroll->animate(double(bar->value()), target);
}

// Ends a running spring at its goal at once. Nothing happens when none is running, so a position
// the user has scrolled to is left alone.
void TranscriptView::settleScrolling()
{
    if (m_scroll->state() != QAbstractAnimation::Running)
        return;
    const double end = m_scroll->endValue().toDouble();
    m_scroll->stop();
    verticalScrollBar()->setValue(int(std::lround(end)));
}

void TranscriptView::noteUserScroll()
{
    // Only records the time; followPlayingLine() weighs it when the next line begins to play.
    m_userScrolledAt = transcript_view_detail::monotonicSeconds();
}

void TranscriptView::wheelEvent(QWheelEvent *event)
{
    noteUserScroll();
    QAbstractScrollArea::wheelEvent(event);
}

void TranscriptView::followPlayingLine(std::optional<qint64> line)
{
    // Acts only when the line changes, so scrolling away in the middle of a line is not undone
    // before the next one starts.
    if (line == m_marks->playing())
        return;
    // The mark moves even if the view then stays put because of scrubbing or a recent scroll.
    m_marks->setPlaying(line);
    if (!line)
        return;
    const bool scrubbing = m_player && m_player->scrubTime();
    // If the user has never scrolled, the time since then counts as infinite, so it cannot hold
    // the following back.
    const double since = m_userScrolledAt ? transcript_view_detail::monotonicSeconds() - *m_userScrolledAt
                                          : std::numeric_limits<double>::infinity();
    if (!followsPlayingLine(scrubbing, since))
        return;
    scrollLineToCentre(*line);
}

void TranscriptView::followPlayerState()
{
    relayout(); // the play action of the times comes and goes with the player
    // Without a ready player on this recording both the follower and the mark go, so no line stays
    // marked as playing.
    if (!isFollowing()) {
        delete m_follower;
        m_follower = nullptr;
        m_marks->setPlaying(std::nullopt);
        return;
    }
    // Further signals in the ready state keep the follower that is already there.
    if (m_follower)
        return;
    QPointer<TranscriptView> self(this);
    m_follower = new PlaybackLineFollower(*m_player, shownLines(), [self](std::optional<qint64> line) {
        if (self)
            self->followPlayingLine(line);
    }, viewport());
    // With no size it covers none of the viewport. It is shown explicitly, as a child added to an
    // already visible parent stays hidden until asked.
    m_follower->resize(0, 0);
    m_follower->show();
}

} // namespace pelko
