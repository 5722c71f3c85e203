/*
 * Reports translation sessions as unsupported, a fixed answer that checks nothing.
 */
#include "platform/translation_session.h"

namespace pelko {

TranslationSession::~TranslationSession() = default;

bool TranslationSession::isSupported()
{
    return false;
}

} // namespace pelko
