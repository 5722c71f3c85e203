#pragma once
#include <QString>

namespace pelko {

// The SHA-256 digest of the text's UTF-8 bytes in lower-case hexadecimal (64 characters).
QString sha256Hex(const QString &text);

} // namespace pelko
