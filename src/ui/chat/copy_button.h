#pragma once
// Copies a text to the clipboard: the copy symbol turns into a brand-coloured checkmark, and back 1.5 s after
// each copy. Every copy schedules its own return, so a second copy shortly after the first is cut short by it.
#include "core/clock.h"
#include "ui/kit/styled_button.h"

#include <memory>
#include <vector>

namespace pelko {

class ChatSymbol;
class SpringAnimation;

class CopyButton : public StyledButton
{
    Q_OBJECT
public:
    static constexpr Milliseconds kResetDelay{1500};

    // `help` is a catalogue key, the tooltip while nothing was just copied.
    CopyButton(const QString &copyText, const QString &help, QWidget *parent = nullptr);

    QString copyText() const { return m_copyText; }
    void setCopyText(const QString &text) { m_copyText = text; }
    bool isCopied() const { return m_copied; }
    ChatSymbol *symbol() const { return m_symbol; }

private:
    void copy();
    void setCopied(bool copied);
    void retranslate();

    QString m_copyText;
    QString m_help;
    bool m_copied = false;
    ChatSymbol *m_symbol;
    SpringAnimation *m_scale;
    std::vector<std::unique_ptr<ScheduledCall>> m_resets;
};

} // namespace pelko
