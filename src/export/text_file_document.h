#pragma once
// A plain-text file as a document: what a transcript is saved as. Text goes to disk as UTF-8 without a byte-order
// mark and comes back from any file as UTF-8, or as the empty text when the bytes are not UTF-8.
#include "export/document_exporter.h"

#include <QByteArray>
#include <QString>
#include <expected>

namespace pelko {

struct TextFileDocument {
    QString text;

    // Never fails: a missing, empty or non-UTF-8 file reads as "".
    static TextFileDocument read(const QString &path);
    static TextFileDocument fromData(const QByteArray &bytes);
    QByteArray data() const { return text.toUtf8(); }
    // Replaces `path` only with the complete file, so a failed write leaves nothing behind.
    std::expected<void, DocumentExporter::ExportError> write(const QString &path) const;

    bool operator==(const TextFileDocument &) const = default;
};

} // namespace pelko
