#include "model/document/chained_notes.h"

#include "core/app_language.h"
#include "model/document/text_paragraph.h"

#include <unicode/dtptngen.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>

#include <algorithm>
#include <memory>

using namespace Qt::StringLiterals;

namespace pelko::ChainedNotes {

namespace {

DocBlock paragraph(DocBlock::Kind kind, const QString &text)
{
    DocBlock block;
    block.kind = kind;
    block.runs.push_back(DocRun{.text = text});
    return block;
}

bool isBlankText(const QString &text)
{
    return text.trimmed().isEmpty(); // QChar::isSpace: tab, U+000A-U+000D, U+0085 and category Z
}

// The locale of dates in the in-app language: the language's own code beyond English and Chinese.
QByteArray dateLocaleName()
{
    const AppLanguage language = AppLanguage::current();
    if (language == AppLanguage::en)
        return "en_US";
    if (language == AppLanguage::zhHans)
        return "zh_CN";
    return language.toRaw().toUtf8();
}

// Where the paragraph's text ends: before its final "\n", or at its end when it has none.
qsizetype textEnd(const TextParagraph &paragraph, QStringView text)
{
    return text[paragraph.end - 1] == u'\n' ? paragraph.end - 1 : paragraph.end;
}

// The heading paragraph holding `index` when the index lies on its text (the end of its content counts).
std::optional<TextParagraph> headingAround(qsizetype index, QStringView text, const OriginLookup &originAt)
{
    if (text.isEmpty() || index < 0 || index > text.size())
        return std::nullopt;
    const TextParagraph paragraph = TextParagraph::containing(text, std::min(index, text.size() - 1));
    if (!isHeadingMarker(originAt(paragraph.start)))
        return std::nullopt;
    if (paragraph.start <= index && index <= textEnd(paragraph, text))
        return paragraph;
    return std::nullopt;
}

} // namespace

std::optional<qint64> chapterOfMarker(std::optional<qint64> origin)
{
    if (!isHeadingMarker(origin))
        return std::nullopt;
    return kHeadingOrigin - *origin; // never overflows: the origin is at most kHeadingOrigin
}

DocBlock headingBlock(qint64 index, const QString &title)
{
    DocBlock block = paragraph(DocBlock::Kind::h2, title);
    block.origin = kHeadingOrigin - index;
    return block;
}

DocBlock emptyParagraph()
{
    return paragraph(DocBlock::Kind::text, QString());
}

QString chapterDate(Date createdAt)
{
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale locale(dateLocaleName().constData());
    const std::unique_ptr<icu::DateTimePatternGenerator> generator(
        icu::DateTimePatternGenerator::createInstance(locale, status));
    if (U_FAILURE(status))
        return {};
    const icu::UnicodeString pattern = generator->getBestPattern(icu::UnicodeString(u"MMMd"), status);
    icu::SimpleDateFormat format(pattern, locale, status);
    if (U_FAILURE(status))
        return {};
    icu::UnicodeString text;
    format.format(UDate(createdAt.timeIntervalSince1970() * 1000.0), text);
    return QString(reinterpret_cast<const QChar *>(text.getBuffer()), text.length());
}

SummaryDocument joinedDocument(const std::vector<Part> &parts)
{
    SummaryDocument joined;
    for (size_t i = 0; i < parts.size(); ++i) {
        const Part &part = parts[i];
        joined.blocks.push_back(headingBlock(qint64(i), part.title));
        std::vector<DocBlock> content = part.document ? part.document->blocks : std::vector<DocBlock>();
        // A document of one empty paragraph is what a fresh notes editor leaves behind: no notes.
        if (content.size() == 1 && content.front().plainText().isEmpty()
            && (content.front().kind == DocBlock::Kind::text || content.front().kind == DocBlock::Kind::h1))
            content.clear();
        for (DocBlock &block : content) {
            if (isHeadingMarker(block.origin))
                block.origin.reset();
            joined.blocks.push_back(std::move(block));
        }
        if (content.empty()) {
            joined.blocks.push_back(emptyParagraph());
        } else if (i + 1 < parts.size()) {
            const DocBlock &last = joined.blocks.back();
            if (last.kind != DocBlock::Kind::text || !last.plainText().isEmpty())
                joined.blocks.push_back(emptyParagraph());
        }
    }
    return joined;
}

std::optional<std::vector<std::vector<DocBlock>>> split(const std::vector<DocBlock> &blocks, qint64 count)
{
    // Every chapter needs its heading among the blocks.
    if (count < 1 || size_t(count) > blocks.size())
        return std::nullopt;
    std::vector<std::vector<DocBlock>> chapters(static_cast<size_t>(count));
    std::vector<DocBlock> prefix;
    qint64 startedCount = 0; // chapters start in order, so the started ones are 0 ..< startedCount
    for (const DocBlock &block : blocks) {
        const std::optional<qint64> chapter = chapterOfMarker(block.origin);
        if (chapter && *chapter < count && *chapter == startedCount) {
            ++startedCount;
            continue;
        }
        DocBlock content = block;
        if (chapter) {
            content.origin.reset();
            if (content.kind == DocBlock::Kind::h2)
                content.kind = DocBlock::Kind::text;
        }
        (startedCount == 0 ? prefix : chapters[size_t(startedCount - 1)]).push_back(std::move(content));
    }
    if (startedCount != count)
        return std::nullopt;
    chapters.front().insert(chapters.front().begin(), std::make_move_iterator(prefix.begin()),
                            std::make_move_iterator(prefix.end()));
    return chapters;
}

std::vector<DocBlock> trimmingTrailingBlank(std::vector<DocBlock> blocks)
{
    while (!blocks.empty() && blocks.back().kind == DocBlock::Kind::text && isBlankText(blocks.back().plainText()))
        blocks.pop_back();
    return blocks;
}

bool sameContent(const std::vector<DocBlock> &a, const std::vector<DocBlock> &b)
{
    return std::ranges::equal(a, b, [](const DocBlock &x, const DocBlock &y) {
        return x.kind == y.kind && x.checked == y.checked && x.level == y.level && x.style == y.style
            && x.spacing == y.spacing && x.runs == y.runs;
    });
}

bool hasVisibleText(const std::vector<DocBlock> &blocks)
{
    // Joining with "\n" adds only line breaks, so no block with visible text means none in the whole.
    return std::ranges::any_of(blocks, [](const DocBlock &block) { return !isBlankText(block.plainText()); });
}

bool editTouchesHeading(TextRange range, QStringView text, const OriginLookup &originAt)
{
    if (text.isEmpty())
        return false;
    const qsizetype first = std::max<qsizetype>(range.location - 1, 0);
    if (first >= text.size())
        return false;
    const qsizetype scanEnd = std::min(range.location + range.length + 1, text.size());
    const qsizetype rangeEnd = range.location + range.length;
    bool touches = false;
    TextParagraph::walk(
        text,
        [&](qsizetype, const TextParagraph &paragraph) {
            if (paragraph.start >= scanEnd)
                return true;
            if (!isHeadingMarker(originAt(paragraph.start)))
                return false;
            if (range.length > 0) {
                const qsizetype zoneStart = std::max<qsizetype>(paragraph.start - 1, 0);
                touches = std::max(range.location, zoneStart) < std::min(rangeEnd, paragraph.end);
            } else {
                touches = paragraph.start <= range.location && range.location <= textEnd(paragraph, text);
            }
            return touches;
        },
        TextParagraph::containing(text, first).start);
    return touches;
}

std::optional<TextRange> headingParagraph(qsizetype index, QStringView text, const OriginLookup &originAt)
{
    const std::optional<TextParagraph> heading = headingAround(index, text, originAt);
    if (!heading)
        return std::nullopt;
    return TextRange{heading->start, heading->length()};
}

std::vector<TextRange> strayHeadingRanges(QStringView text, const OriginLookup &originAt)
{
    std::vector<TextRange> stray;
    qint64 expected = 0;
    TextParagraph::walk(text, [&](qsizetype, const TextParagraph &paragraph) {
        const std::optional<qint64> chapter = chapterOfMarker(originAt(paragraph.start));
        if (chapter && *chapter == expected)
            ++expected;
        else if (chapter)
            stray.push_back({paragraph.start, paragraph.length()});
        return false;
    });
    return stray;
}

std::optional<qint64> origin(qsizetype index, const std::vector<TextRange> &outside, const OriginLookup &originAt)
{
    const bool inside = std::ranges::any_of(outside, [index](const TextRange &range) {
        return range.location <= index && index < range.location + range.length;
    });
    if (inside)
        return std::nullopt;
    return originAt(index);
}

} // namespace pelko::ChainedNotes
