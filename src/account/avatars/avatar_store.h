#pragma once
// The account photos kept on this device: one JPEG per user of at most 320 pixels on its longer side, already
// upright, in the "Avatars" folder of the application's data folder, named "avatar-" plus the user id reduced to
// letters, numbers, "_" and "-". Decoded photos stay in memory; users known to have none are remembered so the
// disk is read once. One instance, main thread; `versionChanged` tells views a photo was saved or removed.
//
// The bytes come from the server and from any file the user picks, so decoding is bounded: an image whose header
// claims more pixels than the decode limit allows is refused as corrupt input before it is decoded.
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
    enum class Error {
        corruptInput, // the bytes are no image this program can decode, or one too large to decode
        writeFailure, // the folder, the encoder or the file write failed
    };

    static constexpr int kMaxPixelSize = 320;
    static constexpr int kUploadPixelSize = 512;
    // The most memory one decoded image may take, in megabytes.
    static constexpr int kDecodeLimitMB = 256;

    static AvatarStore &shared();

    qint64 version() const { return m_version; }

    // The user's photo: memory first, then the file; none when there is none or it does not decode. Never tells
    // observers anything, so a view may call it while it paints. A user found without a photo is not looked up on
    // disk again until a save.
    std::optional<QImage> image(const QString &userID);
    // Stores `bytes` (any image format this program reads) as the user's photo: the first image, upright, reduced
    // to the thumbnail size, as a JPEG. A failure leaves the previous photo, the memory and `version` as they were.
    std::expected<void, Error> save(const QByteArray &bytes, const QString &userID);
    // Deletes the photo file (a failure is ignored), forgets the image, marks the user as having none and always
    // tells observers.
    void removeAvatar(const QString &userID);

    // Where the user's photo lives; reads and makes nothing.
    static QString fileURL(const QString &userID);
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

// A picked photo in the form a new profile photo is uploaded in: the first image, upright, at most 512 pixels on its
// longer side, as JPEG bytes. Touches no file and no store.
std::expected<QByteArray, AvatarStore::Error> avatarUploadJPEG(const QByteArray &bytes);

} // namespace pelko
