/*
 * Tests how a picture becomes a feedback attachment: FeedbackImage::prepare() turns encoded bytes
 * into a JPEG within a byte budget, with a preview and an id, and readFeedbackImageFile() reads a
 * file only up to a size limit. The helpers build the input in memory, and the results are decoded
 * again to check size and colours. JPEG changes colours slightly, so pixels are compared with a
 * tolerance. Input that cannot be used has to give an empty result.
 */
#include "support/heic_fixture.h"
#include "support/test_registry.h"
#include "ui/inbox/feedback_image.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>
#include <zlib.h>

using namespace Qt::StringLiterals;

namespace pelko {

namespace feedback_image_test {

// A quality of -1 leaves the choice to the writer's default. The buffer writes straight into
// bytes, which is complete once write() returns.
QByteArray encoded(const QImage &image, const char *format, int quality = -1)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setQuality(quality);
    writer.write(image);
    return bytes;
}

// Every pixel random: the worst case for JPEG, which needs the smaller sizes and lower qualities.
QImage noise(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    // The fixed seed gives the same pixels on each run, so a size that fits the budget once fits
    // it again.
    QRandomGenerator random(7);
    for (int y = 0; y < height; ++y) {
        // RGB32 stores each pixel in 32 bits with the top byte set to 0xff, so a row can be filled
        // as whole numbers while the random bits supply only the colour.
        auto *line = reinterpret_cast<quint32 *>(image.scanLine(y));
        for (int x = 0; x < width; ++x)
            line[x] = 0xff000000u | (random.generate() & 0xffffffu);
    }
    return image;
}

// Left half red, right half blue.
QImage halves(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::blue);
    QPainter painter(&image);
    painter.fillRect(0, 0, width / 2, height, Qt::red);
    return image;
}

// A JPEG whose EXIF block says: turn 90° clockwise to show (orientation 6).
QByteArray jpegTurnedClockwise(const QImage &image)
{
    const QByteArray plain = encoded(image, "jpeg", 90);
    // The segment length counts its own two bytes but not the marker: 2 + 6 for the Exif name + 8
    // for the TIFF header + 2 for the entry count + 12 for the entry + 4 for the next offset = 34,
    // or 0x22. It has to be adjusted if an entry is added.
    QByteArray exif = QByteArray::fromHex("FFE10022"                 // APP1, 34 bytes
                                          "457869660000"             // "Exif\0\0"
                                          "4D4D002A00000008"         // big-endian TIFF, IFD at 8
                                          "0001"                     // one entry
                                          "011200030000000100060000" // Orientation, SHORT, 1, 6
                                          "00000000");               // no next IFD
    // The first two bytes are the start marker of the JPEG, and the EXIF segment has to follow
    // directly after it.
    return plain.left(2) + exif + plain.mid(2);
}

// A chunk is length, type, data and checksum, with numbers in big-endian order. The length covers
// the data alone, while the checksum covers type and data but not the length.
QByteArray pngChunk(const QByteArray &type, const QByteArray &data)
{
    QByteArray chunk(4, '\0');
    qToBigEndian<quint32>(quint32(data.size()), chunk.data());
    const QByteArray body = type + data;
    QByteArray crc(4, '\0');
    qToBigEndian<quint32>(quint32(crc32(0, reinterpret_cast<const Bytef *>(body.constData()), uInt(body.size()))),
                          crc.data());
    return chunk + body + crc;
}

// A valid PNG header that claims 30,000 × 30,000 pixels, followed by almost nothing.
QByteArray hugeClaimPng()
{
    QByteArray header(13, '\0');
    qToBigEndian<quint32>(30000, header.data());
    qToBigEndian<quint32>(30000, header.data() + 4);
    header[8] = 8; // bit depth
    header[9] = 6; // RGBA
    // Signature and checksums are correct, so a reader cannot turn the file down as damaged before
    // it meets the claimed size. At four bytes a pixel that would need 3.6 GB.
    return QByteArray::fromHex("89504E470D0A1A0A") + pngChunk("IHDR", header)
        + pngChunk("IDAT", QByteArray::fromHex("789c030000000001")) + pngChunk("IEND", {});
}

// Asks the reader for the size without decoding the picture, and names the format so that only a
// JPEG gives a valid answer.
QSize jpegSize(const QByteArray &jpeg)
{
    QBuffer buffer;
    buffer.setData(jpeg);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "jpeg");
    return reader.size();
}

QImage jpegImage(const QByteArray &jpeg)
{
    return QImage::fromData(jpeg, "JPEG");
}

// Allows less than 40 of 255 per channel for JPEG losses. That is far too little to confuse red
// with blue, which differ by 255 in two channels.
bool near(QColor actual, QColor expected)
{
    return std::abs(actual.red() - expected.red()) < 40 && std::abs(actual.green() - expected.green()) < 40
        && std::abs(actual.blue() - expected.blue()) < 40;
}

} // namespace feedback_image_test

namespace fit = feedback_image_test;

class FeedbackImagePrepareTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void largeNoiseStaysWithinTheBudget()
    {
        const QByteArray png = fit::encoded(fit::noise(4000, 3000), "png");
        const std::optional<FeedbackImage> image = FeedbackImage::prepare(png);
        QVERIFY(image);
        QVERIFY(image->jpeg.size() <= FeedbackImage::kMaxBytes);
        // The start marker of a JPEG: the result is a JPEG although the input was a PNG.
        QVERIFY(image->jpeg.startsWith("\xFF\xD8"));
        const QSize size = fit::jpegSize(image->jpeg);
        QVERIFY(std::max(size.width(), size.height()) <= 1400);
        // 4000 × 3000 is 4:3, so width × 3 must equal height × 4 exactly. 1400 × 1050 fits, as
        // both sides give 4200; a size rounded off the ratio fails.
        QCOMPARE(size.width() * 3, size.height() * 4);
        QVERIFY(std::max(image->preview.width(), image->preview.height()) <= FeedbackImage::kPreviewSide);
        QVERIFY(!image->id.isNull());
    }

    void smallImageKeepsItsSizeAndEachGetsItsOwnId()
    {
        const QByteArray png = fit::encoded(fit::halves(300, 200), "png");
        const std::optional<FeedbackImage> first = FeedbackImage::prepare(png);
        const std::optional<FeedbackImage> second = FeedbackImage::prepare(png);
        QVERIFY(first && second);
        QCOMPARE(fit::jpegSize(first->jpeg), QSize(300, 200));
        // The longer side shrinks from 300 to 200, and the shorter to 200 × 200 / 300 = 133.3,
        // which becomes 133. The JPEG itself keeps the full 300 × 200.
        QCOMPARE(first->preview.size(), QSize(200, 133));
        QVERIFY(first->id != second->id);
    }

    void exifOrientationIsApplied()
    {
        const std::optional<FeedbackImage> image =
            FeedbackImage::prepare(fit::jpegTurnedClockwise(fit::halves(120, 60)));
        QVERIFY(image);
        const QImage upright = fit::jpegImage(image->jpeg);
        // Width and height swap, so the turn is made in the pixels themselves and does not depend
        // on a viewer reading the EXIF block.
        QCOMPARE(upright.size(), QSize(60, 120));
        // Turned clockwise, the left (red) half is on top.
        QVERIFY(fit::near(upright.pixelColor(30, 20), Qt::red));
        QVERIFY(fit::near(upright.pixelColor(30, 100), Qt::blue));
    }

    void transparencyIsLaidOnWhite()
    {
        QImage clear(200, 100, QImage::Format_ARGB32);
        clear.fill(Qt::transparent);
        // The temporary painter ends with this statement, so the drawing is complete before the
        // image is encoded. Only the left 50 of 200 columns become opaque; the pixel checked at x
        // = 150 stays transparent.
        QPainter(&clear).fillRect(0, 0, 50, 100, QColor(0, 128, 0, 255));
        const std::optional<FeedbackImage> image = FeedbackImage::prepare(fit::encoded(clear, "png"));
        QVERIFY(image);
        const QImage flat = fit::jpegImage(image->jpeg);
        QVERIFY(fit::near(flat.pixelColor(150, 50), Qt::white));
        QVERIFY(fit::near(flat.pixelColor(20, 50), QColor(0, 128, 0)));
    }

    void heicImports()
    {
        const QByteArray heic = pelko::test::encodeHeic(fit::halves(320, 240));
        // Checked first, so that a missing HEVC encoder is reported as such and not as a failed
        // import.
        QVERIFY2(!heic.isEmpty(), "libheif could not encode HEVC");
        const std::optional<FeedbackImage> image = FeedbackImage::prepare(heic);
        QVERIFY(image);
        const QImage decoded = fit::jpegImage(image->jpeg);
        QCOMPARE(decoded.size(), QSize(320, 240));
        QVERIFY(fit::near(decoded.pixelColor(40, 120), Qt::red));
        QVERIFY(fit::near(decoded.pixelColor(280, 120), Qt::blue));
    }

    void badInputIsUnusable_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        // Noise hardly compresses, so half of this file really lacks half of the picture.
        const QByteArray png = fit::encoded(fit::noise(400, 300), "png");
        QTest::newRow("no image") << QByteArray("this is a text file, not a picture\n");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("truncated png") << png.left(png.size() / 2);
        // The signature takes 8 bytes and the header chunk 25, so 40 bytes hold a complete header
        // and only 7 bytes of what follows: the size is known but there are no pixels.
        QTest::newRow("header only") << png.left(40);
        QTest::newRow("claims 30000x30000") << fit::hugeClaimPng();
        QTest::newRow("truncated heic") << pelko::test::encodeHeic(fit::halves(320, 240)).left(200);
    }
    void badInputIsUnusable()
    {
        QFETCH(QByteArray, bytes);
        QVERIFY(!FeedbackImage::prepare(bytes));
    }

    void nothingFitsATinyBudget()
    {
        // The second argument replaces the default budget. When no size and quality fits 500 bytes
        // the result is empty, never a JPEG over the budget.
        QVERIFY(!FeedbackImage::prepare(fit::encoded(fit::noise(400, 300), "png"), 500));
    }

    void preparesInTheBackground()
    {
        const QByteArray png = fit::encoded(fit::halves(300, 200), "png");
        // The outer optional tells whether the coroutine has finished, the inner one whether the
        // picture could be used. A single optional could not tell a failure from work still
        // running.
        std::optional<std::optional<FeedbackImage>> result;
        // The lambda captures nothing and takes parameters instead. Parameters are copied into the
        // coroutine and last as long as it does, while captures would vanish with the temporary
        // lambda at the first suspension.
        [](QByteArray bytes, std::optional<std::optional<FeedbackImage>> *out) -> QCoro::Task<> {
            *out = co_await FeedbackImage::prepareInBackground(bytes);
        }(png, &result);
        QTRY_VERIFY(result.has_value());
        QVERIFY(result->has_value());
    }
};

class FeedbackImageFileTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void filesUpToTheLimitAreRead()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString exact = dir.filePath(u"exact.png"_s);
        const QString over = dir.filePath(u"over.png"_s);
        // The limit is inclusive: a file of exactly that size is read, and one byte more is
        // refused.
        for (const auto &[path, size] : {std::pair{exact, kFeedbackImageFileLimit},
                                         std::pair{over, kFeedbackImageFileLimit + 1}}) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QVERIFY(file.resize(size)); // sparse: no 40 MiB written
        }
        const std::optional<QByteArray> read = readFeedbackImageFile(exact);
        QVERIFY(read);
        QCOMPARE(read->size(), kFeedbackImageFileLimit);
        QVERIFY(!readFeedbackImageFile(over));
        // Refused by its size alone: not even opened, so a file without read permission gives the same.
        QFile::setPermissions(over, QFileDevice::WriteOwner);
        QVERIFY(!readFeedbackImageFile(over));
    }

    // The smaller limit of 3 MiB passed here keeps the test quick, since that much has to be read
    // before the size is known to be too large.
    void aFileThatGrowsWhileReadIsRefused()
    {
        // A device file tells no size and never ends: reading stops past the limit.
        QVERIFY(!readFeedbackImageFile(u"/dev/zero"_s, 3 * 1024 * 1024));
    }

    void missingFileGivesNothing()
    {
        QVERIFY(!readFeedbackImageFile(u"/nonexistent/pelko/picture.png"_s));
    }
};

PELKO_TEST(FeedbackImagePrepareTest)
PELKO_TEST(FeedbackImageFileTest)

} // namespace pelko

#include "tst_feedback_image.moc"
