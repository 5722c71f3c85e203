/*
 * Small live widgets that the tutorial's nodes embed through `makeView`, plus helpers that build
 * the tap hint node. Motion is driven by the shared Clock: the tap dot derives its look from the
 * time since its creation, the typing line schedules one character after another, and the loader
 * ends after a set time. The reduced-motion setting is read once, when a widget is made, so a
 * later change affects only widgets created afterwards. The reply and the loader wrap other views
 * and pass on state and size.
 */
#include "ui/onboarding/tutorial_primitives.h"

#include "core/grapheme_text.h"
#include "platform/reduce_motion.h"
#include "ui/chat/ai_reply_view.h"
#include "ui/chat/selectable_answer_text.h"
#include "ui/kit/appearance.h"
#include "ui/kit/shape_paths.h"
#include "ui/kit/spring.h"
#include "ui/kit/theme_colors.h"
#include "ui/onboarding/pelko_loader.h"
#include "ui/onboarding/rainbow_palette.h"
#include "ui/onboarding/tutorial_node.h"

#include <QConicalGradient>
#include <QFontMetricsF>
#include <QPainter>
#include <QResizeEvent>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace pelko {

namespace tutorial_primitives_detail {

// Progress 0...1 of a curve that starts at `start` and lasts `length` seconds.
qreal eased(const QEasingCurve &curve, double elapsed, double start, double length)
{
    // Clamping holds the curve at its start value before `start` and at its end value afterwards.
    // `length` must be greater than 0, as it is the divisor.
    return curve.valueForProgress(std::clamp((elapsed - start) / length, 0.0, 1.0));
}

} // namespace tutorial_primitives_detail

// MARK: tap dot

TutorialTapDot::TutorialTapDot(double delay, QWidget *parent)
    : QWidget(parent)
    , m_delay(delay)
    , m_reduceMotion(ReduceMotion::shared().isOn())
    , m_start(Clock::shared().monotonicNow())
{
    // The dot lies on top of the element to be tapped, so clicks have to pass through it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
    // No timer is started here; lookAt() gives the full-size, opaque dot straight away and the
    // press is never played.
    if (m_reduceMotion) {
        m_shown = true;
        return;
    }
    Clock &clock = Clock::shared();
    // The second timer is started from inside the first, so the press is timed from the showing.
    // These flags do not steer the drawing, which works from elapsed().
    m_next = clock.callAfter(Milliseconds(qRound64(delay * 1000)), this, [this] {
        m_shown = true;
        m_next = Clock::shared().callAfter(Milliseconds(qRound64(kPressAfter * 1000)), this, [this] {
            m_pressed = true;
            m_next.reset();
        });
    });
    // Frames only while something moves: from the start of the showing to the end of the press.
    const double end = delay + kPressAfter + kPressSeconds;
    // update() comes before the check, so the tick that stops the timer still asks for a paint in
    // the final state.
    m_frames = clock.repeat(Milliseconds(16), this, [this, end] {
        update();
        if (elapsed() > end)
            m_frames->stop();
    });
}

TutorialTapDot::~TutorialTapDot() = default;

double TutorialTapDot::elapsed() const
{
    return (Clock::shared().monotonicNow() - m_start).count() / 1000.0;
}

TutorialTapDot::Look TutorialTapDot::lookAt(double elapsed, double delay, bool reduceMotion)
{
    if (reduceMotion)
        return Look{1.0, 1.0};
    const qreal show = tutorial_primitives_detail::eased(easeOutCurve(), elapsed, delay, kShowSeconds);
    const qreal press = tutorial_primitives_detail::eased(easeInOutCurve(), elapsed, delay + kPressAfter, kPressSeconds);
    // Each term adds its own share of the change: with both curves at 0 the scale is kHiddenScale,
    // with `show` at 1 it is 1, and with both at 1 it is kPressedScale. Halfway through the
    // showing curve it is midway between kHiddenScale and 1.
    const qreal scale = kHiddenScale + (1.0 - kHiddenScale) * show + (kPressedScale - 1.0) * press;
    return Look{scale, show};
}

TutorialTapDot::Look TutorialTapDot::look() const
{
    return lookAt(elapsed(), m_delay, m_reduceMotion);
}

void TutorialTapDot::paintEvent(QPaintEvent *)
{
    const Look now = look();
    if (now.opacity <= 0)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(now.opacity);
    const QPointF centre = QRectF(rect()).center();
    // Scaled about the centre of whatever frame it is given; a frame of 38 cuts the dot while it is larger.
    const qreal radius = kSize / 2 * now.scale;
    const QColor primary = primaryTextColor().resolved(Appearance::currentColorScheme());
    QColor fill = primary;
    fill.setAlphaF(0.14);
    QColor line = primary;
    line.setAlphaF(0.22);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawEllipse(centre, radius, radius);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(line, 1));
    // Half of the 1-point pen falls outside the path, so the smaller radius makes the outline end
    // exactly where the fill does.
    painter.drawEllipse(centre, radius - 0.5, radius - 0.5);
}

// Returns a node centred on `over`, or nothing when `show` is false. The dot's delay runs from the
// moment the stage makes the view, not from this call.
std::optional<TutorialNode> tutorialTapHint(bool show, const QString &id, const QRectF &over, qreal z)
{
    if (!show)
        return std::nullopt;
    TutorialNode node;
    node.id = id;
    // Room for the dot's larger size before it shows.
    const qreal side = TutorialTapDot::kSize * TutorialTapDot::kHiddenScale;
    node.frame = QRectF(over.center() - QPointF(side / 2, side / 2), QSizeF(side, side));
    node.z = z;
    node.insertion = TutorialNode::Transition::opacity;
    node.removal = TutorialNode::Transition::opacity;
    node.makeView = [] { return new TutorialTapDot(kTutorialTapHintDelay); };
    return node;
}

// Appends the hint but not `element`: the caller appends that afterwards, so the copy in the list
// carries the target flag.
void tutorialMarkTarget(TutorialNodes &nodes, TutorialNode &element, qreal z)
{
    element.target = true;
    nodes.append(*tutorialTapHint(true, element.id + u".hint"_s, element.frame, z));
}

// MARK: typing

TutorialTyping::TutorialTyping(const QString &text, const QString &placeholder, bool active, QWidget *parent)
    : QWidget(parent)
    , m_text(text)
    , m_placeholder(placeholder)
    , m_active(active)
    , m_reduceMotion(ReduceMotion::shared().isOn())
{
    setAttribute(Qt::WA_TranslucentBackground);
    restart();
}

TutorialTyping::~TutorialTyping() = default;

// Does nothing when the state is unchanged, so a repeated call does not start the typing over.
void TutorialTyping::setActive(bool active)
{
    if (m_active == active)
        return;
    m_active = active;
    restart();
}

void TutorialTyping::setText(const QString &text)
{
    m_text = text;
    update();
}

Milliseconds TutorialTyping::interval(qsizetype count)
{
    const double n = double(std::max<qsizetype>(count, 1));
    // 60 ms per character for short texts, and about one second in total for longer ones: 10
    // characters take 60 ms each, 20 take 50 ms, 50 take 20 ms. An empty text counts as 1, which
    // avoids a division by zero.
    return Milliseconds(qRound64(std::min(1.0 / n, 0.06) * 1000));
}

// Drops the pending step before setting the count back, otherwise an old timer would go on typing
// into the new run.
void TutorialTyping::restart()
{
    m_next.reset();
    m_typed = 0;
    if (m_active && !m_reduceMotion)
        typeNext();
    update();
}

// Shows one more character and schedules itself until the count is reached; the first appears
// without a wait. Counting graphemes rather than QChars keeps an emoji or a combined letter from
// being shown half finished.
void TutorialTyping::typeNext()
{
    m_next.reset();
    const qsizetype count = graphemeCount(m_text);
    if (m_typed >= count)
        return;
    ++m_typed;
    update();
    m_next = Clock::shared().callAfter(interval(count), this, [this] { typeNext(); });
}

// The placeholder wins while inactive, even with motion reduced; only an active line shows the
// text, whole or as far as typed.
QString TutorialTyping::displayedText() const
{
    if (!m_active)
        return m_placeholder;
    if (m_reduceMotion)
        return m_text;
    return graphemePrefix(m_text, m_typed);
}

QSize TutorialTyping::sizeHint() const
{
    return QSize(200, int(QFontMetricsF(appFont(kFontSize, FontWeight::regular)).height()) + 2);
}

void TutorialTyping::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const ColorScheme scheme = Appearance::currentColorScheme();
    const QString shown = displayedText();
    const qreal width = this->width();
    // Shrinks to fit, down to 70 % of the size; past that the end is cut.
    qreal size = kFontSize;
    // Fitted to what is shown so far, so the font starts shrinking only when the typed part
    // outgrows the width. In 200 points, text 250 wide is drawn at 80 %.
    QFont font = makeAppFont(scheme == ColorScheme::dark, size, FontWeight::regular);
    const qreal natural = QFontMetricsF(font).horizontalAdvance(shown);
    if (natural > width && natural > 0) {
        size = std::max(kFontSize * kMinimumScale, kFontSize * width / natural);
        font = makeAppFont(scheme == ColorScheme::dark, size, FontWeight::regular);
    }
    painter.setFont(font);
    painter.setPen((m_active ? primaryTextColor() : secondaryTextColor()).resolved(scheme));
    const QString fitted = QFontMetricsF(font).elidedText(shown, Qt::ElideRight, width);
    painter.drawText(QRectF(rect()), int(Qt::AlignLeading | Qt::AlignVCenter) | Qt::TextSingleLine, fitted);
}

// MARK: reply

TutorialReply::TutorialReply(const QString &text, bool answering, QWidget *parent)
    : QWidget(parent)
    , m_text(text)
    , m_answering(answering)
{
    setAttribute(Qt::WA_TranslucentBackground);
    AIReplyView::Content content;
    content.render = [](const QString &reply) { return StyledText(reply); };
    // The same 16 and 5 go to the full answer's render() below; changing one pair alone would make
    // the two forms of the answer differ.
    content.typing = {16, 5};
    // The callback reads `m_text` through `this`, which holds because the reply view is a child of
    // this widget and goes with it.
    content.full = [this]() -> QWidget * {
        auto *full = new SelectableAnswerText;
        full->render(StyledText(m_text), 16, 5, {});
        return full;
    };
    m_view = new AIReplyView(answering ? AIReplyStage::done(text) : AIReplyStage::waiting(), AIReplyStyle::bubble(),
                             std::move(content), this);
    m_view->setReduceMotion(ReduceMotion::shared().isOn());
}

void TutorialReply::setAnswering(bool answering)
{
    // The home page calls this with every beat through `updateView`; without the check each beat
    // would set the stage again.
    if (m_answering == answering)
        return;
    m_answering = answering;
    m_view->setStage(answering ? AIReplyStage::done(m_text) : AIReplyStage::waiting());
}

QSize TutorialReply::sizeHint() const
{
    return m_view->sizeHint();
}

void TutorialReply::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The view gets the height its text needs, even beyond this widget: in a frame of 60, an
    // answer needing 80 is laid out at 80 and its last 20 points are cut off, not squeezed.
    m_view->setGeometry(0, 0, width(), std::max(m_view->heightForWidth(width()), height()));
}

// MARK: loader

TutorialLoader::TutorialLoader(qreal size, QWidget *parent)
    : QWidget(parent)
    , m_loader(new PelkoLoader(size, this))
{
    setAttribute(Qt::WA_TranslucentBackground);
    m_loader->setSuccess(true);
    m_loader->setReduceMotion(ReduceMotion::shared().isOn());
    // The run is timed from construction and ends on its own; finished() turns true only through
    // this call.
    m_finish = Clock::shared().callAfter(kRunTime, this, [this] {
        m_loader->setFinished(true);
        m_finish.reset();
    });
}

TutorialLoader::~TutorialLoader() = default;

bool TutorialLoader::finished() const
{
    return m_loader->finished();
}

void TutorialLoader::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_loader->setGeometry(rect());
}

// MARK: AI ring

TutorialAIRing::TutorialAIRing(std::optional<qreal> cornerRadius, qreal lineWidth, QWidget *parent)
    : QWidget(parent)
    , m_cornerRadius(cornerRadius)
    , m_lineWidth(lineWidth)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
}

void TutorialAIRing::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal half = m_lineWidth / 2;
    // The pen is centred on its path, so moving in by half its width keeps the stroke inside the
    // widget. A width of 2 and a corner radius of 22 give a path inset by 1 with radius 21, whose
    // outer edge follows 22 again.
    const QRectF frame = QRectF(rect()).adjusted(half, half, -half, -half);
    QConicalGradient gradient(QRectF(rect()).center(), 0);
    const auto &colors = aiSweepColors();
    // Spreads the colours evenly around the circle; five would sit at 0, 0.25, 0.5, 0.75 and 1.
    // Positions 0 and 1 meet at the same angle, so the first and last colour must match for the
    // ring to close without a seam.
    for (size_t i = 0; i < colors.size(); ++i)
        gradient.setColorAt(qreal(i) / qreal(colors.size() - 1), colors[i]);
    // Without a corner radius the ring is a capsule, rounded by half the height of the inset
    // frame.
    const qreal radius = m_cornerRadius ? std::max<qreal>(0, *m_cornerRadius - half) : frame.height() / 2;
    painter.strokePath(continuousRoundedRect(frame, radius), QPen(QBrush(gradient), m_lineWidth));
}

} // namespace pelko
