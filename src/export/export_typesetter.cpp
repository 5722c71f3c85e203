#include "export/export_typesetter.h"

#include "core/private_files.h"
#include "export/export_markdown_parser.h"
#include "export/paint_calls.h"
#include "export/pdf_glyph_text.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPen>
#include <QPdfWriter>
#include <QSaveFile>
#include <QTextCharFormat>
#include <QTextLayout>
#include <QTextOption>
#include <QFuture>
#include <QSet>
#include <QThread>
#include <QtConcurrent/qtconcurrentmap.h>
#include <array>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

using namespace Qt::StringLiterals;

namespace pelko {

namespace export_typesetter_detail {

using Keep = ExportTypesetter::Keep;
using Face = ExportTypesetter::Face;

// The design's families and what stands for them here, with the same metrics where one exists.
const QString kSerif = u"Liberation Serif"_s;     // Times New Roman
const QString kSerifCJK = u"Noto Serif CJK SC"_s; // Songti SC
const QString kSans = u"Noto Sans CJK SC"_s;      // PingFang SC
const QString kMono = u"DejaVu Sans Mono"_s;      // Menlo
const QString kSystem = u"Noto Sans"_s;

const QColor kInk = QColor::fromRgbF(0.09f, 0.09f, 0.10f);
const QColor kAccent = QColor::fromRgbF(0.13f, 0.35f, 0.64f);
const QColor kMuted = QColor::fromRgbF(0.38f, 0.38f, 0.41f);
const QColor kFaint = QColor::fromRgbF(0.55f, 0.55f, 0.58f);
const QColor kRule = QColor::fromRgbF(0.84f, 0.85f, 0.87f);
const QColor kHeaderFill = QColor::fromRgbF(0.96f, 0.965f, 0.975f);

constexpr double kCellPadding = 5;
constexpr double kCellBorder = 0.5;
constexpr double kShrinkTolerance = 0.5;
constexpr QChar kLineSeparator(0x2028);

bool hasFamily(const QString &family)
{
    static const QStringList families = QFontDatabase::families();
    return families.contains(family);
}

QFont makeFont(const QString &family, double size, QFont::Weight weight, bool italic)
{
    QFont font(family);
    font.setPointSizeF(size);
    font.setWeight(weight);
    font.setItalic(italic);
    return font;
}

QFont systemFont(double size, QFont::Weight weight) { return makeFont(kSystem, size, weight, false); }

QFont sansRegular(double size)
{
    return hasFamily(kSans) ? makeFont(kSans, size, QFont::Normal, false) : systemFont(size, QFont::Normal);
}

QFont bodyFont(double size)
{
    return hasFamily(kSerif) ? makeFont(kSerif, size, QFont::Normal, false) : systemFont(size, QFont::Normal);
}

// Metrics in points: the layout is shaped for a 72-dpi device, the PDF's own resolution.
QImage pointDevice()
{
    QImage image(1, 1, QImage::Format_ARGB32);
    const int dotsPerMeter = qRound(72 / 0.0254);
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    return image;
}

struct Builder {
    ExportTypesetter::StyledText out;

    ExportTypesetter::Paragraph &add(double lineHeight, double before, double after, double indent, Keep keep)
    {
        ExportTypesetter::Paragraph paragraph;
        paragraph.style.lineHeight = lineHeight;
        paragraph.style.spacingBefore = before;
        paragraph.style.spacingAfter = after;
        paragraph.style.firstLineIndent = indent;
        paragraph.style.headIndent = indent;
        paragraph.keep = keep;
        out.paragraphs.append(paragraph);
        return out.paragraphs.last();
    }

    // Cuts the text into pieces of one script; spaces, tabs and line separators stay with the piece before them.
    static void appendScriptRuns(QList<ExportTypesetter::Run> &runs, const QString &text, Face face, bool bold,
                                 bool italic, double size, const QColor &color)
    {
        // A piece is the text from `start` up to the character being looked at, taken out once it ends.
        qsizetype start = 0;
        bool pieceCJK = false;
        const auto flush = [&](qsizetype end) {
            if (end > start)
                runs.append({text.mid(start, end - start), ExportTypesetter::font(face, bold, italic, pieceCJK, size),
                             color});
            start = end;
        };
        for (qsizetype i = 0; i < text.size();) {
            const char32_t scalar = text.at(i).isHighSurrogate() && i + 1 < text.size()
                ? QChar::surrogateToUcs4(text.at(i), text.at(i + 1))
                : text.at(i).unicode();
            const qsizetype width = scalar > 0xFFFF ? 2 : 1;
            const bool neutral = scalar == u' ' || scalar == u'\t' || scalar == 0x2028;
            if (!neutral) {
                const bool cjk = ExportTypesetter::isCJK(scalar);
                if (cjk != pieceCJK && i > start)
                    flush(i);
                pieceCJK = cjk;
            }
            i += width;
        }
        flush(text.size());
    }

    static void appendInline(QList<ExportTypesetter::Run> &runs, const QString &text, Face face, const QColor &color,
                             bool bold, double size)
    {
        for (const ExportMarkdownParser::InlineRun &run : ExportMarkdownParser::inlineRuns(text)) {
            if (run.code)
                appendScriptRuns(runs, run.text, Face::mono, false, false, size - 1.5, color);
            else
                appendScriptRuns(runs, run.text, face, run.bold || bold, run.italic, size, color);
        }
    }
};

// One paragraph shaped for drawing: its lines, and the marker of a list item.
struct Shaped {
    std::unique_ptr<QTextLayout> layout;
    std::unique_ptr<QTextLayout> marker;
};

// The fonts and character formats of the runs: a document uses a handful of font and colour pairs, and making a
// format (QTextCharFormat::setFont sets every font property one by one) took a sixth of a long transcript's shaping.
//
// A layout's own font is the one most of its paragraph is set in, and the runs in it take a format of their colour
// alone. A range whose format names a font gets a font of its own in every layout, which then looks its engine up
// in the font database, under the database's lock that every thread shaping text waits for; the layout's own font
// is one font for the whole document, its engine looked up once.
class FormatCache
{
public:
    explicit FormatCache(const QPaintDevice *device) : m_device(device) {}

    // The font made for the device once per document.
    const QFont &layoutFont(const QFont &font)
    {
        for (const auto &[described, made] : m_fonts) {
            if (described == font)
                return made;
        }
        m_fonts.emplace_back(font, QFont(font, m_device));
        return m_fonts.back().second;
    }

    // The format of a run: its font and colour, or with `inLayoutFont` its colour alone.
    const QTextCharFormat &format(const ExportTypesetter::Run &run, bool inLayoutFont)
    {
        m_fontRanges += inLayoutFont ? 0 : 1;
        for (const Entry &entry : m_entries) {
            if (entry.color == run.color && entry.inLayoutFont == inLayoutFont
                && (inLayoutFont || entry.font == run.font))
                return entry.format;
        }
        QTextCharFormat format;
        if (!inLayoutFont)
            format.setFont(QFont(run.font, m_device));
        format.setForeground(run.color);
        m_entries.push_back({inLayoutFont ? QFont() : run.font, run.color, inLayoutFont, format});
        return m_entries.back().format;
    }

    // The formats given out that set a font.
    int fontRanges() const { return m_fontRanges; }

private:
    struct Entry {
        QFont font;
        QColor color;
        bool inLayoutFont = false;
        QTextCharFormat format;
    };
    const QPaintDevice *m_device;
    std::deque<std::pair<QFont, QFont>> m_fonts;
    std::deque<Entry> m_entries;
    int m_fontRanges = 0;
};

// The font that most of the runs' characters are set in (the first of them when two cover as many).
const QFont *commonestFont(const QList<ExportTypesetter::Run> &runs)
{
    const QFont *commonest = nullptr;
    qsizetype most = 0;
    for (qsizetype i = 0; i < runs.size(); ++i) {
        qsizetype characters = 0;
        bool counted = false;
        for (qsizetype j = 0; j < runs.size() && !counted; ++j) {
            if (runs[j].font != runs[i].font)
                continue;
            counted = j < i;
            characters += runs[j].text.size();
        }
        if (!counted && characters > most) {
            most = characters;
            commonest = &runs[i].font;
        }
    }
    return commonest;
}

std::unique_ptr<QTextLayout> shape(const QList<ExportTypesetter::Run> &runs, double width, const QPaintDevice *device,
                                   FormatCache &formatCache)
{
    const QFont *own = commonestFont(runs);
    if (!own)
        return nullptr;
    QString text;
    QList<QTextLayout::FormatRange> formats;
    for (const ExportTypesetter::Run &run : runs) {
        formats.append({int(text.size()), int(run.text.size()), formatCache.format(run, run.font == *own)});
        text += run.text;
    }
    auto layout = std::make_unique<QTextLayout>(text, formatCache.layoutFont(*own), device);
    layout->setFormats(formats);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setAlignment(Qt::AlignLeft);
    layout->setTextOption(option);
    layout->setCacheEnabled(true);
    layout->beginLayout();
    for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine())
        line.setLineWidth(width);
    layout->endLayout();
    return layout;
}

// Where each line of a paragraph sits: its frame and the top of its box in frame coordinates. The box of a
// paragraph's first line holds the spacing before it, also at the top of a frame, as the design's layout does.
using Slot = ExportTypesetter::LineSlot;

// The part of a table row on one page: its cells' paragraphs [first, end) and its box in frame coordinates.
struct RowPiece {
    qsizetype first = 0;
    qsizetype end = 0;
    int frame = 0;
    double top = 0;
    double height = 0;
};

struct Flow {
    const ExportTypesetter::StyledText &text;
    // Per paragraph, the lines its text breaks into.
    const std::vector<int> &lineCounts;
    std::vector<double> frames;
    std::vector<std::vector<Slot>> slots;
    // Where each frame's first line is: its paragraph and the line in it (a table row's first cell and 0; line -1
    // for a frame that starts inside a row going on from the page before, which is placed again from the top).
    std::vector<std::pair<qsizetype, int>> starts;
    std::vector<RowPiece> rows;

    double columnWidth(int table) const { return ExportTypesetter::kFrameWidth / text.tables[table].columns; }

    double rowHeight(qsizetype first, qsizetype end) const
    {
        int lines = 0;
        for (qsizetype p = first; p < end; ++p)
            lines = std::max(lines, lineCounts[p]);
        return lines * text.paragraphs[first].style.lineHeight + 2 * kCellPadding;
    }

    // Where placing stands: the paragraph and its line to place next, in which frame and at what height. What comes
    // after it is what an earlier fill left there, read by no one until it is placed again.
    struct Cursor {
        qsizetype paragraph = 0;
        int line = 0;
        int frame = 0;
        double y = 0;
    };
    Cursor cursor;
    bool placedAll = false;

    // Places every line frame by frame over the current frame heights, as far as it is asked for (`placeThrough`);
    // frames are added while text is left and dropped from the end when unused. The lines before frame `from` stand
    // as the last fill left them: a frame's height moves only what comes after its start, so a keep sweep's shrink
    // places again from there, and only as far as the sweep then looks.
    void fill(int from = 0)
    {
        if (frames.empty())
            frames.push_back(ExportTypesetter::kFrameHeight);
        if (from > 0 && size_t(from) < starts.size() && starts[from].second >= 0) {
            const auto [paragraph, line] = starts[from];
            starts.resize(from + 1);
            slots[paragraph].resize(line);
            std::erase_if(rows, [from](const RowPiece &piece) { return piece.frame >= from; });
            cursor = {paragraph, line, from, 0};
        } else {
            slots.assign(text.paragraphs.size(), {});
            starts.assign(1, {0, 0});
            rows.clear();
            cursor = {};
        }
        placedAll = false;
    }

    // Places lines until the paragraph is placed whole (and with it every paragraph before it).
    void placeThrough(qsizetype last)
    {
        const auto &paragraphs = text.paragraphs;
        if (placedAll || cursor.paragraph > last)
            return;
        qsizetype p = cursor.paragraph;
        int resume = cursor.line;
        int frame = cursor.frame;
        double y = cursor.y;
        const auto nextFrame = [&](qsizetype paragraph, int line) {
            ++frame;
            y = 0;
            if (size_t(frame) >= frames.size())
                frames.push_back(ExportTypesetter::kFrameHeight);
            starts.push_back({paragraph, line});
        };
        while (p < paragraphs.size() && p <= last) {
            const ExportTypesetter::ParagraphStyle &style = paragraphs[p].style;
            if (style.table >= 0) {
                // A table row is placed whole; one taller than a page starts a page of its own and goes on over
                // the next pages line by line, its cells side by side, so none of its text runs off a page.
                qsizetype end = p;
                while (end < paragraphs.size() && paragraphs[end].style.table == style.table
                       && paragraphs[end].style.row == style.row)
                    ++end;
                const double height = rowHeight(p, end);
                if (y > 0 && y + height > frames[frame] + 1e-6)
                    nextFrame(p, 0);
                int lines = 0;
                for (qsizetype cell = p; cell < end; ++cell) {
                    lines = std::max(lines, lineCounts[cell]);
                    slots[cell].clear();
                }
                double top = y;
                y += kCellPadding;
                for (int k = 0; k < lines; ++k) {
                    if (k > 0 && y + style.lineHeight + kCellPadding > frames[frame] + 1e-6) {
                        rows.push_back({p, end, frame, top, y + kCellPadding - top});
                        nextFrame(p, -1);
                        top = 0;
                        y = kCellPadding;
                    }
                    for (qsizetype cell = p; cell < end; ++cell) {
                        if (k < lineCounts[cell])
                            slots[cell].push_back({frame, y});
                    }
                    y += style.lineHeight;
                }
                y += kCellPadding;
                rows.push_back({p, end, frame, top, y - top});
                p = end;
                resume = 0;
                continue;
            }
            if (resume == 0)
                slots[p].clear();
            for (int k = resume; k < lineCounts[p]; ++k) {
                const double height = style.lineHeight + (k == 0 ? style.spacingBefore : 0);
                if (y > 0 && y + height > frames[frame] + 1e-6)
                    nextFrame(p, k);
                slots[p].push_back({frame, y});
                y += height;
            }
            y += style.spacingAfter;
            ++p;
            resume = 0;
        }
        cursor = {p, resume, frame, y};
        if (p >= paragraphs.size()) {
            frames.resize(frame + 1);
            starts.resize(frame + 1);
            placedAll = true;
        }
    }

    void placeAll() { placeThrough(text.paragraphs.size()); }

    // The top of a line's text, below the spacing that the first line's box holds.
    double textTop(qsizetype paragraph, int line) const
    {
        const Slot &slot = slots[paragraph][line];
        return slot.top + (line == 0 && text.paragraphs[paragraph].style.table < 0
                               ? text.paragraphs[paragraph].style.spacingBefore
                               : 0);
    }
};

} // namespace export_typesetter_detail

QString ExportTypesetter::Paragraph::text() const
{
    QString all;
    for (const Run &run : marker)
        all += run.text;
    if (!marker.isEmpty())
        all += u'\t';
    for (const Run &run : runs)
        all += run.text;
    return all;
}

qsizetype ExportTypesetter::StyledText::length() const
{
    if (paragraphs.isEmpty())
        return 0;
    qsizetype length = paragraphs.size() - 1;
    for (const Paragraph &paragraph : paragraphs)
        length += paragraph.text().size();
    return length;
}

bool ExportTypesetter::isCJK(char32_t c)
{
    return (c >= 0x2E80 && c <= 0x2FDF) || (c >= 0x3000 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF)
        || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFFEF)
        || (c >= 0x20000 && c <= 0x2FA1F);
}

QFont ExportTypesetter::font(Face face, bool bold, bool italic, bool cjk, double size)
{
    using namespace export_typesetter_detail;
    QString family;
    QFont::Weight weight = bold ? QFont::Bold : QFont::Normal;
    switch (face) {
    case Face::serif:
        family = cjk ? kSerifCJK : kSerif;
        italic = italic && !cjk; // Chinese text stays upright
        break;
    case Face::sans:
        family = kSans;
        italic = false;
        break;
    case Face::mono:
        family = cjk ? kSans : kMono;
        weight = QFont::Normal;
        italic = false;
        break;
    }
    if (hasFamily(family))
        return makeFont(family, size, weight, italic);
    if (face == Face::serif && !cjk && hasFamily(kSerif))
        return makeFont(kSerif, size, QFont::Normal, false);
    return systemFont(size, face == Face::serif || !bold ? QFont::Normal : QFont::DemiBold);
}

double ExportTypesetter::numberColumnWidth(const QList<ExportBlock> &blocks, qsizetype index, int level)
{
    using namespace export_typesetter_detail;
    const QImage device = pointDevice();
    const QFontMetricsF metrics(QFont(bodyFont(12), &device));
    double widest = 0;
    for (qsizetype i = index; i < blocks.size(); ++i) {
        const ExportBlock &block = blocks[i];
        if (block.kind != ExportBlock::Kind::item || block.level < level)
            break;
        if (block.level == level && block.listKind.type == ExportListKind::Type::number)
            widest = std::max(widest, metrics.horizontalAdvance(block.marker + u'.'));
    }
    return std::max(18.0, std::ceil(widest + 7));
}

ExportTypesetter::StyledText ExportTypesetter::attributedText(const QList<ExportBlock> &blocks)
{
    using namespace export_typesetter_detail;
    Builder b;
    // Per list level: the running number, the number column and the text indent.
    std::map<int, int> numbers;
    std::map<int, double> numberColumns;
    std::map<int, double> textIndents;
    static const std::array<QString, 4> bullets{u"•"_s, u"◦"_s, u"▪"_s, u"▫"_s};

    for (qsizetype i = 0; i < blocks.size(); ++i) {
        const ExportBlock &block = blocks[i];
        if (block.kind != ExportBlock::Kind::item) {
            numbers.clear();
            numberColumns.clear();
            textIndents.clear();
        }
        switch (block.kind) {
        case ExportBlock::Kind::title:
            Builder::appendInline(b.add(30, 0, 4, 0, Keep::withNext).runs, block.text, Face::sans, kInk, true, 21);
            break;
        case ExportBlock::Kind::meta:
            b.add(15, 0, 22, 0, Keep::withNext).runs.append({block.text, sansRegular(9.5), kFaint});
            break;
        case ExportBlock::Kind::heading:
            if (block.level == 2) {
                Builder::appendInline(b.add(22, 22, 8, 0, Keep::withNext).runs, block.text, Face::sans, kAccent, true,
                                      15);
            } else if (block.level == 3) {
                Builder::appendInline(b.add(19, 14, 6, 0, Keep::withNext).runs, block.text, Face::sans, kInk, true,
                                      12.5);
            } else {
                QFont medium = sansRegular(10.5);
                medium.setWeight(QFont::Medium);
                b.add(17, 8, 3, 0, Keep::withNext).runs.append({block.text, medium, kMuted});
            }
            break;
        case ExportBlock::Kind::paragraph:
            Builder::appendInline(b.add(19, 0, 9, 0, Keep::body).runs, block.text, Face::serif, kInk, false, 12);
            break;
        case ExportBlock::Kind::quote:
            Builder::appendInline(b.add(19, 0, 9, 14, Keep::body).runs, block.text, Face::serif, kMuted, false, 12);
            break;
        case ExportBlock::Kind::rule: b.add(12, 0, 6, 0, Keep::none); break;
        case ExportBlock::Kind::table: {
            qsizetype columns = 0;
            for (const QStringList &row : block.rows)
                columns = std::max(columns, row.size());
            if (columns == 0)
                break;
            const int table = int(b.out.tables.size());
            b.out.tables.append(Table{int(columns)});
            for (qsizetype r = 0; r < block.rows.size(); ++r) {
                for (qsizetype c = 0; c < columns; ++c) {
                    Paragraph &cell = b.add(15, 0, 0, 0, Keep::none);
                    cell.style.table = table;
                    cell.style.row = int(r);
                    cell.style.column = int(c);
                    const QString text = block.rows[r].value(c);
                    Builder::appendInline(cell.runs, text.isEmpty() ? u" "_s : text, r == 0 ? Face::sans : Face::serif,
                                          kInk, r == 0, 10.5);
                }
            }
            b.add(8, 0, 0, 0, Keep::none);
            break;
        }
        case ExportBlock::Kind::item: {
            const int level = std::clamp(block.level, 0, 3);
            for (auto it = numbers.upper_bound(level); it != numbers.end();) {
                numberColumns.erase(it->first);
                textIndents.erase(it->first);
                it = numbers.erase(it);
            }
            const double markerIndent = level == 0                 ? 0
                : textIndents.contains(level - 1) ? textIndents[level - 1]
                                                  : 18.0 * level;
            const ExportListKind::Type type = block.listKind.type;
            double column = type == ExportListKind::Type::bullet ? 15 : 18;
            QList<Run> marker;
            if (type == ExportListKind::Type::number) {
                if (!numberColumns.contains(level))
                    numberColumns[level] = numberColumnWidth(blocks, i, level);
                column = numberColumns[level];
                if (numbers.contains(level)) {
                    ++numbers[level];
                } else {
                    bool parsed = false;
                    const int start = block.marker.toInt(&parsed);
                    numbers[level] = parsed ? start : 1;
                }
                Builder::appendScriptRuns(marker, QString::number(numbers[level]) + u'.', Face::serif, false, false,
                                          12, kInk);
            } else if (type == ExportListKind::Type::bullet) {
                marker.append({bullets[level], font(Face::sans, false, false, false, 10), kMuted});
            } else {
                marker.append({block.marker, font(Face::sans, false, false, false, 12), kInk});
            }
            textIndents[level] = markerIndent + column;
            const bool nextIsItem = i + 1 < blocks.size() && blocks[i + 1].kind == ExportBlock::Kind::item;
            Paragraph &item = b.add(19, 0, nextIsItem ? 4 : 9, markerIndent, Keep::item);
            item.style.headIndent = markerIndent + column;
            item.marker = marker;
            Builder::appendInline(item.runs, block.text, Face::serif, kInk, false, 12);
            break;
        }
        }
    }
    // The text ends with its last visible character: trailing empty paragraphs (rules, the space after a table)
    // go, and a document of rules only is empty.
    while (!b.out.paragraphs.isEmpty() && b.out.paragraphs.last().text().isEmpty())
        b.out.paragraphs.removeLast();
    return b.out;
}

namespace export_typesetter_detail {

// The PDF writer and its painter, on the thread that draws the pages.
class PdfCanvas
{
public:
    PdfCanvas(QByteArray *pdf, const QString &title, const PaintCalls *source) : m_buffer(pdf), m_player(source)
    {
        m_buffer.open(QIODevice::WriteOnly);
        m_writer.emplace(&m_buffer);
        m_writer->setResolution(72);
        m_writer->setPageSize(QPageSize(QSizeF(ExportTypesetter::kPageWidth, ExportTypesetter::kPageHeight),
                                        QPageSize::Point, {}, QPageSize::ExactMatch));
        m_writer->setPageMargins(QMarginsF(0, 0, 0, 0));
        m_writer->setTitle(title);
        m_writer->setCreator(u"Pelko"_s);
        m_drawing = m_painter.begin(&*m_writer);
    }

    void draw(const std::vector<PaintCalls::Call> &calls)
    {
        if (!m_drawing)
            return;
        if (m_pages++ > 0)
            m_writer->newPage();
        m_drawing = m_player.play(m_painter, calls);
    }

    bool end() { return m_drawing && m_painter.end(); }

private:
    QBuffer m_buffer;
    std::optional<QPdfWriter> m_writer;
    QPainter m_painter;
    PaintCalls::Player m_player;
    bool m_drawing = false;
    int m_pages = 0;
};

// Draws the pages into a PDF, each as soon as its painter calls are noted: on a thread of its own, or with
// `source` on the noting thread, with the very fonts noted. A page's calls are let go by the noting thread once
// drawn.
class PageDrawer
{
public:
    PageDrawer(const QString &title, int pages, const PaintCalls *source)
        : m_title(title), m_pages(size_t(std::max(pages, 0)))
    {
        if (source) {
            m_here.emplace(&m_pdf, m_title, source);
            return;
        }
        m_thread.reset(QThread::create([this] { draw(); }));
        m_thread->start();
    }
    ~PageDrawer() { finish(); }
    PageDrawer(const PageDrawer &) = delete;
    PageDrawer &operator=(const PageDrawer &) = delete;

    // Notes a page, and lets go of the pages drawn since the last one was noted.
    void add(std::vector<PaintCalls::Call> calls)
    {
        if (m_here) {
            m_here->draw(calls);
            return;
        }
        size_t drawn = 0;
        {
            const std::lock_guard lock(m_mutex);
            if (m_noted >= m_pages.size())
                return;
            m_pages[m_noted++] = std::move(calls);
            m_changed.notify_one();
            drawn = m_drawnPages;
        }
        release(drawn);
    }

    // The file, once every page noted is drawn; nothing when the writer failed. The pages drawn meanwhile are let
    // go as they are done with.
    std::optional<QByteArray> finish()
    {
        if (!m_thread) {
            if (m_here) {
                m_drawn = m_here->end();
                m_here.reset();
            }
        } else {
            std::unique_lock lock(m_mutex);
            m_finished = true;
            m_changed.notify_one();
            for (;;) {
                m_progress.wait(lock, [this] { return m_drawnPages > m_released || m_ended; });
                const size_t drawn = m_drawnPages;
                const bool ended = m_ended;
                lock.unlock();
                release(drawn);
                if (ended)
                    break;
                lock.lock();
            }
            m_thread->wait();
        }
        if (!m_drawn)
            return std::nullopt;
        return m_pdf;
    }

private:
    // The drawing thread reads a page's calls only until it has drawn the page.
    void release(size_t drawn)
    {
        for (; m_released < drawn; ++m_released)
            m_pages[m_released] = {};
    }

    void draw()
    {
        m_drawn = drawPages();
        const std::lock_guard lock(m_mutex);
        m_ended = true;
        m_progress.notify_one();
    }

    bool drawPages()
    {
        PdfCanvas canvas(&m_pdf, m_title, nullptr);
        for (size_t page = 0;; ++page) {
            const std::vector<PaintCalls::Call> *calls = nullptr;
            {
                std::unique_lock lock(m_mutex);
                m_changed.wait(lock, [&] { return m_noted > page || m_finished; });
                if (m_noted <= page)
                    break;
                calls = &m_pages[page];
            }
            canvas.draw(*calls);
            const std::lock_guard lock(m_mutex);
            m_drawnPages = page + 1;
            m_progress.notify_one();
        }
        return canvas.end();
    }

    const QString m_title;
    std::vector<std::vector<PaintCalls::Call>> m_pages;
    std::mutex m_mutex;
    // What the drawing thread waits for (pages noted, the end) and what the noting thread waits for (pages drawn).
    std::condition_variable m_changed;
    std::condition_variable m_progress;
    size_t m_noted = 0;
    // The pages drawn, and those of them let go.
    size_t m_drawnPages = 0;
    size_t m_released = 0;
    bool m_finished = false;
    bool m_ended = false;
    bool m_drawn = false;
    QByteArray m_pdf;
    std::unique_ptr<QThread> m_thread;
    std::optional<PdfCanvas> m_here;
};

// The width a paragraph's lines are broken to: its column less its indent, or its table cell's less the padding.
double lineWidth(const ExportTypesetter::StyledText &text, qsizetype p)
{
    const ExportTypesetter::ParagraphStyle &style = text.paragraphs[p].style;
    return style.table >= 0 ? ExportTypesetter::kFrameWidth / text.tables[style.table].columns - 2 * kCellPadding
                            : ExportTypesetter::kFrameWidth - style.headIndent;
}

// The lines of a paragraph's layout; a paragraph without text takes one.
int lineCount(const QTextLayout *layout) { return layout ? std::max(1, layout->lineCount()) : 1; }

// The paragraphs' layouts for drawing, each made when its first page is drawn and let go with its last. Shaped
// all before the first page, a 5,000-line transcript's took 250 ms while the pages' drawing thread waited, and
// 70 MB held at once. The pagination needs only the line counts: this thread shapes a first part, keeping its
// layouts for their pages, while worker threads count the rest with layouts of their own, let go at once (a
// layout's fonts stay on the thread that made it); the shaping here then goes on beside the drawing of the pages
// before. Should a layout made here break into other lines than counted, the pagination does not hold and the
// file is typeset again with every paragraph shaped here first (`Counting::here`).
class Shaper
{
public:
    enum class Counting : quint8 { workers, here };

    Shaper(const ExportTypesetter::StyledText &text, const QPaintDevice *device, Counting counting)
        : m_text(text), m_device(device), m_formats(device), m_shaped(size_t(text.paragraphs.size()))
    {
        const qsizetype paragraphs = text.paragraphs.size();
        m_lines.assign(m_shaped.size(), 1);
        // With workers, this thread takes a part of its own, the first, whose layouts it keeps for their pages. The
        // rest goes to at most six threads in equal parts of 64 paragraphs or more (a shorter text is shaped here
        // whole): each thread loads fonts of its own, and beyond that the font database's lock keeps them waiting
        // on one another (a 5,000-line transcript's lines took 190 ms on two threads, 100 on four, 85 on six and
        // 65 on fifteen, whose fonts held 60 MB more).
        const qsizetype parts = counting == Counting::here
            ? 0
            : std::min<qsizetype>(std::min(QThread::idealThreadCount(), 6), paragraphs / 64);
        const qsizetype part = (paragraphs + parts) / (parts + 1);
        std::vector<qsizetype> batches;
        for (qsizetype first = part; parts > 0 && first < paragraphs; first += part)
            batches.push_back(first);
        QFuture<void> counted = QtConcurrent::map(batches, [&](qsizetype first) {
            const QImage device = pointDevice();
            FormatCache formats(&device);
            const qsizetype end = std::min(first + part, paragraphs);
            for (qsizetype p = first; p < end; ++p) {
                const auto layout = shape(text.paragraphs[p].runs, lineWidth(text, p), &device, formats);
                m_lines[size_t(p)] = lineCount(layout.get());
            }
        });
        for (qsizetype p = 0; p < std::min(part, paragraphs); ++p)
            m_lines[size_t(p)] = lineCount(at(p).layout.get());
        counted.waitForFinished();
        m_counted = true;
    }

    const std::vector<int> &lineCounts() const { return m_lines; }

    // The paragraph shaped, on first use.
    const Shaped &at(qsizetype p)
    {
        Shaped &shaped = m_shaped[size_t(p)];
        if (!m_made.contains(p)) {
            const ExportTypesetter::Paragraph &paragraph = m_text.paragraphs[p];
            shaped.layout = shape(paragraph.runs, lineWidth(m_text, p), m_device, m_formats);
            shaped.marker = shape(paragraph.marker, ExportTypesetter::kFrameWidth, m_device, m_formats);
            m_made.insert(p);
            m_mostHeld = std::max(m_mostHeld, int(m_made.size()));
            if (m_counted && lineCount(shaped.layout.get()) != m_lines[size_t(p)])
                m_linesHold = false;
        }
        return shaped;
    }

    void release(qsizetype p)
    {
        if (m_made.remove(p))
            m_shaped[size_t(p)] = {};
    }

    // Whether every paragraph shaped here broke into the lines counted for the pagination.
    bool linesHold() const { return m_linesHold; }
    int mostHeld() const { return m_mostHeld; }
    int fontRanges() const { return m_formats.fontRanges(); }

private:
    const ExportTypesetter::StyledText &m_text;
    const QPaintDevice *m_device;
    FormatCache m_formats;
    std::vector<Shaped> m_shaped;
    QSet<qsizetype> m_made;
    std::vector<int> m_lines;
    int m_mostHeld = 0;
    bool m_counted = false;
    bool m_linesHold = true;
};

// Fills the frames, then sweeps: a heading stays with what follows it, a single line does not stand alone at the
// foot of a page, and a short list item stays in one piece, as long as what moves begins in the lower half of its
// page. Each shrink of a frame places the lines again without shaping them again.
ExportTypesetter::Stats keepTogether(Flow &flow)
{
    using Keep = ExportTypesetter::Keep;
    const auto &paragraphs = flow.text.paragraphs;
    flow.fill();
    QList<qsizetype> records;
    for (qsizetype p = 0; p < paragraphs.size(); ++p) {
        if (!paragraphs[p].text().isEmpty())
            records.append(p);
    }
    ExportTypesetter::Stats stats;
    std::vector<bool> settled(records.size(), false);
    // Where a sweep starts looking: a shrink places again only from its frame on, so what a record before it
    // decided stands, unless the record after it (which a heading looks at) has moved.
    qsizetype resume = 0;
    bool changed = true;
    while (changed && stats.shrinks < ExportTypesetter::kMostShrinks) {
        changed = false;
        ++stats.sweeps;
        for (qsizetype r = resume; r < records.size() && !changed; ++r) {
            const qsizetype p = records[r];
            const Keep keep = paragraphs[p].keep;
            if (settled[r] || keep == Keep::none)
                continue;
            // A heading looks at where the record after it starts.
            flow.placeThrough(keep == Keep::withNext && r + 1 < records.size() ? records[r + 1] : p);
            if (flow.slots[p].empty())
                continue;
            const std::vector<Slot> &lines = flow.slots[p];
            const int first = lines.front().frame;
            const int last = lines.back().frame;
            std::optional<double> y;
            int frame = first;
            if (keep == Keep::withNext) {
                const int next = r + 1 < records.size() ? flow.slots[records[r + 1]].front().frame : last;
                if (first == last && last == next)
                    continue;
                // The run of headings this one ends moves together; one that opens the text stays.
                qsizetype start = r;
                while (start > 0 && paragraphs[records[start - 1]].keep == Keep::withNext
                       && flow.slots[records[start - 1]].front().frame == first)
                    --start;
                if (start > 0) {
                    y = flow.slots[records[start]].front().top;
                    frame = flow.slots[records[start]].front().frame;
                }
            } else {
                if (first == last)
                    continue;
                int inFirst = 0;
                int inLast = 0;
                for (const Slot &slot : lines) {
                    inFirst += slot.frame == first;
                    inLast += slot.frame == last;
                }
                if (inFirst <= 1 || (keep == Keep::item && lines.size() < 5))
                    y = lines.front().top;
                else if (inLast == 1 && inFirst > 2)
                    y = lines[inFirst - 1].top;
            }
            if (y && *y >= ExportTypesetter::kMoveThreshold && *y < flow.frames[frame] - kShrinkTolerance) {
                flow.frames[frame] = *y;
                flow.fill(frame);
                ++stats.shrinks;
                changed = true;
                resume = r;
                while (resume > 0 && (flow.slots[records[resume - 1]].empty()
                                      || flow.slots[records[resume - 1]].back().frame >= frame))
                    --resume;
                resume = std::max<qsizetype>(0, resume - 1);
            } else {
                settled[r] = true;
            }
        }
    }
    flow.placeAll();
    stats.pages = int(flow.frames.size());
    return stats;
}

} // namespace export_typesetter_detail

ExportTypesetter::Pagination ExportTypesetter::paginate(const StyledText &text)
{
    using namespace export_typesetter_detail;
    const QImage device = pointDevice();
    Shaper shaper(text, &device, Shaper::Counting::workers);
    Flow flow{text, shaper.lineCounts(), {}, {}, {}};
    const Stats stats = keepTogether(flow);
    return {flow.frames, flow.slots, stats};
}

namespace export_typesetter_detail {

struct Typeset {
    QByteArray pdf;
    ExportTypesetter::Stats stats;
    // Whether a font drawn could not be made again on the drawing thread, so the file is to be drawn again with
    // the pages drawn where they are laid out.
    bool drawAgain = false;
    // Whether a paragraph broke into other lines than counted, so the file is to be typeset again with the lines
    // counted where they are drawn.
    bool countAgain = false;
};

// The PDF of the text, its pages drawn on a thread of their own or (`drawHere`) on this one; nothing when the
// writer failed.
std::optional<Typeset> typesetPdf(const ExportTypesetter::StyledText &text, const QString &title, bool drawHere,
                                  Shaper::Counting counting)
{
    using Paragraph = ExportTypesetter::Paragraph;
    using ParagraphStyle = ExportTypesetter::ParagraphStyle;
    constexpr double kMargin = ExportTypesetter::kMargin;
    constexpr double kFrameWidth = ExportTypesetter::kFrameWidth;
    constexpr double kPageWidth = ExportTypesetter::kPageWidth;
    const QImage device = pointDevice();
    const auto &paragraphs = text.paragraphs;
    // Every paragraph is shaped once for drawing; the pagination only moves its lines between frames.
    Shaper shaper(text, &device, counting);
    Flow flow{text, shaper.lineCounts(), {}, {}, {}};
    ExportTypesetter::Stats stats = keepTogether(flow);

    // Every line is drawn through the glyph notes, which then give each font its map back to the text.
    PdfGlyphText glyphText;
    const int pages = stats.pages;
    PaintCalls painter;
    PageDrawer drawer(title, pages, drawHere ? &painter : nullptr);
    const QFont chrome(sansRegular(8.5), &device);
    const QFontMetricsF chromeMetrics(chrome);
    // The running title and the page number: one line each, its top at the given point.
    const auto drawChrome = [&](const QString &shown, const QPointF &topLeft) {
        QTextLayout layout(shown, chrome, &device);
        QTextCharFormat format;
        format.setForeground(kFaint);
        layout.setFormats({{0, int(shown.size()), format}});
        layout.beginLayout();
        const QTextLine line = layout.createLine();
        layout.endLayout();
        if (line.isValid())
            glyphText.drawLine(painter, layout, line, topLeft);
    };
    // Paragraphs are placed in order, so the first one reaching a page only moves forward from page to page.
    qsizetype firstOnPage = 0;
    for (int page = 0; page < pages; ++page) {
        while (firstOnPage < paragraphs.size()
               && (flow.slots[firstOnPage].empty() || flow.slots[firstOnPage].back().frame < page))
            ++firstOnPage;
        // A page that begins with a paragraph's first line draws it higher by the spacing its box holds, so the
        // text starts at the top margin.
        QPointF origin(kMargin, kMargin);
        // Only a first line's box holds that spacing; a paragraph continued from the page before has none.
        if (page > 0 && firstOnPage < paragraphs.size() && flow.slots[firstOnPage].front().frame == page
            && flow.slots[firstOnPage].front().top < kShrinkTolerance)
            origin.ry() -= paragraphs[firstOnPage].style.table < 0 ? paragraphs[firstOnPage].style.spacingBefore : 0;
        // The table cells' boxes of this page, under their text.
        for (const RowPiece &piece : flow.rows) {
            if (piece.frame != page)
                continue;
            for (qsizetype p = piece.first; p < piece.end; ++p) {
                const ParagraphStyle &style = paragraphs[p].style;
                const double columnWidth = flow.columnWidth(style.table);
                const QRectF cell(origin.x() + style.column * columnWidth, origin.y() + piece.top, columnWidth,
                                  piece.height);
                if (style.row == 0)
                    painter.fillRect(cell, kHeaderFill);
                painter.setPen(QPen(kRule, kCellBorder));
                painter.setBrush(Qt::NoBrush);
                painter.drawRect(cell);
            }
        }
        for (qsizetype p = firstOnPage; p < paragraphs.size(); ++p) {
            const Paragraph &paragraph = paragraphs[p];
            const ParagraphStyle &style = paragraph.style;
            const std::vector<Slot> &slots = flow.slots[p];
            if (slots.empty())
                continue;
            if (slots.front().frame > page)
                break;
            if (slots.back().frame < page)
                continue;
            double x = origin.x() + style.headIndent;
            if (style.table >= 0)
                x = origin.x() + style.column * flow.columnWidth(style.table) + kCellPadding;
            const Shaped &shaped = shaper.at(p);
            for (int k = 0; k < int(slots.size()); ++k) {
                if (slots[k].frame != page || !shaped.layout || k >= shaped.layout->lineCount())
                    continue;
                const QTextLine line = shaped.layout->lineAt(k);
                const double top = origin.y() + flow.textTop(p, k);
                // Every line of a block has the block's height; the glyphs sit on its foot.
                const double glyphTop = top + style.lineHeight - (line.ascent() + line.descent());
                glyphText.drawLine(painter, *shaped.layout, line, QPointF(x - line.x(), glyphTop - line.y()));
                if (k == 0 && shaped.marker) {
                    const QTextLine mark = shaped.marker->lineAt(0);
                    const double baseline = glyphTop + line.ascent();
                    glyphText.drawLine(painter, *shaped.marker, mark,
                                       QPointF(origin.x() + style.firstLineIndent - mark.x(),
                                               baseline - mark.ascent() - mark.y()));
                }
            }
            if (!paragraph.marker.isEmpty() && !shaped.layout && slots.front().frame == page && shaped.marker) {
                const QTextLine mark = shaped.marker->lineAt(0);
                const double top = origin.y() + flow.textTop(p, 0);
                glyphText.drawLine(painter, *shaped.marker, mark,
                                   QPointF(origin.x() + style.firstLineIndent - mark.x(),
                                           top + style.lineHeight - mark.descent() - mark.ascent() - mark.y()));
            }
            // A paragraph drawn whole is let go while the drawing thread catches up, not all at the end.
            if (slots.back().frame == page)
                shaper.release(p);
        }
        if (page > 0 && !title.isEmpty())
            drawChrome(chromeMetrics.elidedText(title, Qt::ElideRight, kFrameWidth), QPointF(kMargin, 32));
        const QString number = u"%1 / %2"_s.arg(page + 1).arg(pages);
        drawChrome(number, QPointF((kPageWidth - chromeMetrics.horizontalAdvance(number)) / 2, 801.89));
        drawer.add(painter.take());
        // The file is drawn again anyway: the pages left are not drawn twice.
        if ((!drawHere && !painter.fontsMadeAgain()) || !shaper.linesHold())
            break;
    }
    const std::optional<QByteArray> written = drawer.finish();
    stats.mostShaped = shaper.mostHeld();
    stats.fontRanges = shaper.fontRanges();
    if (!shaper.linesHold())
        return Typeset{{}, stats, false, true};
    if (!drawHere && !painter.fontsMadeAgain())
        return Typeset{{}, stats, true};
    if (!written)
        return std::nullopt;
    // Should the file not read as expected, Qt's own maps stay: the text is still there, some glyphs unmapped.
    return Typeset{glyphText.withTextMaps(*written).value_or(*written), stats, false};
}

} // namespace export_typesetter_detail

std::expected<ExportTypesetter::Stats, DocumentExporter::ExportError>
ExportTypesetter::writePDF(const StyledText &text, const QString &title, const QString &path)
{
    using namespace export_typesetter_detail;
    const DocumentExporter::ExportError failed{DocumentExporter::ExportError::Kind::conversionFailed, {}};
    // An earlier file at the path is replaced only by a complete one.
    const bool replaces = QFileInfo::exists(path);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return std::unexpected(failed);
    // As every export: a new file with the user's usual modes, a replaced one with its own.
    if (!replaces)
        file.setPermissions(private_files::userFilePermissions());
    std::optional<Typeset> typeset = typesetPdf(text, title, false, Shaper::Counting::workers);
    if (typeset && typeset->countAgain)
        typeset = typesetPdf(text, title, false, Shaper::Counting::here);
    if (typeset && typeset->drawAgain)
        typeset = typesetPdf(text, title, true, Shaper::Counting::here);
    if (!typeset || file.write(typeset->pdf) != typeset->pdf.size() || !file.commit() || !QFile::exists(path))
        return std::unexpected(failed);
    return typeset->stats;
}

} // namespace pelko
