// Packing a library export: data.json spliced byte for byte, the root's text files, and a ZIP archive that unzip
// lists and tests, at any entry count, with nothing left beside it.
#include "core/cancel_token.h"
#include "export/library/export_files.h"
#include "export/library/library_export_packing.h"
#include "export_tools.h"
#include "support/test_registry.h"

#include <algorithm>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>

using namespace pelko;
using namespace Qt::StringLiterals;

// The tests pack real folders under temporary directories and let the `unzip` tool judge the
// archives, so a wrong header shows up in a reader independent of the packer. The failure hook is
// set by a static call and outlives the test that sets it, which makes it the one state the tests
// can pass on to each other.
class LibraryExportPackingTest : public QObject
{
    Q_OBJECT

    static void writeFile(const QString &path, const QByteArray &bytes)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(bytes), bytes.size());
    }

    // A run folder holding one export folder with a recording's files.
    static LibraryExportPacking::Input input(const QString &runFolder, std::optional<QString> timetable = {})
    {
        // One name serves the folder and the archive: packExportFolder answers with this name plus
        // ".zip" in the run folder, and entries inside begin with it.
        const QString name = u"Pelko Export 2026-11-05 09.07"_s;
        const QString folder = QDir(runFolder).filePath(name);
        // Both files are 4096 bytes of one repeated letter and would shrink equally well, so a
        // difference in the listing comes from the name's ending, not the content.
        writeFile(folder + u"/Recordings/2026-11-05 09.07 Heat/audio.m4a"_s, QByteArray(4096, 'a'));
        writeFile(folder + u"/Recordings/2026-11-05 09.07 Heat/transcript.txt"_s, QByteArray(4096, 't'));
        return {"{\n  \"format\" : \"pelko-export\"\n}", {"{\n  \"id\" : 1\n}"}, folder, u"# Events\n"_s,
                timetable, u"README"_s, runFolder, name};
    }

    static QString listing(const QString &archive)
    {
        return QString::fromUtf8(test::runExportTool(u"unzip"_s, {u"-v"_s, archive}).output);
    }

private Q_SLOTS:
    // Qt Test runs this after each test function, also after a failed one. A failed check in
    // failsAndCancels returns before its own reset, and the hook left behind would then fail the
    // README.txt of a later test.
    void cleanup() { ExportFiles::setFailureHook({}); }

    void dataJson_data()
    {
        QTest::addColumn<QByteArray>("root");
        QTest::addColumn<QList<QByteArray>>("recordings");
        QTest::addColumn<QByteArray>("expected");
        const QByteArray root = "{\n  \"version\" : 1\n}";
        // The root's closing brace gives way to a comma and the recordings array, then comes back
        // at the end. With no recordings the array still opens and closes on its own lines, which
        // leaves the empty line between them.
        QTest::newRow("none") << root << QList<QByteArray>()
                              << QByteArray("{\n  \"version\" : 1,\n  \"recordings\" : [\n\n  ]\n}\n");
        // White space after the root's last brace must be dropped before the splice, while the
        // recording keeps its own line breaks and indentation.
        QTest::newRow("one") << root + "\n  \n" << QList<QByteArray>{"{\n  \"id\" : 1\n}"}
                             << QByteArray("{\n  \"version\" : 1,\n  \"recordings\" : [\n{\n  \"id\" : 1\n}\n  ]\n}\n");
        // Recordings are joined by a comma and a line break, with none after the last, since JSON
        // refuses a trailing comma.
        QTest::newRow("two") << root << QList<QByteArray>{"{}", "{}"}
                             << QByteArray("{\n  \"version\" : 1,\n  \"recordings\" : [\n{},\n{}\n  ]\n}\n");
    }
    void dataJson()
    {
        QFETCH(QByteArray, root);
        QFETCH(QList<QByteArray>, recordings);
        QFETCH(QByteArray, expected);
        const QByteArray data = LibraryExportPacking::dataJson(root, recordings);
        QCOMPARE(data, expected);
        QVERIFY(test::readsBackAsJson(data));
        // Parsing the result and counting its recordings guards against an expected text that is
        // itself broken JSON.
        QCOMPARE(QJsonDocument::fromJson(data).object().value(u"recordings"_s).toArray().size(), recordings.size());
    }

    void compression_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("stored");
        // These formats are already compressed, so deflating them would cost time for little gain.
        // "a.M4A" shows that case doesn't matter.
        for (const char *name : {"a.mp3", "a.M4A", "a.aac", "a.mp4", "a.mov", "a.m4v", "a.pdf", "a.docx"})
            QTest::newRow(name) << QString::fromLatin1(name) << true;
        // Only the last ending counts: "x.mp3.txt" is deflated as text, and a name without an
        // ending, such as "source-x", is deflated too.
        for (const char *name : {"audio.caf", "data.json", "source-x", "a.wav", "x.mp3.txt"})
            QTest::newRow(name) << QString::fromLatin1(name) << false;
    }
    void compression()
    {
        QFETCH(QString, name);
        QFETCH(bool, stored);
        QCOMPARE(LibraryExportPacking::storesUncompressed(name), stored);
    }

    void packs()
    {
        const QTemporaryDir run;
        // An archive of an earlier run under the same name is replaced.
        writeFile(run.filePath(u"Pelko Export 2026-11-05 09.07.zip"_s), "old");
        const LibraryExportPacking::Input in = input(run.path());
        const auto archive = LibraryExportPacking::packExportFolder(in);
        QVERIFY(archive.has_value());
        QCOMPARE(*archive, run.filePath(u"Pelko Export 2026-11-05 09.07.zip"_s));
        // Hidden entries are asked for so that a leftover dot file would be seen as well. The
        // export folder must be gone too, leaving the archive alone.
        QCOMPARE(QDir(run.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 QStringList{u"Pelko Export 2026-11-05 09.07.zip"_s});
        QCOMPARE(test::runExportTool(u"unzip"_s, {u"-tq"_s, *archive}).exitCode, 0);
        const QString list = listing(*archive);
        const QString prefix = u"Pelko Export 2026-11-05 09.07/"_s;
        for (const QString &name : {u"data.json"_s, u"events.md"_s, u"README.txt"_s})
            QVERIFY2(list.contains(prefix + name), qPrintable(list));
        QVERIFY(!list.contains(u"timetable.md"_s));
        QVERIFY(!list.contains(u"Trash"_s));
        // The audio keeps its size, stored; the text is deflated.
        QVERIFY2(QRegularExpression(u"4096\\s+Stored\\s+4096 .*Heat/audio.m4a"_s).match(list).hasMatch(), qPrintable(list));
        // The deflated size is left open because it depends on the compressor; only the original
        // 4096 is fixed.
        QVERIFY2(QRegularExpression(u"4096\\s+Defl:\\S+\\s+\\d+ .*Heat/transcript.txt"_s).match(list).hasMatch(),
                 qPrintable(list));
        // `-p` writes the entry's bare content to standard output, so the comparison below covers
        // every byte of data.json.
        const QByteArray data =
            test::runExportTool(u"unzip"_s, {u"-p"_s, *archive, prefix + u"data.json"_s}).output;
        QCOMPARE(data, LibraryExportPacking::dataJson(in.root, in.recordings));

        // A fresh run folder keeps the second archive apart from the first. The export name is the
        // same, so `prefix` still fits.
        const QTemporaryDir withTimetable;
        const auto second = LibraryExportPacking::packExportFolder(input(withTimetable.path(), u"# Timetable\n"_s));
        QVERIFY(second.has_value());
        QVERIFY(listing(*second).contains(prefix + u"timetable.md"_s));
    }

    void failsAndCancels()
    {
        const QTemporaryDir run;
        // An empty error code lets a path through, so only the write of README.txt reports a full
        // disk.
        ExportFiles::setFailureHook([](const QString &path) {
            return path.endsWith(u"README.txt"_s) ? std::error_code(ENOSPC, std::generic_category()) : std::error_code();
        });
        const auto full = LibraryExportPacking::packExportFolder(input(run.path()));
        QCOMPARE(full.error(), std::error_code(ENOSPC, std::generic_category()));
        QVERIFY(!QFile::exists(run.filePath(u"Pelko Export 2026-11-05 09.07.zip"_s)));

        ExportFiles::setFailureHook({});
        const CancelToken cancel;
        // The token is cancelled before packing starts, so the call must notice it without any
        // other event.
        cancel.cancel();
        const auto cancelled = LibraryExportPacking::packExportFolder(input(run.path()), &cancel);
        QCOMPARE(cancelled.error(), std::make_error_code(std::errc::operation_canceled));
        // Only plain files are listed, so this rules out an archive in the run folder but says
        // nothing about the export folder, which is a directory.
        QCOMPARE(QDir(run.path()).entryList(QDir::Files), QStringList());
    }

    void manyEntriesNeedZip64()
    {
        const QTemporaryDir run;
        const QString folder = run.filePath(u"many"_s);
        // 70 folders of 1000 files make 70000 entries, above the 65535 that the 16-bit count of a
        // plain ZIP end record can hold, so the archive needs the Zip64 records.
        for (int d = 0; d < 70; ++d) {
            const QString dir = folder + u"/d%1"_s.arg(d);
            QVERIFY(QDir().mkpath(dir));
            for (int f = 0; f < 1000; ++f) {
                QFile file(dir + u"/f%1.txt"_s.arg(f));
                QVERIFY(file.open(QIODevice::WriteOnly));
                file.write(QByteArray::number(f));
            }
        }
        const QString archive = run.filePath(u"many.zip"_s);
        // The share written is told as the archive grows, rising to the whole of it.
        QList<double> shares;
        QCOMPARE(LibraryExportPacking::zipFolder(folder, archive, [&shares](double written) { shares << written; }),
                 std::error_code());
        // At least five shares strictly between 0 and 1 show that progress is told along the way
        // and not just at the end. This also proves the list isn't empty before last() is called.
        QVERIFY2(std::count_if(shares.cbegin(), shares.cend(), [](double share) { return share > 0 && share < 1; }) >= 5,
                 qPrintable(QString::number(shares.size())));
        // Equal neighbours pass: a share may repeat but may not fall.
        QVERIFY(std::is_sorted(shares.cbegin(), shares.cend()));
        QCOMPARE(shares.last(), 1.0);
        const test::ToolRun tested = test::runExportTool(u"unzip"_s, {u"-tq"_s, archive});
        QVERIFY2(tested.exitCode == 0, tested.output.constData());
        QVERIFY2(tested.output.contains("No errors detected"), tested.output.constData());
    }
};

PELKO_TEST(LibraryExportPackingTest)
#include "tst_library_export_packing.moc"
