/*
 * Asks the question again on a click and turns the arrow as feedback. Being busy is the widget's
 * disabled state, so Qt itself delivers no click during that time and press needs no check of its
 * own.
 */
#include "ui/chat/retry_button.h"

#include "core/bilingual_text.h"
#include "ui/chat/chat_language.h"
#include "ui/chat/chat_symbol.h"
#include "ui/chat/hover_square.h"
#include "ui/kit/spring.h"
#include "ui/kit/theme_colors.h"

using namespace Qt::StringLiterals;

namespace pelko {

RetryButton::RetryButton(bool busy, std::function<void()> action, QWidget *parent)
    : StyledButton(std::make_unique<HoverSquare>(kBusyOpacity), QString(), parent)
    , m_action(std::move(action))
    , m_symbol(new ChatSymbol(u"arrow.clockwise"_s, 11.5, QSizeF(26, 24), secondaryTextColor()))
    , m_spin(new SpringAnimation(this))
{
    setObjectName(u"RetryButton"_s);
    setFocusPolicy(Qt::NoFocus);
    setContent(m_symbol);
    setFixedSize(26, 24);
    setBusy(busy);
    m_spin->setSpring(Spring::fromResponse(0.5, 0.7));
    connect(m_spin, &QVariantAnimation::valueChanged, m_symbol,
            [this](const QVariant &value) { m_symbol->setRotation(value.toReal()); });
    connect(this, &QAbstractButton::clicked, this, &RetryButton::press);
    retranslateOn(this, [this] {
        setToolTip(appLocalized(u"重新回答这个问题"_s));
        setAccessibleName(toolTip());
    });
}

void RetryButton::press()
{
    // The target adds up and is never reset: a second press with the arrow at 200 degrees runs
    // from 200 to 720, so it keeps turning forward.
    m_turns += 360;
    m_spin->animate(m_symbol->rotation(), m_turns);
    if (m_action)
        m_action();
}

} // namespace pelko
