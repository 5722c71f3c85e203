#pragma once
#include <QString>

namespace pelko {

// The SHA-256 digest of the text's UTF-8 bytes: its first 40 lower-case hexadecimal digits, the form record keys
// and fingerprints use.
QString sha256Hex(const QString &text);

} // namespace pelko
