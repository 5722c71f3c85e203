// Forgetting a recording deleted for good: its restore cache goes at once, its cloud records through a queue that
// survives quits and failures and is worked through whenever the account allows it.
#include "integrations/cloudaudio/audio_cloud_sync.h"

#include "library/library_store.h"
#include "library/record_query.h"
#include "model/meeting_project.h"

#include <algorithm>

namespace pelko {

namespace audio_cloud_forget_detail {

// Sets the flag back on every way out of a cycle.
struct ClearedAtEnd {
    bool &flag;
    ~ClearedAtEnd() { flag = false; }
};

} // namespace audio_cloud_forget_detail

void AudioCloudSync::forget(const QUuid &recordingID)
{
    removeCacheFolder(cacheFolder(recordingID));
    if (!m_capable)
        return;
    // Filled before the cycle's task starts, so that a waiting upload or download sees it at its next check.
    m_forgotten.insert(recordingID);
    m_ledger.enqueueForget(recordingID);
    startTask([this, recordingID] { return runForgets(QSet<QUuid>{recordingID}); });
}

void AudioCloudSync::resumeForgets(LibraryStore &context, std::function<bool()> stillCurrent)
{
    if (m_ledger.forgets().isEmpty() || !stillCurrent())
        return;
    // The bin counts: a recording there may still come back, and its audio with it.
    const auto fetched = context.fetchProjects(RecordQuery{});
    if (!fetched)
        return;
    QSet<QUuid> present;
    for (const MeetingProject *project : *fetched)
        present.insert(project->id());
    for (const AudioCloudLedger::Forget &entry : m_ledger.forgets()) {
        if (!present.contains(entry.id))
            continue;
        m_ledger.removeForget(entry);
        m_forgotten.remove(entry.id);
    }
    QSet<QUuid> queued;
    for (const AudioCloudLedger::Forget &entry : m_ledger.forgets())
        queued.insert(entry.id);
    if (!queued.isEmpty())
        startTask([this, queued] { return runForgets(queued); });
}

QCoro::Task<> AudioCloudSync::runForgets(QSet<QUuid> only)
{
    if (m_forgetting)
        co_return;
    m_forgetting = true;
    const audio_cloud_forget_detail::ClearedAtEnd cleared{m_forgetting};
    const std::optional<QString> account = co_await currentAccount();
    if (!account)
        co_return;
    // Chosen once: entries queued later wait for a later cycle.
    QList<AudioCloudLedger::Forget> selected;
    for (const AudioCloudLedger::Forget &entry : m_ledger.forgets())
        if (only.contains(entry.id) && (!entry.account || entry.account == account))
            selected.append(entry);
    for (const AudioCloudLedger::Forget &entry : std::as_const(selected)) {
        if (m_account != account)
            co_return;
        const bool goOn = co_await forgetEntry(entry, *account);
        if (!goOn)
            co_return;
    }
}

QCoro::Task<bool> AudioCloudSync::forgetEntry(AudioCloudLedger::Forget entry, QString account)
{
    QList<CloudPart> parts;
    const CloudAudioDatabase::Result<CloudAudioRecord> manifest = co_await record(manifestRecordName(entry.id));
    if (manifest) {
        parts = manifestParts(*manifest);
    } else if (const Step failed = step(manifest.error()); failed != Step::missing) {
        co_return goesOn(failed);
    }
    const QSet<QString> known = m_ledger.started(account) | m_ledger.uploaded(account);
    QStringList names = recordNamesToDelete(entry.id, parts, known).values();
    names.sort();
    const CloudAudioDatabase::Result<CloudAudioDatabase::Modified> result = co_await m_db->modify(
        QList<CloudAudioRecord>(), names, CloudAudioDatabase::SavePolicy::ifServerRecordUnchanged);
    if (!result) {
        const Step failed = step(result.error());
        co_return failed == Step::missing || goesOn(failed);
    }
    for (const QString &name : std::as_const(names)) {
        const auto found = result->deleted.constFind(name);
        const std::optional<CloudAudioError> failure = found == result->deleted.cend()
            ? std::optional(CloudAudioError::cloud(CloudAudioError::internalError))
            : *found;
        if (!failure)
            continue;
        // A record that is gone already counts as deleted.
        if (const Step failed = step(*failure); failed != Step::missing)
            co_return goesOn(failed);
    }
    m_ledger.clearParts(entry.id, account);
    m_ledger.removeForget(entry);
    co_return true;
}

} // namespace pelko
