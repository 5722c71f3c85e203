#pragma once
// Thumbs up or down under an answer: the filled symbol in the brand colour while that rating is given. A press
// runs the action and pops the symbol: up to 1.25 in 0.08 s, then springing back.
#include "core/clock.h"
#include "ui/kit/styled_button.h"

#include <functional>
#include <memory>

namespace pelko {

class ChatSymbol;
class SpringAnimation;

class RateButton : public StyledButton
{
    Q_OBJECT
public:
    static constexpr Milliseconds kPopDuration{80};
    static constexpr qreal kPopScale = 1.25;

    // `symbol` names the outline symbol ("hand.thumbsup"); `help` is a catalogue key.
    RateButton(const QString &symbol, bool on, const QString &help, std::function<void()> action,
               QWidget *parent = nullptr);

    bool isOn() const { return m_on; }
    void setOn(bool on);
    bool isPopped() const { return m_pop; }
    ChatSymbol *symbol() const { return m_symbol; }

private:
    void press();
    void setPop(bool pop);

    QString m_symbolName;
    bool m_on;
    bool m_pop = false;
    std::function<void()> m_action;
    ChatSymbol *m_symbol;
    SpringAnimation *m_scale;
    std::unique_ptr<ScheduledCall> m_popReset;
};

} // namespace pelko
