#pragma once
// Why an imported document gave no transcript.
#include <QString>

namespace pelko {

enum class DocumentParseError {
    unreadable,
    emptyContent,
    invalidDocx,
    unsupportedCompression,
    scannedPDF,
};

// The catalogue text of the error in the in-app language.
QString description(DocumentParseError error);

} // namespace pelko
