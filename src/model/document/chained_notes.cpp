#include "model/document/chained_notes.h"

#include "core/app_language.h"
#include "core/date_formatters.h"
#include "model/document/text_paragraph.h"

#include <unicode/locid.h>

#include <QSet>

#include <algorithm>
#include <iterator>
#include <limits>
#include <memory>
#include <span>

using namespace Qt::StringLiterals;

namespace pelko::ChainedNotes {

namespace chained_notes_detail {

DocBlock paragraphBlock(DocBlock::Kind kind, const QString &text)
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

// A heading that does not start a chapter is ordinary content.
DocBlock demoted(DocBlock block)
{
    if (isHeadingMarker(block.origin)) {
        block.origin.reset();
        if (block.kind == DocBlock::Kind::h2)
            block.kind = DocBlock::Kind::text;
    }
    return block;
}

// What two blocks of the same content share: everything but id and origin.
QByteArray contentKey(DocBlock block)
{
    block.id = QUuid();
    block.origin.reset();
    return writeJson(block.toJson()).value_or(QByteArray());
}

// What one chapter held when last seen, to recognise its blocks among the user's.
class ChapterMemory
{
public:
    explicit ChapterMemory(const std::vector<DocBlock> &blocks)
    {
        for (const DocBlock &block : blocks) {
            m_keys.insert(contentKey(block));
            if (QString text = block.plainText().trimmed(); text.size() >= 2)
                m_texts.append(std::move(text));
        }
    }

    // 2 for a block held as it is, 1 for one that looks edited (its text begins or ends with a text held, or a
    // text held begins or ends with its text), 0 otherwise. Blank blocks tell nothing.
    int recognises(const QByteArray &key, const QString &text) const
    {
        if (text.isEmpty())
            return 0;
        if (m_keys.contains(key))
            return 2;
        const auto related = [&](const QString &held) {
            const QString &shorter = held.size() < text.size() ? held : text;
            const QString &longer = held.size() < text.size() ? text : held;
            return shorter.size() >= 2 && (longer.startsWith(shorter) || longer.endsWith(shorter));
        };
        return std::ranges::any_of(m_texts, related) ? 1 : 0;
    }

private:
    QSet<QByteArray> m_keys;
    QStringList m_texts;
};

// Shares `blocks` among consecutive chapters, cutting where the blocks are best recognised by the chapter they
// land in. What nothing tells apart goes to the later chapter (where new typing usually is), except blank
// paragraphs at a cut, which stay behind as the earlier chapter's end.
std::vector<std::vector<DocBlock>> distribute(std::vector<DocBlock> blocks, std::span<const ChapterMemory> memories)
{
    const size_t n = blocks.size();
    const size_t k = memories.size();
    // votes[j][i]: how well chapter j recognises the first i blocks.
    std::vector<std::vector<int>> votes(k, std::vector<int>(n + 1, 0));
    for (size_t i = 0; i < n; ++i) {
        const QString text = blocks[i].plainText().trimmed();
        const QByteArray key = text.isEmpty() ? QByteArray() : contentKey(blocks[i]);
        for (size_t j = 0; j < k; ++j)
            votes[j][i + 1] = votes[j][i] + memories[j].recognises(key, text);
    }
    // best[j][i]: the best score with chapters 0..j holding the first i blocks; cut[j][i]: where chapter j starts.
    std::vector<std::vector<int>> best(k, std::vector<int>(n + 1, 0));
    std::vector<std::vector<size_t>> cut(k, std::vector<size_t>(n + 1, 0));
    best[0] = votes[0];
    for (size_t j = 1; j < k; ++j) {
        int bestStart = std::numeric_limits<int>::min();
        size_t bestAt = 0;
        for (size_t i = 0; i <= n; ++i) {
            if (const int score = best[j - 1][i] - votes[j][i]; score > bestStart) { // earliest start wins ties
                bestStart = score;
                bestAt = i;
            }
            best[j][i] = bestStart + votes[j][i];
            cut[j][i] = bestAt;
        }
    }
    std::vector<size_t> starts(k, 0);
    for (size_t j = k, end = n; j-- > 1;)
        end = starts[j] = cut[j][end];
    for (size_t j = 1; j < k; ++j) {
        const size_t limit = j + 1 < k ? starts[j + 1] : n;
        while (starts[j] < limit && blocks[starts[j]].kind == DocBlock::Kind::text
               && isBlankText(blocks[starts[j]].plainText()))
            ++starts[j];
    }
    std::vector<std::vector<DocBlock>> chapters(k);
    for (size_t j = 0; j < k; ++j) {
        const size_t end = j + 1 < k ? starts[j + 1] : n;
        chapters[j].assign(std::make_move_iterator(blocks.begin() + qsizetype(starts[j])),
                           std::make_move_iterator(blocks.begin() + qsizetype(end)));
    }
    return chapters;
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
    DocBlock block = chained_notes_detail::paragraphBlock(DocBlock::Kind::h2, title);
    block.origin = kHeadingOrigin - index;
    return block;
}

DocBlock emptyParagraph()
{
    return chained_notes_detail::paragraphBlock(DocBlock::Kind::text, QString());
}

QString chapterDate(Date createdAt)
{
    const icu::Locale locale(chained_notes_detail::dateLocaleName().constData());
    return skeletonDateText(createdAt, locale, u"MMMd"_s);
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
        (startedCount == 0 ? prefix : chapters[size_t(startedCount - 1)]).push_back(chained_notes_detail::demoted(block));
    }
    if (startedCount != count)
        return std::nullopt;
    chapters.front().insert(chapters.front().begin(), std::make_move_iterator(prefix.begin()),
                            std::make_move_iterator(prefix.end()));
    return chapters;
}

std::vector<std::vector<DocBlock>> splitRestoringHeadings(const std::vector<DocBlock> &blocks,
                                                          const std::vector<std::vector<DocBlock>> &lastKnown)
{
    const qint64 count = qint64(lastKnown.size());
    if (count == 0)
        return {};
    if (auto chapters = split(blocks, count))
        return *chapters;

    // Where each chapter's heading occurs last, so that a heading is not taken while an earlier chapter's is
    // still to come (a pasted copy of a later heading must not swallow the real ones).
    std::vector<qsizetype> lastHeading(static_cast<size_t>(count), -1);
    for (size_t i = 0; i < blocks.size(); ++i) {
        if (const auto chapter = chapterOfMarker(blocks[i].origin); chapter && *chapter < count)
            lastHeading[size_t(*chapter)] = qsizetype(i);
    }
    // Runs of content, each starting at a chapter whose heading was found (the first at chapter 0, holding what
    // came before the first heading found).
    struct Piece {
        qint64 firstChapter = 0;
        std::vector<DocBlock> blocks;
    };
    std::vector<Piece> pieces(1);
    qint64 current = -1;
    for (size_t i = 0; i < blocks.size(); ++i) {
        const std::optional<qint64> chapter = chapterOfMarker(blocks[i].origin);
        const auto skipsPending = [&] {
            for (qint64 c = current + 1; c < *chapter; ++c) {
                if (lastHeading[size_t(c)] > qsizetype(i))
                    return true;
            }
            return false;
        };
        if (chapter && *chapter > current && *chapter < count && !skipsPending()) {
            current = *chapter;
            if (current > 0)
                pieces.push_back({current, {}});
            continue;
        }
        pieces.back().blocks.push_back(chained_notes_detail::demoted(blocks[i]));
    }

    std::vector<chained_notes_detail::ChapterMemory> memories;
    memories.reserve(lastKnown.size());
    for (const std::vector<DocBlock> &known : lastKnown)
        memories.emplace_back(known);
    std::vector<std::vector<DocBlock>> chapters;
    for (size_t p = 0; p < pieces.size(); ++p) {
        const auto first = size_t(pieces[p].firstChapter);
        const auto end = p + 1 < pieces.size() ? size_t(pieces[p + 1].firstChapter) : size_t(count);
        std::vector<std::vector<DocBlock>> shared =
            chained_notes_detail::distribute(std::move(pieces[p].blocks), std::span(memories).subspan(first, end - first));
        std::ranges::move(shared, std::back_inserter(chapters));
    }
    return chapters;
}

std::vector<DocBlock> trimmingTrailingBlank(std::vector<DocBlock> blocks)
{
    while (!blocks.empty() && blocks.back().kind == DocBlock::Kind::text && chained_notes_detail::isBlankText(blocks.back().plainText()))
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
    return std::ranges::any_of(blocks, [](const DocBlock &block) { return !chained_notes_detail::isBlankText(block.plainText()); });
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
                touches = paragraph.start <= range.location && range.location <= chained_notes_detail::textEnd(paragraph, text);
            }
            return touches;
        },
        TextParagraph::containing(text, first).start);
    return touches;
}

std::optional<TextRange> headingParagraph(qsizetype index, QStringView text, const OriginLookup &originAt)
{
    const std::optional<TextParagraph> heading = chained_notes_detail::headingAround(index, text, originAt);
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
