#pragma once
// What the tests of the realtime grant share: the maker's server faked on 127.0.0.1 (PELKO_API_BASE_URL points at
// it), English, and a session in key storage only while a test signs in.
#include "core/app_language.h"
#include "platform/api_base_url.h"
#include "platform/keychain_store.h"
#include "support/fake_server.h"

#include <QStringList>
#include <QTest>

namespace pelko::test {

struct GrantServerFixture {
    static inline const QString kGrantPath = QStringLiteral("/v1/realtime/token");
    FakeServer server;

    void start() { QVERIFY(server.start()); }
    void setUp()
    {
        server.clearRequests();
        qputenv(kAPIBaseURLVariable, server.baseUrl().toString().toUtf8());
        AppLanguage::setSystemLanguagesForTesting(QStringList{QStringLiteral("en-US")});
        AppLanguage::resetForTesting();
    }
    void tearDown()
    {
        qunsetenv(kAPIBaseURLVariable);
        KeychainStore::remove(KeychainStore::Key::accountSession);
    }
    static void signIn()
    {
        QVERIFY(KeychainStore::save(QStringLiteral(R"({"user":{"id":"U1"},"session_token":"tok-1"})"),
                                    KeychainStore::Key::accountSession));
    }
};

} // namespace pelko::test
