#include "ui/notices/app_popup_surface.h"

#include "ui/kit/appearance.h"
#include "ui/kit/shape_paths.h"
#include "ui/kit/theme_colors.h"
#include "ui/notices/app_popup_image.h"
#include "ui/notices/popup_glass_background.h"

#include <QGridLayout>
#include <QLinearGradient>
#include <QPainter>

namespace pelko {

namespace app_popup_surface_detail {

// The control colour fading from 92 % at the bottom edge to nothing at the top, clipped to the card.
class ReadableFade final : public QWidget
{
public:
    explicit ReadableFade(qreal cornerRadius, QWidget *parent = nullptr) : QWidget(parent), m_radius(cornerRadius)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        repaintOnColorChange(this);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor bottom = themeControlBackground().color();
        QColor top = bottom;
        bottom.setAlphaF(float(bottom.alphaF() * 0.92));
        top.setAlphaF(0);
        QLinearGradient gradient(0, height(), 0, 0);
        gradient.setColorAt(0, bottom);
        gradient.setColorAt(1, top);
        painter.fillPath(continuousRoundedRect(rect(), m_radius), gradient);
    }

private:
    qreal m_radius;
};

// The faint inner edge over the content of a card with a picture.
class InnerEdge final : public QWidget
{
public:
    explicit InnerEdge(QWidget *parent = nullptr) : QWidget(parent)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        repaintOnColorChange(this);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        paintPopupInnerEdge(painter, rect(), AppPopupSurface::kCornerRadius);
    }
};

} // namespace app_popup_surface_detail

QWidget *makePopupReadableFade(qreal cornerRadius, QWidget *parent)
{
    return new app_popup_surface_detail::ReadableFade(cornerRadius, parent);
}

AppPopupSurface::AppPopupSurface(const AppPopupNotice &notice, bool showsBackground, QWidget *parent)
    : QWidget(parent)
{
    // Every layer shares the one cell: background, picture, fade, content and edge, in that order.
    auto *stack = new QGridLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    if (showsBackground && notice.imageURL) {
        m_background = new AppPopupImage(*notice.imageURL, 48, kCornerRadius);
        connect(m_background, &AppPopupImage::failed, this, &AppPopupSurface::failed);
        stack->addWidget(m_background, 0, 0);
        m_fade = makePopupReadableFade(kCornerRadius);
        stack->addWidget(m_fade, 0, 0);
        m_edge = new app_popup_surface_detail::InnerEdge;
        stack->addWidget(m_edge, 0, 0);
    }
    repaintOnColorChange(this);
}

void AppPopupSurface::setContent(QWidget *content)
{
    delete m_content;
    m_content = content;
    static_cast<QGridLayout *>(layout())->addWidget(content, 0, 0);
    if (m_edge)
        m_edge->raise();
}

void AppPopupSurface::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPainterPath shape = continuousRoundedRect(rect(), kCornerRadius);
    if (m_background) {
        painter.fillPath(shape, themeControlBackground().color());
        return;
    }
    // The themed glass (the panel fill where there is no glass) behind the window colour.
    painter.fillPath(shape, themePanelFill().color());
    painter.fillPath(shape, themeWindowBackground().color());
}

} // namespace pelko
