/*
 * Reveals a reply step by step in a bubble whose size, fill and text offset move on springs.
 * setStage() takes in new text, a clock-driven loop raises m_shown through revealStep(), and
 * phase() works out from the stage and the counters which child belongs on view. refresh() shows
 * that child, measures it with layoutFor() and sends the box towards the new size; each animation
 * frame then places the children again. The loop runs only while the view is shown. Some time
 * after the reveal ends the view counts as settled, and size changes then apply at once.
 */
#include "ui/chat/ai_reply_view.h"
#include "platform/reduce_motion.h"

#include "ui/chat/ai_reveal_text.h"
#include "ui/chat/ai_thinking_dots.h"
#include "ui/chat/selectable_answer_text.h"
#include "ui/kit/appearance.h"
#include "ui/kit/shape_paths.h"
#include "ui/kit/spring.h"
#include "ui/kit/theme_colors.h"

#include <QEvent>
#include <QHideEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTextCursor>
#include <QTextDocument>
#include <cmath>

namespace pelko {

namespace ai_reply_view_detail {

const Spring &revealSpring()
{
    static const Spring spring = Spring::fromResponse(0.26, 0.95);
    return spring;
}

// The width is rounded down so that text is not measured wider than it will be drawn. A missing
// view counts as 0 high, and a negative answer falls back to the size hint.
int heightFor(const QWidget *view, qreal width)
{
    if (!view)
        return 0;
    if (view->hasHeightForWidth()) {
        const int height = view->heightForWidth(int(std::floor(width)));
        if (height >= 0)
            return height;
    }
    return view->sizeHint().height();
}

// The partly revealed text: laid out with its hidden look-ahead, so lines break where they will stay.
class RevealedText : public QWidget
{
public:
    explicit RevealedText(QWidget *parent) : QWidget(parent) { m_document.setDocumentMargin(0); }

    // `marks` holds the offset of each character boundary, beginning with 0, so n characters have
    // n + 1 marks. Characters before `shown` are visible; those from there up to `end` are laid
    // out but transparent.
    void setText(const StyledText &styled, const QString &whole, const QList<qsizetype> &marks, qsizetype shown,
                 qsizetype end, const AIReplyView::TypingLook &look)
    {
        const bool dark = Appearance::currentColorScheme() == ColorScheme::dark;
        const qsizetype total = marks.size() - 1;
        const qsizetype a = std::min(shown, total);
        m_document.clear();
        const StyledText cut
            = a >= total ? styled : AIRevealText::firstUnits(styled, marks.value(end, whole.size()));
        SelectableAnswerText::buildDisplayText(m_document, cut, dark ? look.size - 1 : look.size, look.lineSpacing,
                                               dark);
        if (a < total) {
            QTextCursor cursor(&m_document);
            QTextCharFormat hidden;
            hidden.setForeground(Qt::transparent);
            // The marks serve as document positions, so the display text has to keep the character
            // positions of the plain text.
            cursor.setPosition(int(marks.at(a)));
            cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
            cursor.mergeCharFormat(hidden);
            const QColor primary = primaryTextColor().resolved(dark ? ColorScheme::dark : ColorScheme::light);
            // The newest characters fade in: the last one shown gets 22 % of the text colour's
            // alpha, the one before it 35 %, and so on up to 87 % for the sixth. With fewer than
            // six shown, the loop ends at the first character.
            for (qsizetype k = 0; k < std::min<qsizetype>(a, 6); ++k) {
                QColor faded = primary;
                faded.setAlphaF(primary.alphaF() * (0.22 + 0.13 * qreal(k)));
                QTextCharFormat edge;
                edge.setForeground(faded);
                cursor.setPosition(int(marks.at(a - 1 - k)));
                cursor.setPosition(int(marks.at(a - k)), QTextCursor::KeepAnchor);
                cursor.mergeCharFormat(edge);
            }
        }
        setAccessibleName(whole);
        updateGeometry();
        update();
    }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override
    {
        m_document.setTextWidth(width);
        return int(std::ceil(m_document.size().height()));
    }
    QSize sizeHint() const override { return {width(), heightForWidth(width())}; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        // heightForWidth() lays out this same document and may have left it at another width.
        m_document.setTextWidth(width());
        m_document.drawContents(&painter);
    }

private:
    // Mutable because measuring, a const operation for the widget, has to lay the document out.
    mutable QTextDocument m_document;
};

} // namespace ai_reply_view_detail

AIReplyView::AIReplyView(const AIReplyStage &stage, const AIReplyStyle &style, Content content, QWidget *parent)
    : QWidget(parent)
    , m_stage(stage)
    , m_target(stage)
    , m_style(style)
    , m_content(std::move(content))
    , m_boxAnimation(new SpringAnimation(this))
    , m_nudgeAnimation(new SpringAnimation(this))
    , m_fillAnimation(new SpringAnimation(this))
{
    using namespace ai_reply_view_detail;
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Without this flag a parent layout would not ask heightForWidth(), and the row would not
    // follow the wrapped text.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    for (SpringAnimation *animation : {m_boxAnimation, m_nudgeAnimation, m_fillAnimation})
        animation->setSpring(revealSpring());
    // Each frame changes the height this view reports, so the layout above has to hear of it, and
    // the caller's onGrow can react, until the view has settled.
    connect(m_boxAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_box = value.toSizeF();
        applyGeometry();
        updateGeometry();
        if (!m_settled && m_content.onGrow)
            m_content.onGrow();
    });
    connect(m_nudgeAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_nudge = value.toReal();
        applyGeometry();
    });
    connect(m_fillAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_fillMix = value.toReal();
        update();
    });
    connect(&Appearance::shared(), &Appearance::colorsChanged, this, &AIReplyView::refresh);
    // Set directly, so a view created with a finished or failed reply does not begin by fading out
    // of the dots.
    m_fillMix = phase() == Phase::dots ? 0 : 1;
    refresh();
    ReduceMotion::follow(this, [this](bool on) { setReduceMotion(on); });
}

AIReplyView::~AIReplyView() = default;

// The stage alone does not decide. A done reply with 40 of 100 characters shown is still typing
// while the view is live; the same reply in a view that is not live is full at once. A streamed
// text counts as dots until its first character shows.
AIReplyView::Phase AIReplyView::phase() const
{
    switch (m_stage.kind()) {
    case AIReplyStage::Kind::waiting:
        return Phase::dots;
    case AIReplyStage::Kind::streaming:
        return m_shown > 0 ? Phase::typing : Phase::dots;
    case AIReplyStage::Kind::done: {
        // Until the text is taken in there is no limit to reach.
        const bool belowLimit = m_stage.text() != m_source || m_shown < m_total;
        if (m_live && belowLimit)
            return m_shown > 0 ? Phase::typing : Phase::dots;
        return Phase::full;
    }
    case AIReplyStage::Kind::failed:
        return Phase::failure;
    }
    return Phase::full;
}

qsizetype AIReplyView::stepSize(qsizetype total, qsizetype shown, int ticks, bool done)
{
    // A streamed text eases out more slowly: more of it may still come.
    return AIRevealText::stepSize(total, shown, ticks, done ? 10 : 14);
}

// How many hidden characters are laid out past the visible ones: six steps' worth, but at least
// 10. A step of 1 gives 6, raised to 10; a step of 2 gives 12.
qsizetype AIReplyView::lookAhead(qsizetype total, qsizetype shown, int ticks, bool done)
{
    const qsizetype ahead = stepSize(total, shown, ticks, done) * 6;
    return ahead < 11 ? 10 : ahead;
}

QString AIReplyView::visibleText() const
{
    const Phase current = phase();
    // A done reply that appeared without a reveal was not taken in, so m_plain does not belong to
    // it and the result is empty although the text is on screen.
    if (current == Phase::full)
        return m_stage.isDone() && m_stage.text() == m_source ? m_plain : QString();
    if (current != Phase::typing)
        return {};
    return m_plain.left(m_marks.value(std::min(m_shown, m_total), m_plain.size()));
}

void AIReplyView::setStage(const AIReplyStage &stage)
{
    if (stage == m_stage)
        return;
    const bool wasWaiting = m_stage.isWaiting();
    m_stage = stage;
    // This has to precede ingestText(), which does nothing unless the view is live and whose
    // results beginReveal() would clear.
    if (stage.isWaiting() && !wasWaiting)
        beginReveal();
    m_target = stage;
    ingestText();
    refresh();
}

void AIReplyView::beginReveal()
{
    m_nudgeAnimation->stop();
    m_settled = false;
    m_shown = 0;
    m_ticks = 0;
    m_source.clear();
    m_styled = StyledText();
    m_plain.clear();
    // One boundary describes the empty text, which keeps the mark count at m_total + 1.
    m_marks = {0};
    m_total = 0;
    m_nudge = 1;
    // Going live comes last, so the loop it starts finds the counters reset. If the view was live
    // already, the running loop simply goes on with them.
    setLive(true);
}

void AIReplyView::ingestText()
{
    if (!m_live || !m_stage.hasReplyText() || m_stage.text() == m_source)
        return;
    const QString previous = m_plain;
    m_source = m_stage.text();
    m_styled = m_content.render ? m_content.render(m_stage.text()) : StyledText(m_stage.text());
    m_plain = m_styled.plainText();
    m_marks = AIRevealText::characterMarks(m_plain);
    m_total = m_marks.size() - 1;
    if (m_shown > 0) {
        // An unchanged beginning stays on screen; the reveal resumes where the texts part.
        const QList<qsizetype> before = AIRevealText::characterMarks(previous);
        // Compares whole characters, not code units, so the reveal resumes at a mark. With "Hello"
        // shown and a new text "Help me", the count stops at 3 and the reveal goes on after "Hel".
        qsizetype same = 0;
        while (same < m_shown && same + 1 < before.size() && same < m_total
               && QStringView(previous).mid(before.at(same), before.at(same + 1) - before.at(same))
                      == QStringView(m_plain).mid(m_marks.at(same), m_marks.at(same + 1) - m_marks.at(same)))
            ++same;
        m_shown = same;
    }
}

void AIReplyView::revealStep()
{
    if (m_target.isWaiting())
        return;
    if (m_target.isFailed()) {
        // A failure has nothing to reveal; leaving the live state also starts the settle delay.
        setLive(false);
        return;
    }
    // The counters describe m_source, so they may not advance for a text that has not been taken
    // in.
    if (m_target.text() != m_source)
        return;
    if (m_reduceMotion)
        m_shown = m_total;
    // Tested before the counter grows below, so in an animated reveal the text leaves the dots'
    // inset one step after its first characters appear.
    if (m_shown > 0 && m_nudge > 0)
        setNudge(0, !m_reduceMotion);
    if (m_shown < m_total) {
        m_shown = std::min(m_shown + stepSize(m_total, m_shown, m_ticks, m_target.isDone()), m_total);
        ++m_ticks;
    } else if (m_target.isDone()) {
        // Reached one step after the last character. A streamed reply stays live here, since more
        // text may follow.
        setLive(false);
    }
}

void AIReplyView::setNudge(qreal nudge, bool animated)
{
    m_nudgeAnimation->stop();
    if (!animated) {
        m_nudge = nudge;
        return;
    }
    m_nudgeAnimation->animate(m_nudge, nudge);
}

void AIReplyView::setLive(bool live)
{
    // Restarting for an unchanged flag would throw away the pending tick or settle delay.
    if (live == m_live)
        return;
    m_live = live;
    restartLoop();
}

void AIReplyView::stopLoop()
{
    m_loop.reset();
}

// m_loop holds one pending call at most: the next tick while live, or the settle delay afterwards.
// Off screen nothing is scheduled, and showEvent() calls this again.
void AIReplyView::restartLoop()
{
    stopLoop();
    if (!m_onScreen)
        return;
    if (m_live) {
        m_loop = Clock::shared().callAfter(Milliseconds(0), this, [this] { tick(); });
    } else if (!m_settled) {
        m_loop = Clock::shared().callAfter(kSettleDelay, this, [this] {
            if (m_live)
                return;
            m_settled = true;
            refresh();
        });
    }
}

void AIReplyView::tick()
{
    if (!m_live)
        return;
    revealStep();
    // If revealStep() ended the live state, m_loop already holds the settle delay, which another
    // tick would replace.
    if (m_live)
        m_loop = Clock::shared().callAfter(kTick, this, [this] { tick(); });
    refresh();
}

void AIReplyView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The view still counts as on screen after a spontaneous hide, so restoring a minimised window
    // does not restart anything.
    if (m_onScreen)
        return;
    m_onScreen = true;
    m_target = m_stage;
    // A view hidden in mid-reveal is still live and skips both branches, so it resumes from its
    // old counters.
    if (m_stage.isWaiting() && !m_live) {
        beginReveal();
    } else if (m_stage.isStreaming() && !m_live) {
        // Coming on screen in the middle of a streamed reply: what has come shows at once.
        beginReveal();
        ingestText();
        m_shown = m_total;
        m_nudge = 0;
    }
    restartLoop();
    refresh();
}

void AIReplyView::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // Spontaneous hides come from the window system, such as minimising; the reveal runs on
    // through them.
    if (event->spontaneous())
        return;
    m_onScreen = false;
    stopLoop();
}

// The views for dots and typing are made on first use. The other two come from the caller and may
// be null, so users of the result have to allow for that.
QWidget *AIReplyView::viewOf(Phase phase)
{
    switch (phase) {
    case Phase::dots:
        if (!m_dots)
            m_dots = new AIThinkingDots(false, this);
        return m_dots;
    case Phase::typing:
        if (!m_revealed)
            m_revealed = new ai_reply_view_detail::RevealedText(this);
        return m_revealed;
    case Phase::full:
        return callerView(m_full, m_content.full);
    case Phase::failure:
        return callerView(m_failure, m_content.failure);
    }
    return nullptr;
}

QWidget *AIReplyView::callerView(QPointer<QWidget> &view, const std::function<QWidget *()> &make)
{
    // The guarded pointer turns null if the view is destroyed elsewhere, and the next call then
    // makes a new one. Setting the parent hands ownership to this view.
    if (!view && make) {
        view = make();
        if (view)
            view->setParent(this);
    }
    return view;
}

void AIReplyView::refresh()
{
    // Changing the children below can lead back into this view. The flag stops a nested refresh
    // and makes event() skip measuring while the children are half switched.
    if (m_refreshing)
        return;
    m_refreshing = true;
    const Phase current = phase();
    QWidget *view = viewOf(current);
    if (current == Phase::typing) {
        const qsizetype a = std::min(m_shown, m_total);
        const qsizetype end = std::min(a + lookAhead(m_total, a, m_ticks, m_target.isDone()), m_total);
        m_revealed->setText(m_styled, m_plain, m_marks, m_shown, end, m_content.typing);
    }
    if (current == Phase::full)
        callerView(m_footer, m_content.footer);
    for (QWidget *child : {static_cast<QWidget *>(m_dots), static_cast<QWidget *>(m_revealed), m_full.data(),
                           m_failure.data()}) {
        if (child)
            child->setVisible(child == view);
    }
    if (m_footer)
        m_footer->setVisible(current == Phase::full);

    // The dots bubble turns into the text bubble, or fades away when the text has none.
    const qreal mix = current == Phase::dots ? 0 : 1;
    // The end value is compared too, so the refresh after each tick does not restart a fade
    // already under way to the same fill.
    if (mix != m_fillMix && m_fillAnimation->endValue() != mix) {
        if (m_reduceMotion || m_settled) {
            m_fillAnimation->stop();
            m_fillMix = mix;
        } else {
            m_fillAnimation->animate(m_fillMix, mix);
        }
    }
    // Layout and painting go by this stored phase, which matches the children now visible, while
    // phase() may already have moved on.
    m_shownPhase = current;
    m_refreshing = false;

    measureChanged(layoutFor(width() > 0 ? width() : sizeHint().width(), current).measured);
    applyGeometry();
    updateGeometry();
    update();
}

// Computes sizes without changing anything: `measured` is what the phase asks for, `bubbleHeight`
// what the bubble takes up at this moment. A failure gets the full width with no insets or
// trailing space.
AIReplyView::Layout AIReplyView::layoutFor(qreal width, Phase phase) const
{
    using ai_reply_view_detail::heightFor;
    Layout layout;
    const qreal trailing = phase == Phase::failure ? 0 : m_style.trailing;
    const qreal limit = std::max<qreal>(0, std::min(m_style.maxWidth, width - trailing));
    qreal insetH = m_style.paddingH;
    qreal insetV = m_style.paddingV;
    if (phase == Phase::dots) {
        insetH = m_style.dotsH;
        insetV = m_style.dotsV;
    } else if (phase == Phase::failure) {
        insetH = insetV = 0;
    }
    const qreal inner = std::max<qreal>(0, limit - 2 * insetH);
    QSizeF content;
    switch (phase) {
    case Phase::dots:
        content = m_dots ? QSizeF(m_dots->sizeHint()) : QSizeF();
        break;
    case Phase::typing:
        content = QSizeF(inner, heightFor(m_revealed, inner));
        break;
    case Phase::full: {
        qreal w = inner;
        // With 264 available, an answer whose hint is 120 wide stays at 120, and one of 500 is
        // held to 264 and wraps.
        if (m_style.hugs && m_full)
            w = std::min<qreal>(m_full->sizeHint().width(), inner);
        content = QSizeF(w, heightFor(m_full, w));
        break;
    }
    case Phase::failure:
        content = QSizeF(inner, heightFor(m_failure, inner));
        break;
    }
    layout.measured = QSizeF(content.width() + 2 * insetH, content.height() + 2 * insetV);
    QPointF origin(insetH, insetV);
    if (phase == Phase::typing) {
        // Shifts the text towards where the dots stood. In the bubble style a nudge of 1 starts it
        // at (16, 13), and as the nudge runs out it comes to rest at (14, 12).
        origin += QPointF((m_style.dotsH - m_style.paddingH) * m_nudge,
                          (m_style.dotsV - m_style.paddingV) * m_nudge * 0.5);
    }
    layout.content = QRectF(origin, content);
    // Until the view settles, the animated box gives the height, so the row grows with the spring
    // instead of jumping. An empty box means nothing has been measured yet.
    layout.bubbleHeight = !m_settled && !m_box.isEmpty() ? m_box.height() : layout.measured.height();
    if (phase == Phase::full && m_footer)
        layout.footerHeight = heightFor(m_footer, width);
    return layout;
}

void AIReplyView::measureChanged(const QSizeF &size)
{
    if (size == m_box)
        return;
    // The first measurement applies at once, so the bubble does not grow out of nothing.
    if (m_settled || m_reduceMotion || m_box.isEmpty()) {
        m_boxAnimation->stop();
        m_box = size;
    } else if (m_boxAnimation->endValue() != size || m_boxAnimation->state() != QAbstractAnimation::Running) {
        m_boxAnimation->animate(m_box, size);
    }
    if (!m_settled && m_content.onGrow)
        m_content.onGrow();
}

void AIReplyView::applyGeometry()
{
    const Phase current = m_shownPhase;
    const Layout layout = layoutFor(width(), current);
    QWidget *view = nullptr;
    switch (current) {
    case Phase::dots: view = m_dots; break;
    case Phase::typing: view = m_revealed; break;
    case Phase::full: view = m_full; break;
    case Phase::failure: view = m_failure; break;
    }
    if (view) {
        view->setGeometry(layout.content.toAlignedRect());
        // New lines show only as the bubble grows over them, when there is a bubble to grow.
        const bool clip = !m_settled && current != Phase::failure && !AIReplyStyle::isClear(m_style.fill)
                          && !m_box.isEmpty();
        if (clip) {
            // The shape is built in this view's coordinates and a mask is read in the child's, so
            // it moves back by the content's origin: by (-14, -12) for text at (14, 12).
            const QPainterPath shape = continuousRoundedRect(QRectF(QPointF(0, 0), m_box), kCornerRadius)
                                           .translated(-layout.content.topLeft());
            view->setMask(QRegion(shape.toFillPolygon().toPolygon()));
        } else {
            view->clearMask();
        }
    }
    if (m_footer && current == Phase::full) {
        // Placed by the bubble's present height, so the footer travels with the bubble while it
        // grows.
        m_footer->setGeometry(QRectF(0, layout.bubbleHeight + kFooterSpacing, width(), layout.footerHeight)
                                  .toAlignedRect());
    }
    update();
}

int AIReplyView::heightForWidth(int width) const
{
    const Layout layout = layoutFor(width, m_shownPhase);
    qreal height = layout.bubbleHeight;
    if (layout.footerHeight > 0)
        height += kFooterSpacing + layout.footerHeight;
    return int(std::ceil(height));
}

QSize AIReplyView::sizeHint() const
{
    // Until a layout has given the view a width, 320 is assumed.
    const int width = this->width() > 0 ? this->width() : 320;
    return {width, heightForWidth(width)};
}

QSize AIReplyView::minimumSizeHint() const
{
    return {0, heightForWidth(width() > 0 ? width() : 320)};
}

bool AIReplyView::event(QEvent *event)
{
    // A child view's hint changed (the finished answer rendered, the error card laid out, the footer): the bubble
    // is measured again and the row above learns the new height.
    if (event->type() == QEvent::LayoutRequest && !m_refreshing) {
        // Goes by the stored phase and does not switch children, so a child's layout request
        // cannot change what is on view.
        measureChanged(layoutFor(width(), m_shownPhase).measured);
        applyGeometry();
        updateGeometry();
    }
    return QWidget::event(event);
}

void AIReplyView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    measureChanged(layoutFor(width(), m_shownPhase).measured);
    applyGeometry();
}

void AIReplyView::paintEvent(QPaintEvent *)
{
    const Phase current = m_shownPhase;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // A settled bubble is painted from a fresh measurement and only for a full reply, so no dots
    // fill remains.
    if (m_settled) {
        if (current == Phase::full && !AIReplyStyle::isClear(m_style.fill)) {
            const QSizeF measured = layoutFor(width(), current).measured;
            painter.fillPath(continuousRoundedRect(QRectF(QPointF(0, 0), measured), kCornerRadius),
                             m_style.fill.color());
        }
        return;
    }
    if (current == Phase::failure || m_box.isEmpty())
        return;
    // Goes from the dots' fill at 0 to the text's fill at 1; if the text's fill is clear, the
    // bubble fades away.
    const QColor fill = mixedColor(m_style.dotsFill.color(), m_style.fill.color(), m_fillMix);
    if (fill.alpha() > 0)
        painter.fillPath(continuousRoundedRect(QRectF(QPointF(0, 0), m_box), kCornerRadius), fill);
}

} // namespace pelko
