/*
 * Encodes a QImage as HEVC through libheif and collects the file in memory through a writer
 * callback. When the encoder, the picture or the encoding fails, the later steps are skipped and
 * the result stays empty.
 */
#include "support/heic_fixture.h"

#include <libheif/heif.h>

#include <cstring>

namespace pelko::test {

namespace heic_fixture_detail {

heif_error appendBytes(heif_context *, const void *data, size_t size, void *target)
{
    // libheif may deliver the file in several pieces, so each is appended; target is the byte
    // array given to heif_context_write.
    static_cast<QByteArray *>(target)->append(static_cast<const char *>(data), qsizetype(size));
    return heif_error{heif_error_Ok, heif_suberror_Unspecified, ""};
}

} // namespace heic_fixture_detail

QByteArray encodeHeic(const QImage &image, int quality)
{
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    heif_context *context = heif_context_alloc();
    heif_encoder *encoder = nullptr;
    QByteArray bytes;
    if (heif_context_get_encoder_for_format(context, heif_compression_HEVC, &encoder).code == heif_error_Ok) {
        heif_encoder_set_lossy_quality(encoder, quality);
        heif_image *picture = nullptr;
        if (heif_image_create(rgb.width(), rgb.height(), heif_colorspace_RGB, heif_chroma_interleaved_RGB, &picture)
                .code
            == heif_error_Ok) {
            heif_image_add_plane(picture, heif_channel_interleaved, rgb.width(), rgb.height(), 8);
            int stride = 0;
            uint8_t *plane = heif_image_get_plane(picture, heif_channel_interleaved, &stride);
            // Copied row by row because both sides may pad their rows: at width 101 a row holds
            // 303 bytes, while QImage aligns it to 304 and libheif reports its own stride.
            for (int row = 0; row < rgb.height(); ++row)
                std::memcpy(plane + qsizetype(row) * stride, rgb.constScanLine(row), size_t(rgb.width()) * 3);
            if (heif_context_encode_image(context, picture, encoder, nullptr, nullptr).code == heif_error_Ok) {
                heif_writer writer{1, &heic_fixture_detail::appendBytes};
                heif_context_write(context, &writer, &bytes);
            }
            heif_image_release(picture);
        }
        heif_encoder_release(encoder);
    }
    heif_context_free(context);
    return bytes;
}

} // namespace pelko::test
