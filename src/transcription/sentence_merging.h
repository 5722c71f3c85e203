#pragma once
// Joins the short pieces a recogniser or an upload hands back into sentence-sized transcript lines, and cuts a long
// text without times into pieces at sentence ends. File transcription and the import of transcripts share them.
#include "model/transcript_segment.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

namespace pelko {

// Texts are trimmed and empty ones dropped. A segment joins the line before it when the speakers match, the two
// texts stay within `maxCharacters`, the line has a start, the segment ends (or starts) at most `maxSeconds`
// after it, and the line is not already a finished sentence of 80 or more characters. Ids come back 0, 1, 2, ….
QList<TranscriptSegment> mergeSegmentsIntoSentences(const QList<TranscriptSegment> &segments,
                                                    qsizetype maxCharacters, double maxSeconds);

// What goes between two texts joined into one line: nothing where either side of the seam is an ideograph, CJK
// punctuation or a full-width form (such text is written without spaces), else one space.
QString joinSeparator(const QString &before, const QString &after);

// The text in pieces of at most `maxCharacters`, cut only at sentence ends; a single longer sentence stays one
// piece. A text that fits comes back alone.
QStringList splitTextBySentences(const QString &text, qsizetype maxCharacters);

// Whether the text holds a scalar of U+3000–U+9FFF, U+AC00–U+D7AF or U+FF00–U+FFEF: text written without spaces
// between words.
bool containsCJK(QStringView text);
inline bool containsCJK(QChar character) { return containsCJK(QStringView(&character, 1)); }

} // namespace pelko
