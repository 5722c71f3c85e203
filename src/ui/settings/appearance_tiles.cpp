/*
 * Draws and sizes the two kinds of selectable tile on a base button that keeps the selection state
 * and springs a selected amount between 0 and 1. setSelected() is the one way in: it stores the
 * state, starts the spring and tells the subclass, and each spring frame stores the new amount and
 * asks for a repaint. The paint code derives the ring, shadow, scale and check mark from that
 * amount alone, so an interrupted change carries on from what is on screen. Sizing works the other
 * way round from painting: the size hints add room around the preview, and the painting takes it
 * off again.
 */
#include "ui/settings/appearance_tiles.h"

#include "core/bilingual_text.h"
#include "ui/kit/app_icon_store.h"
#include "ui/kit/appearance.h"
#include "ui/kit/button_styles.h"
#include "ui/kit/shadow.h"
#include "ui/kit/shape_paths.h"
#include "ui/kit/spring.h"
#include "ui/kit/theme_colors.h"
#include "ui/settings/mac_window_preview.h"

#include <QFontMetricsF>
#include <QIcon>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace pelko {

namespace appearance_tiles_detail {

// Multiplies the colour's own alpha instead of replacing it: 0.5 with a factor of 0.5 gives 0.25,
// and a factor of 1 leaves the colour as it was.
QColor withAlpha(QColor color, qreal alpha)
{
    color.setAlphaF(float(color.alphaF() * alpha));
    return color;
}

} // namespace appearance_tiles_detail

const Spring &AppearanceTile::selectionSpring()
{
    // A damping fraction of 0.52 is well below 1, so a change from rest runs about 15 % past its
    // target, to roughly 1.15 or -0.15, before it settles. The painting has to cope with amounts
    // outside 0 to 1.
    static const Spring spring = Spring::fromResponse(0.34, 0.52);
    return spring;
}

AppearanceTile::AppearanceTile(QWidget *parent)
    : StyledButton(std::make_unique<PlainBounceStyle>(), {}, parent)
    , m_animation(new SpringAnimation(this))
{
    // Checkable so that the button's checked state can carry the selection; setSelected() keeps
    // the two equal, and the empty nextCheckState() stops a click from changing it.
    setCheckable(true);
    // A look the keyboard can choose too: Tab reaches each tile and Space picks it.
    setFocusPolicy(Qt::StrongFocus);
    m_animation->setSpring(selectionSpring());
    // A frame only repaints. The amount does not enter any size hint, so no layout pass is needed
    // while the spring runs.
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_amount = value.toReal();
        update();
    });
    repaintOnColorChange(this);
}

void AppearanceTile::setSelected(bool selected)
{
    // The first call always passes, even with false, which equals the default; that way
    // selectionChanged() runs once for the initial state too.
    if (m_initialised && selected == m_selected)
        return;
    m_selected = selected;
    setChecked(selected);
    if (!m_initialised) {
        m_initialised = true;
        m_amount = selected ? 1 : 0;
    } else {
        // Starts from the amount now drawn, not from 0 or 1, so a selection reversed halfway does
        // not jump.
        m_animation->animate(m_amount, selected ? 1.0 : 0.0);
    }
    // Comes after m_selected is set, because overrides read isSelected().
    selectionChanged();
    update();
}

ModeTile::ModeTile(AppearanceMode mode, QWidget *parent)
    : AppearanceTile(parent)
    , m_mode(mode)
{
    setAccessibleName(mode.title());
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QFont ModeTile::labelFont(bool selected) const
{
    return appFont(kLabelStyle.size, selected ? FontWeight::bold : kLabelStyle.weight);
}

QSize ModeTile::sizeHint() const
{
    // Measured in bold whatever the state, so the tile does not change width when it is selected.
    // The width is at least 104 + 2 * 3 = 110; a longer title widens it.
    const QFontMetricsF metrics(labelFont(true));
    const qreal width = std::max(kPreviewSize.width() + 2 * kPreviewPadding, metrics.horizontalAdvance(m_mode.title()));
    const qreal height = kPreviewSize.height() + 2 * kPreviewPadding + kSpacing + metrics.height();
    return QSize(int(std::ceil(width)), int(std::ceil(height)));
}

void ModeTile::selectionChanged()
{
    updateGeometry();
}

void ModeTile::paintEvent(QPaintEvent *)
{
    using appearance_tiles_detail::withAlpha;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ColorScheme scheme = Appearance::currentColorScheme();
    // Cuts off the undershoot, which would make the ring's width negative, and caps the overshoot
    // at 1.2, a ring of at most 3.6.
    const qreal amount = std::clamp(selectedAmount(), 0.0, 1.2);
    // The shadow uses the amount without overshoot: its opacity goes from 0.08 to 0.16 and its
    // blur from 3 to 6, and no further.
    const qreal shown = std::clamp(amount, 0.0, 1.0);
    const QSizeF padded(kPreviewSize.width() + 2 * kPreviewPadding, kPreviewSize.height() + 2 * kPreviewPadding);
    const QRectF paddedRect(QPointF((width() - padded.width()) / 2, 0), padded);
    const QRectF preview = paddedRect.adjusted(kPreviewPadding, kPreviewPadding, -kPreviewPadding, -kPreviewPadding);

    paintShadow(painter, preview, MacWindowPreview::kCornerRadius,
                QColor::fromRgbF(0, 0, 0, float(0.08 + 0.08 * shown)), 3 + 3 * shown, QPointF(0, 2));
    const QColor brand = themeBrandColor().resolved(scheme);
    MacWindowPreview::paint(painter, preview, m_mode, brand);
    const qreal ring = 3 * amount;
    if (ring > 0.01) {
        // The ring is the outer shape minus the same shape inset by the ring's width. At rest it
        // is 3 wide, from 0.5 outside the padded rectangle to 2.5 inside, which leaves 0.5 clear
        // before the preview; the inner corner radius shrinks with it, from 9 to 6.
        const QRectF outer = paddedRect.adjusted(-0.5, -0.5, 0.5, 0.5);
        QPainterPath path = continuousRoundedRect(outer, 9);
        path = path.subtracted(continuousRoundedRect(outer.adjusted(ring, ring, -ring, -ring), std::max(0.0, 9 - ring)));
        painter.fillPath(path, withAlpha(brand, 1.0));
    }
    painter.setFont(labelFont(isSelected()));
    painter.setPen(primaryTextColor().resolved(scheme));
    // The title gets the full width of the tile, not just the preview's, starting 76 + 7 = 83
    // below the top.
    const QRectF label(0, paddedRect.bottom() + kSpacing, width(), height() - paddedRect.bottom() - kSpacing);
    painter.drawText(label, Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine, m_mode.title());
}

ThemeTile::ThemeTile(const QString &id, const QString &name, qreal maxTile, QWidget *parent)
    : AppearanceTile(parent)
    , m_id(id)
    , m_maxTile(maxTile)
{
    setObjectName(u"themeTile-"_s + id);
    setAccessibleName(name);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Tells layouts that the height follows from the width, as heightForWidth() computes it.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

QString ThemeTile::accessibleValue() const
{
    return isSelected() ? bilingualText(u"正在使用"_s, u"In use"_s) : QString();
}

void ThemeTile::selectionChanged()
{
    setAccessibleDescription(accessibleValue());
}

QSize ThemeTile::sizeHint() const
{
    // Agrees with heightForWidth(): for a maxTile of 100 the hint is 108 by 116, and a width of
    // 108 also gives 116.
    const int side = int(std::ceil(m_maxTile + 8));
    return QSize(side, side + int(2 * kCheckOverhang));
}

int ThemeTile::heightForWidth(int width) const
{
    return int(std::ceil(squareSide(width, m_maxTile) + 2 * kCheckOverhang));
}

qreal ThemeTile::previewSideNow() const
{
    // Takes off the overhang that heightForWidth() added, then leaves 10 inside the square. With a
    // maxTile of 100, a tile 90 wide and 98 high has a square of 90 and a preview of 80.
    return previewSide(squareSide(std::min<qreal>(width(), height() - 2 * kCheckOverhang), m_maxTile), m_maxTile);
}

QRectF ThemeTile::previewRect() const
{
    const qreal s = previewSideNow();
    return QRectF(QPointF(width() / 2.0 - s / 2, height() / 2.0 - s / 2), QSizeF(s, s));
}

QRectF ThemeTile::checkRect() const
{
    const QRectF preview = previewRect();
    // Sticks out 6 past the preview's top and right edges. For a preview whose top is at 9, the
    // mark starts at 3, still inside the tile.
    return QRectF(QPointF(preview.right() - kCheckSize + 6, preview.top() - 6), QSizeF(kCheckSize, kCheckSize));
}

const QPixmap &ThemeTile::preview(qreal side)
{
    const qreal ratio = devicePixelRatioF();
    const int pixels = int(std::ceil(side * ratio));
    // The pixmap is kept between paints and made again only when the needed pixel width changes,
    // since painting runs on every spring frame.
    if (m_preview.width() != pixels) {
        // Always the light icon, whatever the look. The icon images keep a margin around the icon's body (8 of
        // 128 on each side) for the desktop's drop shadow; the preview is the body alone, edge to edge.
        const int canvas = int(std::lround(pixels * kIconCanvas / kIconBody));
        const QPixmap whole = QIcon(AppIconStore::imagePath(u"MacDockIcon-"_s + m_id)).pixmap(QSize(canvas, canvas));
        const int margin = (whole.width() - pixels) / 2;
        m_preview = whole.copy(margin, margin, pixels, pixels);
        m_preview.setDevicePixelRatio(ratio);
    }
    return m_preview;
}

void ThemeTile::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const ColorScheme scheme = Appearance::currentColorScheme();
    const qreal amount = selectedAmount();
    // Whole pixels: the shadow's stretched pieces leave seams at fractional positions.
    const QRectF exact = previewRect();
    const QRectF frame(std::round(exact.x()), std::round(exact.y()), std::round(exact.width()),
                       std::round(exact.height()));
    const qreal s = frame.width();
    const qreal radius = kIconCornerRatio * s;
    const qreal scale = 1 + (kSelectedScale - 1) * amount;
    // Scales about the preview's centre. The transform stays in force to the end, so the check
    // mark grows along with the icon.
    painter.translate(frame.center());
    painter.scale(scale, scale);
    painter.translate(-frame.center());

    paintShadow(painter, frame, radius, QColor::fromRgbF(0, 0, 0, 0.12f), 4, QPointF(0, 2));
    // The clip must be undone before the edge and the check mark are drawn, as the mark reaches
    // outside the icon's shape.
    painter.save();
    painter.setClipPath(continuousRoundedRect(frame, radius));
    painter.drawPixmap(frame, preview(s), QRectF());
    painter.restore();
    QColor edge = primaryTextColor().resolved(scheme);
    edge.setAlphaF(0.08f);
    painter.setPen(QPen(edge, 0.5));
    painter.setBrush(Qt::NoBrush);
    // Inset by half the 0.5 pen, so the hairline lies wholly within the icon's outline.
    painter.drawPath(continuousRoundedRect(frame.adjusted(0.25, 0.25, -0.25, -0.25), radius - 0.25));

    const qreal shown = std::clamp(amount, 0.0, 1.0);
    if (shown <= 0.001)
        return;
    // The check mark fades in while it grows from 0.4 of its size.
    const QRectF check = checkRect();
    // Uses the amount with its overshoot, so the mark bounces: at 1.15 it is drawn at 1.09 of its
    // size. The opacity uses the clamped value, since it cannot exceed 1.
    const qreal checkScale = 0.4 + 0.6 * amount;
    painter.setOpacity(shown);
    painter.translate(check.center());
    painter.scale(checkScale, checkScale);
    painter.translate(-check.center());
    const QRectF white = check.adjusted(1, 1, -1, -1);
    paintShadow(painter, white, white.width() / 2, QColor::fromRgbF(0, 0, 0, 0.18f), 3, QPointF(0, 1));
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawEllipse(white);
    painter.setBrush(themeBrandColor().resolved(scheme));
    // A brand disc 17 across on a white one 20 across leaves a white rim of 1.5.
    painter.drawEllipse(white.adjusted(1.5, 1.5, -1.5, -1.5));
    QPainterPath mark;
    // The tick's points are fractions of the mark's width, so its shape follows kCheckSize; the
    // pen width of 2.2 does not.
    const qreal u = check.width();
    mark.moveTo(check.left() + 0.30 * u, check.top() + 0.52 * u);
    mark.lineTo(check.left() + 0.44 * u, check.top() + 0.66 * u);
    mark.lineTo(check.left() + 0.71 * u, check.top() + 0.37 * u);
    painter.setPen(QPen(Qt::white, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(mark);
}

} // namespace pelko
