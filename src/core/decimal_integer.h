#pragma once
#include <QStringView>
#include <optional>

namespace pelko {

// A decimal integer written out whole: an optional "+" or "-", then ASCII digits only, and a value that fits in 64
// bits. Anything else, the empty text included, is nothing.
std::optional<qint64> parseDecimalInteger(QStringView text);

} // namespace pelko
