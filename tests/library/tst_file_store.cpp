/*
 * Exercises how a picked file is copied into the sources folder under a generated name, and what
 * remains on disk when the copy is refused, cancelled, interrupted or out of room. Fixtures go to
 * one temporary directory shared by the tests, while init empties the sources folder before every
 * test and data row, so entry counts start from zero. Several failure tests act from inside the
 * progress callback, which runs between chunks, and then check the error and the absence of
 * leftovers. The interface language is process-wide state: tests that switch to English switch
 * back to Chinese.
 */
#include "core/app_language.h"
#include "core/app_paths.h"
#include "library/file_store.h"
#include "support/file_size_limit.h"
#include "support/private_disk.h"
#include "support/test_registry.h"

#include <QDateTime>
#include <QDir>
#include <QStorageInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace pelko;
using namespace Qt::Literals::StringLiterals;

namespace tst_file_store_detail {

// Hidden entries are listed too, so a partial copy left under a dot name would show up in the
// counts and emptiness checks.
QStringList sourcesEntries()
{
    return QDir(FileStore::sourcesFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
}

// An unreadable path and an empty file both give an empty array. The callers therefore compare
// with non-empty content, which also proves that the file exists.
QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class FileStoreTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        // QTemporaryDir tells of a failed creation through isValid(). When initTestCase fails, Qt
        // Test runs none of the tests that would write there.
        QVERIFY(m_dir.isValid());
        // errorDescriptions compares Chinese texts from its first line on, without setting the
        // language itself.
        AppLanguage::applyLive(AppLanguage::zhHans);
    }

    void init()
    {
        // Qt Test calls init before each data row as well. Without the removal, the second row of
        // progress would find two entries where it expects one.
        QDir(FileStore::sourcesFolder()).removeRecursively();
    }

    void importKeepsAUniqueCopy()
    {
        // The ID3 tag makes the bytes agree with the .mp3 extension, since a file whose content
        // contradicts its name is refused (see the "zip as word" row). The fixture is 4 + 5000 =
        // 5004 bytes long.
        const QByteArray content = QByteArray("ID3\x04") + QByteArray(5000, 'm');
        const QString source = write(u"Lecture One.MP3"_s, content);
        const auto imported = FileStore::importFile(source);
        QVERIFY(imported);
        // The stored name is an upper-case UUID without braces, followed by the extension in lower
        // case. Of "Lecture One.MP3" nothing but "mp3" survives.
        static const QRegularExpression name(u"^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\.mp3$"_s);
        QVERIFY2(name.match(imported->storedName).hasMatch(), qPrintable(imported->storedName));
        QCOMPARE(imported->size, content.size());
        QCOMPARE(tst_file_store_detail::contentOf(FileStore::storedFilePath(imported->storedName)), content);
        QCOMPARE(tst_file_store_detail::contentOf(source), content);

        // Equal content is not merged: a second import of the same source adds a second file under
        // a new name, so removing one copy leaves the other in place.
        const auto again = FileStore::importFile(source);
        QVERIFY(again);
        QVERIFY(again->storedName != imported->storedName);
        QCOMPARE(tst_file_store_detail::sourcesEntries().size(), 2);
    }

    void progress_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<bool>("withProgress");
        QTest::addColumn<int>("reports");
        // A source of exactly 20,000,000 bytes reports once, and one byte more switches to a
        // report per chunk. 20,000,001 is 19 × 1,048,576 + 77,057, so the short last chunk brings
        // the twentieth report.
        QTest::newRow("at the threshold") << qint64(20000000) << true << 1;
        QTest::newRow("one byte more") << qint64(20000001) << true << 20; // 19 whole MiB and the rest
        QTest::newRow("large without callback") << qint64(20000001) << false << 0;
    }
    void progress()
    {
        QFETCH(qint64, size);
        QFETCH(bool, withProgress);
        QFETCH(int, reports);
        const QString source = textFile(u"big.txt"_s, size);
        QList<double> fractions;
        // The plain call leaves the callback argument out altogether, so the third row covers a
        // large copy that must be complete although nobody listens.
        const auto imported = withProgress
            ? FileStore::importFile(source, [&](double f) { fractions << f; })
            : FileStore::importFile(source);
        QVERIFY(imported);
        QCOMPARE(imported->size, size);
        QCOMPARE(QFileInfo(FileStore::storedFilePath(imported->storedName)).size(), size);
        QCOMPARE(fractions.size(), reports);
        // first() and last() need a non-empty list, hence the guard. Reports start above zero,
        // never step back and end at 1.0.
        if (reports > 0) {
            QCOMPARE(fractions.last(), 1.0);
            QVERIFY(std::is_sorted(fractions.begin(), fractions.end()));
            QVERIFY(fractions.first() > 0);
        }
        QCOMPARE(tst_file_store_detail::sourcesEntries().size(), 1);
    }

    void rejectedSourceWritesNothing_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("kind");
        QTest::newRow("empty") << u"empty.txt"_s << QByteArray("") << int(UploadPolicy::Rejection::Kind::empty);
        QTest::newRow("no extension") << u"notes"_s << QByteArray("x")
                                      << int(UploadPolicy::Rejection::Kind::unsupportedType);
        // A Word file is itself a zip archive, so a leading "PK" proves little. These four bytes
        // are the signature of the record that ends an archive, here with nothing before it.
        QTest::newRow("zip as word") << u"a.docx"_s << QByteArray("PK\x05\x06", 4)
                                     << int(UploadPolicy::Rejection::Kind::contentMismatch);
    }
    void rejectedSourceWritesNothing()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFETCH(int, kind);
        const auto imported = FileStore::importFile(write(name, content), [](double) {});
        QVERIFY(!imported);
        // A mismatch leaves the test here, before the next lines dereference rejection(), which
        // has a meaning for this kind of error.
        QCOMPARE(imported.error().kind(), FileStoreError::Kind::rejected);
        QCOMPARE(int(imported.error().rejection()->kind()), kind);
        QCOMPARE(imported.error().description(), imported.error().rejection()->description());
        QVERIFY(tst_file_store_detail::sourcesEntries().isEmpty());
    }

    void missingSource()
    {
        // The file is never created. A source that can't be read counts as a rejected upload with
        // the reason "unreadable", not as a file system error, and the comparison covers that
        // reason too.
        const auto imported = FileStore::importFile(m_dir.filePath(u"gone.wav"_s));
        QCOMPARE(imported.error(), FileStoreError::rejected(UploadPolicy::Rejection::unreadable()));
    }

    void failedWriteLeavesNothing()
    {
        const QString source = textFile(u"huge.txt"_s, 20900000);
        const QByteArray before = tst_file_store_detail::contentOf(source);
        // Declared outside the block so that the checks run after the limit object is gone. A
        // default-constructed std::expected holds a value, so !imported can hold only through the
        // assignment in the block.
        std::expected<FileStore::ImportResult, FileStoreError> imported;
        int reports = 0;
        {
            // Five whole chunks fit and the sixth breaks off after 100 bytes. That gives at least
            // five reports before the failure, and a partial copy that has to be cleaned up.
            const test::FileSizeLimit limit(5 * FileStore::kChunkBytes + 100);
            imported = FileStore::importFile(source, [&](double) { ++reports; });
        }
        QVERIFY(!imported);
        QVERIFY(imported.error().kind() == FileStoreError::Kind::fileSystem
                || imported.error().kind() == FileStoreError::Kind::cannotWrite);
        QVERIFY(!imported.error().description().isEmpty());
        QVERIFY(reports >= 5);
        QVERIFY2(tst_file_store_detail::sourcesEntries().isEmpty(), qPrintable(tst_file_store_detail::sourcesEntries().join(u", ")));
        QCOMPARE(tst_file_store_detail::contentOf(source), before);
    }

    void cancelledCopyLeavesNothing()
    {
        const QString source = textFile(u"long.txt"_s, 20900000);
        CancelToken cancel;
        int reports = 0;
        const auto imported = FileStore::importFile(
            source,
            [&](double) {
                // The third report cancels from within the copy itself. The count must stay at 3,
                // so the token has to be looked at before another chunk is reported.
                if (++reports == 3)
                    cancel.cancel();
            },
            cancel);
        QCOMPARE(imported.error(), FileStoreError::cancelled());
        QCOMPARE(reports, 3);
        QVERIFY(tst_file_store_detail::sourcesEntries().isEmpty());
        QCOMPARE(QFileInfo(source).size(), 20900000);
    }

    // A file still being written, cut short or rewritten while it is copied is refused, not kept half-read (a
    // WAV cut from 1.9 GB to 3 MB half way was imported as 520 MB of a 4½-hour recording).
    void aSourceThatChangesWhileCopiedIsRefused_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("cut short") << u"truncate"_s;
        QTest::newRow("still growing") << u"append"_s;
        QTest::newRow("rewritten in place") << u"touch"_s;
    }
    void aSourceThatChangesWhileCopiedIsRefused()
    {
        QFETCH(QString, change);
        const QString source = textFile(u"recording.txt"_s, 20'900'000);
        int reports = 0;
        const auto imported = FileStore::importFile(source, [&](double) {
            // 20,900,000 bytes make 20 chunks of 1 MiB, so at the third report 17 are still to be
            // copied and the change falls well inside the copy.
            if (++reports != 3)
                return;
            // Cutting to 3,000,000 bytes puts the end behind the 3,145,728 already copied, and
            // appending makes the file 4096 bytes longer than it was at the start. The last branch
            // alters neither size nor content, so the modification time is the one sign of it;
            // five seconds ahead stays distinct even where times are kept in whole seconds. A
            // failing QVERIFY in here returns from the callback, not from the test.
            QFile file(source);
            if (change == u"truncate")
                QVERIFY(file.resize(3'000'000));
            else if (change == u"append")
                QVERIFY(file.open(QIODevice::Append) && file.write(QByteArray(4096, 'x')) == 4096);
            else
                QVERIFY(file.open(QIODevice::ReadWrite)
                        && file.setFileTime(QDateTime::currentDateTimeUtc().addSecs(5), QFileDevice::FileModificationTime));
        });
        QVERIFY(!imported);
        QCOMPARE(imported.error(), FileStoreError::sourceChanged());
        QVERIFY(reports >= 3);
        QVERIFY2(tst_file_store_detail::sourcesEntries().isEmpty(), qPrintable(tst_file_store_detail::sourcesEntries().join(u", ")));
        // The text is made when description() is called, in the language active at that moment, so
        // an error created under Chinese reads in English after the switch.
        AppLanguage::applyLive(AppLanguage::en);
        QCOMPARE(imported.error().description(), u"Import failed: the file changed while it was being copied. Wait "
                                                 u"until it is complete, then import it again."_s);
        AppLanguage::applyLive(AppLanguage::zhHans);
        // Once it has settled, the same file imports.
        QVERIFY(FileStore::importFile(source, [](double) {}));
    }

    // A disk with no room says so in the program's words, before the copy or when it fills up during it, and
    // leaves no part of the copy behind. The disk is a real one of 30 MB (the library's data folder and the source
    // both live on it).
    void aFullDiskIsToldAndLeavesNothing_data()
    {
        QTest::addColumn<bool>("fillsDuringCopy");
        QTest::newRow("no room before the copy") << false;
        QTest::newRow("the disk fills during the copy") << true;
    }
    void aFullDiskIsToldAndLeavesNothing()
    {
        QFETCH(bool, fillsDuringCopy);
        // What follows fills a disk to the last block, so it runs only when the private disk is in
        // use.
        if (!test::onPrivateDisk(30))
            return;
        // Makes sure that the sources folder really lies on the small disk before anything is
        // filled. The bound is 33,554,432 bytes, slightly above the 30 MB asked for.
        QVERIFY(QStorageInfo(FileStore::sourcesFolder()).bytesTotal() <= 32 * 1024 * 1024);
        // Measured before the source exists. A source of free + 1 bytes can't fit, so it is
        // refused at the start; one that is four chunks smaller than the free space gets past that
        // check and into the copy.
        const qint64 free = QStorageInfo(FileStore::sourcesFolder()).bytesAvailable();
        const QString source = write(u"seminar.mp3"_s, QByteArray("ID3\x04") + QByteArray(65536, 'm'));
        // resize() sets the length without writing the tail, so a source nearly as large as the
        // disk still leaves room for its copy.
        QVERIFY(QFile(source).resize(fillsDuringCopy ? free - 4 * FileStore::kChunkBytes : free + 1));
        const QString filler = m_dir.filePath(u"filler.bin"_s);
        int reports = 0;
        const auto imported = FileStore::importFile(source, [&](double) {
            if (++reports != 2 || !fillsDuringCopy)
                return;
            // Something else takes the rest of the disk.
            QFile other(filler);
            QVERIFY(other.open(QIODevice::WriteOnly));
            const QByteArray block(65536, 'f');
            // QFile buffers what it writes. The flush after every block takes the data to the
            // disk, so that a full disk ends the loop.
            while (other.write(block) == block.size() && other.flush()) {
            }
        });
        QVERIFY(!imported);
        QCOMPARE(imported.error(), FileStoreError::diskFull());
        // The refusal before the copy must come without a single report, while a disk that fills
        // up later has seen some.
        QCOMPARE(reports > 0, fillsDuringCopy);
        QVERIFY2(tst_file_store_detail::sourcesEntries().isEmpty(), qPrintable(tst_file_store_detail::sourcesEntries().join(u", ")));
        AppLanguage::applyLive(AppLanguage::en);
        QCOMPARE(imported.error().description(),
                 u"Import failed: not enough storage on this device. Free up some space and try again."_s);
        AppLanguage::applyLive(AppLanguage::zhHans);
        QCOMPARE(imported.error().description(), u"导入失败：设备存储空间不够，清理一些空间后再试。"_s);
        if (fillsDuringCopy) {
            // With room again, the same file imports whole.
            QVERIFY(QFile::remove(filler));
            const auto again = FileStore::importFile(source, [](double) {});
            QVERIFY2(again, again ? "" : qPrintable(again.error().description()));
            QCOMPARE(again->size, QFileInfo(source).size());
        }
    }

    void removeStoredFile()
    {
        // std::nullopt means that nothing is stored and counts as success. A name whose file is
        // already gone is an error, as the second removal below shows.
        QVERIFY(FileStore::removeStoredFile(std::nullopt));
        const auto imported = FileStore::importFile(write(u"a.md"_s, "# notes"));
        QVERIFY(imported);
        QVERIFY(FileStore::removeStoredFile(imported->storedName));
        QVERIFY(tst_file_store_detail::sourcesEntries().isEmpty());
        const auto again = FileStore::removeStoredFile(imported->storedName);
        QVERIFY(!again);
        QCOMPARE(again.error().kind(), FileStoreError::Kind::fileSystem);
        QVERIFY(!again.error().description().isEmpty());
    }

    void namesStayInsideSources_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("parent") << u"../victim.txt"_s;
        QTest::newRow("grandparent") << u"../../Pelko/victim.txt"_s;
        QTest::newRow("absolute") << (appSupportFolder() + u"/victim.txt"_s);
        QTest::newRow("only dots") << u".."_s;
        QTest::newRow("dot") << u"."_s;
        // The _s literal keeps the NUL and the text behind it, whereas a C string would end after
        // "x".
        QTest::newRow("nul inside") << u"x\u0000/../../victim.txt"_s;
        // 5000 characters of three UTF-8 bytes each make 15,000 bytes, against the 255 bytes that
        // common Linux file systems allow for a name. The test therefore measures bytes, not
        // characters.
        QTest::newRow("very long") << QString(5000, u'\u6587');
        QTest::newRow("empty") << QString();
    }
    void namesStayInsideSources()
    {
        QFETCH(QString, name);
        const QString victim = appSupportFolder() + u"/victim.txt"_s;
        // write() returns an absolute path unchanged, so the victim lies outside the sources
        // folder, where several of the names point.
        QVERIFY(write(victim, "keep me") == victim);
        const QFileInfo target(FileStore::storedFilePath(name));
        QCOMPARE(target.absolutePath(), QDir(FileStore::sourcesFolder()).absolutePath());
        QVERIFY(target.fileName() != u"." && target.fileName() != u"..");
        QVERIFY(target.fileName().toUtf8().size() <= 255);
        // init has emptied the folder, so no file can carry the mapped name and a success would
        // mean that something else was deleted. The empty name fails as well, unlike std::nullopt.
        QVERIFY(!FileStore::removeStoredFile(name));
        QCOMPARE(tst_file_store_detail::contentOf(victim), QByteArray("keep me"));
    }

    void folderSize()
    {
        QCOMPARE(FileStore::sourcesFolderSize(), 0); // made on the way, empty
        // The hidden file counts and the one in the sub-folder does not: 10 + 20 = 30, without the
        // 100 bytes of "three".
        write(FileStore::sourcesFolder() + u"/one"_s, QByteArray(10, 'a'));
        write(FileStore::sourcesFolder() + u"/.two"_s, QByteArray(20, 'b'));
        QVERIFY(QDir(FileStore::sourcesFolder()).mkpath(u"sub"_s));
        write(FileStore::sourcesFolder() + u"/sub/three"_s, QByteArray(100, 'c'));
        QCOMPARE(FileStore::sourcesFolderSize(), 30);
    }

    void tempFolder()
    {
        const QString folder = FileStore::tempFolder();
        QVERIFY(QFileInfo(folder).isDir());
        write(folder + u"/scratch.bin"_s, "x");
        FileStore::clearTempFolder();
        // Looks at the remembered path, because calling tempFolder() here would make the folder
        // again, as the next line relies on.
        QVERIFY(!QFileInfo::exists(folder));
        QCOMPARE(FileStore::tempFolder(), folder);
        QVERIFY(QDir(folder).isEmpty());
    }

    void dataFolderFollowsXdg()
    {
        const QByteArray saved = qgetenv("XDG_DATA_HOME");
        QVERIFY(FileStore::sourcesFolder().startsWith(QFile::decodeName(saved) + u'/'));
        const QString other = m_dir.filePath(u"other-data"_s);
        qputenv("XDG_DATA_HOME", QFile::encodeName(other));
        // The reset makes the changed variable take effect, and it is needed again after the old
        // value is put back.
        resetAppSupportFolderForTesting();
        const QString moved = FileStore::sourcesFolder();
        qputenv("XDG_DATA_HOME", saved);
        resetAppSupportFolderForTesting();
        // Compared after the environment is restored, since a failing QCOMPARE returns at once and
        // would otherwise leave later tests in the other folder.
        QCOMPARE(moved, other + u"/Pelko/Sources"_s);
        QVERIFY(QFileInfo(moved).isDir());
    }

    void errorDescriptions()
    {
        QCOMPARE(FileStoreError::cannotOpen().description(), u"无法读取所选文件。"_s);
        QCOMPARE(FileStoreError::cannotWrite().description(), u"无法保存文件到本地存储。"_s);
        AppLanguage::applyLive(AppLanguage::en);
        QCOMPARE(FileStoreError::cannotOpen().description(), u"The selected file can't be read."_s);
        QCOMPARE(FileStoreError::cannotWrite().description(), u"The file couldn't be saved to local storage."_s);
        AppLanguage::applyLive(AppLanguage::zhHans);
    }

private:
    // Relative names land in m_dir and absolute paths are used as they are. A fixture that can't
    // be written ends the whole run through qFatal, because QVERIFY returns without a value and
    // can't be used in a function that returns a QString.
    QString write(const QString &nameOrPath, const QByteArray &content)
    {
        const QString path = QDir::isAbsolutePath(nameOrPath) ? nameOrPath : m_dir.filePath(nameOrPath);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(content) != content.size())
            qFatal("cannot write fixture");
        return path;
    }

    // A text file of `size` bytes: a sample's worth of text, then a sparse tail.
    QString textFile(const QString &name, qint64 size)
    {
        // The first 65,536 bytes are letters, so the content passes as text, and the tail added by
        // resize() reads as zeros. A size below 65,536 would cut the text instead.
        const QString path = write(name, QByteArray(65536, 't'));
        if (!QFile(path).resize(size))
            qFatal("cannot size fixture");
        return path;
    }

    // Lives as long as the test object, so sources written by one test are still there for the
    // next; write() truncates when a name is used again.
    QTemporaryDir m_dir;
};

PELKO_TEST(FileStoreTest)
#include "tst_file_store.moc"
