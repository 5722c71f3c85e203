/*
 * Shows one rating and plays a short pop when pressed. A click runs the action and the pop but
 * leaves the on state alone, so the owner has to call setOn once the rating has changed. The
 * symbol's name and colour follow that state, while its scale follows the animation.
 */
#include "ui/chat/rate_button.h"

#include "core/bilingual_text.h"
#include "ui/chat/chat_language.h"
#include "ui/chat/chat_symbol.h"
#include "ui/chat/hover_square.h"
#include "ui/kit/spring.h"
#include "ui/kit/theme_colors.h"

using namespace Qt::StringLiterals;

namespace pelko {

RateButton::RateButton(const QString &symbol, bool on, const QString &help, std::function<void()> action,
                       QWidget *parent)
    : StyledButton(std::make_unique<HoverSquare>(), QString(), parent)
    , m_symbolName(symbol)
    , m_on(!on)
    , m_action(std::move(action))
    , m_symbol(new ChatSymbol(symbol, 11.5, QSizeF(26, 24), secondaryTextColor()))
    , m_scale(new SpringAnimation(this))
{
    setObjectName(u"RateButton"_s);
    setFocusPolicy(Qt::NoFocus);
    setContent(m_symbol);
    setFixedSize(26, 24);
    // m_on starts as the opposite of `on`, so this call gets past the early return in setOn and
    // gives the symbol its first name and colour.
    setOn(on);
    connect(m_scale, &QVariantAnimation::valueChanged, m_symbol,
            [this](const QVariant &value) { m_symbol->setScale(value.toReal()); });
    connect(this, &QAbstractButton::clicked, this, &RateButton::press);
    retranslateOn(this, [this, help] {
        setToolTip(appLocalized(help));
        setAccessibleName(toolTip());
    });
}

void RateButton::setOn(bool on)
{
    if (on == m_on)
        return;
    m_on = on;
    m_symbol->setName(on ? m_symbolName + u".fill"_s : m_symbolName);
    m_symbol->setColor(on ? themeBrandColor() : secondaryTextColor());
}

void RateButton::press()
{
    if (m_action)
        m_action();
    setPop(true);
    m_popReset = Clock::shared().callAfter(kPopDuration, this, [this] { setPop(false); });
}

void RateButton::setPop(bool pop)
{
    m_pop = pop;
    if (pop)
        m_scale->setTimingCurve(easeOutCurve(), kPopDuration);
    else
        m_scale->setSpring(bouncySpring());
    // Starting from the scale on screen keeps a second press in mid-pop from making the symbol
    // jump.
    m_scale->animate(m_symbol->scale(), pop ? kPopScale : 1.0);
}

} // namespace pelko
