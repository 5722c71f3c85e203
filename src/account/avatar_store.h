#pragma once
// The account photos cached on this device: one JPEG per user of at most 320 pixels on its longer side, in the
// "Avatars" folder of the application's data folder, named "avatar-" plus the user id reduced to letters, numbers,
// "_" and "-". Decoded photos stay in memory; users known to have none are remembered so the disk is read once.
// One instance, main thread; `versionChanged` tells views a photo was saved or removed.
#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QSet>
#include <QString>
#include <expected>
#include <optional>

namespace pelko {

class AvatarStore : public QObject
{
    Q_OBJECT
public:
    static constexpr int kMaxPixelSize = 320;

    static AvatarStore &shared();

    qint64 version() const { return m_version; }

    // The user's cached photo: memory first, then the file; none when there is none or it does not decode.
    std::optional<QImage> image(const QString &userID);
    // Deletes the photo file (a failure is ignored), forgets the image and marks the user as having none.
    void removeAvatar(const QString &userID);
    // Stores `bytes` as the user's photo, reduced to the thumbnail size. Fails, keeping the previous photo, when
    // the bytes are no image or the file cannot be written; the error is a short English reason for the log.
    std::expected<void, QString> storePhoto(const QByteArray &bytes, const QString &userID);

    // Where the user's photo lives; reads and makes nothing.
    static QString filePath(const QString &userID);
    // Forgets what memory holds, as a new process would start.
    void resetForTesting();

Q_SIGNALS:
    void versionChanged();

private:
    AvatarStore() = default;
    void bumpVersion();

    QHash<QString, QImage> m_cache;
    QSet<QString> m_missing;
    qint64 m_version = 0;
};

} // namespace pelko
