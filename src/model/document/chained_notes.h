#pragma once
// Chained course notes: the notes of all recordings of one course read as one document, one chapter per
// recording in the order they were made, each opened by a heading that carries the recording's title. This file
// joins and splits such documents and gives the editor the checks that keep chapter headings intact.
#include "core/date.h"
#include "model/document/summary_document.h"

#include <QString>
#include <QUuid>
#include <functional>
#include <optional>
#include <vector>

namespace pelko::ChainedNotes {

// A block whose origin is at most this marks a chapter heading; chapter i is marked kHeadingOrigin - i.
inline constexpr qint64 kHeadingOrigin = -1'000'000;

// The chapter a heading marker opens, or nothing for an ordinary origin (or none).
std::optional<qint64> chapterOfMarker(std::optional<qint64> origin);
inline bool isHeadingMarker(std::optional<qint64> origin)
{
    return origin && *origin <= kHeadingOrigin;
}

// One entry of the chapter list.
struct Chapter {
    QUuid id;        // the recording's id
    qint64 index = 0; // position in the chain, from 0
    QString title;
    QString date;    // short month and day of the recording's creation

    bool operator==(const Chapter &) const = default;
};

// The heading block of chapter `index` (a fresh id each time).
DocBlock headingBlock(qint64 index, const QString &title);
// A plain text paragraph with one empty run and a fresh id.
DocBlock emptyParagraph();

// The short date of a chapter: month and day in the in-app language's locale, in the local time zone.
QString chapterDate(Date createdAt);

struct Part {
    QString title;
    std::optional<SummaryDocument> document;
};
// Version 1, no feedback: for each part its heading, then its blocks with their ids kept (a document of one empty
// text or h1 paragraph counts as none), or one empty paragraph when it has none; an empty paragraph separates a
// part from the next unless it already ends in one. Heading markers copied from a part's content are cleared.
SummaryDocument joinedDocument(const std::vector<Part> &parts);

// The content blocks of each of `count` chapters (count at least 1), without the headings that start them, or
// nothing when some chapter's heading is missing. Text above the first heading belongs to chapter 0; a heading
// out of order or repeated becomes ordinary content (an h2 turns into text).
std::optional<std::vector<std::vector<DocBlock>>> split(const std::vector<DocBlock> &blocks, qint64 count);

// The chapters of a joined document in which headings may be missing, keeping every block the user has. With all
// headings in place this is split(); otherwise each missing heading is put back where the blocks best match what
// the chapters last held (`lastKnown`, one block list per chapter, e.g. the stored notes), as they are or edited;
// what nothing tells apart goes to the later chapter. Used when a save reports broken headings, so that the
// user's edits are saved rather than replaced by the stored notes.
std::vector<std::vector<DocBlock>> splitRestoringHeadings(const std::vector<DocBlock> &blocks,
                                                          const std::vector<std::vector<DocBlock>> &lastKnown);

// The blocks without trailing text paragraphs that are empty or white space only. Another blank kind stops it.
std::vector<DocBlock> trimmingTrailingBlank(std::vector<DocBlock> blocks);
// Same kinds, ticks, levels, styles, spacings and runs, pairwise in order; ids and origins do not count.
bool sameContent(const std::vector<DocBlock> &a, const std::vector<DocBlock> &b);
// Whether the blocks' plain texts, joined by "\n", hold anything but white space and line breaks.
bool hasVisibleText(const std::vector<DocBlock> &blocks);

// The editor's side. Positions are UTF-16 units of its text; a paragraph includes its terminating line break.
struct TextRange {
    qsizetype location = 0;
    qsizetype length = 0;

    bool operator==(const TextRange &) const = default;
};
// The origin of the paragraph at a character index; nothing at or past the end of the text, or without a block
// attribute there.
using OriginLookup = std::function<std::optional<qint64>(qsizetype)>;

// Whether an edit replacing `range` must be refused because it would change a heading: type into or over it,
// delete its line break or the one before it that joins it to its neighbours, or type at its start or end.
bool editTouchesHeading(TextRange range, QStringView text, const OriginLookup &originAt);
// The whole heading paragraph holding the index, line break included, when the index lies on its text.
std::optional<TextRange> headingParagraph(qsizetype index, QStringView text, const OriginLookup &originAt);
// The heading paragraphs that are out of order or repeated (pasted copies), for the editor to make plain text.
std::vector<TextRange> strayHeadingRanges(QStringView text, const OriginLookup &originAt);
// The origin at the index, or nothing inside one of the ranges: stray headings get no protection.
std::optional<qint64> origin(qsizetype index, const std::vector<TextRange> &outside, const OriginLookup &originAt);

} // namespace pelko::ChainedNotes
