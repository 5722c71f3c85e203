#include "account/avatars/avatar_store.h"

#include "core/app_paths.h"
#include "core/file_type.h"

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
QString keptCharacters(const QString &userID)
{
    QString kept;
    for (const char32_t c : userID.toUcs4()) {
        if (QChar::isLetterOrNumber(c) || c == U'_' || c == U'-')
            kept.append(QString::fromUcs4(&c, 1));
    }
    return kept;
}

// A JPEG cut short still decodes, its missing rows filled with grey. The end-of-image marker can only follow the
// last scan when the file is whole: the entropy-coded data never holds the two bytes FF D9.
bool isWholeJPEG(const QByteArray &bytes)
{
    const QByteArray startOfScan("\xFF\xDA", 2);
    const QByteArray endOfImage("\xFF\xD9", 2);
    const qsizetype lastScan = bytes.lastIndexOf(startOfScan);
    return lastScan >= 0 && bytes.lastIndexOf(endOfImage) > lastScan;
}

// The first image of `bytes`, turned upright by its orientation tag. None for bytes that are no image, an empty
// image, a JPEG cut short, or an image whose claimed size exceeds the decode limit.
std::optional<QImage> decodeFirstImage(const QByteArray &bytes)
{
    QBuffer source;
    source.setData(bytes);
    source.open(QIODevice::ReadOnly);
    QImageReader reader(&source);
    reader.setAutoTransform(true);
    reader.setAllocationLimit(AvatarStore::kDecodeLimitMB);
    // Formats whose reader allocates without asking the limit are still refused by the size their header claims,
    // counted at four bytes a pixel: scaling works on 32-bit pixels whatever the file's depth.
    const QSize claimed = reader.size();
    constexpr qint64 limitBytes = qint64(AvatarStore::kDecodeLimitMB) * 1024 * 1024;
    if (claimed.isValid() && qint64(claimed.width()) * claimed.height() * 4 > limitBytes)
        return std::nullopt;
    const bool jpeg = reader.format() == "jpeg";
    const QImage image = reader.read();
    if (image.isNull() || image.width() <= 0 || image.height() <= 0)
        return std::nullopt;
    if (jpeg && !isWholeJPEG(bytes))
        return std::nullopt;
    return image;
}

// Decoded, upright and reduced so that its longer side is at most `maxPixelSize`; never enlarged. Opaque, as JPEG
// stores it, so what is kept in memory is what the file holds.
std::expected<QImage, AvatarStore::Error> thumbnail(const QByteArray &bytes, int maxPixelSize)
{
    const std::optional<QImage> decoded = decodeFirstImage(bytes);
    if (!decoded)
        return std::unexpected(AvatarStore::Error::corruptInput);
    QImage image = *decoded;
    if (std::max(image.width(), image.height()) > maxPixelSize)
        image = image.scaled(maxPixelSize, maxPixelSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return image.convertToFormat(QImage::Format_RGB32);
}

std::expected<QByteArray, AvatarStore::Error> encodeJPEG(const QImage &image)
{
    QByteArray jpeg;
    QBuffer encoded(&jpeg);
    encoded.open(QIODevice::WriteOnly);
    QImageWriter writer(&encoded, "jpeg");
    writer.setQuality(85);
    if (!writer.write(image))
        return std::unexpected(AvatarStore::Error::writeFailure);
    return jpeg;
}

} // namespace avatar_store_detail

AvatarStore &AvatarStore::shared()
{
    static AvatarStore instance;
    return instance;
}

QString AvatarStore::fileURL(const QString &userID)
{
    return QDir(avatar_store_detail::folder())
        .filePath(u"avatar-"_s + avatar_store_detail::keptCharacters(userID) + u".jpg"_s);
}

std::optional<QImage> AvatarStore::image(const QString &userID)
{
    if (const auto it = m_cache.constFind(userID); it != m_cache.cend())
        return *it;
    if (m_missing.contains(userID))
        return std::nullopt;
    // Read while views paint: filling the memory tells nobody.
    QFile file(fileURL(userID));
    const std::optional<QImage> decoded =
        openRegularFile(file) ? avatar_store_detail::decodeFirstImage(file.readAll()) : std::nullopt;
    if (!decoded) {
        m_missing.insert(userID);
        return std::nullopt;
    }
    m_cache.insert(userID, *decoded);
    return decoded;
}

std::expected<void, AvatarStore::Error> AvatarStore::save(const QByteArray &bytes, const QString &userID)
{
    const std::expected<QImage, Error> photo = avatar_store_detail::thumbnail(bytes, kMaxPixelSize);
    if (!photo)
        return std::unexpected(photo.error());
    if (!QDir().mkpath(avatar_store_detail::folder()))
        return std::unexpected(Error::writeFailure);
    const std::expected<QByteArray, Error> jpeg = avatar_store_detail::encodeJPEG(*photo);
    if (!jpeg)
        return std::unexpected(jpeg.error());
    QSaveFile file(fileURL(userID));
    if (!file.open(QIODevice::WriteOnly) || file.write(*jpeg) != jpeg->size() || !file.commit())
        return std::unexpected(Error::writeFailure);

    m_cache.insert(userID, *photo);
    m_missing.remove(userID);
    bumpVersion();
    return {};
}

void AvatarStore::removeAvatar(const QString &userID)
{
    QFile::remove(fileURL(userID));
    m_cache.remove(userID);
    m_missing.insert(userID);
    bumpVersion();
}

void AvatarStore::resetForTesting()
{
    m_cache.clear();
    m_missing.clear();
}

void AvatarStore::bumpVersion()
{
    ++m_version;
    Q_EMIT versionChanged();
}

std::expected<QByteArray, AvatarStore::Error> avatarUploadJPEG(const QByteArray &bytes)
{
    const std::expected<QImage, AvatarStore::Error> photo =
        avatar_store_detail::thumbnail(bytes, AvatarStore::kUploadPixelSize);
    if (!photo)
        return std::unexpected(photo.error());
    return avatar_store_detail::encodeJPEG(*photo);
}

} // namespace pelko
