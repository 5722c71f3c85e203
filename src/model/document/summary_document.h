#pragma once
// A summary or notes document: paragraphs in reading order and the feedback left on them. Stored as JSON in the
// project record, carried unchanged by sync and the library export.
#include "core/stored_json.h"
#include "model/document/doc_block.h"
#include "model/document/doc_feedback.h"

#include <QByteArray>
#include <QList>
#include <QMetaType>
#include <QSet>
#include <optional>
#include <vector>

namespace pelko {

struct MeetingSummary;
struct TranscriptSegment;
class SummaryStyle;

struct SummaryDocument {
    qint64 version = 1;
    std::vector<DocBlock> blocks = {};
    std::vector<DocFeedback> feedback = {}; // in the order given; new entries are appended

    // The blocks' plain texts joined by "\n"; nothing trimmed.
    QString plainText() const;

    // Dates as stored unless another coding is given (the library export writes internet dates).
    JsonObject toJson(JsonDateCoding dates = kStoredDateCoding) const;
    // The stored bytes (keys in field order, "/" written as "\/"); nothing when a value cannot be encoded.
    std::optional<QByteArray> encoded() const;
    static std::optional<SummaryDocument> fromJson(const QJsonValue &json);
    // Nothing when the bytes are not a document.
    static std::optional<SummaryDocument> decode(const QByteArray &json);

    // The first summary document of a recording, made from its AI summary: headings for the overview, main
    // content, conclusion, decisions and action items and timeline; citation marks and list markers removed; a time
    // reference after each item that cites a line of `transcript`. Never fails, never empty. Headings are in the
    // in-app language of the moment.
    static SummaryDocument fromSummary(const MeetingSummary &summary, const QList<TranscriptSegment> &transcript,
                                       SummaryStyle style);
    // The text without the citation marks a model leaves ("#3", "（#3、#4）", "来源：第 4 段"), trimmed.
    static QString stripCitations(const QString &text);
    // stripCitations, then without the leading list markers "- ", "• ", "* ", "· " (each tried once, in order).
    static QString cleanItemText(const QString &text);
    // The run showing the clock time (or page, or line number) of transcript line `segment`, which it carries;
    // nothing when the position names no line of the transcript.
    static std::optional<DocRun> timeReference(std::optional<qint64> segment,
                                               const QList<TranscriptSegment> &transcript);
    // An item's cleaned text, then two spaces and its time reference when it has one.
    static std::vector<DocRun> itemRuns(const QString &text, std::optional<qint64> segment,
                                        const QList<TranscriptSegment> &transcript);
    // One block of `kind` per non-empty line of the text, citations removed.
    static std::vector<DocBlock> paragraphBlocks(const QString &text, DocBlock::Kind kind);

    // Markdown: one line per block, blank lines between blocks except within a run of list blocks.
    QString markdown() const;
    // A block's text with inline marks; time references skipped; spaces and tabs trimmed at both ends.
    static QString inlineMarkdown(const std::vector<DocRun> &runs);

    // The one form in which documents are compared and fingerprinted: positional ids, merged runs, unique
    // origins, normalised line breaks, no feedback, never empty.
    static SummaryDocument canonical(const std::vector<DocBlock> &blocks);
    // One block made canonical; `seenOrigins` collects the origins already used. Its id is random: the caller
    // gives it its positional one.
    static DocBlock canonicalBlock(const DocBlock &block, QSet<qint64> &seenOrigins);
    // The canonical document as compact JSON with sorted keys, byte for byte the same for equal documents;
    // empty when it cannot be encoded (a size that is not finite).
    static QString canonicalJSON(const std::vector<DocBlock> &blocks);
    // The canonical document of the blocks a JSON text holds; nothing when it is not a document.
    static std::optional<SummaryDocument> canonical(const QString &json);

    bool operator==(const SummaryDocument &) const = default;
};

} // namespace pelko

Q_DECLARE_METATYPE(pelko::SummaryDocument)
