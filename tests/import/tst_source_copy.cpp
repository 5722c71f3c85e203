#include "import/source_copy.h"
#include "library/file_store.h"
#include "support/test_registry.h"

#include <QCoroTask>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>

using namespace Qt::StringLiterals;

class SourceCopyTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // A copy that runs while the main thread is busy elsewhere: the shares it reported meanwhile reach the page as
    // one report of the newest, not one for each mebibyte, which the page would each lay out anew.
    void reportsQueuedWhileTheMainThreadIsBusyComeAsOne()
    {
        using namespace pelko;
        const QTemporaryDir folder;
        QVERIFY(folder.isValid());
        // Forty mebibytes that read as a WAV file (its head is all the import looks at), far past the size copied
        // in one step.
        const QString path = folder.filePath(u"lecture.wav"_s);
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QByteArray chunk(FileStore::kChunkBytes, '\0');
            for (int i = 0; i < 40; ++i) {
                if (i == 0)
                    chunk.replace(0, 12, "RIFF\xff\xff\xff\x7fWAVE");
                else if (i == 1)
                    chunk.fill('\0');
                QCOMPARE(file.write(chunk), chunk.size());
            }
        }
        SourceCopy copy;
        QList<double> reports;
        connect(&copy, &SourceCopy::progressed, this, [&reports](double fraction) { reports.append(fraction); });
        QCoro::Task<SourceCopy::Result> running = copy.run(path);
        // The main thread takes no event until the copy, on the shared pool, is done.
        QThreadPool::globalInstance()->waitForDone();
        const SourceCopy::Result copied = QCoro::waitFor(std::move(running));
        QVERIFY(copied.value.has_value());
        QCOMPARE(copied.value->size, 40 * FileStore::kChunkBytes);
        QCOMPARE(reports, QList<double>{1.0});
        QVERIFY(FileStore::removeStoredFile(copied.value->storedName).has_value());
    }
};

PELKO_TEST(SourceCopyTest)
#include "tst_source_copy.moc"
