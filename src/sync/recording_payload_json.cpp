#include "sync/recording_payload.h"
#include "sync/sync_payload_coder.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>

using namespace Qt::StringLiterals;

namespace pelko {

namespace recording_payload_json_detail {

JsonValue bytesValue(const QByteArray &bytes)
{
    return JsonValue(QString::fromLatin1(bytes.toBase64()));
}

void insertText(JsonObject &object, const QString &key, const std::optional<QString> &text)
{
    if (text)
        object.insert(key, *text);
}

void insertBytes(JsonObject &object, const QString &key, const std::optional<QByteArray> &bytes)
{
    if (bytes)
        object.insert(key, bytesValue(*bytes));
}

// Reads one object strictly: a required key that is missing or of another type, or an optional key of another type,
// spoils the whole read (`ok` goes false and stays false).
class Reader
{
public:
    explicit Reader(const QJsonObject &object) : m_object(object) {}
    bool ok() const { return m_ok; }

    QString text(const QString &key) { return required(key, &QJsonValue::isString).toString(); }
    std::optional<QString> optionalText(const QString &key)
    {
        const QJsonValue value = optional(key, &QJsonValue::isString);
        return value.isString() ? std::optional(value.toString()) : std::nullopt;
    }
    bool boolean(const QString &key) { return required(key, &QJsonValue::isBool).toBool(); }
    double number(const QString &key) { return required(key, &QJsonValue::isDouble).toDouble(); }
    qint64 integer(const QString &key)
    {
        const double value = number(key);
        if (value != std::trunc(value))
            m_ok = false;
        return qint64(value);
    }
    Date date(const QString &key) { return readDate(required(key, &QJsonValue::isString)).value_or(Date()); }
    std::optional<Date> optionalDate(const QString &key)
    {
        const QJsonValue value = optional(key, &QJsonValue::isString);
        return value.isString() ? readDate(value) : std::nullopt;
    }
    std::optional<QUuid> optionalUuid(const QString &key)
    {
        const std::optional<QString> value = optionalText(key);
        if (!value)
            return std::nullopt;
        const std::optional<QUuid> id = parseUuid(*value);
        if (!id)
            m_ok = false;
        return id;
    }
    std::optional<QByteArray> optionalBytes(const QString &key)
    {
        const std::optional<QString> value = optionalText(key);
        if (!value)
            return std::nullopt;
        auto decoded = QByteArray::fromBase64Encoding(value->toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded) {
            m_ok = false;
            return std::nullopt;
        }
        return *decoded;
    }
    std::optional<QJsonObject> optionalObject(const QString &key)
    {
        const QJsonValue value = optional(key, &QJsonValue::isObject);
        return value.isObject() ? std::optional(value.toObject()) : std::nullopt;
    }

private:
    QJsonValue required(const QString &key, bool (QJsonValue::*is)() const)
    {
        const QJsonValue value = m_object.value(key);
        if (!(value.*is)())
            m_ok = false;
        return value;
    }
    QJsonValue optional(const QString &key, bool (QJsonValue::*is)() const)
    {
        const QJsonValue value = m_object.value(key);
        if (value.isUndefined() || value.isNull())
            return {};
        if (!(value.*is)())
            m_ok = false;
        return value;
    }
    std::optional<Date> readDate(const QJsonValue &value)
    {
        const std::optional<Date> date = readSyncPayloadDate(value);
        if (!date && value.isString())
            m_ok = false;
        return date;
    }

    QJsonObject m_object;
    bool m_ok = true;
};

} // namespace recording_payload_json_detail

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
    recording_payload_json_detail::Reader read(object);
    LocalFields local;
    local.storedFileName = read.optionalText(u"storedFileName"_s);
    local.sourceFileSize = read.integer(u"sourceFileSize"_s);
    local.recordingParts = read.optionalBytes(u"recordingParts"_s);
    local.progress = read.number(u"progress"_s);
    local.summaryModel = read.optionalText(u"summaryModel"_s);
    local.summaryInputTokens = read.integer(u"summaryInputTokens"_s);
    local.summaryOutputTokens = read.integer(u"summaryOutputTokens"_s);
    local.summaryCostUSD = read.number(u"summaryCostUSD"_s);
    if (!read.ok())
        return std::nullopt;
    return local;
}

JsonObject RecordingPayload::toJson() const
{
    namespace detail = recording_payload_json_detail;
    JsonObject object;
    object.insert(u"v"_s, v);
    object.insert(u"title"_s, title);
    object.insert(u"createdAt"_s, syncPayloadDateText(createdAt));
    object.insert(u"updatedAt"_s, syncPayloadDateText(updatedAt));
    object.insert(u"sourceKindRaw"_s, sourceKindRaw);
    detail::insertText(object, u"sourceFileName"_s, sourceFileName);
    object.insert(u"statusRaw"_s, statusRaw);
    detail::insertText(object, u"statusMessage"_s, statusMessage);
    detail::insertText(object, u"errorMessage"_s, errorMessage);
    object.insert(u"summaryStyleRaw"_s, summaryStyleRaw);
    object.insert(u"outputLanguageRaw"_s, outputLanguageRaw);
    object.insert(u"speechLanguageRaw"_s, speechLanguageRaw);
    object.insert(u"transcriptionEngineRaw"_s, transcriptionEngineRaw);
    if (summaryGeneratedAt)
        object.insert(u"summaryGeneratedAt"_s, syncPayloadDateText(*summaryGeneratedAt));
    object.insert(u"durationSeconds"_s, durationSeconds);
    detail::insertText(object, u"cardSummary"_s, cardSummary);
    object.insert(u"isAutoTitle"_s, isAutoTitle);
    object.insert(u"searchText"_s, searchText);
    object.insert(u"translationEnabled"_s, translationEnabled);
    object.insert(u"translationLanguageRaw"_s, translationLanguageRaw);
    if (categoryID)
        object.insert(u"categoryID"_s, uuidText(*categoryID));
    if (suggestedCategoryID)
        object.insert(u"suggestedCategoryID"_s, uuidText(*suggestedCategoryID));
    if (deletedAt)
        object.insert(u"deletedAt"_s, syncPayloadDateText(*deletedAt));
    detail::insertText(object, u"summarySkipReason"_s, summarySkipReason);
    detail::insertBytes(object, u"transcript"_s, transcript);
    detail::insertBytes(object, u"summary"_s, summary);
    detail::insertBytes(object, u"translation"_s, translation);
    detail::insertBytes(object, u"chat"_s, chat);
    detail::insertBytes(object, u"summaryDoc"_s, summaryDocument);
    detail::insertBytes(object, u"notesDoc"_s, notesDocument);
    if (local)
        object.insert(u"local"_s, local->toJson());
    return object;
}

std::optional<RecordingPayload> RecordingPayload::fromJson(const QByteArray &data)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(data, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    recording_payload_json_detail::Reader read(document.object());
    RecordingPayload payload;
    payload.v = read.integer(u"v"_s);
    payload.title = read.text(u"title"_s);
    payload.createdAt = read.date(u"createdAt"_s);
    payload.updatedAt = read.date(u"updatedAt"_s);
    payload.sourceKindRaw = read.text(u"sourceKindRaw"_s);
    payload.sourceFileName = read.optionalText(u"sourceFileName"_s);
    payload.statusRaw = read.text(u"statusRaw"_s);
    payload.statusMessage = read.optionalText(u"statusMessage"_s);
    payload.errorMessage = read.optionalText(u"errorMessage"_s);
    payload.summaryStyleRaw = read.text(u"summaryStyleRaw"_s);
    payload.outputLanguageRaw = read.text(u"outputLanguageRaw"_s);
    payload.speechLanguageRaw = read.text(u"speechLanguageRaw"_s);
    payload.transcriptionEngineRaw = read.text(u"transcriptionEngineRaw"_s);
    payload.summaryGeneratedAt = read.optionalDate(u"summaryGeneratedAt"_s);
    payload.durationSeconds = read.number(u"durationSeconds"_s);
    payload.cardSummary = read.optionalText(u"cardSummary"_s);
    payload.isAutoTitle = read.boolean(u"isAutoTitle"_s);
    payload.searchText = read.text(u"searchText"_s);
    payload.translationEnabled = read.boolean(u"translationEnabled"_s);
    payload.translationLanguageRaw = read.text(u"translationLanguageRaw"_s);
    payload.categoryID = read.optionalUuid(u"categoryID"_s);
    payload.suggestedCategoryID = read.optionalUuid(u"suggestedCategoryID"_s);
    payload.deletedAt = read.optionalDate(u"deletedAt"_s);
    payload.summarySkipReason = read.optionalText(u"summarySkipReason"_s);
    payload.transcript = read.optionalBytes(u"transcript"_s);
    payload.summary = read.optionalBytes(u"summary"_s);
    payload.translation = read.optionalBytes(u"translation"_s);
    payload.chat = read.optionalBytes(u"chat"_s);
    payload.summaryDocument = read.optionalBytes(u"summaryDoc"_s);
    payload.notesDocument = read.optionalBytes(u"notesDoc"_s);
    if (const std::optional<QJsonObject> localObject = read.optionalObject(u"local"_s)) {
        payload.local = LocalFields::fromJson(*localObject);
        if (!payload.local)
            return std::nullopt;
    }
    if (!read.ok())
        return std::nullopt;
    return payload;
}

std::optional<QString> contentHashOfRecording(const RecordingPayload &payload)
{
    RecordingPayload shared = payload;
    shared.local.reset(); // device-local fields never make a recording count as changed
    return contentHash(JsonValue(shared.toJson()));
}

} // namespace pelko
