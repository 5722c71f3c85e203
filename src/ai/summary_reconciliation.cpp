// The two pure operations on a finished summary: checking it against the transcript it was written from, and
// merging the summaries of a long recording's parts on the device.
#include "ai/summary_service.h"

#include "model/transcript_segment.h"

#include <QSet>
#include <algorithm>

namespace pelko {
namespace summary_reconciliation_detail {

// Source numbers are positions in the whole transcript; anything outside it is a model's invention.
QList<qint64> cleanedSources(const QList<qint64> &sources, qsizetype count)
{
    // The result is ascending and free of duplicates: with a count of 5, the sources 7, 3, -1, 3,
    // 0 become 0, 3.
    QList<qint64> cleaned;
    for (qint64 source : sources) {
        if (source >= 0 && source < count)
            cleaned.append(source);
    }
    // std::unique drops equal neighbours only, so the sort has to come first.
    std::sort(cleaned.begin(), cleaned.end());
    cleaned.erase(std::unique(cleaned.begin(), cleaned.end()), cleaned.end());
    return cleaned;
}

bool hasContent(const TopicSection &section)
{
    // Neither a title nor sources count as content, so a section with nothing else is dropped by
    // checkAgainstTranscript().
    return !section.keyPoints.isEmpty() || !section.explanations.isEmpty() || !section.examples.isEmpty()
        || !section.data.isEmpty() || !section.viewpoints.isEmpty();
}

// The entry with its times taken from the transcript; nothing when it points nowhere or at lines without times.
std::optional<TimelineEntry> reconciledEntry(const TimelineEntry &entry,
                                             const QList<TranscriptSegment> &transcript)
{
    const qsizetype count = transcript.size();
    const qint64 start = entry.startSegment;
    // The bounds are tested before the transcript is indexed; an empty transcript rejects every
    // entry here.
    if (start < 0 || start >= count || entry.title.isEmpty())
        return std::nullopt;
    // An end before the start or past the transcript shrinks the range to its first line: start 4
    // with end 2 becomes 4 to 4. Both loops below rely on this to stay in bounds.
    const qint64 end = entry.endSegment >= start && entry.endSegment < count ? entry.endSegment : start;

    std::optional<double> startTime;
    // Takes the first time found in the range, so an opening line without a time does not cost the
    // entry its place.
    for (qint64 i = start; i <= end && !startTime; ++i)
        startTime = transcript[i].start;
    if (!startTime)
        return std::nullopt;
    std::optional<double> endTime;
    for (qint64 i = end; i >= start; --i) {
        if (const TranscriptSegment &segment = transcript[i]; segment.start) {
            endTime = segment.end ? segment.end : segment.start;
            break;
        }
    }
    return TimelineEntry{entry.title, start, end, startTime, endTime};
}

// `text` picks the field that must not be empty, since the item types name it differently. Sources
// are cleaned before the test, so with 10 lines an item citing 2 and 99 stays with 2, while one
// citing only 99 is dropped.
template<typename Item, typename Text>
QList<Item> sourcedOnly(const QList<Item> &items, qsizetype count, Text text)
{
    QList<Item> kept;
    for (Item item : items) {
        item.sources = cleanedSources(item.sources, count);
        if (!text(item).isEmpty() && !item.sources.isEmpty())
            kept.append(std::move(item));
    }
    return kept;
}

} // namespace summary_reconciliation_detail

MeetingSummary SummaryService::checkAgainstTranscript(MeetingSummary summary,
                                                      const QList<TranscriptSegment> &transcript)
{
    namespace detail = summary_reconciliation_detail;
    const qsizetype count = transcript.size();

    QList<TopicSection> sections;
    // Each section is a copy because it is edited before being moved into the new list.
    for (TopicSection section : std::as_const(summary.sections)) {
        section.sources = detail::cleanedSources(section.sources, count);
        for (KeyPoint &point : section.keyPoints) {
            // A bad source costs a key point its reference, not its place in the section.
            if (point.source && (*point.source < 0 || *point.source >= count))
                point.source.reset();
        }
        // A section stands on its content; it needs no sources to stay.
        if (!section.title.isEmpty() && detail::hasContent(section))
            sections.append(std::move(section));
    }
    summary.sections = std::move(sections);

    QList<TimelineEntry> timeline;
    // Without times in the transcript the timeline ends up empty, whatever the model returned.
    if (TranscriptSegment::hasTimestamps(transcript)) {
        for (const TimelineEntry &entry : std::as_const(summary.timeline)) {
            if (std::optional<TimelineEntry> reconciled = detail::reconciledEntry(entry, transcript))
                timeline.append(std::move(*reconciled));
        }
        // Stable, so entries that start at the same line keep the order in which they came.
        std::stable_sort(timeline.begin(), timeline.end(), [](const TimelineEntry &a, const TimelineEntry &b) {
            return a.startSegment < b.startSegment;
        });
    }
    summary.timeline = std::move(timeline);

    summary.decisions =
        detail::sourcedOnly(summary.decisions, count, [](const SourcedItem &item) { return item.text; });
    summary.actionItems =
        detail::sourcedOnly(summary.actionItems, count, [](const ActionItem &item) { return item.task; });

    QList<GlossaryTerm> terms;
    QSet<QString> seen;
    for (const GlossaryTerm &term : std::as_const(summary.terms)) {
        if (term.english.isEmpty())
            continue;
        // Terms are compared without regard to case and the first one wins: "API" followed by
        // "api" keeps "API" and its entry.
        const QString key = term.english.toLower();
        if (!seen.contains(key)) {
            seen.insert(key);
            terms.append(term);
        }
    }
    summary.terms = std::move(terms);
    return summary;
}

MeetingSummary SummaryService::mergeLocally(const QList<MeetingSummary> &partials)
{
    // front() below needs at least one element.
    if (partials.isEmpty())
        return {};
    MeetingSummary merged = partials.front();
    for (qsizetype i = 1; i < partials.size(); ++i) {
        const MeetingSummary &part = partials[i];
        if (merged.overview.isEmpty())
            merged.overview = part.overview;
        else
            merged.overview += QStringLiteral("\n\n") + part.overview;
        // Plain appending is enough here: the parts cite positions in the whole transcript, so no
        // source needs shifting, and summarize() passes the result to checkAgainstTranscript(),
        // which sorts the timeline and drops repeated terms.
        merged.sections += part.sections;
        merged.timeline += part.timeline;
        merged.terms += part.terms;
        merged.decisions += part.decisions;
        merged.actionItems += part.actionItems;
        if (!part.conclusion.isEmpty()) {
            if (!merged.conclusion.isEmpty())
                merged.conclusion += u'\n';
            merged.conclusion += part.conclusion;
        }
        // A copy taken before appending, so each domain is compared with those of earlier parts
        // only; a name repeated within this part's own list is kept.
        const QStringList domainsBefore = merged.basicInfo.domains;
        for (const QString &domain : part.basicInfo.domains) {
            if (!domainsBefore.contains(domain))
                merged.basicInfo.domains.append(domain);
        }
        merged.basicInfo.coreIssues += part.basicInfo.coreIssues;
    }
    return merged;
}

} // namespace pelko
