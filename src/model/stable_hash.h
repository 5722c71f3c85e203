#pragma once
#include <QString>

namespace pelko {

// 64-bit FNV-1a over the text's UTF-8 bytes, read as a signed integer. Stored in blobs and compared across runs
// and devices, so it must never change: no normalisation, trimming or case folding.
qint64 fnv1aHash(QStringView text);

} // namespace pelko
