#pragma once
// The label shown for the kind of a pre-exam overview point.
#include <QString>
#include <optional>

namespace pelko {

// The kind as generation writes it, matched exactly (case and blanks count); none for any other kind.
std::optional<QString> cramPointKindLabel(const QString &kind);

} // namespace pelko
