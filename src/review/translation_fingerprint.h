#pragma once
#include <QString>
#include <QStringList>

namespace pelko {

// The fingerprint a translated review item keeps of the texts it was made from: 64-bit FNV-1a over the texts
// joined by U+001F, in lower-case hex without leading zeros. Compared as text, so the form must never change.
QString translationFingerprint(const QStringList &texts);

} // namespace pelko
