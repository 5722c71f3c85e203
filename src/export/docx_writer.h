#pragma once
// Writes parsed export Markdown as a Word (.docx) package: nine parts from fixed XML templates, packed as stored
// ZIP entries. The package is read by word processors we do not control, so every part is exactly the template's.
#include "export/export_block.h"
#include "export/export_markdown_parser.h"
#include "export/stored_zip_writer.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <expected>

namespace pelko {

class DocxWriter
{
public:
    // The numbering definitions of one document: each run of list items adds one element to each list.
    struct Numbering {
        QStringList abstractNums;
        QStringList nums;
    };

    // The creation time is the shared clock's now.
    static std::expected<QByteArray, StoredZipWriter::Error> document(const QList<ExportBlock> &blocks,
                                                                      const QString &title);
    // The nine parts in package order, created at `created`.
    static QList<StoredZipWriter::Entry> parts(const QList<ExportBlock> &blocks, const QString &title,
                                               const QDateTime &created);

    static QString escape(QStringView text);
    static QString paragraph(const QString &style, const QString &extraProperties, const QString &runs);
    static QString runs(const QString &text);
    static QString run(const ExportMarkdownParser::InlineRun &run);
    static QString table(const QList<QStringList> &rows);
    // `items` is one run of consecutive item blocks.
    static QString list(const QList<ExportBlock> &items, Numbering &numbering);
    static QString numberingPart(const Numbering &numbering);
    static QString stylesPart();
    static QString fonts(const QString &latin, const QString &eastAsian);
};

} // namespace pelko
