/*
 * Searches the texts of a detail page and returns the hits in a fixed order: summary, transcript,
 * glossary. The query is trimmed and folded once into a Collector, and each text is folded the
 * same way before the comparison. A hit names its tab and an anchor made of a prefix and the
 * item's position, or the segment's id in the transcript, so changing the order or form of these
 * changes what a hit points to.
 */
#include "ui/detail/detail_page_matches.h"

#include "core/space_trim.h"
#include "model/document/summary_document.h"
#include "model/meeting_summary.h"
#include "model/summary_item_anchor.h"
#include "model/transcript_segment.h"

using namespace Qt::StringLiterals;

namespace pelko {

namespace page_search_matches_detail {

// Case and diacritics folded: "Café" and "cafe" read the same.
QString folded(const QString &text)
{
    // Decomposing must come first, since only then is an accent a separate mark that the loop can
    // drop. The compatibility form also evens out variants: full-width "Ａ" becomes "A" and the
    // ligature "ﬁ" becomes two letters. Lengths can change, so a position in the result is not a
    // position in the original text.
    const QString decomposed = text.normalized(QString::NormalizationForm_KD);
    QString out;
    out.reserve(decomposed.size());
    for (const QChar c : decomposed) {
        const QChar::Category category = c.category();
        if (category == QChar::Mark_NonSpacing || category == QChar::Mark_SpacingCombining
            || category == QChar::Mark_Enclosing)
            continue;
        out.append(c);
    }
    return out.toCaseFolded();
}

struct Collector {
    QString needle; // folded
    QList<DetailPageMatch> matches;

    bool holds(const QString &text) const { return !text.isEmpty() && folded(text).contains(needle); }
    void add(DetailPageMatch::Tab tab, const QString &text, const QString &anchor)
    {
        // One match per text, however often the needle occurs in it.
        if (holds(text))
            matches.append(DetailPageMatch{tab, anchor, std::nullopt});
    }
};

void collectSummary(Collector &c, const MeetingSummary &summary)
{
    using Tab = DetailPageMatch::Tab;
    c.add(Tab::summary, summary.overview, u"s-overview"_s);
    for (qsizetype i = 0; i < summary.sections.size(); ++i) {
        const TopicSection &section = summary.sections.at(i);
        // Anchors nest by position: the first key point of the third section is "s-sec2-kp0".
        const QString base = u"s-sec"_s + QString::number(i);
        c.add(Tab::summary, section.title, base);
        for (qsizetype j = 0; j < section.keyPoints.size(); ++j)
            c.add(Tab::summary, section.keyPoints.at(j).text, base + u"-kp"_s + QString::number(j));
        // The details list shows the merged, de-duplicated points, so a match names its row there.
        const QStringList points = section.allPoints();
        // A key point that is also among these points gives a second match, under its row's own
        // anchor.
        for (qsizetype j = 0; j < points.size(); ++j)
            c.add(Tab::summary, points.at(j), summaryItemAnchor(i, j));
    }
    for (qsizetype i = 0; i < summary.timeline.size(); ++i)
        c.add(Tab::summary, summary.timeline.at(i).title, u"s-tl"_s + QString::number(i));
    c.add(Tab::summary, summary.conclusion, u"s-conclusion"_s);
    for (qsizetype i = 0; i < summary.decisions.size(); ++i)
        c.add(Tab::summary, summary.decisions.at(i).text, u"s-dec"_s + QString::number(i));
    for (qsizetype i = 0; i < summary.actionItems.size(); ++i)
        c.add(Tab::summary, summary.actionItems.at(i).task, u"s-act"_s + QString::number(i));
}

} // namespace page_search_matches_detail

QString trimmedPageQuery(const QString &query)
{
    return trimmedOfSpaces(query);
}

bool pageTextMatches(const QString &text, const QString &query)
{
    namespace detail = page_search_matches_detail;
    // The query is folded but not trimmed here, so spaces around it count as part of the search,
    // unlike in detailPageMatches.
    return !query.isEmpty() && !text.isEmpty() && detail::folded(text).contains(detail::folded(query));
}

QList<DetailPageMatch> detailPageMatches(const QString &query, const std::optional<MeetingSummary> &summary,
                                         const QList<TranscriptSegment> &segments,
                                         const QHash<qint64, QString> &translations,
                                         const std::optional<SummaryDocument> &document)
{
    namespace detail = page_search_matches_detail;
    using Tab = DetailPageMatch::Tab;
    const QString trimmed = trimmedPageQuery(query);
    // A query of nothing but spaces ends here; an empty needle is contained in any text and would
    // match every filled one.
    if (trimmed.isEmpty())
        return {};
    detail::Collector c{detail::folded(trimmed), {}};

    // A document takes the place of the summary's texts, which are then not searched as well. The
    // glossary below still comes from the summary.
    if (document) {
        for (size_t i = 0; i < document->blocks.size(); ++i)
            c.add(Tab::summary, document->blocks[i].plainText(), u"d-"_s + QString::number(i));
    } else if (summary) {
        detail::collectSummary(c, *summary);
    }
    for (const TranscriptSegment &segment : segments) {
        // A segment found in both its text and its translation counts once. A missing translation
        // reads as an empty string, which holds() rejects.
        if (c.holds(segment.text) || c.holds(translations.value(segment.id)))
            c.matches.append(DetailPageMatch{Tab::transcript, u"t-"_s + QString::number(segment.id), segment.id});
    }
    if (summary) {
        for (qsizetype i = 0; i < summary->terms.size(); ++i) {
            const GlossaryTerm &term = summary->terms.at(i);
            if (c.holds(term.english) || c.holds(term.chinese) || c.holds(term.explanation))
                c.matches.append(DetailPageMatch{Tab::glossary, u"g-"_s + QString::number(i), std::nullopt});
        }
    }
    return c.matches;
}

} // namespace pelko
