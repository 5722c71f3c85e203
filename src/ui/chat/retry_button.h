#pragma once
// The ask-again arrow under an answer. While a question about the recording is in flight it is dimmed to 40 % and
// takes no press; a press spins the arrow one more full turn and then asks again.
#include "ui/kit/styled_button.h"

#include <functional>

namespace pelko {

class ChatSymbol;
class SpringAnimation;

class RetryButton : public StyledButton
{
    Q_OBJECT
public:
    static constexpr qreal kBusyOpacity = 0.4;

    RetryButton(bool busy, std::function<void()> action, QWidget *parent = nullptr);

    bool isBusy() const { return !isEnabled(); }
    void setBusy(bool busy) { setEnabled(!busy); }
    // Degrees the arrow is turned to; grows by 360 with every press.
    qreal turns() const { return m_turns; }
    ChatSymbol *symbol() const { return m_symbol; }

private:
    void press();

    qreal m_turns = 0;
    std::function<void()> m_action;
    ChatSymbol *m_symbol;
    SpringAnimation *m_spin;
};

} // namespace pelko
