// The saved import job on disk: its JSON form, the files that mean no job, and the stored sources, of which only
// the job folder's own "source-0" ... "source-6" are ever read back.
#include "support/test_registry.h"
#include "timetable/import/import_job_record.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QSet>
#include <QTest>
#include <optional>

using namespace pelko;
using namespace Qt::StringLiterals;

// Lets the failure type travel as a test data column through addColumn and QFETCH. The macro has
// to stand outside every namespace, hence the fully qualified name.
Q_DECLARE_METATYPE(pelko::TimetableImporter::Failure)

namespace tst_import_job_record_detail {

// A job with every field set that the tests compare, except the typed text. The stored files are
// numbered 0 and 2, so a gap in the positions has to survive saving. The fractions .25 and .5 are
// exact in binary, which lets the dates be compared for equality after a trip through JSON.
TimetableImportPending job()
{
    TimetableImportPending made;
    made.kind = u"exams"_s;
    made.userID = u"U1"_s;
    made.termStart = Date::fromReferenceSeconds(760000000.25);
    made.termEnd = Date::fromReferenceSeconds(770000000);
    made.datesTouched = true;
    made.fileName = u"a.png, b.pdf"_s;
    made.jobID = u"job-7"_s;
    made.usedServerJob = true;
    made.files = {{u"source-0"_s, u"a.png"_s, false, false}, {u"source-2"_s, u"b.pdf"_s, false, true}};
    made.started = Date::fromReferenceSeconds(765000000.5);
    made.source = u"files"_s;
    return made;
}

// Returns void because QVERIFY leaves the function with a bare return. That ends only this helper:
// the failure is recorded, but the calling test goes on. QFile creates no folders, so the parent
// must already exist; its destructor closes the file, so the data is on disk when the helper
// returns.
void writeFile(const QString &path, const QByteArray &data)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(data);
}

} // namespace tst_import_job_record_detail

// Every test works on real files below a temporary data folder that lasts for one test function or
// one data row. No row can therefore see a job or a source left behind by another.
class ImportJobRecordTest : public QObject
{
    Q_OBJECT

    std::optional<QTemporaryDir> m_data;

private Q_SLOTS:
    // Qt Test calls this before each test function and each data row. The variable has to be set
    // before the first call into TimetableImportFiles, since that is what points the job folder at
    // the temporary directory on Linux.
    void init()
    {
        m_data.emplace();
        qputenv("XDG_DATA_HOME", m_data->path().toUtf8());
    }

    // Runs after a failed test as well. The variable goes first, so it never names a folder that
    // has been deleted; the reset then removes the directory with everything in it.
    void cleanup()
    {
        qunsetenv("XDG_DATA_HOME");
        m_data.reset();
    }

    // Saves a full job, then a sparse one over it. The second load has to equal the sparse job
    // exactly, so nothing of the first may linger in the file.
    void roundTrip()
    {
        namespace detail = tst_import_job_record_detail;
        const TimetableImportPending full = detail::job();
        TimetableImportFiles::savePending(full);
        QCOMPARE(TimetableImportFiles::loadPending(), full);
        QCOMPARE(full.importKind(), TimetableImporter::Kind::exams);

        TimetableImportPending bare = full;
        bare.userID.reset();
        bare.jobID.reset();
        bare.usedServerJob.reset();
        bare.text = u"typed"_s;
        bare.files.clear();
        // The kind is kept as the string it was given: "weekly" reads as classes, yet comes back
        // from disk unchanged.
        bare.kind = u"weekly"_s;
        TimetableImportFiles::savePending(bare);
        QCOMPARE(TimetableImportFiles::loadPending(), bare);
        QCOMPARE(bare.importKind(), TimetableImporter::Kind::classes);
        // Reads the raw JSON, because the loaded job can't show whether an unset optional was left
        // out or written as null. It has to be left out.
        QFile file(TimetableImportFiles::pendingPath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QJsonObject stored = QJsonDocument::fromJson(file.readAll()).object();
        QVERIFY(!stored.contains(u"userID"_s));
        QVERIFY(!stored.contains(u"usedServerJob"_s));
        QCOMPARE(stored.value(u"started"_s).toDouble(), 765000000.5);
    }

    void unreadableJobFiles_data()
    {
        QTest::addColumn<QByteArray>("data");
        // A valid file as the starting point. Most rows below change one key of it, so a rejected
        // row can only be down to that key.
        const QByteArray good = *writeJson(tst_import_job_record_detail::job().toJson());
        // Parses the good file afresh on each call, so changes don't add up from row to row.
        // Passing Undefined removes the key; anything else replaces its value.
        const auto changed = [&](const QString &key, const QJsonValue &value) {
            QJsonObject object = QJsonDocument::fromJson(good).object();
            if (value.isUndefined())
                object.remove(key);
            else
                object.insert(key, value);
            return QJsonDocument(object).toJson();
        };
        QTest::newRow("truncated") << good.left(good.size() / 2);
        QTest::newRow("array") << QByteArray("[]");
        QTest::newRow("no kind") << changed(u"kind"_s, QJsonValue::Undefined);
        QTest::newRow("dates as text") << changed(u"termStart"_s, u"2025-03-01"_s);
        // Types are checked strictly: 1 does not pass for true, nor 7 for a user ID. One wrong
        // field discards the whole job instead of falling back to a default.
        QTest::newRow("touched as number") << changed(u"datesTouched"_s, 1);
        QTest::newRow("user as number") << changed(u"userID"_s, 7);
        QTest::newRow("files as object") << changed(u"files"_s, QJsonObject());
        QTest::newRow("file without name")
            << changed(u"files"_s, QJsonArray{QJsonObject{{u"stored"_s, u"source-0"_s}}});
        QTest::newRow("no started") << changed(u"started"_s, QJsonValue::Undefined);
    }

    void unreadableJobFiles()
    {
        QFETCH(QByteArray, data);
        // No file at all also means no job. Checking it first shows that the row starts with an
        // empty folder, so the second check is about the data just written.
        QVERIFY(!TimetableImportFiles::loadPending());
        tst_import_job_record_detail::writeFile(TimetableImportFiles::pendingPath(), data);
        QVERIFY(!TimetableImportFiles::loadPending());
        // The file stays until a job overwrites it.
        QVERIFY(QFile::exists(TimetableImportFiles::pendingPath()));
    }

    void storedSources()
    {
        using TimetableImporter::Source;
        // The position becomes the stored name, 3 giving "source-3", while the original name and
        // both flags go into the returned record. Only the bytes are in the file, so the record is
        // needed to load the source again.
        const auto stored = TimetableImportFiles::storeSource(3, Source{"photo", u"a.png"_s, false, true});
        QVERIFY(stored);
        QCOMPARE(*stored, (TimetableImportPending::StoredFile{u"source-3"_s, u"a.png"_s, false, true}));
        // Positions run from 0 to 6, and 7 is turned down.
        QVERIFY(!TimetableImportFiles::storeSource(7, Source{"x", u"b"_s}));
        const auto loaded = TimetableImportFiles::loadSource(*stored);
        QVERIFY(loaded);
        QCOMPARE(loaded->data, QByteArray("photo"));
        QCOMPARE(loaded->name, u"a.png"_s);
        QVERIFY(loaded->isPDF);

        // A well-formed name without a file behind it gives an empty result, just like a refused
        // name.
        QVERIFY(!TimetableImportFiles::loadSource({u"source-4"_s, u"missing"_s}));
        TimetableImportFiles::removeSourceFiles();
        QVERIFY(!TimetableImportFiles::loadSource(*stored));
    }

    // The stored names come from a file on disk: nothing outside the job folder, and no other name, is read.
    void foreignStoredNames_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::newRow("parent") << u"../x"_s;
        QTest::newRow("absolute") << u"/etc/hostname"_s;
        // This path leads back into the job folder, to a source-1 that the test creates. It is
        // refused all the same, because the stored name has to be a bare "source-N" and not merely
        // end up in the right place.
        QTest::newRow("through the parent") << u"../TimetableImport/source-1"_s;
        QTest::newRow("position 7") << u"source-7"_s;
        QTest::newRow("pending.json") << u"pending.json"_s;
        // The name itself is acceptable here; the row is about source-5 being a link to a file
        // outside the folder.
        QTest::newRow("link") << u"source-5"_s;
    }

    void foreignStoredNames()
    {
        QFETCH(QString, stored);
        const QString folder = TimetableImportFiles::folder();
        // The files are created so that a refusal can't be mistaken for a missing file. Saving a
        // job further down does the same for the pending.json row.
        tst_import_job_record_detail::writeFile(folder + u"/../x"_s, "secret");
        tst_import_job_record_detail::writeFile(folder + u"/source-7"_s, "secret");
        tst_import_job_record_detail::writeFile(folder + u"/source-1"_s, "secret");
        QVERIFY(QFile::link(folder + u"/../x"_s, folder + u"/source-5"_s));
        TimetableImportFiles::savePending(tst_import_job_record_detail::job());
        QVERIFY(!TimetableImportFiles::loadSource({stored, u"a"_s}));
    }

    // The network kind alone doesn't decide: Kind::other counts as an interruption with code 2,
    // but not with 6 or 401. A change to the classification has to look at the code as well.
    void interruptions_data()
    {
        using Kind = LLMFailure::NetworkKind;
        // Each row wraps its value in Failure explicitly, since an LLMFailure or an ImportError
        // streamed directly would not match the column type.
        QTest::addColumn<TimetableImporter::Failure>("failure");
        QTest::addColumn<bool>("interruption");
        QTest::newRow("our cancellation") << TimetableImporter::Failure(LLMFailure::network(Kind::cancelled, 0, {}))
                                          << true;
        QTest::newRow("timed out") << TimetableImporter::Failure(LLMFailure::network(Kind::timedOut, 4, {})) << true;
        QTest::newRow("host closed") << TimetableImporter::Failure(LLMFailure::network(Kind::other, 2, {})) << true;
        QTest::newRow("no host") << TimetableImporter::Failure(LLMFailure::network(Kind::offline, 3, {})) << true;
        QTest::newRow("refused") << TimetableImporter::Failure(LLMFailure::network(Kind::offline, 1, {})) << true;
        QTest::newRow("temporary failure") << TimetableImporter::Failure(LLMFailure::network(Kind::offline, 7, {}))
                                           << true;
        QTest::newRow("session failed") << TimetableImporter::Failure(LLMFailure::network(Kind::offline, 8, {}))
                                        << true;
        QTest::newRow("TLS") << TimetableImporter::Failure(LLMFailure::network(Kind::other, 6, {})) << false;
        QTest::newRow("server error") << TimetableImporter::Failure(LLMFailure::network(Kind::other, 401, {}))
                                      << false;
        QTest::newRow("decoding") << TimetableImporter::Failure(LLMFailure::decoding(u"bad"_s)) << false;
        QTest::newRow("nothing found") << TimetableImporter::Failure(TimetableImporter::ImportError::nothingFound)
                                       << false;
    }

    void interruptions()
    {
        QFETCH(TimetableImporter::Failure, failure);
        QFETCH(bool, interruption);
        QCOMPARE(TimetableImportFailure::isInterruption(failure), interruption);
    }

    void failureMessages()
    {
        using TimetableImporter::ImportError;
        const QString photo = TimetableImportFailure::message(ImportError::unreadable, u"photo"_s);
        // The test sets no language, so either the English or the Chinese wording will do. Later
        // checks compare against this text instead of repeating it.
        QVERIFY2(photo.contains(u"We couldn’t read this photo"_s) || photo.contains(u"这张照片没能识别出来"_s),
                 qPrintable(photo));
        QCOMPARE(TimetableImportFailure::message(ImportError::nothingFound, u"photo"_s), photo);
        // A job saved before the source was kept reads as a photo.
        QCOMPARE(TimetableImportFailure::message(ImportError::nothingFound, std::nullopt), photo);
        // Every other kind of source is named as what it is.
        QSet<QString> texts{photo};
        // The set already holds the photo text. Five more sources make six only if all the texts
        // differ; two equal ones would leave five.
        for (const QString &source : {u"photos"_s, u"pdf"_s, u"calendar"_s, u"files"_s, u"text"_s})
            texts.insert(TimetableImportFailure::message(ImportError::unreadable, source));
        QCOMPARE(texts.size(), 6);
        const TimetableImporter::Failure decoding = LLMFailure::decoding(u"bad reply"_s);
        // A failure that is not an ImportError ignores the source and uses the importer's own
        // description.
        QCOMPARE(TimetableImportFailure::message(decoding, u"pdf"_s), TimetableImporter::description(decoding));
        // The kind of what was handed in.
        const auto source = [](const QString &name, bool ics, bool pdf) {
            return TimetableImporter::Source{QByteArray("x"), name, ics, pdf};
        };
        using TimetableImportFailure::sourceKind;
        // The flags separate calendars, PDFs and images, an image being a source with neither
        // flag. Only images have a plural: two PDFs are still "pdf", two images are "photos", and
        // an image with a PDF becomes "files".
        QCOMPARE(sourceKind({source(u"a.ics"_s, true, false)}), u"calendar"_s);
        QCOMPARE(sourceKind({source(u"a.pdf"_s, false, true), source(u"b.pdf"_s, false, true)}), u"pdf"_s);
        QCOMPARE(sourceKind({source(u"a.jpg"_s, false, false)}), u"photo"_s);
        QCOMPARE(sourceKind({source(u"a.jpg"_s, false, false), source(u"b.png"_s, false, false)}), u"photos"_s);
        QCOMPARE(sourceKind({source(u"a.jpg"_s, false, false), source(u"b.pdf"_s, false, true)}), u"files"_s);
    }
};

PELKO_TEST(ImportJobRecordTest)

#include "tst_import_job_record.moc"
