/*
 * Answers account, fetch and modify calls from an in-memory map of records, with scripted errors
 * placed ahead of the normal answer. Each call awaits begin(), which logs it, runs the test's hook
 * and waits out the hold, so script changes made during the wait still count for that call.
 * modify() and putAudioPart() keep assets as numbered files in m_assets, and the records hold only
 * their paths.
 */
#include "support/fake_cloud_audio_database.h"

#include <QCoroSignal>
#include <QFile>

using namespace Qt::StringLiterals;

namespace pelko::test {

FakeCloudAudioDatabase::FakeCloudAudioDatabase(QObject *parent) : CloudAudioDatabase(parent) {}

int FakeCloudAudioDatabase::count(const QString &kind) const
{
    return int(std::count_if(calls.cbegin(), calls.cend(), [&kind](const Call &call) { return call.kind == kind; }));
}

void FakeCloudAudioDatabase::release()
{
    // Cleared before the signal, because a waiter in begin() tests held again when it resumes and
    // would go back to waiting.
    held = false;
    Q_EMIT released();
}

void FakeCloudAudioDatabase::changeAccount(const QString &name)
{
    userName = name;
    Q_EMIT accountChanged();
}

void FakeCloudAudioDatabase::putAudioPart(const QString &name, const QByteArray &bytes)
{
    const QString path = m_assets.filePath(u"asset-%1"_s.arg(++m_assetCount));
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
    records.insert(name, CloudAudioRecord{u"AudioPart"_s, name, {}, {{u"audio"_s, path}}});
}

void FakeCloudAudioDatabase::putManifest(const QString &name, const QVariant &parts)
{
    records.insert(name, CloudAudioRecord{u"AudioManifest"_s, name, {{u"parts"_s, parts}}, {}});
}

QCoro::Task<> FakeCloudAudioDatabase::begin(Call call)
{
    calls.append(call);
    if (onCall)
        onCall(call);
    // A loop and not a single wait: if held is set again before this coroutine resumes, it waits
    // for the next release().
    while (held)
        co_await qCoro(this, &FakeCloudAudioDatabase::released);
}

QCoro::Task<CloudAudioDatabase::Result<CloudAudioDatabase::AccountStatus>> FakeCloudAudioDatabase::accountStatus()
{
    Call call{u"status"_s, {}, {}, {}};
    co_await begin(call);
    const Result<AccountStatus> answer = status; // a copy: GCC 12 moves from a member named in co_return
    co_return answer;
}

QCoro::Task<CloudAudioDatabase::Result<QString>> FakeCloudAudioDatabase::currentUserRecordName()
{
    Call call{u"user"_s, {}, {}, {}};
    co_await begin(call);
    const Result<QString> answer = userName;
    co_return answer;
}

QCoro::Task<CloudAudioDatabase::Result<std::optional<CloudAudioRecord>>> FakeCloudAudioDatabase::fetch(QString recordName)
{
    Call call{u"fetch"_s, {}, {recordName}, {}};
    co_await begin(call);
    // One-off errors win over fetchErrors, which win over emptyFetches; a fetch that fails by
    // script leaves the emptyFetches count as it was.
    if (auto once = fetchErrorsOnce.find(recordName); once != fetchErrorsOnce.end() && !once->isEmpty()) {
        const CloudAudioError error = once->takeFirst();
        co_return std::unexpected(error);
    }
    if (fetchErrors.contains(recordName))
        co_return std::unexpected(fetchErrors.value(recordName));
    if (emptyFetches > 0) {
        --emptyFetches;
        co_return std::optional<CloudAudioRecord>();
    }
    if (!records.contains(recordName))
        co_return std::unexpected(CloudAudioError::cloud(CloudAudioError::unknownItem));
    co_return std::optional(records.value(recordName));
}

QCoro::Task<CloudAudioDatabase::Result<CloudAudioDatabase::Modified>>
FakeCloudAudioDatabase::modify(QList<CloudAudioRecord> saving, QStringList deleting, SavePolicy policy)
{
    Call call{u"modify"_s, {}, deleting, policy};
    for (const CloudAudioRecord &record : std::as_const(saving))
        call.saved.append(record.recordName);
    co_await begin(call);
    // Fails the call as a whole before a save or delete is applied, so records stays as it was.
    if (!modifyFailures.isEmpty()) {
        const CloudAudioError error = modifyFailures.takeFirst();
        co_return std::unexpected(error);
    }
    Modified result;
    for (CloudAudioRecord record : std::as_const(saving)) {
        // Counted per record, not per call: with conflicts at 1 and two records A and B, A is
        // reported as changed and left unstored while B is saved.
        if (policy == SavePolicy::ifServerRecordUnchanged && conflicts > 0) {
            --conflicts;
            result.saved.insert(record.recordName, CloudAudioError::cloud(CloudAudioError::serverRecordChanged));
            continue;
        }
        // The loop variable is a copy, so pointing it at the new files leaves saving alone.
        // QFile::copy does not overwrite, hence a fresh number for each copy.
        for (auto asset = record.assets.begin(); asset != record.assets.end(); ++asset) {
            const QString copy = m_assets.filePath(u"asset-%1"_s.arg(++m_assetCount));
            QFile::copy(asset.value(), copy);
            asset.value() = copy;
        }
        records.insert(record.recordName, record);
        result.saved.insert(record.recordName, std::nullopt);
    }
    // Deletions come after the saves, so a name in both lists ends up removed. A name in
    // deleteErrors keeps its record.
    for (const QString &name : std::as_const(deleting)) {
        if (deleteErrors.contains(name))
            result.deleted.insert(name, deleteErrors.value(name));
        else if (records.remove(name))
            result.deleted.insert(name, std::nullopt);
        else
            result.deleted.insert(name, CloudAudioError::cloud(CloudAudioError::unknownItem));
    }
    co_return result;
}

} // namespace pelko::test
