#pragma once
// A recording as the sync engine carries it (item kind "recording", the project's UUID as item id): the project's
// shared fields and its content blobs, copied as stored bytes and never decoded here. A copy that stays on this
// device (the hand-over of an earlier library, a deleted recording kept with its held audio) also carries the
// fields that only make sense locally; they never travel and never count towards the fingerprint. The project's
// id and its two counts are not part of it: the receiver knows the id, and the counts are recomputed from the
// blobs. Read strictly: a missing required key, a member of the wrong type or a blob that is not Base64 spoils the
// whole payload, since applying half a recording would lose data.
#include "core/date.h"
#include "core/stored_json.h"
#include "sync/content_hashes.h"
#include "sync/sync_payload_coder.h"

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
        // Nothing when a required key is missing or a member is of the wrong type.
        static std::optional<LocalFields> fromJson(const QJsonObject &object);

        bool operator==(const LocalFields &) const = default;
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
    std::optional<QByteArray> summaryDoc;
    std::optional<QByteArray> notesDoc;
    std::optional<LocalFields> local;

    RecordingPayload() = default;
    // Every synced property of the project, and its device-local ones only with `includeLocal`.
    RecordingPayload(const MeetingProject &project, bool includeLocal);

    // The form the shared sync coder writes: keys are the field names; absent optionals and an absent `local` are
    // left out.
    JsonObject toJson() const;
    // A null member reads as absent. Unknown keys are ignored.
    static SyncDecoded<RecordingPayload> decode(const QByteArray &data);
    // The same, for callers that only need to know whether it read.
    static std::optional<RecordingPayload> fromJson(const QByteArray &data);

    // Every member, `v` and `local` included; doubles by value, blobs byte for byte.
    bool operator==(const RecordingPayload &) const = default;
};

// Writes the payload into the project through its setters: the synced fields in field order, the three content
// blobs with a recount of the derived counts only when the summary or chat bytes change (or a count is still
// unknown), the two documents, the local fields only when the payload has them, and `updatedAt` last so that the
// project ends with the payload's modification time. Raw values are stored as received; `v` and the id are never
// written.
void apply(MeetingProject &project, const RecordingPayload &payload);

// Whether the push may upload the recording now: completed and failed ones always, analyzing ones once they have
// a transcript, anything still recording, importing or transcribing (and an unknown status) never.
bool isReadyToSync(const MeetingProject &project);

} // namespace pelko
