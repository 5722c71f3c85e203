#pragma once
// Trimming that keeps line breaks: only spaces and tabs go (Unicode space separators and U+0009). Speaker names
// and the words still being spoken are compared this way; QString::trimmed() also removes line breaks.
#include <QString>
#include <QStringView>

namespace pelko {

QString trimmedOfSpaces(const QString &text);
// The text without any of `characters` at either end.
QString trimmingCharacters(const QString &text, QStringView characters);

} // namespace pelko
