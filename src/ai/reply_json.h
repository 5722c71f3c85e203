#pragma once
// Model replies often wrap the JSON they were asked for in prose or code fences.
#include <QByteArray>
#include <QString>
#include <optional>

namespace pelko {

// The reply from its first "{" to its last "}", both included, as UTF-8; nothing when either is missing or they
// are in the wrong order. The cut is not checked: the caller's decoder says whether it is JSON.
std::optional<QByteArray> jsonObjectData(const QString &text);

} // namespace pelko
