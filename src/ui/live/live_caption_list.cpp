/*
 * Shows a feed's captions as a scrolling list painted on one canvas, and keeps the live line in
 * view while following. A change in the feed runs sync(), which rebuilds the entries from the
 * first change on; layoutEntries() gives them places, with estimates where no height was measured,
 * and materialize() builds and measures the rows near the view. Painting, text selection and
 * accessibility read the same entries by index or identity. Layout resizes the canvas and can
 * scroll it, so m_syncing is held meanwhile to keep that from starting a second pass; scrolls to
 * the live line come after its release.
 */
#include "ui/live/live_caption_list.h"

#include "core/bilingual_text.h"
#include "core/date_formatters.h"
#include "live/feed/live_feed.h"
#include "platform/reduce_motion.h"
#include "ui/kit/painted_text.h"
#include "ui/kit/app_font.h"
#include "ui/kit/app_visibility.h"
#include "ui/kit/appearance.h"
#include "ui/kit/button_styles.h"
#include "ui/kit/spring.h"
#include "ui/kit/styled_button.h"
#include "ui/kit/text_label.h"
#include "ui/kit/theme_colors.h"
#include "ui/live/live_caption_bounds.h"
#include "ui/live/live_follow.h"
#include "ui/live/live_glass.h"
#include "ui/transcript/highlighted_text.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QEvent>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMenu>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QTextBoundaryFinder>
#include <QTextLayout>
#include <QWindow>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPalette>
#include <QResizeEvent>
#include <QScrollBar>
#include <QShowEvent>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace pelko {

namespace live_caption_list_detail {

constexpr qreal kPrimarySize = 16;
constexpr qreal kSecondarySize = 15;
constexpr qreal kTimeSize = 11;
// Opacity of a skeleton bar in the middle of the moving band, and the factor that dims it outside:
// 0.08 * 0.45 = 0.036.
constexpr qreal kBarOpacity = 0.08;
constexpr qreal kBandDim = 0.45;

QString trimmedTranslation(const LiveSegment &segment)
{
    return segment.translation.value_or(QString()).trimmed();
}

QLabel *textLabel(qreal size, FontWeight weight, bool selectable, QWidget *parent)
{
    auto *label = new TextLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setTextInteractionFlags(selectable ? Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard
                                              : Qt::NoTextInteraction);
    label->setAlignment(Qt::AlignLeading | Qt::AlignTop);
    new AppFontModifier(label, size, weight);
    return label;
}

void setTextColor(QLabel *label, const QColor &color)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::Text, color);
    label->setPalette(palette);
}

// The glass capsule of "Jump to Latest": 13 medium, padded 14, 32 high, with the plain bounce.
class JumpButtonStyle : public PlainBounceStyle
{
public:
    std::optional<TextStyle> textStyle() const override { return TextStyle{13, FontWeight::medium}; }
    qreal horizontalPadding() const override { return 14; }
    std::optional<qreal> height() const override { return 32; }
    std::optional<QColor> foreground(const ButtonState &) const override { return primaryTextColor().color(); }
    void paintBackground(QPainter &painter, const QRectF &rect, const ButtonState &) const override
    {
        paintLiveGlass(painter, rect, LiveGlassShape::capsule());
    }
    QPainterPath contentShape(const QRectF &rect) const override { return LiveGlassShape::capsule().path(rect); }
};

} // namespace live_caption_list_detail

// MARK: - Row

struct LiveCaptionRow::Lines {
    int width = -1;
    // The time, the text and the second line, laid out at `width`; a part that does not show has no lines.
    std::array<QTextLayout, 3> layouts;
    std::array<int, 3> tops{};
    std::array<int, 3> heights{};
    int height = 0;
    // The row drawn, at a device pixel ratio in the colours it was drawn in.
    mutable QImage picture;
    // lines() hands out a const reference, so what paint() keeps here is mutable. Ratio and
    // colours are the picture's key; a new text or width comes with a fresh Lines and so with an
    // empty picture.
    mutable qreal pictureRatio = 0;
    mutable std::array<QColor, 3> pictureColors;
};

LiveCaptionRow::LiveCaptionRow(const LiveSegment &segment, LiveTranscriptMode mode, bool isVolatile)
    : m_segment(segment), m_mode(mode), m_volatile(isVolatile)
{
}

LiveCaptionRow::~LiveCaptionRow() = default;

void LiveCaptionRow::set(const LiveSegment &segment, LiveTranscriptMode mode, bool isVolatile)
{
    if (segment == m_segment && mode == m_mode && isVolatile == m_volatile)
        return;
    m_segment = segment;
    m_mode = mode;
    m_volatile = isVolatile;
    invalidate();
}

// Drops the layout together with the picture in it. A caller that does this for a new font must
// also forget the height the list keeps for the row, as lookChanged() does.
void LiveCaptionRow::invalidate()
{
    m_lines.reset();
}

// Milliseconds become seconds with the fraction kept: 65500 gives 65.5. A segment without a start
// has an empty time and so no time line.
QString LiveCaptionRow::timeText() const
{
    return m_segment.startMs ? clockText(*m_segment.startMs / 1000.0) : QString();
}

// In translation mode a caption without a translation shows its original text, so the row is not
// blank. The result is already cut to the bound, so offsets and selections count in the shown
// text, ellipsis included.
QString LiveCaptionRow::primaryText() const
{
    if (m_mode == LiveTranscriptMode::translation) {
        const QString translation = live_caption_list_detail::trimmedTranslation(m_segment);
        return LiveCaptionBounds::shownText(translation.isEmpty() ? m_segment.text : translation);
    }
    return LiveCaptionBounds::shownText(m_segment.text);
}

QString LiveCaptionRow::secondaryText() const
{
    return m_mode == LiveTranscriptMode::both
               ? LiveCaptionBounds::shownText(live_caption_list_detail::trimmedTranslation(m_segment))
               : QString();
}

QString LiveCaptionRow::accessibleText() const
{
    QStringList parts;
    for (const QString &part : {timeText(), primaryText(), secondaryText()}) {
        if (!part.isEmpty())
            parts << part;
    }
    return parts.join(u'\n');
}

QColor LiveCaptionRow::timeColor() const
{
    return secondaryTextColor().withOpacity(0.7).color();
}

QColor LiveCaptionRow::primaryColor() const
{
    return m_volatile ? primaryTextColor().withOpacity(kVolatilePrimaryOpacity).color() : primaryTextColor().color();
}

QColor LiveCaptionRow::secondaryColor() const
{
    return m_volatile ? primaryTextColor().withOpacity(kVolatileSecondaryOpacity).color()
                      : themeBrandColor().withOpacity(kTranslationOpacity).color();
}

// Lays the three parts out one below the other and keeps the result for one width. Measuring, hit
// testing and painting come through here and must pass the same whole width, or the row is laid
// out again; rowRectAt() and materialize() both take the view's width less the two side paddings.
const LiveCaptionRow::Lines &LiveCaptionRow::lines(int width) const
{
    namespace detail = live_caption_list_detail;
    if (m_lines && m_lines->width == width)
        return *m_lines;
    m_lines = std::make_unique<Lines>();
    Lines &lines = *m_lines;
    lines.width = width;
    const std::array<QString, 3> texts{timeText(), primaryText(), secondaryText()};
    const std::array<QFont, 3> fonts{appFont(detail::kTimeSize, FontWeight::medium),
                                     appFont(detail::kPrimarySize, FontWeight::regular),
                                     appFont(detail::kSecondarySize, FontWeight::regular)};
    int y = 0;
    int shown = 0;
    for (size_t i = 0; i < texts.size(); ++i) {
        if (texts[i].isEmpty())
            continue;
        // Spacing goes before a part that follows a shown one: with no time and parts 20 and 18
        // high, the tops are 0 and 20 + kLineSpacing.
        if (shown++ > 0)
            y += int(kLineSpacing);
        QTextLayout &layout = lines.layouts[i];
        layout.setText(texts[i]);
        LiveCaptionBounds::noteLaidOut(texts[i].size());
        layout.setFont(fonts[i]);
        layout.setCacheEnabled(true);
        lines.tops[i] = y;
        lines.heights[i] = int(std::ceil(HighlightedText::layOut(layout, std::max(1, width), 0)));
        y += lines.heights[i];
    }
    lines.height = y;
    return lines;
}

int LiveCaptionRow::heightForWidth(int width) const
{
    return lines(width).height;
}

QRectF LiveCaptionRow::textRect(Part part, const QRectF &frame) const
{
    const Lines &laid = lines(int(frame.width()));
    const size_t i = part == Part::primary ? 1 : 2;
    if (laid.layouts[i].lineCount() == 0)
        return {};
    return {frame.left(), frame.top() + laid.tops[i], frame.width(), qreal(laid.heights[i])};
}

// Turns a point into an offset in the part's shown text. A hidden part answers 0, and a point at
// or below the text's bottom answers the full length, so a drag past the end takes in the rest.
// Otherwise the layout is asked with the point made relative to the text's top left.
qsizetype LiveCaptionRow::offsetAt(Part part, const QRectF &frame, const QPointF &point) const
{
    const QRectF text = textRect(part, frame);
    if (text.isEmpty())
        return 0;
    if (point.y() >= text.bottom())
        return this->text(part).size();
    const Lines &laid = lines(int(frame.width()));
    return HighlightedText::offsetIn(laid.layouts[part == Part::primary ? 1 : 2], point - text.topLeft(), 0);
}

// Draws straight from the layouts. `selection` holds the primary and the secondary part, one index
// below their layouts, since the time cannot be selected; an empty range gets no mark.
void LiveCaptionRow::drawLines(QPainter &painter, const QRectF &frame,
                               const std::array<std::optional<Range>, 2> &selection) const
{
    const Lines &laid = lines(int(frame.width()));
    const std::array<QColor, 3> colors{timeColor(), primaryColor(), secondaryColor()};
    for (size_t i = 0; i < laid.layouts.size(); ++i) {
        const QTextLayout &layout = laid.layouts[i];
        if (layout.lineCount() == 0)
            continue;
        QList<QTextLayout::FormatRange> marks;
        if (i > 0) {
            if (const std::optional<Range> &range = selection[i - 1]; range && range->first < range->second) {
                QTextLayout::FormatRange mark;
                mark.start = int(range->first);
                mark.length = int(range->second - range->first);
                mark.format.setBackground(HighlightedText::selectionColor());
                marks.append(mark);
            }
        }
        painter.setPen(colors[i]);
        layout.draw(&painter, QPointF(frame.left(), frame.top() + laid.tops[i]), marks);
    }
}

void LiveCaptionRow::noteLines(QPainter &painter, const QRectF &frame) const
{
    if (!PaintedText::kept())
        return;
    const Lines &laid = lines(int(frame.width()));
    for (size_t i = 0; i < laid.layouts.size(); ++i) {
        const QTextLayout &layout = laid.layouts[i];
        if (layout.lineCount() == 0)
            continue;
        // A row is as tall as its lines: one drawn past the row's bottom lies over the next row.
        const qreal top = frame.top() + laid.tops[i];
        PaintedText::noteWrapped(painter, QRectF(frame.left(), top, frame.width(), frame.bottom() - top), layout.font(),
                                 layout.text(), layout.text(), laid.heights[i]);
    }
}

// A row with a selection is drawn directly and leaves the kept picture alone, so it can serve
// again when the selection goes. Without one, the picture is made on the first paint and made
// again when the pixel ratio or a colour differs.
void LiveCaptionRow::paint(QPainter &painter, const QRectF &frame,
                           const std::array<std::optional<Range>, 2> &selection) const
{
    noteLines(painter, frame);
    if (selection[0] || selection[1]) {
        drawLines(painter, frame, selection);
        return;
    }
    // Drawn once into a picture of its own and copied from there after: a list that scrolls or takes in a caption
    // redraws every visible row, and copying a row costs a fraction of setting its glyphs again.
    const Lines &laid = lines(int(frame.width()));
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const std::array<QColor, 3> colors{timeColor(), primaryColor(), secondaryColor()};
    // A margin around the lines keeps what a glyph draws past its line.
    constexpr int margin = 3;
    // A row 300 by 40 becomes 306 by 46 with the margin, and a picture of 612 by 92 pixels at a
    // ratio of 2.
    const QSize size(laid.width + 2 * margin, laid.height + 2 * margin);
    if (laid.picture.isNull() || laid.pictureRatio != ratio || laid.pictureColors != colors) {
        laid.picture = QImage((QSizeF(size) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
        laid.picture.setDevicePixelRatio(ratio);
        laid.picture.fill(Qt::transparent);
        laid.pictureRatio = ratio;
        laid.pictureColors = colors;
        QPainter picture(&laid.picture);
        drawLines(picture, QRectF(margin, margin, laid.width, laid.height), {});
    }
    // Shifted back by the margin so that the lines land on the frame. The top is rounded because a
    // picture copied to a fractional place can come out soft.
    painter.drawImage(QPointF(frame.left() - margin, std::round(frame.top()) - margin), laid.picture);
}

// MARK: - Canvas

namespace live_caption_list_detail {

// One caption row as assistive technology reads it: a static text of its time and lines.
class RowAccessible : public QAccessibleInterface
{
public:
    // Holds the caption's identity, not its index, since the index may change when the entries are
    // rebuilt. It is looked up on each question; once the caption is gone it is -1 and the
    // interface reports itself invalid.
    RowAccessible(LiveCaptionCanvas *canvas, QString identity) : m_canvas(canvas), m_identity(std::move(identity)) {}

    bool isValid() const override { return m_canvas && index() >= 0; }
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return m_canvas ? m_canvas->window()->windowHandle() : nullptr; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QAccessibleInterface *parent() const override { return QAccessible::queryAccessibleInterface(m_canvas.data()); }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QString text(QAccessible::Text kind) const override
    {
        return kind == QAccessible::Name && isValid() ? m_canvas->list()->accessibleRowText(index()) : QString();
    }
    void setText(QAccessible::Text, const QString &) override {}
    QRect rect() const override
    {
        if (!isValid())
            return {};
        const QRect local = m_canvas->list()->rowRectAt(index()).toAlignedRect();
        // Mapping the corner from the canvas takes in the scroll offset. This is the row's place
        // in the layout, not where a running glide draws it.
        return QRect(m_canvas->mapToGlobal(local.topLeft()), local.size());
    }
    QAccessible::Role role() const override { return QAccessible::StaticText; }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        state.selectableText = true;
        return state;
    }
    qsizetype index() const { return m_canvas ? m_canvas->list()->rowIndex(m_identity) : -1; }

private:
    QPointer<LiveCaptionCanvas> m_canvas;
    QString m_identity;
};

// The canvas: its widgets (the placeholder, the empty text), then one static text per caption row.
class CanvasAccessible : public QAccessibleWidget
{
public:
    explicit CanvasAccessible(LiveCaptionCanvas *canvas) : QAccessibleWidget(canvas, QAccessible::List) {}
    ~CanvasAccessible() override
    {
        // QAccessible owns registered interfaces until they are deleted by id; without this they
        // would outlive the canvas interface that handed them out.
        for (QAccessible::Id id : std::as_const(m_ids))
            QAccessible::deleteAccessibleInterface(id);
    }

    int childCount() const override { return QAccessibleWidget::childCount() + int(list()->rowCount()); }
    // Widgets come first and captions after them: with 2 widgets and 5 captions, child 3 is
    // caption 1. A caption's interface is registered when first asked for and found again by
    // identity, so assistive technology keeps the same object while indexes shift. An index past
    // the last caption gives null.
    QAccessibleInterface *child(int index) const override
    {
        const int widgets = QAccessibleWidget::childCount();
        if (index < widgets)
            return QAccessibleWidget::child(index);
        if (index - widgets >= list()->rowCount())
            return nullptr;
        const QString identity = list()->rowIdentity(index - widgets);
        auto id = m_ids.constFind(identity);
        if (id == m_ids.cend())
            id = m_ids.insert(identity, QAccessible::registerAccessibleInterface(
                                            new RowAccessible(static_cast<LiveCaptionCanvas *>(widget()), identity)));
        return QAccessible::accessibleInterface(*id);
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        const int widgets = QAccessibleWidget::childCount();
        if (const auto *row = dynamic_cast<const RowAccessible *>(child))
            return row->index() < 0 ? -1 : widgets + int(row->index());
        return QAccessibleWidget::indexOfChild(child);
    }

private:
    LiveCaptionList *list() const { return static_cast<LiveCaptionCanvas *>(widget())->list(); }
    mutable QHash<QString, QAccessible::Id> m_ids;
};

// The class name is checked before the cast; null leaves other objects to the factories that know
// them.
QAccessibleInterface *canvasAccessibleFactory(const QString &className, QObject *object)
{
    if (className == QLatin1String(LiveCaptionCanvas::staticMetaObject.className()) && object
        && object->isWidgetType())
        return new CanvasAccessible(static_cast<LiveCaptionCanvas *>(object));
    return nullptr;
}

} // namespace live_caption_list_detail

LiveCaptionCanvas::LiveCaptionCanvas(LiveCaptionList *list) : m_list(list)
{
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(live_caption_list_detail::canvasAccessibleFactory);
        return true;
    }();
    Q_UNUSED(factoryInstalled);
    setAutoFillBackground(false);
    // A click gives the canvas the focus, so the copy and selection keys arrive here. Tracking
    // delivers moves with no button down, which the cursor shape needs.
    setFocusPolicy(Qt::ClickFocus);
    setMouseTracking(true);
    setAccessibleName(bilingualText(u"字幕"_s, u"Captions"_s));
}

void LiveCaptionCanvas::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    m_list->paintRows(painter, event->rect());
}

void LiveCaptionCanvas::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_list->pressAt(event->position());
}

void LiveCaptionCanvas::mouseMoveEvent(QMouseEvent *event)
{
    if (event->buttons() & Qt::LeftButton) {
        m_list->dragTo(event->position());
        return;
    }
    // The text cursor over a line's text, as over any selectable text.
    const TranscriptTextPicker::Rows rows = m_list->textRows();
    const qsizetype line = rows.firstEndingAtOrBelow(event->position().y());
    // Below the last caption firstEndingAtOrBelow() gives rows.count, so that is tested before
    // textRect(), which indexes the entries.
    const bool onText = line < rows.count && rows.textRect(line).contains(event->position());
    setCursor(onText ? Qt::IBeamCursor : Qt::ArrowCursor);
}

void LiveCaptionCanvas::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    m_list->m_textPicker.release();
}

void LiveCaptionCanvas::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        m_list->selectWordAt(event->position());
}

void LiveCaptionCanvas::keyPressEvent(QKeyEvent *event)
{
    if (!m_list->selectionKey(*event))
        QWidget::keyPressEvent(event);
}

void LiveCaptionCanvas::contextMenuEvent(QContextMenuEvent *event)
{
    // exec() runs its own event loop, so captions may arrive while the menu is open; both actions
    // read the entries when they are chosen, not when the menu is built.
    QMenu menu(this);
    QAction *copy = menu.addAction(bilingualText(u"复制"_s, u"Copy"_s), this, [this] { m_list->copySelection(); });
    copy->setEnabled(!m_list->m_textPicker.selection().isEmpty());
    menu.addAction(bilingualText(u"全选"_s, u"Select All"_s), this, [this] {
        m_list->m_textPicker.selectAll(m_list->textRows());
        update();
    });
    menu.exec(event->globalPos());
}

// MARK: - Skeleton

LiveSkeleton::LiveSkeleton(Clock &clock, QWidget *parent) : QWidget(parent), m_clock(clock)
{
    setAccessibleName(bilingualText(u"正在载入字幕"_s, u"Loading captions"_s));
    ReduceMotion::follow(this, [this](bool on) { setReduceMotion(on); });
    connect(&AppVisibility::shared(), &AppVisibility::visibleChanged, this, [this] { updateTimer(); });
}

LiveSkeleton::~LiveSkeleton() = default;

void LiveSkeleton::setReduceMotion(bool reduceMotion)
{
    if (m_reduceMotion == reduceMotion)
        return;
    m_reduceMotion = reduceMotion;
    updateTimer();
    update();
}

// Must add up to what paintEvent() walks through: three rows of 49, three of 29, five gaps of 18
// and the 8 on top make 332.
QSize LiveSkeleton::sizeHint() const
{
    // Six rows: a 9-high bar, one or two 13-high bars, 7 between bars, 18 between rows, 8 on top.
    return {300, 8 + 3 * (9 + 7 + 13 + 7 + 13) + 3 * (9 + 7 + 13) + 5 * 18};
}

// The frame timer runs only while the skeleton is visible, the app is visible and motion is
// allowed. Stopping leaves the band where it stood, except that reduced motion puts it at 0, in
// the middle. A timer already running is left alone, so a repeated call does not restart the
// sweep.
void LiveSkeleton::updateTimer()
{
    const bool run = isVisible() && !m_reduceMotion && AppVisibility::shared().visible();
    if (!run) {
        m_timer.reset();
        if (m_reduceMotion)
            m_phase = 0;
        return;
    }
    if (m_timer)
        return;
    m_start = m_clock.monotonicNow();
    m_phase = -1;
    m_timer = m_clock.repeat(Milliseconds(kFrameMilliseconds), this, [this] { tick(); });
}

// The place in the sweep comes from the clock, not from counting ticks, so late ticks cost
// smoothness but not speed. A quarter through a sweep gives -1 + 2 * 0.25 = -0.5.
void LiveSkeleton::tick()
{
    const double elapsed = double((m_clock.monotonicNow() - m_start).count()) / 1000.0;
    const double sweep = std::fmod(elapsed, kSweepSeconds) / kSweepSeconds;
    m_phase = -1 + 2 * sweep;
    update();
}

void LiveSkeleton::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    updateTimer();
}

void LiveSkeleton::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    updateTimer();
}

void LiveSkeleton::paintEvent(QPaintEvent *)
{
    namespace detail = live_caption_list_detail;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal width = this->width();
    const qreal phase = m_reduceMotion ? 0 : m_phase;
    // The band: the bars at 45 % outside it, in full at its middle.
    QColor bar = primaryTextColor().color();
    bar.setAlphaF(float(detail::kBarOpacity));
    QColor dim = bar;
    dim.setAlphaF(float(detail::kBarOpacity * detail::kBandDim));
    // The band is as wide as the widget: at phase -1 it lies just left of it, at 0 it spans it,
    // and near 1 it has left on the right. Beyond its ends the gradient goes on in the end colour,
    // the dim one.
    QLinearGradient band(QPointF(phase * width, 0), QPointF((phase + 1) * width, 0));
    band.setColorAt(0, dim);
    band.setColorAt(0.5, bar);
    band.setColorAt(1, dim);
    const QBrush brush(band);
    qreal y = 8;
    for (int i = 0; i < int(kWidths.size()); ++i) {
        QList<QRectF> bars{QRectF(0, y, 44, 9)};
        y += 9 + 7;
        bars << QRectF(0, y, kWidths[size_t(i)] * width, 13);
        y += 13;
        // Even rows get a second text bar: row 0 runs from 8 to 57, and row 1 starts at 75 after
        // the gap of 18.
        if (i % 2 == 0) {
            y += 7;
            bars << QRectF(0, y, 0.55 * width, 13);
            y += 13;
        }
        y += 18;
        for (const QRectF &rect : bars) {
            QPainterPath path;
            path.addRoundedRect(rect, rect.height() / 2, rect.height() / 2);
            painter.fillPath(path, brush);
        }
    }
}

// MARK: - List

LiveCaptionList::LiveCaptionList(LiveFeed *feed, LiveTranscriptMode mode, Clock &clock, QWidget *parent)
    : QScrollArea(parent), m_feed(feed), m_mode(mode), m_clock(clock)
{
    namespace detail = live_caption_list_detail;
    setFrameShape(QFrame::NoFrame);
    // The bars are hidden, but the vertical one still holds the scroll offset that materialize(),
    // scrollTo() and the scroll animation read or set.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidgetResizable(false);
    viewport()->setAutoFillBackground(false);
    // The canvas holds the placeholder and the empty text, which scroll with it; the pill and the
    // jump button are children of the list itself and stay put.
    m_content = new LiveCaptionCanvas(this);
    setWidget(m_content);
    connect(&Appearance::shared(), &Appearance::colorsChanged, m_content, qOverload<>(&QWidget::update));
    connect(&Appearance::shared(), &Appearance::colorSchemeChanged, this, &LiveCaptionList::lookChanged);

    m_skeleton = new LiveSkeleton(m_clock, m_content);
    m_skeleton->hide();
    m_empty = detail::textLabel(15, FontWeight::regular, false, m_content);
    m_empty->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_empty->hide();
    connect(&Appearance::shared(), &Appearance::colorsChanged, m_empty,
            [this] { detail::setTextColor(m_empty, secondaryTextColor().color()); });
    detail::setTextColor(m_empty, secondaryTextColor().color());

    m_pill = new LiveGlass(LiveGlassShape::capsule(), this);
    auto *pillLayout = new QHBoxLayout(m_pill);
    pillLayout->setContentsMargins(12, 0, 12, 0);
    QLabel *pillText = detail::textLabel(12, FontWeight::semibold, false, m_pill);
    pillText->setWordWrap(false);
    pillText->setText(bilingualText(u"网络不通，正在重连……"_s, u"Offline. Reconnecting…"_s));
    pillText->setAlignment(Qt::AlignCenter);
    detail::setTextColor(pillText, secondaryTextColor().color());
    connect(&Appearance::shared(), &Appearance::colorsChanged, pillText,
            [pillText] { detail::setTextColor(pillText, secondaryTextColor().color()); });
    pillLayout->addWidget(pillText);
    m_pill->setFixedHeight(26);
    m_pill->hide();

    // The button draws its own press effect, so the fade goes on a holder around it.
    m_jumpHolder = new QWidget(this);
    auto *holderLayout = new QHBoxLayout(m_jumpHolder);
    holderLayout->setContentsMargins(0, 0, 0, 0);
    m_jump = new StyledButton(std::make_unique<detail::JumpButtonStyle>(),
                              bilingualText(u"回到最新"_s, u"Jump to Latest"_s), m_jumpHolder);
    m_jump->setSymbolName(u"arrow.down"_s);
    holderLayout->addWidget(m_jump);
    m_jumpHolder->hide();
    connect(m_jump, &QAbstractButton::clicked, this, [this] {
        setFollowing(true);
        scrollToLive(Motion::spring);
    });

    m_scroll = new SpringAnimation(this);
    // Rows built during a move toward the live line are measured on the way and may shift its
    // target, so the move ends with a settling scroll, unless following was given up meanwhile.
    // The flag is cleared first so that this happens once.
    connect(m_scroll, &QAbstractAnimation::finished, this, [this] {
        if (std::exchange(m_towardLive, false) && following())
            scrollToLive();
    });
    // Setting the bar runs scrollContentsBy(), so rows are built as the animation passes over
    // them.
    connect(m_scroll, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &value) { verticalScrollBar()->setValue(qRound(value.toDouble())); });

    m_stack = new SpringAnimation(this);
    m_stack->setSpring(Spring::fromResponse(kStackResponse, kStackDamping));
    connect(m_stack, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_stackProgress = value.toDouble();
        placeRows();
    });
    connect(m_stack, &QAbstractAnimation::finished, this, [this] { settleStack(); });
    ReduceMotion::follow(this, [this](bool on) { setReduceMotion(on); });

    // Made before the first sync(), which asks following() and reports whether the bottom is
    // visible.
    m_follow = new LiveFollow(this, true, true, m_clock);
    connect(m_follow, &LiveFollow::followingChanged, this, [this](bool following) {
        updateOverlays();
        Q_EMIT followingChanged(following);
    });
    connectFeed();
    sync();
}

LiveCaptionList::~LiveCaptionList() = default;

void LiveCaptionList::connectFeed()
{
    for (const QMetaObject::Connection &connection : std::as_const(m_feedConnections))
        disconnect(connection);
    m_feedConnections.clear();
    if (!m_feed)
        return;
    for (auto signal : {&LiveFeed::segmentsChanged, &LiveFeed::volatileSegmentChanged, &LiveFeed::revealCountChanged,
                        &LiveFeed::sessionChanged, &LiveFeed::offlineChanged})
        m_feedConnections << connect(m_feed, signal, this, [this] { sync(); });
    m_feedConnections << connect(m_feed, &LiveFeed::loadedChanged, this, [this] {
        sync();
        // Loading ends at the live line. The scroll waits for the next turn of the event loop,
        // after the work under way, and is dropped if the list is destroyed before then.
        if (!m_feed || !m_feed->loaded())
            return;
        setFollowing(true);
        QTimer::singleShot(0, this, [this] { scrollToLive(); });
    });
}

// Starts over for another feed. The shown count of -1 tells sync() that there is nothing to glide
// from, and without a synced revision it reads the new feed from segment 0 and drops the old
// entries. A null feed leaves the list empty.
void LiveCaptionList::setFeed(LiveFeed *feed)
{
    if (feed == m_feed)
        return;
    m_feed = feed;
    m_scroll->stop();
    // Another session's list comes as it is, without motion.
    m_shownCount = -1;
    m_syncedRevision.reset();
    m_textPicker.clear();
    settleStack();
    connectFeed();
    sync();
}

void LiveCaptionList::setMode(LiveTranscriptMode mode)
{
    if (mode == m_mode)
        return;
    m_mode = mode;
    // Every row's height may change with the lines it shows, and the selected lines are others.
    m_heights.clear();
    m_textPicker.clear();
    // Without a revision sync() goes over the entries from the first one and gives the built rows
    // the new mode; otherwise it would touch just those after the last change.
    m_syncedRevision.reset();
    sync();
}

bool LiveCaptionList::following() const
{
    return m_follow->following();
}

void LiveCaptionList::setFollowing(bool following)
{
    m_follow->setFollowing(following);
}

bool LiveCaptionList::isScrollAnimating() const
{
    return m_scroll->state() == QAbstractAnimation::Running;
}

bool LiveCaptionList::isStackAnimating() const
{
    return m_stack->state() == QAbstractAnimation::Running;
}

void LiveCaptionList::setReduceMotion(bool reduceMotion)
{
    m_reduceMotion = reduceMotion;
    if (reduceMotion)
        settleStack();
}

QStringList LiveCaptionList::rowIdentities() const
{
    QStringList result;
    for (const Entry &entry : m_entries)
        result << entry.identity;
    return result;
}

const LiveCaptionRow *LiveCaptionList::row(const QString &identity) const
{
    return m_rows.value(identity).get();
}

int LiveCaptionList::builtRowCount() const
{
    return int(m_rows.size());
}

QRectF LiveCaptionList::rowRect(const QString &identity) const
{
    const qsizetype index = m_indexOf.value(identity, -1);
    if (index < 0)
        return {};
    const Entry &entry = m_entries[index];
    return {kSidePadding, entry.y, qreal(m_content->width()) - 2 * kSidePadding, entry.height};
}

QRectF LiveCaptionList::rowRectAt(qsizetype index) const
{
    const Entry &entry = m_entries.at(index);
    return {kSidePadding, entry.y, std::max<qreal>(0, m_content->width() - 2 * kSidePadding), entry.height};
}

// Places a gliding row between its start and its place by the progress: from 500 to 560 at 0.5 is
// 530. A spring's progress may pass 1, and the row then overshoots before it settles.
qreal LiveCaptionList::drawnY(const QString &identity, const Entry &entry) const
{
    if (const auto from = m_stackFrom.constFind(identity); isStackAnimating() && from != m_stackFrom.cend())
        return *from + (entry.y - *from) * m_stackProgress;
    return entry.y;
}

std::optional<QRectF> LiveCaptionList::drawnRect(const QString &identity) const
{
    if (!m_rows.contains(identity))
        return std::nullopt;
    const qsizetype index = m_indexOf.value(identity);
    QRectF rect = rowRectAt(index);
    rect.moveTop(drawnY(identity, m_entries[index]));
    return rect;
}

// Clamped, since a spring's progress may pass 1, which is no opacity.
qreal LiveCaptionList::drawnOpacity(const QString &identity) const
{
    return isStackAnimating() && m_stackNew.contains(identity) ? std::clamp(m_stackProgress, 0.0, 1.0) : 1.0;
}

// Uses a passing row, because captions away from the view have none built and assistive technology
// may still read them.
QString LiveCaptionList::accessibleRowText(qsizetype index) const
{
    if (index < 0 || index >= m_entries.size())
        return {};
    const Entry &entry = m_entries[index];
    return LiveCaptionRow(entry.segment, m_mode, entry.isVolatile).accessibleText();
}

QString LiveCaptionList::emptyText() const
{
    return m_empty->isHidden() ? QString() : m_empty->text();
}

// Takes the feed's state into the entries, then the rows, the layout, the overlays and the scroll.
// Entries are cut at the first change and built again from there; what is keyed by identity
// (index, row, height) must follow before the layout, which finds a row's entry through m_indexOf.
// A call during a layout or another sync does nothing.
void LiveCaptionList::sync()
{
    if (m_syncing)
        return;
    m_syncing = true;
    // Only what changed in the feed since the last sync is taken in again: the entries from the first changed
    // segment on (nearly always the newest caption and the interim line), so a caption costs itself, not the list.
    const bool loaded = m_feed && m_feed->loaded();
    qsizetype changedFrom = 0;
    qsizetype revealed = 0;
    if (loaded) {
        revealed = std::min<qsizetype>(m_feed->revealCount(), m_feed->segments().size());
        // The start is the earliest of a changed segment, the captions revealed since, and a
        // reveal count that went down. With 100 captions shown and one added, min(100, 100, 101)
        // starts at 100 and reads one segment; if the count falls to 30, the entries from segment
        // 30 on are taken away.
        if (m_syncedRevision)
            changedFrom = std::min({m_feed->firstChangedSince(*m_syncedRevision), m_syncedReveal, revealed});
        m_syncedRevision = m_feed->segmentsRevision();
        m_syncedReveal = revealed;
    } else {
        m_syncedRevision.reset();
    }
    // The entries that stay: those of segments before the first change.
    const auto kept = std::lower_bound(m_entries.cbegin(), m_entries.cend(), changedFrom,
                                       [](const Entry &entry, qsizetype at) { return entry.source < at; });
    // `source` is the segment's index in the feed, which runs ahead of the entry's own where blank
    // segments were skipped: with segment 1 blank, segments 0 and 2 are entries 0 and 1, and a
    // change at 2 keeps one entry. The interim line has the largest source and is thus cut on each
    // sync.
    const qsizetype keep = kept - m_entries.cbegin();
    QSet<QString> dropped;
    for (qsizetype i = keep; i < m_entries.size(); ++i) {
        dropped.insert(m_entries[i].identity);
        m_indexOf.remove(m_entries[i].identity);
    }
    m_entries.resize(keep);
    const int previousSplit = m_split;
    // Entries before the split are final; it marks where the live part begins. It is found before
    // the interim line is added, so with 12 final captions the split is 12 and the interim line,
    // at index 12, is the live part.
    int split = int(std::min<qsizetype>(m_split, keep));
    QString tail;
    if (loaded) {
        const QList<LiveSegment> &segments = m_feed->segments();
        for (qsizetype i = changedFrom; i < revealed; ++i) {
            if (!LiveFeed::blankText(segments[i].text))
                m_entries.append(Entry{.identity = segments[i].id, .segment = segments[i], .source = i});
        }
        // The split stays where it was when the line it stands at was kept; else it is found in the new part.
        if (m_split >= keep) {
            while (split < m_entries.size() && m_entries[split].segment.final)
                ++split;
        }
        for (qsizetype i = keep; i < m_entries.size(); ++i)
            m_entries[i].isVolatile = i >= split && !m_entries[i].segment.final;
        // The interim line waits until the backlog is revealed to its end, or it would stand below
        // a caption that does not come just before it.
        const std::optional<LiveSegment> &interim = m_feed->volatileSegment();
        if (interim && m_feed->revealCount() >= m_feed->segments().size())
            m_entries.append(Entry{.identity = u"live"_s,
                                   .segment = *interim,
                                   .isVolatile = true,
                                   .source = std::numeric_limits<qsizetype>::max()});
        tail = m_feed->tailText();
    }
    // Rows that are gone are dropped; those that stay keep their widget and measured height.
    for (qsizetype i = keep; i < m_entries.size(); ++i)
        m_indexOf.insert(m_entries[i].identity, i);
    // A caption rebuilt under the same identity is in m_indexOf again and keeps its row. The other
    // rows must go now: placeRows() and materialize() look up an entry for each built row and
    // would get index 0 for a lost one.
    for (const QString &identity : std::as_const(dropped)) {
        if (m_indexOf.contains(identity))
            continue;
        m_rows.remove(identity);
        m_heights.remove(identity);
    }
    for (qsizetype i = keep; i < m_entries.size(); ++i) {
        const Entry &entry = m_entries[i];
        // A built row whose segment, mode or volatility changed is updated in place and loses its
        // height, so that materialize() measures it again.
        if (LiveCaptionRow *row = m_rows.value(entry.identity).get()) {
            if (row->segment() != entry.segment || row->mode() != m_mode || row->isVolatile() != entry.isVolatile) {
                row->set(entry.segment, m_mode, entry.isVolatile);
                m_heights.remove(entry.identity);
            }
        }
    }
    m_split = split;
    // The interim line does not count as a caption, so its coming or going alone starts no glide.
    m_visibleCount = int(m_entries.size()) - (!m_entries.isEmpty() && m_entries.last().identity == u"live"_s ? 1 : 0);
    const bool hasVolatile = m_feed && m_feed->volatileSegment().has_value();
    // Tells where the live part begins and whether there is an interim line: "12-1" becomes "13-0"
    // when that line turns into a final caption. A change scrolls a following list to the live
    // line.
    const QString splitKey = QString::number(split) + u'-' + (hasVolatile ? u'1' : u'0');

    // The rows glide when the number of captions shown changes (a caption came, or the backlog revealed one more).
    const int previousCount = std::exchange(m_shownCount, m_visibleCount);
    const bool countChanged = previousCount >= 0 && previousCount != m_visibleCount;
    // Collected before layoutEntries(), whose placeRows() overwrites m_drawnAt with the new
    // places.
    QHash<QString, qreal> shownAt;
    if (countChanged) {
        for (auto it = m_rows.cbegin(); it != m_rows.cend(); ++it)
            shownAt.insert(it.key(), m_drawnAt.value(it.key(), m_entries[m_indexOf.value(it.key())].y));
    }

    const bool empty = loaded && m_entries.isEmpty();
    // Set before the layout, which gives room to whichever of the two shows: the placeholder while
    // a feed loads, the empty text when a loaded feed has no entries. With no feed neither shows.
    m_skeleton->setVisible(m_feed && !loaded);
    if (empty) {
        const bool ended = m_feed->session().status == u"ended"_s;
        m_empty->setText(ended ? bilingualText(u"这次录音没有字幕。"_s, u"No captions in this recording."_s)
                               : bilingualText(u"等对方说话……"_s, u"Waiting for speech…"_s));
    }
    m_empty->setVisible(empty);

    // The rows from the first new entry on move, and so do those after the split where it moved. The placeholder
    // and the empty text stand only over no entries, so a change of them lays out from the top.
    layoutEntries(std::min<qsizetype>({keep, previousSplit, split}));
    materialize();
    if (countChanged)
        animateStack(shownAt);
    updateBottomVisible();
    updateOverlays();

    if (QAccessible::isActive() && (keep < m_entries.size() || !dropped.isEmpty())) {
        // The rows assistive technology reads changed from `keep` on.
        QAccessibleEvent event(m_content, QAccessible::ObjectReorder);
        QAccessible::updateAccessibility(&event);
    }

    const bool splitChanged = std::exchange(m_splitKey, splitKey) != splitKey;
    const bool tailChanged = std::exchange(m_tail, tail) != tail;
    // Released before scrolling: scrollContentsBy() returns early while it is set, and the rows at
    // the new offset would not be built.
    m_syncing = false;
    if (splitChanged) {
        if (following())
            scrollToLive(Motion::easeOut);
    } else if (tailChanged && following() && !m_bottomVisible) {
        // Brings the bottom marker to the last pixel row of the view: with the marker at 1000 and
        // a view 600 high the offset is 401, so 401 to 1001 shows.
        scrollTo(m_bottomY + 1 - viewport()->height(), Motion::none);
    }
}

// Stacks the placeholder or empty text, the entries, the live start, the bottom marker and the
// spacer, and sizes the canvas to them. Call it with m_syncing set, as the new size may move the
// scroll bar and run scrollContentsBy(). `from` must not lie past the first entry whose height
// changed, nor past a split that moved, since the entries before it are not touched.
void LiveCaptionList::layoutEntries(qsizetype from)
{
    const int width = viewport()->width();
    const qreal rowWidth = std::max<qreal>(0, width - 2 * kSidePadding);
    qreal y = kTopPadding;
    int elements = 0;
    const auto place = [&](qreal height) {
        if (elements++ > 0)
            y += kSpacing;
        const qreal top = y;
        y += height;
        return top;
    };
    // The entries before `from` keep their places: the layout goes on after the last of them.
    from = std::clamp<qsizetype>(from, 0, m_entries.size());
    if (from > 0) {
        const Entry &previous = m_entries[from - 1];
        y = previous.y + previous.height;
        elements = 1;
    } else if (m_skeleton->isVisibleTo(m_content) || (m_feed && !m_feed->loaded())) {
        const qreal top = place(m_skeleton->sizeHint().height());
        m_skeleton->setGeometry(QRectF(kSidePadding, top, rowWidth, m_skeleton->sizeHint().height()).toRect());
    } else if (!m_empty->isHidden()) {
        const int height = m_empty->heightForWidth(int(rowWidth));
        const qreal top = place(kEmptyTextTop + height);
        m_empty->setGeometry(QRectF(kSidePadding, top + kEmptyTextTop, rowWidth, height).toRect());
    }
    for (qsizetype i = from; i < m_entries.size(); ++i) {
        // The live start has no height but counts as an element, so the entry at the split stands
        // kSpacing below m_liveStartY, on top of the spacing before it. This is why rows move when
        // the split does.
        if (i == m_split)
            m_liveStartY = place(0);
        Entry &entry = m_entries[i];
        auto known = m_heights.constFind(entry.identity);
        // An unmeasured entry stands at an estimate until it comes near the view; materialize()
        // then measures it and lays out again from there.
        entry.measured = known != m_heights.constEnd();
        entry.height = entry.measured ? *known : kEstimatedRowHeight;
        entry.y = place(entry.height);
    }
    if (m_split >= m_entries.size())
        m_liveStartY = place(0);
    m_bottomY = place(1);
    // The empty room below the captions lets scrollTo() bring the live start up to its anchor; its
    // clamp would otherwise hold the last lines at the foot of the view.
    if (m_visibleCount > 0)
        place(kSpacerFraction * viewport()->height());
    y += kBottomPadding;
    m_contentHeight = y;
    m_content->resize(width, int(std::ceil(y)));
    // The entries from `from` on may have moved or changed; those above it stand as they were.
    const qreal changedTop = from > 0 ? m_entries[from - 1].y + m_entries[from - 1].height : 0;
    m_content->update(QRectF(0, changedTop, width, std::max<qreal>(0, y - changedTop)).toAlignedRect());
    placeRows();
}

void LiveCaptionList::placeRows()
{
    // Where the built rows are drawn now (a motion that starts takes them from there); only what moved or fades
    // is drawn again, so a caption arriving far from the view redraws nothing.
    const qreal width = m_content->width();
    const bool moving = isStackAnimating();
    QRectF dirty;
    QHash<QString, qreal> drawnAt;
    for (auto it = m_rows.cbegin(); it != m_rows.cend(); ++it) {
        const Entry &entry = m_entries[m_indexOf.value(it.key())];
        const qreal y = drawnY(it.key(), entry);
        drawnAt.insert(it.key(), y);
        const auto before = m_drawnAt.constFind(it.key());
        const bool moved = before == m_drawnAt.cend() || *before != y;
        // A row that fades in at its place has not moved, but its opacity changes, so it is
        // redrawn on each step.
        if (!moved && !(moving && m_stackNew.contains(it.key())))
            continue;
        // Both the new place and the one the row left are redrawn, or a trace of it would stay
        // behind.
        dirty |= QRectF(0, y, width, entry.height);
        if (before != m_drawnAt.cend())
            dirty |= QRectF(0, *before, width, entry.height);
    }
    m_drawnAt = std::move(drawnAt);
    if (!dirty.isEmpty())
        m_content->update(dirty.toAlignedRect().adjusted(0, -kSpacing, 0, kSpacing));
}

void LiveCaptionList::settleStack()
{
    // The rows that moved or faded in are drawn in their places, whole.
    if (!m_stackFrom.isEmpty() || !m_stackNew.isEmpty())
        m_content->update();
    // Stopped before placeRows(), because drawnY() goes on interpolating while the animation runs.
    m_stack->stop();
    m_stackProgress = 1;
    m_stackFrom.clear();
    m_stackNew.clear();
    placeRows();
}

// Sorts the built rows into those that glide and those that fade in, judged against `shownAt`, the
// places they had before the layout. A move under half a pixel is left out, as it would not be
// seen.
void LiveCaptionList::animateStack(const QHash<QString, qreal> &shownAt)
{
    if (m_reduceMotion || !isVisible()) {
        settleStack();
        return;
    }
    // A motion still running starts again from where the rows are drawn now.
    m_stackFrom.clear();
    m_stackNew.clear();
    // The interim line that became final keeps its place on screen: the final row takes over from it unfaded.
    const std::optional<qreal> interimAt =
        shownAt.contains(u"live"_s) ? std::optional(shownAt.value(u"live"_s)) : std::nullopt;
    for (auto it = m_rows.cbegin(); it != m_rows.cend(); ++it) {
        const qreal y = m_entries[m_indexOf.value(it.key())].y;
        std::optional<qreal> from;
        if (const auto shown = shownAt.constFind(it.key()); shown != shownAt.cend())
            from = *shown;
        else if (interimAt && it.key() != u"live"_s && std::abs(*interimAt - y) < kSpacing)
            from = interimAt;
        if (!from)
            m_stackNew.insert(it.key());
        else if (std::abs(*from - y) >= 0.5)
            m_stackFrom.insert(it.key(), *from);
    }
    if (m_stackFrom.isEmpty() && m_stackNew.isEmpty())
        return;
    // The progress is 0 and the animation runs before placeRows(), so the rows start from where
    // they were instead of flashing at their new places.
    m_stackProgress = 0;
    m_stack->animate(0.0, 1.0);
    placeRows();
}

void LiveCaptionList::materialize()
{
    // Builds the rows within one screen above and below the visible area and drops the others; measuring a row
    // moves those below it, so it repeats until nothing new was measured.
    const int width = std::max(0, int(viewport()->width() - 2 * kSidePadding));
    for (int pass = 0; pass < 4; ++pass) {
        const qreal top = verticalScrollBar()->value();
        const qreal height = viewport()->height();
        // With the offset at 1000 and a view 600 high, the window is 400 to 2200.
        const qreal from = top - height;
        const qreal to = top + 2 * height;
        // Dropping a row frees its layout and picture. Its height stays in m_heights, so the list
        // does not shift when the row is built again.
        for (auto it = m_rows.begin(); it != m_rows.end();) {
            const Entry &entry = m_entries[m_indexOf.value(it.key())];
            if (entry.y + entry.height < from || entry.y > to)
                it = m_rows.erase(it);
            else
                ++it;
        }
        std::optional<qsizetype> firstMeasured;
        const auto first = std::lower_bound(m_entries.cbegin(), m_entries.cend(), from,
                                            [](const Entry &entry, qreal y) { return entry.y + entry.height < y; });
        // This loop goes by the places of the last layout; the new heights take effect in
        // layoutEntries() below, which may bring other rows into the window, hence another pass.
        for (auto it = first; it != m_entries.cend() && it->y <= to; ++it) {
            const LiveCaptionRow &row = builtRow(*it);
            if (!it->measured) {
                m_heights.insert(it->identity, row.heightForWidth(width));
                if (!firstMeasured)
                    firstMeasured = it - m_entries.cbegin();
            }
        }
        // With nothing measured `from` is the entry count: the entries stay as they are, and the
        // end of the list and the drawn places are refreshed.
        layoutEntries(firstMeasured.value_or(m_entries.size()));
        if (!firstMeasured)
            break;
    }
}

// Builds the row on first use, so hit testing may create one outside the window; the next
// materialize() drops it again.
const LiveCaptionRow &LiveCaptionList::builtRow(const Entry &entry)
{
    std::shared_ptr<LiveCaptionRow> &row = m_rows[entry.identity];
    if (!row)
        row = std::make_shared<LiveCaptionRow>(entry.segment, m_mode, entry.isVolatile);
    return *row;
}

void LiveCaptionList::lookChanged()
{
    // The dark look sets text a point smaller: every row is measured again.
    for (const std::shared_ptr<LiveCaptionRow> &row : std::as_const(m_rows))
        row->invalidate();
    m_heights.clear();
    relayout();
}

// Lays out again without motion after the view's size or the look changed. A following list
// returns to the live line, whose anchor depends on the view's height; the last call covers the
// case where nothing scrolled.
void LiveCaptionList::relayout()
{
    m_syncing = true;
    layoutEntries();
    materialize();
    m_syncing = false;
    if (following())
        scrollToLive();
    updateBottomVisible();
}

void LiveCaptionList::paintRows(QPainter &painter, const QRect &dirty)
{
    // Only the rows that reach into the dirty area are drawn; rows on the way to their places are drawn where
    // they are now, and new ones with the motion's opacity.
    const qreal slack = isStackAnimating() ? viewport()->height() : 0;
    // During a glide a row is drawn away from entry.y, which this search goes by, so the range is
    // widened by a screen on both sides and the drawn frame is tested below.
    const auto first = std::lower_bound(m_entries.cbegin(), m_entries.cend(), dirty.top() - slack,
                                        [](const Entry &entry, qreal y) { return entry.y + entry.height < y; });
    for (auto it = first; it != m_entries.cend() && it->y <= dirty.bottom() + slack; ++it) {
        const auto built = m_rows.constFind(it->identity);
        if (built == m_rows.cend())
            continue;
        const qsizetype index = it - m_entries.cbegin();
        QRectF frame = rowRectAt(index);
        frame.moveTop(drawnY(it->identity, *it));
        if (!frame.intersects(dirty))
            continue;
        std::array<std::optional<LiveCaptionRow::Range>, 2> selection;
        for (const LiveCaptionRow::Part part : {LiveCaptionRow::Part::primary, LiveCaptionRow::Part::secondary})
            selection[size_t(part)] =
                m_textPicker.rangeIn(2 * index + qsizetype(part), (*built)->text(part).size());
        painter.setOpacity(drawnOpacity(it->identity));
        (*built)->paint(painter, frame, selection);
    }
    painter.setOpacity(1);
}

TranscriptTextPicker::Rows LiveCaptionList::textRows()
{
    using Part = LiveCaptionRow::Part;
    const auto partOf = [](qsizetype line) { return line % 2 == 0 ? Part::primary : Part::secondary; };
    TranscriptTextPicker::Rows rows;
    rows.count = 2 * m_entries.size();
    rows.textRect = [this, partOf](qsizetype line) {
        const qsizetype index = line / 2;
        return builtRow(m_entries[index]).textRect(partOf(line), rowRectAt(index));
    };
    rows.frame = [this, partOf, textRect = rows.textRect](qsizetype line) {
        // A part that does not show stands as an empty line at the foot of the row.
        const QRectF text = textRect(line);
        if (!text.isEmpty())
            return text;
        const QRectF row = rowRectAt(line / 2);
        return QRectF(row.left(), row.bottom(), row.width(), 0);
    };
    rows.text = [this, partOf](qsizetype line) {
        const Entry &entry = m_entries[line / 2];
        return LiveCaptionRow(entry.segment, m_mode, entry.isVolatile).text(partOf(line));
    };
    rows.offsetAt = [this, partOf](qsizetype line, const QPointF &point) {
        const qsizetype index = line / 2;
        return builtRow(m_entries[index]).offsetAt(partOf(line), rowRectAt(index), point);
    };
    // Finds the entry by binary search, then one of its two lines: with the primary part ending at
    // 140 and the row at 165, y = 150 gives the secondary line. The time and the gap above a row
    // give its primary line, and a point below the last row gives the count.
    rows.firstEndingAtOrBelow = [this, frame = rows.frame](qreal y) {
        const auto it = std::lower_bound(m_entries.cbegin(), m_entries.cend(), y,
                                         [](const Entry &entry, qreal at) { return entry.y + entry.height < at; });
        if (it == m_entries.cend())
            return 2 * m_entries.size();
        const qsizetype line = 2 * (it - m_entries.cbegin());
        return frame(line).bottom() >= y ? line : line + 1;
    };
    return rows;
}

// Joins the selected pieces as they are shown, so a cut caption brings its ellipsis, and the time
// is left out. The entries may have become fewer since the selection was made, hence the test
// against their count.
QString LiveCaptionList::selectedText() const
{
    const auto span = m_textPicker.selection().lines();
    if (!span)
        return {};
    QStringList lines;
    for (qsizetype line = span->first; line <= span->second && line / 2 < m_entries.size(); ++line) {
        const Entry &entry = m_entries[line / 2];
        const QString text = LiveCaptionRow(entry.segment, m_mode, entry.isVolatile)
                                 .text(line % 2 == 0 ? LiveCaptionRow::Part::primary : LiveCaptionRow::Part::secondary);
        if (const auto range = m_textPicker.rangeIn(line, text.size()))
            lines << text.mid(range->first, range->second - range->first);
    }
    return lines.join(u'\n');
}

// Whether there was a selection is read first, because a press may clear it and the old marks must
// then be painted away.
void LiveCaptionList::pressAt(const QPointF &point)
{
    const bool had = !m_textPicker.selection().isEmpty();
    if (m_textPicker.press(textRows(), point) || had)
        m_content->update();
}

void LiveCaptionList::dragTo(const QPointF &point)
{
    if (!m_textPicker.isDragging())
        return;
    m_textPicker.drag(textRows(), point);
    m_content->update();
}

void LiveCaptionList::selectWordAt(const QPointF &point)
{
    // A double click takes the word under the pointer, as in any text.
    const TranscriptTextPicker::Rows rows = textRows();
    const qsizetype line = rows.firstEndingAtOrBelow(point.y());
    if (line >= rows.count || !rows.textRect(line).contains(point))
        return;
    const QString text = rows.text(line);
    const qsizetype at = rows.offsetAt(line, point);
    QTextBoundaryFinder words(QTextBoundaryFinder::Word, text);
    words.setPosition(at);
    // In "hello world" offset 8 gives 6 to 11, and offset 6, itself a boundary, gives the same.
    // The finder is set to `at` again below because looking back moved it. At the end of the text
    // there is no next boundary, the answer is -1 and nothing is selected.
    qsizetype from = words.isAtBoundary() ? at : words.toPreviousBoundary();
    words.setPosition(at);
    qsizetype to = words.toNextBoundary();
    if (from < 0 || to < 0)
        return;
    m_textPicker.select(line, from, to);
    m_content->update();
}

// True means the key was used. Copy counts as used even with nothing selected; a key the picker
// refuses is passed on by the canvas.
bool LiveCaptionList::selectionKey(QKeyEvent &event)
{
    if (event.matches(QKeySequence::Copy)) {
        copySelection();
        return true;
    }
    if (!m_textPicker.key(textRows(), event))
        return false;
    m_content->update();
    return true;
}

void LiveCaptionList::copySelection() const
{
    const QString text = selectedText();
    if (text.isEmpty())
        return;
    QGuiApplication::clipboard()->setText(text);
}

// The marker, one pixel high, must reach into the view: at offset 400 with a height of 600, a
// marker at 999 shows and one at 1000 does not. The follow is told on each call, while the signal
// goes out on a change.
void LiveCaptionList::updateBottomVisible()
{
    const qreal top = verticalScrollBar()->value();
    const bool visible = m_bottomY + 1 > top && m_bottomY < top + viewport()->height();
    m_follow->setBottomVisible(visible);
    if (std::exchange(m_bottomVisible, visible) != visible)
        Q_EMIT bottomVisibleChanged(visible);
}

// The jump button is offered when there are captions to return to and the list is not following.
// The pill goes by the feed's offline state alone, loaded or not.
void LiveCaptionList::updateOverlays()
{
    const bool loaded = m_feed && m_feed->loaded();
    const bool pill = m_pillShown;
    const bool jump = m_jumpShown;
    setShown(m_pill, m_pillShown, m_feed && m_feed->offline());
    setShown(m_jumpHolder, m_jumpShown, !following() && loaded && m_visibleCount > 0);
    // Their places change with the list's size (resizeEvent) and when they come.
    if (pill != m_pillShown || jump != m_jumpShown)
        placeOverlays();
}

// `flag` holds the state the overlay is heading for, so a repeated request during a fade does
// nothing.
void LiveCaptionList::setShown(QWidget *widget, bool &flag, bool shown)
{
    if (flag == shown)
        return;
    flag = shown;
    auto *effect = qobject_cast<QGraphicsOpacityEffect *>(widget->graphicsEffect());
    if (!effect) {
        effect = new QGraphicsOpacityEffect(widget);
        widget->setGraphicsEffect(effect);
    }
    // One animation per overlay, found again by its name, so a change of mind turns the same fade
    // round instead of running two against each other.
    auto *fade = widget->findChild<SpringAnimation *>(u"fade"_s, Qt::FindDirectChildrenOnly);
    if (!fade) {
        fade = new SpringAnimation(widget);
        fade->setObjectName(u"fade"_s);
        fade->setSpring(pressSpring());
        // The effect is looked up on each step and not captured, because a finished fade takes it
        // off the widget, which deletes it.
        connect(fade, &QVariantAnimation::valueChanged, widget, [widget](const QVariant &value) {
            if (auto *effect = qobject_cast<QGraphicsOpacityEffect *>(widget->graphicsEffect()))
                effect->setOpacity(value.toDouble());
        });
        // The effect stays only while the overlay fades: the jump button draws its own effect inside it, and Qt
        // cannot paint one effect inside another when the list under them is drawn again.
        connect(fade, &QAbstractAnimation::finished, widget, [widget] {
            auto *effect = qobject_cast<QGraphicsOpacityEffect *>(widget->graphicsEffect());
            if (!effect)
                return;
            if (effect->opacity() < 0.01)
                widget->hide();
            else if (effect->opacity() > 0.99)
                widget->setGraphicsEffect(nullptr);
        });
    }
    const qreal from = widget->isVisible() ? effect->opacity() : 0.0;
    if (shown) {
        widget->show();
        widget->raise();
    }
    fade->animate(from, shown ? 1.0 : 0.0);
}

// Both are centred in the list, not in the scrolled content: in a list of 400 by 600, a button of
// 120 by 32 stands at 140, 558.
void LiveCaptionList::placeOverlays()
{
    const QSize pill = m_pill->sizeHint();
    m_pill->setGeometry((width() - pill.width()) / 2, 6, pill.width(), 26);
    const QSize jump = m_jump->sizeHint();
    m_jumpHolder->setGeometry((width() - jump.width()) / 2, height() - 10 - jump.height(), jump.width(), jump.height());
}

int LiveCaptionList::maxScroll() const
{
    return std::max(0, m_content->height() - viewport()->height());
}

// The target is clamped to the content: a canvas of 1000 in a view of 600 scrolls to 400 at most,
// so 450 gives 400 and -20 gives 0.
void LiveCaptionList::scrollTo(qreal y, Motion motion)
{
    const int target = std::clamp(int(std::lround(y)), 0, maxScroll());
    // The canvas may just have been resized; with the old range the bar could cut the target
    // short.
    verticalScrollBar()->setRange(0, maxScroll());
    if (motion == Motion::none) {
        m_scroll->stop();
        verticalScrollBar()->setValue(target);
        return;
    }
    if (motion == Motion::spring)
        m_scroll->setSpring(pressSpring());
    else
        m_scroll->setTimingCurve(easeOutCurve(), Milliseconds(kEaseOutMilliseconds));
    m_scroll->animate(double(verticalScrollBar()->value()), double(target));
}

// Puts the live start at the fraction kLiveAnchor of the view's height. With motion, the flag asks
// the handler of the finished scroll to settle; without it the settling is done here, and clearing
// the flag cancels that of an earlier move.
void LiveCaptionList::scrollToLive(Motion motion)
{
    m_towardLive = motion != Motion::none;
    if (motion != Motion::none) {
        scrollTo(m_liveStartY - kLiveAnchor * viewport()->height(), motion);
        return;
    }
    // Rows built on the way are measured and may move the anchor: settle on its final place.
    for (int pass = 0; pass < 4; ++pass) {
        const qreal anchor = m_liveStartY;
        scrollTo(anchor - kLiveAnchor * viewport()->height(), Motion::none);
        // qFuzzyCompare() does not work against 0, hence the 1 added to both sides. An unchanged
        // anchor means that no row measured on the way moved it.
        if (qFuzzyCompare(anchor + 1, m_liveStartY + 1))
            break;
    }
}

// Builds the rows for the new offset, whoever moved it: the user, an animation or a changed range.
// While sync() or relayout() is laying out, this is left to their own materialize().
void LiveCaptionList::scrollContentsBy(int dx, int dy)
{
    QScrollArea::scrollContentsBy(dx, dy);
    if (m_syncing)
        return;
    m_syncing = true;
    materialize();
    updateBottomVisible();
    m_syncing = false;
}

void LiveCaptionList::resizeEvent(QResizeEvent *event)
{
    QScrollArea::resizeEvent(event);
    placeOverlays();
    const QSize size = viewport()->size();
    if (size == m_viewportSize)
        return;
    const bool widthChanged = size.width() != m_viewportSize.width();
    m_viewportSize = size;
    // Wrapping depends on the width, so a change of height alone keeps the measured heights; it
    // still needs a layout for the spacer and the anchor.
    if (widthChanged)
        m_heights.clear();
    relayout();
}

void LiveCaptionList::showEvent(QShowEvent *event)
{
    QScrollArea::showEvent(event);
    // A spontaneous show comes from the window system, as when a window is restored; the reader's
    // place is then kept.
    if (event->spontaneous())
        return;
    // The follow starts as if the bottom were in view, since what it knew before says nothing
    // about a list just shown; the last call puts in the real state.
    setFollowing(true);
    m_follow->setBottomVisible(true);
    m_bottomVisible = true;
    scrollToLive();
    updateBottomVisible();
}

} // namespace pelko
