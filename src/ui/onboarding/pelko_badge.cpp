/*
 * Measures and paints a one-line label with an optional symbol in front. Text is flattened on
 * entry, and the size hints, the elision and the painting use the same font and paddings, so what
 * is measured matches what is drawn. The setters ignore an equal value; those that affect the size
 * go through changed(), which renews layout and picture, while style and tint only repaint.
 */
#include "ui/onboarding/pelko_badge.h"

#include "ui/kit/app_font.h"
#include "ui/kit/appearance.h"
#include "ui/kit/shape_paths.h"
#include "ui/kit/theme_colors.h"
#include "ui/kit/symbol_icon.h"

#include <QFontMetricsF>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <cmath>

namespace pelko {
namespace pelko_badge_detail {

// One line of plain text: breaks of any kind become spaces.
QString oneLine(const QString &text)
{
    QString line = text;
    // Characters are replaced one for one, so the length stays the same and a carriage return with
    // a line feed becomes two spaces.
    for (QChar &c : line) {
        if (c == u'\n' || c == u'\r' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator || c == u'\t')
            c = u' ';
    }
    return line;
}

} // namespace pelko_badge_detail

PelkoBadge::PelkoBadge(const QString &text, const QString &symbol, Style style, const AdaptiveColor &tint,
                       QWidget *parent)
    : QWidget(parent)
    , m_text(pelko_badge_detail::oneLine(text))
    , m_symbol(symbol)
    , m_style(style)
    , m_tint(tint)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TranslucentBackground);
    setAccessibleName(m_text);
    repaintOnColorChange(this);
    // Layouts may hold on to an earlier size hint; this makes them ask again when the appearance
    // changes.
    connect(&Appearance::shared(), &Appearance::colorsChanged, this, [this] { updateGeometry(); });
}

void PelkoBadge::setText(const QString &text)
{
    // The flattened text is compared, so setting the same words with a line break in place of a
    // space changes nothing.
    const QString line = pelko_badge_detail::oneLine(text);
    if (line == m_text)
        return;
    m_text = line;
    setAccessibleName(m_text);
    changed();
}

void PelkoBadge::setSymbol(const QString &symbol)
{
    if (symbol == m_symbol)
        return;
    m_symbol = symbol;
    changed();
}

void PelkoBadge::setBadgeStyle(Style style)
{
    if (style == m_style)
        return;
    // No new layout is needed: the border is drawn inside the bounds, so both styles have the same
    // size.
    m_style = style;
    update();
}

void PelkoBadge::setTint(const AdaptiveColor &tint)
{
    if (tint == m_tint)
        return;
    m_tint = tint;
    update();
}

void PelkoBadge::changed()
{
    updateGeometry();
    update();
}

// Where the text starts: 8 without a symbol, 8 + 10 + 4 = 22 with one.
qreal PelkoBadge::leadingWidth() const
{
    return kHorizontalPadding + (m_symbol.isEmpty() ? 0 : kSymbolSize + kSpacing);
}

void PelkoBadge::setWidthLimit(std::optional<qreal> limit)
{
    if (limit == m_widthLimit)
        return;
    m_widthLimit = limit;
    // Fixed holds the badge to its size hint; Maximum lets a layout squeeze it down to
    // minimumSizeHint().
    setSizePolicy(limit ? QSizePolicy::Maximum : QSizePolicy::Fixed, QSizePolicy::Fixed);
    changed();
}

qreal PelkoBadge::badgeHeight() const
{
    const QFontMetricsF metrics(appFont(kTextSize, FontWeight::medium));
    // The taller of text and symbol counts, rounded up to whole pixels: a font height of 13.4
    // gives 13.4 + 7 = 20.4, hence 21.
    return std::ceil(std::max(metrics.height(), kSymbolSize) + 2 * kVerticalPadding);
}

QSize PelkoBadge::sizeHint() const
{
    const QFontMetricsF metrics(appFont(kTextSize, FontWeight::medium));
    const qreal natural = leadingWidth() + metrics.horizontalAdvance(m_text) + kHorizontalPadding;
    // Without a limit the natural width is compared with itself. A natural width of 90.2 gives 91
    // unlimited and 80 under a limit of 80.
    return QSize(int(std::ceil(std::min(natural, m_widthLimit.value_or(natural)))), int(badgeHeight()));
}

QSize PelkoBadge::minimumSizeHint() const
{
    if (!m_widthLimit)
        return sizeHint();
    // Room for the symbol and an ellipsis.
    const QFontMetricsF metrics(appFont(kTextSize, FontWeight::medium));
    const qreal least = leadingWidth() + metrics.horizontalAdvance(QStringLiteral("W…")) + kHorizontalPadding;
    // Capped by the size hint, as a very short text can be narrower than the sample measured
    // above.
    return QSize(std::min(int(std::ceil(least)), sizeHint().width()), int(badgeHeight()));
}

AdaptiveColor PelkoBadge::foreground() const
{
    return m_style == Style::bordered ? secondaryTextColor() : m_tint;
}

QString PelkoBadge::shownText() const
{
    const QFontMetricsF metrics(appFont(kTextSize, FontWeight::medium));
    // Goes by the actual width, not the limit, so text squeezed by a layout is cut as well. The
    // room never falls below zero.
    const qreal room = std::max<qreal>(0, width() - leadingWidth() - kHorizontalPadding);
    return metrics.elidedText(m_text, Qt::ElideRight, room);
}

void PelkoBadge::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box(rect());
    if (m_style == Style::tinted) {
        painter.fillPath(continuousRoundedRect(box, kCornerRadius), m_tint.withOpacity(kFillOpacity).color());
    } else {
        // Stroked inside the bounds.
        const qreal inset = kBorderWidth / 2;
        // A pen is centred on its path, so the box moves in by half the line, 0.375, and the
        // radius shrinks from 6 to 5.625 to keep the outer edge at 6.
        painter.setPen(QPen(primaryTextColor().withOpacity(kBorderOpacity).color(), kBorderWidth));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(continuousRoundedRect(box.adjusted(inset, inset, -inset, -inset), kCornerRadius - inset));
    }

    const QColor ink = foreground().color();
    qreal x = kHorizontalPadding;
    if (!m_symbol.isEmpty()) {
        const QRectF symbolRect(x, (height() - kSymbolSize) / 2, kSymbolSize, kSymbolSize);
        paintSymbol(painter, symbolRect, m_symbol, ink);
        x += kSymbolSize + kSpacing;
    }
    painter.setFont(appFont(kTextSize, FontWeight::medium));
    painter.setPen(ink);
    // x now equals leadingWidth(), so this rectangle has the same width as the room shownText()
    // elides to.
    const QRectF textRect(x, 0, std::max<qreal>(0, width() - x - kHorizontalPadding), height());
    painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shownText());
}

} // namespace pelko
