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
    // The read went on past its time limit (a damaged PDF can keep its reader busy for many seconds).
    timedOut,
};

// The catalogue text of the error in the in-app language.
QString description(DocumentParseError error);

} // namespace pelko
