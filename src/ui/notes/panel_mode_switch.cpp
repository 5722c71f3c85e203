/*
 * Draws a two-segment switch whose state lives in the side panel's ChatPanelState. A click only
 * asks that state to switch mode; its modeChanged signal then comes back here and moves the thumb,
 * the checked segment and the accessible description together. Changes made elsewhere arrive by
 * the same signal, so both take one path. The widget paints the capsule and thumb itself, while
 * the icons are child labels above them that read the current mode whenever they paint. The order
 * of items() ties together the segment list, the index lookups and the thumb offsets.
 */
#include "ui/notes/panel_mode_switch.h"

#include "core/bilingual_text.h"
#include "ui/editor/toolbar_chip.h"
#include "ui/kit/appearance.h"
#include "ui/kit/button_styles.h"
#include "ui/kit/shadow.h"
#include "ui/kit/shape_paths.h"
#include "ui/kit/spring.h"
#include "ui/kit/surfaces.h"
#include "ui/kit/symbol_icon.h"
#include "ui/kit/theme_colors.h"

#include <QHBoxLayout>
#include <QImage>
#include <QPainter>
#include <cmath>

using namespace Qt::StringLiterals;

namespace pelko {
namespace panel_mode_switch_detail {

// A symbol filled with a gradient (or one colour): drawn as a mask, then the fill kept where the mask is.
void paintFilledSymbol(QPainter &painter, const QRectF &rect, const QString &symbol, const AdaptiveGradient &fill)
{
    // The image is sized in device pixels to stay sharp on scaled screens: 15 points at a ratio of
    // 2 give 30 × 30 pixels. Setting the ratio on the image lets the painting below keep using
    // points.
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    QImage image((rect.size() * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    // A new QImage has undefined pixels, and leftover alpha would let the fill through outside the
    // symbol.
    image.fill(Qt::transparent);
    {
        // The inner block ends this painter before the image is drawn below.
        QPainter mask(&image);
        mask.setRenderHint(QPainter::Antialiasing);
        paintSymbol(mask, QRectF(QPointF(0, 0), rect.size()), symbol, Qt::white);
        // SourceIn scales the fill by the alpha already in the image, so only the mask's coverage
        // matters and its white never shows.
        mask.setCompositionMode(QPainter::CompositionMode_SourceIn);
        mask.fillRect(QRectF(QPointF(0, 0), rect.size()),
                      fill.verticalBrush(QRectF(QPointF(0, 0), rect.size())));
    }
    painter.drawImage(rect.topLeft(), image);
}

} // namespace panel_mode_switch_detail

QList<PanelModeSwitch::Item> PanelModeSwitch::items()
{
    return {{ChatPanelState::Mode::chat, u"bubble.left.and.bubble.right"_s, appLocalized(u"AI Chat"_s), 13.5},
            {ChatPanelState::Mode::notes, u"square.and.pencil"_s, appLocalized(u"笔记"_s), 15}};
}

AdaptiveGradient PanelModeSwitch::iconFill(bool selected)
{
    return selected ? themeBrandFill() : AdaptiveGradient({primaryTextColor().withOpacity(0.55)});
}

PanelModeSwitch::PanelModeSwitch(ChatPanelState &state, QWidget *parent)
    : QWidget(parent)
    , m_state(state)
    , m_slide(new SpringAnimation(this))
{
    setObjectName(u"PanelModeSwitch"_s);
    setFocusPolicy(Qt::NoFocus);
    repaintOnColorChange(this);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    for (const Item &item : items()) {
        const ChatPanelState::Mode mode = item.mode;
        auto *label = new PaintedLabel([] { return QSizeF(kSegment); },
                                       [this, mode](QPainter &painter, const QRectF &rect) {
                                           // The item is looked up and the mode read at paint
                                           // time, so a repaint alone is enough to recolour the
                                           // icon.
                                           const Item shown = items().at(mode == ChatPanelState::Mode::chat ? 0 : 1);
                                           const qreal side = shown.symbolSize;
                                           const QRectF icon(rect.center() - QPointF(side / 2, side / 2),
                                                             QSizeF(side, side));
                                           panel_mode_switch_detail::paintFilledSymbol(
                                               painter, icon, shown.symbol, iconFill(m_state.mode() == mode));
                                       });
        auto *button = new StyledButton(std::make_unique<PlainBounceStyle>(), QString(), this);
        button->setContent(label);
        button->setFixedSize(kSegment);
        // Each segment is a stop of the keys: Tab reaches it, Space or Return switches the panel to it.
        button->setFocusPolicy(Qt::StrongFocus);
        // The segments are one exclusive choice: the selected one is checked (assistive technologies say so), and
        // a click on it leaves it checked and the page as it is.
        button->setCheckable(true);
        // Qt applies this among buttons with the same parent, so both segments must stay direct
        // children of this widget.
        button->setAutoExclusive(true);
        button->setToolTip(item.label);
        button->setAccessibleName(item.label);
        connect(button, &QAbstractButton::clicked, this, [this, mode] {
            if (m_state.mode() != mode)
                m_state.switchMode(mode, true);
        });
        row->addWidget(button);
        m_segments.append(button);
    }
    m_slide->setTimingCurve(easeOutCurve(), Milliseconds(ChatPanelState::kModeDurationMs));
    connect(m_slide, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_thumb = value.toReal();
        update();
    });
    connect(&state, &ChatPanelState::modeChanged, this, &PanelModeSwitch::modeChanged);
    // With the thumb already in place, the call below finds nothing to slide and only sets the
    // checked segment and the descriptions.
    m_thumb = offsetFor(state.mode());
    modeChanged(false);
}

StyledButton *PanelModeSwitch::segment(ChatPanelState::Mode mode) const
{
    // The constructor appends the segments in the order of items(), chat first; reordering that
    // list means changing this index and offsetFor() too.
    return m_segments.at(mode == ChatPanelState::Mode::chat ? 0 : 1);
}

QSize PanelModeSwitch::sizeHint() const
{
    return QSize(kSegment.width() * 2, kSegment.height());
}

qreal PanelModeSwitch::offsetFor(ChatPanelState::Mode mode) const
{
    return mode == ChatPanelState::Mode::chat ? 0 : kSegment.width();
}

void PanelModeSwitch::modeChanged(bool)
{
    // The thumb slides whenever the mode changes, whoever changed it.
    const qreal target = offsetFor(m_state.mode());
    // A hidden switch jumps straight to its target. A slide starts from where the thumb is now, so
    // a change halfway turns round there: at 20 on its way to 50, it runs from 20 back to 0.
    if (isVisible() && target != m_thumb)
        m_slide->animate(m_thumb, target);
    else
        m_thumb = target;
    for (const Item &item : items()) {
        StyledButton *button = segment(item.mode);
        const bool selected = item.mode == m_state.mode();
        button->setAccessibleDescription(selected ? bilingualText(u"已选中"_s, u"Selected"_s) : QString());
        // Checking one unchecks the other; an exclusive choice cannot be unchecked by itself.
        if (selected)
            button->setChecked(true);
        if (button->content())
            button->content()->update();
    }
    update();
}

void PanelModeSwitch::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The inset is half the 0.5 pen width, so the edge stroke stays wholly inside the widget.
    const QRectF capsule = QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25);
    // The capsule: a thin material under a faint edge.
    painter.fillPath(capsulePath(capsule), regularMaterial().withOpacity(0.6).color());
    painter.setPen(QPen(primaryTextColor().withOpacity(0.08).color(), 0.5));
    painter.drawPath(capsulePath(capsule));
    // The thumb behind the selected segment.
    const QRectF thumb(m_thumb, 0, kSegment.width(), kSegment.height());
    paintShadow(painter, thumb, thumb.height() / 2, QColor(0, 0, 0, int(0.12 * 255)), 3, QPointF(0, 1));
    painter.setPen(Qt::NoPen);
    painter.fillPath(capsulePath(thumb), themeSurfaceColor().color());
}

} // namespace pelko
