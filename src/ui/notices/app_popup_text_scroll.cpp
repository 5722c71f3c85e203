/*
 * Reports the content's height for a given width as its own, limited by the optional cap, so a
 * layout gives the text its full height until the cap or lack of room makes it scroll.
 */
#include "ui/notices/app_popup_text_scroll.h"

#include <QScrollBar>
#include <cmath>

namespace pelko {

AppPopupTextScroll::AppPopupTextScroll(QWidget *content, QWidget *parent) : QScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The card shows through.
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    setWidget(content);
    // setWidget() makes the content paint its background; the card below shows through instead.
    content->setAutoFillBackground(false);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void AppPopupTextScroll::setMaximumContentHeight(std::optional<qreal> cap)
{
    m_cap = cap;
    // The cap changes the height hints, so the layout has to ask for them again.
    updateGeometry();
}

int AppPopupTextScroll::contentHeightForWidth(int width) const
{
    const QWidget *content = widget();
    if (!content)
        return 0;
    const int height = content->hasHeightForWidth() ? content->heightForWidth(width) : content->sizeHint().height();
    return std::max(height, 0);
}

int AppPopupTextScroll::heightForWidth(int width) const
{
    const int full = contentHeightForWidth(width);
    // Rounded down so the area never exceeds the cap: content of 300 under a cap of 120.7 gives
    // 120.
    return m_cap ? std::min(full, int(std::floor(*m_cap))) : full;
}

bool AppPopupTextScroll::scrolls() const
{
    // Reads the scroll bar's range, so the answer belongs to the last layout, not to a width still
    // to come.
    return verticalScrollBar()->maximum() > 0;
}

QSize AppPopupTextScroll::sizeHint() const
{
    const int width = widget() ? widget()->sizeHint().width() : 0;
    return QSize(width, heightForWidth(std::max(width, 1)));
}

QSize AppPopupTextScroll::minimumSizeHint() const
{
    // Lets a layout squeeze the area below its content's height; the rest is then reached by
    // scrolling.
    return QSize(0, 0);
}

} // namespace pelko
