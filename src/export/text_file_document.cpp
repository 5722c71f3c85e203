/*
 * Decoding is all or nothing: a single invalid sequence discards the whole text, so callers cannot
 * tell such a file from an empty one.
 */
#include "export/text_file_document.h"

#include <QFile>
#include <QStringDecoder>

namespace pelko {

TextFileDocument TextFileDocument::fromData(const QByteArray &bytes)
{
    // Stateless, so a character cut off at the end counts as an error.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return {};
    return {std::move(text)};
}

TextFileDocument TextFileDocument::read(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return fromData(file.readAll());
}

std::expected<void, DocumentExporter::ExportError> TextFileDocument::write(const QString &path) const
{
    return DocumentExporter::writeBytes(data(), path);
}

} // namespace pelko
