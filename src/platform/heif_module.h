#pragma once
// The interface of the HEIF module (libheif), which the screenshot preparation loads the first time it meets an
// image Qt cannot read; the module is built from platform/heif_module/. Only Qt Core types cross it: the pixels come
// back as a plain buffer.
#include <QByteArray>

namespace pelko {

// Decoded pixels: 8-bit RGBA, `bytesPerLine` a row, the file's rotation and mirroring applied. Empty when the bytes
// are no HEIF image, cannot be decoded or would need more than the allowed pixels.
struct HeifPicture {
    QByteArray rgba;
    int width = 0;
    int height = 0;
    int bytesPerLine = 0;

    bool isNull() const { return rgba.isEmpty(); }
};

class HeifModule
{
public:
    static constexpr const char *kModuleName = "heif";

    virtual ~HeifModule() = default;
    // Whether the bytes start like a HEIF file the library can read; cheap, nothing is decoded.
    virtual bool isHeif(const QByteArray &bytes) = 0;
    // Decodes the primary image. An image whose declared width × height exceeds `maxPixels` is refused before any
    // pixel is decoded. Safe to call from any thread.
    virtual HeifPicture decode(const QByteArray &bytes, qint64 maxPixels) = 0;
};

} // namespace pelko
