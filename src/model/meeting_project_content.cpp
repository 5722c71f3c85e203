// The project's content: its blobs (JSON bytes in the record, decoded through the shared DecodeCache) and the
// values derived from them.
#include "core/bilingual_text.h"
#include "model/decode_cache.h"
#include "model/meeting_project.h"

#include <algorithm>

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcProjectBlobs, "pelko.library")

namespace pelko {

namespace meeting_project_content_detail {

// Gives an empty list both for no blob and for bytes that do not decode, so a caller cannot tell
// the two apart from the result. Code that needs the difference has to ask the record itself, as
// hasTranscript does with isAbsent.
template<typename T>
QList<T> cachedList(QStringView kind, const QUuid &id, const std::optional<QByteArray> &data)
{
    if (!data)
        return {};
    return DecodeCache::shared().decode<T>(kind, id, *data).value_or(QList<T>());
}

// The kind keeps the two document blobs of one project apart, since summaryDocument and
// notesDocument pass the same id.
std::optional<SummaryDocument> cachedDocument(QStringView kind, const QUuid &id,
                                              const std::optional<QByteArray> &data)
{
    if (!data)
        return std::nullopt;
    return DecodeCache::shared().document(kind, id, *data);
}

// Adds up the user turns over all conversations: one with 3 questions and one with 2 give 5,
// however many replies stand between them. setConversations and refreshCounts store this number
// and questionCount falls back to it, so the three agree.
qint64 userTurnCount(const QList<ChatConversation> &conversations)
{
    qint64 count = 0;
    for (const ChatConversation &conversation : conversations) {
        for (const ChatTurn &turn : conversation.turns) {
            if (turn.role == ChatTurn::Role::user)
                ++count;
        }
    }
    return count;
}

} // namespace

// The result tells a caller whether values derived from the blob may follow: setSummary and
// setConversations stop on false. An empty optional means a failed encoding here, not a request to
// clear.
bool MeetingProject::storeEncoded(Property property, const std::optional<QByteArray> &encoded)
{
    if (!encoded) {
        // Storing "absent" here would silently erase what the user had; keep it and say so.
        qCWarning(lcProjectBlobs).noquote()
            << QStringLiteral("kept the stored %1 of project %2: the new value cannot be encoded")
                   .arg(storeSchema().properties[size_t(property)].name, uuidText(id()));
        return false;
    }
    write(p(property), *encoded);
    return true;
}

void MeetingProject::storeDocument(Property property, const std::optional<SummaryDocument> &document)
{
    // Clearing has to go past storeEncoded, which would take the missing value for a failed
    // encoding and keep the old bytes.
    if (!document)
        write(p(property), std::optional<QByteArray>());
    else
        storeEncoded(property, document->encoded());
}

QList<TranscriptSegment> MeetingProject::transcript() const
{
    return meeting_project_content_detail::cachedList<TranscriptSegment>(DecodeCache::kTranscript, id(), transcriptData());
}

void MeetingProject::setTranscript(const QList<TranscriptSegment> &segments)
{
    // The result is dropped, so a caller learns of a failed encoding only from the log. To make
    // the blob absent, call setTranscriptData with nothing.
    storeEncoded(Property::transcriptData, encodeStoredList(segments));
}

std::optional<MeetingSummary> MeetingProject::summary() const
{
    const std::optional<QByteArray> data = summaryData();
    if (!data)
        return std::nullopt;
    return DecodeCache::shared().summary(id(), *data);
}

void MeetingProject::setSummary(const std::optional<MeetingSummary> &summary)
{
    // The blob goes first. When encoding fails, the return leaves termsCount and updatedAt alone,
    // so the count still belongs to the bytes that were kept.
    if (!summary)
        setSummaryData(std::nullopt);
    else if (!storeEncoded(Property::summaryData, summary->encoded()))
        return;
    // A summary with 7 terms stores 7. A cleared one stores 0 rather than a negative number, which
    // needsCountBackfill would take for a count still to be made.
    setTermsCount(summary ? qint64(summary->terms.size()) : 0);
    touch();
}

std::optional<SummaryDocument> MeetingProject::summaryDocument() const
{
    return meeting_project_content_detail::cachedDocument(DecodeCache::kSummaryDocument, id(), summaryDocData());
}

void MeetingProject::setSummaryDocument(const std::optional<SummaryDocument> &document)
{
    storeDocument(Property::summaryDocData, document);
}

std::optional<SummaryDocument> MeetingProject::notesDocument() const
{
    return meeting_project_content_detail::cachedDocument(DecodeCache::kNotesDocument, id(), notesDocData());
}

void MeetingProject::setNotesDocument(const std::optional<SummaryDocument> &document)
{
    storeDocument(Property::notesDocData, document);
}

QList<TranslationSegment> MeetingProject::translations() const
{
    return meeting_project_content_detail::cachedList<TranslationSegment>(DecodeCache::kTranslations, id(), translationData());
}

void MeetingProject::setTranslations(const QList<TranslationSegment> &segments)
{
    storeEncoded(Property::translationData, encodeStoredList(segments));
}

QList<ChatConversation> MeetingProject::conversations() const
{
    return meeting_project_content_detail::cachedList<ChatConversation>(DecodeCache::kConversations, id(), chatData());
}

void MeetingProject::setConversations(const QList<ChatConversation> &conversations)
{
    // The count below describes the stored blob, so it must not move when the blob was not
    // written.
    if (!storeEncoded(Property::chatData, encodeStoredList(conversations)))
        return;
    // Comparing first spares a write when only replies changed: a new answer in a chat with 4
    // questions leaves askedCount at 4.
    if (const qint64 asked = meeting_project_content_detail::userTurnCount(conversations); askedCount() != asked)
        setAskedCount(asked);
}

QList<RecordingPart> MeetingProject::recordingParts() const
{
    const std::optional<QByteArray> data = recordingPartsData();
    if (!data)
        return {};
    return decodeStoredList<RecordingPart>(*data).value_or(QList<RecordingPart>());
}

void MeetingProject::setRecordingParts(const QList<RecordingPart> &parts)
{
    storeEncoded(Property::recordingPartsData, encodeStoredList(parts));
}

// Derived values.

void MeetingProject::refreshSearchText()
{
    QStringList texts{title(), cardSummary().value_or(QString()), sourceFileName().value_or(QString())};
    const std::optional<MeetingSummary> summary = this->summary();
    // These fields go in even when an edited document exists, so a word the user removed from the
    // document is still found through the summary.
    if (summary) {
        texts << summary->overview << summary->conclusion << summary->basicInfo.topic;
        for (const TopicSection &section : summary->sections) {
            texts << section.title;
            for (const KeyPoint &point : section.keyPoints)
                texts << point.text;
        }
        for (const GlossaryTerm &term : summary->terms)
            texts << term.english + u' ' + term.chinese;
    }
    // Until the user edits it, the page shows the document built from the summary, with the sections'
    // explanations and examples, the decisions, the to-dos and the timeline: a word read there must be found too.
    // Its time links need no transcript here; their labels are not worth searching for.
    if (const std::optional<SummaryDocument> document = summaryDocument())
        texts << document->plainText();
    else if (summary)
        texts << SummaryDocument::fromSummary(*summary, {}, summaryStyle()).plainText();
    if (const std::optional<SummaryDocument> notes = notesDocument())
        texts << notes->plainText();

    // Only the fields gathered so far are lower-cased here; the transcript text is appended in
    // lower case already. The line break after them is added even without a transcript, so the
    // result is never empty: a project with no texts at all gets three line breaks, and
    // hasSearchText is true after a refresh.
    QString text = texts.join(u'\n').toLower();
    text += u'\n';
    // The lower-cased transcript comes from the cache, so editing a title does not lower-case an hour of speech.
    if (const std::optional<QByteArray> data = transcriptData())
        text += DecodeCache::shared().transcriptText(id(), *data);
    if (searchText() != text)
        setSearchText(text);
}

// Walks the parts in order of start and remembers how far the audio is covered. With parts at 0 to
// 60 and 62 to 120 seconds and a duration of 125, the 2 seconds between them pass, but the 5 at
// the end give true. A gap of exactly 3 seconds passes.
bool MeetingProject::hasAudioGaps() const
{
    constexpr double kAllowedGap = 3.0;
    QList<RecordingPart> parts = recordingParts();
    // Parts that do not decode also arrive as an empty list and count as no gap. The calls to
    // first below need at least one part.
    if (parts.isEmpty())
        return false;
    // The walk compares each part with the coverage before it, so it needs ascending starts; the
    // stored order is not relied on.
    std::stable_sort(parts.begin(), parts.end(),
                     [](const RecordingPart &a, const RecordingPart &b) { return a.startOffset < b.startOffset; });
    if (parts.first().startOffset > kAllowedGap)
        return true;
    double coveredEnd = parts.first().startOffset + parts.first().duration;
    for (qsizetype i = 1; i < parts.size(); ++i) {
        if (parts[i].startOffset - coveredEnd > kAllowedGap)
            return true;
        // A part lying inside an earlier one must not pull the end back. After 0 to 100 and 10 to
        // 20 the end stays 100, so a part at 101 leaves a gap of 1; taking the latest end, 20,
        // would report 81.
        coveredEnd = std::max(coveredEnd, parts[i].startOffset + parts[i].duration);
    }
    // A duration shorter than the covered stretch, such as 0, gives a negative difference and so
    // no gap.
    return durationSeconds() - coveredEnd > kAllowedGap;
}

qint64 MeetingProject::termCount() const
{
    // A negative stored count means not counted yet. The summary is then decoded on each call, as
    // nothing is written back here; refreshCounts does that.
    if (const qint64 stored = termsCount(); stored >= 0)
        return stored;
    const std::optional<MeetingSummary> summary = this->summary();
    return summary ? qint64(summary->terms.size()) : 0;
}

qint64 MeetingProject::questionCount() const
{
    if (const qint64 stored = askedCount(); stored >= 0)
        return stored;
    return meeting_project_content_detail::userTurnCount(conversations());
}

// Counts from the blobs rather than from the stored numbers, so it also corrects a count that no
// longer matches its blob.
void MeetingProject::refreshCounts()
{
    qint64 terms = 0;
    if (const std::optional<MeetingSummary> summary = this->summary())
        terms = qint64(summary->terms.size());
    else if (!isAbsent(p(Property::summaryData)))
        terms = -1; // stored but unreadable: still to be backfilled
    if (termsCount() != terms)
        setTermsCount(terms);

    if (const qint64 asked = meeting_project_content_detail::userTurnCount(conversations()); askedCount() != asked)
        setAskedCount(asked);
}

QString MeetingProject::displayTitle() const
{
    const QString title = this->title();
    // Only an empty title is replaced; one made of spaces is shown as it is.
    return title.isEmpty() ? untitledTitle() : title;
}

QString MeetingProject::untitledTitle()
{
    return appLocalized(CatalogueKey(QStringLiteral("未命名")));
}

std::optional<QString> MeetingProject::cardText() const
{
    // An empty card text counts as missing and falls through to the overview. The summary is
    // decoded only in that case.
    if (const std::optional<QString> card = cardSummary(); card && !card->isEmpty())
        return card;
    if (const std::optional<MeetingSummary> summary = this->summary(); summary && !summary->overview.isEmpty())
        return summary->overview;
    return std::nullopt;
}

bool MeetingProject::hasNotes() const
{
    // QString::trimmed drops exactly tab, U+000A to U+000D, U+0085 and category Z.
    const std::optional<SummaryDocument> notes = notesDocument();
    // A stored notes document whose text is nothing but white space counts as no notes, so the
    // blob has to be decoded and cannot just be tested for presence.
    return notes && !notes->plainText().trimmed().isEmpty();
}

std::optional<SummaryDocument> MeetingProject::displayDocument(
    const std::optional<QList<TranscriptSegment>> &transcript) const
{
    // The edited document wins outright; a transcript passed in plays no part then.
    if (std::optional<SummaryDocument> edited = summaryDocument())
        return edited;
    const std::optional<MeetingSummary> summary = this->summary();
    if (!summary)
        return std::nullopt;
    // A given transcript is used even when it is an empty list. The record's own is read only when
    // none was given.
    return SummaryDocument::fromSummary(*summary, transcript ? *transcript : this->transcript(), summaryStyle());
}

} // namespace pelko
