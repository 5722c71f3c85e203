#pragma once
// Trimming that keeps line breaks: only spaces and tabs go (Unicode space separators and U+0009). Speaker names
// and the words still being spoken are compared this way; QString::trimmed() also removes line breaks.
#include <QString>

namespace pelko {

QString trimmedOfSpaces(const QString &text);

} // namespace pelko
