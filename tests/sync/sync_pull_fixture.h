#pragma once
// What the tests of whole runs share: the item-application fixture (real library, stores and state files), the
// fake maker's server with the stateful sync service behind PELKO_API_BASE_URL, the engine running its own body,
// every pull progress it shows, and server copies of recordings.
#include "support/fake_server.h"
#include "support/fake_sync_service.h"
#include "support/hang_limit.h"
#include "sync/recording_payload.h"
#include "sync/sync_run.h"
#include "sync_apply_fixture.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

namespace pelko::test {

class SyncPullFixture : public SyncApplyFixture
{
public:
    std::unique_ptr<FakeServer> server;
    std::unique_ptr<FakeSyncService> service;
    QByteArray previousBase;
    QList<std::optional<PullProgress>> progress;

    bool setUpRuns()
    {
        setUp();
        server = std::make_unique<FakeServer>();
        if (!server->start())
            return false;
        service = std::make_unique<FakeSyncService>(*server);
        previousBase = qgetenv("PELKO_API_BASE_URL");
        qputenv("PELKO_API_BASE_URL", server->baseUrl().toString().toUtf8());
        engine->setRunBody(&SyncRun::pullAndPush);
        engine->setLocalDirty(false);
        progress.clear();
        QObject::connect(engine.get(), &SyncEngine::pullProgressChanged, engine.get(),
                         [this] { progress.append(engine->pullProgress()); });
        return true;
    }
    void tearDownRuns()
    {
        if (previousBase.isNull())
            qunsetenv("PELKO_API_BASE_URL");
        else
            qputenv("PELKO_API_BASE_URL", previousBase);
        service.reset();
        server.reset();
        tearDown();
    }

    // One run of the engine, waited for to its end.
    void sync()
    {
        QCoro::Task<> running = engine->syncNow(*account, *store);
        QTRY_VERIFY_WITH_TIMEOUT(running.isReady(), kHangLimitMs);
    }
    SyncStateFile savedState() const { return SyncStateFile::load(userID); }
    // The ids of every fetch request, one list per request.
    QList<QStringList> fetchedIDs() const
    {
        QList<QStringList> batches;
        for (const RecordedRequest &request : server->requests("POST", QStringLiteral("/v1/sync/fetch"))) {
            QStringList ids;
            for (const QJsonValue &ref : request.json().toObject().value(QStringLiteral("items")).toArray())
                ids.append(ref.toObject().value(QStringLiteral("id")).toString());
            batches.append(ids);
        }
        return batches;
    }
    qsizetype requestCount(const QByteArray &method, const QString &path) const
    {
        return server->requests(method, path).size();
    }

    static RecordingPayload serverCopy(const QString &title)
    {
        RecordingPayload payload;
        payload.title = title;
        payload.sourceKindRaw = QStringLiteral("recording");
        payload.statusRaw = QStringLiteral("completed");
        payload.createdAt = Date::fromUnixSeconds(1770000000);
        payload.updatedAt = Date::fromUnixSeconds(1770000000);
        return payload;
    }
    static QJsonValue json(const RecordingPayload &payload)
    {
        return QJsonDocument::fromJson(bytes(payload.toJson())).object();
    }
    // A summarized live recording on the server, modified `age` seconds before the reference date.
    // Without `withData` the row has no payload, which item application passes over quickly.
    QString storeRecording(const QString &title, double age = 0, bool summary = true, bool withData = true)
    {
        const QString id = upper(QUuid::createUuid());
        service->store(QStringLiteral("recording"), id,
                       withData ? std::optional(json(serverCopy(title))) : std::nullopt,
                       Date::fromUnixSeconds(1780000000).addingTimeInterval(-age), false, summary);
        return id;
    }
};

} // namespace pelko::test
