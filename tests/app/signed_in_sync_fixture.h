#pragma once
// One device of an account signed in against the fake maker's server: the stateful sync service behind
// PELKO_API_BASE_URL, "/v1/me" answering for the user, the session in key storage as a sign-in leaves it, and the
// manual clock. The program itself (PelkoApp) is made by the test.
#include "core/clock.h"
#include "library/library_container.h"
#include "platform/api_base_url.h"
#include "platform/keychain_store.h"
#include "support/fake_server.h"
#include "support/fake_sync_service.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QUuid>
#include <memory>

namespace pelko::test {

class SignedInSyncFixture
{
public:
    std::unique_ptr<FakeServer> server;
    std::unique_ptr<FakeSyncService> service;
    std::shared_ptr<ManualClock> clock;
    QString user;

    // False when the server could not start or the session could not be stored.
    [[nodiscard]] bool setUp(const QString &token)
    {
        using namespace Qt::StringLiterals;
        server = std::make_unique<FakeServer>();
        if (!server->start())
            return false;
        qputenv(kAPIBaseURLVariable, server->baseUrl().toString().toUtf8());
        service = std::make_unique<FakeSyncService>(*server);
        clock = std::make_shared<ManualClock>();
        Clock::setShared(clock);
        user = u"ana-"_s + QUuid::createUuid().toString(QUuid::Id128);
        server->route("GET", u"/v1/me"_s,
                      FakeResponse::json(200, QJsonObject{{u"id"_s, user},
                                                          {u"email"_s, u"ana@example.com"_s},
                                                          {u"providers"_s, QJsonArray{u"email"_s}}}));
        return KeychainStore::save(
            u"{\"session_token\":\"%1\",\"user\":{\"id\":\"%2\",\"email\":\"ana@example.com\",\"providers\":[\"email\"]}}"_s
                .arg(token, user),
            KeychainStore::Key::accountSession);
    }
    void tearDown()
    {
        KeychainStore::remove(KeychainStore::Key::accountSession);
        Clock::setShared(nullptr);
        qunsetenv(kAPIBaseURLVariable);
        service.reset();
        server.reset();
    }

    LibraryStore &library() const { return LibraryContainer::shared().container(user); }
};

} // namespace pelko::test
