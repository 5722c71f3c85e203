// The time a recording syncs with, in whole runs against the stateful sync service, with the library wired to the
// engine as the application wires it: the library saves itself between saves, and every save is handed to the
// engine. A pull is no edit of this device, and every edit made here moves the recording's change time on to it,
// whatever change time an earlier run left.
#include "library/library_container.h"
#include "model/meeting_project.h"
#include "support/test_registry.h"
#include "sync/recording_payload.h"
#include "sync/sync_payload_coder.h"
#include "sync_pull_fixture.h"

#include <QJsonDocument>
#include <QTest>

using namespace pelko;
using namespace Qt::StringLiterals;
using Route = test::FakeSyncService::Route;

class SyncChangeTimesTest : public QObject
{
    Q_OBJECT
    test::SyncPullFixture f;

    // What the recording page does with a new title.
    void rename(MeetingProject &project, const QString &title)
    {
        project.setTitle(title);
        project.setIsAutoTitle(false);
        project.refreshSearchText();
        project.setUpdatedAt(f.clock->now());
        QVERIFY(f.store->save());
    }
    void sync()
    {
        f.engine->setLocalDirty(true);
        f.sync();
    }
    // The other device's upload of the recording under a new title, stored at the time it arrived.
    void renamedOnTheOtherDevice(const QString &id, const QString &title)
    {
        const QJsonValue stored = *f.service->item(u"recording"_s, id)->data;
        std::optional<RecordingPayload> payload =
            RecordingPayload::fromJson(QJsonDocument(stored.toObject()).toJson(QJsonDocument::Compact));
        QVERIFY(payload);
        payload->title = title;
        f.service->store(u"recording"_s, id, test::SyncPullFixture::json(*payload), f.clock->now());
    }
    QList<test::RecordedRequest> puts() const
    {
        QList<test::RecordedRequest> sent;
        for (const test::RecordedRequest &request : f.server->requests()) {
            if (request.method == "PUT")
                sent.append(request);
        }
        return sent;
    }

private Q_SLOTS:
    void init()
    {
        QVERIFY(f.setUpRuns());
        f.store->setAutosaveEnabled(true);
        QObject::connect(f.store.get(), &LibraryStore::didSave, f.engine.get(),
                         [this](const LibrarySave &save) { f.engine->noteContextSave(save, *f.store, true); });
    }
    void cleanup()
    {
        LibraryContainer::resetForTesting();
        f.tearDownRuns();
    }

    // The library saves the server's copy by itself while the page of items is still being applied, before the
    // engine's own save: that save is still the engine's, not an edit made here.
    void aPulledRecordingIsNoEditMadeHere()
    {
        const QString id = f.storeRecording(u"Lecture"_s, 100);
        sync();
        const QUuid uuid = QUuid::fromString(id);
        QVERIFY(f.store->project(uuid));
        QVERIFY(!f.engine->modelTimes().contains(RecordIdentity{RecordIdentity::Kind::project, uuid}));
        QVERIFY(!f.engine->changeTime(u"recording/"_s + id));
        QVERIFY(!f.engine->lastLocalSave());
        QVERIFY(puts().isEmpty());
    }

    void aLaterEditOutranksAChangeTimeLeftFromBefore_data()
    {
        QTest::addColumn<bool>("uploadRefused");
        // The edit before went up with a push the server refused: its change time stayed.
        QTest::newRow("after an upload that failed") << true;
        // A save of what never travels (the processing progress) made the recording a candidate of a push that
        // found nothing to send; the change time it was given stayed.
        QTest::newRow("after a push that sent nothing") << false;
    }

    // Something left the recording a change time; then the other device renames it, and later this device does.
    // This device's rename is the later one: it stays, and goes up with its own time.
    void aLaterEditOutranksAChangeTimeLeftFromBefore()
    {
        QFETCH(bool, uploadRefused);
        const QString id = f.storeRecording(u"Lecture"_s, 100);
        sync();
        MeetingProject *project = f.store->project(QUuid::fromString(id));
        QVERIFY(project);
        f.clock->advance(Milliseconds(10000));
        if (uploadRefused) {
            rename(*project, u"Lecture, first try"_s);
            f.service->failAt(Route::put, f.service->calls(Route::put) + 1,
                              test::FakeResponse::json(500, QJsonObject()));
        } else {
            project->setProgress(0.5);
            QVERIFY(f.store->save());
        }
        sync();
        f.server->clearRequests();

        f.clock->advance(Milliseconds(10000));
        renamedOnTheOtherDevice(id, u"Renamed there"_s);
        f.clock->advance(Milliseconds(10000));
        const Date renamedAt = f.clock->now();
        rename(*project, u"Renamed here, later"_s);
        sync();

        QCOMPARE(project->title(), u"Renamed here, later"_s);
        QCOMPARE(puts().size(), 1);
        QCOMPARE(readSyncPayloadDate(puts().first().json().toObject().value(u"modified_at"_s)), renamedAt);
        QCOMPARE(f.service->item(u"recording"_s, id)->data->toObject().value(u"title"_s).toString(),
                 u"Renamed here, later"_s);
    }
};

PELKO_TEST(SyncChangeTimesTest)
#include "tst_sync_change_times.moc"
