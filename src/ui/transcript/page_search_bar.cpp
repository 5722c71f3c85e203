#include "ui/transcript/page_search_bar.h"

#include "core/bilingual_text.h"
#include "ui/kit/app_font.h"
#include "ui/kit/button_styles.h"
#include "ui/kit/styled_button.h"
#include "ui/kit/theme_colors.h"

#include <QPainter>
#include <QPainterPath>

using namespace Qt::StringLiterals;

namespace pelko {

namespace page_search_bar_detail {
constexpr int kHeight = 36;
constexpr int kButton = 26;
constexpr int kPadding = 12;

StyledButton *makeButton(const QString &symbol, QWidget *parent)
{
    auto *button = new StyledButton(std::make_unique<IconButtonStyle>(kButton), QString(), parent);
    button->setSymbolName(symbol);
    return button;
}
} // namespace page_search_bar_detail

PageSearchBar::PageSearchBar(QWidget *parent)
    : QWidget(parent)
    , m_previous(page_search_bar_detail::makeButton(u"chevron.up"_s, this))
    , m_next(page_search_bar_detail::makeButton(u"chevron.down"_s, this))
    , m_close(page_search_bar_detail::makeButton(u"xmark"_s, this))
{
    m_previous->setObjectName(u"previous"_s);
    m_next->setObjectName(u"next"_s);
    m_close->setObjectName(u"close"_s);
    m_previous->setToolTip(bilingualText(u"上一个"_s, u"Previous"_s));
    m_next->setToolTip(bilingualText(u"下一个"_s, u"Next"_s));
    m_close->setToolTip(bilingualText(u"关闭"_s, u"Close"_s));
    connect(m_previous, &QAbstractButton::clicked, this, &PageSearchBar::previous);
    connect(m_next, &QAbstractButton::clicked, this, &PageSearchBar::next);
    connect(m_close, &QAbstractButton::clicked, this, &PageSearchBar::close);
    setFixedHeight(page_search_bar_detail::kHeight);
}

void PageSearchBar::setState(const QString &query, int current, int total)
{
    m_query = query;
    m_current = current;
    m_total = total;
    m_previous->setEnabled(total > 0);
    m_next->setEnabled(total > 0);
    update();
}

QString PageSearchBar::countText() const
{
    return m_total > 0 ? u"%1 / %2"_s.arg(m_current + 1).arg(m_total) : u"0 / 0"_s;
}

QSize PageSearchBar::sizeHint() const
{
    return {360, page_search_bar_detail::kHeight};
}

void PageSearchBar::resizeEvent(QResizeEvent *)
{
    using namespace page_search_bar_detail;
    const int top = (height() - kButton) / 2;
    int x = width() - kPadding / 2 - kButton;
    m_close->setGeometry(x, top, kButton, kButton);
    x -= kButton + 4;
    m_next->setGeometry(x, top, kButton, kButton);
    x -= kButton;
    m_previous->setGeometry(x, top, kButton, kButton);
}

void PageSearchBar::paintEvent(QPaintEvent *)
{
    using namespace page_search_bar_detail;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath capsule;
    capsule.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), height() / 2.0, height() / 2.0);
    painter.fillPath(capsule, themePanelFill().color());
    painter.setPen(hairlineColor().color());
    painter.drawPath(capsule);

    const int buttonsLeft = m_previous->geometry().left() - 8;
    const QFont countFont = appFont(12, FontWeight::medium);
    const int countWidth = QFontMetrics(countFont).horizontalAdvance(countText());
    painter.setFont(countFont);
    painter.setPen(secondaryTextColor().color());
    painter.drawText(QRect(buttonsLeft - countWidth, 0, countWidth, height()), Qt::AlignVCenter, countText());
    painter.setFont(appFont(13, FontWeight::regular));
    painter.setPen(primaryTextColor().color());
    const QRect queryRect(kPadding + 4, 0, std::max(0, buttonsLeft - countWidth - kPadding - 12), height());
    painter.drawText(queryRect, Qt::AlignVCenter,
                     QFontMetrics(painter.font()).elidedText(m_query, Qt::ElideRight, queryRect.width()));
}

} // namespace pelko
