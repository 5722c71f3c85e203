/*
 * Turns a query into an ordered list of the page elements that contain it. pageSearchMatches()
 * prepares the query once, then goes through the summary or the document shown in its place, the
 * transcript and the glossary, and the list comes out in that order. A hit carries an anchor built
 * from a prefix and an index or id, and whatever draws the element must build the very same string
 * to be found. Nothing is kept between calls.
 */
#include "ui/transcript/page_search_match.h"

#include "core/bilingual_text.h"
#include "model/document/doc_block.h"
#include "model/meeting_summary.h"
#include "ui/transcript/page_search_query.h"

using namespace Qt::StringLiterals;

namespace pelko {

// Section 2, label "数据", item 0 gives "s-sec2-数据0". The label is in the app's language, so anchors
// made before a language change no longer equal those made after it.
QString summaryItemAnchor(qsizetype section, const QString &label, qsizetype item)
{
    return u"s-sec"_s + QString::number(section) + u'-' + label + QString::number(item);
}

// The order must stay that of the groups array in pageSearchMatches(), which picks labels by the
// same index.
QList<QString> summaryGroupLabels()
{
    return {appLocalized(u"解释"_s), appLocalized(u"案例"_s), appLocalized(u"数据"_s), appLocalized(u"发言者观点"_s)};
}

// Built from the segment's id rather than its place, so lines added before it leave the anchor as
// it is.
QString transcriptLineAnchor(qint64 segmentID)
{
    return u"t-"_s + QString::number(segmentID);
}

QList<PageSearchMatch> pageSearchMatches(const QString &query, const std::optional<MeetingSummary> &summary,
                                         const QList<TranscriptSegment> &segments,
                                         const QHash<qint64, TranslationSegment> &translations,
                                         const std::optional<std::vector<DocBlock>> &document)
{
    QList<PageSearchMatch> matches;
    const PageSearchQuery search(query);
    // A blank query gives no matches rather than all elements.
    if (search.isEmpty())
        return matches;
    const auto add = [&matches](PageSearchMatch::Tab tab, QString anchor, std::optional<qint64> segmentID = {}) {
        matches.append(PageSearchMatch{tab, std::move(anchor), segmentID});
    };
    const auto summaryHit = [&](const QString &text, QString anchor) {
        if (search.matches(text))
            add(PageSearchMatch::Tab::summary, std::move(anchor));
    };
    const auto numbered = [](const QString &prefix, qsizetype index) -> QString {
        return prefix + QString::number(index);
    };

    // A document that is present but empty still takes the summary's place.
    if (document) {
        // Blocks are named by position, so inserting one shifts the anchors after it, and the
        // matches must be gathered again.
        for (qsizetype i = 0; i < qsizetype(document->size()); ++i)
            summaryHit((*document)[size_t(i)].plainText(), numbered(u"d-"_s, i));
    } else if (summary) {
        summaryHit(summary->overview, u"s-overview"_s);
        const QList<QString> labels = summaryGroupLabels();
        for (qsizetype i = 0; i < summary->sections.size(); ++i) {
            const TopicSection &section = summary->sections.at(i);
            // The title uses this anchor as it is, and the items extend it: section 1 gives
            // "s-sec1", its first key point "s-sec1-kp0".
            const QString sectionAnchor = numbered(u"s-sec"_s, i);
            summaryHit(section.title, sectionAnchor);
            for (qsizetype j = 0; j < section.keyPoints.size(); ++j)
                summaryHit(section.keyPoints.at(j).text, numbered(sectionAnchor + u"-kp"_s, j));
            const QStringList *groups[] = {&section.explanations, &section.examples, &section.data,
                                           &section.viewpoints};
            // The bound must equal the number of groups and of labels.
            for (qsizetype g = 0; g < 4; ++g) {
                for (qsizetype j = 0; j < groups[g]->size(); ++j)
                    summaryHit(groups[g]->at(j), summaryItemAnchor(i, labels.at(g), j));
            }
        }
        for (qsizetype k = 0; k < summary->timeline.size(); ++k)
            summaryHit(summary->timeline.at(k).title, numbered(u"s-tl"_s, k));
        summaryHit(summary->conclusion, u"s-conclusion"_s);
        for (qsizetype k = 0; k < summary->decisions.size(); ++k)
            summaryHit(summary->decisions.at(k).text, numbered(u"s-dec"_s, k));
        for (qsizetype k = 0; k < summary->actionItems.size(); ++k) {
            const ActionItem &item = summary->actionItems.at(k);
            // Task, owner and deadline share one element, so a hit in several of them still adds
            // one match. Owner and deadline are optional and are tested before they are read.
            if (search.matches(item.task) || (item.owner && search.matches(*item.owner))
                || (item.deadline && search.matches(*item.deadline)))
                add(PageSearchMatch::Tab::summary, numbered(u"s-act"_s, k));
        }
    }

    for (const TranscriptSegment &segment : segments) {
        bool hit = search.matches(segment.text);
        // The translation is looked up only when the line's own text misses. Both share one
        // anchor, so a line where both would match is counted once.
        if (!hit) {
            const auto translation = translations.constFind(segment.id);
            hit = translation != translations.cend() && search.matches(translation->text);
        }
        if (hit)
            add(PageSearchMatch::Tab::transcript, transcriptLineAnchor(segment.id), segment.id);
    }

    if (summary) {
        for (qsizetype k = 0; k < summary->terms.size(); ++k) {
            const GlossaryTerm &term = summary->terms.at(k);
            // The three fields of a term likewise make one match.
            if (search.matches(term.english) || search.matches(term.chinese) || search.matches(term.explanation))
                add(PageSearchMatch::Tab::glossary, numbered(u"g-"_s, k));
        }
    }
    return matches;
}

} // namespace pelko
