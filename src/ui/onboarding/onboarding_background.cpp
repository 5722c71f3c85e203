#include "ui/onboarding/onboarding_background.h"

#include "platform/reduce_motion.h"
#include "ui/kit/appearance.h"
#include "ui/kit/spring.h"
#include "ui/kit/theme_colors.h"
#include "ui/kit/theme_store.h"

#include <QPainter>
#include <QRadialGradient>
#include <QVariantAnimation>
#include <algorithm>
#include <cmath>
#include <cstring>

namespace pelko {

namespace onboarding_background_detail {

// How far past the disc's edge the blur still shows: three standard deviations.
constexpr qreal kBlurReach = 3;
constexpr int kProfileStops = 28;

// The share of a disc of radius `radius` blurred with a standard deviation of `sigma` that covers a point at
// `distance` from its centre (the straight-edge approximation, close for discs much wider than the blur).
qreal blurredDiscCoverage(qreal distance, qreal radius, qreal sigma)
{
    if (sigma <= 0)
        return distance <= radius ? 1 : 0;
    return 0.5 * std::erfc((distance - radius) / (sigma * std::sqrt(2.0)));
}

} // namespace onboarding_background_detail

const OnboardingBackground::Glow &OnboardingBackground::brandGlow()
{
    static const Glow glow{0.16, 0.056, 0.75, 0.12, QPointF(-0.18, -0.38), QPointF(-0.30, -0.30)};
    return glow;
}

const OnboardingBackground::Glow &OnboardingBackground::lightGlow()
{
    static const Glow glow{0.12, 0.042, 0.6, 0.12, QPointF(0.36, 0.26), QPointF(0.26, 0.36)};
    return glow;
}

OnboardingBackground::OnboardingBackground(QWidget *parent)
    : QWidget(parent)
    , m_animation(new QVariantAnimation(this))
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    // There and back in one loop; the ease-in-out applies to each way on its own.
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(2.0);
    m_animation->setDuration(2 * kDriftMilliseconds);
    m_animation->setLoopCount(-1);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        const qreal phase = value.toReal();
        setDrift(easeInOutCurve().valueForProgress(phase <= 1 ? phase : 2 - phase));
    });
    repaintOnColorChange(this);
    connect(&ThemeStore::shared(), &ThemeStore::currentChanged, this, qOverload<>(&QWidget::update));
    ReduceMotion::follow(this, [this](bool on) { setReduceMotion(on); });
}

bool OnboardingBackground::isDrifting() const
{
    return m_animation->state() == QAbstractAnimation::Running;
}

void OnboardingBackground::setReduceMotion(bool reduceMotion)
{
    m_reduceMotion = reduceMotion;
    updateMotion();
}

void OnboardingBackground::setDrift(qreal drift)
{
    if (m_drift == drift)
        return;
    m_drift = drift;
    update();
}

void OnboardingBackground::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    updateMotion();
}

void OnboardingBackground::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    updateMotion();
}

void OnboardingBackground::updateMotion()
{
    if (m_reduceMotion || !isVisible()) {
        m_animation->stop();
        // Still glows stay at their first places.
        if (m_reduceMotion)
            setDrift(0);
        return;
    }
    if (m_animation->state() != QAbstractAnimation::Running)
        m_animation->start();
}

QPointF OnboardingBackground::glowCentre(const Glow &glow, QSizeF size, qreal drift)
{
    const QPointF share = glow.restOffset + (glow.driftOffset - glow.restOffset) * drift;
    return QPointF(size.width() / 2 + share.x() * size.width(), size.height() / 2 + share.y() * size.height());
}

qreal OnboardingBackground::glowOpacity(const Glow &glow, ColorScheme scheme)
{
    return scheme == ColorScheme::dark ? glow.darkOpacity : glow.lightOpacity;
}

QImage OnboardingBackground::glowImage(qreal diameter, qreal blur, const QColor &color, qreal pixelsPerPoint)
{
    using namespace onboarding_background_detail;
    const qreal radius = diameter / 2;
    const qreal reach = radius + kBlurReach * blur;
    const int side = std::max(1, int(std::ceil(2 * reach * pixelsPerPoint)));
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QRadialGradient gradient(QPointF(side / 2.0, side / 2.0), side / 2.0);
    for (int i = 0; i <= kProfileStops; ++i) {
        const qreal at = qreal(i) / kProfileStops;
        QColor stop = color;
        stop.setAlphaF(float(color.alphaF() * blurredDiscCoverage(at * reach, radius, blur)));
        gradient.setColorAt(at, stop);
    }
    QPainter painter(&image);
    painter.setPen(Qt::NoPen);
    painter.setBrush(gradient);
    painter.drawRect(image.rect());
    painter.end();
    return image;
}

const QImage &OnboardingBackground::cachedGlow(CachedGlow &cache, qreal diameter, qreal blur, const QColor &color,
                                               qreal ratio)
{
    if (cache.image.isNull() || cache.diameter != diameter || cache.blur != blur || cache.color != color
        || cache.pixelsPerPoint != ratio) {
        cache = CachedGlow{diameter, blur, color, ratio, glowImage(diameter, blur, color, ratio)};
    }
    return cache.image;
}

void OnboardingBackground::paintEvent(QPaintEvent *)
{
    const ColorScheme scheme = Appearance::currentColorScheme();
    const QSizeF size(width(), height());
    const qreal larger = std::max(size.width(), size.height());
    // The frame is composed at one pixel per kDetail points and then copied up without filtering: the glows change
    // by well under one colour step across such a pixel, so the copy looks the same as a full-size composition and
    // costs one plain copy of the window.
    const QSize frameSize(std::max(1, int(std::ceil(size.width() / kDetail))),
                          std::max(1, int(std::ceil(size.height() / kDetail))));
    if (m_frame.size() != frameSize)
        m_frame = QImage(frameSize, QImage::Format_RGB32);
    m_frame.fill(themeWindowBackground().resolved(scheme));
    {
        QPainter frame(&m_frame);
        frame.setRenderHint(QPainter::SmoothPixmapTransform);
        const auto paintGlow = [&](const Glow &glow, CachedGlow &cache, const QColor &base) {
            QColor color = base;
            color.setAlphaF(float(glowOpacity(glow, scheme)));
            const QImage &image =
                cachedGlow(cache, glow.widthShare * larger, glow.blurShare * larger, color, 1.0 / kDetail);
            const QPointF centre = glowCentre(glow, size, m_drift) / kDetail;
            const QSizeF extent(image.width(), image.height());
            frame.drawImage(QRectF(centre - QPointF(extent.width() / 2, extent.height() / 2), extent), image);
        };
        paintGlow(brandGlow(), m_brandCache, themeBrandColor().resolved(scheme));
        paintGlow(lightGlow(), m_lightCache, themeBrandLight().resolved(scheme));
    }
    QPainter painter(this);
    const qreal ratio = std::max<qreal>(1, painter.deviceTransform().m11());
    const int factor = int(std::lround(kDetail * ratio));
    if (std::abs(kDetail * ratio - factor) > 1e-6) {
        painter.drawImage(QRectF(0, 0, frameSize.width() * kDetail, frameSize.height() * kDetail), m_frame);
        return;
    }
    // A whole number of device pixels per frame pixel: each row is widened once and copied down, and the result
    // goes out in one plain copy.
    const QSize full = frameSize * factor;
    if (m_full.size() != full)
        m_full = QImage(full, QImage::Format_RGB32);
    const qsizetype rowBytes = m_full.bytesPerLine();
    for (int y = 0; y < frameSize.height(); ++y) {
        const auto *from = reinterpret_cast<const QRgb *>(m_frame.constScanLine(y));
        auto *to = reinterpret_cast<QRgb *>(m_full.scanLine(y * factor));
        for (int x = 0; x < frameSize.width(); ++x)
            to = std::fill_n(to, factor, from[x]);
        const uchar *row = m_full.constScanLine(y * factor);
        for (int r = 1; r < factor; ++r)
            std::memcpy(m_full.scanLine(y * factor + r), row, size_t(rowBytes));
    }
    m_full.setDevicePixelRatio(ratio);
    painter.drawImage(QPointF(0, 0), m_full);
}

} // namespace pelko
