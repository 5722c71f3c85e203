#pragma once
// The small motions of the recording page: parts of the live header that come and go with a fade (the engine
// badge also grows from 85 % about its centre, the find bar and "回到最新" only fade), and the header's round
// toggles, whose symbol and colour cross-fade when they switch on or off. With reduce motion on, or while the page
// is not on screen, every change shows at once.
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QString>

class QVariantAnimation;
class QWidget;

namespace pelko {

class Spring;
class SpringAnimation;
class StyledButton;

// Shows and hides one widget with a fade (0.2 s ease-in-out, or along a spring); the widget stays visible until it
// has faded out.
class FadeTransition : public QObject
{
    Q_OBJECT
public:
    static constexpr int kMilliseconds = 200;

    // `fromScale` is the size the widget grows from when it comes and shrinks to when it goes; 1 only fades.
    // `throughParts` fades the widget through its direct children's effects (setPartsLook), for a widget whose parts
    // have effects of their own; it does not scale then.
    explicit FadeTransition(QWidget *widget, double fromScale = 1.0, bool throughParts = false);
    // Fades along `spring` instead of the fixed curve.
    void setSpring(const Spring &spring);
    // Where the widget is drawn from when it comes and to when it goes (a drop-in from above: a negative y).
    void setFromOffset(const QPointF &offset) { m_fromOffset = offset; }

    // Where the widget is going: shown or hidden. Visibility follows at the end of a fade-out.
    bool shown() const { return m_shown; }
    void setShown(bool shown);
    // 0 hidden ... 1 shown, as drawn now.
    double amount() const { return m_amount; }
    bool isRunning() const;
    // Ends a running fade at its target.
    void settle();
    void setReduceMotion(bool reduceMotion) { m_reduceMotion = reduceMotion; }

Q_SIGNALS:
    // The widget reached its target; after a fade-out it is hidden now.
    void settled();

private:
    void apply(double amount);
    void finish();

    QPointer<QWidget> m_widget;
    SpringAnimation *m_animation;
    double m_fromScale;
    QPointF m_fromOffset;
    bool m_throughParts = false;
    double m_amount;
    bool m_shown;
    bool m_reduceMotion = false;
};

// A round header toggle of the recording page: the "on" symbol in the theme's brand colour, the "off" symbol in
// the secondary colour, cross-fading in 0.18 s (ease-in-out) when the value changes.
class HeaderToggle : public QObject
{
    Q_OBJECT
public:
    static constexpr int kMilliseconds = 180;

    // Makes the button in `parent`; the toggle belongs to the button.
    HeaderToggle(const QString &onSymbol, const QString &offSymbol, QWidget *parent);

    StyledButton *button() const { return m_button; }
    bool isOn() const { return m_on; }
    void setOn(bool on);
    // 0 off ... 1 on, as drawn now.
    double onAmount() const { return m_onAmount; }
    bool isRunning() const;
    void settle();
    void setReduceMotion(bool reduceMotion) { m_reduceMotion = reduceMotion; }

    QString onSymbol() const { return m_onSymbol; }
    QString offSymbol() const { return m_offSymbol; }

private:
    StyledButton *m_button;
    QVariantAnimation *m_animation;
    QString m_onSymbol;
    QString m_offSymbol;
    bool m_on = false;
    double m_onAmount = 0;
    bool m_reduceMotion = false;
};

} // namespace pelko
