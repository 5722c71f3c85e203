/*
 * Merges in one forward pass: each trimmed piece is compared only with the newest line, mayAppend
 * decides whether it may join, and joinSeparator chooses what goes into the seam. Splitting works
 * the other way, gathering whole sentences until the next one would pass the limit. Both measure
 * length with graphemeCount, so limits mean user-perceived characters and not UTF-16 units.
 */
#include "transcription/sentence_merging.h"

#include "core/grapheme_text.h"
#include "core/space_trim.h"

#include <QTextBoundaryFinder>

using namespace Qt::Literals::StringLiterals;

namespace pelko {

namespace sentence_merging_detail {

// A finished sentence this long stands on its own; a shorter one may still take the next piece.
constexpr qsizetype kShortSentence = 79;

// U+1F600 is stored as the units D83D DE00 and comes back as 0x1F600; a surrogate without its
// partner comes back as its own value. The index must lie inside the text.
char32_t scalarAt(const QString &text, qsizetype index)
{
    const QChar unit = text.at(index);
    if (unit.isHighSurrogate() && index + 1 < text.size() && text.at(index + 1).isLowSurrogate())
        return QChar::surrogateToUcs4(unit, text.at(index + 1));
    return unit.unicode();
}

char32_t firstScalar(const QString &text)
{
    return text.isEmpty() ? 0 : scalarAt(text, 0);
}

// The scalar the last user-perceived character begins with: an ideograph keeps its kind under a combining mark.
char32_t lastCharacterScalar(const QString &text)
{
    if (text.isEmpty())
        return 0;
    QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, text);
    characters.toEnd();
    const qsizetype start = characters.toPreviousBoundary();
    return scalarAt(text, start < 0 ? 0 : start);
}

// Ideographs, CJK punctuation and full-width forms are written without spaces between them.
bool joinsWithoutSpace(char32_t scalar)
{
    return (scalar >= 0x4E00 && scalar <= 0x9FFF) || (scalar >= 0x3000 && scalar <= 0x303F)
        || (scalar >= 0xFF00 && scalar <= 0xFFEF);
}

bool endsSentence(const QString &text)
{
    // Each of these marks is a single UTF-16 unit, so the last unit is enough to look at.
    return !text.isEmpty() && u".?!。？！"_s.contains(text.back());
}

bool mayAppend(const TranscriptSegment &previous, const TranscriptSegment &segment, qsizetype maxCharacters,
               double maxSeconds)
{
    if (previous.speaker != segment.speaker)
        return false;
    if (graphemeCount(previous.text) + graphemeCount(segment.text) > maxCharacters)
        return false;
    if (!previous.start)
        return false;
    // A piece without an end is measured by its start; with neither time it begins a new line. The
    // span counts from the start of the whole line: with a limit of 10, a line starting at 5.0
    // takes a piece ending at 15.0 but not one ending at 15.5.
    const std::optional<double> reach = segment.end ? segment.end : segment.start;
    if (!reach || *reach - *previous.start > maxSeconds)
        return false;
    // "Hello world." has 12 characters, so it stays open although it is finished.
    return previous.text.isEmpty() || !endsSentence(previous.text) || graphemeCount(previous.text) <= kShortSentence;
}

} // namespace sentence_merging_detail

QList<TranscriptSegment> mergeSegmentsIntoSentences(const QList<TranscriptSegment> &segments,
                                                    qsizetype maxCharacters, double maxSeconds)
{
    namespace detail = sentence_merging_detail;
    QList<TranscriptSegment> merged;
    for (TranscriptSegment segment : segments) {
        segment.text = segment.text.trimmed();
        if (segment.text.isEmpty())
            continue;
        if (merged.isEmpty() || !detail::mayAppend(merged.constLast(), segment, maxCharacters, maxSeconds)) {
            merged.append(segment);
            continue;
        }
        TranscriptSegment &previous = merged.last();
        previous.text += joinSeparator(previous.text, segment.text) + segment.text;
        // The line keeps its first piece's start, and its old end when this piece has none.
        if (segment.end)
            previous.end = segment.end;
        previous.lowConfidence = previous.lowConfidence || segment.lowConfidence;
    }
    return TranscriptSegment::renumbered(merged);
}

QString joinSeparator(const QString &before, const QString &after)
{
    namespace detail = sentence_merging_detail;
    if (before.isEmpty() || after.isEmpty())
        return u" "_s;
    const bool tight = detail::joinsWithoutSpace(detail::lastCharacterScalar(before))
        || detail::joinsWithoutSpace(detail::firstScalar(after));
    return tight ? QString() : u" "_s;
}

QStringList splitTextBySentences(const QString &text, qsizetype maxCharacters)
{
    if (graphemeCount(text) <= maxCharacters)
        return {text};
    QStringList pieces;
    QString piece;
    qsizetype pieceCount = 0;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Sentence, text);
    qsizetype from = 0;
    while (finder.toNextBoundary() != -1) {
        const qsizetype to = finder.position();
        const QString sentence = text.mid(from, to - from);
        from = to;
        const qsizetype sentenceCount = graphemeCount(sentence);
        // With a limit of 10, sentences of 6, 5 and 4 give pieces of 6 and 9, because 6 + 5 is too
        // long. An overlong sentence meets an empty piece and goes in whole.
        if (!piece.isEmpty() && pieceCount + sentenceCount > maxCharacters) {
            pieces.append(trimmedOfSpaces(piece));
            piece.clear();
            pieceCount = 0;
        }
        piece += sentence;
        pieceCount += sentenceCount;
    }
    if (const QString last = trimmedOfSpaces(piece); !last.isEmpty())
        pieces.append(last);
    // When trimming leaves nothing, the text itself comes back, so the list is never empty.
    return pieces.isEmpty() ? QStringList{text} : pieces;
}

bool containsCJK(QStringView text)
{
    // Every range lies in the basic plane, so code units can be tested one by one: surrogates match none.
    for (const QChar unit : text) {
        const char16_t scalar = unit.unicode();
        // Wider than joinsWithoutSpace: kana such as U+3042 and Hangul syllables count here, but
        // do not drop the space at a seam.
        if ((scalar >= 0x3000 && scalar <= 0x9FFF) || (scalar >= 0xAC00 && scalar <= 0xD7AF)
            || (scalar >= 0xFF00 && scalar <= 0xFFEF))
            return true;
    }
    return false;
}

} // namespace pelko
