#pragma once
// What the bin tests share beyond the processing fixture: a signed-in user with a sync state file, the fake maker's
// server and the server clock, and recordings with real files (a recording folder with a CAF part, an imported
// source file).
#include "audio/caf_part_file.h"
#include "core/app_paths.h"
#include "core/snackbar_center.h"
#include "core/stored_json.h"
#include "library/file_store.h"
#include "platform/api_base_url.h"
#include "platform/in_memory_key_storage.h"
#include "platform/keychain_store.h"
#include "processing/processing_coordinator.h"
#include "processing_fixture.h"
#include "recording/recording_store.h"
#include "support/fake_server.h"
#include "sync/recording_payload.h"
#include "sync/sync_api.h"
#include "sync/sync_state_file.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QTimeZone>

namespace pelko::test {

class BinFixture : public ProcessingFixture
{
public:
    static inline const QString kUser = QStringLiteral("U1");

    std::shared_ptr<InMemoryKeyStorage> keys;
    std::unique_ptr<FakeServer> server;
    QHash<QString, QString> hashes;

    void setUp()
    {
        ProcessingFixture::setUp();
        keys = std::make_shared<InMemoryKeyStorage>();
        KeychainStore::setStorage(keys);
        KeychainStore::clearCacheForTesting();
        server = std::make_unique<FakeServer>();
        QVERIFY(server->start());
        qputenv(kAPIBaseURLVariable, server->baseUrl().toString().toUtf8());
        SyncAPI::clock().reset();
        hashes.clear();
    }
    void tearDown()
    {
        const auto &toast = SnackbarCenter::shared().current();
        SnackbarCenter::shared().dismiss(toast ? std::optional(toast->id) : std::nullopt);
        clock->advance(std::chrono::hours(1)); // every pending task ends
        qunsetenv(kAPIBaseURLVariable);
        server.reset();
        KeychainStore::setStorage(nullptr);
        KeychainStore::clearCacheForTesting();
        SyncAPI::clock().reset();
        ProcessingFixture::tearDown();
    }

    void signIn()
    {
        QVERIFY(KeychainStore::save(QStringLiteral(R"({"user":{"id":"U1"},"session_token":"tok-1"})"),
                                    KeychainStore::Key::accountSession));
    }

    // The server has received the project as it is now.
    void markPushed(const MeetingProject &project)
    {
        hashes.insert(ProcessingCoordinator::changeKey(project.id()),
                      *contentHashOfRecording(RecordingPayload(project, false)));
        writeSyncState();
    }
    void writeSyncState()
    {
        QJsonObject entries;
        for (auto it = hashes.cbegin(); it != hashes.cend(); ++it)
            entries.insert(it.key(), it.value());
        QFile file(*SyncStateFile::path(kUser));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QJsonDocument(QJsonObject{{QStringLiteral("hashes"), entries}}).toJson());
    }

    // "Date" as the server writes it, `offsetSeconds` ahead of the device.
    QByteArray serverDateHeader(double offsetSeconds) const
    {
        const QDateTime at = clock->now().addingTimeInterval(offsetSeconds).toDateTime().toTimeZone(QTimeZone::utc());
        return QLocale::c().toString(at, QStringLiteral("ddd, dd MMM yyyy HH:mm:ss")).toLatin1() + " GMT";
    }
    // A server reply has told the clock that the server is `offsetSeconds` ahead.
    void learnServerClock(double offsetSeconds)
    {
        SyncAPI::clock().recordServerDate(serverDateHeader(offsetSeconds), clock->now(), clock->now());
    }

    // A recording with a part file in its folder and an imported source file.
    MeetingProject *addRecording(const QString &title = QStringLiteral("Lecture"))
    {
        MeetingProject *project = addProject(title, SourceKind::recording);
        const QString folder = RecordingStore::directory(project->id());
        [&] { QVERIFY(CafPartFile::create(folder + QStringLiteral("/part-1.caf")).has_value()); }();
        const QString storedName = uuidText(QUuid::createUuid()) + QStringLiteral(".m4a");
        QFile file(FileStore::storedFilePath(storedName));
        [&] { QVERIFY(file.open(QIODevice::WriteOnly)); }();
        file.write("audio bytes");
        file.close();
        project->setStoredFileName(storedName);
        project->setTranscriptData(QByteArray("[]"));
        [&] { QVERIFY(store->save()); }();
        return project;
    }
    static QString sourcePath(const MeetingProject &project)
    {
        return FileStore::storedFilePath(*project.storedFileName());
    }
};

} // namespace pelko::test
