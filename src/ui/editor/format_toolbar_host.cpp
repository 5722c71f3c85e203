/*
 * Keeps a floating format bar next to the text selection and sizes the widget that carries it. The
 * model's closures and the public calls lead to placeToolbar or openPanel, which work out the
 * bar's origin, the panel's size and the panel's side. applyFrame turns these into one frame with
 * a rectangle for each card, and setFrame makes them the widget's geometry and mask. The bar has
 * to be placed before a panel opens, because the panel's side is judged from the stored bar
 * origin.
 */
#include "ui/editor/format_toolbar_host.h"

#include "ai/notes_ask_service.h"
#include "core/clock.h"
#include "ui/editor/doc_text_view.h"
#include "ui/editor/format_toolbar.h"
#include "ui/editor/toolbar_inline_ask.h"

#include <QEasingCurve>
#include <QGraphicsOpacityEffect>
#include <QRegion>
#include <QVariantAnimation>
#include <algorithm>
#include <QtMath>
#include <cmath>

namespace pelko {

ToolbarHostingView::ToolbarHostingView(FormatToolbarModel *model, QWidget *parent)
    : QWidget(parent)
    , m_toolbar(new FormatToolbar(model, this))
{
    m_toolbar->setContentsMargins(kShadowMargin, kShadowMargin, kShadowMargin, kShadowMargin);
    setAttribute(Qt::WA_TranslucentBackground);
    // Without a cursor of its own the widget would show the one of the viewport it lies on.
    setCursor(Qt::ArrowCursor);
    hide();
}

// The frame leaves out the shadow margin and the widget includes it. A frame at (100, 50) of 360
// by 42 gives a widget at (88, 38) of 384 by 66; the bar's rectangle (0, 0, 360, 42) becomes (12,
// 12, 360, 42) in widget coordinates, and its mask piece is grown back to (0, 0, 384, 66).
void ToolbarHostingView::setFrame(const QRect &frame, const QList<QRectF> &rects)
{
    m_frame = frame;
    m_rects = rects;
    const int margin = kShadowMargin;
    setGeometry(frame.adjusted(-margin, -margin, margin, margin));
    m_toolbar->setGeometry(rect());
    QRegion region;
    for (const QRectF &rect : activeRects())
        region += rect.toAlignedRect().adjusted(-margin, -margin, margin, margin);
    setMask(region);
}

QList<QRectF> ToolbarHostingView::activeRects() const
{
    QList<QRectF> rects;
    for (const QRectF &rect : m_rects)
        rects.append(rect.translated(kShadowMargin, kShadowMargin));
    return rects;
}

// Tests against the rectangles without their margin, so a point on a shadow is no hit although the
// mask covers it.
bool ToolbarHostingView::hits(QPointF point) const
{
    if (isHidden())
        return false;
    const QPointF local = point - m_frame.topLeft();
    return std::any_of(m_rects.begin(), m_rects.end(), [&](const QRectF &rect) { return rect.contains(local); });
}

FormatToolbarHost::FormatToolbarHost(DocTextView *view, FormatToolbarModel &model, NotesAsk notesAsk, QObject *parent)
    : QObject(parent)
    , m_view(view)
    , m_model(model)
    , m_inlineAsk(std::make_unique<ToolbarInlineAsk>(notesAsk ? std::move(notesAsk) : NotesAskService::notesAsk()))
{
    // Without a view there is no widget: isShown() then stays false, and showing, placing and
    // opening panels return early.
    if (view)
        m_host = new ToolbarHostingView(&m_model, view->viewport());
    // Queued, so the bar is placed after the model's caller has returned and not in the middle of
    // its work. The two panel closures below run at once.
    m_model.relayout = [self = QPointer(this)] {
        QMetaObject::invokeMethod(self, [self] {
            if (self)
                self->placeToolbar(false);
        }, Qt::QueuedConnection);
    };
    m_model.requestPanel = [self = QPointer(this)](Panel panel) {
        if (self)
            self->openPanel(panel);
    };
    m_model.resizePanel = [self = QPointer(this)] {
        if (self)
            self->refitPanel();
    };
}

// The widget is a child of the viewport, not of this object, so it would stay behind without the
// delete. If the viewport went first, the guarded pointer is null and the delete does nothing.
FormatToolbarHost::~FormatToolbarHost()
{
    // The model may already be gone (its closures hold this object weakly): only the view is taken down here.
    delete m_host;
}

bool FormatToolbarHost::isShown() const
{
    return m_host && !m_host->isHidden();
}

void FormatToolbarHost::showToolbar()
{
    if (!m_host)
        return;
    // Read before show() changes it: a bar that is already up moves without fading again.
    const bool wasHidden = m_host->isHidden();
    m_host->show();
    m_host->raise();
    m_model.setCopied(false);
    m_model.clearAnswer();
    // Set directly and not through openPanel, so nothing animates or waits. It has to come before
    // placeToolbar, which measures the bar only while no panel is open.
    if (m_model.panel() != Panel::none)
        m_model.setPanel(Panel::none);
    // The side is chosen once here; the queued pass below only follows the selection and keeps
    // that side.
    placeToolbar(true);
    // Once the view has laid the selection out, the bar follows it.
    QMetaObject::invokeMethod(this, [self = QPointer(this)] {
        if (self)
            self->placeToolbar(false);
    }, Qt::QueuedConnection);
    if (wasHidden)
        fadeIn();
}

void FormatToolbarHost::hideToolbar()
{
    if (m_host)
        m_host->hide();
    m_inlineAsk->cancel();
    m_model.clearAnswer();
    if (m_model.panel() != Panel::none)
        m_model.setPanel(Panel::none);
}

void FormatToolbarHost::placeToolbar(bool decideSide)
{
    // With the selection gone the bar keeps its last place; hiding it is left to hideToolbar.
    if (!isShown() || !m_view || !m_view->textCursor().hasSelection())
        return;
    const QTextCursor cursor = m_view->textCursor();
    const QRectF selection =
        m_view->rectForCharacters({cursor.selectionStart(), cursor.selectionEnd() - cursor.selectionStart()});
    // An open panel leaves the bar's width as it was. A width of 10 or less is not taken over
    // either, so the last good size stays, at first 360.
    if (m_model.panel() == Panel::none) {
        const qreal width = std::max(m_model.barWidth(), measureToolbar(Panel::none).width());
        if (width > 10)
            m_barSize = QSizeF(std::ceil(width), kBarHeight);
    }
    // Below wins when the bar fits there, and also when it fits on neither side. With a band from
    // 6 to 590, a selection from 560 to 580 needs 632 below but has room above, so the bar goes to
    // y = 508. A selection from 20 to 580 would need -32 above, so the bar stays below.
    if (decideSide) {
        const auto [top, bottom] = visibleBand();
        m_barBelow = bottom >= selection.bottom() + kSelectionGap + kBarHeight
            || top > selection.top() - kBarHeight - kSelectionGap;
    }
    const QRectF visible = visibleRect();
    // The order of the limits matters: the left edge comes last and wins when the bar is too wide.
    // In a visible width of 400, a 360 bar for a selection at 100 moves to 28; in a width of 300
    // the right limit gives -72 and the left one brings it back to 8.
    qreal x = std::max(selection.left(), m_view->containerOrigin().x() - 8);
    x = std::min(x, visible.right() - m_barSize.width() - 12);
    x = std::max(x, visible.left() + 8);
    const qreal y = m_barBelow ? selection.bottom() + kSelectionGap : selection.top() - kBarHeight - kSelectionGap;
    m_barOrigin = QPointF(x, y);
    applyToolbarFrame(m_model.panel() != Panel::none);
}

QSizeF FormatToolbarHost::measureToolbar(Panel panel) const
{
    // A separate model whose closures are the do-nothing defaults, so measuring never calls back
    // into this host. A new model field that affects the toolbar's size must be copied here too,
    // or the measured size will differ from the live one.
    FormatToolbarModel copy;
    copy.setKind(m_model.kind());
    copy.setBold(m_model.bold());
    copy.setItalic(m_model.italic());
    copy.setStrike(m_model.strike());
    copy.setFormatting(m_model.formatting());
    copy.setInline(m_model.isInline());
    copy.setAsked(m_model.asked());
    copy.setAnswer(m_model.answer());
    copy.setAnswerError(m_model.answerError());
    copy.setAnswerHeight(m_model.answerHeight());
    copy.setStylesX(m_model.stylesX());
    copy.setBarWidth(m_barSize.width());
    copy.setPanel(panel);
    // Declared after the model it points to, so it is destroyed first.
    const FormatToolbar toolbar(&copy);
    return toolbar.sizeHint();
}

QRectF FormatToolbarHost::visibleRect() const
{
    if (!m_view)
        return {};
    // The viewport clipped by every widget around it: an outer scroll area shows only part of a tall text view.
    QWidget *viewport = m_view->viewport();
    QRectF visible = viewport->rect();
    for (QWidget *ancestor = viewport->parentWidget(); ancestor; ancestor = ancestor->parentWidget()) {
        // The ancestor's rectangle in viewport coordinates. A 2000 tall viewport scrolled by 500
        // inside a 600 tall area keeps only 500 to 1100.
        visible &= QRectF(viewport->mapFrom(ancestor, QPoint(0, 0)), ancestor->size());
        // A window is not clipped by its parent, so the walk ends with it.
        if (ancestor->isWindow())
            break;
    }
    return visible;
}

std::pair<qreal, qreal> FormatToolbarHost::visibleBand() const
{
    if (!m_view)
        return {0, 0};
    const QRectF visible = visibleRect();
    return {visible.top() + (topInset ? topInset() : 0) + 6, visible.bottom() - 10};
}

// Above only when the panel fits there and not below; when neither side has room it goes below.
// For a bar at y = 400 and a panel 200 tall, below needs the band to reach 648 and above needs it
// to start at 194 or higher.
bool FormatToolbarHost::panelGoesAbove(qreal panelHeight) const
{
    const auto [top, bottom] = visibleBand();
    const bool fitsBelow = bottom >= m_barOrigin.y() + kBarHeight + kPanelGap + panelHeight;
    const bool fitsAbove = top <= m_barOrigin.y() - kPanelGap - panelHeight;
    return !fitsBelow && fitsAbove;
}

void FormatToolbarHost::measurePanel(Panel panel)
{
    const QSizeF measured = measureToolbar(panel);
    // The measured height covers bar, gap and panel, so the first two are taken off: 248.4 rounds
    // up to 249 and leaves 201.
    m_panelSize = QSizeF(std::ceil(measured.width()), std::max(0.0, std::ceil(measured.height()) - kBarHeight - kPanelGap));
}

void FormatToolbarHost::openPanel(Panel panel)
{
    if (!m_view || !isShown())
        return;
    if (panel == Panel::none) {
        // The frame keeps its size while the panel animates away, since shrinking it now would let
        // the mask cut the panel off.
        m_model.setPanel(Panel::none, true);
        m_shrink = Clock::shared().callAfter(std::chrono::milliseconds(kShrinkDelayMs), this, [this] {
            if (m_model.panel() == Panel::none)
                applyToolbarFrame(false);
        });
        m_view->setFocus(Qt::OtherFocusReason);
        return;
    }
    // The side must be in the model before the frame is computed, and the frame must have grown
    // before the panel starts to animate, or the old mask would clip it.
    measurePanel(panel);
    const bool above = panelGoesAbove(m_panelSize.height());
    if (m_model.panel() == Panel::none || above != m_model.panelAbove())
        m_model.setPanelAbove(above);
    applyPanelFrame(panel);
    m_model.setPanel(panel, true);
}

// New content can also move the panel to the other side, when its new height no longer fits where
// it was.
void FormatToolbarHost::refitPanel()
{
    const Panel panel = m_model.panel();
    if (!isShown() || panel == Panel::none)
        return;
    measurePanel(panel);
    const bool above = panelGoesAbove(m_panelSize.height());
    if (above != m_model.panelAbove())
        m_model.setPanelAbove(above);
    applyPanelFrame(panel);
}

void FormatToolbarHost::askFromMenu()
{
    showToolbar();
    // Queued behind the placement that showToolbar has just queued, so the panel's side is judged
    // from the final bar origin.
    QMetaObject::invokeMethod(this, [self = QPointer(this)] {
        if (self)
            self->openPanel(Panel::ask);
    }, Qt::QueuedConnection);
}

void FormatToolbarHost::askInline(const QString &question, const QString &quote, const QString &notesTitle)
{
    const QString notes = m_view ? m_view->document()->toPlainText() : QString();
    m_inlineAsk->ask(m_model, {question, quote, notes, notesTitle});
}

// Takes the panel from the model, while applyPanelFrame is handed one that the model may not hold
// yet.
void FormatToolbarHost::applyToolbarFrame(bool panelOpen)
{
    applyFrame(panelOpen ? m_model.panel() : Panel::none);
}

void FormatToolbarHost::applyPanelFrame(Panel panel)
{
    applyFrame(panel);
}

void FormatToolbarHost::applyFrame(Panel panel)
{
    if (!m_host)
        return;
    // Whole points: a bar at a fractional height must not grow a pixel taller.
    const auto frame = [](qreal x, qreal y, qreal width, qreal height) {
        return QRect(qRound(x), qRound(y), qCeil(width), qCeil(height));
    };
    const qreal bw = m_barSize.width();
    const qreal bh = m_barSize.height();
    if (panel == Panel::none) {
        m_host->setFrame(frame(m_barOrigin.x(), m_barOrigin.y(), bw, bh), {QRectF(0, 0, bw, bh)});
        return;
    }
    const qreal pw = m_panelSize.width();
    const qreal ph = m_panelSize.height();
    const bool above = m_model.panelAbove();
    // A panel above moves the frame's top up and the bar down inside it by the same amount, so the
    // bar stays still on screen. With the bar at y = 400 and a panel 200 tall, the frame starts at
    // 194 and the bar lies 206 into it.
    const qreal y = m_barOrigin.y() - (above ? kPanelGap + ph : 0);
    const bool styles = panel == Panel::styles;
    m_host->setFrame(frame(m_barOrigin.x(), y, std::max(bw, pw), ph + kPanelGap + bh),
                     {QRectF(0, above ? kPanelGap + ph : 0, bw, bh),
                      QRectF(styles ? m_model.stylesX() : 0, above ? 0 : kPanelGap + bh, styles ? kStylesWidth : bw, ph)});
}

void FormatToolbarHost::fadeIn()
{
    // Stopping early does not emit finished, so the old fade cannot take away the effect installed
    // below.
    if (m_fade)
        m_fade->stop();
    auto *effect = new QGraphicsOpacityEffect(m_host);
    effect->setOpacity(0);
    m_host->setGraphicsEffect(effect);
    auto *fade = new QVariantAnimation(m_host);
    fade->setDuration(kFadeInMs);
    fade->setEasingCurve(QEasingCurve::OutCubic);
    fade->setStartValue(0.0);
    fade->setEndValue(1.0);
    // Off once opaque: at full opacity Qt paints the host straight through the effect, and children with effects
    // of their own then fail to paint.
    connect(fade, &QVariantAnimation::valueChanged, effect, [effect](const QVariant &value) {
        effect->setOpacity(value.toDouble());
        effect->setEnabled(value.toDouble() < 1);
    });
    // The effect goes once the bar is opaque: it would keep drawing the whole host through an offscreen pass.
    connect(fade, &QVariantAnimation::finished, m_host, [host = m_host] {
        if (host)
            host->setGraphicsEffect(nullptr);
    });
    m_fade = fade;
    // The animation deletes itself, which clears the guarded m_fade.
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}

} // namespace pelko
