/*
 * Creates the one prompt when shared() is first called.
 */
#include "account/terms_update_prompt.h"

namespace pelko {

TermsUpdatePrompt &TermsUpdatePrompt::shared()
{
    static TermsUpdatePrompt instance;
    return instance;
}

} // namespace pelko
