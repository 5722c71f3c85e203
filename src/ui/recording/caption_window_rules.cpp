/*
 * Computes the caption panel's geometry, opacity and control layout from plain values, and reads
 * and writes the stored ones through Settings. Nothing is kept between calls. A stored frame
 * passes from savedFrame(), which checks only its types, to openingFrame(), which checks it
 * against the current screens and falls back to a default. A stored opacity is clamped as it is
 * read.
 */
#include "ui/recording/caption_window_rules.h"

#include "core/settings.h"

#include <QVariantMap>
#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace pelko::caption_window {

bool storedPinned(const Settings &settings)
{
    return settings.boolValue(QLatin1StringView(kPinnedKey)).value_or(true);
}

double storedOpacity(const Settings &settings)
{
    return clampedOpacity(settings.doubleValue(QLatin1StringView(kOpacityKey)).value_or(kDefaultOpacity));
}

double clampedOpacity(double opacity)
{
    // std::clamp would let NaN through, so non-finite values take the default first.
    if (!std::isfinite(opacity))
        return kDefaultOpacity;
    return std::clamp(opacity, kMinimumOpacity, 1.0);
}

QString opacityTitle(double opacity)
{
    return QString::number(std::lround(opacity * 100)) + u'%';
}

double backgroundAlpha(double opacity)
{
    // Written as a negated comparison so that NaN also ends up here.
    if (!(opacity >= kMinimumOpacity))
        return 0.70;
    // Maps 0.4 ... 1.0 linearly onto 0.70 ... 0.96: 0.88 gives 0.7 + 0.8 * 0.26 = 0.908.
    return 0.7 + (std::min(opacity, 1.0) - kMinimumOpacity) / 0.6 * 0.26;
}

double captionSize(double width)
{
    // A 560 wide panel gets about 21.5; the limits take over below 364 and above 884.
    return std::clamp(width / 26, 14.0, 34.0);
}

TopBar topBar(double width, bool recording)
{
    TopBar bar;
    bar.pinAndOpacity = width >= kFullControlsWidth;
    bar.moreMenu = !bar.pinAndOpacity;
    bar.pause = width >= kPauseControlWidth && recording;
    return bar;
}

bool isUsableFrame(const QRectF &frame, const QList<QRectF> &screens)
{
    // The negated test also rejects a NaN width or height.
    if (!(frame.width() >= kMinimumSize.width() && frame.height() >= kMinimumSize.height()))
        return false;
    return std::any_of(screens.begin(), screens.end(), [&](const QRectF &screen) {
        // Overlap and size must hold for the same screen; one of 1440 × 900 accepts at most 1296 ×
        // 810.
        return screen.intersects(frame) && frame.width() <= 0.9 * screen.width()
            && frame.height() <= 0.9 * screen.height();
    });
}

QRectF defaultFrame(const std::optional<QRectF> &screen)
{
    // With the fallback screen the frame's top left corner is at 856, 726.
    const QRectF area = screen.value_or(kFallbackScreen);
    // Screen coordinates grow downward here, so the bottom edge is the larger y.
    return QRectF(area.right() - kContentSize.width() - kMargin, area.bottom() - kContentSize.height() - kMargin,
                  kContentSize.width(), kContentSize.height());
}

QRectF openingFrame(const std::optional<QRectF> &saved, const QList<QRectF> &screens)
{
    if (saved && isUsableFrame(*saved, screens))
        return *saved;
    return defaultFrame(screens.isEmpty() ? std::nullopt : std::optional<QRectF>(screens.first()));
}

std::optional<QRectF> savedFrame(const Settings &settings)
{
    const std::optional<QVariantMap> stored = settings.dictValue(QLatin1StringView(kFrameKey));
    if (!stored)
        return std::nullopt;
    double values[4];
    const QString names[4] = {u"x"_s, u"y"_s, u"width"_s, u"height"_s};
    for (int i = 0; i < 4; ++i) {
        const QVariant value = stored->value(names[i]);
        bool ok = false;
        values[i] = value.toDouble(&ok);
        if (!ok || !std::isfinite(values[i]) || (value.typeId() != QMetaType::Double
                                                 && value.typeId() != QMetaType::LongLong
                                                 && value.typeId() != QMetaType::Int))
            return std::nullopt;
    }
    return QRectF(values[0], values[1], values[2], values[3]);
}

void saveFrame(Settings &settings, const QRectF &frame)
{
    settings.setDict(QLatin1StringView(kFrameKey), QVariantMap{{u"x"_s, frame.x()},
                                                                {u"y"_s, frame.y()},
                                                                {u"width"_s, frame.width()},
                                                                {u"height"_s, frame.height()}});
}

bool pressDragsPanel(const QPointF &pos, const QSizeF &size, const QRectF &jumpControl)
{
    const double x = pos.x();
    const double t = pos.y();
    // The bounds are exclusive: at 560 × 150 a drag needs x between 8 and 552 and y between 36 and
    // 142.
    return t > kTopBarHeight && t < size.height() - 8 && x > 8 && x < size.width() - 8 && !jumpControl.contains(pos);
}

bool secondChanged(double shown, double now)
{
    // 12.1 to 12.9 is no change, 12.9 to 13.0 is one.
    return std::trunc(shown) != std::trunc(now);
}

} // namespace pelko::caption_window
