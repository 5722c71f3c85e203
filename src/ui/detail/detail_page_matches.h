#pragma once
// Find in page over a recording's own content: which elements of the summary, the transcript (with its
// translations) and the summary document hold the query, in page order, each with the anchor its view scrolls to.
#include <QHash>
#include <QList>
#include <QString>
#include <optional>

namespace pelko {

struct MeetingSummary;
struct SummaryDocument;
struct TranscriptSegment;

struct DetailPageMatch {
    enum class Tab : quint8 { summary, transcript, glossary };
    Tab tab = Tab::summary;
    // "s-overview", "s-sec3-kp1", "d-12", "t-40", "g-2", ...
    QString anchor;
    // The transcript line of a transcript match.
    std::optional<qint64> segmentID;

    bool operator==(const DetailPageMatch &) const = default;
};

// The query trimmed of spaces and tabs (line breaks stay): what the page searches for and highlights.
QString trimmedPageQuery(const QString &query);

// Whether `text` holds `query` (already trimmed), case and diacritics ignored.
bool pageTextMatches(const QString &text, const QString &query);

// The matches of `query` in page order: the summary document's blocks when a document is given, else the
// structured summary; then the transcript lines (a line counts once, by its text or its translation); then the
// glossary. A query that is blank after trimming spaces and tabs gives none.
QList<DetailPageMatch> detailPageMatches(const QString &query, const std::optional<MeetingSummary> &summary,
                                         const QList<TranscriptSegment> &segments,
                                         const QHash<qint64, QString> &translations,
                                         const std::optional<SummaryDocument> &document);

} // namespace pelko
