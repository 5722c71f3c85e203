/*
 * Renders transcript segments as text blocks and joins them, looking up each line's translation by
 * segment id.
 */
#include "processing/transcript_plain_text.h"

#include "core/grapheme_text.h"
#include "model/clock_text.h"
#include "model/transcript_segment.h"
#include "model/translation_segment.h"

#include <QStringList>

using namespace Qt::StringLiterals;

namespace pelko {

QString transcriptLine(const TranscriptSegment &segment, const TranslationsByLine &translations)
{
    QString prefix;
    if (segment.start) {
        // An end time is written only together with a start; a segment with just an end gets no
        // time at all.
        QString time = model::clockText(*segment.start);
        if (segment.end)
            time += u'\u2013' + model::clockText(*segment.end);
        prefix = u'[' + time + u"] "_s;
    }
    if (segment.speaker)
        prefix += *segment.speaker + u": "_s;

    QString block = prefix + segment.text;
    const auto translation = translations.constFind(segment.id);
    // Pending, failed and empty translations are left out, so such a line looks the same as one
    // without a translation.
    if (translation != translations.cend() && translation->state == TranslationSegment::State::done
        && !translation->text.isEmpty()) {
        // Indented under the line's text so the eye finds the pair; a long speaker name must not push the
        // translation off to the right.
        const qsizetype indent = std::min<qsizetype>(graphemeCount(prefix), 24);
        block += u'\n' + QString(indent, u' ') + translation->text;
    }
    return block;
}

QString transcriptPlainText(const QList<TranscriptSegment> &segments, const TranslationsByLine &translations)
{
    QStringList blocks;
    blocks.reserve(segments.size());
    for (const TranscriptSegment &segment : segments)
        blocks.append(transcriptLine(segment, translations));
    // The separator depends on whether translations were passed in, not on whether a line actually
    // received one, so spacing is uniform within a text.
    return blocks.join(translations.isEmpty() ? u"\n"_s : u"\n\n"_s);
}

} // namespace pelko
