#include "ui/kit/app_style.h"

#include "ui/kit/symbol_icon.h"

#include <QApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPixmap>
#include <QScrollArea>
#include <QStyleFactory>
#include <QStyleOptionMenuItem>
#include <QWidget>
#include <memory>

namespace pelko {

namespace app_style_detail {

// An icon that asks its style for the real one the first time it is measured or drawn.
class DeferredIconEngine : public QIconEngine
{
public:
    explicit DeferredIconEngine(QStyle::StandardPixmap icon) : m_icon(icon) {}

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        real().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return real().pixmap(size, mode, state);
    }
    QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        return real().pixmap(size, scale, mode, state);
    }
    QSize actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return real().actualSize(size, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        return real().availableSizes(mode, state);
    }
    bool isNull() override { return real().isNull(); }
    QIconEngine *clone() const override { return new DeferredIconEngine(*this); }
    QString key() const override { return QStringLiteral("pelko.deferred"); }

private:
    QIcon &real()
    {
        if (!m_real) {
            // The style in use then, beneath this one.
            QStyle *style = QApplication::style();
            if (auto *proxy = qobject_cast<QProxyStyle *>(style))
                style = proxy->baseStyle();
            m_real = std::make_shared<QIcon>(style->standardIcon(m_icon));
        }
        return *m_real;
    }

    QStyle::StandardPixmap m_icon;
    std::shared_ptr<QIcon> m_real;
};

} // namespace app_style_detail

AppStyle::AppStyle() : QProxyStyle(QStyleFactory::create(QApplication::style()->name()))
{
}

QIcon AppStyle::standardIcon(StandardPixmap icon, const QStyleOption *option, const QWidget *widget) const
{
    if (icon == SP_ToolBarHorizontalExtensionButton || icon == SP_ToolBarVerticalExtensionButton)
        return QIcon(new app_style_detail::DeferredIconEngine(icon));
    return QProxyStyle::standardIcon(icon, option, widget);
}

void AppStyle::drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                           const QWidget *widget) const
{
    const auto *item = qstyleoption_cast<const QStyleOptionMenuItem *>(option);
    const std::optional<QString> symbol =
        element == CE_MenuItem && item ? symbolNameOf(item->icon) : std::optional<QString>();
    if (!symbol)
        return QProxyStyle::drawControl(element, option, painter, widget);
    // The application's palette can differ from the menu's own, and under the pointer the entry is drawn on the
    // highlight: the symbol takes the colours the entry's text is drawn in there. The symbol of a chosen entry is
    // drawn on a pale sunken box of its own under the pointer (the window's colour mixed with the highlight), where
    // the highlighted text's white is too faint: there it keeps the menu's text colour.
    QStyleOptionMenuItem tinted(*item);
    const QPalette &palette = item->palette;
    const bool boxed = item->checkType != QStyleOptionMenuItem::NotCheckable && item->checked;
    const QColor active = palette.color(QPalette::Active, boxed ? QPalette::Text : QPalette::HighlightedText);
    const QColor text = palette.color(QPalette::Active, QPalette::Text);
    tinted.icon = tintedSymbolIcon(*symbol, 0, text, active, palette.color(QPalette::Disabled, QPalette::Text));
    QProxyStyle::drawControl(element, &tinted, painter, widget);
}

void AppStyle::polish(QWidget *widget)
{
    QProxyStyle::polish(widget);
    // Qt's own choice for a scroll area; one its class chose (a list that takes a click's focus) stays.
    if (qobject_cast<QScrollArea *>(widget) && widget->focusPolicy() == Qt::StrongFocus)
        widget->setFocusPolicy(Qt::NoFocus);
}

void AppStyle::install()
{
    QApplication::setStyle(new AppStyle);
}

} // namespace pelko
