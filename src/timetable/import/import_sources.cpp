// Import sources: which file is read how, and the images that photos and PDF pages become.
#include "timetable/import/timetable_importer.h"

#include "core/module_loader.h"
#include "platform/pdf_module.h"

#include <QBuffer>
#include <QImageReader>
#include <QPainter>
#include <QSizeF>
#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace pelko::import_sources_detail {

// A size cut to whole pixels. The guard keeps a product that should be whole (842 points × 2600 / 842) from
// falling one pixel short on floating-point error.
int wholePixels(double value)
{
    return int(std::floor(value + 1e-6));
}

constexpr double kPageLongSide = 2600;
constexpr double kPageMaxScale = 4;
constexpr int kPhotoMaxSide = 3000;

} // namespace pelko::import_sources_detail

namespace pelko::TimetableImporter {

bool isCalendarSource(const Source &source)
{
    return source.isICS || source.data.startsWith("BEGIN:VCALENDAR");
}

bool isPDFSource(const Source &source)
{
    return !isCalendarSource(source) && (source.isPDF || source.data.startsWith("%PDF"));
}

QList<NamedImage> gatherImages(const QList<Source> &sources)
{
    QList<NamedImage> images;
    for (const Source &source : sources) {
        if (images.size() >= kMaxImages)
            break;
        if (isCalendarSource(source) || source.data.size() > kMaxSourceBytes)
            continue;
        QList<QImage> found;
        if (isPDFSource(source)) {
            // Pages past the import's limit would be rendered only to be dropped.
            found = pdfPageImages(source.data, kMaxImages - int(images.size()));
        } else if (std::optional<QImage> photo = photoImage(source.data)) {
            found.append(*photo);
        }
        for (const QImage &image : std::as_const(found)) {
            if (images.size() < kMaxImages)
                images.append(NamedImage{source.name, image});
        }
    }
    return images;
}

QList<QImage> pdfPageImages(const QByteArray &data, int maxPages)
{
    namespace detail = import_sources_detail;
    // Without the PDF module no page can be read, as with a file that is no PDF.
    PdfModule *module = loadModule<PdfModule>();
    const std::unique_ptr<PdfModule::Document> document = module ? module->openData(data) : nullptr;
    if (!document)
        return {};

    QList<QImage> images;
    const int pages = std::min({std::max(document->pageCount(), 1), kMaxImages, maxPages});
    for (int page = 0; page < pages; ++page) {
        const QSizeF points = document->pagePointSize(page);
        const double longer = std::max(points.width(), points.height());
        if (!(longer > 0))
            continue;
        const double scale = std::min(detail::kPageLongSide / longer, detail::kPageMaxScale);
        const QSize pixels(detail::wholePixels(points.width() * scale), detail::wholePixels(points.height() * scale));
        if (pixels.isEmpty())
            continue;
        const QImage rendered = document->render(page, pixels);
        if (rendered.isNull())
            continue;
        // The page's own background may be transparent; the recogniser reads dark text on white.
        QImage image(pixels, QImage::Format_RGB32);
        if (image.isNull())
            continue;
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.drawImage(QPoint(0, 0), rendered);
        painter.end();
        images.append(image);
    }
    return images;
}

std::optional<QImage> photoImage(const QByteArray &data)
{
    namespace detail = import_sources_detail;
    QByteArray bytes = data;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::ReadOnly))
        return std::nullopt;
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    if (!reader.canRead())
        return std::nullopt;
    // Decoding at the final size keeps a large photo from being unpacked whole first, where the format allows.
    const QSize size = reader.size();
    const int longer = std::max(size.width(), size.height());
    if (size.isValid() && longer > detail::kPhotoMaxSide) {
        const double scale = double(detail::kPhotoMaxSide) / longer;
        reader.setScaledSize(QSize(std::max(1, int(size.width() * scale)), std::max(1, int(size.height() * scale))));
    }
    QImage image = reader.read();
    if (image.isNull())
        return std::nullopt;
    return image;
}

QImage enlargedForRecognition(const QImage &image)
{
    const int shorter = std::min(image.width(), image.height());
    const int longer = std::max(image.width(), image.height());
    if (shorter < 1 || shorter > 1199)
        return image;
    const double factor = std::min(1600.0 / shorter, 4000.0 / longer);
    if (!(factor > 1.05))
        return image;
    const QSize size(import_sources_detail::wholePixels(image.width() * factor),
                     import_sources_detail::wholePixels(image.height() * factor));
    QImage enlarged = opaqueImage(image).scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return enlarged.isNull() ? image : enlarged;
}

} // namespace pelko::TimetableImporter
