#pragma once
// The user's private cloud database of the audio backup, as the backup sees it: the account, one record fetched by
// name, and saving and deleting records. Errors keep the database's own error numbers, so the backup's rules about
// what to do after a failure are written once, against these numbers, whatever the backend. Main thread only.
#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QMap>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <expected>
#include <optional>

namespace pelko {

struct CloudAudioError {
    enum class Kind {
        cloud,     // an error of the database; `code` holds its number
        cancelled, // the task was cancelled
        transport, // the network connection failed below the database
        other,     // anything else (a local file error, a failed encoding)
    };
    // The database's error numbers that the backup tells apart.
    enum Code : int {
        internalError = 1,
        partialFailure = 2,
        networkUnavailable = 3,
        networkFailure = 4,
        badContainer = 5,
        serviceUnavailable = 6,
        requestRateLimited = 7,
        missingEntitlement = 8,
        notAuthenticated = 9,
        permissionFailure = 10,
        unknownItem = 11,
        invalidArguments = 12,
        serverRecordChanged = 14,
        serverRejectedRequest = 15,
        assetFileNotFound = 16,
        operationCancelled = 20,
        zoneBusy = 23,
        quotaExceeded = 25,
        managedAccountRestricted = 32,
        serverResponseLost = 34,
        assetNotAvailable = 35,
        accountTemporarilyUnavailable = 36,
    };

    Kind kind = Kind::other;
    int code = 0;
    // For a partial failure: the error number of each record that failed, by record name.
    QMap<QString, int> itemCodes;
    QString message;

    static CloudAudioError cloud(int code, QMap<QString, int> itemCodes = {});
    static CloudAudioError cancelled();
    static CloudAudioError transport(QString message = {});
    static CloudAudioError other(QString message);
};

// One record: its type, its name (in the default zone), its plain fields and its file fields. A file field holds
// the path of the asset's local file, empty when the asset has none here.
struct CloudAudioRecord {
    QString recordType;
    QString recordName;
    QVariantMap fields;
    QHash<QString, QString> assets;
};

class CloudAudioDatabase : public QObject
{
    Q_OBJECT
public:
    enum class AccountStatus { couldNotDetermine, available, restricted, noAccount, temporarilyUnavailable };
    enum class SavePolicy { allKeys, ifServerRecordUnchanged };
    template<typename T>
    using Result = std::expected<T, CloudAudioError>;

    // The outcome of one modify call per record name: nothing for a record that was saved or deleted, its error
    // otherwise. A name missing from the map got no result.
    struct Modified {
        QHash<QString, std::optional<CloudAudioError>> saved;
        QHash<QString, std::optional<CloudAudioError>> deleted;
    };

    using QObject::QObject;
    ~CloudAudioDatabase() override = default;

    virtual QCoro::Task<Result<AccountStatus>> accountStatus() = 0;
    virtual QCoro::Task<Result<QString>> currentUserRecordName() = 0;
    // Nothing inside the result when the database answered with neither a record nor an error.
    virtual QCoro::Task<Result<std::optional<CloudAudioRecord>>> fetch(QString recordName) = 0;
    // Saves and deletes in one atomic call.
    virtual QCoro::Task<Result<Modified>> modify(QList<CloudAudioRecord> saving, QStringList deleting,
                                                 SavePolicy policy) = 0;

Q_SIGNALS:
    // The signed-in user of the database changed (or signed out).
    void accountChanged();
};

// Whether this build may use the backup's database at all.
class CloudAudioCapability
{
public:
    virtual ~CloudAudioCapability() = default;
    virtual bool capable() const = 0;
};

// This system has no per-user cloud container for the application, and no entitlement to read: never capable.
class SystemCloudAudioCapability final : public CloudAudioCapability
{
public:
    bool capable() const override { return false; }
};

// The database where there is none: every call fails as if nobody were signed in. Only made when something asks
// for a database although the backup is not capable.
class UnavailableCloudAudioDatabase final : public CloudAudioDatabase
{
    Q_OBJECT
public:
    using CloudAudioDatabase::CloudAudioDatabase;
    QCoro::Task<Result<AccountStatus>> accountStatus() override;
    QCoro::Task<Result<QString>> currentUserRecordName() override;
    QCoro::Task<Result<std::optional<CloudAudioRecord>>> fetch(QString recordName) override;
    QCoro::Task<Result<Modified>> modify(QList<CloudAudioRecord> saving, QStringList deleting,
                                         SavePolicy policy) override;
};

// Writes an audio file compressed as an M4A file at `target`; nothing on success, the error otherwise (a file that
// cannot be decoded is an error of kind other).
class AudioCompressor
{
public:
    virtual ~AudioCompressor() = default;
    virtual QCoro::Task<std::optional<CloudAudioError>> compress(QString source, QString target) = 0;
};

} // namespace pelko

Q_DECLARE_METATYPE(pelko::CloudAudioError)
