/*
 * Builds the backup's error values and implements the database that is never signed in. Its four
 * operations await nothing and finish with the same notAuthenticated error.
 */
#include "platform/cloud_audio_database.h"

namespace pelko {

CloudAudioError CloudAudioError::cloud(int code, QMap<QString, int> itemCodes)
{
    return {Kind::cloud, code, std::move(itemCodes), {}};
}

// Cancellation is told by the kind alone: the code stays 0, not operationCancelled, which is a
// number the database itself reports.
CloudAudioError CloudAudioError::cancelled()
{
    return {Kind::cancelled, 0, {}, {}};
}

CloudAudioError CloudAudioError::transport(QString message)
{
    return {Kind::transport, 0, {}, std::move(message)};
}

CloudAudioError CloudAudioError::other(QString message)
{
    return {Kind::other, 0, {}, std::move(message)};
}

QCoro::Task<CloudAudioDatabase::Result<CloudAudioDatabase::AccountStatus>> UnavailableCloudAudioDatabase::accountStatus()
{
    co_return std::unexpected(CloudAudioError::cloud(CloudAudioError::notAuthenticated));
}

QCoro::Task<CloudAudioDatabase::Result<QString>> UnavailableCloudAudioDatabase::currentUserRecordName()
{
    co_return std::unexpected(CloudAudioError::cloud(CloudAudioError::notAuthenticated));
}

QCoro::Task<CloudAudioDatabase::Result<std::optional<CloudAudioRecord>>> UnavailableCloudAudioDatabase::fetch(QString)
{
    // An error, not an empty record, so the caller cannot take it for an answer from the database.
    co_return std::unexpected(CloudAudioError::cloud(CloudAudioError::notAuthenticated));
}

QCoro::Task<CloudAudioDatabase::Result<CloudAudioDatabase::Modified>>
UnavailableCloudAudioDatabase::modify(QList<CloudAudioRecord>, QStringList, SavePolicy)
{
    // The call fails as a whole, so there are no results per record to read.
    co_return std::unexpected(CloudAudioError::cloud(CloudAudioError::notAuthenticated));
}

} // namespace pelko
