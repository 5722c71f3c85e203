/*
 * Shows a small tip bubble with an arrow beside a host widget when that host's tip has its turn.
 * The modifier lives on the host, watches its events and requests or leaves a turn with
 * FirstVisitTips; showingChanged() then makes or dismisses the bubble. The bubble is a child of
 * the window, not of the host, so the modifier has to place it again when the host moves and hide
 * it while a modal sheet covers the window. A click on the bubble only closes the tip at
 * FirstVisitTips; the bubble itself goes through showingChanged().
 */
#include "ui/onboarding/first_visit_tip.h"

#include "core/bilingual_text.h"
#include "platform/reduce_motion.h"
#include "ui/kit/app_font.h"
#include "ui/kit/appearance.h"
#include "ui/kit/button_styles.h"
#include "ui/kit/shape_effect.h"
#include "ui/kit/shape_paths.h"
#include "ui/kit/spring.h"
#include "ui/kit/surfaces.h"
#include "ui/kit/symbol_icon.h"
#include "ui/kit/theme_colors.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QWidget>
#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace pelko {

namespace first_visit_tip_detail {

inline constexpr qreal kPaddingH = 13;
inline constexpr qreal kPaddingV = 10;
inline constexpr qreal kSpacing = 8;
inline constexpr qreal kBulb = 13;
inline constexpr qreal kClose = 10;
inline constexpr qreal kRadius = 14;

QFont textFont()
{
    return appFont(13.5, FontWeight::medium);
}

qreal textWidth()
{
    // What the two paddings, the bulb, the cross and the two gaps leave of the bubble: kWidth less
    // 26, 13, 10 and 16, so kWidth − 65.
    return TipBubble::kWidth - 2 * kPaddingH - kBulb - kClose - 2 * kSpacing;
}

QRectF wrappedTextRect(const QString &text)
{
    // The height of 10,000 is only room to wrap in. Font, width and wrapping must match the
    // drawText call in paintEvent(), or the text would break differently from what the bubble was
    // sized for.
    return QFontMetricsF(textFont()).boundingRect(QRectF(0, 0, textWidth(), 10'000),
                                                  Qt::TextWordWrap | Qt::AlignLeft, text);
}

// The arrow in a box of its own, pointing up: two quadratic curves meeting at the tip.
QPainterPath arrowPath(qreal width, qreal height)
{
    // Both control points lie on the base line, so the sides curve inwards and flare out into the
    // body. For a width of 20 they sit at x 7.6 and 12.4, with the tip at x 10.
    QPainterPath path;
    path.moveTo(0, height);
    path.quadTo(width * (0.5 - 0.12), height, width / 2, 0);
    path.quadTo(width * (0.5 + 0.12), height, width, height);
    path.closeSubpath();
    return path;
}

} // namespace first_visit_tip_detail

TipBubble::TipBubble(const QString &text, bool below, Qt::Alignment align, QWidget *parent)
    : StyledButton(std::make_unique<PlainBounceStyle>(), {}, parent), m_text(text), m_below(below), m_align(align)
{
    using namespace first_visit_tip_detail;
    // Rounded up so the last line is not cut: a text height of 35.2 gives 36 + 20 = 56, and the
    // arrow's margin is added to that.
    const qreal body = std::ceil(wrappedTextRect(text).height()) + 2 * kPaddingV;
    setFixedSize(int(kWidth), int(std::ceil(body + kArrowOutside)));
    setAccessibleName(text);
    setAccessibleDescription(bilingualText(u"点一下关闭"_s, u"Tap to dismiss"_s));
    // The bubble appears unasked, so it must not take the keyboard focus from what the user is
    // doing.
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    ShapeEffect::of(this)->setShadows([] { return elevationShadow(2); }, kRadius);
    repaintOnColorChange(this);
}

void TipBubble::setBeside(bool beside)
{
    // The size is changed relative to the present one, so a second call with the same value would
    // move the margin twice.
    if (beside == m_beside)
        return;
    m_beside = beside;
    // The arrow's margin moves from the top or bottom edge to the leading one.
    const int body = m_beside ? height() - int(kArrowOutside) : height();
    setFixedSize(m_beside ? int(kWidth + kArrowOutside) : int(kWidth), m_beside ? body : body + int(kArrowOutside));
    update();
}

QRectF TipBubble::bodyRect() const
{
    // The body is the widget less the strip kept for the arrow: on the left when beside, on top
    // when below, at the bottom when above.
    if (m_beside)
        return QRectF(kArrowOutside, 0, width() - kArrowOutside, height());
    return m_below ? QRectF(0, kArrowOutside, width(), height() - kArrowOutside)
                   : QRectF(0, 0, width(), height() - kArrowOutside);
}

QPointF TipBubble::arrowTip() const
{
    if (m_beside)
        return QPointF(0, height() / 2.0);
    const qreal half = kArrowWidth / 2;
    qreal x = width() / 2.0;
    // With a side alignment the arrow keeps a fixed inset from that end, because place() lines up
    // the same edge of bubble and host.
    if (m_align & (Qt::AlignLeft | Qt::AlignLeading))
        x = kArrowInset + half;
    else if (m_align & (Qt::AlignRight | Qt::AlignTrailing))
        x = width() - kArrowInset - half;
    const QRectF body = bodyRect();
    // Either way the tip falls exactly on the widget's outer edge, y 0 or the full height.
    return m_below ? QPointF(x, body.top() - kArrowOutside) : QPointF(x, body.bottom() + kArrowOutside);
}

void TipBubble::appear()
{
    if (ReduceMotion::shared().isOn())
        return;
    // Set before the spring starts, so that the first paint does not show the bubble at full size.
    setAppearance(0);
    springAppearance(1.0);
}

void TipBubble::disappear()
{
    // A closed bubble no longer takes clicks while it fades.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // A bubble hidden under a sheet has no fade to show, so it goes at once.
    if (ReduceMotion::shared().isOn() || !isVisible()) {
        leave();
        return;
    }
    // Connected after the handler inside springAppearance(), so the final value is set before the
    // bubble leaves.
    connect(springAppearance(0.0), &QAbstractAnimation::finished, this, &TipBubble::leave);
}

void TipBubble::leave()
{
    // Hidden first: Qt then repaints the window under the bubble's shadow too, which the effect draws past the
    // bubble's edge. Deleted while shown, only the bubble's own rectangle was repainted, and its shadow stayed on
    // the page around an empty box until something else painted there.
    hide();
    // Deferred because this can run from a signal of the bubble's own animation, which an
    // immediate delete would destroy while it is still emitting.
    deleteLater();
}

SpringAnimation *TipBubble::springAppearance(qreal to)
{
    // An earlier run is removed with its connections, so two springs never write the appearance at
    // once. The new one starts from the present value: a bubble closed at 0.6 fades from 0.6.
    delete m_motion;
    m_motion = new SpringAnimation(this);
    m_motion->setSpring(Spring::fromResponse(0.34, 0.52));
    connect(m_motion, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        setAppearance(value.toReal());
    });
    // Ends on the exact target, whatever the last step's value was.
    connect(m_motion, &QAbstractAnimation::finished, this, [this, to] { setAppearance(to); });
    m_motion->animate(m_appear, to);
    return m_motion;
}

void TipBubble::setAppearance(qreal appear)
{
    m_appear = appear;
    // The shadow is drawn by the effect: it fades with the bubble, or it would stay behind it as a box of shadow
    // around nothing.
    ShapeEffect::of(this)->setOpacity(std::clamp(appear, 0.0, 1.0));
    update();
}

void TipBubble::paintEvent(QPaintEvent *)
{
    using namespace first_visit_tip_detail;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // An overshoot beyond 1 is not drawn larger, as it would run past the widget's edge and be cut
    // off.
    if (m_appear < 1) {
        const QRectF body = bodyRect();
        // Scaling keeps this point still, so the bubble grows out of the edge that faces its host.
        // At 0.5 the scale is 0.9.
        const QPointF anchor = m_beside ? QPointF(0, body.center().y())
                                        : QPointF(body.center().x(), m_below ? 0 : height());
        const qreal scale = 0.8 + 0.2 * m_appear;
        painter.translate(anchor);
        painter.scale(scale, scale);
        painter.translate(-anchor);
    }
    const QColor brand = themeBrandColor().color();
    const QRectF body = bodyRect();
    QPainterPath shape = continuousRoundedRect(body, kRadius);
    // The arrow: 8 high with 7 outside the body, turned over when the bubble stands above its host.
    QPainterPath arrow = arrowPath(kArrowWidth, kArrowHeight);
    const QPointF tip = arrowTip();
    // These steps reach the path in reverse order: the arrow is first shifted so its tip is at the
    // origin, then turned about that tip, then moved into place. A turn of −90 makes it point
    // left, 180 down.
    QTransform place;
    place.translate(tip.x(), tip.y());
    if (m_beside)
        place.rotate(-90);
    else if (!m_below)
        place.rotate(180);
    place.translate(-kArrowWidth / 2, 0);
    // The arrow overlaps the body by 1, and joining them into one path leaves no seam in the fill.
    shape = shape.united(place.map(arrow));
    painter.fillPath(shape, brand);

    // Bulb and cross are centred on the first line of text, not on the whole body, so they stay at
    // the top of a longer tip.
    const qreal centreFirstLine = body.top() + kPaddingV + QFontMetricsF(textFont()).height() / 2;
    qreal x = body.left() + kPaddingH;
    paintSymbol(painter, QRectF(x, centreFirstLine - kBulb / 2, kBulb, kBulb), u"lightbulb.fill"_s, Qt::white);
    x += kBulb + kSpacing;
    painter.setFont(textFont());
    painter.setPen(Qt::white);
    painter.drawText(QRectF(x, body.top() + kPaddingV, textWidth(), body.height() - 2 * kPaddingV),
                     Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, m_text);
    QColor faded(Qt::white);
    faded.setAlphaF(0.7f);
    // The cross is only a mark; the whole bubble is the button.
    paintSymbol(painter, QRectF(body.right() - kPaddingH - kClose, centreFirstLine - kClose / 2, kClose, kClose),
                u"xmark"_s, faded);
}

FirstVisitTipModifier::FirstVisitTipModifier(QWidget *host, FirstVisitTipID id, const QString &text, bool below,
                                             Qt::Alignment align, FirstVisitTips *tips)
    : QObject(host), m_host(host), m_tips(tips), m_id(id), m_text(text), m_below(below), m_align(align)
{
    // The host owns this object, so the filter ends with it.
    host->installEventFilter(this);
    // Connected before the request below, so a change that the request itself sets off is not
    // missed.
    connect(&this->tips(), &FirstVisitTips::showingChanged, this, &FirstVisitTipModifier::showingChanged);
    // A host already on screen sends no Show event, so its request has to be made here.
    if (host->isVisible())
        this->tips().request(m_id);
}

FirstVisitTips &FirstVisitTipModifier::tips() const
{
    return m_tips ? *m_tips : FirstVisitTips::shared();
}

FirstVisitTipModifier *FirstVisitTipModifier::of(const QWidget *host)
{
    // Direct children only, or a host without a tip would return the one of a widget inside it.
    return host ? host->findChild<FirstVisitTipModifier *>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

void FirstVisitTipModifier::setActive(bool active)
{
    if (m_active == active)
        return;
    m_active = active;
    // A hidden host makes no request when switched on; its next Show event does that.
    if (!active)
        tips().leave(m_id);
    else if (m_host->isVisible())
        tips().request(m_id);
}

void FirstVisitTipModifier::setBeside(QWidget *container)
{
    m_beside = container;
    if (container)
        container->installEventFilter(this);
    if (m_bubble) {
        // The bubble takes its new shape first, because place() works from its size.
        m_bubble->setBeside(container != nullptr);
        place();
    }
}

// Only watches: every event is passed on to its receiver. Three objects are told apart here, the
// container, the window and the host.
bool FirstVisitTipModifier::eventFilter(QObject *watched, QEvent *event)
{
    // The container can move or change size without the host doing so, and the bubble stands at
    // its edge.
    if (watched == m_beside && m_bubble && (event->type() == QEvent::Move || event->type() == QEvent::Resize))
        place();
    // Qt sends these to a window when a modal window starts or stops blocking it.
    if (watched == m_window && m_bubble
        && (event->type() == QEvent::WindowBlocked || event->type() == QEvent::WindowUnblocked))
        followCover(event->type() == QEvent::WindowBlocked);
    if (watched == m_host) {
        switch (event->type()) {
        case QEvent::Show:
            if (m_active)
                tips().request(m_id);
            break;
        case QEvent::Hide:
            tips().leave(m_id);
            break;
        case QEvent::Move:
        case QEvent::Resize:
            if (m_bubble)
                place();
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}

void FirstVisitTipModifier::showingChanged()
{
    // Having the turn is not enough: the host must also be visible and the tip active.
    const bool mine = tips().showing() == m_id && m_active && m_host->isVisible();
    if (!mine) {
        if (m_bubble)
            m_bubble->disappear();
        // Let go at once, while the old bubble may still be fading; it deletes itself, and a new
        // turn can make a fresh one.
        m_bubble = nullptr;
        return;
    }
    if (m_bubble)
        return;
    QWidget *window = m_host->window();
    // A host that is itself the window has no room around it within that window.
    if (window == m_host)
        return;
    // As a child of the window the bubble can reach beyond the host without being clipped by it.
    // It stays hidden until followCover() shows it.
    m_bubble = new TipBubble(m_text, m_below, m_align, window);
    m_bubble->setBeside(m_beside != nullptr);
    connect(m_bubble, &QAbstractButton::clicked, this, [this] { tips().close(m_id); });
    // The window would keep the bubble after the host is gone, and this object goes with the host,
    // so the bubble is told directly.
    connect(m_host, &QObject::destroyed, m_bubble, &TipBubble::leave);
    // The host may have moved to another window since its last bubble; the filter follows it.
    if (m_window != window) {
        if (m_window)
            m_window->removeEventFilter(this);
        m_window = window;
        window->installEventFilter(this);
    }
    place();
    // A sheet over the window would cover part of the bubble: the tip waits until the sheet has gone.
    followCover(coveredBySheet());
}

// The blocking events report changes only, so a sheet that was open before the bubble was made has
// to be looked for.
bool FirstVisitTipModifier::coveredBySheet() const
{
    const QWidget *window = m_host->window();
    for (const QWidget *top : QApplication::topLevelWidgets()) {
        if (top == window || !top->isVisible() || !top->isModal())
            continue;
        // An application-modal window blocks this one whoever its parent is; a window-modal one
        // counts only when its parent lies in this window.
        if (top->windowModality() == Qt::ApplicationModal)
            return true;
        const QWidget *parent = top->parentWidget();
        if (parent && parent->window() == window)
            return true;
    }
    return false;
}

void FirstVisitTipModifier::followCover(bool covered)
{
    if (!m_bubble)
        return;
    if (covered) {
        // Only hidden, not dismissed: the tip keeps its turn and appears again when the sheet has
        // gone.
        m_bubble->hide();
        return;
    }
    // Without this the entrance would play again on a bubble already in view.
    if (m_bubble->isVisible())
        return;
    m_bubble->show();
    m_bubble->raise();
    m_bubble->appear();
}

// Works in window coordinates, the bubble's parent. The callers make sure there is a bubble.
void FirstVisitTipModifier::place()
{
    QWidget *window = m_host->window();
    const QRect host(m_host->mapTo(window, QPoint(0, 0)), m_host->size());
    const QSize size = m_bubble->size();
    if (m_beside) {
        // The arrow reaches into the gap between the container's edge and the body.
        const QRect container(m_beside->mapTo(window, QPoint(0, 0)), m_beside->size());
        // QRect::right() is the last pixel inside, hence the + 1. A container from 0 with width
        // 200 gives 200 + kGap − kArrowOutside, and the body, which starts kArrowOutside further
        // in, stands at 200 + kGap.
        const int left = container.right() + 1 + int(kGap) - int(TipBubble::kArrowOutside);
        const int top = host.center().y() - size.height() / 2;
        // The inner max keeps the upper bound from falling below 0 in a window smaller than the
        // bubble, for which std::clamp is undefined.
        m_bubble->move(std::clamp(left, 0, std::max(0, window->width() - size.width())),
                       std::clamp(top, 0, std::max(0, window->height() - size.height())));
        m_bubble->raise();
        return;
    }
    // QRect::center() rounds down: a host at 100 with width 40 gives 119, and the + 1 makes it the
    // true middle, 120.
    qreal x = host.center().x() + 1 - size.width() / 2.0;
    if (m_align & (Qt::AlignLeft | Qt::AlignLeading))
        x = host.left();
    else if (m_align & (Qt::AlignRight | Qt::AlignTrailing))
        x = host.right() + 1 - size.width();
    // The body stands kGap from the host; the arrow reaches into the gap.
    const qreal y = m_below ? host.bottom() + 1 + kGap - TipBubble::kArrowOutside
                            : host.top() - kGap + TipBubble::kArrowOutside - size.height();
    const int left = std::clamp(int(std::lround(x)), 0, std::max(0, window->width() - size.width()));
    m_bubble->move(left, std::max(0, int(std::lround(y))));
    m_bubble->raise();
}

// The constructor only stores the ids and ties this object's life to the host; it makes no request
// and installs no event filter.
FirstVisitTipLayer::FirstVisitTipLayer(QWidget *host, const QList<FirstVisitTipID> &ids)
    : QObject(host), m_ids(ids)
{
}

} // namespace pelko
