#pragma once
// A ZIP archive of stored (uncompressed) entries built in memory, as the Word package needs it: no folders, no
// extra fields, no comments, no ZIP64, fixed time stamps, names in UTF-8.
#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <expected>

namespace pelko {

class StoredZipWriter
{
public:
    struct Entry {
        QString name;
        QByteArray data;
    };

    // The format's fields are 16 and 32 bits wide; past them the archive is refused rather than written with a
    // number cut short.
    struct Error {
        enum class Kind : quint8 { tooManyEntries, nameTooLong, tooLarge };
        Kind kind = Kind::tooLarge;
        QString description() const;
        bool operator==(const Error &) const = default;
    };

    static std::expected<QByteArray, Error> archive(const QList<Entry> &entries);
    // CRC-32 (ISO-HDLC) as ZIP uses it.
    static quint32 crc32(QByteArrayView bytes);
};

} // namespace pelko
