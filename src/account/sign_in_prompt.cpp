/*
 * Holds the one prompt, created on the first call of shared().
 */
#include "account/sign_in_prompt.h"

namespace pelko {

SignInPrompt &SignInPrompt::shared()
{
    static SignInPrompt instance;
    return instance;
}

} // namespace pelko
