/*
 * Runs the two motions declared in the header from one stored number each: how far a widget has
 * come, and how far a toggle is on. Animation ticks write that number and it is then drawn,
 * through widget effects for FadeTransition and through a repaint of the button's style for
 * HeaderToggle. A change during a motion starts from the number as it stands, so nothing jumps.
 * With reduce motion, or off screen, the end value is written at once without the animation.
 */
#include "ui/recording/recording_fades.h"
#include "platform/reduce_motion.h"

#include "ui/kit/accessible_switch.h"
#include "ui/kit/shape_effect.h"
#include "ui/kit/spring.h"
#include "ui/kit/styled_button.h"
#include "ui/kit/symbol_icon.h"
#include "ui/kit/theme_colors.h"
#include "ui/shell/toolbar_glass_button_style.h"

#include <QPainter>
#include <QVariantAnimation>
#include <QWidget>

namespace pelko {

namespace recording_fades_detail {

constexpr double kSymbolSide = 15;

// Whether a change of `widget` can be seen at all: a hidden page shows its new state when it comes back.
bool onScreen(const QWidget *widget)
{
    // The parent is asked because the widget itself is hidden before it fades in; its own
    // visibility would rule out each fade-in. A widget without a parent can only answer for
    // itself.
    const QWidget *parent = widget->parentWidget();
    return parent ? parent->isVisible() : widget->isVisible();
}

SpringAnimation *makeAnimation(QObject *parent, int milliseconds)
{
    auto *animation = new SpringAnimation(parent);
    animation->setTimingCurve(easeInOutCurve(), Milliseconds(milliseconds));
    return animation;
}

// The glass circle with both symbols drawn over it, each at its share of the cross-fade.
class HeaderToggleStyle final : public ToolbarGlassButtonStyle
{
public:
    explicit HeaderToggleStyle(const HeaderToggle &toggle) : m_toggle(toggle) {}
    std::optional<TextStyle> textStyle() const override { return TextStyle{15, FontWeight::regular}; }
    std::optional<QColor> foreground(const ButtonState &) const override { return std::nullopt; }
    void paintBackground(QPainter &painter, const QRectF &rect, const ButtonState &state) const override
    {
        // The glass goes first, since the symbols are painted on top of it. Half-way through a
        // switch both are drawn: at an amount of 0.25 the off symbol has opacity 0.75 and the on
        // symbol 0.25. At 0 or 1 one of them is skipped.
        ToolbarGlassButtonStyle::paintBackground(painter, rect, state);
        const QRectF symbol(rect.center().x() - kSymbolSide / 2, rect.center().y() - kSymbolSide / 2, kSymbolSide,
                            kSymbolSide);
        const double on = m_toggle.onAmount();
        painter.save();
        if (on < 1) {
            painter.setOpacity(1 - on);
            paintSymbol(painter, symbol, m_toggle.offSymbol(), secondaryTextColor().color());
        }
        if (on > 0) {
            painter.setOpacity(on);
            paintSymbol(painter, symbol, m_toggle.onSymbol(), themeBrandColor().color());
        }
        painter.restore();
    }

private:
    // Held by reference so that each paint reads the current amount. It is bound while the toggle
    // is still being constructed, so the style's constructor must not read from it.
    const HeaderToggle &m_toggle;
};

} // namespace recording_fades_detail

// ---- FadeTransition -----------------------------------------------------------------------------------------

FadeTransition::FadeTransition(QWidget *widget, double fromScale, bool throughParts)
    : QObject(widget)
    , m_widget(widget)
    , m_animation(recording_fades_detail::makeAnimation(this, kMilliseconds))
    , m_fromScale(fromScale)
    , m_throughParts(throughParts)
    , m_amount(widget->isHidden() ? 0.0 : 1.0)
    , m_shown(!widget->isHidden())
{
    connect(m_animation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &value) { apply(value.toDouble()); });
    connect(m_animation, &QAbstractAnimation::finished, this, &FadeTransition::finish);
    // Brings the look in line with the starting amount. That comes from the widget's own hidden
    // flag, not from isVisible(), so a part of a page that is not up yet still counts as shown.
    apply(m_amount);
    ReduceMotion::follow(this, [this](bool on) { setReduceMotion(on); });
}

void FadeTransition::setSpring(const Spring &spring)
{
    m_animation->setSpring(spring);
}

bool FadeTransition::isRunning() const
{
    return m_animation->state() == QAbstractAnimation::Running;
}

// The target is stored before anything moves, because finish() reads it to decide the final
// visibility.
void FadeTransition::setShown(bool shown)
{
    if (!m_widget)
        return;
    const bool changed = shown != m_shown;
    m_shown = shown;
    // The running check matters when the target is unchanged: a fade still under way when the page
    // went away is ended by the next call. Stopping part-way does not report an end, so finish()
    // is called directly.
    if (m_reduceMotion || !recording_fades_detail::onScreen(m_widget)) {
        if (changed || isRunning()) {
            m_animation->stop();
            apply(shown ? 1.0 : 0.0);
            finish();
        }
        return;
    }
    if (!changed)
        return;
    // A fade reversed half-way turns back from where it is.
    m_animation->stop();
    // A fade-in needs the widget visible from its first frame. A fade-out leaves it visible here,
    // and finish() hides it.
    if (shown)
        m_widget->show();
    m_animation->animate(m_amount, shown ? 1.0 : 0.0);
}

void FadeTransition::settle()
{
    if (!isRunning())
        return;
    m_animation->stop();
    apply(m_shown ? 1.0 : 0.0);
    finish();
}

void FadeTransition::apply(double amount)
{
    m_amount = amount;
    if (!m_widget)
        return;
    if (m_throughParts) {
        setPartsLook(m_widget, amount, m_fromOffset * (1 - amount));
        return;
    }
    ShapeEffect *effect = ShapeEffect::of(m_widget);
    effect->setOpacity(amount);
    // With a start scale of 0.85, an amount of 0.5 gives 0.85 + 0.15 * 0.5 = 0.925, and 1 gives
    // full size.
    effect->setScale(m_fromScale + (1 - m_fromScale) * amount);
    if (!m_fromOffset.isNull())
        effect->setOffset(m_fromOffset * (1 - amount));
}

void FadeTransition::finish()
{
    if (m_widget)
        m_widget->setVisible(m_shown);
    Q_EMIT settled();
}

// ---- HeaderToggle -------------------------------------------------------------------------------------------

HeaderToggle::HeaderToggle(const QString &onSymbol, const QString &offSymbol, QWidget *parent)
    : m_button(new StyledButton(std::make_unique<recording_fades_detail::HeaderToggleStyle>(*this), QString(), parent))
    , m_animation(recording_fades_detail::makeAnimation(this, kMilliseconds))
    , m_onSymbol(onSymbol)
    , m_offSymbol(offSymbol)
{
    // The toggle lives and dies with its button, whose style reads it.
    setParent(m_button);
    // Checked while on, so that assistive technologies say which it is.
    m_button->setCheckable(true);
    exposeAsSwitch(m_button);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_onAmount = value.toDouble();
        m_button->update();
    });
    ReduceMotion::follow(this, [this](bool on) { setReduceMotion(on); });
}

bool HeaderToggle::isRunning() const
{
    return m_animation->state() == QAbstractAnimation::Running;
}

void HeaderToggle::setOn(bool on)
{
    // A click checks or unchecks the button at once; what it switches may not follow.
    m_button->setChecked(on);
    // The button's check mark has been corrected by now even if the value is the same; only a real
    // change moves the symbols.
    if (on == m_on)
        return;
    m_on = on;
    m_animation->stop();
    if (m_reduceMotion || !m_button->isVisible()) {
        m_onAmount = on ? 1.0 : 0.0;
        m_button->update();
        return;
    }
    // Starting from the drawn amount lets a quick second switch turn back: switched off at 0.4, it
    // runs from 0.4 to 0.
    m_animation->setStartValue(m_onAmount);
    m_animation->setEndValue(on ? 1.0 : 0.0);
    m_animation->start();
}

void HeaderToggle::settle()
{
    if (!isRunning())
        return;
    m_animation->stop();
    m_onAmount = m_on ? 1.0 : 0.0;
    m_button->update();
}

} // namespace pelko
