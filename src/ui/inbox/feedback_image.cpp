/*
 * Reads picture bytes from a file or from memory and turns them into a JPEG within a byte budget,
 * plus a small preview. Bytes are decoded by Qt or, failing that, as HEIF, then flattened to
 * opaque pixels, scaled and encoded in a loop that stops at the first result that fits. File
 * reading and preparation each have a coroutine that runs the blocking function on a worker thread
 * and awaits its future. A failure at a step gives an empty image or optional, which the caller
 * passes on as nothing.
 */
#include "ui/inbox/feedback_image.h"

#include "core/file_type.h"
#include "core/module_loader.h"
#include "platform/heif_module.h"

#include <QBuffer>
#include <QCoroFuture>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QtConcurrentRun>

namespace pelko {

namespace feedback_image_detail {

// The most pixels decoded at once: what Qt's own allocation limit allows for 32-bit pixels.
qint64 maxPixels()
{
    // Qt takes a limit of 0 as no limit, so 256 stands in for it here: 256 MiB at four bytes a
    // pixel allows 67,108,864 pixels.
    const qint64 limitMiB = QImageReader::allocationLimit() > 0 ? QImageReader::allocationLimit() : 256;
    return limitMiB * 1024 * 1024 / 4;
}

QImage decodeHeif(const QByteArray &bytes)
{
    auto *heif = loadModule<HeifModule>();
    if (!heif || !heif->isHeif(bytes))
        return {};
    const HeifPicture picture = heif->decode(bytes, maxPixels());
    if (picture.isNull())
        return {};
    // This QImage constructor only borrows the pixel bytes, which belong to the local picture;
    // copy() gives the result its own before they go away.
    return QImage(reinterpret_cast<const uchar *>(picture.rgba.constData()), picture.width, picture.height,
                  picture.bytesPerLine, QImage::Format_RGBA8888)
        .copy();
}

QImage decode(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly))
        return {};
    QImageReader reader(&buffer);
    // Applied by read(), while size() below still tells the unrotated size. A quarter turn only
    // swaps the sides, so the pixel count is the same.
    reader.setAutoTransform(true);
    if (!reader.canRead())
        return decodeHeif(bytes);
    // A small file may claim an enormous picture: refuse it by its header, before any pixel is allocated.
    const QSize declared = reader.size();
    if (declared.isValid() && qint64(declared.width()) * declared.height() > maxPixels())
        return {};
    return reader.read();
}

// Transparent pixels on white: JPEG has no alpha, and left alone they would turn black.
QImage flattened(const QImage &image)
{
    if (!image.hasAlphaChannel())
        return image.convertToFormat(QImage::Format_RGB32);
    QImage flat(image.size(), QImage::Format_RGB32);
    flat.fill(Qt::white);
    QPainter painter(&flat);
    painter.drawImage(0, 0, image);
    painter.end();
    return flat;
}

std::optional<QByteArray> encodeJpeg(const QImage &image, int quality)
{
    QByteArray bytes;
    QBuffer out(&bytes);
    if (!out.open(QIODevice::WriteOnly))
        return std::nullopt;
    QImageWriter writer(&out, "jpeg");
    writer.setQuality(quality);
    writer.setProgressiveScanWrite(false);
    if (!writer.write(image))
        return std::nullopt;
    return bytes;
}

QImage preview(const QByteArray &jpeg)
{
    QBuffer buffer;
    buffer.setData(jpeg);
    if (!buffer.open(QIODevice::ReadOnly))
        return {};
    QImageReader reader(&buffer, "jpeg");
    const QSize size = reader.size();
    if (!size.isValid())
        return {};
    // The reader scales while it decodes: a 1400 × 1050 JPEG comes out at 200 × 150, and one
    // within 200 on both sides keeps its size.
    const int side = FeedbackImage::kPreviewSide;
    if (size.width() > side || size.height() > side)
        reader.setScaledSize(size.scaled(side, side, Qt::KeepAspectRatio));
    return reader.read();
}

// The path is taken by value because the coroutine can be suspended after the caller's argument is
// gone.
QCoro::Task<std::optional<QByteArray>> readInBackground(QString path)
{
    QFuture<std::optional<QByteArray>> reading = QtConcurrent::run([path] { return readFeedbackImageFile(path); });
    co_return co_await reading;
}

QCoro::Task<std::optional<QByteArray>> bytesAtHand(QByteArray bytes)
{
    co_return bytes;
}

} // namespace feedback_image_detail

std::optional<FeedbackImage> FeedbackImage::prepare(const QByteArray &bytes, qsizetype maxBytes)
{
    using namespace feedback_image_detail;
    const QImage decoded = decode(bytes);
    if (decoded.isNull())
        return std::nullopt;
    const QImage image = flattened(decoded);
    // Starts as an invalid size, which no image matches. A 1000 × 600 image is encoded unscaled
    // for 1400, skipped for 1100 and scaled to 800 × 480 for the last side.
    QSize tried;
    for (const int side : kSides) {
        const bool larger = image.width() > side || image.height() > side;
        const QImage sized = larger ? image.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation) : image;
        // A small image comes out the same at every side: its attempts were all made already.
        if (sized.size() == tried)
            continue;
        tried = sized.size();
        // Quality gives way before size: the four qualities are tried at one side before the next
        // smaller side, so there are at most twelve encodings.
        for (const int quality : kQualities) {
            const std::optional<QByteArray> jpeg = encodeJpeg(sized, quality);
            if (!jpeg)
                return std::nullopt;
            if (jpeg->size() > maxBytes)
                continue;
            // Made from the finished JPEG rather than the source, so the tile shows what the
            // report carries.
            QImage small = feedback_image_detail::preview(*jpeg);
            if (small.isNull())
                return std::nullopt;
            return FeedbackImage{QUuid::createUuid(), *jpeg, std::move(small)};
        }
    }
    return std::nullopt;
}

QCoro::Task<std::optional<FeedbackImage>> FeedbackImage::prepareInBackground(QByteArray bytes, qsizetype maxBytes)
{
    QFuture<std::optional<FeedbackImage>> preparing =
        QtConcurrent::run([bytes, maxBytes] { return FeedbackImage::prepare(bytes, maxBytes); });
    co_return co_await preparing;
}

std::optional<QByteArray> readFeedbackImageFile(const QString &path, qint64 limit)
{
    // A named pipe or a device named like a picture is never opened: the read would wait for a writer or not end.
    if (fileTypeOf(path) != FileType::regular)
        return std::nullopt;
    const QFileInfo info(path);
    // When the size cannot be told, reading decides.
    if (info.exists() && info.size() > limit)
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // Chunks of 1 MiB bound the memory a growing file can take: the limit is tested after each
    // one, so it is passed by one chunk at most.
    constexpr qint64 kChunk = 1 << 20;
    QByteArray bytes;
    while (true) {
        const QByteArray chunk = file.read(kChunk);
        if (chunk.isEmpty()) {
            // An empty chunk means either the end or a failure. Only the error state tells them
            // apart, and without this test a file cut short by an error would pass as whole.
            if (file.error() != QFileDevice::NoError)
                return std::nullopt;
            break;
        }
        bytes += chunk;
        // The file grew while it was read.
        if (bytes.size() > limit)
            return std::nullopt;
    }
    return bytes;
}

FeedbackImageSource feedbackFileSource(const QString &path)
{
    // The function keeps its own copy of the path, and nothing is read until it is called.
    return [path] { return feedback_image_detail::readInBackground(path); };
}

FeedbackImageSource feedbackBytesSource(const QByteArray &bytes)
{
    return [bytes] { return feedback_image_detail::bytesAtHand(bytes); };
}

} // namespace pelko
