/*
 * Turns a payload into the JSON object the sync carries and reads it back from bytes. Writing goes
 * field by field, with small helpers that leave out absent optionals. Reading goes through a
 * StrictReader, which lets decode fetch the members in one straight run without a check after
 * each: the first failure is remembered and the result is thrown away at the end. The nested
 * `local` object has a reader of its own, whose error is passed up to the outer one. Keys are
 * spelled out on both sides and must match.
 */
#include "sync/recording_payload.h"

#include "model/output_language.h"
#include "model/project_status.h"
#include "model/source_kind.h"
#include "model/speech_language.h"
#include "model/summary_style.h"
#include "model/transcription_engine.h"
#include "model/translation_language.h"

using namespace Qt::StringLiterals;

namespace pelko {

namespace recording_payload_json_detail {

// Reads the members of one object strictly: the first member that fails is the error of the whole object, and the
// reads after it only fill in defaults.
class StrictReader
{
public:
    explicit StrictReader(QJsonObject object) : m_in(std::move(object)) {}

    // To be asked after the last read and before the values are used: once it is set, at least one
    // of the values returned is only a default.
    const std::optional<SyncPayloadError> &error() const { return m_error; }

    QString text(const QString &key) { return take(m_in.text(key)); }
    bool boolean(const QString &key) { return take(m_in.boolean(key)); }
    qint64 integer(const QString &key) { return take(m_in.integer(key)); }
    double number(const QString &key) { return take(m_in.number(key)); }
    Date date(const QString &key) { return take(m_in.date(key)); }
    // The optional readers tell a missing member from a bad one: missing gives an empty optional
    // and no error, while a member that is there but does not read as its type fails the object.
    std::optional<QString> optionalText(const QString &key) { return take(m_in.ifPresent(key, &SyncPayloadDecoder::text)); }
    std::optional<Date> optionalDate(const QString &key) { return take(m_in.ifPresent(key, &SyncPayloadDecoder::date)); }
    std::optional<QUuid> optionalUuid(const QString &key) { return take(m_in.ifPresent(key, &SyncPayloadDecoder::uuid)); }
    std::optional<QByteArray> optionalBytes(const QString &key)
    {
        return take(m_in.ifPresent(key, &SyncPayloadDecoder::bytes));
    }
    std::optional<QJsonObject> optionalObject(const QString &key)
    {
        return take(m_in.ifPresent(key, &SyncPayloadDecoder::object));
    }
    // An error found by the caller inside a member.
    void fail(const SyncPayloadError &error)
    {
        // Later errors are dropped. If both `title` and `createdAt` are bad, the error reported is
        // the one for `title`, because decode reads it first.
        if (!m_error)
            m_error = error;
    }

private:
    // Every read passes through here. For the optional readers T is itself an optional, so a
    // failed read gives back an empty one; a failed number gives zero and a failed boolean false.
    template<typename T>
    T take(SyncDecoded<T> decoded)
    {
        if (decoded)
            return std::move(*decoded);
        fail(decoded.error());
        return T();
    }

    SyncPayloadDecoder m_in;
    std::optional<SyncPayloadError> m_error;
};

void insertText(JsonObject &object, const QString &key, const std::optional<QString> &text)
{
    object.insertIf(key, text);
}

void insertDate(JsonObject &object, const QString &key, const std::optional<Date> &date)
{
    if (date)
        object.insert(key, syncPayloadDateValue(*date));
}

// Tests for presence, not length: a blob that is there but holds zero bytes still gets its key and
// is not turned into an absent one.
void insertBytes(JsonObject &object, const QString &key, const std::optional<QByteArray> &bytes)
{
    if (bytes)
        object.insert(key, syncPayloadBytesText(*bytes));
}

void insertUuid(JsonObject &object, const QString &key, const std::optional<QUuid> &id)
{
    if (id)
        object.insert(key, uuidText(*id));
}

// Returns the error itself, which decode needs to pass on; LocalFields::fromJson wraps this for
// callers that only want the value.
SyncDecoded<RecordingPayload::LocalFields> decodeLocal(const QJsonObject &object)
{
    StrictReader read(object);
    RecordingPayload::LocalFields local;
    local.storedFileName = read.optionalText(u"storedFileName"_s);
    local.sourceFileSize = read.integer(u"sourceFileSize"_s);
    local.recordingParts = read.optionalBytes(u"recordingParts"_s);
    local.progress = read.number(u"progress"_s);
    local.summaryModel = read.optionalText(u"summaryModel"_s);
    local.summaryInputTokens = read.integer(u"summaryInputTokens"_s);
    local.summaryOutputTokens = read.integer(u"summaryOutputTokens"_s);
    local.summaryCostUSD = read.number(u"summaryCostUSD"_s);
    if (read.error())
        return std::unexpected(*read.error());
    return local;
}

} // namespace recording_payload_json_detail

// The numbers are written even at their defaults, a cost of -1.0 included, because decodeLocal
// requires those keys. Only the three optionals may be missing.
JsonObject RecordingPayload::LocalFields::toJson() const
{
    namespace detail = recording_payload_json_detail;
    JsonObject object;
    detail::insertText(object, u"storedFileName"_s, storedFileName);
    object.insert(u"sourceFileSize"_s, sourceFileSize);
    detail::insertBytes(object, u"recordingParts"_s, recordingParts);
    object.insert(u"progress"_s, progress);
    detail::insertText(object, u"summaryModel"_s, summaryModel);
    object.insert(u"summaryInputTokens"_s, summaryInputTokens);
    object.insert(u"summaryOutputTokens"_s, summaryOutputTokens);
    object.insert(u"summaryCostUSD"_s, summaryCostUSD);
    return object;
}

std::optional<RecordingPayload::LocalFields> RecordingPayload::LocalFields::fromJson(const QJsonObject &object)
{
    return valueOrAbsent(recording_payload_json_detail::decodeLocal(object));
}

// Members that are not optional are written whatever their value, since decode treats a missing
// one as an error.
JsonObject RecordingPayload::toJson() const
{
    namespace detail = recording_payload_json_detail;
    JsonObject object;
    object.insert(u"v"_s, v);
    object.insert(u"title"_s, title);
    object.insert(u"createdAt"_s, syncPayloadDateValue(createdAt));
    object.insert(u"updatedAt"_s, syncPayloadDateValue(updatedAt));
    object.insert(u"sourceKindRaw"_s, sourceKindRaw);
    detail::insertText(object, u"sourceFileName"_s, sourceFileName);
    object.insert(u"statusRaw"_s, statusRaw);
    detail::insertText(object, u"statusMessage"_s, statusMessage);
    detail::insertText(object, u"errorMessage"_s, errorMessage);
    object.insert(u"summaryStyleRaw"_s, summaryStyleRaw);
    object.insert(u"outputLanguageRaw"_s, outputLanguageRaw);
    object.insert(u"speechLanguageRaw"_s, speechLanguageRaw);
    object.insert(u"transcriptionEngineRaw"_s, transcriptionEngineRaw);
    detail::insertDate(object, u"summaryGeneratedAt"_s, summaryGeneratedAt);
    object.insert(u"durationSeconds"_s, durationSeconds);
    detail::insertText(object, u"cardSummary"_s, cardSummary);
    object.insert(u"isAutoTitle"_s, isAutoTitle);
    object.insert(u"searchText"_s, searchText);
    object.insert(u"translationEnabled"_s, translationEnabled);
    object.insert(u"translationLanguageRaw"_s, translationLanguageRaw);
    detail::insertUuid(object, u"categoryID"_s, categoryID);
    detail::insertUuid(object, u"suggestedCategoryID"_s, suggestedCategoryID);
    detail::insertDate(object, u"deletedAt"_s, deletedAt);
    detail::insertText(object, u"summarySkipReason"_s, summarySkipReason);
    detail::insertBytes(object, u"transcript"_s, transcript);
    detail::insertBytes(object, u"summary"_s, summary);
    detail::insertBytes(object, u"translation"_s, translation);
    detail::insertBytes(object, u"chat"_s, chat);
    detail::insertBytes(object, u"summaryDoc"_s, summaryDoc);
    detail::insertBytes(object, u"notesDoc"_s, notesDoc);
    // Written whenever the payload has it; nothing here strips it. A payload meant to travel has
    // to be built with `includeLocal` false.
    if (local)
        object.insert(u"local"_s, local->toJson());
    return object;
}

SyncDecoded<RecordingPayload> RecordingPayload::decode(const QByteArray &data)
{
    namespace detail = recording_payload_json_detail;
    SyncDecoded<QJsonObject> object = decodeSyncPayloadDecoder(data);
    // Bytes that do not yield an object end here, before there is a reader to hold the error.
    if (!object)
        return std::unexpected(object.error());
    detail::StrictReader read(std::move(*object));
    RecordingPayload payload;
    // Stored as read: the number is not compared with the 1 that new payloads carry.
    payload.v = read.integer(u"v"_s);
    payload.title = read.text(u"title"_s);
    payload.createdAt = read.date(u"createdAt"_s);
    payload.updatedAt = read.date(u"updatedAt"_s);
    // The raw texts of known cases are the shared ones: a page of many recordings holds each once.
    payload.sourceKindRaw = SourceKind::sharedRaw(read.text(u"sourceKindRaw"_s));
    payload.sourceFileName = read.optionalText(u"sourceFileName"_s);
    // After a failed read this is given an empty text. What comes back then does not matter, as
    // the payload is dropped below.
    payload.statusRaw = ProjectStatus::sharedRaw(read.text(u"statusRaw"_s));
    payload.statusMessage = read.optionalText(u"statusMessage"_s);
    payload.errorMessage = read.optionalText(u"errorMessage"_s);
    payload.summaryStyleRaw = SummaryStyle::sharedRaw(read.text(u"summaryStyleRaw"_s));
    payload.outputLanguageRaw = OutputLanguage::sharedRaw(read.text(u"outputLanguageRaw"_s));
    payload.speechLanguageRaw = SpeechLanguage::sharedRaw(read.text(u"speechLanguageRaw"_s));
    payload.transcriptionEngineRaw = TranscriptionEngine::sharedRaw(read.text(u"transcriptionEngineRaw"_s));
    payload.summaryGeneratedAt = read.optionalDate(u"summaryGeneratedAt"_s);
    payload.durationSeconds = read.number(u"durationSeconds"_s);
    payload.cardSummary = read.optionalText(u"cardSummary"_s);
    payload.isAutoTitle = read.boolean(u"isAutoTitle"_s);
    payload.searchText = read.text(u"searchText"_s);
    payload.translationEnabled = read.boolean(u"translationEnabled"_s);
    payload.translationLanguageRaw = TranslationLanguage::sharedRaw(read.text(u"translationLanguageRaw"_s));
    payload.categoryID = read.optionalUuid(u"categoryID"_s);
    payload.suggestedCategoryID = read.optionalUuid(u"suggestedCategoryID"_s);
    payload.deletedAt = read.optionalDate(u"deletedAt"_s);
    payload.summarySkipReason = read.optionalText(u"summarySkipReason"_s);
    payload.transcript = read.optionalBytes(u"transcript"_s);
    payload.summary = read.optionalBytes(u"summary"_s);
    payload.translation = read.optionalBytes(u"translation"_s);
    payload.chat = read.optionalBytes(u"chat"_s);
    payload.summaryDoc = read.optionalBytes(u"summaryDoc"_s);
    payload.notesDoc = read.optionalBytes(u"notesDoc"_s);
    // A missing `local` is normal and leaves the field empty. One that is there but bad fails the
    // whole payload instead of being left out, and its error is the one reported only if no member
    // before it failed.
    if (const std::optional<QJsonObject> local = read.optionalObject(u"local"_s)) {
        SyncDecoded<LocalFields> fields = detail::decodeLocal(*local);
        if (fields)
            payload.local = std::move(*fields);
        else
            read.fail(fields.error());
    }
    // This makes the read all or nothing. With a good title and a `chat` that is not Base64,
    // `payload.chat` is left empty and the reads after it still run, but the caller gets the error
    // and no payload.
    if (read.error())
        return std::unexpected(*read.error());
    return payload;
}

std::optional<RecordingPayload> RecordingPayload::fromJson(const QByteArray &data)
{
    // Drops the reason for a failure; a caller that has to report or tell apart errors needs
    // decode instead.
    return valueOrAbsent(decode(data));
}

} // namespace pelko
