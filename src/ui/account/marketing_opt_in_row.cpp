/*
 * Paints a checkable row by hand: two symbols that fade into each other and a wrapped text beside
 * them. The checked state flips at once, while m_tick follows it on a spring and steers only the
 * painting. textRect serves both heightForWidth and paintEvent, so the height asked for fits the
 * text drawn.
 */
#include "ui/account/marketing_opt_in_row.h"

#include "core/bilingual_text.h"
#include "ui/kit/app_font.h"
#include "ui/kit/appearance.h"
#include "ui/kit/spring.h"
#include "ui/kit/symbol_icon.h"
#include "ui/kit/theme_colors.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <cmath>

using namespace Qt::StringLiterals;

namespace pelko {

MarketingOptInRow::MarketingOptInRow(bool checked, QWidget *parent)
    : QAbstractButton(parent)
    , m_flip(new SpringAnimation(this))
{
    setCheckable(true);
    // Set before toggled is connected, so the starting state appears without an animation; m_tick
    // is set by hand to match.
    setChecked(checked);
    m_tick = checked ? 1 : 0;
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    new AppFontModifier(this, kTextSize, FontWeight::regular);
    repaintOnColorChange(this);
    m_flip->setSpring(standardSpring());
    connect(m_flip, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_tick = value.toReal();
        update();
    });
    // Starts from the current m_tick, so a click halfway through turns back from there without a
    // jump.
    connect(this, &QAbstractButton::toggled, this, [this](bool on) { m_flip->animate(m_tick, on ? 1.0 : 0.0); });
    applyLabels();
}

QString MarketingOptInRow::text()
{
    return bilingualText(u"通过邮件接收 Pelko 的使用技巧和优惠（可随时退订）。不勾也可以正常使用。"_s,
                         u"Email me Pelko tips and offers (unsubscribe anytime). Optional."_s);
}

QString MarketingOptInRow::accessibleLabel()
{
    return bilingualText(u"通过邮件接收 Pelko 的使用技巧和优惠（可随时退订）"_s,
                         u"Email me Pelko tips and offers (unsubscribe anytime)"_s);
}

void MarketingOptInRow::applyLabels()
{
    QAbstractButton::setText(text());
    setAccessibleName(accessibleLabel());
    updateGeometry();
}

QRectF MarketingOptInRow::textRect(int width) const
{
    const qreal left = kSymbolSize + kSpacing;
    // The huge height lets the text wrap in full, and the width never falls below 1. At 392 wide,
    // 392 - 30 = 362 is left for the text.
    const QRectF bounds = QFontMetricsF(font()).boundingRect(QRectF(0, 0, std::max<qreal>(width - left, 1), 1e6),
                                                             Qt::TextWordWrap, text());
    return {left, 0, std::max<qreal>(width - left, 1), bounds.height()};
}

int MarketingOptInRow::heightForWidth(int width) const
{
    // Rounded up so the last line is not cut, and never lower than the symbol.
    return int(std::ceil(std::max(kSymbolSize, textRect(width).height())));
}

QSize MarketingOptInRow::sizeHint() const
{
    const int width = 392;
    return {width, heightForWidth(width)};
}

QSize MarketingOptInRow::minimumSizeHint() const
{
    return {int(kSymbolSize + kSpacing + 80), int(kSymbolSize)};
}

void MarketingOptInRow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF symbol(0, 0, kSymbolSize, kSymbolSize);
    // The clamp holds the opacity in range if the spring overshoots. At m_tick 0.25 the circle has
    // 0.75 and the tick 0.25.
    painter.setOpacity(1.0 - std::clamp(m_tick, 0.0, 1.0));
    paintSymbol(painter, symbol, u"circle"_s, secondaryTextColor().color());
    painter.setOpacity(std::clamp(m_tick, 0.0, 1.0));
    paintSymbol(painter, symbol, u"checkmark.circle.fill"_s, themeBrandColor().color());
    // Without this the text would fade with the tick.
    painter.setOpacity(1.0);
    painter.setFont(font());
    painter.setPen(secondaryTextColor().color());
    painter.drawText(textRect(width()), Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, text());
}

void MarketingOptInRow::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        applyLabels();
    QAbstractButton::changeEvent(event);
}

} // namespace pelko
