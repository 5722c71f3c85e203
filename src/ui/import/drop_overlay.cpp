/*
 * Paints the window's answer to a file drag and times its coming and going. setShown() starts the
 * spring, which writes m_presence, while the bob animation writes m_bobPhase; both ask for a
 * repaint, and painting reads the two values. Showing makes the widget visible before the spring
 * starts, whereas hiding waits for the spring to finish. The card is as high as its wrapped texts
 * need, measured with the fonts that paintCard() draws with.
 */
#include "ui/import/drop_overlay.h"

#include "core/bilingual_text.h"
#include "platform/reduce_motion.h"
#include "ui/kit/app_font.h"
#include "ui/kit/appearance.h"
#include "ui/kit/shadow.h"
#include "ui/kit/shape_paths.h"
#include "ui/kit/spring.h"
#include "ui/kit/surfaces.h"
#include "ui/kit/symbol_icon.h"
#include "ui/kit/theme_colors.h"
#include "ui/kit/theme_store.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QVariantAnimation>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace pelko {

namespace drop_overlay_detail {

constexpr qreal kPaddingH = 28;
constexpr qreal kPaddingV = 24;
constexpr qreal kSpacing = 10;
constexpr qreal kSymbolSize = 34;
// Where the card starts from and how small, as it rises.
constexpr qreal kEntryDrop = 24;
constexpr qreal kEntryScale = 0.86;
// The ultra-thin material lets more of the window through than the regular one.
constexpr qreal kUltraThinAlpha = 0.55;

QString title()
{
    return bilingualText(u"松手导入到 Pelko"_s, u"Drop to import into Pelko"_s);
}

QString detail()
{
    return bilingualText(u"音频、视频、PDF、Word 打开上传页，选好语言后自己点开始；.ics 日历文件生成课表或考试"_s,
                         u"Audio, video, PDF and Word open in Upload so you can pick the language and start; .ics "
                         "calendar files become a timetable or exams"_s);
}

qreal textWidth()
{
    return DropOverlay::kCardWidth - 2 * kPaddingH;
}

// The height of 10000 stands for no limit, so the bounds are as high as the wrapped text. Width
// and flags match those of drawText() in paintCard(); if they differed, lines could break
// elsewhere and the measured height would no longer fit.
QRectF wrappedBounds(const QFont &font, const QString &text)
{
    return QFontMetricsF(font).boundingRect(QRectF(0, 0, textWidth(), 10000),
                                            Qt::AlignHCenter | Qt::TextWordWrap, text);
}

QColor withAlpha(QColor color, qreal alpha)
{
    // Scales the colour's own alpha instead of replacing it: a colour at 0.5 with a factor of 0.08
    // ends at 0.04.
    color.setAlphaF(float(std::clamp(color.alphaF() * alpha, 0.0, 1.0)));
    return color;
}

} // namespace drop_overlay_detail

DropOverlay::DropOverlay(QWidget *parent)
    : QWidget(parent)
    , m_spring(new SpringAnimation(this))
    , m_bob(new QVariantAnimation(this))
{
    setObjectName(u"dropOverlay"_s);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    hide();

    m_spring->setObjectName(u"dropOverlaySpring"_s);
    m_spring->setSpring(Spring::fromResponse(kSpringResponse, kSpringDamping));
    connect(m_spring, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_presence = value.toReal();
        update();
    });
    connect(m_spring, &QVariantAnimation::finished, this, [this] {
        // A hide that is reversed midway ends with m_shown true again, and the overlay then has to
        // stay visible.
        if (!m_shown)
            hide();
    });

    // One bob up and back down, eased both ways, over and over while the card is on screen.
    m_bob->setObjectName(u"dropCardBob"_s);
    m_bob->setStartValue(0.0);
    m_bob->setEndValue(1.0);
    m_bob->setDuration(2 * kBobMilliseconds);
    m_bob->setLoopCount(-1);
    connect(m_bob, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_bobPhase = value.toReal();
        update();
    });

    repaintOnColorChange(this);
    ReduceMotion::follow(this, [this](bool on) { setReduceMotion(on); });
}

void DropOverlay::setShown(bool shown)
{
    if (shown == m_shown)
        return;
    m_shown = shown;
    if (shown) {
        // The size is taken afresh at each showing, since the parent may have been resized
        // meanwhile; raise() puts the overlay above siblings added after it.
        setGeometry(parentWidget()->rect());
        raise();
        show();
    }
    updateBobbing();
    // Starts from the present value, not from 0 or 1, so a change midway turns round without a
    // jump: hidden at 0.6, the card goes from 0.6 back to 0.
    m_spring->animate(m_presence, shown ? 1.0 : 0.0);
}

void DropOverlay::setReduceMotion(bool on)
{
    m_reduceMotion = on;
    updateBobbing();
}

void DropOverlay::updateBobbing()
{
    // Each time the card comes on screen it starts low and rises at once; under reduce motion it stays low.
    m_bob->stop();
    m_bobPhase = 0;
    if (m_shown && !m_reduceMotion)
        m_bob->start();
    update();
}

qreal DropOverlay::symbolOffset() const
{
    if (m_reduceMotion || m_bob->state() != QAbstractAnimation::Running)
        return kBobDown;
    // Folds the phase into a way out and back: 0 gives 0, 0.5 gives 1 and 1 gives 0 again. The
    // offset thus runs from 2 to -4 and back to 2, and the loop restarts without a step.
    const qreal half = m_bobPhase < 0.5 ? 2 * m_bobPhase : 2 - 2 * m_bobPhase;
    return kBobDown + (kBobUp - kBobDown) * easeInOutCurve().valueForProgress(half);
}

qreal DropOverlay::titleHeight() const
{
    return drop_overlay_detail::wrappedBounds(appFont(17, FontWeight::semibold), drop_overlay_detail::title()).height();
}

qreal DropOverlay::detailHeight() const
{
    return drop_overlay_detail::wrappedBounds(appFont(13, FontWeight::regular), drop_overlay_detail::detail()).height();
}

QRectF DropOverlay::cardRect() const
{
    namespace detail = drop_overlay_detail;
    // The fixed part is 48 + 34 + 20 = 102. With a title 20 high and a detail text 48 high the
    // card is 170 high, and in a window of 1000 by 700 it sits at x 310, y 482.
    const qreal height = 2 * detail::kPaddingV + detail::kSymbolSize + 2 * detail::kSpacing + titleHeight()
        + detailHeight();
    return QRectF((width() - kCardWidth) / 2, this->height() - kBottomSpace - height, kCardWidth, height);
}

void DropOverlay::paintEvent(QPaintEvent *)
{
    namespace detail = drop_overlay_detail;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Opacities use the clamped value, as they must stay within 0 to 1; scale and drop below take
    // m_presence as it is, so the card overshoots with the spring.
    const qreal presence = std::clamp(m_presence, 0.0, 1.0);

    // The frosted dimmer over the whole window.
    painter.fillRect(rect(), detail::withAlpha(regularMaterial().color(),
                                               detail::kUltraThinAlpha * kDimmerOpacity * presence));

    // The card rises from below, growing from its bottom centre and fading in.
    const QRectF card = cardRect();
    const qreal scale = detail::kEntryScale + (1 - detail::kEntryScale) * m_presence;
    painter.save();
    painter.setOpacity(presence);
    // Moves the origin to the card's bottom centre, scales there and moves back, so the scaling
    // leaves that point in place. At a presence of 0.5 the scale is 0.93 and the card's bottom
    // sits 12 lower.
    painter.translate(card.center().x(), card.bottom() + detail::kEntryDrop * (1 - m_presence));
    painter.scale(scale, scale);
    painter.translate(-card.center().x(), -card.bottom());
    paintCard(painter, card);
    painter.restore();
}

void DropOverlay::paintCard(QPainter &painter, const QRectF &card) const
{
    namespace detail = drop_overlay_detail;
    const QColor brand = themeBrandColor().color();
    const QPainterPath shape = continuousRoundedRect(card, kCardCornerRadius);

    paintShadow(painter, card, kCardCornerRadius, detail::withAlpha(brand, 0.22), 24, QPointF(0, 8));
    // The glass of systems without the glass material: the regular material, tinted with the brand colour.
    painter.fillPath(shape, regularMaterial().color());
    painter.fillPath(shape, detail::withAlpha(brand, 0.08));

    // The content.
    const qreal left = card.left() + detail::kPaddingH;
    qreal y = card.top() + detail::kPaddingV;
    // The bob goes into the symbol's box and not into y, so the texts below stand still.
    paintSymbol(painter, QRectF(card.center().x() - detail::kSymbolSize / 2, y + symbolOffset(), detail::kSymbolSize,
                                detail::kSymbolSize));
    y += detail::kSymbolSize + detail::kSpacing;
    painter.setPen(primaryTextColor().color());
    painter.setFont(appFont(17, FontWeight::semibold));
    const qreal title = titleHeight();
    painter.drawText(QRectF(left, y, detail::textWidth(), title), Qt::AlignHCenter | Qt::TextWordWrap, detail::title());
    y += title + detail::kSpacing;
    painter.setPen(secondaryTextColor().color());
    painter.setFont(appFont(13, FontWeight::regular));
    painter.drawText(QRectF(left, y, detail::textWidth(), detailHeight()), Qt::AlignHCenter | Qt::TextWordWrap,
                     detail::detail());

    // The glass's hairline edge, inside the shape.
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(ThemeStore::shared().cardStrokeColor().color(), 0.5));
    painter.drawPath(continuousRoundedRect(card.adjusted(0.25, 0.25, -0.25, -0.25), kCardCornerRadius - 0.25));

    // The dashed rim, inset, drawn inside its own outline.
    QPen rim(detail::withAlpha(brand, 0.55), 1.5);
    // Dash lengths count in pen widths, so dividing by 1.5 gives dashes of 7 and gaps of 6. Flat
    // caps keep these lengths; square or round ones would lengthen the dashes into the gaps.
    rim.setDashPattern({7 / 1.5, 6 / 1.5});
    rim.setCapStyle(Qt::FlatCap);
    painter.setPen(rim);
    // Half the pen width is added, so the rim's outer edge lies 6 inside the card. Taking the same
    // 6.75 off the radius leaves 21.25 and keeps the corners parallel to the card's.
    const qreal inset = kRimInset + 0.75;
    painter.drawPath(continuousRoundedRect(card.adjusted(inset, inset, -inset, -inset), kCardCornerRadius - inset));
}

void DropOverlay::paintSymbol(QPainter &painter, const QRectF &box) const
{
    // The symbol takes the brand fill, which is a gradient in some themes: paint its shape, then the fill into it.
    const qreal ratio = devicePixelRatioF();
    QImage image((box.size() * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    QPainter symbol(&image);
    symbol.setRenderHint(QPainter::Antialiasing);
    const QRectF local(QPointF(0, 0), box.size());
    pelko::paintSymbol(symbol, local, u"tray.and.arrow.down.fill"_s, Qt::white);
    // SourceIn keeps the fill where the symbol is already painted, in proportion to its alpha, so
    // the white above serves as a mask and does not show.
    symbol.setCompositionMode(QPainter::CompositionMode_SourceIn);
    symbol.fillRect(local, themeBrandFill().verticalBrush(local));
    symbol.end();
    painter.drawImage(box.topLeft(), image);
}

} // namespace pelko
