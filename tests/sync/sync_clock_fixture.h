#pragma once
// What the bin's sync-side tests share: user defaults in a file of a temporary folder, the manual clock, and the
// server clock learnt from the "Date" header of a real reply of the fake maker's server.
#include "core/clock.h"
#include "core/settings.h"
#include "support/fake_server.h"
#include "sync/sync_api.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QLocale>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>
#include <memory>

namespace pelko::test {

class SyncClockFixture
{
public:
    std::shared_ptr<ManualClock> clock;
    std::unique_ptr<QTemporaryDir> folder;

    void setUp()
    {
        clock = std::make_shared<ManualClock>();
        Clock::setShared(clock);
        folder = std::make_unique<QTemporaryDir>();
        Settings::setStandard(std::make_shared<Settings>(folder->filePath(QStringLiteral("settings.json"))));
        SyncAPI::clock().reset();
    }
    void tearDown()
    {
        SyncAPI::clock().reset();
        // Waits for a purge of a drop in the test, which still uses these user defaults.
        Settings::setStandard(nullptr);
        folder.reset();
        Clock::setShared(nullptr);
    }

    // The same user defaults as a new process reads them from their file.
    static std::unique_ptr<Settings> reread()
    {
        return std::make_unique<Settings>(Settings::standard().filePath());
    }

    // One fetch answered by a server whose clock is `offsetSeconds` ahead of the device's.
    void learnServerClock(double offsetSeconds)
    {
        FakeServer server;
        QVERIFY(server.start());
        const QDateTime at = clock->now().addingTimeInterval(offsetSeconds).toDateTime().toTimeZone(QTimeZone::utc());
        const QByteArray date =
            QLocale::c().toString(at, QStringLiteral("ddd, dd MMM yyyy HH:mm:ss")).toLatin1() + " GMT";
        server.route("POST", QStringLiteral("/v1/sync/fetch"),
                     FakeResponse::json(200, QJsonObject{{QStringLiteral("items"), QJsonArray()}})
                         .withHeader("Date", date));
        bool done = false;
        fetchOnce(server.baseUrl().toString(), done);
        QTRY_VERIFY(done);
        QVERIFY(SyncAPI::clock().isKnown());
    }

private:
    static QCoro::Task<> fetchOnce(QString base, bool &done)
    {
        auto fetching = SyncAPI(base).fetch(QStringLiteral("tok"), QStringLiteral("recording"),
                                            QStringList{QStringLiteral("A")});
        co_await std::move(fetching);
        done = true;
    }
};

} // namespace pelko::test
