/*
 * Builds the archive in one pass over the entries, filling two buffers side by side. The archive
 * itself gets each local header followed at once by the name and the bytes; the central directory
 * repeats those header fields and adds where the local header starts. The directory is appended
 * after the last entry and the end record after that, once its size and offset are known. Values
 * are checked against their limits before they are narrowed to header fields, and the first one
 * over ends the call with an error and no bytes.
 */
#include "export/stored_zip_writer.h"

#include "core/bilingual_text.h"

#include <array>

using namespace Qt::StringLiterals;

namespace pelko {

namespace stored_zip_writer_detail {

constexpr quint16 kVersion = 20;
constexpr quint16 kUtf8Names = 0x0800;
constexpr quint16 kDate1980 = 0x0021; // 1 January 1980, time 0
constexpr qint64 kMaxEntries = 0xFFFF;
constexpr qint64 kMaxNameBytes = 0xFFFF;
constexpr qint64 kFourGiB = qint64(1) << 32;

// Entry i is the remainder of the single byte i, worked out bit by bit from the lowest up, so that
// crc32 can advance a whole byte per look-up.
std::array<quint32, 256> makeCrcTable()
{
    std::array<quint32, 256> table{};
    for (quint32 i = 0; i < 256; ++i) {
        quint32 c = i;
        for (int bit = 0; bit < 8; ++bit)
            c = (c & 1) ? (c >> 1) ^ 0xEDB88320u : c >> 1;
        table[i] = c;
    }
    return table;
}

// Lowest byte first whatever the machine's own order, as ZIP stores its numbers: 0x0800 goes out
// as 00 08.
void put16(QByteArray &out, quint16 value)
{
    const char bytes[2] = {char(value & 0xFF), char(value >> 8)};
    out.append(bytes, 2);
}

void put32(QByteArray &out, quint32 value)
{
    const char bytes[4] = {char(value & 0xFF), char((value >> 8) & 0xFF), char((value >> 16) & 0xFF),
                           char(value >> 24)};
    out.append(bytes, 4);
}

// The fields the local and the central header share, from "version needed" to the extra field's length.
void putCommonFields(QByteArray &out, quint32 crc, quint32 size, quint16 nameLength)
{
    put16(out, kVersion);
    put16(out, kUtf8Names);
    put16(out, 0); // stored
    put16(out, 0); // time
    put16(out, kDate1980);
    put32(out, crc);
    put32(out, size); // compressed
    put32(out, size); // uncompressed
    put16(out, nameLength);
    put16(out, 0); // extra field
}

} // namespace stored_zip_writer_detail

QString StoredZipWriter::Error::description() const
{
    switch (kind) {
    case Kind::tooManyEntries: return bilingualText(u"压缩包的条目过多。"_s, u"The archive has too many entries.");
    case Kind::nameTooLong: return bilingualText(u"压缩包中的文件名过长。"_s, u"A name in the archive is too long.");
    case Kind::tooLarge: return bilingualText(u"压缩包过大。"_s, u"The archive is too large.");
    }
    return {};
}

quint32 StoredZipWriter::crc32(QByteArrayView bytes)
{
    // A function-local constant is initialised once, and safely when two threads ask at the same time.
    static const std::array<quint32, 256> table = stored_zip_writer_detail::makeCrcTable();
    // Starting from all ones makes leading zero bytes count. Empty data ends as 0, since the final
    // inversion undoes the start value.
    quint32 crc = 0xFFFFFFFFu;
    for (const char byte : bytes)
        crc = (crc >> 8) ^ table[(crc ^ quint8(byte)) & 0xFF];
    return crc ^ 0xFFFFFFFFu;
}

std::expected<QByteArray, StoredZipWriter::Error> StoredZipWriter::archive(const QList<Entry> &entries)
{
    using namespace stored_zip_writer_detail;
    if (entries.size() > kMaxEntries)
        return std::unexpected(Error{Error::Kind::tooManyEntries});

    QByteArray out;
    QByteArray directory;
    for (const Entry &entry : entries) {
        const QByteArray name = entry.name.toUtf8();
        // Counted in UTF-8 bytes, as the length field is: 21,846 Chinese characters of three bytes
        // each make 65,538 and are refused.
        if (name.size() > kMaxNameBytes)
            return std::unexpected(Error{Error::Kind::nameTooLong});
        // Taken before the local header is appended, because the directory must point at the
        // header and not at the data.
        const qint64 offset = out.size();
        if (entry.data.size() >= kFourGiB || offset >= kFourGiB)
            return std::unexpected(Error{Error::Kind::tooLarge});
        const quint32 crc = crc32(entry.data);
        const auto size = quint32(entry.data.size());

        put32(out, 0x04034B50);
        putCommonFields(out, crc, size, quint16(name.size()));
        out += name;
        out += entry.data;

        put32(directory, 0x02014B50);
        put16(directory, kVersion); // made by, on MS-DOS
        putCommonFields(directory, crc, size, quint16(name.size()));
        put16(directory, 0); // comment
        put16(directory, 0); // disk
        put16(directory, 0); // internal attributes
        put32(directory, 0); // external attributes
        put32(directory, quint32(offset));
        directory += name;
    }
    const qint64 directoryOffset = out.size();
    // The loop only checks where an entry starts, so the last one can still carry the archive past
    // 4 GiB.
    if (directoryOffset >= kFourGiB || directory.size() >= kFourGiB)
        return std::unexpected(Error{Error::Kind::tooLarge});
    out += directory;
    put32(out, 0x06054B50);
    put16(out, 0);
    put16(out, 0);
    put16(out, quint16(entries.size()));
    put16(out, quint16(entries.size()));
    put32(out, quint32(directory.size()));
    put32(out, quint32(directoryOffset));
    put16(out, 0);
    return out;
}

} // namespace pelko
