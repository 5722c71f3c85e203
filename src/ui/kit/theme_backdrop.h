#pragma once
// The window backdrop of the current colour theme: the theme's backdrop fill with a soft radial glow from each
// corner, or the plain window colour for the default theme. Built once per size, theme and look into a pixmap, so
// a repaint only copies it.
#include "ui/kit/adaptive_color.h"

#include <QPixmap>
#include <QString>
#include <QWidget>

namespace pelko {

class ThemeBackdrop : public QWidget
{
    Q_OBJECT
public:
    // Each corner's glow fades out at this share of the larger side.
    static constexpr qreal kGlowReach = 0.75;
    // The glows are drawn at one pixel per this many points and scaled up.
    static constexpr int kDetail = 4;

    explicit ThemeBackdrop(QWidget *parent = nullptr);

    // The backdrop of `theme` in one look, `size` device-independent pixels at `devicePixelRatio`.
    static QPixmap backdropPixmap(const ColorTheme &theme, ColorScheme scheme, QSize size, qreal devicePixelRatio);

protected:
    void paintEvent(QPaintEvent *event) override;

private:

    struct CacheKey {
        QString themeID;
        ColorScheme scheme = ColorScheme::unknown;
        QSize size;
        qreal devicePixelRatio = 0;
        bool operator==(const CacheKey &) const = default;
    };
    CacheKey m_cacheKey;
    QPixmap m_cache;
};

} // namespace pelko
