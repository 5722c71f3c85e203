#pragma once
// A remedy on the card of a failed answer: a capsule with a symbol and a title, in the brand colour when it is
// the prominent one ("重试"), quieter otherwise ("去设置").
#include "ui/kit/styled_button.h"

#include <functional>

namespace pelko {

class ErrorCapsuleStyle : public ButtonStyle
{
public:
    explicit ErrorCapsuleStyle(bool prominent) : m_prominent(prominent) {}

    bool prominent() const { return m_prominent; }
    std::optional<TextStyle> textStyle() const override { return TextStyle{12.5, FontWeight::medium}; }
    qreal horizontalPadding() const override { return 12; }
    std::optional<qreal> height() const override { return 28; }
    std::optional<QColor> foreground(const ButtonState &state) const override;
    void paintBackground(QPainter &painter, const QRectF &rect, const ButtonState &state) const override;
    QPainterPath contentShape(const QRectF &rect) const override;
    bool tracksHover() const override { return true; }
    // The capsule's fill, resolved in the current look.
    QColor fill(bool hovering) const;

private:
    bool m_prominent;
};

class ErrorCapsuleButton : public StyledButton
{
    Q_OBJECT
public:
    // `title` is a catalogue key.
    ErrorCapsuleButton(const QString &title, const QString &symbol, bool prominent, std::function<void()> action,
                       QWidget *parent = nullptr);

    bool isProminent() const { return m_prominent; }
    bool isHovering() const { return buttonState().hovered; }
    QString titleKey() const { return m_title; }

private:
    QString m_title;
    bool m_prominent;
};

} // namespace pelko
