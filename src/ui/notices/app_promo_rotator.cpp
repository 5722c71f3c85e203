/*
 * Shows one line at a time in turn: slot 0 is the base widget, slots 1 to n are the store's active
 * promotions. While visible and not paused, a timed step advances the slot and books the next
 * step; a change in the store, in the pause or in visibility goes through restart(). showSlot()
 * swaps the widget in the slot, and for an animated change it takes pictures of the old and new
 * lines, which paintEvent() blends until the motion finishes and the real widget is shown. A
 * promotion's line is a button that opens its link when that link is valid.
 */
#include "ui/notices/app_promo_rotator.h"

#include "platform/reduce_motion.h"

#include "core/bilingual_text.h"
#include "notices/app_popup_notice.h"
#include "notices/notice_api.h"
#include "ui/kit/appearance.h"
#include "ui/kit/button_styles.h"
#include "ui/kit/first_frame.h"
#include "ui/kit/shadow.h"
#include "ui/kit/spring.h"
#include "ui/kit/symbol_icon.h"
#include "ui/kit/theme_colors.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>
#include <QStringList>
#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace pelko {

namespace app_promo_rotator_detail {

inline constexpr qreal kSpacing = 6;

// The line's pieces at a font size: the sparkle, the title, the subtitle and the chevron, laid out left to right.
struct LineLayout {
    QFont titleFont;
    QFont subtitleFont;
    qreal sparkle;
    qreal chevron;
    qreal height;
};

// The marks scale with the text: at size 10 the sparkle is 8 and the chevron 7.2. The height comes
// from the title font alone, rounded up to whole pixels.
LineLayout lineLayout(qreal fontSize, FontWeight weight)
{
    LineLayout layout{appFont(fontSize, weight), appFont(fontSize, FontWeight::regular), fontSize * 0.8,
                      fontSize * 0.72, 0};
    layout.height = std::ceil(QFontMetricsF(layout.titleFont).height());
    return layout;
}

// A picture blurred with the kit's Gaussian, channel by channel, padded so the blur can spread past its edges.
QImage blurred(const QPixmap &pixmap, qreal sigma, int padding)
{
    QImage source = pixmap.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const qreal ratio = pixmap.devicePixelRatio();
    const int pad = int(std::ceil(padding * ratio));
    QImage padded(source.width() + 2 * pad, source.height() + 2 * pad, QImage::Format_ARGB32_Premultiplied);
    padded.fill(Qt::transparent);
    {
        QPainter painter(&padded);
        painter.drawImage(pad, pad, source);
    }
    // A blur this small is skipped, which spares the per-pixel work for the plain fade under
    // reduce motion.
    if (sigma > 0.05) {
        std::array<QImage, 4> channels;
        for (QImage &channel : channels)
            channel = QImage(padded.size(), QImage::Format_Alpha8);
        // blurAlpha() works on one 8-bit channel, so the pixels are split into four planes here
        // and joined again after the blur.
        for (int y = 0; y < padded.height(); ++y) {
            const auto *line = reinterpret_cast<const QRgb *>(padded.constScanLine(y));
            for (int x = 0; x < padded.width(); ++x) {
                channels[0].scanLine(y)[x] = uchar(qAlpha(line[x]));
                channels[1].scanLine(y)[x] = uchar(qRed(line[x]));
                channels[2].scanLine(y)[x] = uchar(qGreen(line[x]));
                channels[3].scanLine(y)[x] = uchar(qBlue(line[x]));
            }
        }
        for (QImage &channel : channels)
            blurAlpha(channel, sigma * ratio);
        for (int y = 0; y < padded.height(); ++y) {
            auto *line = reinterpret_cast<QRgb *>(padded.scanLine(y));
            for (int x = 0; x < padded.width(); ++x) {
                const int alpha = channels[0].constScanLine(y)[x];
                // Premultiplied colour never exceeds its alpha.
                line[x] = qRgba(std::min<int>(channels[1].constScanLine(y)[x], alpha),
                                std::min<int>(channels[2].constScanLine(y)[x], alpha),
                                std::min<int>(channels[3].constScanLine(y)[x], alpha), alpha);
            }
        }
    }
    padded.setDevicePixelRatio(ratio);
    return padded;
}

// One side of a change: scale about the leading edge's middle, blur, vertical offset and opacity.
struct PromoFX {
    qreal scale = 1;
    qreal blur = 0;
    qreal y = 0;
    qreal opacity = 1;
};

// The leading edge's middle stays fixed because the origin is moved there before scaling and back
// afterwards. At height 20 and scale 0.9 the top edge lands at 1 and the bottom at 19.
void paintWithFX(QPainter &painter, const QPixmap &picture, const PromoFX &fx, qreal height)
{
    if (picture.isNull() || fx.opacity <= 0)
        return;
    // Three times the blur leaves room for its spread. A blur of 6 pads by 18, and drawing from
    // (-18, -18) below puts the picture itself back at the origin.
    const int padding = int(std::ceil(fx.blur * 3));
    const QImage image = blurred(picture, fx.blur, padding);
    painter.save();
    painter.setOpacity(std::clamp(fx.opacity, 0.0, 1.0));
    painter.translate(0, fx.y + height / 2);
    painter.scale(fx.scale, fx.scale);
    painter.translate(0, -height / 2);
    painter.drawImage(QPointF(-padding, -padding), image);
    painter.restore();
}

} // namespace app_promo_rotator_detail

// Empty when hexRGB() yields no colour, which lets the caller choose a fallback;
// AppPromoLine::accent() takes the brand colour.
std::optional<QColor> promoAccentColor(const std::optional<QString> &accent)
{
    const std::optional<RGB> color = hexRGB(accent);
    if (!color)
        return std::nullopt;
    return QColor::fromRgb(QRgb(rgbHex(*color)));
}

// The link is read from m_promo, not from the moved-from argument, so m_promo has to be
// initialised before m_link.
AppPromoLine::AppPromoLine(AppPromo promo, qreal fontSize, FontWeight weight, QWidget *parent)
    : StyledButton(std::make_unique<PlainBounceStyle>(), {}, parent)
    , m_promo(std::move(promo))
    , m_link(validatedLinkURL(m_promo.url))
    , m_fontSize(fontSize)
    , m_weight(weight)
{
    setAccessibleName(m_promo.subtitle ? m_promo.title + u' ' + *m_promo.subtitle : m_promo.title);
    if (m_link) {
        setAccessibleDescription(bilingualText(u"打开链接"_s, u"Opens the link"_s));
        setCursor(Qt::PointingHandCursor);
        connect(this, &QAbstractButton::clicked, this, [this] { openPopupLink(*m_link); });
    } else {
        // Plain content: no press, no focus.
        setEnabled(false);
        setFocusPolicy(Qt::NoFocus);
    }
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    repaintOnColorChange(this);
}

QColor AppPromoLine::accent() const
{
    return promoAccentColor(m_promo.accent).value_or(themeBrandColor().color());
}

// Adds up the same pieces and gaps that paintEvent() lays out, so the two must change together. At
// size 10, a title 60 wide with a link and no subtitle needs 8 + 6 + 60 + 6 + 7.2 = 87.2, rounded
// up to 88.
QSize AppPromoLine::sizeHint() const
{
    using namespace app_promo_rotator_detail;
    const LineLayout layout = lineLayout(m_fontSize, m_weight);
    qreal width = layout.sparkle + kSpacing + QFontMetricsF(layout.titleFont).horizontalAdvance(m_promo.title);
    if (m_promo.subtitle)
        width += kSpacing + QFontMetricsF(layout.subtitleFont).horizontalAdvance(*m_promo.subtitle);
    if (m_link)
        width += kSpacing + layout.chevron;
    return QSize(int(std::ceil(width)), int(layout.height));
}

QSize AppPromoLine::minimumSizeHint() const
{
    // Width 0 lets a layout make the row narrower than its text; painting then elides it.
    return QSize(0, sizeHint().height());
}

void AppPromoLine::paintEvent(QPaintEvent *)
{
    using namespace app_promo_rotator_detail;
    const LineLayout layout = lineLayout(m_fontSize, m_weight);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The press bounce scales the whole row about its centre.
    const qreal centreY = height() / 2.0;
    qreal x = 0;
    const qreal right = width();
    paintSymbol(painter, QRectF(x, centreY - layout.sparkle / 2, layout.sparkle, layout.sparkle), u"sparkle"_s,
                accent());
    x += layout.sparkle + kSpacing;
    // The chevron keeps its place at the end of what fits; the texts are cut at the tail.
    const qreal chevronRoom = m_link ? kSpacing + layout.chevron : 0;
    // At size 10 and width 100 with a link, text starts at 14 and must end by 86.8, leaving 72.8
    // for the title. If the elided title is 70 wide, x moves to 90, past the limit, and the
    // subtitle is left out.
    const auto drawText = [&](const QString &text, const QFont &font, const QColor &color) {
        if (x >= right - chevronRoom)
            return;
        const QFontMetricsF metrics(font);
        const QString shown = metrics.elidedText(text, Qt::ElideRight, right - chevronRoom - x);
        painter.setFont(font);
        painter.setPen(color);
        // Centres the font's box on the row: with ascent 10, descent 4 and a centre at 10, the
        // baseline is 13 and the box runs from 3 to 17.
        painter.drawText(QPointF(x, centreY + (metrics.ascent() - metrics.descent()) / 2), shown);
        x += metrics.horizontalAdvance(shown) + kSpacing;
    };
    drawText(m_promo.title, layout.titleFont, primaryTextColor().color());
    if (m_promo.subtitle)
        drawText(*m_promo.subtitle, layout.subtitleFont, secondaryTextColor().color());
    if (m_link) {
        // x already includes the gap after the last text, so the chevron follows the text directly
        // and is held inside the right edge when that would overrun.
        const qreal left = std::min(x, right - layout.chevron);
        paintSymbol(painter, QRectF(left, centreY - layout.chevron / 2, layout.chevron, layout.chevron),
                    u"chevron.right"_s, primaryTextColor().withOpacity(0.3).color());
    }
}

AppPromoRotator::AppPromoRotator(qreal fontSize, FontWeight weight, QWidget *parent)
    : AppPromoRotator(fontSize, weight, nullptr, nullptr, parent)
{
}

AppPromoRotator::AppPromoRotator(qreal fontSize, FontWeight weight, AppPromoStore *store, Clock *clock,
                                 QWidget *parent)
    : QWidget(parent), m_fontSize(fontSize), m_weight(weight), m_store(store), m_clock(clock),
      m_motion(new SpringAnimation(this))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    ReduceMotion::follow(this, [this](bool on) { setReduceMotion(on); });
    connect(m_motion, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_progress = value.toReal();
        update();
    });
    // Hands over from the pictures to the live widget, which showSlot() kept hidden during the
    // motion and which takes no clicks until now.
    connect(m_motion, &QVariantAnimation::finished, this, [this] {
        m_progress = 1;
        m_leaving = {};
        m_arriving = {};
        if (m_content)
            m_content->show();
        update();
    });
    // The `this->` is needed because the constructor's parameter `store` hides the method; the
    // parameter may be null, while the method falls back to the shared store.
    connect(&this->store(), &AppPromoStore::allChanged, this, [this] {
        showSlot(isVisible());
        restart();
    });
    showSlot(false);
}

AppPromoRotator::~AppPromoRotator() = default;

AppPromoStore &AppPromoRotator::store() const
{
    return m_store ? *m_store : AppPromoStore::shared();
}

Clock &AppPromoRotator::clock() const
{
    return m_clock ? *m_clock : Clock::shared();
}

void AppPromoRotator::setBase(QWidget *base)
{
    if (m_base == base)
        return;
    // A base that is on screen is not deleted here: once m_base points to the new one, showSlot()
    // sees the old widget as no longer the base and deletes it.
    if (m_base && m_base != m_content)
        m_base->deleteLater();
    m_base = base;
    if (base) {
        base->setParent(this);
        base->hide();
    }
    // Any base has the slot id "base", so without clearing the shown id showSlot() would take the
    // new base for the one already there.
    m_shownID.clear();
    showSlot(false);
    updateGeometry();
}

void AppPromoRotator::setPaused(bool paused)
{
    if (m_paused == paused)
        return;
    m_paused = paused;
    restart();
}

// An index past the last active promotion gives a null id: with two active, index 3 fails the
// check since 3 - 1 is not below 2. makeContent() returns no widget in the same case, so the two
// conditions must stay in step.
QString AppPromoRotator::slotID() const
{
    const QList<AppPromo> active = store().active();
    if (m_index == 0 || active.isEmpty() || m_index - 1 >= active.size())
        return m_index == 0 || active.isEmpty() ? u"base"_s : QString();
    return u"promo-"_s + active.at(m_index - 1).id;
}

// Active ids in order plus the pause state, such as "a,b-false". restart() records it and
// advance() compares against it to notice that the set changed during a wait.
QString AppPromoRotator::taskKey() const
{
    QStringList ids;
    for (const AppPromo &promo : store().active())
        ids << promo.id;
    return ids.join(u',') + u'-' + (m_paused ? u"true"_s : u"false"_s);
}

// Brings the rotation in line with the current promotions, pause and visibility. The pending step
// goes first, so two steps never run side by side. While hidden it stops there, and showEvent()
// calls it again. An index beyond the remaining promotions falls back to the base, and with none
// active no step is booked.
void AppPromoRotator::restart()
{
    m_step.reset();
    m_key = taskKey();
    if (!isVisible())
        return;
    const qsizetype count = store().active().size();
    if (count == 0) {
        setIndex(0, true);
        return;
    }
    if (m_index > count)
        setIndex(0, true);
    if (m_paused)
        return;
    scheduleStep();
}

void AppPromoRotator::scheduleStep()
{
    // The period is read afresh before every wait.
    const auto period = Milliseconds(qint64(std::llround(store().rotateSeconds() * 1000)));
    m_step = clock().callAfter(period, this, [this] {
        // Cleared before advance(), which may store the next step in m_step; clearing it
        // afterwards would drop that new step.
        m_step.reset();
        advance();
    });
}

void AppPromoRotator::advance()
{
    const int count = int(store().active().size());
    // The extra one counts the base: with two promotions the index runs 0, 1, 2, 0. With none left
    // the remainder is 0, which is the base again.
    setIndex((m_index + 1) % (count + 1), true);
    // A promotion that entered or left its window shows at this step; the rotation then starts over for it.
    if (taskKey() != m_key)
        restart();
    else if (!m_paused)
        scheduleStep();
}

void AppPromoRotator::setIndex(int index, bool animated)
{
    m_index = index;
    showSlot(animated && isVisible());
}

// The base is handed out as it is, while a promotion gets a new line on each call. That is why
// showSlot() deletes the widget it replaces unless it is the base.
QWidget *AppPromoRotator::makeContent()
{
    const QList<AppPromo> active = store().active();
    if (m_index == 0 || active.isEmpty())
        return m_base;
    if (m_index - 1 < active.size())
        return new AppPromoLine(active.at(m_index - 1), m_fontSize, m_weight, this);
    return nullptr;
}

void AppPromoRotator::showSlot(bool animated)
{
    const QString id = slotID();
    // Nothing moves when the slot stays the same, for example when the only promotion ends while
    // the base is showing and the step goes from 0 to 0.
    if (id == m_shownID && m_content)
        return;
    m_shownID = id;
    QWidget *old = m_content;
    // Taken before the old widget is hidden and possibly scheduled for deletion, as the motion has
    // only this picture of it left.
    if (animated && old)
        m_leaving = old->grab();
    if (old) {
        old->hide();
        if (old != m_base)
            old->deleteLater();
    }
    m_content = makeContent();
    if (!m_content) {
        update();
        return;
    }
    // Sized before the grab below, so the picture has the dimensions the live widget will have
    // when it takes over.
    m_content->setGeometry(rect());
    if (!animated) {
        // Stopping an animation does not emit finished(), so the end state is set by hand here.
        m_motion->stop();
        m_progress = 1;
        m_leaving = {};
        m_content->show();
        update();
        return;
    }
    m_arriving = m_content->grab();
    m_content->hide();
    m_progress = 0;
    if (m_reduceMotion)
        m_motion->setTimingCurve(easeInOutCurve(), Milliseconds(350));
    else
        m_motion->setSpring(Spring::fromResponse(0.55, 0.82));
    m_motion->animate(0.0, 1.0);
}

void AppPromoRotator::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The server is asked once this has painted: the request is no part of the frame the user waits for, and its
    // answer could not reach that frame anyway.
    afterFirstFrame(this, [this] { store().refresh(); });
    // Starts at once with the promotions the store already holds; if the refresh changes them,
    // allChanged leads to another restart().
    restart();
}

void AppPromoRotator::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // Leaving the screen ends the rotation; coming back starts it again.
    m_step.reset();
}

void AppPromoRotator::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_content)
        m_content->setGeometry(rect());
}

QSize AppPromoRotator::sizeHint() const
{
    const qreal line = app_promo_rotator_detail::lineLayout(m_fontSize, m_weight).height;
    const int baseHeight = m_base ? m_base->sizeHint().height() : 0;
    // The taller of base and promotion line is used, so the height stays the same as slots change.
    // The width follows the base alone, and a longer promotion is cut to what it is given.
    return QSize(m_base ? m_base->sizeHint().width() : 0, std::max(int(line), baseHeight));
}

QSize AppPromoRotator::minimumSizeHint() const
{
    return QSize(0, sizeHint().height());
}

void AppPromoRotator::paintEvent(QPaintEvent *)
{
    using namespace app_promo_rotator_detail;
    if (m_progress >= 1 || (m_leaving.isNull() && m_arriving.isNull()))
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const qreal p = m_progress;
    const qreal h = height();
    if (m_reduceMotion) {
        // Only the opacity changes here: halfway through, both lines are drawn in place at 0.5.
        paintWithFX(painter, m_leaving, PromoFX{1, 0, 0, 1 - p}, h);
        paintWithFX(painter, m_arriving, PromoFX{1, 0, 0, p}, h);
        return;
    }
    // The old line lifts away; the new one rises into place out of a blur.
    const qreal out = std::clamp(p, 0.0, 1.0);
    // Halfway, the old line is at scale 0.98, blur 3, 3 up and half opaque, while the new one is
    // at scale 0.95, blur 4, 3 down and half opaque.
    paintWithFX(painter, m_leaving, PromoFX{1 - 0.04 * out, 6 * out, -6 * out, 1 - out}, h);
    paintWithFX(painter, m_arriving, PromoFX{0.9 + 0.1 * p, 8 * std::max(0.0, 1 - p), 6 * (1 - p), std::min(1.0, p)}, h);
}

} // namespace pelko
