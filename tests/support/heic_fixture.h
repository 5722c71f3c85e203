#pragma once
// HEIF photos for tests, written with libheif itself (HEVC), as a phone would save them.
#include <QByteArray>
#include <QImage>

namespace pelko::test {

// The image encoded as a HEIC file; empty when the library has no HEVC encoder.
QByteArray encodeHeic(const QImage &image, int quality = 80);

} // namespace pelko::test
