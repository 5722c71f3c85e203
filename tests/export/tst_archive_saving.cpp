// What the export section shows of a run, and the save of a finished archive: a rename on one file system, a copy
// that replaces an existing file only when whole across file systems, and the error of a destination that fails.
#include "core/app_language.h"
#include "export/library/archive_saving.h"
#include "support/private_disk.h"
#include "support/test_registry.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <sys/stat.h>

using namespace pelko;
using namespace Qt::StringLiterals;

class ArchiveSavingTest : public QObject
{
    Q_OBJECT
    using Phase = DataExportCenter::Phase;

    // QVERIFY and QCOMPARE return only from this helper. The test is marked as failed, but its
    // calling function runs on.
    static void writeFile(const QString &path, const QByteArray &bytes)
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(bytes), bytes.size());
    }

    // A file that cannot be opened gives "<missing>", so a failed comparison does not look like an
    // empty file.
    static QByteArray read(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

private Q_SLOTS:
    // Qt Test calls this after every test and every data row. The language is set for the whole
    // process and would otherwise carry over into the next one.
    void cleanup() { AppLanguage::resetForTesting(); }

    void progress_data()
    {
        QTest::addColumn<Phase>("phase");
        QTest::addColumn<QString>("english");
        QTest::addColumn<QString>("chinese");
        QTest::addColumn<double>("value");
        // A total of 0 means that the counting is not done, and the value has to be 0 and not the
        // result of a division by zero.
        QTest::newRow("counting") << Phase::working(0, 0) << u"Getting ready…"_s << u"正在准备…"_s << 0.0;
        QTest::newRow("none yet") << Phase::working(0, 12) << u"Preparing 0 of 12"_s << u"正在整理 0 / 12"_s << 0.0;
        // Preparing the entries fills the first half of the bar, so 12 of 12 gives 0.5. Packing
        // fills the second half: a fifth written gives 0.5 + 0.2 / 2 = 0.6.
        QTest::newRow("all written") << Phase::working(12, 12) << u"Preparing 12 of 12"_s << u"正在整理 12 / 12"_s
                                     << 0.5;
        // The bar follows the writing of the archive, which can take minutes for a large library.
        QTest::newRow("packing begins") << Phase::packing() << u"Packing…"_s << u"正在打包…"_s << 0.5;
        QTest::newRow("packing, a fifth written") << Phase::packing(0.2) << u"Packing…"_s << u"正在打包…"_s << 0.6;
        QTest::newRow("packing, all written") << Phase::packing(1.0) << u"Packing…"_s << u"正在打包…"_s << 1.0;
        // Ready and idle have no wording of their own and share the first text; only the value, 1
        // or 0, tells them apart.
        QTest::newRow("ready") << Phase::ready(u"/a.zip"_s) << u"Getting ready…"_s << u"正在准备…"_s << 1.0;
        QTest::newRow("idle") << Phase::idle() << u"Getting ready…"_s << u"正在准备…"_s << 0.0;
    }
    void progress()
    {
        QFETCH(Phase, phase);
        QFETCH(QString, english);
        QFETCH(QString, chinese);
        QFETCH(double, value);
        AppLanguage::applyLive(AppLanguage::en);
        QCOMPARE(exportProgressText(phase), english);
        AppLanguage::applyLive(AppLanguage::zhHans);
        QCOMPARE(exportProgressText(phase), chinese);
        // QCOMPARE allows for rounding between doubles, so a computed 0.6 need not match to the
        // last bit.
        QCOMPARE(exportProgressValue(phase), value);
    }

    void movesOnOneFileSystem()
    {
        const QTemporaryDir dir;
        // The source folder lies inside the same temporary folder as the destination, which keeps
        // both on one file system.
        const QString source = dir.filePath(u"run/Pelko Export.zip"_s);
        QVERIFY(QDir().mkpath(dir.filePath(u"run"_s)));
        writeFile(source, "new archive");
        const QString destination = dir.filePath(u"Pelko Export.zip"_s);
        writeFile(destination, "old");
        struct stat before{};
        // The inode number is what tells a rename from a copy: a renamed file keeps it, while a
        // copy beside the original would have another.
        QCOMPARE(::stat(QFile::encodeName(source).constData(), &before), 0);
        QCOMPARE(moveExportArchive(source, destination), std::error_code());
        QCOMPARE(read(destination), QByteArray("new archive"));
        QVERIFY(!QFile::exists(source));
        struct stat after{};
        QCOMPARE(::stat(QFile::encodeName(destination).constData(), &after), 0);
        QCOMPARE(after.st_ino, before.st_ino);

        // A destination that cannot be written: the error, and the archive stays for the caller to remove.
        writeFile(source, "again");
        const std::error_code failed = moveExportArchive(source, dir.filePath(u"missing/folder/a.zip"_s));
        // Two error codes are equal only when value and category both match, so the error has to
        // come in the generic category.
        QCOMPARE(failed, std::error_code(ENOENT, std::generic_category()));
        AppLanguage::applyLive(AppLanguage::en);
        QCOMPARE(exportSaveFailureText(failed), u"Export failed: "_s + QString::fromStdString(failed.message()));
    }

    void copiesAcrossFileSystems()
    {
        const QTemporaryDir dir;
        struct stat data{}, shm{};
        // Different device numbers mean different file systems. With equal ones the move would be
        // a plain rename and the copy would go untested.
        if (::stat(QFile::encodeName(dir.path()).constData(), &data) != 0 || ::stat("/dev/shm", &shm) != 0
            || data.st_dev == shm.st_dev)
            QSKIP("no second file system: /dev/shm is missing or holds the temporary folder too");
        QTemporaryDir other(u"/dev/shm/pelko-save-XXXXXX"_s);
        const QString source = dir.filePath(u"a.zip"_s);
        const QByteArray bytes(300000, 'z');
        writeFile(source, bytes);
        const QString destination = other.filePath(u"a.zip"_s);
        writeFile(destination, "old");
        QCOMPARE(moveExportArchive(source, destination), std::error_code());
        QCOMPARE(read(destination), bytes);
        QVERIFY(!QFile::exists(source));
        // Hidden files are listed too, so a temporary file left over from the copy would show up
        // here even if its name began with a dot.
        QCOMPARE(QDir(other.path()).entryList(QDir::Files | QDir::Hidden), QStringList{u"a.zip"_s});
    }

    // A destination on another disk that fills up during the copy: the error is the full disk's, told in words, and
    // nothing half-written is left there.
    void copyToAFullDiskSaysTheDiskIsFull()
    {
        if (!test::onPrivateDisk(8))
            return;
        const QString small = test::privateDiskPath() + u"/small"_s;
        QVERIFY(QDir().mkpath(small));
        QProcess mount;
        // The small disk is a tmpfs of 256 KiB and the archive has 2 << 20 bytes, or 2 MiB, so the
        // space runs out long before the copy is complete.
        mount.start(u"mount"_s, {u"-t"_s, u"tmpfs"_s, u"-o"_s, u"size=256k"_s, u"pelko-small-disk"_s, small});
        QVERIFY(mount.waitForFinished() && mount.exitCode() == 0);
        const QString source = test::privateDiskPath() + u"/a.zip"_s;
        writeFile(source, QByteArray(2 << 20, 'z'));
        const std::error_code failed = moveExportArchive(source, small + u"/a.zip"_s);
        QCOMPARE(failed, std::error_code(ENOSPC, std::generic_category()));
        // After a failed move the source must still be there, since it is the only whole copy of
        // the archive.
        QVERIFY(QFile::exists(source));
        QCOMPARE(QDir(small).entryList(QDir::Files | QDir::Hidden), QStringList());
        AppLanguage::applyLive(AppLanguage::en);
        // A full disk gets a sentence that says what to do, unlike the missing folder above, where
        // the system's own message is passed on.
        QCOMPARE(exportSaveFailureText(failed),
                 u"Export failed: the disk you chose is full. Free up some space there or choose another place, and "
                 u"try again."_s);
    }
};

// Registers the class with the test program; the moc output included below supplies its
// meta-object.
PELKO_TEST(ArchiveSavingTest)
#include "tst_archive_saving.moc"
