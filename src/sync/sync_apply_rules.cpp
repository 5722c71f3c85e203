// The rules item application decides by: whether a local change outranks the server's copy, whether a recording or
// a review progress changed since it was last agreed, whether a recording is busy on this device, and the small
// readers and constructors the apply steps use. None of them throws: a decoding failure is an absent value, and a
// missing time keeps the local copy, so a server copy never overwrites a local change on the strength of an
// unknown time.
#include "model/color_theme.h"
#include "model/course_category.h"
#include "model/meeting_project.h"
#include "model/project_status.h"
#include "model/source_kind.h"
#include "review/review_progress.h"
#include "sync/category_payload.h"
#include "sync/content_hashes.h"
#include "sync/pending_delete.h"
#include "sync/sync_engine.h"
#include "sync/sync_payload_coder.h"

#include <memory>

using namespace Qt::StringLiterals;

namespace pelko {

// A tie goes to the local copy: with both times at 10:00:05 this returns true, and only a server
// time of 10:00:06 or later returns false. The false answer also has a side effect, so call this
// only when the server copy is really about to be applied.
bool SyncEngine::localWins(const QString &key, const SyncAPI::Item &item)
{
    const std::optional<Date> local = modifiedAt(key);
    if (!local || !item.modifiedAt || *local >= *item.modifiedAt)
        return true;
    // The noted change has lost, so its time is dropped; left behind, it would still count as a
    // local change time for this key.
    m_changeTimes.remove(key);
    return false;
}

// Same rule as localWins, ties included, but the local side comes from localRecordingTime, which
// always has a time to offer. Only the server's time can be missing here.
bool SyncEngine::localRecordingWins(const MeetingProject &project, const QString &key, const SyncAPI::Item &item)
{
    if (!item.modifiedAt)
        return true;
    if (localRecordingTime(project, key) >= *item.modifiedAt)
        return true;
    m_changeTimes.remove(key);
    return false;
}

// Takes the first time it finds: the noted change time of the key, then the time of the last save
// seen for this project, then the project's own updatedAt. The result goes through
// SyncAPI::serverTime before it is compared with a server time.
Date SyncEngine::localRecordingTime(const MeetingProject &project, const QString &key) const
{
    std::optional<Date> local = changeTime(key);
    if (!local) {
        const auto saved = m_modelTimes.constFind(RecordIdentity{RecordIdentity::Kind::project, project.id()});
        local = saved != m_modelTimes.cend() ? *saved : project.updatedAt();
    }
    return SyncAPI::serverTime(*local);
}

// Without an agreed hash there is nothing to compare with, and the recording counts as unchanged.
// A recording whose hash can't be computed counts as changed, since an absent hash never equals
// the agreed one.
bool SyncEngine::recordingChangedSinceSync(const MeetingProject &project, const SyncStateFile &state,
                                           const QString &key)
{
    const auto agreed = state.hashes.constFind(key);
    if (agreed == state.hashes.cend())
        return false;
    return contentHashOfRecording(RecordingPayload(project, false)) != std::optional(*agreed);
}

// Unlike recordingChangedSinceSync, a missing stored fingerprint counts as a change here, and so
// does a fingerprint that can't be computed.
bool SyncEngine::reviewProgressChanged(const ReviewProgress &progress, const std::optional<QString> &stored)
{
    const std::optional<QString> fingerprint = contentHashOfReviewProgress(progress);
    return !fingerprint || fingerprint != stored;
}

// Either service may be left unset; an unset one counts as not busy.
bool SyncEngine::isBusyHere(const MeetingProject &project) const
{
    return (m_services.isProcessingHere && m_services.isProcessingHere(project))
           || (m_services.isRecordingHere && m_services.isRecordingHere(project));
}

std::optional<RecordingPayload> SyncEngine::decodeRecordingPayload(const std::optional<QByteArray> &data)
{
    return data ? RecordingPayload::fromJson(*data) : std::nullopt;
}

std::optional<AppearancePreference> SyncEngine::decodeAppearance(const std::optional<QByteArray> &data)
{
    if (!data)
        return std::nullopt;
    const SyncDecoded<QJsonObject> object = decodeSyncPayloadDecoder(*data);
    if (!object)
        return std::nullopt;
    const SyncPayloadDecoder decoder(*object);
    const SyncDecoded<qint64> v = decoder.integer(u"v"_s);
    // An absent theme is accepted, but one that is present and fails to decode rejects the whole
    // preference, as does a missing or unreadable v.
    const SyncDecoded<std::optional<QString>> theme = decoder.ifPresent(u"theme"_s, &SyncPayloadDecoder::text);
    if (!v || !theme)
        return std::nullopt;
    // A preference without a theme reads with an empty one, which no catalogue theme has.
    return AppearancePreference{*v, theme->value_or(QString())};
}

// Gives the id back only on an exact match with a theme in the catalogue, so the empty id that
// decodeAppearance can produce ends up absent here.
std::optional<QString> SyncEngine::knownThemeID(const QString &id)
{
    for (const ColorTheme &theme : ColorTheme::all()) {
        if (theme.id == id)
            return id;
    }
    return std::nullopt;
}

// Sets only the title, the source kind and the id; the other payload fields are left to the
// caller. The store takes ownership, and the returned pointer is for use, not for deletion.
MeetingProject *SyncEngine::insertProject(const RecordingPayload &payload, const QUuid &id, LibraryStore &context)
{
    // An unknown source kind becomes text instead of stopping the insert.
    const SourceKind kind = SourceKind::fromRaw(payload.sourceKindRaw).value_or(SourceKind(SourceKind::text));
    auto project = std::make_unique<MeetingProject>(payload.title, kind);
    project->setId(id);
    return context.insert(std::move(project));
}

CourseCategory *SyncEngine::insertCategory(const CategoryPayload &payload, const QUuid &id, LibraryStore &context)
{
    auto category = std::make_unique<CourseCategory>(payload.name, payload.sortIndex);
    category->setId(id);
    return context.insert(std::move(category));
}

RecordQuery SyncEngine::categoryByID(const QUuid &id)
{
    return RecordQuery{RecordFilter::where(CourseCategory::Property::id, RecordFilter::Op::equal, id), {}};
}

RecordQuery SyncEngine::projectsInCategory(const QUuid &id)
{
    return RecordQuery{RecordFilter::where(MeetingProject::Property::categoryID, RecordFilter::Op::equal, id), {}};
}

// Analyzing counts as settled along with completed and failed. A raw status that ProjectStatus
// doesn't know is not settled.
bool SyncEngine::isSettledStatus(const QString &statusRaw)
{
    const std::optional<ProjectStatus> status = ProjectStatus::fromRaw(statusRaw);
    return status
           && (*status == ProjectStatus::analyzing || *status == ProjectStatus::completed
               || *status == ProjectStatus::failed);
}

std::optional<HandoffPending::Snap> SyncEngine::handoffSnap(const MeetingProject &project)
{
    return HandoffPending::snap(project.id());
}

void SyncEngine::applyBinState(MeetingProject &project, const std::optional<RecordingPayload> &payload,
                               const SyncAPI::Item &item, const QString &key, SyncStateFile &state)
{
    // Without a decoded payload neither the project nor the remembered bin state changes.
    if (!payload)
        return;
    const auto trashed = state.trashed.constFind(key);
    // Absent means no bin state was ever recorded for this key, which is different from a recorded
    // false. It has to be read before the insert below overwrites the entry.
    const std::optional<bool> lastBinState =
        trashed != state.trashed.cend() ? std::optional(*trashed) : std::nullopt;
    const std::optional<Date> merged =
        PendingDelete::mergedDeletedAt(lastBinState, project.deletedAt(), payload->deletedAt,
                                       PendingDelete::restoredAt(project.id()), item.modifiedAt);
    // Remembers what the server's copy said, not the merged result. If the entry was false and the
    // payload carries a deletion time, the merge sees false and the next call sees true.
    state.trashed.insert(key, payload->deletedAt.has_value());
    if (merged != project.deletedAt())
        project.setDeletedAt(merged);
}

} // namespace pelko
