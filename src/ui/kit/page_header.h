#pragma once
// The titles of pages and sections: a page's header row with title, subtitle and trailing controls, a section's
// title with an optional symbol, and the one-line text both are made of.
#include "ui/kit/adaptive_color.h"
#include "ui/kit/app_font.h"
#include "ui/kit/measured_line.h"

#include <QWidget>
#include <functional>
#include <optional>

class QHBoxLayout;

namespace pelko {

// One line of text in a text style and colour, cut with an ellipsis at its end when it does not fit.
class OneLineText : public QWidget
{
    Q_OBJECT
public:
    OneLineText(const QString &text, TextStyle style, const AdaptiveColor &color, QWidget *parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString &text);
    // The text as drawn at the current width.
    QString shownText() const;
    TextStyle textStyle() const { return m_style; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_text;
    TextStyle m_style;
    AdaptiveColor m_color;
    MeasuredLine m_line;
};

// A section's title, after the symbol when one is given.
class SectionLabel : public QWidget
{
    Q_OBJECT
public:
    static constexpr qreal kSpacing = 7;
    static constexpr TextStyle kSymbolStyle{13, FontWeight::regular};
    static constexpr TextStyle kTitleStyle{15, FontWeight::semibold};

    // `letter` is accepted from callers and not drawn.
    SectionLabel(const QString &title, const QString &systemImage = {}, const QString &letter = {},
                 QWidget *parent = nullptr);

    QString systemImage() const { return m_systemImage; }
    OneLineText *titleText() const { return m_title; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    qreal symbolSide() const;

    QString m_systemImage;
    OneLineText *m_title;
};

// The header row of a full page: title and optional subtitle at the leading end, the trailing controls at the
// other. `showsBack` and the back action are accepted from callers; the header draws no back control.
class PageHeader : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kSpacing = 10;
    static constexpr int kTitleSpacing = 4;
    static constexpr int kMinimumSpacer = 12;
    static constexpr int kLeadingPadding = 24;
    static constexpr int kTrailingPadding = 28;
    static constexpr int kMinimumHeight = 64;
    static constexpr TextStyle kTitleStyle{24, FontWeight::semibold};
    static constexpr TextStyle kSubtitleStyle{14, FontWeight::regular};

    // `trailing` (may be null: no controls) is owned by the header.
    PageHeader(const QString &title, const QString &subtitle = {}, QWidget *trailing = nullptr,
               QWidget *parent = nullptr);

    OneLineText *titleText() const { return m_title; }
    // Null without a subtitle.
    OneLineText *subtitleText() const { return m_subtitle; }
    QWidget *trailing() const { return m_trailing; }

    bool showsBack() const { return m_showsBack; }
    void setShowsBack(bool showsBack) { m_showsBack = showsBack; }
    void setOnBack(std::function<void()> onBack) { m_onBack = std::move(onBack); }

private:
    OneLineText *m_title;
    OneLineText *m_subtitle = nullptr;
    QWidget *m_trailing;
    bool m_showsBack = false;
    std::function<void()> m_onBack;
};

// Content on a plain rounded card of the theme's panel fill, `padding` inside on every side and as wide as it is
// offered, the content at the leading edge. No border and no shadow.
class CardStyle : public QWidget
{
    Q_OBJECT
public:
    static constexpr qreal kCornerRadius = 12;

    // `content` (may be null, to be laid out later) is owned by the card.
    explicit CardStyle(qreal padding, QWidget *content = nullptr, QWidget *parent = nullptr);

    qreal padding() const { return m_padding; }
    QHBoxLayout *contentLayout() const { return m_layout; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    qreal m_padding;
    QHBoxLayout *m_layout;
};

} // namespace pelko
