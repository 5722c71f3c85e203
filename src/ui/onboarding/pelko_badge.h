#pragma once
// The small capsule badge of cards and lists: a symbol and a short text in one tint, either on a pale fill of the
// tint or inside an outline of it. The text is plain, kept on one line and cut with an ellipsis when the badge is
// given less room than it asks for.
#include "ui/kit/adaptive_color.h"

#include <QWidget>

namespace pelko {

class PelkoBadge : public QWidget
{
    Q_OBJECT
public:
    enum class Style : quint8 { tinted, bordered };

    static constexpr qreal kTextSize = 11;
    static constexpr qreal kSymbolSize = 10;
    static constexpr qreal kHorizontalPadding = 8;
    static constexpr qreal kSpacing = 4;
    static constexpr qreal kHeight = 20;
    // A badge asks for no more than this; longer texts are elided.
    static constexpr qreal kMaxWidth = 200;
    // The fill of the tinted style and the outline of the bordered one, as opacities of the tint.
    static constexpr qreal kFillOpacity = 0.14;
    static constexpr qreal kBorderOpacity = 0.45;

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

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void changed();
    qreal leadingWidth() const;

    QString m_text;
    QString m_symbol;
    Style m_style;
    AdaptiveColor m_tint;
};

} // namespace pelko
