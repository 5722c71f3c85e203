/*
 * Checks the recording store against real files: a recording's folder and its permissions, the
 * choice of the next part name, "session.json", the repair of a CAF size field, and the newest
 * file time. Tests that need a folder make a fresh random id; asking for its directory creates the
 * folder, and files are then placed there before the store is called. Small helpers build CAF
 * bytes whose size fields may disagree with their content and read files back, so results are
 * judged by what is on disk.
 */
#include "core/app_paths.h"
#include "core/clock.h"
#include "recording/recording_store.h"
#include "support/file_size_limit.h"
#include "support/test_registry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QTest>
#include <QtEndian>

using namespace pelko;
using namespace Qt::Literals::StringLiterals;

namespace tst_recording_store_detail {

// Lays out one CAF chunk: the type, an 8-byte big-endian size, then the content. The size is taken
// as given and not compared with the content, which lets a row claim 900 bytes and supply 5. The
// type has to be four characters, because dataSizeField() skips exactly four bytes to reach the
// size.
QByteArray chunk(const QByteArray &type, qint64 size, const QByteArray &content)
{
    QByteArray bytes = type;
    const qint64 bigEndian = qToBigEndian(size);
    bytes.append(reinterpret_cast<const char *>(&bigEndian), 8);
    return bytes + content;
}

// A CAF file: the file header, a description chunk, then the data chunk with the given size field and content.
QByteArray cafFile(qint64 dataSize, const QByteArray &dataContent)
{
    // The 8-byte header and the description chunk (12 + 32 bytes) put "data" at offset 52, its
    // size field at 56 and its content at 64.
    const QByteArray fileHeader = QByteArray("caff") + QByteArray::fromHex("00010000");
    return fileHeader + chunk("desc", 32, QByteArray(32, '\x01')) + chunk("data", dataSize, dataContent);
}

// Reads the size behind the first "data" in the file, so the bytes must contain that word, and
// nothing before the chunk may spell it. The filler bytes used here are 0x01 and 0x05 for that
// reason.
qint64 dataSizeField(const QByteArray &file)
{
    const qsizetype at = file.indexOf("data");
    return qFromBigEndian<qint64>(file.constData() + at + 4);
}

// Returns void because QVERIFY leaves the enclosing function with a plain return. A failed open is
// recorded as a test failure, but only this helper ends there; the calling test goes on. The file
// is flushed and closed when it goes out of scope.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// An empty result stands both for an empty file and for one that could not be opened.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace tst_recording_store_detail

class RecordingStoreTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this before every test function and before every data row, so no row sees
    // folders left by the one before.
    void init() { resetAppSupportFolderForTesting(); }

    void folderIsTheUsersAlone()
    {
        const QUuid id = QUuid::createUuid();
        QVERIFY(!RecordingStore::folderExists(id));
        // Asking for the directory is what creates it: folderExists() is false just before this
        // call and true after it.
        const QString folder = RecordingStore::directory(id);
        QCOMPARE(folder, appSupportFolder() + u"/Recordings/"_s + id.toString(QUuid::WithoutBraces).toUpper());
        QVERIFY(QFileInfo(folder).isDir());
        QVERIFY(RecordingStore::folderExists(id));
        // Only the group and other bits are masked in, so the check says nothing about the owner's
        // own rights. The parent "Recordings" folder has to pass it as well.
        const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther
                                          | QFile::WriteOther | QFile::ExeOther;
        QCOMPARE(QFileInfo(folder).permissions() & others, QFile::Permissions());
        QCOMPARE(QFileInfo(QFileInfo(folder).path()).permissions() & others, QFile::Permissions());

        RecordingStore::removeFolder(id);
        QVERIFY(!RecordingStore::folderExists(id));
        RecordingStore::removeFolder(id); // nothing there: no harm
    }

    void nextPartName_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<int>("listed");
        QTest::addColumn<QString>("expected");

        // The expected number is one above the highest found on disk or in the part list, and 1
        // when neither gives a number.
        QTest::newRow("new recording") << QStringList() << 0 << u"part-1.caf"_s;
        // Files 1, 2 and 7 with two listed parts give 8: the gap is not filled, so a file that the
        // list does not know is not overwritten.
        QTest::newRow("gap on disk") << QStringList{u"part-1.caf"_s, u"part-2.caf"_s, u"part-7.caf"_s} << 2
                                     << u"part-8.caf"_s;
        QTest::newRow("list longer than the files") << QStringList() << 9 << u"part-10.caf"_s;
        // The digits up to the first other character count, so "part-3b.caf" takes number 3 and
        // the next is 4.
        QTest::newRow("suffix after the number") << QStringList{u"part-3b.caf"_s} << 0 << u"part-4.caf"_s;
        QTest::newRow("no number") << QStringList{u"part-.caf"_s, u"partial.caf"_s} << 0 << u"part-1.caf"_s;
        QTest::newRow("leading zeros") << QStringList{u"part-007.caf"_s} << 1 << u"part-8.caf"_s;
        // A number too large to hold is ignored instead of wrapping around; the one listed part
        // then decides, giving 2.
        QTest::newRow("number past 64 bits") << QStringList{u"part-99999999999999999999.caf"_s} << 1
                                             << u"part-2.caf"_s;
        QTest::newRow("other files") << QStringList{u"session.json"_s, u"transcript.jsonl"_s} << 0
                                     << u"part-1.caf"_s;
    }
    void nextPartName()
    {
        QFETCH(QStringList, files);
        QFETCH(int, listed);
        QFETCH(QString, expected);
        const QUuid id = QUuid::createUuid();
        const QString folder = RecordingStore::directory(id);
        for (const QString &name : files)
            tst_recording_store_detail::writeFile(folder + u'/' + name, "x");
        QList<RecordingPart> parts;
        // The listed parts are named part-1 up to part-N without creating their files, so a row
        // can set list and disk against each other.
        for (int i = 1; i <= listed; ++i)
            parts.append({u"part-%1.caf"_s.arg(i), double(i - 1), 1.0});
        QCOMPARE(RecordingStore::nextPartFileName(id, parts), expected);
    }

    // A folder that cannot be listed (here a file stands in its place) leaves the part list alone to count.
    void nextPartNameWhenTheFolderCannotBeListed()
    {
        const QUuid id = QUuid::createUuid();
        // Only the parent is created, and the path comes from folderPath(): directory() would make
        // the folder itself, and the plain file could not take its place.
        QDir().mkpath(QFileInfo(RecordingStore::folderPath(id)).path());
        tst_recording_store_detail::writeFile(RecordingStore::folderPath(id), "not a folder");
        // The highest number is listed first on purpose. Counting the entries or looking at the
        // last name would both give 3, while the highest name, 4, gives 5.
        const QList<RecordingPart> parts{{u"part-4.caf"_s, 0.0, 5.0}, {u"part-2.caf"_s, 5.0, 5.0}};
        QCOMPARE(RecordingStore::nextPartFileName(id, parts), u"part-5.caf"_s);
    }

    void sessionRoundTrip()
    {
        const QUuid id = QUuid::createUuid();
        // The times are sums of halves and quarters, which a double holds exactly, so the
        // comparison after the round trip can be exact.
        RecordingStore::Session session{u"recording"_s,
                                        {{u"part-1.caf"_s, 0.0, 12.5}, {u"part-2.caf"_s, 12.5, 3.25}},
                                        Date::fromReferenceSeconds(780000000.5),
                                        std::nullopt};
        RecordingStore::writeSession(id, session);
        const QByteArray written = tst_recording_store_detail::readFile(RecordingStore::directory(id)
                                                                        + u"/session.json"_s);
        // Compares the bytes, not just the values: the JSON is compact, whole numbers have no
        // fraction, the unset summarySource is left out, and the keys keep this order, which a
        // QJsonObject would sort alphabetically.
        QCOMPARE(written, QByteArray(R"({"status":"recording","parts":[{"fileName":"part-1.caf","startOffset":0,)"
                                     R"("duration":12.5},{"fileName":"part-2.caf","startOffset":12.5,)"
                                     R"("duration":3.25}],"updatedAt":780000000.5})"));
        QCOMPARE(RecordingStore::readSession(id), session);

        session.status = u"paused"_s;
        session.summarySource = u"translation"_s;
        RecordingStore::writeSession(id, session);
        QCOMPARE(RecordingStore::readSession(id), session);
    }

    // The session file is always one whole record, also when the new one cannot be written out.
    void sessionSurvivesAFullDisk()
    {
        const QUuid id = QUuid::createUuid();
        const RecordingStore::Session before{u"recording"_s, {{u"part-1.caf"_s, 0.0, 1.0}}, Date(), std::nullopt};
        RecordingStore::writeSession(id, before);
        RecordingStore::Session after = before;
        // Adds 198 parts of more than 50 bytes each, roughly 10,000 bytes of JSON, so the record
        // cannot fit under the limit of 1024 set below.
        for (int i = 2; i < 200; ++i)
            after.parts.append({u"part-%1.caf"_s.arg(i), double(i), 1.0});
        {
            // The limit ends with this block, so the same record can be written in full
            // afterwards.
            const test::FileSizeLimit limit(1024);
            RecordingStore::writeSession(id, after);
        }
        QCOMPARE(RecordingStore::readSession(id), before);
        RecordingStore::writeSession(id, after);
        QCOMPARE(RecordingStore::readSession(id), after);
    }

    void sessionReadsLeniently_data()
    {
        // "reads" tells whether a session comes back at all. Extra keys are ignored, but a missing
        // or damaged part list rejects the whole record; no session with some parts dropped is
        // returned.
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("reads");
        QTest::newRow("unknown keys") << QByteArray(R"({"status":"paused","parts":[],"updatedAt":1,"extra":true})")
                                      << true;
        QTest::newRow("no parts") << QByteArray(R"({"status":"paused","updatedAt":1})") << false;
        QTest::newRow("a damaged part") << QByteArray(R"({"status":"paused","parts":[{"fileName":1}],"updatedAt":1})")
                                        << false;
        QTest::newRow("not JSON") << QByteArray("{\"status\":") << false;
    }
    void sessionReadsLeniently()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, reads);
        const QUuid id = QUuid::createUuid();
        tst_recording_store_detail::writeFile(RecordingStore::directory(id) + u"/session.json"_s, json);
        QCOMPARE(RecordingStore::readSession(id).has_value(), reads);
    }

    void cafRepair_data()
    {
        // "found" is the return value of the repair and "size" the field expected afterwards. Rows
        // that are not found carry 0 there, which is never compared.
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<bool>("found");
        QTest::addColumn<qint64>("size");

        const QByteArray audio(10000, '\x05');
        using tst_recording_store_detail::cafFile;
        // The 10000 bytes include the 4-byte edit counter that opens the content of a CAF data
        // chunk.
        QTest::newRow("size unset") << cafFile(-1, audio) << true << qint64(10000);
        QTest::newRow("size too large") << cafFile(50000, audio) << true << qint64(10000);
        QTest::newRow("size left at the edit counter") << cafFile(4, audio) << true << qint64(10000);
        QTest::newRow("size matches") << cafFile(10000, audio) << true << qint64(10000);
        // With no audio behind the counter the field stays at -1, yet the call still reports
        // success.
        QTest::newRow("unset and only the edit counter") << cafFile(-1, QByteArray(4, '\0')) << true << qint64(-1);
        QTest::newRow("not a CAF file") << QByteArray("RIFF").append(QByteArray(100, '\0')) << false << qint64(0);
        // The explicit length keeps the zero bytes, at which a plain literal would be cut off.
        QTest::newRow("too short") << QByteArray("caff\x00\x01\x00\x00", 8) << false << qint64(0);
        QTest::newRow("no data chunk") << cafFile(-1, audio).replace("data", "free") << false << qint64(0);
        QTest::newRow("chunk runs past the end")
            << QByteArray("caff\x00\x01\x00\x00", 8) + tst_recording_store_detail::chunk("desc", 900, "short")
            << false << qint64(0);
        // Stepping over this chunk would lead from offset 20 back to 15, so a negative size ahead
        // of the data chunk has to end the search.
        QTest::newRow("negative size before data")
            << QByteArray("caff\x00\x01\x00\x00", 8) + tst_recording_store_detail::chunk("desc", -5, audio) << false
            << qint64(0);
    }
    void cafRepair()
    {
        QFETCH(QByteArray, file);
        QFETCH(bool, found);
        QFETCH(qint64, size);
        const QString path = QDir::tempPath() + u"/part.caf"_s;
        // Rows share one path in the temporary folder, which init() does not reset.
        QFile::remove(path);
        tst_recording_store_detail::writeFile(path, file);
        QCOMPARE(RecordingStore::repairCAFHeader(path), found);
        const QByteArray after = tst_recording_store_detail::readFile(path);
        QCOMPARE(after.size(), file.size());
        // The order matters: files without a data chunk are sorted out before dataSizeField()
        // would search them for one. The two found rows whose field is already as expected, 10000
        // and -1, also have to stay untouched.
        if (!found || tst_recording_store_detail::dataSizeField(file) == size) {
            QCOMPARE(after, file); // byte for byte
            return;
        }
        QCOMPARE(tst_recording_store_detail::dataSizeField(after), size);
        // Nothing but the size field changed.
        const qsizetype field = after.indexOf("data") + 4;
        QCOMPARE(after.first(field), file.first(field));
        QCOMPARE(after.sliced(field + 8), file.sliced(field + 8));
    }

    void cafRepairOfAMissingFileCreatesNothing()
    {
        const QString path = QDir::tempPath() + u"/missing.caf"_s;
        // Opening a missing file with QFile in ReadWrite mode would create it, so the absence is
        // checked after the call too.
        QVERIFY(!RecordingStore::repairCAFHeader(path));
        QVERIFY(!QFileInfo::exists(path));
    }

    void latestModificationTime()
    {
        const QUuid id = QUuid::createUuid();
        QVERIFY(!RecordingStore::latestModificationTime(id)); // no folder
        const QString folder = RecordingStore::directory(id);
        QVERIFY(!RecordingStore::latestModificationTime(id)); // empty
        tst_recording_store_detail::writeFile(folder + u"/part-1.caf"_s, "a");
        tst_recording_store_detail::writeFile(folder + u"/session.json"_s, "{}");
        QFile old(folder + u"/part-1.caf"_s);
        // setFileTime() needs an open file, and ReadWrite opens it without emptying it as
        // WriteOnly would.
        QVERIFY(old.open(QIODevice::ReadWrite));
        const QDateTime then = QDateTime::fromSecsSinceEpoch(1600000000);
        QVERIFY(old.setFileTime(then, QFileDevice::FileModificationTime));
        QFile newer(folder + u"/session.json"_s);
        QVERIFY(newer.open(QIODevice::ReadWrite));
        QVERIFY(newer.setFileTime(then.addSecs(90), QFileDevice::FileModificationTime));
        // The later of the two file times wins, 1600000000 + 90, in seconds since 1970. The folder
        // itself was changed just now, so its own time is evidently not counted.
        QCOMPARE(RecordingStore::latestModificationTime(id), 1600000090.0);
    }
};

PELKO_TEST(RecordingStoreTest)
#include "tst_recording_store.moc"
