#pragma once
// The round picture of an account: its photo when this device has one, else its animal, always inside a ring whose
// colours follow the colour theme. Every measure comes from the outer diameter alone (avatarGeometry), so a test can
// check the drawing's proportions without painting. The soft shadows and the dark look's glow are blurred once per
// size, theme and look and kept. The avatars are decoration: assistive technologies skip them.
#include "account/avatars/avatar_animal.h"
#include "model/color_theme.h"
#include "ui/kit/adaptive_color.h"

#include <QImage>
#include <QRectF>
#include <QString>
#include <QWidget>
#include <array>
#include <functional>
#include <optional>

class QPainter;

namespace pelko {

// The eight colours of a theme's avatars, in four pairs: the animal's background gradient in the light look and in
// the dark look, the first two ring colours, then the third ring colour and the dark look's glow.
struct AvatarPalette {
    std::array<ColorValue, 2> lightBackground;
    std::array<ColorValue, 2> darkBackground;
    std::array<ColorValue, 2> ring;
    std::array<ColorValue, 2> ringEndAndGlow;
    bool operator==(const AvatarPalette &) const = default;
};

// The palette of a theme id, compared exactly; any other id gets the default theme's row.
AvatarPalette avatarPalette(const QString &themeID);

// Every measure of an avatar of outer diameter `size`, in points.
struct AvatarGeometry {
    qreal size = 0;
    qreal ring = 0;
    qreal gap = 0;
    qreal inner = 0;
    qreal frameShadowRadius = 0;
    qreal frameShadowOffset = 0;
    qreal animalImage = 0;
    qreal glowRadius = 0;
    qreal dropShadowRadius = 0;
    qreal dropShadowOffset = 0;
};
AvatarGeometry avatarGeometry(qreal size);

// Paints an avatar's ring and its shadowed round content into `rect` (outer diameter its width). `content` paints
// into the inner circle, already clipped to it.
using AvatarContent = std::function<void(QPainter &painter, const QRectF &inner)>;
void paintThemedAvatarFrame(QPainter &painter, const QRectF &rect, const QString &themeID, const AvatarContent &content);
// The animal's background, highlight, glow, drop shadow and image, into the inner circle `inner`.
void paintAnimalContent(QPainter &painter, const QRectF &inner, AvatarAnimal animal, ColorScheme scheme,
                        const QString &themeID);
// The layer under the animal's image: the glow (dark look only, the theme's glow colour at 33 %) and the drop
// shadow, as one picture of inner × inner points at `pixelRatio`, made once per animal, size, look, theme and ratio.
// Its glow part alone (no drop shadow) when `glowOnly`, for tests.
QImage animalShadowLayer(AvatarAnimal animal, qreal inner, ColorScheme scheme, const QString &themeID,
                         qreal pixelRatio, bool glowOnly = false);
// Makes the animal's picture and shadow layer for an avatar `size` points across on a start-up thread, so that its
// first paint finds them made.
void prepareAnimalContent(AvatarAnimal animal, qreal size, ColorScheme scheme, const QString &themeID,
                          qreal pixelRatio);

// Base of the three avatar widgets: a fixed square that repaints when the theme or the look changes.
class AvatarWidgetBase : public QWidget
{
    Q_OBJECT
public:
    explicit AvatarWidgetBase(qreal size, QWidget *parent = nullptr);
    qreal avatarSize() const { return m_size; }
    QSize sizeHint() const override;

protected:
    ColorScheme scheme() const;
    QString themeID() const;

private:
    qreal m_size;
};

// The ring with a content of the caller's: the function paints into the inner circle.
class ThemedAvatarFrame : public AvatarWidgetBase
{
    Q_OBJECT
public:
    ThemedAvatarFrame(qreal size, AvatarContent content, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    AvatarContent m_content;
};

// One animal in its ring, as the picker and the account avatar draw it.
class AnimalAvatar : public AvatarWidgetBase
{
    Q_OBJECT
public:
    AnimalAvatar(AvatarAnimal animal, qreal size, QWidget *parent = nullptr);
    AvatarAnimal animal() const { return m_animal; }
    void setAnimal(AvatarAnimal animal);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    AvatarAnimal m_animal;
};

// An account's avatar: the photo from AvatarStore when there is one, else the animal from AnimalAvatarStore,
// decided at every paint. Both stores' changes repaint it.
class AccountAvatar : public AvatarWidgetBase
{
    Q_OBJECT
public:
    AccountAvatar(const QString &userID, qreal size, QWidget *parent = nullptr);
    const QString &userID() const { return m_userID; }
    void setUserID(const QString &userID);
    // What the next paint shows: a photo, or none and the animal of shownAnimal().
    bool showsPhoto() const;
    AvatarAnimal shownAnimal() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void prepareAnimal();

    QString m_userID;
};

} // namespace pelko
