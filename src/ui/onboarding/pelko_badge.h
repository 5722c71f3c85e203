#pragma once
// The small label of cards and lists: an optional symbol and a short text on a rounded background, either tinted
// (text and symbol in the tint, on a pale fill of it) or neutral (secondary text inside a hairline border of the
// primary colour; the tint is ignored). The text is plain and kept on one line; the badge takes its ideal size,
// growing with its text, unless a width limit is set, which then cuts the text with an ellipsis.
#include "ui/kit/adaptive_color.h"

#include <QWidget>
#include <optional>

namespace pelko {

class PelkoBadge : public QWidget
{
    Q_OBJECT
public:
    enum class Style : quint8 { tinted, bordered };

    static constexpr qreal kTextSize = 11;
    static constexpr qreal kSymbolSize = 10;
    static constexpr qreal kHorizontalPadding = 8;
    static constexpr qreal kVerticalPadding = 3.5;
    static constexpr qreal kSpacing = 4;
    static constexpr qreal kCornerRadius = 6;
    // The fill of the tinted style as an opacity of the tint; the border of the bordered one, of the primary colour.
    static constexpr qreal kFillOpacity = 0.08;
    static constexpr qreal kBorderOpacity = 0.14;
    static constexpr qreal kBorderWidth = 0.75;

    PelkoBadge(const QString &text, const QString &symbol, Style style, const AdaptiveColor &tint,
               QWidget *parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString &text);
    // A symbol name of symbolIcon(); empty shows the text alone.
    QString symbol() const { return m_symbol; }
    void setSymbol(const QString &symbol);
    // Named apart from QWidget's style(), which it would hide.
    Style badgeStyle() const { return m_style; }
    void setBadgeStyle(Style style);
    AdaptiveColor tint() const { return m_tint; }
    void setTint(const AdaptiveColor &tint);

    // The text as drawn at the badge's present width.
    QString shownText() const;
    // The colour of the text and symbol: the tint, or the secondary text colour when bordered.
    AdaptiveColor foreground() const;
    // Unset (the default): always the ideal size. Set: asks for no more than this width, eliding the text.
    void setWidthLimit(std::optional<qreal> limit);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void changed();
    qreal leadingWidth() const;
    qreal badgeHeight() const;

    QString m_text;
    QString m_symbol;
    Style m_style;
    AdaptiveColor m_tint;
    std::optional<qreal> m_widthLimit;
};

} // namespace pelko
