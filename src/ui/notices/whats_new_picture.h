#pragma once
// The picture of one what's-new page whose note has no clip. It shows, first match wins: the note's web picture once
// it has loaded (the loading placeholder with the loader while it is on its way), the picture shipped with the
// program for the note's guide shot (also when the web picture failed), or a tile with a symbol for the note's
// topic. A portrait picture (narrower than 0.7 of its height) sits in a dark device bezel, any other on a rounded
// card; both float on the level-2 shadow. It loads nothing itself: it follows the pictures the what's-new state
// preloads. The whole is decoration, hidden from assistive technologies.
#include "notices/whats_new_state.h"

#include <QImage>
#include <QPointer>
#include <QSizeF>
#include <QWidget>

namespace pelko {

class PelkoLoader;

class WhatsNewPicture : public QWidget
{
    Q_OBJECT
public:
    enum class Display { remotePicture, loading, guidePicture, symbol };

    // Portrait pictures below this aspect (width ÷ height) get the bezel.
    static constexpr qreal kBezelAspect = 0.7;
    static constexpr qreal kCardRadius = 12;
    static constexpr qreal kPlaceholderRadius = 18;
    static constexpr qreal kPlaceholderMaxWidth = 340;
    static constexpr qreal kPlaceholderMaxHeight = 380;
    static constexpr qreal kLoaderSize = 56;
    static constexpr qreal kTileSize = 104;
    static constexpr qreal kTileRadius = 30;
    static constexpr qreal kTileSymbolSize = 44;
    static constexpr qreal kTilePadding = 8;
    // A shipped picture whose size cannot be read: a phone screenshot's shape.
    static constexpr qreal kGuideAspect = 1320.0 / 2868.0;

    // How a picture of `aspect` is framed within `maxWidth` × `maxHeight`.
    struct Framing {
        QSizeF image;
        bool bezel = false;
        // The image's corner radius; with the bezel also its padding and the bezel's radius.
        qreal cornerRadius = kCardRadius;
        qreal padding = 0;
        qreal bezelRadius = 0;
        // The image with its padding.
        QSizeF outer() const { return QSizeF(image.width() + 2 * padding, image.height() + 2 * padding); }
    };
    static Framing framing(qreal aspect, qreal maxWidth, qreal maxHeight);
    // The placeholder for a height limit of `height`: min(340, 1.35 h) × h.
    static QSizeF placeholderSize(qreal height);
    // The symbol standing for a topic; exact names only, anything else "sparkles".
    static QString symbolName(const QString &topic);

    WhatsNewPicture(WhatsNewState::Item item, qreal maxHeight, qreal maxWidth, WhatsNewState &state,
                    QWidget *parent = nullptr);

    const WhatsNewState::Item &item() const { return m_item; }
    qreal maxHeight() const { return m_maxHeight; }
    qreal maxWidth() const { return m_maxWidth; }
    void setLimits(qreal maxHeight, qreal maxWidth);
    Display display() const;
    // The picture shown (remote or shipped), and its aspect.
    QImage shownImage() const;
    qreal shownAspect() const;
    // Present while the placeholder shows.
    PelkoLoader *loader() const { return m_loader; }
    // The size of what is drawn (without the shadow).
    QSizeF contentSize() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return QSize(0, 0); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void refresh();
    void placeLoader();
    QImage guideImage() const;

    WhatsNewState::Item m_item;
    qreal m_maxHeight;
    qreal m_maxWidth;
    WhatsNewState &m_state;
    QPointer<PelkoLoader> m_loader;
};

} // namespace pelko
