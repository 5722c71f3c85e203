/*
 * Draws the small pieces of the practice page: a numbered note card, text with a rainbow band
 * sweeping over it, a wrapper that fades and lifts its content into place, and button sizing that
 * shrinks a label to fit. The band is repainted by a timeline that runs while its widget is shown,
 * and its place comes from the clock. The wrapper waits until it is both switched on and shown,
 * then lets a tween drive opacity and position together. Button sizing keeps its state in a child
 * object of the button that listens for resizes.
 */
#include "ui/review/practice_small_views.h"

#include "core/clock.h"
#include "ui/kit/animation_timeline.h"
#include "ui/kit/app_font.h"
#include "ui/kit/app_visibility.h"
#include "ui/kit/styled_button.h"
#include "ui/kit/text_label.h"
#include "ui/kit/theme_colors.h"
#include "ui/onboarding/rainbow_palette.h"
#include "ui/review/practice_marks.h"
#include "ui/review/practice_motion.h"
#include "ui/review/practice_style.h"

#include <QAbstractTextDocumentLayout>
#include <QEnterEvent>
#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>
#include <cmath>

namespace pelko {

namespace practice_small_views_detail {

// The text as a document at `width`, lines `lineSpacing` points apart beyond their natural height.
std::unique_ptr<QTextDocument> textDocument(const QString &text, qreal lineSpacing, qreal width)
{
    auto document = std::make_unique<QTextDocument>();
    document->setDocumentMargin(0);
    document->setDefaultFont(appFont(16.5, FontWeight::regular));
    document->setPlainText(text);
    // Block formats apply to text already present, so this has to follow setPlainText.
    if (lineSpacing > 0) {
        QTextCursor cursor(document.get());
        cursor.select(QTextCursor::Document);
        QTextBlockFormat format;
        format.setLineHeight(lineSpacing, QTextBlockFormat::LineDistanceHeight);
        cursor.mergeBlockFormat(format);
    }
    document->setTextWidth(width);
    return document;
}

} // namespace practice_small_views_detail

// The index counts from 0 and is what the hover signal carries, while the dot shows index + 1. The
// stretch under the dot keeps it beside the first line of a long note.
PracticeNoteCard::PracticeNoteCard(int index, const QString &note, QWidget *parent)
    : QWidget(parent), m_index(index), m_label(new TextLabel)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(10, 8, 12, 9);
    row->setSpacing(8);
    row->setAlignment(Qt::AlignTop);
    auto *dotColumn = new QVBoxLayout;
    dotColumn->setContentsMargins(0, 1, 0, 0);
    dotColumn->addWidget(new PracticeDot(index + 1));
    dotColumn->addStretch();
    row->addLayout(dotColumn);
    // A note comes from a model: plain text, never markup.
    m_label->setTextFormat(Qt::PlainText);
    m_label->setText(note);
    m_label->setExtraLineSpacing(2);
    m_label->setWordWrap(true);
    m_label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_label->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    applyAppFont(m_label, 12.5, FontWeight::medium);
    QPalette palette = m_label->palette();
    palette.setColor(QPalette::WindowText, practiceNoteText().color());
    m_label->setPalette(palette);
    row->addWidget(m_label, 1);
    setAttribute(Qt::WA_Hover);
}

int PracticeNoteCard::heightForWidth(int width) const
{
    return layout()->totalHeightForWidth(width);
}

void PracticeNoteCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 12, 12);
    painter.fillPath(shape, practiceNoteFill().color());
    QColor border = practiceAccent().color();
    border.setAlphaF(0.45f);
    painter.setPen(QPen(border, 1));
    painter.setBrush(Qt::NoBrush);
    // Moved in by half the pen width, so the 1-point stroke lies wholly inside the widget; the
    // radius shrinks by the same half to follow the fill's corner.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 11.5, 11.5);
}

void PracticeNoteCard::enterEvent(QEnterEvent *event)
{
    Q_EMIT hoverChanged(m_index, true);
    QWidget::enterEvent(event);
}

void PracticeNoteCard::leaveEvent(QEvent *event)
{
    Q_EMIT hoverChanged(m_index, false);
    QWidget::leaveEvent(event);
}

PracticeShimmer::PracticeShimmer(const QString &text, qreal lineSpacing, QWidget *parent)
    : PracticeShimmer(text, lineSpacing, AppVisibility::shared(), parent)
{
}

PracticeShimmer::PracticeShimmer(const QString &text, qreal lineSpacing, AppVisibility &visibility, QWidget *parent)
    : QWidget(parent)
    , m_text(text)
    , m_lineSpacing(lineSpacing)
    , m_timeline(new AnimationTimeline(kFramesPerSecond, visibility, this))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // Starts paused; showEvent sets it going. A frame merely asks for a repaint, and painting
    // reads the clock itself, so late frames make the band jump ahead rather than slow down.
    m_timeline->setPaused(true);
    connect(m_timeline, &AnimationTimeline::frame, this, [this] {
        ++m_frames;
        update();
    });
}

PracticeShimmer::~PracticeShimmer() = default;

void PracticeShimmer::setText(const QString &text)
{
    m_text = text;
    // New text can wrap to another number of lines, so the layout has to ask for the height again.
    updateGeometry();
    update();
}

bool PracticeShimmer::isRunning() const
{
    return m_timeline->isRunning();
}

// Runs from -1.9 to 1.9 over a cycle and is 0 halfway through. std::fmod keeps the sign of its
// input, so a negative time is shifted up by one cycle.
double PracticeShimmer::bandPosition(double seconds)
{
    double phase = std::fmod(seconds, kCycleSeconds);
    if (phase < 0)
        phase += kCycleSeconds;
    return phase / kCycleSeconds * 3.8 - 1.9;
}

// Position -1 is the left edge and 1 the right, and the band reaches 0.8 to either side. At 0 it
// covers 0.1 to 0.9 of the width; at -1.9 it ends at -0.05 and at 1.9 it starts at 1.05, so the
// jump back to the start happens out of sight. Pad spread fills the rest with the dim colour.
QLinearGradient PracticeShimmer::gradient(double position, qreal width, const QColor &primary)
{
    QLinearGradient gradient(QPointF((position - 0.8 + 1) / 2 * width, 0), QPointF((position + 0.8 + 1) / 2 * width, 0));
    QColor dim = primary;
    dim.setAlphaF(float(primary.alphaF() * 0.38));
    gradient.setColorAt(0, dim);
    const auto &palette = rainbowPalette();
    const int n = int(palette.size());
    // The colours sit evenly between 0.12 and 0.88, leaving room at both ends to blend into the
    // dim colour. The max avoids dividing by 0 when the palette has one colour.
    for (int i = 0; i < n; ++i)
        gradient.setColorAt(0.12 + 0.76 * double(i) / double(std::max(n - 1, 1)), palette[size_t(i)]);
    gradient.setColorAt(1, dim);
    gradient.setSpread(QGradient::PadSpread);
    return gradient;
}

int PracticeShimmer::heightForWidth(int width) const
{
    // Uses the same document builder as paintEvent, so measured and drawn lines agree; rounding up
    // keeps the last line from being cut.
    return int(std::ceil(practice_small_views_detail::textDocument(m_text, m_lineSpacing, width)->size().height()));
}

void PracticeShimmer::paintEvent(QPaintEvent *)
{
    // The document draws its text in one colour, so the band is laid over the drawn glyphs: text first, then the
    // gradient kept only where the text is.
    const qreal ratio = devicePixelRatioF();
    // Sized in device pixels to stay sharp: at ratio 2, 100 by 40 points become 200 by 80 pixels,
    // while the painter still works in points.
    QImage glyphs((QSizeF(size()) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    glyphs.setDevicePixelRatio(ratio);
    glyphs.fill(Qt::transparent);
    {
        QPainter painter(&glyphs);
        painter.setRenderHint(QPainter::Antialiasing);
        auto document = practice_small_views_detail::textDocument(m_text, m_lineSpacing, width());
        QAbstractTextDocumentLayout::PaintContext context;
        context.palette = palette();
        // Any opaque colour would do, since SourceIn below keeps just the coverage of the glyphs
        // and takes its colour from the gradient.
        context.palette.setColor(QPalette::Text, Qt::black);
        document->documentLayout()->draw(&painter, context);
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        const double seconds = Clock::shared().now().timeIntervalSinceReferenceDate();
        painter.fillRect(QRectF(rect()), gradient(bandPosition(seconds), width(), primaryTextColor().color()));
    }
    QPainter painter(this);
    painter.drawImage(QPointF(0, 0), glyphs);
}

void PracticeShimmer::showEvent(QShowEvent *event)
{
    m_timeline->setPaused(false);
    QWidget::showEvent(event);
}

void PracticeShimmer::hideEvent(QHideEvent *event)
{
    m_timeline->setPaused(true);
    QWidget::hideEvent(event);
}

PracticeReveal::PracticeReveal(QWidget *content, int index, bool reduce, QWidget *parent)
    : QWidget(parent), m_content(content), m_index(index), m_reduce(reduce), m_tween(new PracticeTween(0, this))
{
    m_content->setParent(this);
    connect(m_tween, &PracticeTween::valueChanged, this, [this] { place(); });
    setSizePolicy(m_content->sizePolicy());
    // Applies progress 0 at once, so the content is transparent before the first tween step.
    place();
}

PracticeReveal::~PracticeReveal() = default;

void PracticeReveal::setOn(bool on)
{
    m_on = on;
    sync();
}

qreal PracticeReveal::progress() const
{
    return m_tween->value();
}

qreal PracticeReveal::contentOpacity() const
{
    // The spring can run slightly past 1. Opacity is cut off there, but contentOffset is not, so
    // the content may rise a little above its resting place and come back.
    return std::clamp(m_tween->value(), 0.0, 1.0);
}

qreal PracticeReveal::contentOffset() const
{
    return m_reduce ? 0 : kRise * (1 - m_tween->value());
}

// Acts on a change of the combined state, so repeating setOn(true) does not restart the move. A
// reversal starts from the value reached so far. Just the spring's way in waits for the delay of
// its index; the way out starts immediately.
void PracticeReveal::sync()
{
    const bool visible = m_on && m_shown;
    if (visible == m_visible)
        return;
    m_visible = visible;
    if (m_reduce)
        m_tween->animate(visible ? 1 : 0, PracticeCurve::easeOut(0.2));
    else
        m_tween->animate(visible ? 1 : 0, PracticeCurve::spring(0.52, 0.84), {}, visible ? delay(m_index) : 0);
}

void PracticeReveal::place()
{
    setPracticeOpacity(m_content, contentOpacity());
    const int height = m_content->hasHeightForWidth() ? m_content->heightForWidth(width())
                                                      : m_content->sizeHint().height();
    // Runs on tween steps and on resizes. The content gets at least the wrapper's height, and more
    // if it needs it at this width.
    m_content->setGeometry(0, int(std::lround(contentOffset())), width(), std::max(height, this->height()));
}

bool PracticeReveal::hasHeightForWidth() const
{
    return m_content->hasHeightForWidth();
}

int PracticeReveal::heightForWidth(int width) const
{
    return m_content->heightForWidth(width);
}

// The size answers ignore the progress, so content still transparent already holds its full place
// and its neighbours do not move during the reveal.
QSize PracticeReveal::sizeHint() const
{
    return m_content->sizeHint();
}

QSize PracticeReveal::minimumSizeHint() const
{
    return m_content->minimumSizeHint();
}

void PracticeReveal::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // m_shown stays set after the first show, so hiding and showing again does not replay the
    // reveal.
    if (!m_shown) {
        m_shown = true;
        sync();
    }
}

void PracticeReveal::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    place();
}

void setPracticeOpacity(QWidget *widget, qreal opacity)
{
    auto *effect = qobject_cast<QGraphicsOpacityEffect *>(widget->graphicsEffect());
    // At full opacity the effect is removed, which also deletes it, and the widget paints directly
    // again. An effect of another kind is left alone here, but an opacity below 1 replaces it.
    if (opacity >= 1) {
        if (effect)
            widget->setGraphicsEffect(nullptr);
        return;
    }
    if (!effect) {
        effect = new QGraphicsOpacityEffect(widget);
        widget->setGraphicsEffect(effect);
    }
    effect->setOpacity(opacity);
}

namespace practice_small_views_detail {

void LabelFitter::fit(QWidget *button)
{
    auto *styled = qobject_cast<StyledButton *>(button);
    if (!styled)
        return;
    const qreal available = styled->width() - 2 * styled->buttonStyle().horizontalPadding();
    styled->setLabelScale(PracticeButtonWidth{true, 0}.scale(styled->naturalLabelSize().width(), available));
}

bool LabelFitter::eventFilter(QObject *watched, QEvent *event)
{
    // The button already has its new width when this event arrives, and the event is then passed
    // on to the button.
    if (event->type() == QEvent::Resize)
        fit(static_cast<QWidget *>(watched));
    return QObject::eventFilter(watched, event);
}

} // namespace practice_small_views_detail

void PracticeButtonWidth::apply(QWidget *button) const
{
    using practice_small_views_detail::LabelFitter;
    // Looked up first so that repeated calls keep a single fitter on the button, which owns it.
    auto *fitter = button->findChild<LabelFitter *>(QString(), Qt::FindDirectChildrenOnly);
    if (full) {
        button->setMinimumWidth(0);
        button->setSizePolicy(QSizePolicy::Expanding, button->sizePolicy().verticalPolicy());
        if (!fitter) {
            fitter = new LabelFitter(button);
            button->installEventFilter(fitter);
        }
        LabelFitter::fit(button);
    } else {
        // Deleting the fitter also ends its event filter; otherwise the next resize would scale
        // the label again.
        delete fitter;
        if (auto *styled = qobject_cast<StyledButton *>(button))
            styled->setLabelScale(1);
        // A min of 88.2 with a hint of 80 gives 89; a hint of 104 gives 104.
        button->setMinimumWidth(std::max(int(std::ceil(min)), button->sizeHint().width()));
    }
}

qreal PracticeButtonWidth::scale(qreal natural, qreal available) const
{
    // Never enlarges, and returns before a division by 0. A label of 125 in a space of 100 gets
    // 0.8, unless kMinimumScale is higher; at that floor the label can still be wider than its
    // space.
    if (!full || natural <= 0 || natural <= available)
        return 1;
    return std::max(kMinimumScale, available / natural);
}

} // namespace pelko
