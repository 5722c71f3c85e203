#pragma once
// The rows of the account menu card. MenuRow is a full-width entry (icon, title, then optionally a trailing text,
// a red dot and a disclosure chevron); SubRow is the lower, indented entry of an expanded group, disabled when it
// has no action. Both are drawn in MenuRowStyle: a rounded highlight while hovered or pressed and the press
// bounce. Everything a row shows is handed in; the rows keep no state but the style's hover.
#include "ui/kit/adaptive_color.h"
#include "ui/kit/styled_button.h"

#include <functional>
#include <optional>

namespace pelko {

class SpringAnimation;

class MenuRowStyle : public ButtonStyle
{
public:
    static constexpr qreal kRadius = 10;
    static constexpr qreal kPressedOpacity = 0.10;
    static constexpr qreal kHoveredOpacity = 0.06;

    // The primary colour at 10 % pressed, at 6 % hovered (fading with the hover), else clear; a disabled row is
    // never highlighted.
    static QColor backgroundColor(const ButtonState &state);

    std::optional<TextStyle> textStyle() const override { return std::nullopt; }
    std::optional<QColor> foreground(const ButtonState &) const override { return std::nullopt; }
    void paintBackground(QPainter &painter, const QRectF &rect, const ButtonState &state) const override;
    qreal pressedScale() const override { return 0.97; }
    qreal overshoot() const override { return 1.02; }
    bool tracksHover() const override { return true; }
    int hoverMilliseconds() const override { return 100; }
};

// The pieces of a menu row's label, in the row's coordinates, for painting and for checking the order.
struct MenuRowLayout {
    QRectF icon;
    QRectF title;
    std::optional<QRectF> trailing;
    std::optional<QRectF> dot;
    std::optional<QRectF> chevron;
};

class MenuRow : public StyledButton
{
    Q_OBJECT
public:
    static constexpr qreal kHeight = 36;
    static constexpr qreal kPadding = 10;
    static constexpr qreal kIconWidth = 20;
    static constexpr qreal kSpacing = 10;
    static constexpr qreal kDotSize = 8;
    static constexpr qreal kChevronSize = 9;

    MenuRow(const QString &icon, const QString &title, std::function<void()> action, QWidget *parent = nullptr);

    QString icon() const { return m_icon; }
    QString title() const { return m_title; }
    void setTitle(const QString &title);
    std::optional<QString> trailing() const { return m_trailing; }
    void setTrailing(const std::optional<QString> &trailing);
    // Absent: no chevron; false: pointing right; true: turned to point up.
    std::optional<bool> disclosure() const { return m_disclosure; }
    void setDisclosure(std::optional<bool> disclosure);
    std::optional<AdaptiveColor> tint() const { return m_tint; }
    void setTint(const std::optional<AdaptiveColor> &tint);
    bool dot() const { return m_dot; }
    void setDot(bool dot);

    // The chevron's turn in degrees: -90 when open, 0 when closed, on its way while it turns; nothing without a
    // chevron.
    std::optional<qreal> chevronRotation() const;
    MenuRowLayout labelLayout() const;
    // Icon and title colours: the tint, else the primary colour at 75 % and at full strength.
    QColor iconColor() const;
    QColor titleColor() const;

    QSize sizeHint() const override;

private:
    class Label;
    void changed();

    QString m_icon;
    QString m_title;
    std::optional<QString> m_trailing;
    std::optional<bool> m_disclosure;
    // 0 pointing right ... 1 pointing up.
    qreal m_turn = 0;
    SpringAnimation *m_turnAnimation = nullptr;
    std::optional<AdaptiveColor> m_tint;
    bool m_dot = false;
};

class SubRow : public StyledButton
{
    Q_OBJECT
public:
    static constexpr qreal kHeight = 32;
    static constexpr qreal kLeading = 40;
    static constexpr qreal kTrailing = 10;
    static constexpr qreal kSpacing = 8;

    // Without an action the row is disabled: a secondary title, no highlight, clicks ignored.
    SubRow(const QString &title, std::function<void()> action = {}, bool checked = false,
           std::optional<QString> note = std::nullopt, QWidget *parent = nullptr);

    QString title() const { return m_title; }
    bool checked() const { return m_checked; }
    std::optional<QString> note() const { return m_note; }
    bool hasAction() const { return bool(m_action); }
    QColor titleColor() const;

    QSize sizeHint() const override;

private:
    class Label;

    QString m_title;
    std::function<void()> m_action;
    bool m_checked;
    std::optional<QString> m_note;
};


} // namespace pelko
