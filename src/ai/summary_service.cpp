#include "ai/summary_service.h"

#include "core/grapheme_text.h"
#include "model/transcript_segment.h"

#include <QStringList>

using namespace Qt::StringLiterals;

namespace pelko {

QList<QList<TranscriptSegment>> SummaryService::splitIntoParts(const QList<TranscriptSegment> &segments,
                                                               qsizetype budget)
{
    QList<QList<TranscriptSegment>> parts;
    QList<TranscriptSegment> current;
    qsizetype total = 0;
    for (const TranscriptSegment &segment : segments) {
        const qsizetype cost = graphemeCount(segment.text) + 40;
        if (!current.isEmpty() && total + cost > budget) {
            parts.append(std::move(current));
            current = {};
            total = 0;
        }
        current.append(segment);
        total += cost;
    }
    if (!current.isEmpty())
        parts.append(std::move(current));
    return parts;
}

QList<QList<TranscriptSegment>> SummaryService::halves(const QList<TranscriptSegment> &segments)
{
    if (segments.size() < 2)
        return {segments};
    const qsizetype half = segments.size() / 2;
    return {segments.first(half), segments.sliced(half)};
}

QString SummaryService::mergeInputText(const QList<MeetingSummary> &partials)
{
    QStringList blocks;
    for (qsizetype i = 0; i < partials.size(); ++i) {
        // A summary the writer cannot encode (a NaN time) leaves its block empty rather than failing the merge.
        const std::optional<QByteArray> json = writeJson(partials[i].toJson(), {.escapeSlashes = false});
        blocks.append(u"PART %1:\n"_s.arg(i + 1) + QString::fromUtf8(json.value_or(QByteArray())));
    }
    return blocks.join(u"\n\n"_s);
}

} // namespace pelko
