#pragma once
// Reads the small Markdown dialect the exporter writes (a title, an italic meta line, headings, paragraphs, nested
// bullet, task and numbered lists, quotes, pipe tables, rules) into blocks, and a block's text into inline runs.
// Never fails: whatever matches no rule is text. Pure functions, safe on any thread.
#include "export/export_block.h"

#include <QList>
#include <QString>
#include <QStringView>
#include <optional>

namespace pelko {

class ExportMarkdownParser
{
public:
    struct InlineRun {
        QString text; // never empty
        bool bold = false;
        bool italic = false;
        bool code = false; // a code run is never bold or italic
        bool operator==(const InlineRun &) const = default;
    };

    struct ListItem {
        ExportListKind kind;
        QString marker;
        QString text;
    };

    struct Heading {
        int level = 1;
        QString text;
    };

    static QList<ExportBlock> parse(const QString &text);
    static QList<InlineRun> inlineRuns(const QString &text);

    // White space of this dialect: spaces, tabs and the other Unicode space separators; never a line break, and
    // not U+200B, which the exporter puts before user text to keep it from reading as block syntax.
    static bool isWhiteSpace(QChar c);
    static QString trimmed(QStringView text);
    // Leading space counts 1, U+3000 2, a tab 4.
    static int indentWidth(QStringView line);
    // Level 0 to 3 for an indentation, given the widths of the lists still open (outermost first).
    static int listLevel(int width, QList<int> &stack);
    static std::optional<ListItem> listItem(QStringView trimmedLine);
    static std::optional<Heading> heading(QStringView trimmedLine);
};

} // namespace pelko
