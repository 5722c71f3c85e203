#pragma once
// Shared by the chat and notes ask tests: the fake gateway as the signed-in user's API root, the manual clock and
// fresh usage counters for every test.
#include "ai/ai_usage_guard.h"
#include "ai/chat_service.h"
#include "core/app_language.h"
#include "core/clock.h"
#include "core/settings.h"
#include "platform/api_base_url.h"
#include "platform/in_memory_key_storage.h"
#include "platform/keychain_store.h"
#include "support/fake_server.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>
#include <chrono>
#include <memory>

Q_DECLARE_METATYPE(pelko::ChatService::ChatError)

namespace pelko::test {

class ChatGateway
{
public:
    static inline const QString kPath = QStringLiteral("/v1/chat/completions");

    // Once per test class.
    bool start()
    {
        if (!m_server.start())
            return false;
        qputenv(kAPIBaseURLVariable, m_server.baseUrl().toString().toUtf8());
        return true;
    }
    static void stop() { qunsetenv(kAPIBaseURLVariable); }

    // Before every test: English, signed in, nothing counted or sent yet.
    void reset()
    {
        Settings::setStandard(std::make_shared<Settings>());
        AppLanguage::applyLive(AppLanguage::en);
        KeychainStore::setStorage(std::make_shared<InMemoryKeyStorage>());
        KeychainStore::save(QStringLiteral("{\"user\":{\"id\":\"U1\"},\"session_token\":\"tok-1\"}"),
                            KeychainStore::Key::accountSession);
        AIUsageGuard::resetForTesting();
        m_clock = std::make_shared<ManualClock>();
        Clock::setShared(m_clock);
        m_server.clearRequests();
    }
    static void release() { Clock::setShared(nullptr); }

    static void signOut() { KeychainStore::remove(KeychainStore::Key::accountSession); }
    // Questions come at least 1.5 s apart, as a person asks them.
    void nextQuestion() { m_clock->advance(std::chrono::seconds(2)); }

    void answer(const QList<FakeResponse> &replies) { m_server.routeSequence("POST", kPath, replies); }
    // Answers each request as the handler decides from what it asks.
    void answerWith(FakeServer::Handler handler) { m_server.route("POST", kPath, std::move(handler)); }
    QList<RecordedRequest> sent() const { return m_server.requests("POST", kPath); }

    static FakeResponse failing(int status, const QString &message)
    {
        return FakeResponse::json(status, QJsonObject{{QStringLiteral("error"),
                                                       QJsonObject{{QStringLiteral("message"), message}}}});
    }
    static QJsonArray messagesOf(const RecordedRequest &request)
    {
        return request.json().toObject().value(QStringLiteral("messages")).toArray();
    }

private:
    FakeServer m_server;
    std::shared_ptr<ManualClock> m_clock;
};

} // namespace pelko::test
