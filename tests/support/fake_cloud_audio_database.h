#pragma once
// An in-process stand-in for the audio backup's cloud database: records in memory (assets copied into a folder of
// its own, so they outlive the uploader's temporary files), failures scripted per call, an optional hold that keeps
// every call waiting until the test releases it, and a log of every call.
#include "platform/cloud_audio_database.h"

#include <QHash>
#include <QList>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>

namespace pelko::test {

class FakeCloudAudioDatabase final : public CloudAudioDatabase
{
    Q_OBJECT
public:
    struct Call {
        QString kind;       // "status", "user", "fetch", "modify"
        QStringList saved;  // names of the records saved (modify)
        QStringList deleted; // names of the records deleted (modify); the name fetched (fetch)
        SavePolicy policy = SavePolicy::allKeys;
    };

    // The account.
    Result<AccountStatus> status = AccountStatus::available;
    Result<QString> userName = QStringLiteral("_user-one");

    QHash<QString, CloudAudioRecord> records;
    // A fetch of this name fails with this error while it is listed.
    QHash<QString, CloudAudioError> fetchErrors;
    // The next fetch of this name fails once with this error.
    QHash<QString, QList<CloudAudioError>> fetchErrorsOnce;
    // The next fetches answer with neither a record nor an error.
    int emptyFetches = 0;
    // Whole modify calls failing, in order, one per call.
    QList<CloudAudioError> modifyFailures;
    // The next saves with the if-unchanged policy fail with a changed-record conflict.
    int conflicts = 0;
    // Per-record errors of deletions (a name not in the store fails with unknownItem anyway).
    QHash<QString, CloudAudioError> deleteErrors;
    // Called at the start of every call, before its answer is made.
    std::function<void(const Call &)> onCall;
    // While held, every call waits for release().
    bool held = false;

    QList<Call> calls;
    int count(const QString &kind) const;
    void release();
    // A record holding an asset with a real file.
    void putAudioPart(const QString &name, const QByteArray &bytes);
    void putManifest(const QString &name, const QVariant &parts);

    explicit FakeCloudAudioDatabase(QObject *parent = nullptr);

    QCoro::Task<Result<AccountStatus>> accountStatus() override;
    QCoro::Task<Result<QString>> currentUserRecordName() override;
    QCoro::Task<Result<std::optional<CloudAudioRecord>>> fetch(QString recordName) override;
    QCoro::Task<Result<Modified>> modify(QList<CloudAudioRecord> saving, QStringList deleting,
                                         SavePolicy policy) override;

    // Emits accountChanged.
    void changeAccount(const QString &name);

Q_SIGNALS:
    void released();

private:
    QCoro::Task<> begin(Call call);
    QTemporaryDir m_assets;
    int m_assetCount = 0;
};

class FakeCloudAudioCapability final : public CloudAudioCapability
{
public:
    bool capable() const override { return true; }
};

} // namespace pelko::test
