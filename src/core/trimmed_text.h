#pragma once
#include <QString>

namespace pelko {

// White space and line breaks as the stored texts trim them: tab, U+000A to U+000D, U+0085 and every character
// of Unicode general category Z.
bool isTrimmedSpace(QChar c);
// `text` without such characters at either end.
QString trimmedText(QStringView text);

} // namespace pelko
