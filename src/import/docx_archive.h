#pragma once
// The little of ZIP that reading a Word document needs: one named entry of an archive, stored or deflated. The
// archive is someone else's making, so every offset and size in it is checked before it is used, and nothing it
// declares can make the reader allocate more than the document size limit.
#include "import/document_parse_error.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <expected>
#include <optional>

namespace pelko {

class DocxArchive
{
public:
    // The largest document part read, stored or inflated.
    static constexpr qint64 kMaxEntrySize = 64 * 1024 * 1024;

    // The bytes of the entry `name` (compared exactly), nothing when the archive has no such entry. An archive
    // that cannot be read, or an entry whose data cannot, is `invalidDocx`; a compression other than stored or
    // deflate is `unsupportedCompression`.
    static std::expected<std::optional<QByteArray>, DocumentParseError> entry(const QString &name,
                                                                              QByteArrayView archive);
    // Raw deflate data inflated into one buffer sized from the declared and compressed sizes; what would run past
    // it is dropped. Nothing decoded is `invalidDocx`.
    static std::expected<QByteArray, DocumentParseError> inflate(QByteArrayView data, quint64 expectedSize);
};

} // namespace pelko
