/*
 * Looks for a case below the source folder compiled in as PELKO_SOURCE_DIR, the plain file before
 * the packed one, and returns its bytes or writes them out. A case that is missing or does not
 * inflate comes back as an empty array, which writeDamagedLibrary reports as false.
 */
#include "support/damaged_library.h"

#include <QFile>
#include <zlib.h>

using namespace Qt::StringLiterals;

namespace pelko::test {

namespace damaged_library_detail {

QByteArray inflated(const QByteArray &packed)
{
    // Adding 16 to the window bits makes zlib expect a gzip header and trailer.
    z_stream stream{};
    if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK)
        return {};
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(packed.constData()));
    stream.avail_in = uInt(packed.size());
    QByteArray out;
    int status = Z_OK;
    // Input that breaks off early ends the loop too: inflate then makes no progress and returns
    // Z_BUF_ERROR.
    while (status == Z_OK) {
        char chunk[65536];
        stream.next_out = reinterpret_cast<Bytef *>(chunk);
        stream.avail_out = sizeof(chunk);
        status = inflate(&stream, Z_NO_FLUSH);
        out.append(chunk, qsizetype(sizeof(chunk) - stream.avail_out));
    }
    inflateEnd(&stream);
    return status == Z_STREAM_END ? out : QByteArray();
}

} // namespace damaged_library_detail

QByteArray damagedLibrary(const QString &name)
{
    const QString cases = QStringLiteral(PELKO_SOURCE_DIR) + u"/tests/fuzz/cases/library-store/"_s;
    QFile plain(cases + name + u".sqlite"_s);
    if (plain.open(QIODevice::ReadOnly))
        return plain.readAll();
    QFile packed(cases + name + u".sqlite.gz"_s);
    if (!packed.open(QIODevice::ReadOnly))
        return {};
    return damaged_library_detail::inflated(packed.readAll());
}

bool writeDamagedLibrary(const QString &name, const QString &path)
{
    const QByteArray bytes = damagedLibrary(name);
    QFile file(path);
    // Empty bytes are ruled out before the open, which would truncate a file already at `path`.
    return !bytes.isEmpty() && file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace pelko::test
