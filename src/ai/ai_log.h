#pragma once
// The log category of all language-model work, "pelko.ai". Server and model texts go in only through
// redactForLog.
#include <QLoggingCategory>

namespace pelko {
Q_DECLARE_LOGGING_CATEGORY(lcAI)
} // namespace pelko
