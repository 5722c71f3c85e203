/*
 * Keeps account photos as small JPEG files with a copy in memory. A lookup goes through the
 * decoded images, then the set of users known to have none, and only then the disk, and it
 * remembers either outcome. Storing decodes, shrinks, encodes and writes the file before memory
 * changes, so a failure at any step leaves the earlier photo in place. Saving and removing raise
 * the version and signal the views; reading does not.
 */
#include "account/avatar_store.h"

#include "core/app_paths.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QSaveFile>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace pelko {

namespace avatar_store_detail {

QString folder()
{
    return QDir(appSupportFolder()).filePath(u"Avatars"_s);
}

// Letters, numbers, "_" and "-" of the id in their order: an id can never step out of the folder.
QString safeName(const QString &userID)
{
    QString kept;
    for (const QChar c : userID) {
        if (c.isLetterOrNumber() || c == u'_' || c == u'-')
            kept.append(c);
    }
    return kept;
}

} // namespace avatar_store_detail

AvatarStore &AvatarStore::shared()
{
    static AvatarStore instance;
    return instance;
}

QString AvatarStore::filePath(const QString &userID)
{
    // The id "12/ab" gives "avatar-12ab.jpg", as the slash is dropped.
    return QDir(avatar_store_detail::folder()).filePath(u"avatar-"_s + avatar_store_detail::safeName(userID) + u".jpg"_s);
}

std::optional<QImage> AvatarStore::image(const QString &userID)
{
    if (const auto it = m_cache.constFind(userID); it != m_cache.cend())
        return *it;
    if (m_missing.contains(userID))
        return std::nullopt;
    // Read while views draw: filling the memory tells nobody.
    QImageReader reader(filePath(userID));
    const QImage decoded = reader.read();
    // A missing file and one that does not decode are treated alike. The user stays in the set
    // until storePhoto() or resetForTesting() takes them out, so a file put there by other means
    // is not noticed.
    if (decoded.isNull()) {
        m_missing.insert(userID);
        return std::nullopt;
    }
    m_cache.insert(userID, decoded);
    return decoded;
}

void AvatarStore::removeAvatar(const QString &userID)
{
    QFile::remove(filePath(userID));
    m_cache.remove(userID);
    // Marking the user as missing keeps image() from reading the file again, even if it could not
    // be deleted.
    m_missing.insert(userID);
    bumpVersion();
}

std::expected<void, QString> AvatarStore::storePhoto(const QByteArray &bytes, const QString &userID)
{
    QBuffer source;
    source.setData(bytes);
    QImageReader reader(&source);
    // Applies the orientation stored in the picture to its pixels. The new JPEG is made from those
    // pixels, so image() can read it without this step.
    reader.setAutoTransform(true);
    QImage photo = reader.read();
    if (photo.isNull())
        return std::unexpected(u"the photo is no image"_s);
    // Only shrinks: 1600 by 1200 becomes 320 by 240, while 200 by 100 stays as it is.
    if (std::max(photo.width(), photo.height()) > kMaxPixelSize)
        photo = photo.scaled(kMaxPixelSize, kMaxPixelSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);

    // mkpath() also succeeds when the folder already exists.
    if (!QDir().mkpath(avatar_store_detail::folder()))
        return std::unexpected(u"the avatar folder cannot be made"_s);
    QByteArray jpeg;
    QBuffer encoded(&jpeg);
    encoded.open(QIODevice::WriteOnly);
    QImageWriter writer(&encoded, "jpg");
    writer.setQuality(85);
    if (!writer.write(photo))
        return std::unexpected(u"the photo cannot be encoded"_s);
    // QSaveFile writes to a temporary file and replaces the real one only in commit(). A failed
    // open, a short write or a failed commit therefore leaves the previous photo on disk.
    QSaveFile file(filePath(userID));
    if (!file.open(QIODevice::WriteOnly) || file.write(jpeg) != jpeg.size() || !file.commit())
        return std::unexpected(u"the photo file cannot be written"_s);

    // Memory follows only after the commit. It holds the scaled picture from before the JPEG
    // encoding, so its pixels can differ slightly from those read after a restart.
    m_cache.insert(userID, photo);
    m_missing.remove(userID);
    bumpVersion();
    return {};
}

void AvatarStore::resetForTesting()
{
    // The files stay and no signal is sent; the next image() call reads the disk again.
    m_cache.clear();
    m_missing.clear();
}

void AvatarStore::bumpVersion()
{
    ++m_version;
    Q_EMIT versionChanged();
}

} // namespace pelko
