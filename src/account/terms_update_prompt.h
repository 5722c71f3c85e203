#pragma once
// True while the server says the user has to accept updated terms.
#include "core/observable_flag.h"

namespace pelko {

class TermsUpdatePrompt : public ObservableFlag
{
public:
    static TermsUpdatePrompt &shared();

    bool needed() const { return value(); }
    void setNeeded(bool value) { set(value); }

private:
    TermsUpdatePrompt() = default;
};

} // namespace pelko
