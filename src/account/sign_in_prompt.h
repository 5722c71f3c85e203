#pragma once
// Any part of the application that wants the user to sign in sets `shown`; the main window shows the
// sign-in sheet while it is set.
#include "core/observable_flag.h"

namespace pelko {

class SignInPrompt : public ObservableFlag
{
public:
    static SignInPrompt &shared();

    bool shown() const { return value(); }
    void setShown(bool value) { set(value); }

private:
    SignInPrompt() = default;
};

} // namespace pelko
