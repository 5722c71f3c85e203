#pragma once
// The checks of what a user types into the account forms: e-mail addresses and the six-digit codes sent by e-mail.
#include <QString>

namespace pelko {

// Trimmed, at most 254 characters, and a name, "@", a domain with a dot and a last part of two or more characters.
bool isValidEmail(const QString &text);
// The address as the server keys it: trimmed and in lower case.
QString normalizedEmail(const QString &text);
// The number characters of a typed code in their order (any script's digits, full-width ones included); spaces,
// dashes and letters are dropped.
QString codeDigits(const QString &typed);
// A typed code holds exactly six number characters.
inline constexpr int kEmailCodeLength = 6;

} // namespace pelko
