#pragma once
// The PDF form of an export: parsed blocks become a styled text of our own (paragraphs with fixed line heights,
// spacings, indents and a keep value; runs with font and colour; table cells), which is shaped once with
// QTextLayout, flowed through a list of A4 page frames, kept together where headings, short list items and single
// lines ask for it, and drawn with QPdfWriter glyph run by glyph run through export/pdf_glyph_text.h, so that its
// text reads back.
#include "export/document_exporter.h"
#include "export/export_block.h"

#include <QColor>
#include <QFont>
#include <QList>
#include <QString>
#include <expected>
#include <vector>

namespace pelko {

class ExportTypesetter
{
public:
    // How a paragraph may fall across pages.
    enum class Keep : quint8 { none = 0, withNext = 1, item = 2, body = 3 };

    struct Run {
        QString text;
        QFont font;
        QColor color;
        bool operator==(const Run &) const = default;
    };

    struct ParagraphStyle {
        double lineHeight = 19;
        double spacingBefore = 0;
        double spacingAfter = 0;
        double firstLineIndent = 0;
        double headIndent = 0;
        // The table and the cell this paragraph fills, or -1.
        int table = -1;
        int row = 0;
        int column = 0;
    };

    struct Paragraph {
        // A list item's marker, drawn at the first-line indent; its text starts at the head indent.
        QList<Run> marker;
        QList<Run> runs;
        ParagraphStyle style;
        Keep keep = Keep::none;
        QString text() const;
    };

    struct Table {
        int columns = 0;
    };

    struct StyledText {
        QList<Paragraph> paragraphs;
        QList<Table> tables;
        // Characters with the line feeds between paragraphs; 0 when nothing would be drawn.
        qsizetype length() const;
    };

    // What a written PDF cost: the keep sweeps made and the frames shrunk by them, the ranges of its paragraphs'
    // layouts that set a font other than their layout's own (each looks its font up again), and the most
    // paragraphs held shaped for drawing at once.
    struct Stats {
        int pages = 0;
        int sweeps = 0;
        int shrinks = 0;
        int fontRanges = 0;
        int mostShaped = 0;
    };

    // A line's page (from 0) and the top of its box in the page's text frame; the box of a paragraph's first line
    // holds the spacing before it.
    struct LineSlot {
        int frame = 0;
        double top = 0;
    };

    struct Pagination {
        // The height of each page's text frame, after the keep sweeps shrank some.
        std::vector<double> frames;
        // Per paragraph of the styled text, its lines.
        std::vector<std::vector<LineSlot>> lines;
        Stats stats;
    };

    static StyledText attributedText(const QList<ExportBlock> &blocks);
    // Where every line goes: shaped, flowed through A4 frames and kept together as the rules ask.
    static Pagination paginate(const StyledText &text);
    // Writes through a temporary file in the destination folder, so an earlier file is replaced only by a complete
    // one.
    static std::expected<Stats, DocumentExporter::ExportError> writePDF(const StyledText &text, const QString &title,
                                                                        const QString &path);

    enum class Face : quint8 { serif, sans, mono };
    static QFont font(Face face, bool bold, bool italic, bool cjk, double size);
    // The family a design name stands for on this system (Liberation Serif for Times New Roman, and so on).
    static bool isCJK(char32_t scalar);
    static double numberColumnWidth(const QList<ExportBlock> &blocks, qsizetype index, int level);

    static constexpr double kPageWidth = 595.28;
    static constexpr double kPageHeight = 841.89;
    static constexpr double kFrameWidth = 455.28;
    static constexpr double kFrameHeight = 697.89;
    static constexpr double kMargin = 70;
    static constexpr double kMoveThreshold = 348.945;
    static constexpr int kMostShrinks = 400;
};

} // namespace pelko
