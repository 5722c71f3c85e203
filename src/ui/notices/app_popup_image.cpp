/*
 * Loads a picture when the widget comes on screen and fades it in over a faint placeholder. A
 * start hands a numbered request to a detached coroutine, whose answer returns through received();
 * an answer whose number is no longer current is dropped there. Showing, hiding and changing the
 * address steer this through the loading and failed flags, while the fade's opacity decides what
 * paintEvent() draws and whether the loading mark is visible.
 */
#include "ui/notices/app_popup_image.h"

#include "core/detached_task.h"
#include "notices/whats_new_state.h"
#include "ui/kit/accessibility_hidden.h"
#include "ui/kit/appearance.h"
#include "ui/kit/shape_paths.h"
#include "ui/kit/spring.h"
#include "ui/kit/theme_colors.h"
#include "ui/onboarding/pelko_loader.h"

#include <QCoroTask>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <functional>

namespace pelko {

namespace app_popup_image_detail {

// The arguments are taken by value because the coroutine outlives the caller's temporaries.
// `deliver` captures the bare widget, so it may run only after `view` has proved non-null behind
// the co_await.
QCoro::Task<> load(QPointer<AppPopupImage> view, QUrl url, quint64 generation,
                   std::function<void(quint64, const std::optional<QImage> &)> deliver)
{
    QCoro::Task<std::optional<QImage>> loading = WhatsNewState::loadImage(url);
    const std::optional<QImage> image = co_await std::move(loading);
    if (view)
        deliver(generation, image);
}

} // namespace app_popup_image_detail

PelkoLoader *AppPopupImage::loader() const
{
    return m_loader;
}

AppPopupImage::AppPopupImage(QUrl url, qreal loader, qreal cornerRadius, QWidget *parent)
    : QWidget(parent), m_url(std::move(url)), m_loaderSize(loader), m_cornerRadius(cornerRadius),
      m_loader(new PelkoLoader(loader, this)), m_fade(new SpringAnimation(this))
{
    // Takes the size it is offered; the layout sizes it.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    setAccessibilityHidden(this, true);
    m_fade->setSpring(standardSpring());
    connect(m_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_imageOpacity = std::clamp(value.toReal(), 0.0, 1.0);
        if (m_loader)
            m_loader->setVisible(m_imageOpacity < 1);
        update();
    });
    repaintOnColorChange(this);
}

// Raising the generation drops an answer still on its way for the old address. While hidden
// nothing is loaded; showEvent() does it later. The same address returns early, so setting it
// again does not retry a failed picture.
void AppPopupImage::setUrl(const QUrl &url)
{
    if (url == m_url)
        return;
    m_url = url;
    m_image.reset();
    m_imageOpacity = 0;
    m_failed = false;
    m_loading = false;
    ++m_generation;
    if (m_loader)
        m_loader->show();
    update();
    if (isVisible())
        startLoading();
}

QSize AppPopupImage::sizeHint() const
{
    const int side = int(std::ceil(m_loaderSize * 2));
    return QSize(side, side);
}

void AppPopupImage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!m_image && !m_loading && !m_failed)
        startLoading();
}

void AppPopupImage::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // Gone from the screen: whatever answer comes is dropped; coming back starts again.
    if (m_loading) {
        m_loading = false;
        ++m_generation;
    }
}

void AppPopupImage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeLoader();
}

void AppPopupImage::placeLoader()
{
    if (!m_loader)
        return;
    const QSize hint = m_loader->sizeHint();
    m_loader->setGeometry((width() - hint.width()) / 2, (height() - hint.height()) / 2, hint.width(), hint.height());
}

void AppPopupImage::startLoading()
{
    m_loading = true;
    // The first start is 1. If setUrl() then comes while the widget is visible, it raises the
    // number to 2 and this line to 3, so the answer carrying 1 no longer matches.
    const quint64 generation = ++m_generation;
    runDetached(app_popup_image_detail::load(this, m_url, generation,
                                             [this](quint64 from, const std::optional<QImage> &image) {
                                                 received(from, image);
                                             }));
}

void AppPopupImage::received(quint64 generation, const std::optional<QImage> &image)
{
    if (generation != m_generation || !m_loading)
        return;
    m_loading = false;
    if (!image) {
        m_failed = true;
        Q_EMIT failed();
        return;
    }
    // Stored before the fade starts, since the fade's steps repaint and paintEvent() needs the
    // picture by then.
    m_image = image;
    // The placeholder cross-fades to the picture.
    m_fade->animate(0.0, 1.0);
    Q_EMIT imageChanged();
}

void AppPopupImage::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QPainterPath shape = continuousRoundedRect(rect(), m_cornerRadius);
    painter.setClipPath(shape);
    if (m_imageOpacity < 1) {
        QColor placeholder = primaryTextColor().color();
        // The text colour at 5 % of its own alpha, thinning as the picture comes in: 2.5 % at half
        // opacity.
        placeholder.setAlphaF(float(placeholder.alphaF() * 0.05 * (1 - m_imageOpacity)));
        painter.fillPath(shape, placeholder);
    }
    // A null picture has a size of zero, which would be divided by below.
    if (m_image && !m_image->isNull() && m_imageOpacity > 0) {
        // Fill: the picture scaled to cover the rectangle, centred, the overflow clipped.
        const QSizeF source = m_image->size();
        // The larger ratio covers both sides. A 400 x 400 picture in a 200 x 100 widget gives 0.5
        // and 0.25; at 0.5 it is drawn 200 x 200 from y = -50, losing 50 at the top and at the
        // bottom.
        const qreal scale = std::max(width() / source.width(), height() / source.height());
        const QSizeF drawn = source * scale;
        const QRectF target((width() - drawn.width()) / 2, (height() - drawn.height()) / 2, drawn.width(),
                            drawn.height());
        painter.setOpacity(m_imageOpacity);
        painter.drawImage(target, *m_image);
    }
}

} // namespace pelko
