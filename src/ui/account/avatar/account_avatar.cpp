/*
 * Draws round account pictures in layers: a gradient ring, a shadowed inner disc, then a photo or
 * an animal clipped to that disc. Sizes derive from the outer diameter through avatarGeometry and
 * colours from the theme id through avatarPalette. Decoded animals and blurred shadow layers sit
 * in two process-wide caches, each behind its own mutex, because both a start-up thread and
 * painting ask for them; whichever comes first fills them. The widgets keep only a size and an
 * animal, user id or content function. Theme, look and stored pictures are read at paint time, so
 * a plain update() is enough to show a change.
 */
#include "ui/account/avatar/account_avatar.h"

#include "account/avatars/animal_avatar_store.h"
#include "account/avatars/avatar_store.h"
#include "core/start_up_workers.h"
#include "ui/kit/accessibility_hidden.h"
#include "ui/kit/appearance.h"
#include "ui/kit/shadow.h"
#include "ui/kit/theme_store.h"

#include <QHash>
#include <QImageReader>
#include <QMutex>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QtMath>
#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace pelko {

namespace account_avatar_detail {

QColor rgb(ColorValue value)
{
    // QColor::fromRgb ignores the alpha byte and gives an opaque colour, so the palette table can
    // be written without one: 0xFBF8F2 becomes 251, 248, 242 at full opacity.
    return QColor::fromRgb(value);
}

QColor withAlpha(QColor color, qreal opacity)
{
    color.setAlphaF(opacity);
    return color;
}

// The animals are PNG files of the program's own, read by Qt's built-in reader: a reader left to find the format
// itself first asks every image plug-in, loading each one's library (a dozen, under the dynamic loader's lock, which
// the main thread then waits for) before it falls back to the built-in one.
QImage readOwnPng(const QString &path)
{
    QImageReader reader(path, "png");
    // Without this the reader would still probe the content and the format named above would only
    // be a hint.
    reader.setAutoDetectImageFormat(false);
    return reader.read();
}

// The animal's picture, decoded once. A start-up thread may decode it while the window is being built.
QImage animalImage(AvatarAnimal animal)
{
    static QMutex lock;
    static QHash<int, QImage> images;
    // The lock is held through the decoding, so a second caller waits for the first result instead
    // of decoding the same file again.
    const QMutexLocker locked(&lock);
    auto found = images.find(int(animal));
    // A picture that can't be read is stored as a null image, so the file isn't tried again.
    // Premultiplied ARGB is the format QPainter composites fastest.
    if (found == images.end())
        found = images.insert(int(animal), readOwnPng(avatarAnimalImagePath(animal)).convertToFormat(
                                               QImage::Format_ARGB32_Premultiplied));
    // The caller gets an implicitly shared copy: no pixels are copied, and it stays valid after
    // the lock is released and the hash grows.
    return *found;
}

// The image fitted, aspect kept, into a square of `side` centred in `inner`.
QRectF imageRect(const QImage &image, const QRectF &inner, qreal side)
{
    // A null image keeps the whole square. Otherwise the longer edge fills it: 200 × 100 pixels
    // with a side of 74 gives 74 × 37, centred in `inner`.
    QSizeF fitted(side, side);
    if (!image.isNull())
        fitted = QSizeF(image.size()).scaled(fitted, Qt::KeepAspectRatio);
    return QRectF(inner.center() - QPointF(fitted.width() / 2, fitted.height() / 2), fitted);
}

// The image's alpha as a mask of `pixels` square, the fitted image placed as in imageRect.
QImage alphaMask(const QImage &image, int pixels, const QRectF &placed)
{
    // The mask covers the whole square and not just the image, which leaves the blur a transparent
    // margin to spread into: 13 % on either side of a square image that takes up 74 %.
    QImage mask(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    mask.fill(Qt::transparent);
    QPainter painter(&mask);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(placed, image);
    painter.end();
    return mask.convertToFormat(QImage::Format_Alpha8);
}

// `alpha` (blurred) filled with `color` at `offset` pixels, drawn onto `target`.
void drawTinted(QImage &target, const QImage &alpha, const QColor &color, const QPointF &offset)
{
    QImage tinted(alpha.size(), QImage::Format_ARGB32_Premultiplied);
    tinted.fill(color);
    QPainter mask(&tinted);
    // DestinationIn keeps the fill colour and multiplies its alpha by the mask's, so a colour at
    // 0.33 under a half-covered pixel ends at about 0.165.
    mask.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    mask.drawImage(0, 0, alpha);
    mask.end();
    QPainter painter(&target);
    painter.drawImage(offset, tinted);
}

} // namespace account_avatar_detail

AvatarPalette avatarPalette(const QString &themeID)
{
    // The four pairs follow the field order of AvatarPalette. The last one isn't a gradient: its
    // first colour ends the ring, its second is the glow.
    static const QHash<QString, AvatarPalette> table{
        {u"Porcelain"_s, {{0xFBF8F2, 0xE9EEF7}, {0x22345C, 0x121D38}, {0xC9D8F5, 0x6F95DE}, {0x3E6FCF, 0x8FB2F2}}},
        {u"DeepOcean"_s, {{0xE4F2F7, 0xCBE5EF}, {0x0B3A58, 0x05223A}, {0x8FD0E4, 0x2B80A8}, {0x0F4775, 0x5EB2CD}}},
        {u"Sage"_s, {{0xEDF4EE, 0xD8E8DD}, {0x1E3D30, 0x11261D}, {0xD3E5D9, 0x7FA593}, {0x4E7D6A, 0x9CC7B3}}},
        {u"Dusk"_s, {{0xFDEDE4, 0xF3DCE7}, {0x45243F, 0x271428}, {0xF6C7A6, 0xC27691}, {0x804877, 0xE7A0BE}}},
        {u"ObsidianGold"_s, {{0xF7F1E3, 0xECE2CC}, {0x26231C, 0x121215}, {0xFBEBC2, 0xDDB96F}, {0xA27A2C, 0xE6C886}}},
        {u"Titanium"_s, {{0xF4F6F8, 0xDFE4E9}, {0x30353C, 0x1A1D22}, {0xFFFFFF, 0xC3CAD2}, {0x7D8792, 0xCDD3DA}}},
        {u"AuroraNight"_s, {{0xE6FAF3, 0xDCDBFF}, {0x1E4A6E, 0x17134A}, {0xA8F0DC, 0x7C80F0}, {0x3D3AAE, 0xA3ABFF}}},
    };
    static const AvatarPalette fallback{{0xEAF3FF, 0xD3E5FF}, {0x1A3366, 0x0E1F44}, {0x8CC4FF, 0x2F86F6},
                                        {0x1F5FD0, 0x5B9AF8}};
    return table.value(themeID, fallback);
}

AvatarGeometry avatarGeometry(qreal size)
{
    AvatarGeometry g;
    g.size = size;
    // At size 100 the ring is 4, the gap 3.5 and the inner circle 85. At size 20 the floors apply:
    // ring 1.5, gap 1, inner 15. The floors alone take 5 points of the diameter, so `inner` is
    // positive only for sizes above 5.
    g.ring = std::max(1.5, 0.04 * size);
    g.gap = std::max(1.0, 0.035 * size);
    g.inner = size - 2 * (g.ring + g.gap);
    g.frameShadowRadius = 0.08 * size;
    g.frameShadowOffset = 0.06 * size;
    // The fractions of `inner` from here on are written out again in animalShadowLayer and
    // paintAnimalContent. Change them together, or these measures no longer describe what is
    // painted.
    g.animalImage = 0.74 * g.inner;
    g.glowRadius = 0.12 * g.inner;
    g.dropShadowRadius = std::max(1.0, 0.06 * g.inner);
    g.dropShadowOffset = std::max(1.0, 0.05 * g.inner);
    return g;
}

void paintThemedAvatarFrame(QPainter &painter, const QRectF &rect, const QString &themeID, const AvatarContent &content)
{
    using account_avatar_detail::rgb;
    // Only the width is measured; the rectangle is expected to be square.
    const AvatarGeometry g = avatarGeometry(rect.width());
    const AvatarPalette palette = avatarPalette(themeID);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);

    // A line through the centre tilted 20° from the vertical, top to bottom.
    const qreal s = std::sin(qDegreesToRadians(20.0)) / 2, c = std::cos(qDegreesToRadians(20.0)) / 2;
    // The gradient line is one diameter long. For a size of 100 at the origin it runs from about
    // (32.9, 3.0) to (67.1, 97.0).
    const QPointF start(rect.left() + (0.5 - s) * g.size, rect.top() + (0.5 - c) * g.size);
    const QPointF end(rect.left() + (0.5 + s) * g.size, rect.top() + (0.5 + c) * g.size);
    // A pen is centred on its path, so the path is inset by half the ring's width to keep the
    // ring's outer edge on `rect`.
    const QRectF ringRect = rect.adjusted(g.ring / 2, g.ring / 2, -g.ring / 2, -g.ring / 2);
    QLinearGradient ring(start, end);
    ring.setColorAt(0, rgb(palette.ring[0]));
    ring.setColorAt(0.5, rgb(palette.ring[1]));
    ring.setColorAt(1, rgb(palette.ringEndAndGlow[0]));
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QBrush(ring), g.ring));
    painter.drawEllipse(ringRect);
    // A second stroke over the same ellipse adds a sheen: white at 60 % at the upper end, gone by
    // 42 % of the way down.
    QLinearGradient highlight(start, end);
    highlight.setColorAt(0, QColor(255, 255, 255, 153));
    highlight.setColorAt(0.42, QColor(255, 255, 255, 0));
    highlight.setColorAt(1, QColor(255, 255, 255, 0));
    painter.setPen(QPen(QBrush(highlight), g.ring));
    painter.drawEllipse(ringRect);

    const QRectF inner(rect.center() - QPointF(g.inner / 2, g.inner / 2), QSizeF(g.inner, g.inner));
    // The shadow has to be painted before the clip is set, as the clip would cut off everything
    // that falls outside the inner circle.
    paintShadow(painter, inner, g.inner / 2, QColor(0, 0, 0, 41), g.frameShadowRadius,
                QPointF(0, g.frameShadowOffset));
    QPainterPath circle;
    circle.addEllipse(inner);
    // Intersecting keeps a clip the painter already had, such as the region being repainted.
    painter.setClipPath(circle, Qt::IntersectClip);
    // Calling an empty std::function would throw; without content the ring and the shadow remain.
    if (content)
        content(painter, inner);
    // Also undoes the clip and whatever hints, pen or transform the content set on the painter.
    painter.restore();
}

QImage animalShadowLayer(AvatarAnimal animal, qreal inner, ColorScheme scheme, const QString &themeID,
                         qreal pixelRatio, bool glowOnly)
{
    using namespace account_avatar_detail;
    const bool dark = scheme == ColorScheme::dark;
    // The key has to hold every input that changes the pixels, otherwise one avatar would be given
    // another's layer.
    const QString key = u"%1|%2|%3|%4|%5|%6"_s.arg(int(animal)).arg(inner).arg(dark).arg(themeID).arg(pixelRatio)
                            .arg(glowOnly);
    // Held while a layer is made: a paint that asks for the one a start-up thread is making waits for it.
    static QMutex lock;
    const QMutexLocker locked(&lock);
    static QHash<QString, QImage> cache;
    if (const auto found = cache.constFind(key); found != cache.constEnd())
        return *found;

    // Rounded up so that the layer covers the whole circle: 85 points at a ratio of 1.5 are 127.5,
    // thus 128 pixels. At least one pixel, since an image of size zero is null and can't be
    // painted on.
    const int pixels = std::max(1, int(std::ceil(inner * pixelRatio)));
    QImage layer(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    layer.fill(Qt::transparent);
    // The picture's lock is taken here while the layer's lock is held. Keep that nesting one way:
    // taking them in the opposite order elsewhere could leave two threads waiting for each other.
    const QImage &image = animalImage(animal);
    const QRectF placed = imageRect(image, QRectF(0, 0, pixels, pixels), 0.74 * inner * pixelRatio);
    // The glow goes in first so that the drop shadow lies over it.
    if (dark) {
        QImage glow = alphaMask(image, pixels, placed);
        blurAlpha(glow, 0.12 * inner * pixelRatio);
        drawTinted(layer, glow, withAlpha(rgb(avatarPalette(themeID).ringEndAndGlow[1]), 0.33), QPointF());
    }
    if (!glowOnly) {
        // A fresh mask, because the glow's mask has been blurred in place.
        QImage drop = alphaMask(image, pixels, placed);
        blurAlpha(drop, std::max(1.0, 0.06 * inner) * pixelRatio);
        drawTinted(layer, drop, QColor(0, 0, 0, dark ? 102 : 48),
                   QPointF(0, std::max(1.0, 0.05 * inner) * pixelRatio));
    }
    // Set last: until here all coordinates are in pixels, and an earlier ratio would make the
    // painters scale them. From now on the layer draws at its size in points.
    layer.setDevicePixelRatio(pixelRatio);
    cache.insert(key, layer);
    return layer;
}

void prepareAnimalContent(AvatarAnimal animal, qreal size, ColorScheme scheme, const QString &themeID,
                          qreal pixelRatio)
{
    // The arguments are captured by copy because the work may run after this call has returned.
    // `inner` comes from avatarGeometry just as it does when painting; a value worked out
    // differently would give another cache key, and the first paint would blur the layer again.
    runAtStartUp([=] {
        (void)account_avatar_detail::animalImage(animal);
        (void)animalShadowLayer(animal, avatarGeometry(size).inner, scheme, themeID, pixelRatio);
    });
}

void paintAnimalContent(QPainter &painter, const QRectF &inner, AvatarAnimal animal, ColorScheme scheme,
                        const QString &themeID)
{
    using namespace account_avatar_detail;
    const bool dark = scheme == ColorScheme::dark;
    const AvatarPalette palette = avatarPalette(themeID);
    const qreal i = inner.width();
    const auto &pair = dark ? palette.darkBackground : palette.lightBackground;
    // Centred towards the upper left with a radius of the full width; beyond that radius the
    // second colour continues.
    QRadialGradient background(inner.topLeft() + QPointF(0.3 * i, 0.2 * i), i);
    background.setColorAt(0, rgb(pair[0]));
    background.setColorAt(1, rgb(pair[1]));
    painter.fillRect(inner, background);
    QRadialGradient highlight(inner.topLeft() + QPointF(0.32 * i, 0.22 * i), 0.5 * i);
    highlight.setColorAt(0, QColor(255, 255, 255, dark ? 31 : 204));
    highlight.setColorAt(1, QColor(255, 255, 255, 0));
    painter.fillRect(inner, highlight);

    // The layer is made for the resolution of the device painted on, so a window moved to a screen
    // with another ratio gets a layer of its own.
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    painter.drawImage(inner.topLeft(), animalShadowLayer(animal, i, scheme, themeID, ratio));
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QImage &image = animalImage(animal);
    // Placed with the same 0.74 as in the layer, which keeps the shadow aligned under the animal.
    painter.drawImage(imageRect(image, inner, 0.74 * i), image);
}

AvatarWidgetBase::AvatarWidgetBase(qreal size, QWidget *parent) : QWidget(parent), m_size(size)
{
    // During construction this calls the base's own sizeHint(), even when a subclass overrides it.
    setFixedSize(sizeHint());
    setFocusPolicy(Qt::NoFocus);
    // Clicks go through to what lies beneath, so a button can carry an avatar as its content.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Decoration only: nothing for assistive technologies to announce.
    setAccessibleName(QString());
    setProperty("accessibilityHidden", true);
    repaintOnColorChange(this);
}

QSize AvatarWidgetBase::sizeHint() const
{
    // The widget takes whole points: 30.5 becomes 31, while the drawing keeps 30.5 from the top
    // left corner.
    const int side = int(std::ceil(m_size));
    return {side, side};
}

ColorScheme AvatarWidgetBase::scheme() const
{
    return Appearance::shared().colorScheme();
}

QString AvatarWidgetBase::themeID() const
{
    return ThemeStore::shared().current().id;
}

ThemedAvatarFrame::ThemedAvatarFrame(qreal size, AvatarContent content, QWidget *parent)
    : AvatarWidgetBase(size, parent)
    , m_content(std::move(content))
{
}

void ThemedAvatarFrame::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paintThemedAvatarFrame(painter, QRectF(0, 0, avatarSize(), avatarSize()), themeID(), m_content);
}

AnimalAvatar::AnimalAvatar(AvatarAnimal animal, qreal size, QWidget *parent)
    : AvatarWidgetBase(size, parent)
    , m_animal(animal)
{
    setAccessibilityHidden(this, true);
}

void AnimalAvatar::setAnimal(AvatarAnimal animal)
{
    if (animal == m_animal)
        return;
    m_animal = animal;
    update();
}

void AnimalAvatar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // Look and theme are read once per paint so that ring and content agree. The function below
    // runs within this call, which is why it may capture them by reference.
    const ColorScheme look = scheme();
    const QString theme = themeID();
    paintThemedAvatarFrame(painter, QRectF(0, 0, avatarSize(), avatarSize()), theme,
                           [&](QPainter &p, const QRectF &inner) {
                               paintAnimalContent(p, inner, m_animal, look, theme);
                           });
}

AccountAvatar::AccountAvatar(const QString &userID, qreal size, QWidget *parent)
    : AvatarWidgetBase(size, parent)
    , m_userID(userID)
{
    // QWidget::update has several overloads; qOverload<> picks the one without arguments.
    connect(&AvatarStore::shared(), &AvatarStore::versionChanged, this, qOverload<>(&QWidget::update));
    connect(&AnimalAvatarStore::shared(), &AnimalAvatarStore::versionChanged, this, qOverload<>(&QWidget::update));
    prepareAnimal();
}

void AccountAvatar::prepareAnimal()
{
    // The animal's picture and its blurred shadow take longer than the rest of the first frame's paint: they are
    // made on a start-up thread while the window is built.
    if (!showsPhoto())
        prepareAnimalContent(shownAnimal(), avatarSize(), scheme(), themeID(), devicePixelRatioF());
}

void AccountAvatar::setUserID(const QString &userID)
{
    if (userID == m_userID)
        return;
    m_userID = userID;
    // After m_userID is set, because the preparation looks up the new account's photo and animal.
    prepareAnimal();
    update();
}

bool AccountAvatar::showsPhoto() const
{
    return AvatarStore::shared().image(m_userID).has_value();
}

AvatarAnimal AccountAvatar::shownAnimal() const
{
    return AnimalAvatarStore::shared().animal(m_userID);
}

void AccountAvatar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRectF rect(0, 0, avatarSize(), avatarSize());
    const QString theme = themeID();
    // The optional holds its own QImage for the whole paint, so the function below can refer to
    // it.
    if (const std::optional<QImage> photo = AvatarStore::shared().image(m_userID)) {
        paintThemedAvatarFrame(painter, rect, theme, [&](QPainter &p, const QRectF &inner) {
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            // The photo fills the circle and the clip cuts the excess: 400 × 300 in an inner
            // circle of 85 becomes about 113.3 × 85, losing about 14 on either side.
            const QSizeF filled = QSizeF(photo->size()).scaled(inner.size(), Qt::KeepAspectRatioByExpanding);
            p.drawImage(QRectF(inner.center() - QPointF(filled.width() / 2, filled.height() / 2), filled), *photo);
        });
        return;
    }
    const ColorScheme look = scheme();
    const AvatarAnimal animal = shownAnimal();
    paintThemedAvatarFrame(painter, rect, theme, [&](QPainter &p, const QRectF &inner) {
        paintAnimalContent(p, inner, animal, look, theme);
    });
}

} // namespace pelko
