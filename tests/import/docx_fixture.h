#pragma once
// Word documents assembled byte by byte, so a test can write exactly the archive it needs: stored or deflated
// entries, a data descriptor, a comment, and the broken or hostile variants a reader must survive.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QtEndian>
#include <algorithm>
#include <optional>
#include <zlib.h>

namespace pelko::test {

struct ZipEntry {
    QString name;
    QByteArray content;
    bool deflated = true;
    // Sizes and CRC left 0 in the local header and given in a descriptor after the data.
    bool dataDescriptor = false;
    bool encrypted = false;
    quint16 method = 0xFFFF; // 0xFFFF: 8 when deflated, else 0
    // Overrides of what the central directory declares.
    std::optional<quint32> declaredCompressed;
    std::optional<quint32> declaredUncompressed;
    std::optional<quint32> declaredOffset;
};

inline QByteArray rawDeflate(const QByteArray &data)
{
    z_stream stream{};
    deflateInit2(&stream, Z_BEST_SPEED, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    QByteArray out(int(deflateBound(&stream, uLong(data.size()))), '\0');
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.data()));
    stream.avail_in = uInt(data.size());
    stream.next_out = reinterpret_cast<Bytef *>(out.data());
    stream.avail_out = uInt(out.size());
    deflate(&stream, Z_FINISH);
    out.truncate(qsizetype(stream.total_out));
    deflateEnd(&stream);
    return out;
}

// A raw deflate stream of `size` zero bytes, made in steps so the zeros never sit in memory at once.
inline QByteArray deflatedZeros(qint64 size)
{
    z_stream stream{};
    deflateInit2(&stream, Z_BEST_SPEED, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    const QByteArray zeros(1 << 20, '\0');
    QByteArray out;
    QByteArray buffer(1 << 16, '\0');
    for (qint64 left = size; left >= 0;) {
        const qint64 step = std::min<qint64>(left, zeros.size());
        stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(zeros.data()));
        stream.avail_in = uInt(step);
        left -= step;
        const int flush = left == 0 ? Z_FINISH : Z_NO_FLUSH;
        int status = Z_OK;
        do {
            stream.next_out = reinterpret_cast<Bytef *>(buffer.data());
            stream.avail_out = uInt(buffer.size());
            status = deflate(&stream, flush);
            out.append(buffer.constData(), buffer.size() - qsizetype(stream.avail_out));
        } while (stream.avail_out == 0);
        if (flush == Z_FINISH && status == Z_STREAM_END)
            break;
    }
    deflateEnd(&stream);
    return out;
}

inline void put16(QByteArray &out, quint32 value)
{
    char bytes[2];
    qToLittleEndian<quint16>(quint16(value), bytes);
    out.append(bytes, 2);
}

inline void put32(QByteArray &out, quint32 value)
{
    char bytes[4];
    qToLittleEndian<quint32>(value, bytes);
    out.append(bytes, 4);
}

inline QByteArray zipArchive(const QList<ZipEntry> &entries, const QByteArray &comment = {})
{
    QByteArray archive;
    QByteArray directory;
    for (const ZipEntry &entry : entries) {
        const QByteArray name = entry.name.toUtf8();
        const QByteArray data = entry.deflated ? rawDeflate(entry.content) : entry.content;
        const quint16 method = entry.method != 0xFFFF ? entry.method : (entry.deflated ? 8 : 0);
        const quint32 crc = quint32(crc32(0, reinterpret_cast<const Bytef *>(entry.content.data()),
                                          uInt(entry.content.size())));
        const quint16 flags = (entry.encrypted ? 0x1 : 0) | (entry.dataDescriptor ? 0x8 : 0);
        const quint32 offset = quint32(archive.size());
        put32(archive, 0x04034B50);
        put16(archive, 20);
        put16(archive, flags);
        put16(archive, method);
        put32(archive, 0); // time and date
        put32(archive, entry.dataDescriptor ? 0 : crc);
        put32(archive, entry.dataDescriptor ? 0 : quint32(data.size()));
        put32(archive, entry.dataDescriptor ? 0 : quint32(entry.content.size()));
        put16(archive, quint32(name.size()));
        put16(archive, 4);
        archive += name;
        archive += QByteArray(4, 'x'); // an extra field the reader must step over
        archive += data;
        if (entry.dataDescriptor) {
            put32(archive, 0x08074B50);
            put32(archive, crc);
            put32(archive, quint32(data.size()));
            put32(archive, quint32(entry.content.size()));
        }
        put32(directory, 0x02014B50);
        put16(directory, 20);
        put16(directory, 20);
        put16(directory, flags);
        put16(directory, method);
        put32(directory, 0);
        put32(directory, crc);
        put32(directory, entry.declaredCompressed.value_or(quint32(data.size())));
        put32(directory, entry.declaredUncompressed.value_or(quint32(entry.content.size())));
        put16(directory, quint32(name.size()));
        put16(directory, 0);
        put16(directory, 0);
        put16(directory, 0);
        put16(directory, 0);
        put32(directory, 0);
        put32(directory, entry.declaredOffset.value_or(offset));
        directory += name;
    }
    const quint32 directoryOffset = quint32(archive.size());
    archive += directory;
    put32(archive, 0x06054B50);
    put16(archive, 0);
    put16(archive, 0);
    put16(archive, quint32(entries.size()));
    put16(archive, quint32(entries.size()));
    put32(archive, quint32(directory.size()));
    put32(archive, directoryOffset);
    put16(archive, quint32(comment.size()));
    archive += comment;
    return archive;
}

// The main part of a Word document around the given body XML.
inline QByteArray wordDocument(const QString &body)
{
    return QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                      "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body>")
        + body.toUtf8() + QByteArray("</w:body></w:document>");
}

} // namespace pelko::test
