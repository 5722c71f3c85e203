#pragma once
#include <QString>

namespace pelko {

// The language part of a locale or language identifier, lower-cased: "en" of "en-GB" and of "en_US", "zh" of
// "zh-Hans"; empty when it has none.
QString languageSubtag(const QString &identifier);

} // namespace pelko
