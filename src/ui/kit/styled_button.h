#pragma once
// A button drawn by a ButtonStyle, the way every button of the application looks: the style gives the text style,
// size, surface and press feedback, the button tracks hover and press and hands the style its state. The label is
// a text with an optional symbol, or a widget of its own (setContent) for labels that are views.
#include "ui/kit/app_font.h"
#include "ui/kit/shadow.h"

#include <QAbstractButton>
#include <QPainterPath>
#include <QPointer>
#include <memory>
#include <optional>

namespace pelko {

class PressBounce;
class SymbolBounce;
class Spring;
class SpringAnimation;

// The plain texts of the labels in `content` (itself included), in order, joined by spaces: the name a button made
// of labels is announced by.
QString shownLabelText(const QWidget *content);

struct ButtonState {
    bool enabled = true;
    bool pressed = false;
    bool hovered = false;
    // 0...1, following `hovered` and `pressed`; styles that animate their changes blend fills by these.
    qreal hoverAmount = 0;
    qreal pressAmount = 0;
};

class ButtonStyle
{
public:
    virtual ~ButtonStyle() = default;

    // The label's text style; nothing keeps the button's own font (the plain style).
    virtual std::optional<TextStyle> textStyle() const = 0;
    // Space on either side of the label.
    virtual qreal horizontalPadding() const { return 0; }
    // A fixed height; nothing follows the label.
    virtual std::optional<qreal> height() const { return std::nullopt; }
    virtual qreal minimumWidth() const { return 0; }
    // A fixed width, for square buttons.
    virtual std::optional<qreal> fixedWidth() const { return std::nullopt; }

    // The label's colour; nothing keeps the button's palette text colour.
    virtual std::optional<QColor> foreground(const ButtonState &state) const = 0;
    virtual void paintBackground(QPainter &painter, const QRectF &rect, const ButtonState &state) const;
    // The whole button's opacity, its shadows included.
    virtual qreal opacity(const ButtonState &state) const { return 1.0; }
    // Shadows under the background, and the corner radius of their outline.
    virtual QList<Shadow> shadows() const { return {}; }
    virtual qreal shadowCornerRadius() const { return 0; }

    // Where a click counts.
    virtual QPainterPath contentShape(const QRectF &rect) const;
    virtual qreal pressedScale() const { return 0.96; }
    virtual qreal overshoot() const { return 1.03; }
    virtual bool tracksHover() const { return false; }
    // Ease-out transitions of hovering and pressing; 0 changes at once.
    virtual int hoverMilliseconds() const { return 0; }
    virtual int pressMilliseconds() const { return 0; }
    // The action runs when the pointer goes down on the button, not when it is released.
    virtual bool firesOnPress() const { return false; }
};

class StyledButton : public QAbstractButton
{
    Q_OBJECT
public:
    explicit StyledButton(std::unique_ptr<ButtonStyle> style, const QString &text = {}, QWidget *parent = nullptr);
    ~StyledButton() override;

    const ButtonStyle &buttonStyle() const { return *m_style; }
    void setButtonStyle(std::unique_ptr<ButtonStyle> style);

    // A symbol name of symbolIcon(), drawn before the text in the label's colour.
    QString symbolName() const { return m_symbolName; }
    void setSymbolName(const QString &name);
    // Sets the symbol the way one symbol replaces another (symbol_replacement.h), along `spring`; with reduce
    // motion on, or off screen, it changes at once as by setSymbolName.
    void replaceSymbol(const QString &name, const Spring &spring);
    // The symbol giving way while a replacement runs (empty otherwise), and how far it is from 0 to 1.
    QString replacedSymbolName() const { return m_replacedSymbol; }
    qreal symbolReplaceProgress() const { return m_symbolReplace; }
    // Plays the label's bounce once: it dips and springs back past its size as TapBounce moves a view, drawn
    // inside the button so the press bounce keeps the button's own scale; with reduce motion on, or off screen,
    // nothing moves.
    void bounceSymbol();
    qreal symbolBounceScale() const;
    // A view as the label, in place of text and symbol; it takes no clicks of its own.
    void setContent(QWidget *content);
    QWidget *content() const { return m_content; }

    ButtonState buttonState() const;
    // The label's font, its size times labelScale().
    QFont labelFont() const;
    // The label's font and size at a scale of 1.
    QFont naturalLabelFont() const;
    QSizeF naturalLabelSize() const;
    // A label drawn smaller than its style's size (1: as the style gives it); the size hint follows.
    qreal labelScale() const { return m_labelScale; }
    void setLabelScale(qreal scale);
    // Shrinks the label to fit the button's width inside its style's padding, to `minimumScale` at the least.
    void fitLabelToWidth(qreal minimumScale);
    PressBounce *pressBounce() const { return m_bounce; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void changeEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    bool hitButton(const QPoint &pos) const override;

private:
    // A button drawn from other widgets or as an icon alone has no text for assistive technology to read: it is
    // named by the texts its content shows, else by its tooltip, until it is given a name of its own.
    void refreshDerivedName();
    void syncPressed();
    void setHovered(bool hovered);
    void applyStyle();
    void refreshEffect();
    QRectF labelRect() const;
    // The content's size hint within the least and most sizes set on it.
    QSize contentSizeHint() const;
    QRect contentGeometry() const;

    std::unique_ptr<ButtonStyle> m_style;
    QString m_symbolName;
    QString m_replacedSymbol;
    qreal m_symbolReplace = 1;
    SpringAnimation *m_symbolAnimation = nullptr;
    SymbolBounce *m_symbolBounce = nullptr;
    QPointer<QWidget> m_content;
    QString m_derivedName;
    PressBounce *m_bounce = nullptr;
    bool m_hovered = false;
    bool m_pressed = false;
    qreal m_labelScale = 1;
    qreal m_hoverAmount = 0;
    qreal m_pressAmount = 0;
    SpringAnimation *m_hoverAnimation;
    SpringAnimation *m_pressAnimation;
};

// The size of a label of `text` with an optional symbol in `font`.
QSizeF buttonLabelSize(const QFont &font, const QString &text, bool hasSymbol);
// Paints such a label centred in `rect`.
void paintButtonLabel(QPainter &painter, const QRectF &rect, const QFont &font, const QColor &color,
                      const QString &text, const QString &symbolName);

} // namespace pelko
