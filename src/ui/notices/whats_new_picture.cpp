/*
 * Decides which kind of picture a what's-new page gets, sizes it, and paints it centred in
 * whatever space the widget has. Nothing about the choice is stored: display() works it out from
 * the note and the state's loaded and failed lists at each call, and sizing, loader and painting
 * all branch on its answer. The state's two signals lead to refresh(), which brings the loader
 * into line and asks for a new layout and repaint. New limits from the owner change only the
 * sizes, never the kind.
 */
#include "ui/notices/whats_new_picture.h"

#include "ui/kit/accessibility_hidden.h"
#include "ui/kit/appearance.h"
#include "ui/kit/shadow.h"
#include "ui/kit/shape_paths.h"
#include "ui/kit/surfaces.h"
#include "ui/kit/symbol_icon.h"
#include "ui/kit/theme_colors.h"
#include "ui/onboarding/pelko_loader.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>

using namespace Qt::StringLiterals;

namespace pelko {

namespace whats_new_picture_detail {

const QHash<QString, QString> &topicSymbols()
{
    static const QHash<QString, QString> symbols{
        {u"events"_s, u"calendar"_s},
        {u"ask"_s, u"bubble.left.and.text.bubble.right.fill"_s},
        {u"summary"_s, u"doc.text.fill"_s},
        {u"record"_s, u"waveform"_s},
        {u"relay"_s, u"laptopcomputer.and.iphone"_s},
        {u"relay-paused"_s, u"laptopcomputer.and.iphone"_s},
        {u"review"_s, u"rectangle.on.rectangle.angled"_s},
        {u"notes-lock"_s, u"lock.fill"_s},
        {u"theme"_s, u"paintpalette.fill"_s},
    };
    return symbols;
}

} // namespace whats_new_picture_detail

// Makes the image as large as both limits allow at its own aspect. Aspect 0.5 within 300 × 400
// gives a width of min(300, 200) = 200, so an image of 200 × 400; being under 0.7 it gets the
// bezel, with padding 5.6 and radii 26 and 31. The limits hold for the image alone: outer() is
// then 211.2 × 411.2.
WhatsNewPicture::Framing WhatsNewPicture::framing(qreal aspect, qreal maxWidth, qreal maxHeight)
{
    Framing framing;
    // Guards the division below; the caller gets the default framing, whose image size is not
    // valid.
    if (aspect <= 0)
        return framing;
    const qreal width = std::min(maxWidth, maxHeight * aspect);
    framing.image = QSizeF(width, width / aspect);
    framing.bezel = aspect < kBezelAspect;
    if (framing.bezel) {
        framing.cornerRadius = 0.13 * width;
        framing.padding = 0.028 * width;
        framing.bezelRadius = 0.155 * width;
    }
    return framing;
}

QSizeF WhatsNewPicture::placeholderSize(qreal height)
{
    // A height of 200 gives a width of 270; from about 252 upwards the width stays at 340.
    return QSizeF(std::min(kPlaceholderMaxWidth, 1.35 * height), height);
}

QString WhatsNewPicture::symbolName(const QString &topic)
{
    return whats_new_picture_detail::topicSymbols().value(topic, u"sparkles"_s);
}

WhatsNewPicture::WhatsNewPicture(WhatsNewState::Item item, qreal maxHeight, qreal maxWidth, WhatsNewState &state,
                                 QWidget *parent)
    : QWidget(parent), m_item(std::move(item)), m_maxHeight(maxHeight), m_maxWidth(maxWidth), m_state(state)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setAccessibilityHidden(this, true);
    repaintOnColorChange(this);
    // Both lists feed display(): a loaded picture ends the waiting, and a failed one moves on to
    // the guide shot or the symbol.
    connect(&state, &WhatsNewState::remoteImagesChanged, this, &WhatsNewPicture::refresh);
    connect(&state, &WhatsNewState::failedImagesChanged, this, &WhatsNewPicture::refresh);
    refresh();
}

void WhatsNewPicture::setLimits(qreal maxHeight, qreal maxWidth)
{
    if (m_maxHeight == maxHeight && m_maxWidth == maxWidth)
        return;
    m_maxHeight = maxHeight;
    m_maxWidth = maxWidth;
    // The size hint depends on the limits, so the layout has to ask for it again.
    updateGeometry();
    placeLoader();
    update();
}

WhatsNewPicture::Display WhatsNewPicture::display() const
{
    // Failure is checked first, so a URL in both lists counts as failed. A URL in neither list
    // counts as still loading.
    if (m_item.imageURL && !m_state.failedImages().contains(*m_item.imageURL))
        return m_state.remoteImages().contains(*m_item.imageURL) ? Display::remotePicture : Display::loading;
    if (m_item.guideShot)
        return Display::guidePicture;
    return Display::symbol;
}

QImage WhatsNewPicture::guideImage() const
{
    if (!m_item.guideShot)
        return {};
    // The "guides:" prefix is resolved through Qt's search paths. A file that cannot be read gives
    // a null image, which shownAspect() and paintEvent() allow for.
    return QImage(u"guides:"_s + *m_item.guideShot + u".png"_s);
}

QImage WhatsNewPicture::shownImage() const
{
    switch (display()) {
    case Display::remotePicture:
        // The URL can be dereferenced here because display() answers remotePicture only when there
        // is one.
        return m_state.remoteImages().value(*m_item.imageURL);
    case Display::guidePicture:
        return guideImage();
    default:
        return {};
    }
}

qreal WhatsNewPicture::shownAspect() const
{
    const QImage image = shownImage();
    if (image.width() > 0 && image.height() > 0)
        return qreal(image.width()) / qreal(image.height());
    // Without a readable image a guide shot still takes the phone shape, about 0.46, and so the
    // bezel; everything else counts as square.
    return display() == Display::guidePicture ? kGuideAspect : 1;
}

QSizeF WhatsNewPicture::contentSize() const
{
    switch (display()) {
    case Display::remotePicture:
    case Display::guidePicture:
        return framing(shownAspect(), m_maxWidth, m_maxHeight).outer();
    case Display::loading:
        return placeholderSize(std::min(kPlaceholderMaxHeight, m_maxHeight));
    case Display::symbol:
        // The tile is 104 wide and 120 high in all, as the padding is added above and below only.
        return QSizeF(kTileSize, kTileSize + 2 * kTilePadding);
    }
    return {};
}

QSize WhatsNewPicture::sizeHint() const
{
    return contentSize().toSize();
}

void WhatsNewPicture::refresh()
{
    const bool loading = display() == Display::loading;
    if (loading && !m_loader) {
        m_loader = new PelkoLoader(kLoaderSize, this);
        // A child made after its parent is on screen stays hidden until it is shown explicitly.
        m_loader->show();
    } else if (!loading && m_loader) {
        // Deleting the loader also clears the QPointer, so a later return to loading can make a
        // new one.
        delete m_loader.data();
    }
    placeLoader();
    updateGeometry();
    update();
}

void WhatsNewPicture::placeLoader()
{
    if (!m_loader)
        return;
    const QSize size = m_loader->sizeHint();
    // The loader is in no layout, so it is centred by hand here, on every resize as well.
    m_loader->setGeometry(QRect(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size));
}

void WhatsNewPicture::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeLoader();
}

void WhatsNewPicture::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const ColorScheme scheme = Appearance::currentColorScheme();
    const QSizeF content = contentSize();
    const QRectF box(QPointF((width() - content.width()) / 2, (height() - content.height()) / 2), content);
    const Display shown = display();

    if (shown == Display::loading) {
        painter.fillPath(continuousRoundedRect(box, kPlaceholderRadius),
                         primaryTextColor().withOpacity(0.05).resolved(scheme));
        return;
    }
    if (shown == Display::symbol) {
        const QRectF tile(box.left(), box.top() + kTilePadding, kTileSize, kTileSize);
        const QColor brand = themeBrandColor().resolved(scheme);
        // Only the copy is made faint; the symbol on top uses the full brand colour.
        QColor fill = brand;
        fill.setAlphaF(0.12);
        painter.fillPath(continuousRoundedRect(tile, kTileRadius), fill);
        const QRectF symbol(tile.center() - QPointF(kTileSymbolSize / 2, kTileSymbolSize / 2),
                            QSizeF(kTileSymbolSize, kTileSymbolSize));
        paintSymbol(painter, symbol, symbolName(m_item.shot), brand);
        return;
    }

    const QImage image = shownImage();
    const Framing frame = framing(shownAspect(), m_maxWidth, m_maxHeight);
    // Without a bezel the padding is 0 and the image fills the whole box.
    const QRectF imageRect(box.topLeft() + QPointF(frame.padding, frame.padding), frame.image);
    if (frame.bezel) {
        paintShadows(painter, box, frame.bezelRadius, elevationShadow(2), scheme);
        const QPainterPath bezel = continuousRoundedRect(box, frame.bezelRadius);
        painter.fillPath(bezel, QColor::fromRgbF(0.08f, 0.08f, 0.08f));
    } else {
        paintShadows(painter, imageRect, frame.cornerRadius, elevationShadow(2), scheme);
    }
    // The clip to the rounded corners must end before the edge line is drawn, or it would cut into
    // that line too.
    painter.save();
    painter.setClipPath(continuousRoundedRect(imageRect, frame.cornerRadius));
    // With a null image the shadow, the bezel and the edge line are still painted.
    if (!image.isNull())
        painter.drawImage(imageRect, image);
    painter.restore();
    // The edge line, drawn inside the shape's border.
    QColor line = frame.bezel ? QColor(255, 255, 255) : primaryTextColor().resolved(scheme);
    // The text colour may be translucent itself, so its own alpha is scaled rather than replaced.
    line.setAlphaF(frame.bezel ? 0.14f : 0.10f * line.alphaF());
    painter.setPen(QPen(line, 1));
    painter.setBrush(Qt::NoBrush);
    // A 1 px pen is centred on its path, so half a pixel inwards keeps the whole line inside the
    // shape. The radius shrinks by the same half to stay parallel.
    const QRectF edge = (frame.bezel ? box : imageRect).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.drawPath(continuousRoundedRect(edge, (frame.bezel ? frame.bezelRadius : frame.cornerRadius) - 0.5));
}

} // namespace pelko
