/*
 * Turns each synced type into its JSON form and hands that to contentHash, where the fingerprint
 * itself is made; an empty result from there is passed on as it is. Two cases do more: a recording
 * first loses its `local` part, and optional bytes become either a text or a JSON null.
 */
#include "sync/content_hashes.h"

#include "events/event_records.h"
#include "model/appearance_preference.h"
#include "model/document/summary_document.h"
#include "review/review_progress.h"
#include "review/review_set.h"
#include "sync/category_payload.h"
#include "sync/event_mark_payload.h"
#include "sync/recording_payload.h"
#include "sync/sync_payload_coder.h"
#include "timetable/timetable.h"

#include <QJsonObject>

namespace pelko {

std::optional<QString> contentHashOfCategory(const CategoryPayload &payload)
{
    return contentHash(payload.toJson());
}

std::optional<QString> contentHashOfEventMark(const EventMarkPayload &payload)
{
    return contentHash(payload.toJson());
}

std::optional<QString> contentHashOfRecording(const RecordingPayload &payload)
{
    if (!payload.local)
        return contentHash(payload.toJson());
    // The caller's payload is const, so `local` is dropped from a copy. Left in, a change to a
    // device-local field would alter the fingerprint of a recording whose shared content stayed
    // the same.
    RecordingPayload shared = payload; // the blobs are shared, not copied
    shared.local.reset();
    return contentHash(shared.toJson());
}

std::optional<QString> contentHashOfData(const std::optional<QByteArray> &data)
{
    if (!data) {
        // Most recordings come without notes: the fingerprint of none, made once.
        static const std::optional<QString> none = contentHash(JsonValue());
        // An empty `none` is not returned from here: absent data then goes on to the last line,
        // which encodes a JSON null once more.
        if (none)
            return none;
    }
    return contentHash(data ? JsonValue(syncPayloadBytesText(*data)) : JsonValue());
}

std::optional<QString> contentHashOfTimetable(const Timetable &timetable)
{
    return contentHash(timetable.toJson(syncPayloadDateCoding()));
}

std::optional<QString> contentHashOfManualEvent(const ManualEvent &event)
{
    return contentHash(event.toJson(syncPayloadDateCoding()));
}

std::optional<QString> contentHashOfReviewSet(const ReviewSet &set)
{
    return contentHash(JsonValue::fromQJson(set.toJson()));
}

std::optional<QString> contentHashOfReviewProgress(const ReviewProgress &progress)
{
    return contentHash(JsonValue::fromQJson(progress.toJson()));
}

std::optional<QString> contentHashOfAppearance(const AppearancePreference &preference)
{
    return contentHash(preference.toJson());
}

std::optional<QString> contentHashOfSummaryDocument(const SummaryDocument &document)
{
    return contentHash(document.toJson());
}

} // namespace pelko
