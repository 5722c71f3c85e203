// The upload side of the audio backup: what of a project is uploaded, the kick, the cycle and one part's upload.
#include "integrations/cloudaudio/audio_cloud_sync.h"

#include "core/settings.h"
#include "core/stored_json.h"
#include "core/text_safety.h"
#include "library/file_store.h"
#include "library/library_store.h"
#include "library/record_query.h"
#include "model/meeting_project.h"

#include <QFile>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace pelko {

namespace audio_cloud_upload_detail {

// Deletes the compressed copy whichever way the upload ends.
struct RemovedAtEnd {
    QString path;
    // Removing a file that was never made just fails quietly. A copy of this object would delete
    // the file at its own end, so keep it in one place.
    ~RemovedAtEnd() { QFile::remove(path); }
};

} // namespace audio_cloud_upload_detail

// Recording parts take precedence; the stored file of an import is considered only for a project
// that has none.
QList<AudioCloudFile> AudioCloudSync::localParts(const MeetingProject &project) const
{
    const QString tag = deviceTag();
    const QString folder = FileStore::recordingFolder(project.id());
    const QList<RecordingPart> recorded = project.recordingParts();
    QList<AudioCloudFile> files;
    for (const RecordingPart &part : recorded) {
        // The name comes from synced metadata: one that could leave the folder is treated as missing.
        const CloudPart local{part.fileName, part.startOffset, part.duration};
        // The tag keeps machines apart: "part1" becomes "3F2A9C01_part1" here and gets another
        // prefix elsewhere, so equal local names do not overwrite each other in the cloud.
        const CloudPart cloud{tag + u'_' + part.fileName, part.startOffset, part.duration};
        // Both forms are needed. The prefix would hide a leading "." in the local name, and it
        // adds nine characters, so a local name of 195 passes alone but makes a cloud name of 204,
        // over the limit of 199.
        if (validParts({local, cloud}).size() != 2)
            continue;
        const QString path = folder + u'/' + part.fileName;
        if (QFileInfo(path).isFile())
            files.append({path, cloud});
    }
    // A project with recording parts stops here even if none of their files are on this machine.
    if (!files.isEmpty() || !recorded.isEmpty())
        return files;
    const SourceKind kind = project.sourceKind();
    const std::optional<QString> stored = project.storedFileName();
    if ((kind != SourceKind::audio && kind != SourceKind::video) || !stored)
        return files;
    const QString path = FileStore::storedFilePath(*stored);
    const CloudPart imported{tag + u'_' + *stored, 0.0, project.durationSeconds()};
    if (QFileInfo(path).isFile() && !validParts({imported}).isEmpty())
        files.append({path, imported});
    return files;
}

QList<AudioCloudSync::UploadItem> AudioCloudSync::uploadItems(const MeetingProject &project) const
{
    QList<UploadItem> items;
    for (const AudioCloudFile &file : localParts(project))
        items.append({project.id(), file.part, file.path});
    return items;
}

// Asked again before each upload, since the library can change while an earlier part is being
// sent. A failed fetch counts as not live, so nothing is uploaded on doubt.
bool AudioCloudSync::isLiveProject(const QUuid &id, LibraryStore &context)
{
    const auto fetched =
        context.fetchProjects(RecordQuery{RecordFilter::where(MeetingProject::Property::id, RecordFilter::Op::equal, id), {}});
    if (!fetched)
        return false;
    return std::any_of(fetched->cbegin(), fetched->cend(),
                       [](const MeetingProject *project) { return !project->deletedAt(); });
}

void AudioCloudSync::kick(LibraryStore &context, std::function<bool()> stillCurrent)
{
    if (!m_capable)
        return;
    // Comes before the checks below, so queued deletions are resumed even while the switch is off,
    // an upload runs or the quota pause lasts.
    resumeForgets(context, stillCurrent);
    if (!enabled() || m_uploading || now() < m_quotaRetryAt)
        return;
    const auto fetched = context.fetchProjects(
        RecordQuery{RecordFilter::where(MeetingProject::Property::deletedAt, RecordFilter::Op::isAbsent), {}});
    QList<UploadItem> items;
    for (const MeetingProject *project : fetched.value_or(QList<MeetingProject *>()))
        items.append(uploadItems(*project));
    if (items.isEmpty())
        return;
    // Set here and not in the task, which starts later from the event loop: a second kick before
    // then would otherwise begin a second cycle. runUploads() clears it at both of its exits.
    m_uploading = true;
    // The cycle outlives this call, and the pointer turns null if the library is destroyed
    // meanwhile.
    QPointer<LibraryStore> library(&context);
    startTask([this, items, stillCurrent, library] { return runUploads(items, stillCurrent, library); });
}

QCoro::Task<> AudioCloudSync::runUploads(QList<UploadItem> items, std::function<bool()> stillCurrent,
                                         QPointer<LibraryStore> context)
{
    const std::optional<QString> account = co_await currentAccount();
    if (!account) {
        m_uploading = false;
        co_return;
    }
    const QSet<QString> done = m_ledger.uploaded(*account);
    for (const UploadItem &item : std::as_const(items)) {
        const QString name = item.name();
        if (done.contains(name) || m_bad.contains(name))
            continue;
        // Tested before each item because all of these can change during the previous upload. They
        // concern the whole cycle and end it; the checks after them concern one recording and only
        // pass over its item.
        if (!stillCurrent() || !enabled() || m_account != account || now() < m_quotaRetryAt
            || (m_recordingActive && m_recordingActive()))
            break;
        if (m_forgotten.contains(item.id) || !context || !isLiveProject(item.id, *context))
            continue;
        const std::optional<CloudAudioError> failure = co_await uploadPart(item, *account);
        if (!failure) {
            if (m_forgotten.contains(item.id)) {
                // The record stored meanwhile must go as well.
                forget(item.id);
                continue;
            }
            // The part was saved under the earlier account, so it is not recorded as uploaded once
            // the account has changed.
            if (m_account != account)
                break;
            m_ledger.markUploaded(name, *account);
            continue;
        }
        // The part record may have been saved before a later stage failed, so the deletion is
        // queued here too.
        if (m_forgotten.contains(item.id))
            forget(item.id);
        // The member step() also notes an account or quota failure, which is why it is called once
        // for each failed upload.
        const Step failed = step(*failure);
        // A part that cannot succeed is remembered in memory and passed over by later cycles. A
        // conflict is not remembered, so a later kick tries it again; stop, quota and account end
        // the cycle.
        if (failed == Step::skip || failed == Step::missing)
            m_bad.insert(name);
        else if (failed != Step::conflict)
            break;
    }
    m_uploading = false;
}

QCoro::Task<std::optional<CloudAudioError>> AudioCloudSync::uploadPart(UploadItem item, QString account)
{
    // In the application's own temporary folder: the shared system one is readable by other users.
    const audio_cloud_upload_detail::RemovedAtEnd compressed{
        FileStore::tempFolder() + u"/pelko-audio-"_s + uuidText(QUuid::createUuid()) + u".m4a"_s};
    const std::optional<CloudAudioError> notCompressed = co_await m_compressor->compress(item.file, compressed.path);
    if (notCompressed)
        co_return notCompressed;
    // Compression suspends this coroutine, so the conditions are tested again before anything is
    // marked or sent. The cancellation returned here classifies as stop.
    if (m_forgotten.contains(item.id) || m_account != account || !m_capable || !enabled())
        co_return CloudAudioError::cancelled();
    // Marked before sending: forgetting deletes every started name, so a record that reached the cloud goes even
    // when its upload never got marked as done.
    m_ledger.markStarted(item.name(), account);
    // The name depends only on the recording and the part, so a retry writes the same record
    // instead of adding another.
    CloudAudioRecord record{u"AudioPart"_s, item.name(), {{u"recordingID"_s, uuidText(item.id)}},
                            {{u"audio"_s, compressed.path}}};
    const std::optional<CloudAudioError> notSaved =
        co_await save(std::move(record), CloudAudioDatabase::SavePolicy::allKeys);
    if (notSaved)
        co_return notSaved;
    if (m_forgotten.contains(item.id) || m_account != account)
        co_return CloudAudioError::cancelled();
    // The manifest comes last, so a part is listed only after its record was saved. If this fails,
    // the upload counts as failed and is not marked as done.
    const std::optional<CloudAudioError> notListed = co_await appendToManifest(item.id, item.part);
    co_return notListed;
}

QCoro::Task<std::optional<CloudAudioError>> AudioCloudSync::appendToManifest(QUuid id, CloudPart part)
{
    const QString name = manifestRecordName(id);
    // At most three attempts. A third conflict is returned to runUploads(), which goes on and
    // leaves the part for a later kick.
    for (int attempt = 1;; ++attempt) {
        const CloudAudioDatabase::Result<CloudAudioRecord> fetched = co_await record(name);
        CloudAudioRecord manifest;
        QList<CloudPart> parts;
        if (fetched) {
            // The fetched record itself is edited and sent back, so its other fields are kept.
            manifest = *fetched;
            parts = mergeParts(manifestParts(manifest), part);
        } else if (AudioCloudRules::step(fetched.error()) == Step::missing) {
            // Only a record known to be missing starts a new manifest. Any other fetch failure is
            // returned, since a new list would hold this part alone.
            manifest = CloudAudioRecord{u"AudioManifest"_s, name, {}, {}};
            parts = {part};
        } else {
            co_return fetched.error();
        }
        manifest.fields.insert(u"parts"_s, QString::fromUtf8(encodeParts(parts)));
        manifest.fields.insert(u"recordingID"_s, uuidText(id));
        // Several machines write the same manifest, so the save is conditional on the server's
        // copy being unchanged; the part record, whose name carries this machine's tag, is saved
        // without that condition.
        const std::optional<CloudAudioError> notSaved =
            co_await save(std::move(manifest), CloudAudioDatabase::SavePolicy::ifServerRecordUnchanged);
        // Another machine changed the manifest meanwhile: fetch its list again and merge into it.
        if (!notSaved || AudioCloudRules::step(*notSaved) != Step::conflict || attempt == 3)
            co_return notSaved;
    }
}

} // namespace pelko
