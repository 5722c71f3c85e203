/*
 * Checks the ZIP archives that StoredZipWriter builds in memory, in which entries are stored
 * without compression. Header fields are read at their fixed offsets, checksums are compared with
 * zlib's, and two archives also go through the `unzip` tool. The end record, the last 22 bytes, is
 * the way in: it leads to the central directory, whose headers lead to each local header.
 */
#include "export/stored_zip_writer.h"
#include "support/test_registry.h"

#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>
#include <zlib.h>

using namespace pelko;
using namespace Qt::StringLiterals;

class StoredZipWriterTest : public QObject
{
    Q_OBJECT

    static quint16 u16(const QByteArray &bytes, qsizetype at) { return qFromLittleEndian<quint16>(bytes.constData() + at); }
    // ZIP numbers are little-endian and may sit at odd addresses, which qFromLittleEndian reads
    // from a raw pointer. Nothing checks `at` against the size, so callers must stay inside the
    // array.
    static quint32 u32(const QByteArray &bytes, qsizetype at) { return qFromLittleEndian<quint32>(bytes.constData() + at); }

    // `unzip -t` tests every entry's CRC and sizes against the headers.
    static void verifyWithUnzip(const QByteArray &archive)
    {
        if (QStandardPaths::findExecutable(u"unzip"_s).isEmpty())
            QFAIL("unzip is not installed (scripts/install-deps.sh brings it)");
        QTemporaryDir dir;
        QFile file(dir.filePath(u"test.zip"_s));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(archive);
        // Closing flushes the buffered bytes; otherwise the `unzip` process could find a shorter
        // file.
        file.close();
        QProcess unzip;
        unzip.start(u"unzip"_s, {u"-t"_s, file.fileName()});
        QVERIFY(unzip.waitForFinished(30000));
        QVERIFY2(unzip.exitCode() == 0, unzip.readAllStandardOutput().constData());
    }

private Q_SLOTS:
    void oneEntryLayout()
    {
        const auto archive = StoredZipWriter::archive({{u"b/c.txt"_s, "hello"}});
        QVERIFY(archive);
        const QByteArray &bytes = *archive;
        // The local part takes 30 + 7 + 5 = 42 bytes (header, name, data), the central header 46 +
        // 7 = 53 and the end record 22, together 117.
        QCOMPARE(bytes.size(), 117);
        QCOMPARE(u32(bytes, 0), 0x04034B50u);
        // Bit 11 of the flags marks the name as UTF-8.
        QCOMPARE(u16(bytes, 6), 0x0800);
        // A fixed date, 1 January 1980, the earliest the format can hold: year 0, month 1 and day
        // 1 give 0x0021.
        QCOMPARE(u16(bytes, 12), 0x0021);
        QCOMPARE(u32(bytes, 14), StoredZipWriter::crc32("hello"));
        QCOMPARE(u32(bytes, 18), 5u);
        QCOMPARE(u32(bytes, 22), 5u);
        QCOMPARE(bytes.mid(30, 12), "b/c.txthello");
        const qsizetype end = bytes.size() - 22;
        QCOMPARE(u32(bytes, end), 0x06054B50u);
        QCOMPARE(u16(bytes, end + 8), 1);
        QCOMPARE(u16(bytes, end + 10), 1);
        QCOMPARE(u32(bytes, end + 12), 53u);
        QCOMPARE(u32(bytes, end + 16), 42u);
        QCOMPARE(u32(bytes, 42), 0x02014B50u);
        QCOMPARE(u16(bytes, 42 + 4), 20);
        QCOMPARE(u32(bytes, 42 + 42), 0u); // the local header's offset
        verifyWithUnzip(bytes);
    }

    void namesInUtf8AndOffsets()
    {
        // "é.txt" has five characters but six bytes, so a length counted in characters would shift
        // every later offset.
        const QList<StoredZipWriter::Entry> entries{
            {u"é.txt"_s, "accent"}, {u"empty"_s, {}}, {u"word/文档.xml"_s, QByteArray(3000, 'x')}};
        const auto archive = StoredZipWriter::archive(entries);
        QVERIFY(archive);
        const QByteArray &bytes = *archive;
        const qsizetype end = bytes.size() - 22;
        qsizetype central = u32(bytes, end + 16);
        for (const StoredZipWriter::Entry &entry : entries) {
            const QByteArray name = entry.name.toUtf8();
            QCOMPARE(u32(bytes, central), 0x02014B50u);
            QCOMPARE(u16(bytes, central + 8), 0x0800);
            QCOMPARE(u16(bytes, central + 28), quint16(name.size()));
            QCOMPARE(bytes.mid(central + 46, name.size()), name);
            const qsizetype local = u32(bytes, central + 42);
            QCOMPARE(u32(bytes, local), 0x04034B50u);
            QCOMPARE(u16(bytes, local + 6), 0x0800);
            QCOMPARE(bytes.mid(local + 30, name.size()), name);
            QCOMPARE(u32(bytes, local + 14), entry.data.isEmpty() ? 0u : StoredZipWriter::crc32(entry.data));
            QCOMPARE(u32(bytes, local + 22), quint32(entry.data.size()));
            // A central header is 46 bytes plus the name, with no extra field or comment. The
            // first entry thus takes 46 + 6 = 52.
            central += 46 + name.size();
        }
        QCOMPARE(central, end);
        verifyWithUnzip(bytes);
    }

    void noEntries()
    {
        const auto archive = StoredZipWriter::archive({});
        QVERIFY(archive);
        // An empty archive is the end record alone: its signature, then zero counts, size, offset
        // and comment length.
        QCOMPARE(*archive, QByteArray("PK\x05\x06", 4) + QByteArray(18, '\0'));
    }

    void crc32()
    {
        // The standard check value of CRC-32 for these nine digits.
        QCOMPARE(StoredZipWriter::crc32("123456789"), 0xCBF43926u);
        QCOMPARE(StoredZipWriter::crc32({}), 0u);
        // The fixed seed gives the same buffers on each run, so a failure can be repeated.
        QRandomGenerator random(128);
        for (const int size : {1, 7, 256, 4099, 65536}) {
            QByteArray buffer(size, Qt::Uninitialized);
            for (char &byte : buffer)
                byte = char(random.bounded(256));
            // The leading `::` reaches zlib's function; a bare crc32 would name this test method.
            const auto expected = quint32(::crc32(0L, reinterpret_cast<const Bytef *>(buffer.constData()), uInt(size)));
            QCOMPARE(StoredZipWriter::crc32(buffer), expected);
        }
    }

    void limits()
    {
        QList<StoredZipWriter::Entry> entries(65535, StoredZipWriter::Entry{u"a"_s, {}});
        const auto largest = StoredZipWriter::archive(entries);
        QVERIFY(largest);
        // Twelve bytes before the end lies the total entry count, at offset 10 of the end record.
        // 65535 is the most its 16 bits hold.
        QCOMPARE(qFromLittleEndian<quint16>(largest->constData() + largest->size() - 12), 65535);
        entries.append({u"b"_s, {}});
        QCOMPARE(StoredZipWriter::archive(entries).error().kind, StoredZipWriter::Error::Kind::tooManyEntries);

        QVERIFY(StoredZipWriter::archive({{QString(65535, u'n'), {}}}));
        // The limit counts UTF-8 bytes: 65534 + 2 makes 65536, one too many, though the name has
        // just 65535 characters.
        QCOMPARE(StoredZipWriter::archive({{QString(65534, u'n') + u"é"_s, {}}}).error().kind,
                 StoredZipWriter::Error::Kind::nameTooLong);
    }
};

PELKO_TEST(StoredZipWriterTest)
#include "tst_stored_zip_writer.moc"
