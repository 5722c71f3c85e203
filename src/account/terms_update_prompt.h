#pragma once
// What the main window shows of new terms: `needed` while the user has to answer updated terms (its own
// `changed` signal), and `askMarketing` while that sheet also offers the tips-and-offers e-mail. Writers set a
// field only to a new value, so observers hear of real changes only. One instance, main thread.
#include "core/observable_flag.h"

namespace pelko {

class TermsUpdatePrompt : public ObservableFlag
{
public:
    static TermsUpdatePrompt &shared();

    bool needed() const { return value(); }
    void setNeeded(bool value) { set(value); }
    bool askMarketing() const { return m_askMarketing.value(); }
    void setAskMarketing(bool value) { m_askMarketing.set(value); }
    ObservableFlag &askMarketingFlag() { return m_askMarketing; }

    // Closes the sheet: `needed` first, then `askMarketing`.
    void dismiss()
    {
        setNeeded(false);
        setAskMarketing(false);
    }

private:
    TermsUpdatePrompt() = default;
    ObservableFlag m_askMarketing;
};

} // namespace pelko
