#pragma once
// A recording as the sync engine carries it: the project's shared fields and its content blobs, and, for a copy
// that stays on this device (the hand-over of an earlier library), the fields that only make sense locally.
// The project's id and its two counts are not part of it: the receiver knows the id, and the counts are
// recomputed from the blobs.
#include "core/date.h"
#include "core/stored_json.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QUuid>
#include <optional>

namespace pelko {

class MeetingProject;

struct RecordingPayload {
    struct LocalFields {
        std::optional<QString> storedFileName;
        qint64 sourceFileSize = 0;
        // The parts blob as stored.
        std::optional<QByteArray> recordingParts;
        double progress = 0.0;
        std::optional<QString> summaryModel;
        qint64 summaryInputTokens = 0;
        qint64 summaryOutputTokens = 0;
        double summaryCostUSD = -1.0;

        JsonObject toJson() const;
        // Nothing when a required key is missing or of the wrong type.
        static std::optional<LocalFields> fromJson(const QJsonObject &object);
    };

    qint64 v = 1;
    QString title;
    Date createdAt;
    Date updatedAt;
    QString sourceKindRaw;
    std::optional<QString> sourceFileName;
    QString statusRaw;
    std::optional<QString> statusMessage;
    std::optional<QString> errorMessage;
    QString summaryStyleRaw;
    QString outputLanguageRaw;
    QString speechLanguageRaw;
    QString transcriptionEngineRaw;
    std::optional<Date> summaryGeneratedAt;
    double durationSeconds = 0.0;
    std::optional<QString> cardSummary;
    bool isAutoTitle = false;
    QString searchText;
    bool translationEnabled = false;
    QString translationLanguageRaw;
    std::optional<QUuid> categoryID;
    std::optional<QUuid> suggestedCategoryID;
    std::optional<Date> deletedAt;
    std::optional<QString> summarySkipReason;
    // The content blobs as stored.
    std::optional<QByteArray> transcript;
    std::optional<QByteArray> summary;
    std::optional<QByteArray> translation;
    std::optional<QByteArray> chat;
    std::optional<QByteArray> summaryDocument;
    std::optional<QByteArray> notesDocument;
    std::optional<LocalFields> local;

    RecordingPayload() = default;
    RecordingPayload(const MeetingProject &project, bool includeLocalFields);

    // The form the shared sync coder writes (keys are the field names, "summaryDoc" and "notesDoc" for the two
    // documents); absent optionals and an absent `local` are left out.
    JsonObject toJson() const;
    // Nothing when the data is no JSON object, a required key is missing or of the wrong type, an optional one is of
    // the wrong type, or a bytes field is not Base64. A null reads as absent.
    static std::optional<RecordingPayload> fromJson(const QByteArray &data);
};

// The content fingerprint of a recording: SHA-256 hex of the payload without its device-local fields; nothing when
// it cannot be encoded.
std::optional<QString> contentHashOfRecording(const RecordingPayload &payload);

// Writes every field of the payload into the project through its setters, the local ones only when present.
void apply(MeetingProject &project, const RecordingPayload &payload);

} // namespace pelko
