#pragma once
// Find in page: the ordered matches of a recording's page (summary, transcript, glossary), each with the anchor
// of the element that shows it. The summary content view and the builder both name their elements through the
// anchor functions here, so a match always finds its element.
#include "model/transcript_segment.h"
#include "model/translation_segment.h"

#include <QHash>
#include <QList>
#include <QString>
#include <optional>
#include <vector>

namespace pelko {

struct DocBlock;
struct MeetingSummary;

struct PageSearchMatch {
    enum class Tab { summary, transcript, glossary };

    Tab tab = Tab::summary;
    QString anchor;
    // The line of a transcript match.
    std::optional<qint64> segmentID;

    bool operator==(const PageSearchMatch &) const = default;
};

// Item `item` of the labelled group `label` ("解释", "案例", ... in the app's language) of section `section`.
QString summaryItemAnchor(qsizetype section, const QString &label, qsizetype item);
// The labels of a section's groups in search order: explanations, examples, data, viewpoints.
QList<QString> summaryGroupLabels();
QString transcriptLineAnchor(qint64 segmentID);

// `document`: the summary document's blocks when the page shows the summary as its editable document; then the
// structured summary is not searched (its glossary still is). `translations`: the shown language's translations
// by line, empty while translation is off. At most one match per element, however often the query occurs in it.
QList<PageSearchMatch> pageSearchMatches(const QString &query, const std::optional<MeetingSummary> &summary,
                                         const QList<TranscriptSegment> &segments,
                                         const QHash<qint64, TranslationSegment> &translations,
                                         const std::optional<std::vector<DocBlock>> &document);

} // namespace pelko
