#include "import/docx_archive.h"

#include <QtEndian>
#include <algorithm>
#include <zlib.h>

namespace pelko {

namespace docx_archive_detail {

constexpr quint32 kEndRecordSignature = 0x06054B50;
constexpr quint32 kCentralHeaderSignature = 0x02014B50;
constexpr quint32 kLocalHeaderSignature = 0x04034B50;
constexpr qint64 kEndRecordSize = 22;
// The end record plus the longest comment an archive may carry.
constexpr qint64 kEndRecordReach = kEndRecordSize + 65535;
constexpr qint64 kCentralHeaderSize = 46;
constexpr qint64 kLocalHeaderSize = 30;
constexpr qint64 kMinimumInflateCapacity = 65536;

// Little-endian fields read only after the caller checked that they lie inside the archive.
quint16 u16(QByteArrayView bytes, qint64 at)
{
    return qFromLittleEndian<quint16>(bytes.data() + at);
}

quint32 u32(QByteArrayView bytes, qint64 at)
{
    return qFromLittleEndian<quint32>(bytes.data() + at);
}

// Whether `length` bytes from `offset` lie inside an archive of `size` bytes. Every operand is 64-bit and none
// is negative, so no sum of 32-bit fields can wrap around.
bool fits(qint64 offset, qint64 length, qint64 size)
{
    return offset >= 0 && length >= 0 && offset <= size && length <= size - offset;
}

std::optional<qint64> endRecordOffset(QByteArrayView archive)
{
    const qint64 size = archive.size();
    const qint64 lowest = std::max<qint64>(0, size - kEndRecordReach);
    for (qint64 at = size - kEndRecordSize; at >= lowest; --at) {
        if (u32(archive, at) == kEndRecordSignature)
            return at;
    }
    return std::nullopt;
}

struct CentralEntry {
    quint16 method = 0;
    qint64 compressedSize = 0;
    qint64 uncompressedSize = 0;
    qint64 localHeaderOffset = 0;
};

std::optional<CentralEntry> findEntry(const QString &name, QByteArrayView archive, qint64 endRecord)
{
    const qint64 size = archive.size();
    const quint16 count = u16(archive, endRecord + 10);
    qint64 at = u32(archive, endRecord + 16);
    for (quint16 index = 0; index < count; ++index) {
        if (!fits(at, kCentralHeaderSize, size) || u32(archive, at) != kCentralHeaderSignature)
            return std::nullopt;
        const qint64 nameLength = u16(archive, at + 28);
        const qint64 extraLength = u16(archive, at + 30);
        const qint64 commentLength = u16(archive, at + 32);
        if (!fits(at + kCentralHeaderSize, nameLength, size))
            return std::nullopt;
        const QString entryName = QString::fromUtf8(archive.sliced(at + kCentralHeaderSize, nameLength));
        if (entryName == name) {
            return CentralEntry{u16(archive, at + 10), u32(archive, at + 20), u32(archive, at + 24),
                                u32(archive, at + 42)};
        }
        at += kCentralHeaderSize + nameLength + extraLength + commentLength;
    }
    return std::nullopt;
}

} // namespace docx_archive_detail

std::expected<std::optional<QByteArray>, DocumentParseError> DocxArchive::entry(const QString &name,
                                                                                  QByteArrayView archive)
{
    namespace detail = docx_archive_detail;
    const qint64 size = archive.size();
    if (size < detail::kEndRecordSize)
        return std::unexpected(DocumentParseError::invalidDocx);
    const std::optional<qint64> endRecord = detail::endRecordOffset(archive);
    if (!endRecord)
        return std::unexpected(DocumentParseError::invalidDocx);
    // Sizes come from the central directory, so entries followed by a data descriptor read as well.
    const std::optional<detail::CentralEntry> found = detail::findEntry(name, archive, *endRecord);
    if (!found)
        return std::optional<QByteArray>();

    const qint64 local = found->localHeaderOffset;
    if (!detail::fits(local, detail::kLocalHeaderSize, size) || detail::u32(archive, local) != detail::kLocalHeaderSignature)
        return std::unexpected(DocumentParseError::invalidDocx);
    const qint64 dataStart =
        local + detail::kLocalHeaderSize + detail::u16(archive, local + 26) + detail::u16(archive, local + 28);
    // ZIP64 archives mark their sizes and offsets 0xFFFFFFFF; taken as they stand they fail here.
    if (!detail::fits(dataStart, found->compressedSize, size))
        return std::unexpected(DocumentParseError::invalidDocx);
    const QByteArrayView data = archive.sliced(dataStart, found->compressedSize);

    switch (found->method) {
    case 8: {
        std::expected<QByteArray, DocumentParseError> inflated = inflate(data, quint64(found->uncompressedSize));
        if (!inflated)
            return std::unexpected(inflated.error());
        return std::optional<QByteArray>(std::move(*inflated));
    }
    case 0:
        if (data.size() > kMaxEntrySize)
            return std::unexpected(DocumentParseError::invalidDocx);
        return std::optional<QByteArray>(data.toByteArray());
    default:
        return std::unexpected(DocumentParseError::unsupportedCompression);
    }
}

std::expected<QByteArray, DocumentParseError> DocxArchive::inflate(QByteArrayView data, quint64 expectedSize)
{
    // The declared size is refused before anything is allocated for it.
    if (expectedSize > quint64(kMaxEntrySize))
        return std::unexpected(DocumentParseError::invalidDocx);
    const qint64 fourfold = data.size() > kMaxEntrySize / 4 ? kMaxEntrySize + 1 : 4 * data.size();
    const qint64 capacity = fourfold > kMaxEntrySize
        ? kMaxEntrySize
        : std::max({qint64(expectedSize), fourfold, docx_archive_detail::kMinimumInflateCapacity});

    z_stream stream{};
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK)
        return std::unexpected(DocumentParseError::invalidDocx);
    QByteArray output(capacity, '\0');
    // A deflate stream cannot hold more than a 32-bit count in one go on every zlib, so feed it in slices.
    qint64 consumed = 0;
    int status = Z_OK;
    stream.next_out = reinterpret_cast<Bytef *>(output.data());
    stream.avail_out = uInt(capacity);
    while (status == Z_OK && stream.avail_out > 0) {
        if (stream.avail_in == 0) {
            const qint64 slice = std::min<qint64>(data.size() - consumed, 1 << 30);
            if (slice == 0)
                break;
            stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.data() + consumed));
            stream.avail_in = uInt(slice);
            consumed += slice;
        }
        status = ::inflate(&stream, Z_NO_FLUSH);
    }
    const qint64 produced = capacity - stream.avail_out;
    inflateEnd(&stream);
    // A broken stream gives nothing; a full buffer ends the decoding and the rest of the stream is dropped.
    const bool broken = status != Z_OK && status != Z_STREAM_END && status != Z_BUF_ERROR;
    if (broken || produced == 0)
        return std::unexpected(DocumentParseError::invalidDocx);
    output.truncate(produced);
    return output;
}

} // namespace pelko
