// The repair at the first window: which projects left in a processing step become failed, with which note, and
// that the library is saved once and the repair runs once per process.
#include "app/interrupted_processing_repair.h"
#include "core/app_language.h"
#include "core/settings.h"
#include "core/stored_json.h"
#include "library/library_store.h"
#include "model/meeting_project.h"
#include "processing/processing_coordinator.h"
#include "recording/recording_store.h"
#include "support/test_environment.h"
#include "support/test_registry.h"

#include <QDir>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>

using namespace Qt::StringLiterals;

namespace pelko::tst_interrupted_processing_repair_detail {

QString storePath()
{
    return test::TestEnvironment::instance().current() + u"/repair.store"_s;
}

std::unique_ptr<LibraryStore> openStore()
{
    auto store = LibraryStore::open(storePath());
    if (!store)
        return nullptr;
    (*store)->setAutosaveEnabled(false);
    return std::move(*store);
}

} // namespace pelko::tst_interrupted_processing_repair_detail

class InterruptedProcessingRepairTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        pelko::Settings::setStandard(std::make_shared<pelko::Settings>());
        pelko::InterruptedProcessingRepair::resetForTesting();
        QFile::remove(pelko::tst_interrupted_processing_repair_detail::storePath());
    }

    void whichProjectsBecomeFailed_data()
    {
        QTest::addColumn<QString>("status");
        // What is left to process: "folder", "stored", "parts", "startedHere" or "none".
        QTest::addColumn<QString>("material");
        QTest::addColumn<bool>("running");
        QTest::addColumn<bool>("handedOver");
        QTest::addColumn<bool>("fails");
        // The project holds a transcript, which its note then says was kept.
        QTest::addColumn<bool>("transcript");
        QTest::newRow("transcribing with its folder") << "transcribing" << "folder" << false << false << true << false;
        QTest::newRow("extracting with a stored file") << "extracting" << "stored" << false << false << true << false;
        QTest::newRow("analyzing with recorded parts") << "analyzing" << "parts" << false << false << true << false;
        QTest::newRow("started on this device") << "transcribing" << "startedHere" << false << false << true << false;
        QTest::newRow("being processed now") << "analyzing" << "folder" << true << false << false << false;
        QTest::newRow("nothing on this device") << "extracting" << "none" << false << false << false << false;
        QTest::newRow("handed to another device") << "transcribing" << "folder" << false << true << false << false;
        QTest::newRow("interrupted recording") << "interrupted" << "folder" << false << false << false << false;
        QTest::newRow("recording") << "recording" << "folder" << false << false << false << false;
        QTest::newRow("paused") << "paused" << "parts" << false << false << false << false;
        QTest::newRow("completed") << "completed" << "stored" << false << false << false << false;
        QTest::newRow("unknown status") << "compressing" << "folder" << false << false << false << false;
        QTest::newRow("analyzing with its transcript") << "analyzing" << "folder" << false << false << true << true;
    }

    void whichProjectsBecomeFailed()
    {
        using namespace pelko;
        QFETCH(QString, status);
        QFETCH(QString, material);
        QFETCH(bool, running);
        QFETCH(bool, handedOver);
        QFETCH(bool, fails);
        QFETCH(bool, transcript);
        AppLanguage::applyLive(AppLanguage::en);

        QUuid id;
        {
            auto store = tst_interrupted_processing_repair_detail::openStore();
            QVERIFY(store);
            auto *project = store->insert(std::make_unique<MeetingProject>(u"Lecture"_s, SourceKind::audio));
            id = project->id();
            project->setStatusRaw(status);
            project->setStatusMessage(u"Transcribing…"_s);
            if (transcript)
                project->setTranscript({TranscriptSegment{.id = 0, .start = 0.0, .end = 2.0, .text = u"Cells."_s}});
            if (material == u"folder")
                QVERIFY(QDir().mkpath(RecordingStore::folderPath(id)));
            else if (material == u"stored")
                project->setStoredFileName(u"lecture.m4a"_s);
            else if (material == u"parts")
                project->setRecordingPartsData(QByteArray("[]"));
            else if (material == u"startedHere")
                Settings::standard().setStringList(u"processing.startedHere"_s, {uuidText(QUuid::createUuid()),
                                                                                  uuidText(id)});
            QVERIFY(store->save());
        }

        auto store = tst_interrupted_processing_repair_detail::openStore();
        QSignalSpy saved(store.get(), &LibraryStore::saved);
        InterruptedProcessingRepair::Services services;
        services.runningTasks = [&] { return running ? QSet<QUuid>{id} : QSet<QUuid>{}; };
        services.wasStartedHere = &ProcessingCoordinator::wasStartedHere;
        services.handedOver = [&](const QUuid &asked) { return handedOver && asked == id; };
        InterruptedProcessingRepair::markInterruptedProcessingFailed(*store, services);
        QCOMPARE(saved.count(), fails ? 1 : 0);

        // What was saved, read back from the file.
        store.reset();
        store = tst_interrupted_processing_repair_detail::openStore();
        MeetingProject *project = store->project(id);
        QVERIFY(project);
        QCOMPARE(project->statusRaw(), fails ? u"failed"_s : status);
        // What it says is what is there: a run cut off before it stored a transcript left none.
        const QString note = transcript ? u"Processing was interrupted because the app was closed. The transcript and "
                                          u"the recording were kept; click “Retry” to continue."_s
                                        : u"Processing was interrupted because the app was closed. The recording was "
                                          u"kept, but it has no transcript yet; click “Retry” to start over."_s;
        QCOMPARE(project->errorMessage(), fails ? std::optional(note) : std::nullopt);
        // Nothing else of the project changes.
        QCOMPARE(project->statusMessage(), u"Transcribing…"_s);
        AppLanguage::resetForTesting();
    }

    // The steps left unfinished are picked from the records the recovery has just walked, which the library holds:
    // the repair reads no row of the file again (for 10,000 recordings that read was longer than a frame). The file
    // is changed here behind the store's back, which only such a read would see.
    void picksTheProjectsFromTheRecordsTheRecoveryRead()
    {
        using namespace pelko;
        QUuid id;
        {
            auto store = tst_interrupted_processing_repair_detail::openStore();
            QVERIFY(store);
            auto *project = store->insert(std::make_unique<MeetingProject>(u"Lecture"_s, SourceKind::audio));
            id = project->id();
            project->setStatusRaw(u"transcribing"_s);
            project->setStoredFileName(u"lecture.m4a"_s);
            QVERIFY(store->save());
        }
        auto store = tst_interrupted_processing_repair_detail::openStore();
        InterruptedProcessingRepair::Services services;
        services.recoverInterruptedRecordings = [&](LibraryStore &context) {
            QVERIFY(context.fetchProjects());
            const QString name = u"behind-the-store"_s;
            {
                QSqlDatabase other = QSqlDatabase::addDatabase(u"QSQLITE"_s, name);
                other.setDatabaseName(tst_interrupted_processing_repair_detail::storePath());
                QVERIFY(other.open());
                QSqlQuery update(other);
                QVERIFY(update.exec(u"UPDATE \"MeetingProject\" SET \"statusRaw\" = 'completed'"_s));
                QCOMPARE(update.numRowsAffected(), 1);
            }
            QSqlDatabase::removeDatabase(name);
        };
        InterruptedProcessingRepair::markInterruptedProcessingFailed(*store, services);
        MeetingProject *project = store->project(id);
        QVERIFY(project);
        QCOMPARE(project->statusRaw(), u"failed"_s);
    }

    // Recovery runs first and the repair sees what it left; several changes are saved together; a second window
    // does not repeat the repair.
    void savesOnceAfterRecoveryAndRunsOncePerProcess()
    {
        using namespace pelko;
        auto store = tst_interrupted_processing_repair_detail::openStore();
        QVERIFY(store);
        QList<MeetingProject *> left;
        for (int i = 0; i < 3; ++i) {
            auto *project = store->insert(std::make_unique<MeetingProject>(u"Left %1"_s.arg(i), SourceKind::audio));
            project->setStatusRaw(u"transcribing"_s);
            project->setStoredFileName(u"file.m4a"_s);
            left.append(project);
        }
        QVERIFY(store->save());
        QSignalSpy saved(store.get(), &LibraryStore::saved);

        QSet<QUuid> running;
        int recoveries = 0;
        InterruptedProcessingRepair::Services services;
        // The recovery restarts the first project's processing and marks the second failed itself.
        services.recoverInterruptedRecordings = [&](LibraryStore &context) {
            QCOMPARE(&context, store.get());
            ++recoveries;
            running.insert(left[0]->id());
            left[1]->setStatusRaw(u"failed"_s);
            left[1]->setErrorMessage(u"recovery's own note"_s);
        };
        services.runningTasks = [&] { return running; };
        InterruptedProcessingRepair::markInterruptedProcessingFailed(*store, services);

        QCOMPARE(recoveries, 1);
        QCOMPARE(saved.count(), 1);
        QCOMPARE(left[0]->statusRaw(), u"transcribing"_s);
        QCOMPARE(left[1]->errorMessage(), std::optional(u"recovery's own note"_s));
        QCOMPARE(left[2]->statusRaw(), u"failed"_s);
        QCOMPARE(left[2]->errorMessage(), std::optional(ProcessingCoordinator::interruptedNote(*left[2])));
        QVERIFY(InterruptedProcessingRepair::checked());

        // The same window reopened, or a second one: nothing happens, not even the recovery.
        left[0]->setStatusRaw(u"analyzing"_s);
        running.clear();
        QVERIFY(store->save());
        saved.clear();
        InterruptedProcessingRepair::markInterruptedProcessingFailed(*store, services);
        QCOMPARE(recoveries, 1);
        QCOMPARE(saved.count(), 0);
        QCOMPARE(left[0]->statusRaw(), u"analyzing"_s);
    }
};

PELKO_TEST(InterruptedProcessingRepairTest)

#include "tst_interrupted_processing_repair.moc"
