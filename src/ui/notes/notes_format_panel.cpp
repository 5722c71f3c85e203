/*
 * Floats the format card over the main window's content as child widgets: the panel, a shadow
 * under it and, for a moment, a cover that animates the first appearance. show() builds them and
 * takes a top-left corner from the settings or the anchor; hide() removes them. The state they
 * share is m_topLeft: a drag, a resize of the window and growth of the card all end in place(),
 * which clamps that corner and moves panel and shadow together. A finished drag writes the corner
 * to the settings for the next show().
 */
#include "ui/notes/notes_format_panel.h"

#include "core/settings.h"
#include "platform/reduce_motion.h"
#include "ui/kit/appearance.h"
#include "ui/kit/shadow.h"
#include "ui/kit/spring.h"
#include "ui/kit/surfaces.h"

#include <QEvent>
#include <QPainter>
#include <QPixmap>
#include <QRegion>
#include <QVariant>
#include <algorithm>
#include <cmath>
#include <utility>

using namespace Qt::StringLiterals;

namespace pelko {
namespace notes_format_panel_detail {

// The card's shadow, under the overlay: it takes no press, so the margin it covers stays with the window.
class PanelShadow : public QWidget
{
public:
    explicit PanelShadow(QWidget *parent)
        : QWidget(parent)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
        repaintOnColorChange(this);
    }
    // The card's rectangle in this widget's own coordinates. place() sets it with each new
    // geometry, since the widget is cut at the window's edges and its offset to the card varies.
    QRectF card;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        paintShadows(painter, card, NotesFormatSheet::kCornerRadius, elevationShadow(2),
                     Appearance::currentColorScheme());
    }
};

// The card's first appearance: a picture of the card and its shadow growing from 0.92 about the card's top-right
// corner while it fades in, over a picture of what lay there before. The card's buttons draw through effects of their
// own, and an effect drawn inside another is not drawn, so the card itself cannot be faded.
class AppearingCover : public QWidget
{
public:
    AppearingCover(QWidget *window, const QRect &area, QPixmap under, QPixmap card, const QPointF &anchor)
        : QWidget(window), m_under(std::move(under)), m_card(std::move(card)), m_anchor(anchor)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
        setGeometry(area);
    }
    qreal progress = 0;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // Drawn first at full opacity, so it hides the real card, which already stands beneath the
        // cover while its picture fades in.
        painter.drawPixmap(0, 0, m_under);
        // A spring may run past 1 before it settles. The opacity is held to 0...1, while the scale
        // follows the raw value: progress 0.5 gives 0.96, and anything above 1 a card slightly
        // larger than its final size.
        const qreal shown = std::clamp<qreal>(progress, 0, 1);
        const qreal scale = 0.92 + 0.08 * progress;
        painter.setOpacity(shown);
        // Scales about the anchor: with the anchor at x 300 and a scale of 0.92, a point at x 200
        // is drawn at 300 - 100 * 0.92 = 208, while the anchor stays put.
        painter.translate(m_anchor);
        painter.scale(scale, scale);
        painter.translate(-m_anchor);
        painter.drawPixmap(0, 0, m_card);
    }

private:
    QPixmap m_under;
    QPixmap m_card;
    QPointF m_anchor;
};

bool isNumber(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return std::isfinite(value.toDouble());
    default:
        return false;
    }
}

// One axis of the placing: at least `inset` from the low edge and, room allowing, from the high edge too.
qreal clampAxis(qreal value, qreal size, qreal extent, qreal inset)
{
    // In 800 points with a size of 300 and an inset of 6 the upper limit is 494, so 600 becomes
    // 494 and -20 becomes 6. In 200 points that limit would be -106; the inner max lifts it to 6,
    // and the card overruns the far edge instead of the near one.
    return std::max(inset, std::min(value, std::max(inset, extent - size - inset)));
}

} // namespace notes_format_panel_detail

FormatPanelAnchor::FormatPanelAnchor(FormatPanelAnchorRef &ref, QWidget *parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    ref.view = this;
}

FormatPanelRoot::FormatPanelRoot(NotesEditorBridge &bridge, ChatPanelState &state, qreal maxHeight,
                                 NotesFormatSheet::DragHandler onDrag, QWidget *parent)
    : QWidget(parent)
    , m_sheet(new NotesFormatSheet(bridge, state, std::min(maxHeight, kMaxHeight), std::move(onDrag), this))
{
    setFocusPolicy(Qt::NoFocus);
    m_sheet->move(int(kSide), int(kTop));
    // No layout manages the sheet, so its size is taken over by hand. This connection is made
    // before FloatingPanel's to the same signal, so the root has adapted by the time fit() runs.
    connect(m_sheet, &NotesFormatSheet::contentResized, this, [this] {
        m_sheet->adjustSize();
        updateGeometry();
    });
}

QRectF FormatPanelRoot::sheetArea() const
{
    return QRectF(m_sheet->geometry());
}

QSize FormatPanelRoot::sizeHint() const
{
    // The sheet's size is fixed: its width, and the ideal height of its content.
    const QSize sheet = m_sheet->minimumSize();
    return QSize(sheet.width() + int(2 * kSide), sheet.height() + int(kTop + kBottom));
}

void FormatPanelRoot::paintEvent(QPaintEvent *)
{
}

FloatingPanel::FloatingPanel(NotesEditorBridge &bridge, ChatPanelState &state, qreal maxHeight,
                             NotesFormatSheet::DragHandler onDrag, QWidget *window)
    : QWidget(window)
    , m_root(new FormatPanelRoot(bridge, state, maxHeight, std::move(onDrag), this))
{
    setObjectName(u"FloatingPanel"_s);
    setFocusPolicy(Qt::NoFocus);
    connect(m_root->sheet(), &NotesFormatSheet::contentResized, this, &FloatingPanel::fit);
    fit();
}

QRectF FloatingPanel::sheetArea() const
{
    return m_root->sheetArea().translated(m_root->pos());
}

void FloatingPanel::fit()
{
    m_root->sheet()->adjustSize();
    const QSize size = m_root->sizeHint();
    // The panel is the card alone: the root's margins are room for the shadow, which the panel's shadow widget
    // draws, and a panel as large as the root would reach past the window with the card at the window's edge.
    m_root->setGeometry(QRect(QPoint(-int(FormatPanelRoot::kSide), -int(FormatPanelRoot::kTop)), size));
    resize(m_root->sheetArea().size().toSize());
    setMask(QRegion(sheetArea().toAlignedRect()));
}

void FloatingPanel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    Q_EMIT resized();
}

NotesFormatPanel::NotesFormatPanel(QWidget *window)
    : QObject(window)
    , m_window(window)
{
    setObjectName(u"NotesFormatPanel"_s);
}

// Looks among direct children only, so a panel nested deeper is not taken for this window's.
// `window` must not be null, and it owns the panel made here.
NotesFormatPanel &NotesFormatPanel::of(QWidget *window)
{
    if (auto *panel = window->findChild<NotesFormatPanel *>(QString(), Qt::FindDirectChildrenOnly))
        return *panel;
    return *new NotesFormatPanel(window);
}

std::optional<QPointF> NotesFormatPanel::storedPosition()
{
    const std::optional<QVariantList> stored = Settings::standard().listValue(kPositionKey);
    if (!stored || stored->size() != 2 || !notes_format_panel_detail::isNumber(stored->at(0))
        || !notes_format_panel_detail::isNumber(stored->at(1)))
        return std::nullopt;
    return QPointF(stored->at(0).toDouble(), stored->at(1).toDouble());
}

void NotesFormatPanel::show(NotesEditorBridge &bridge, ChatPanelState &state, qreal maxHeight,
                            const QPointF &anchorTopRight)
{
    if (!m_window || (m_panel && m_panel->isVisible()))
        return;
    hide();
    // The sheet keeps the handler and belongs to the window, not to this object, so the handler
    // must check that this object still exists.
    const QPointer<NotesFormatPanel> self(this);
    m_panel = new FloatingPanel(bridge, state, maxHeight,
                                [self](bool ended, const QPointF &globalPosition) {
                                    if (self)
                                        self->drag(ended, globalPosition);
                                },
                                m_window);
    m_shadow = new notes_format_panel_detail::PanelShadow(m_window);
    connect(m_panel, &FloatingPanel::resized, this, &NotesFormatPanel::place);
    m_rightInset.reset();
    if (const std::optional<QPointF> stored = storedPosition()) {
        m_topLeft = *stored;
    } else {
        m_topLeft = anchorTopRight - QPointF(NotesFormatSheet::kWidth, 0);
        m_rightInset = m_window->width() - anchorTopRight.x();
    }
    m_window->installEventFilter(this);
    m_watching = true;
    place();
    const bool moves = !ReduceMotion::shared().isOn() && m_window->isVisible();
    const QRect area = m_shadow->geometry().united(m_panel->geometry());
    // Taken while the new card and shadow are still hidden; after show() they would be in the
    // picture of what lay there before.
    const QPixmap under = moves ? m_window->grab(area) : QPixmap();
    m_shadow->show();
    m_shadow->raise();
    m_panel->show();
    m_panel->raise();
    if (moves)
        appear(area, under);
}

void NotesFormatPanel::appear(const QRect &area, const QPixmap &under)
{
    const qreal ratio = m_window->devicePixelRatioF();
    // Sized in device pixels: an area of 400 by 300 at ratio 2 gets 800 by 600 pixels, yet is
    // still painted in 400 by 300 coordinates.
    QPixmap card(area.size() * ratio);
    card.setDevicePixelRatio(ratio);
    card.fill(Qt::transparent);
    {
        QPainter painter(&card);
        m_shadow->render(&painter, m_shadow->pos() - area.topLeft(), QRegion(), QWidget::DrawChildren);
        const QRect sheet = m_panel->sheetArea().toAlignedRect();
        // render() puts the region's top-left corner at the target offset, so the sheet's own
        // offset is added to the panel's.
        m_panel->render(&painter, m_panel->pos() - area.topLeft() + sheet.topLeft(), QRegion(sheet),
                        QWidget::DrawChildren);
    }
    const QPointF anchor = m_panel->sheetArea().topRight() + QPointF(m_panel->pos() - area.topLeft());
    auto *cover = new notes_format_panel_detail::AppearingCover(m_window, area, under, card, anchor);
    m_cover = cover;
    auto *motion = new SpringAnimation(cover);
    motion->setSpring(Spring::fromResponse(0.38, 0.86));
    connect(motion, &QVariantAnimation::valueChanged, cover, [cover](const QVariant &value) {
        cover->progress = value.toReal();
        cover->update();
    });
    connect(motion, &QAbstractAnimation::finished, this, &NotesFormatPanel::endAppearance);
    cover->show();
    cover->raise();
    motion->animate(0.0, 1.0);
}

void NotesFormatPanel::endAppearance()
{
    if (!m_cover)
        return;
    m_cover->hide();
    // May run from the finished signal of the animation, which is the cover's child; deleting at
    // once would destroy the sender in the midst of its signal.
    m_cover->deleteLater();
    m_cover = nullptr;
}

qreal NotesFormatPanel::appearProgress() const
{
    return m_cover ? static_cast<const notes_format_panel_detail::AppearingCover *>(m_cover.data())->progress : 1.0;
}

void NotesFormatPanel::hide()
{
    endAppearance();
    if (m_watching && m_window)
        m_window->removeEventFilter(this);
    m_watching = false;
    // Later, not now: the hide may come from a click on the card itself.
    for (QWidget *widget : {static_cast<QWidget *>(m_panel.data()), m_shadow.data()}) {
        if (!widget)
            continue;
        widget->hide();
        widget->deleteLater();
    }
    // deleteLater() leaves these pointers set until the event loop deletes the widgets. Clearing
    // them now keeps place() and a show() in the same turn off the old ones.
    m_panel = nullptr;
    m_shadow = nullptr;
    m_dragStart.reset();
}

bool NotesFormatPanel::isVisible() const
{
    return m_panel && m_panel->isVisible();
}

bool NotesFormatPanel::contains(const QPointF &globalPosition) const
{
    if (!isVisible())
        return false;
    return m_panel->sheetArea().contains(m_panel->mapFromGlobal(globalPosition));
}

void NotesFormatPanel::place()
{
    if (!m_panel || !m_window || !m_topLeft)
        return;
    using notes_format_panel_detail::clampAxis;
    const QSizeF card = m_panel->sheetArea().size();
    const qreal x = clampAxis(m_topLeft->x(), card.width(), m_window->width(), kInset);
    const qreal y = clampAxis(m_topLeft->y(), card.height(), m_window->height(), kInset);
    // The clamped corner replaces the wanted one. A card 300 wide at x 650, in a window that
    // shrinks from 1000 to 600, moves to 294 and stays there when the window grows again, unless
    // m_rightInset gives its x anew.
    m_topLeft = QPointF(x, y);
    const QPoint origin = (QPointF(x, y) - m_panel->sheetArea().topLeft()).toPoint();
    if (m_panel->pos() != origin)
        m_panel->move(origin);
    if (m_shadow) {
        // The shadow reaches as far as it blurs, past the root's margin around the card; it takes no press
        // anywhere, and what would lie past the window is not drawn.
        const QMargins margin(int(FormatPanelRoot::kSide), int(FormatPanelRoot::kTop), int(FormatPanelRoot::kSide),
                              int(FormatPanelRoot::kBottom));
        const QMargins reach = shadowMargins(elevationShadow(2)).toMargins() + QMargins(2, 2, 2, 2);
        const QRect area = m_panel->geometry().marginsAdded(margin + reach) & m_window->rect();
        m_shadow->setGeometry(area);
        static_cast<notes_format_panel_detail::PanelShadow *>(m_shadow.data())->card =
            m_panel->sheetArea().translated(m_panel->pos() - area.topLeft());
        m_shadow->update();
    }
}

// The first call with `ended` false fixes the pointer and corner the drag starts from, and later
// ones are measured from that start: pressed at (500, 100) with the card at (400, 90), a pointer
// at (520, 130) puts the card at (420, 120). So a card held back at an edge meets the pointer at
// the same grip when it returns.
void NotesFormatPanel::drag(bool ended, const QPointF &globalPosition)
{
    if (ended) {
        endDrag();
        return;
    }
    if (!m_topLeft || !m_window)
        return;
    // The pictures of the first appearance show the card where it was.
    endAppearance();
    const QPointF mouse = m_window->mapFromGlobal(globalPosition);
    if (!m_dragStart)
        m_dragStart = std::pair(mouse, *m_topLeft);
    // From here on the user's place counts, so a resize of the window no longer ties the card to
    // its button.
    m_rightInset.reset();
    m_topLeft = mouse + (m_dragStart->second - m_dragStart->first);
    place();
}

void NotesFormatPanel::endDrag()
{
    m_dragStart.reset();
    if (m_window && m_topLeft)
        Settings::standard().setList(kPositionKey, QVariantList{m_topLeft->x(), m_topLeft->y()});
}

bool NotesFormatPanel::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window) {
        if (event->type() == QEvent::Resize) {
            // With an inset of 40 and a card 300 wide, a window widened from 1000 to 1200 moves
            // the card from x 660 to 860. place() then clamps the result.
            if (m_topLeft && m_rightInset && m_panel)
                m_topLeft->setX(m_window->width() - *m_rightInset - m_panel->sheetArea().width());
            place();
        }
        else if (event->type() == QEvent::Close || event->type() == QEvent::Hide)
            hide();
    }
    return QObject::eventFilter(watched, event);
}

} // namespace pelko
