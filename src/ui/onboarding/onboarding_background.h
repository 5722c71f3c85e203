#pragma once
// The backdrop of the first-run and what's-new screens: the theme's window colour with two soft glows, one in the
// brand colour toward the top left and a lighter one toward the bottom right. Their size and softness follow the
// larger side of the area. Unless the desktop asks for less motion they glide between two places, 9 seconds each
// way with an ease-in-out. Each glow is drawn once per size and colour into a small picture; a frame lays the two
// over the window colour at one pixel per kDetail points and copies that up, so a frame never blurs anything.
#include "ui/kit/adaptive_color.h"

#include <QImage>
#include <QPointF>
#include <QWidget>

class QVariantAnimation;

namespace pelko {

class OnboardingBackground : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kDriftMilliseconds = 9000;
    // Points per pixel of the composed frame.
    static constexpr int kDetail = 2;

    // One glow: its colour's opacity in each look, its width and blur as shares of the larger side, and its
    // centre's offset from the area's centre as shares of the width and height, at rest and fully drifted.
    struct Glow {
        qreal lightOpacity;
        qreal darkOpacity;
        qreal widthShare;
        qreal blurShare;
        QPointF restOffset;
        QPointF driftOffset;
    };
    static const Glow &brandGlow();
    static const Glow &lightGlow();

    explicit OnboardingBackground(QWidget *parent = nullptr);

    // 0 at the first offsets, 1 at the second; between them while gliding.
    qreal drift() const { return m_drift; }
    // Puts the glows at `drift`; the gliding animation drives it.
    void setDrift(qreal drift);
    bool isDrifting() const;
    void setReduceMotion(bool reduceMotion);

    // Where a glow's centre lies in an area of `size` at `drift`.
    static QPointF glowCentre(const Glow &glow, QSizeF size, qreal drift);
    // The opacity a glow is drawn at in `scheme`.
    static qreal glowOpacity(const Glow &glow, ColorScheme scheme);
    // A glow's picture: a disc of `diameter` points in `color` (its alpha included) softened by a blur of `blur`
    // points, at `pixelsPerPoint`; the picture's centre is the disc's.
    static QImage glowImage(qreal diameter, qreal blur, const QColor &color, qreal pixelsPerPoint);

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    struct CachedGlow {
        qreal diameter = 0;
        qreal blur = 0;
        QColor color;
        qreal pixelsPerPoint = 0;
        QImage image;
    };
    void updateMotion();
    const QImage &cachedGlow(CachedGlow &cache, qreal diameter, qreal blur, const QColor &color, qreal ratio);

    bool m_reduceMotion = false;
    qreal m_drift = 0;
    QVariantAnimation *m_animation;
    QImage m_frame;
    QImage m_full;
    CachedGlow m_brandCache;
    CachedGlow m_lightCache;
};

} // namespace pelko
