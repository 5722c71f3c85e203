#include "account/avatars/avatar_store.h"
#include "core/app_paths.h"
#include "support/test_registry.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <QtEndian>
#include <cstdlib>
#include <unistd.h>

using namespace pelko;
using namespace Qt::StringLiterals;

namespace tst_avatar_store_detail {

// Four coloured quarters, so a turned image shows which way it was turned.
QImage quarters(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    QPainter painter(&image);
    const int halfWidth = width / 2;
    const int halfHeight = height / 2;
    painter.fillRect(0, 0, halfWidth, halfHeight, Qt::red);
    painter.fillRect(halfWidth, 0, width - halfWidth, halfHeight, Qt::green);
    painter.fillRect(0, halfHeight, halfWidth, height - halfHeight, Qt::blue);
    painter.fillRect(halfWidth, halfHeight, width - halfWidth, height - halfHeight, Qt::yellow);
    return image;
}

QByteArray encoded(const QImage &image, const QByteArray &format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    if (!writer.write(image))
        qFatal("cannot encode the fixture");
    return bytes;
}

// A JPEG with an EXIF block that carries only the orientation tag, as a camera held upright writes it.
QByteArray jpegWithOrientation(const QImage &image, quint16 orientation)
{
    QByteArray exif("Exif\0\0MM\0\x2A\0\0\0\x08", 14);
    exif += QByteArray("\0\x01", 2);                                 // one entry
    exif += QByteArray("\x01\x12\0\x03\0\0\0\x01", 8);               // Orientation, SHORT, count 1
    exif += char(orientation >> 8);
    exif += char(orientation & 0xFF);
    exif += QByteArray("\0\0\0\0\0\0", 6);                           // value padding, no next directory
    QByteArray segment("\xFF\xE1", 2);
    segment += char((exif.size() + 2) >> 8);
    segment += char((exif.size() + 2) & 0xFF);
    segment += exif;
    QByteArray jpeg = encoded(image, "jpeg");
    jpeg.insert(2, segment); // after the start-of-image marker
    return jpeg;
}

QByteArray bigEndian32(quint32 value)
{
    QByteArray bytes(4, '\0');
    qToBigEndian(value, bytes.data());
    return bytes;
}

QByteArray littleEndian32(quint32 value)
{
    QByteArray bytes(4, '\0');
    qToLittleEndian(value, bytes.data());
    return bytes;
}

quint32 crc32(const QByteArray &bytes)
{
    quint32 crc = 0xFFFFFFFF;
    for (const char byte : bytes) {
        crc ^= quint8(byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320 & (0 - (crc & 1)));
    }
    return ~crc;
}

// Writes a deflate bit stream: fields from their lowest bit, Huffman codes from their highest.
class DeflateBits
{
public:
    void field(quint32 value, int count)
    {
        for (int bit = 0; bit < count; ++bit)
            push((value >> bit) & 1);
    }
    void code(quint32 value, int count)
    {
        for (int bit = count - 1; bit >= 0; --bit)
            push((value >> bit) & 1);
    }
    QByteArray finished()
    {
        if (m_used > 0)
            m_bytes += char(m_current);
        m_used = 0;
        return m_bytes;
    }

private:
    void push(quint32 bit)
    {
        m_current |= quint8(bit << m_used);
        if (++m_used == 8) {
            m_bytes += char(m_current);
            m_current = 0;
            m_used = 0;
        }
    }
    QByteArray m_bytes;
    quint8 m_current = 0;
    int m_used = 0;
};

// A zlib stream of `count` zero bytes, small however large `count` is: one literal zero, then copies of 258 bytes
// from one byte back, in a block of the fixed codes.
QByteArray zlibZeros(quint64 count)
{
    DeflateBits bits;
    bits.field(1, 1); // last block
    bits.field(1, 2); // fixed codes
    bits.code(0x30, 8); // literal 0
    quint64 written = 1;
    for (; count - written >= 258; written += 258) {
        bits.code(0xC5, 8); // length 258
        bits.code(0, 5);    // distance 1
    }
    for (; written < count; ++written)
        bits.code(0x30, 8);
    bits.code(0, 7); // end of block
    const quint32 adler = (quint32(count % 65521) << 16) | 1;
    return QByteArray("\x78\x01", 2) + bits.finished() + bigEndian32(adler);
}

QByteArray pngChunk(const QByteArray &type, const QByteArray &data)
{
    const QByteArray body = type + data;
    return bigEndian32(quint32(data.size())) + body + bigEndian32(crc32(body));
}

// A whole black RGB PNG of `side` × `side` pixels that decodes, though its file is about a megabyte.
QByteArray blackPng(quint32 side)
{
    const QByteArray header = bigEndian32(side) + bigEndian32(side) + QByteArray("\x08\x02\0\0\0", 5);
    return QByteArray("\x89PNG\r\n\x1A\n", 8) + pngChunk("IHDR", header)
           + pngChunk("IDAT", zlibZeros(quint64(side) * (1 + 3 * quint64(side)))) + pngChunk("IEND", {});
}

// A PNG whose header claims `width` × `height` pixels, followed by a few bytes of data and no end.
QByteArray pngClaiming(quint32 width, quint32 height)
{
    const QByteArray header = bigEndian32(width) + bigEndian32(height) + QByteArray("\x08\x02\0\0\0", 5);
    return QByteArray("\x89PNG\r\n\x1A\n", 8) + pngChunk("IHDR", header) + pngChunk("IDAT", QByteArray(16, '\0'));
}

// A 24-bit BMP whose header claims `width` × `height` pixels, with a few bytes of pixels.
QByteArray bmpClaiming(quint32 width, quint32 height)
{
    QByteArray info = littleEndian32(40) + littleEndian32(width) + littleEndian32(height);
    info += QByteArray("\x01\0\x18\0", 4) + QByteArray(24, '\0');
    QByteArray bmp = "BM" + littleEndian32(14 + 40 + 64) + littleEndian32(0) + littleEndian32(54);
    return bmp + info + QByteArray(64, '\x7F');
}

// A 1 × 1 GIF with `frames` frames: the first red, every later one blue.
QByteArray animatedGif(int frames)
{
    QByteArray gif("GIF89a\x01\0\x01\0\x80\0\0", 13);
    gif += QByteArray("\xFF\0\0\0\0\xFF", 6); // colour 0 red, colour 1 blue
    for (int frame = 0; frame < frames; ++frame) {
        gif += QByteArray("\x2C\0\0\0\0\x01\0\x01\0\0", 10);
        // LZW, minimum code size 2: clear, one index, end.
        gif += frame == 0 ? QByteArray("\x02\x02\x44\x01\0", 5) : QByteArray("\x02\x02\x4C\x01\0", 5);
    }
    return gif + ';';
}

bool near(QColor actual, QColor expected)
{
    return std::abs(actual.red() - expected.red()) < 48 && std::abs(actual.green() - expected.green()) < 48
           && std::abs(actual.blue() - expected.blue()) < 48;
}

QColor colorAt(const QImage &image, qreal x, qreal y)
{
    return image.pixelColor(int(x * image.width()), int(y * image.height()));
}

// The average difference per channel of two images of one size.
double meanDifference(const QImage &a, const QImage &b)
{
    const QImage left = a.convertToFormat(QImage::Format_RGB32);
    const QImage right = b.convertToFormat(QImage::Format_RGB32);
    double sum = 0;
    for (int y = 0; y < left.height(); ++y) {
        for (int x = 0; x < left.width(); ++x) {
            const QRgb p = left.pixel(x, y);
            const QRgb q = right.pixel(x, y);
            sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
        }
    }
    return sum / (3.0 * left.width() * left.height());
}

QImage decoded(const QByteArray &bytes, QByteArray *format = nullptr)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    if (format)
        *format = reader.format();
    return reader.read();
}

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString avatarsFolder()
{
    return QDir(appSupportFolder()).filePath(u"Avatars"_s);
}

} // namespace tst_avatar_store_detail

// The photo store over the real data folder: what a stored photo looks like, what is refused, and that a refusal or
// a failed write leaves the earlier photo in place.
class AvatarStoreTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        resetAppSupportFolderForTesting();
        AvatarStore::shared().resetForTesting();
    }
    void cleanup()
    {
        QFile::setPermissions(tst_avatar_store_detail::avatarsFolder(),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QFile::remove(tst_avatar_store_detail::avatarsFolder());
        QDir(tst_avatar_store_detail::avatarsFolder()).removeRecursively();
    }

    void storesAnUprightThumbnail_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QSize>("stored");
        QTest::addColumn<QSize>("upload");
        QTest::addColumn<QColor>("topLeft"); // of the upright image
        const QImage wide = tst_avatar_store_detail::quarters(1000, 500);
        // Orientation 6: the sensor's top row is the picture's right side; upright, the bottom-left quarter
        // comes to the top left.
        QTest::newRow("1000 × 500 turned by its tag")
            << tst_avatar_store_detail::jpegWithOrientation(wide, 6) << QSize(160, 320) << QSize(256, 512)
            << QColor(Qt::blue);
        QTest::newRow("1000 × 500 without a tag")
            << tst_avatar_store_detail::jpegWithOrientation(wide, 1) << QSize(320, 160) << QSize(512, 256)
            << QColor(Qt::red);
        QTest::newRow("200 × 100 is never enlarged")
            << tst_avatar_store_detail::encoded(tst_avatar_store_detail::quarters(200, 100), "png")
            << QSize(200, 100) << QSize(200, 100) << QColor(Qt::red);
    }
    void storesAnUprightThumbnail()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QSize, stored);
        QFETCH(QSize, upload);
        QFETCH(QColor, topLeft);
        AvatarStore &store = AvatarStore::shared();

        QVERIFY(store.save(bytes, u"u1"_s));
        const std::optional<QImage> cached = store.image(u"u1"_s);
        QVERIFY(cached);
        QCOMPARE(cached->size(), stored);
        QVERIFY(tst_avatar_store_detail::near(tst_avatar_store_detail::colorAt(*cached, 0.1, 0.1), topLeft));

        // The file is a JPEG that needs no tag to be shown upright, and holds what memory holds.
        QByteArray format;
        const QImage onDisk =
            tst_avatar_store_detail::decoded(tst_avatar_store_detail::fileBytes(AvatarStore::fileURL(u"u1"_s)), &format);
        QCOMPARE(format, QByteArray("jpeg"));
        QCOMPARE(onDisk.size(), stored);
        QVERIFY(tst_avatar_store_detail::meanDifference(onDisk, *cached) < 4);

        const auto uploadForm = avatarUploadJPEG(bytes);
        QVERIFY(uploadForm);
        const QImage sent = tst_avatar_store_detail::decoded(*uploadForm, &format);
        QCOMPARE(format, QByteArray("jpeg"));
        QCOMPARE(sent.size(), upload);
        QVERIFY(tst_avatar_store_detail::near(tst_avatar_store_detail::colorAt(sent, 0.1, 0.1), topLeft));
    }

    // Only the first frame of an animation is decoded and kept.
    void animationGivesItsFirstFrame()
    {
        QVERIFY(AvatarStore::shared().save(tst_avatar_store_detail::animatedGif(1000), u"u1"_s));
        const std::optional<QImage> cached = AvatarStore::shared().image(u"u1"_s);
        QVERIFY(cached);
        QCOMPARE(cached->size(), QSize(1, 1));
        QVERIFY(tst_avatar_store_detail::near(cached->pixelColor(0, 0), Qt::red));
    }

    void refusesWhatIsNoUsableImage_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        const QByteArray jpeg = tst_avatar_store_detail::encoded(tst_avatar_store_detail::quarters(600, 400), "jpeg");
        QTest::newRow("not an image") << QByteArray("<html>not found</html>");
        QTest::newRow("no bytes") << QByteArray();
        QTest::newRow("truncated JPEG") << jpeg.left(jpeg.size() * 2 / 3);
        QTest::newRow("JPEG without its end") << jpeg.left(jpeg.size() - 2);
        QTest::newRow("0 × 0 image") << tst_avatar_store_detail::bmpClaiming(0, 0);
        QTest::newRow("PNG claiming 60000 × 60000") << tst_avatar_store_detail::pngClaiming(60000, 60000);
        // Decodable: only the bound refuses it (decoded, 8200 × 8200 takes just over 256 MB).
        QTest::newRow("PNG of 8200 × 8200") << tst_avatar_store_detail::blackPng(8200);
        QTest::newRow("BMP claiming 60000 × 60000") << tst_avatar_store_detail::bmpClaiming(60000, 60000);
    }
    void refusesWhatIsNoUsableImage()
    {
        QFETCH(QByteArray, bytes);
        AvatarStore &store = AvatarStore::shared();
        QVERIFY(store.save(tst_avatar_store_detail::encoded(tst_avatar_store_detail::quarters(40, 40), "png"), u"u1"_s));
        const QByteArray before = tst_avatar_store_detail::fileBytes(AvatarStore::fileURL(u"u1"_s));
        QSignalSpy versions(&store, &AvatarStore::versionChanged);

        const auto saved = store.save(bytes, u"u1"_s);
        QVERIFY(!saved);
        QCOMPARE(saved.error(), AvatarStore::Error::corruptInput);
        QCOMPARE(avatarUploadJPEG(bytes).error(), AvatarStore::Error::corruptInput);
        QCOMPARE(versions.count(), 0);
        QCOMPARE(tst_avatar_store_detail::fileBytes(AvatarStore::fileURL(u"u1"_s)), before);
        QCOMPARE(store.image(u"u1"_s)->size(), QSize(40, 40));
        // Also what a new process reads from the file.
        store.resetForTesting();
        QCOMPARE(store.image(u"u1"_s)->size(), QSize(40, 40));
    }

    void failedWriteChangesNothing_data()
    {
        QTest::addColumn<bool>("readOnlyFolder"); // else a file stands where the folder belongs
        QTest::newRow("read-only Avatars folder") << true;
        QTest::newRow("Avatars is a file") << false;
    }
    void failedWriteChangesNothing()
    {
        QFETCH(bool, readOnlyFolder);
        if (readOnlyFolder && ::geteuid() == 0)
            QSKIP("the superuser writes into read-only folders");
        AvatarStore &store = AvatarStore::shared();
        const QString folder = tst_avatar_store_detail::avatarsFolder();
        QVERIFY(store.save(tst_avatar_store_detail::encoded(tst_avatar_store_detail::quarters(40, 40), "png"), u"u1"_s));
        const QByteArray before = tst_avatar_store_detail::fileBytes(AvatarStore::fileURL(u"u1"_s));
        if (readOnlyFolder) {
            QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
        } else {
            QVERIFY(QDir(folder).removeRecursively());
            QFile blocker(folder);
            QVERIFY(blocker.open(QIODevice::WriteOnly));
        }
        QSignalSpy versions(&store, &AvatarStore::versionChanged);

        QImage other(80, 80, QImage::Format_RGB32);
        other.fill(Qt::magenta);
        const auto saved = store.save(tst_avatar_store_detail::encoded(other, "png"), u"u1"_s);
        QVERIFY(!saved);
        QCOMPARE(saved.error(), AvatarStore::Error::writeFailure);
        QCOMPARE(versions.count(), 0);
        QCOMPARE(store.image(u"u1"_s)->size(), QSize(40, 40));
        if (readOnlyFolder)
            QCOMPARE(tst_avatar_store_detail::fileBytes(AvatarStore::fileURL(u"u1"_s)), before);
    }

    // A user found without a photo is not looked for on disk again; a save puts the new photo in memory at once.
    void missingPhotoIsRememberedUntilASave()
    {
        AvatarStore &store = AvatarStore::shared();
        QSignalSpy versions(&store, &AvatarStore::versionChanged);
        QVERIFY(!store.image(u"u2"_s));
        QVERIFY(!QFileInfo::exists(tst_avatar_store_detail::avatarsFolder())); // reading makes no folder

        const QByteArray photo = tst_avatar_store_detail::encoded(tst_avatar_store_detail::quarters(64, 32), "jpeg");
        QVERIFY(QDir().mkpath(tst_avatar_store_detail::avatarsFolder()));
        QFile sideways(AvatarStore::fileURL(u"u2"_s));
        QVERIFY(sideways.open(QIODevice::WriteOnly));
        sideways.write(photo);
        sideways.close();
        QVERIFY(!store.image(u"u2"_s));
        QCOMPARE(versions.count(), 0);

        QVERIFY(store.save(photo, u"u2"_s));
        QCOMPARE(versions.count(), 1);
        QVERIFY(QFile::remove(AvatarStore::fileURL(u"u2"_s)));
        QCOMPARE(store.image(u"u2"_s)->size(), QSize(64, 32));
        QCOMPARE(versions.count(), 1);
    }

    void removalAlwaysTellsObservers()
    {
        AvatarStore &store = AvatarStore::shared();
        QVERIFY(store.save(tst_avatar_store_detail::encoded(tst_avatar_store_detail::quarters(40, 40), "png"), u"u1"_s));
        QSignalSpy versions(&store, &AvatarStore::versionChanged);
        const qint64 version = store.version();
        store.removeAvatar(u"u1"_s);
        store.removeAvatar(u"never-had-one"_s);
        QCOMPARE(versions.count(), 2);
        QCOMPARE(store.version(), version + 2);
        QVERIFY(!store.image(u"u1"_s));
        QVERIFY(!store.image(u"never-had-one"_s));
        QVERIFY(!QFile::exists(AvatarStore::fileURL(u"u1"_s)));
    }

    void fileNamesKeepLettersAndNumbersOnly_data()
    {
        QTest::addColumn<QString>("userID");
        QTest::addColumn<QString>("fileName");
        QTest::newRow("dot and slash") << u"u.1/2"_s << u"avatar-u12.jpg"_s;
        QTest::newRow("plain") << u"u12"_s << u"avatar-u12.jpg"_s;
        QTest::newRow("Chinese") << u"李雷"_s << u"avatar-李雷.jpg"_s;
        QTest::newRow("underscore, dash, space") << u"a_b-c d"_s << u"avatar-a_b-cd.jpg"_s;
        QTest::newRow("only slashes and dots") << u"/../.."_s << u"avatar-.jpg"_s;
        QTest::newRow("empty") << QString() << u"avatar-.jpg"_s;
        QTest::newRow("outside the basic plane") << u"a𝟘b"_s << u"avatar-a𝟘b.jpg"_s;
    }
    void fileNamesKeepLettersAndNumbersOnly()
    {
        QFETCH(QString, userID);
        QFETCH(QString, fileName);
        const QFileInfo path(AvatarStore::fileURL(userID));
        QCOMPARE(path.fileName(), fileName);
        QCOMPARE(path.absolutePath(), QFileInfo(tst_avatar_store_detail::avatarsFolder()).absoluteFilePath());
    }

    // Ids that differ only in removed characters share one photo.
    void reducedIdsShareOnePhoto()
    {
        AvatarStore &store = AvatarStore::shared();
        QVERIFY(store.save(tst_avatar_store_detail::encoded(tst_avatar_store_detail::quarters(30, 20), "png"), u"u.1/2"_s));
        QCOMPARE(store.image(u"u12"_s)->size(), QSize(30, 20));
        QVERIFY(store.save(tst_avatar_store_detail::encoded(tst_avatar_store_detail::quarters(30, 20), "png"), u"李雷"_s));
        QVERIFY(QFile::exists(QDir(tst_avatar_store_detail::avatarsFolder()).filePath(u"avatar-李雷.jpg"_s)));
    }
};

PELKO_TEST(AvatarStoreTest)
#include "tst_avatar_store.moc"
