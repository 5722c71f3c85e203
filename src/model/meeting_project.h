#pragma once
// One recording or imported file of the user's library: its stored properties, the typed views over their raw
// texts, the encoded blobs of its content and the values derived from them. Lives on the main thread; the
// project is owned by its creator until inserted into a LibraryStore. Two projects are equal only when they are
// the same object.
#include "model/chat_conversation.h"
#include "model/document/summary_document.h"
#include "model/meeting_summary.h"
#include "model/output_language.h"
#include "model/project_status.h"
#include "model/recording_part.h"
#include "model/source_kind.h"
#include "model/speech_language.h"
#include "model/stored_record.h"
#include "model/summary_style.h"
#include "model/transcript_segment.h"
#include "model/transcription_engine.h"
#include "model/translation_segment.h"

#include <QList>

namespace pelko {

class MeetingProject : public StoredRecord
{
    Q_OBJECT
public:
    // In declaration order, which is also the order of the store schema.
    enum class Property : int {
        id, title, createdAt, updatedAt, sourceKindRaw, sourceFileName, sourceFileSize, storedFileName, statusRaw,
        progress, statusMessage, errorMessage, summaryStyleRaw, outputLanguageRaw, speechLanguageRaw,
        transcriptionEngineRaw, transcriptData, summaryData, summaryModel, summaryGeneratedAt, durationSeconds,
        cardSummary, isAutoTitle, searchText, recordingPartsData, translationData, translationEnabled,
        translationLanguageRaw, chatData, categoryID, suggestedCategoryID, deletedAt, summarySkipReason,
        summaryInputTokens, summaryOutputTokens, summaryCostUSD, summaryDocData, notesDocData, termsCount,
        askedCount,
    };
    static constexpr int kPropertyCount = int(Property::askedCount) + 1;
    static const RecordSchema &storeSchema();

    // A new project: every property at its default, a new id, the current time as creation and change time, and
    // the given title and kind. Not in any store until its creator inserts it.
    MeetingProject(const QString &title, SourceKind sourceKind);

    using StoredRecord::setValue;
    using StoredRecord::value;
    StoredValue value(Property property) const { return value(int(property)); }
    bool setValue(Property property, const StoredValue &value) { return setValue(int(property), value); }

    // Stored properties.
    QUuid id() const { return uuid(p(Property::id)); }
    void setId(const QUuid &id) { write(p(Property::id), id); }
    QString title() const { return text(p(Property::title)); }
    void setTitle(const QString &title) { write(p(Property::title), title); }
    Date createdAt() const { return date(p(Property::createdAt)); }
    void setCreatedAt(Date date) { write(p(Property::createdAt), date); }
    Date updatedAt() const { return date(p(Property::updatedAt)); }
    void setUpdatedAt(Date date) { write(p(Property::updatedAt), date); }
    QString sourceKindRaw() const { return text(p(Property::sourceKindRaw)); }
    void setSourceKindRaw(const QString &raw) { write(p(Property::sourceKindRaw), raw); }
    std::optional<QString> sourceFileName() const { return optionalText(p(Property::sourceFileName)); }
    void setSourceFileName(const std::optional<QString> &name) { write(p(Property::sourceFileName), name); }
    qint64 sourceFileSize() const { return integer(p(Property::sourceFileSize)); }
    void setSourceFileSize(qint64 size) { write(p(Property::sourceFileSize), size); }
    std::optional<QString> storedFileName() const { return optionalText(p(Property::storedFileName)); }
    void setStoredFileName(const std::optional<QString> &name) { write(p(Property::storedFileName), name); }
    QString statusRaw() const { return text(p(Property::statusRaw)); }
    void setStatusRaw(const QString &raw) { write(p(Property::statusRaw), raw); }
    double progress() const { return real(p(Property::progress)); }
    void setProgress(double progress) { write(p(Property::progress), progress); }
    std::optional<QString> statusMessage() const { return optionalText(p(Property::statusMessage)); }
    void setStatusMessage(const std::optional<QString> &text) { write(p(Property::statusMessage), text); }
    std::optional<QString> errorMessage() const { return optionalText(p(Property::errorMessage)); }
    void setErrorMessage(const std::optional<QString> &text) { write(p(Property::errorMessage), text); }
    QString summaryStyleRaw() const { return text(p(Property::summaryStyleRaw)); }
    void setSummaryStyleRaw(const QString &raw) { write(p(Property::summaryStyleRaw), raw); }
    QString outputLanguageRaw() const { return text(p(Property::outputLanguageRaw)); }
    void setOutputLanguageRaw(const QString &raw) { write(p(Property::outputLanguageRaw), raw); }
    QString speechLanguageRaw() const { return text(p(Property::speechLanguageRaw)); }
    void setSpeechLanguageRaw(const QString &raw) { write(p(Property::speechLanguageRaw), raw); }
    QString transcriptionEngineRaw() const { return text(p(Property::transcriptionEngineRaw)); }
    void setTranscriptionEngineRaw(const QString &raw) { write(p(Property::transcriptionEngineRaw), raw); }
    std::optional<QByteArray> transcriptData() const { return optionalBytes(p(Property::transcriptData)); }
    void setTranscriptData(const std::optional<QByteArray> &data) { write(p(Property::transcriptData), data); }
    std::optional<QByteArray> summaryData() const { return optionalBytes(p(Property::summaryData)); }
    void setSummaryData(const std::optional<QByteArray> &data) { write(p(Property::summaryData), data); }
    std::optional<QString> summaryModel() const { return optionalText(p(Property::summaryModel)); }
    void setSummaryModel(const std::optional<QString> &model) { write(p(Property::summaryModel), model); }
    std::optional<Date> summaryGeneratedAt() const { return optionalDate(p(Property::summaryGeneratedAt)); }
    void setSummaryGeneratedAt(std::optional<Date> date) { write(p(Property::summaryGeneratedAt), date); }
    double durationSeconds() const { return real(p(Property::durationSeconds)); }
    void setDurationSeconds(double seconds) { write(p(Property::durationSeconds), seconds); }
    std::optional<QString> cardSummary() const { return optionalText(p(Property::cardSummary)); }
    void setCardSummary(const std::optional<QString> &text) { write(p(Property::cardSummary), text); }
    bool isAutoTitle() const { return boolean(p(Property::isAutoTitle)); }
    void setIsAutoTitle(bool automatic) { write(p(Property::isAutoTitle), automatic); }
    QString searchText() const { return text(p(Property::searchText)); }
    // Whether there is a search text, without reading one the store has not read yet (it leaves only texts that
    // are not empty unread).
    bool hasSearchText() const { return isUnread(p(Property::searchText)) || !searchText().isEmpty(); }
    void setSearchText(const QString &text) { write(p(Property::searchText), text); }
    std::optional<QByteArray> recordingPartsData() const { return optionalBytes(p(Property::recordingPartsData)); }
    void setRecordingPartsData(const std::optional<QByteArray> &data) { write(p(Property::recordingPartsData), data); }
    std::optional<QByteArray> translationData() const { return optionalBytes(p(Property::translationData)); }
    void setTranslationData(const std::optional<QByteArray> &data) { write(p(Property::translationData), data); }
    bool translationEnabled() const { return boolean(p(Property::translationEnabled)); }
    void setTranslationEnabled(bool enabled) { write(p(Property::translationEnabled), enabled); }
    QString translationLanguageRaw() const { return text(p(Property::translationLanguageRaw)); }
    void setTranslationLanguageRaw(const QString &raw) { write(p(Property::translationLanguageRaw), raw); }
    std::optional<QByteArray> chatData() const { return optionalBytes(p(Property::chatData)); }
    void setChatData(const std::optional<QByteArray> &data) { write(p(Property::chatData), data); }
    std::optional<QUuid> categoryID() const { return optionalUuid(p(Property::categoryID)); }
    void setCategoryID(const std::optional<QUuid> &id) { write(p(Property::categoryID), id); }
    std::optional<QUuid> suggestedCategoryID() const { return optionalUuid(p(Property::suggestedCategoryID)); }
    void setSuggestedCategoryID(const std::optional<QUuid> &id) { write(p(Property::suggestedCategoryID), id); }
    std::optional<Date> deletedAt() const { return optionalDate(p(Property::deletedAt)); }
    void setDeletedAt(std::optional<Date> date) { write(p(Property::deletedAt), date); }
    std::optional<QString> summarySkipReason() const { return optionalText(p(Property::summarySkipReason)); }
    void setSummarySkipReason(const std::optional<QString> &reason) { write(p(Property::summarySkipReason), reason); }
    qint64 summaryInputTokens() const { return integer(p(Property::summaryInputTokens)); }
    void setSummaryInputTokens(qint64 tokens) { write(p(Property::summaryInputTokens), tokens); }
    qint64 summaryOutputTokens() const { return integer(p(Property::summaryOutputTokens)); }
    void setSummaryOutputTokens(qint64 tokens) { write(p(Property::summaryOutputTokens), tokens); }
    double summaryCostUSD() const { return real(p(Property::summaryCostUSD)); }
    void setSummaryCostUSD(double cost) { write(p(Property::summaryCostUSD), cost); }
    std::optional<QByteArray> summaryDocData() const { return optionalBytes(p(Property::summaryDocData)); }
    void setSummaryDocData(const std::optional<QByteArray> &data) { write(p(Property::summaryDocData), data); }
    std::optional<QByteArray> notesDocData() const { return optionalBytes(p(Property::notesDocData)); }
    void setNotesDocData(const std::optional<QByteArray> &data) { write(p(Property::notesDocData), data); }
    qint64 termsCount() const { return integer(p(Property::termsCount)); }
    void setTermsCount(qint64 count) { write(p(Property::termsCount), count); }
    qint64 askedCount() const { return integer(p(Property::askedCount)); }
    void setAskedCount(qint64 count) { write(p(Property::askedCount), count); }

    // Typed views over the raw texts; a text that is no case reads as the fall-back and stays stored as it is.
    ProjectStatus status() const;               // fall-back: imported
    SourceKind sourceKind() const;              // fall-back: text
    SummaryStyle summaryStyle() const;          // fall-back: standard
    void setSummaryStyle(SummaryStyle style);
    OutputLanguage outputLanguage() const;      // fall-back: chinese
    SpeechLanguage speechLanguage() const;      // fall-back: enUS
    void setSpeechLanguage(SpeechLanguage language);
    TranscriptionEngine transcriptionEngine() const; // cloud only for exactly "cloud"

    // Sets updatedAt to the current time.
    void touch();

    // Content blobs. Reading an absent or undecodable blob gives an empty list or nothing and leaves the bytes
    // stored; decoded values come from DecodeCache. A value that cannot be encoded leaves the record as it was
    // (and is logged): only an explicit empty value clears a blob.
    QList<TranscriptSegment> transcript() const;
    void setTranscript(const QList<TranscriptSegment> &segments);
    std::optional<MeetingSummary> summary() const;
    // Also sets termsCount (0 for no summary) and updatedAt.
    void setSummary(const std::optional<MeetingSummary> &summary);
    std::optional<SummaryDocument> summaryDocument() const;
    void setSummaryDocument(const std::optional<SummaryDocument> &document);
    std::optional<SummaryDocument> notesDocument() const;
    void setNotesDocument(const std::optional<SummaryDocument> &document);
    QList<TranslationSegment> translations() const;
    void setTranslations(const QList<TranslationSegment> &segments);
    QList<ChatConversation> conversations() const;
    // Also sets askedCount when the number of questions changed.
    void setConversations(const QList<ChatConversation> &conversations);
    // Decoded afresh on every read.
    QList<RecordingPart> recordingParts() const;
    void setRecordingParts(const QList<RecordingPart> &parts);

    // Derived values.
    // Rebuilds the lower-cased search text; writes it only when it differs.
    void refreshSearchText();
    // Whether the recording parts leave more than 3 seconds uncovered at the start, between parts or at the end.
    bool hasAudioGaps() const;
    qint64 termCount() const;
    qint64 questionCount() const;
    // Recomputes termsCount and askedCount; writes each only when it changes.
    void refreshCounts();
    bool needsCountBackfill() const { return termsCount() < 0 || askedCount() < 0; }
    QString displayTitle() const;
    // What displayTitle gives for a recording without a title, in the in-app language.
    static QString untitledTitle();
    std::optional<QString> cardText() const;
    bool hasNotes() const;
    // A stored blob counts, even an empty list; nothing is decoded.
    bool hasTranscript() const { return !isAbsent(p(Property::transcriptData)); }
    // The edited summary document, else one built from the summary with the given transcript (the record's own
    // when none is given) and the record's style; the built one is not stored. Nothing without either.
    std::optional<SummaryDocument>
    displayDocument(const std::optional<QList<TranscriptSegment>> &transcript = {}) const;

private:
    struct RowTag {};
    explicit MeetingProject(RowTag);
    static constexpr int p(Property property) { return int(property); }
    // Writes the encoded bytes of a blob; false, with the stored bytes left as they were, when encoding failed.
    bool storeEncoded(Property property, const std::optional<QByteArray> &encoded);
    // Nothing clears the blob.
    void storeDocument(Property property, const std::optional<SummaryDocument> &document);
};

} // namespace pelko
