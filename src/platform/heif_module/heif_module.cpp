// HEIF decoding through libheif: the photos of phones, which Qt's image plugins do not read here.
#include "platform/heif_module.h"

#include <libheif/heif.h>

#include <cstring>
#include <memory>

namespace pelko::heif_module_detail {

// These deleters let unique_ptr give libheif's objects back on each early return of decode.
struct ContextDeleter {
    void operator()(heif_context *context) const { heif_context_free(context); }
};
struct HandleDeleter {
    void operator()(heif_image_handle *handle) const { heif_image_handle_release(handle); }
};
struct ImageDeleter {
    void operator()(heif_image *image) const { heif_image_release(image); }
};

// Holds no state: decode keeps its work in local objects, so one instance can serve several
// callers.
class Module final : public HeifModule
{
public:
    bool isHeif(const QByteArray &bytes) override
    {
        if (bytes.size() < 12)
            return false;
        // At most 64 bytes are shown to the library, which also keeps the size within an int.
        const heif_filetype_result kind =
            heif_check_filetype(reinterpret_cast<const uint8_t *>(bytes.constData()), int(std::min<qsizetype>(bytes.size(), 64)));
        // Only a definite yes counts; the library's "maybe" and "unsupported" answers are a no.
        return kind == heif_filetype_yes_supported;
    }

    HeifPicture decode(const QByteArray &bytes, qint64 maxPixels) override
    {
        if (!isHeif(bytes))
            return {};
        // Declared before the handle and the image, so it is freed after them.
        std::unique_ptr<heif_context, ContextDeleter> context(heif_context_alloc());
        if (!context)
            return {};
        // The bytes outlive the context: no copy.
        if (heif_context_read_from_memory_without_copy(context.get(), bytes.constData(), size_t(bytes.size()), nullptr)
                .code
            != heif_error_Ok)
            return {};
        heif_image_handle *rawHandle = nullptr;
        if (heif_context_get_primary_image_handle(context.get(), &rawHandle).code != heif_error_Ok)
            return {};
        std::unique_ptr<heif_image_handle, HandleDeleter> handle(rawHandle);
        // Multiplied in 64 bits: 50000 × 50000 is 2.5 billion, more than an int holds.
        const qint64 declared =
            qint64(heif_image_handle_get_width(handle.get())) * qint64(heif_image_handle_get_height(handle.get()));
        if (declared <= 0 || declared > maxPixels)
            return {};
        heif_image *rawImage = nullptr;
        // Interleaved RGBA puts four bytes to a pixel, which the width * 4 below relies on.
        if (heif_decode_image(handle.get(), &rawImage, heif_colorspace_RGB, heif_chroma_interleaved_RGBA, nullptr).code
            != heif_error_Ok)
            return {};
        std::unique_ptr<heif_image, ImageDeleter> image(rawImage);
        int stride = 0;
        const uint8_t *plane = heif_image_get_plane_readonly(image.get(), heif_channel_interleaved, &stride);
        const int width = heif_image_get_width(image.get(), heif_channel_interleaved);
        const int height = heif_image_get_height(image.get(), heif_channel_interleaved);
        // The decoded size is checked afresh, as it may differ from the declared one.
        if (!plane || width <= 0 || height <= 0 || stride < width * 4 || qint64(width) * height > maxPixels)
            return {};
        HeifPicture picture;
        picture.width = width;
        picture.height = height;
        // Rows are packed: a width of 101 gives 404 bytes, whatever padding the library's stride
        // adds.
        picture.bytesPerLine = width * 4;
        picture.rgba.resize(qsizetype(picture.bytesPerLine) * height);
        for (int row = 0; row < height; ++row)
            std::memcpy(picture.rgba.data() + qsizetype(row) * picture.bytesPerLine, plane + qsizetype(row) * stride,
                        size_t(picture.bytesPerLine));
        return picture;
    }
};

} // namespace pelko::heif_module_detail

extern "C" Q_DECL_EXPORT void *pelko_module()
{
    // Owned by this library; the caller must not delete it.
    static pelko::heif_module_detail::Module module;
    // The void pointer has to be cast back to HeifModule, so it is made from exactly that type.
    return static_cast<pelko::HeifModule *>(&module);
}
