/*
 * Builds the world the translation tests run in: a local HTTP server that answers chat
 * completions, a scripted system engine, and replacements for the shared clock, network watch and
 * key storage. setUp() installs the shared replacements first, then the gateway, which publishes
 * its address in an environment variable, then the center and the host on the center's bridge;
 * tearDown() takes them apart again. A request that reaches the gateway is split into its system
 * and user messages and passed to the current reply function, which by default echoes the numbered
 * lines with a prefix.
 */
#include "translation_fixtures.h"

#include "audio/cloud/arrival.h"
#include "core/detached_task.h"
#include "ai/ai_usage_guard.h"
#include "core/app_language.h"
#include "core/clock.h"
#include "core/settings.h"
#include "platform/api_base_url.h"
#include "platform/in_memory_key_storage.h"
#include "platform/keychain_store.h"
#include "platform/network_watch.h"
#include "platform/translation_pack_provider.h"
#include "processing/system_translation_bridge.h"
#include "processing/translation_center.h"
#include "support/hang_limit.h"
#include "support/scripted_engine.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace pelko::test {

TranslationGateway::TranslationGateway()
{
    // Swapped before signIn() saves, so the session is written to memory and not to the storage
    // set until then.
    KeychainStore::setStorage(std::make_shared<InMemoryKeyStorage>());
    signIn();
    QVERIFY(server.start());
    qputenv(kAPIBaseURLVariable, server.baseUrl().toString().toUtf8());
    // A test that scripts nothing still gets a usable answer: "[0] Hi" comes back as item 0 with
    // the text "译:Hi".
    answer([](const QString &, const QString &user) { return echo(user, u"译:"_s); });
}

TranslationGateway::~TranslationGateway()
{
    qunsetenv(kAPIBaseURLVariable);
}

void TranslationGateway::signIn()
{
    QVERIFY(KeychainStore::save(u"{\"user\":{\"id\":\"U1\"},\"session_token\":\"tok-1\"}"_s,
                                KeychainStore::Key::accountSession));
}

void TranslationGateway::signOut()
{
    KeychainStore::remove(KeychainStore::Key::accountSession);
}

void TranslationGateway::answer(Reply reply)
{
    server.route("POST", u"/v1/chat/completions"_s, [reply](const RecordedRequest &request) {
        return reply(systemMessage(request), userMessage(request));
    });
}

void TranslationGateway::dropConnections()
{
    // No port is given, so the system picks a free one; serverPort() below reads which.
    m_dropping = std::make_unique<QTcpServer>();
    QVERIFY(m_dropping->listen(QHostAddress::LocalHost));
    // The listener is also the context object, so the connection ends with it, and the raw pointer
    // in the capture is not used after its death.
    QObject::connect(m_dropping.get(), &QTcpServer::newConnection, m_dropping.get(), [server = m_dropping.get()] {
        // One signal may stand for several waiting connections, so the queue is emptied each time.
        while (QTcpSocket *socket = server->nextPendingConnection()) {
            // Read the request first, so the client sees its connection lost rather than refused.
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket] {
                socket->readAll();
                socket->abort();
                // Deleted later because this runs inside a signal of the same socket.
                socket->deleteLater();
            });
        }
    });
    // Requests sent here never reach `server`, so completions() does not list them.
    qputenv(kAPIBaseURLVariable, "http://127.0.0.1:" + QByteArray::number(m_dropping->serverPort()));
}

QList<RecordedRequest> TranslationGateway::completions() const
{
    return server.requests("POST", u"/v1/chat/completions"_s);
}

QString TranslationGateway::systemMessage(const RecordedRequest &request)
{
    return request.json()[u"messages"][0][u"content"].toString();
}

QString TranslationGateway::userMessage(const RecordedRequest &request)
{
    return request.json()[u"messages"][1][u"content"].toString();
}

QStringList TranslationGateway::numberedLines(const QString &user)
{
    static const QRegularExpression numbered(u"^\\[(\\d+)\\] (.*)$"_s, QRegularExpression::MultilineOption);
    // Searching from the heading keeps numbered lines further up in the message out of the result;
    // without the heading the whole message is read.
    const qsizetype start = user.indexOf(u"Lines to translate:\n"_s);
    const QString lines = start < 0 ? user : user.mid(start);
    QStringList result;
    for (auto match = numbered.globalMatch(lines); match.hasNext();)
        result.append(match.next().captured(2));
    return result;
}

FakeResponse TranslationGateway::completion(const QString &content)
{
    return FakeResponse::json(
        200, QJsonObject{{u"choices"_s, QJsonArray{QJsonObject{{u"message"_s, QJsonObject{{u"role"_s, u"assistant"_s},
                                                                                        {u"content"_s, content}}},
                                                             {u"finish_reason"_s, u"stop"_s}}}}});
}

FakeResponse TranslationGateway::echo(const QString &user, const QString &prefix)
{
    const QStringList lines = numberedLines(user);
    QJsonArray items;
    // Backwards, so a client that goes by arrival order instead of "i" gets the lines mixed up.
    // "i" is the position in the list, not the number that stood in the brackets.
    for (qsizetype i = lines.size() - 1; i >= 0; --i)
        items.append(QJsonObject{{u"i"_s, qint64(i)}, {u"text"_s, QString(prefix + lines.at(i))}});
    return completion(QString::fromUtf8(QJsonDocument(QJsonObject{{u"items"_s, items}}).toJson()));
}

struct FixedPackStatus final : public TranslationPackProvider {
    Status answer = Status::supported;
    bool isAvailable() const override { return true; }
    QCoro::Task<Status> status(QString, QString) override { co_return answer; }
};

void TranslationSetup::setUp()
{
    AppLanguage::setSystemLanguagesForTesting(QStringList{u"en-US"_s});
    AppLanguage::resetForTesting();
    AIUsageGuard::resetForTesting();
    clock = std::make_shared<ManualClock>();
    Clock::setShared(clock);
    Settings::standard().remove(AIUsageGuard::usageKey(u"translation"_s));
    network = std::make_shared<FakeNetworkWatch>();
    NetworkWatch::setShared(network);
    packs = std::make_shared<FixedPackStatus>();
    gateway = std::make_unique<TranslationGateway>();
    center = std::make_unique<TranslationCenter>(TranslationCenter::Services{true, packs});
    // The host holds on to the bridge of the center, which is why tearDown() drops the host first.
    host = std::make_unique<ScriptedTranslationHost>(*center->systemBridge());
}

void TranslationSetup::tearDown()
{
    host.reset();
    center.reset();
    gateway.reset();
    NetworkWatch::setShared(nullptr);
    Clock::setShared(nullptr);
}

void TranslationSetup::setPackInstalled(bool installed)
{
    // The center shares this object, so the new answer counts from the next status() call, without
    // building the center again.
    packs->answer = installed ? TranslationPackProvider::Status::installed : TranslationPackProvider::Status::supported;
}

QList<QStringList> TranslationSetup::systemBatches() const
{
    QList<QStringList> batches;
    for (const auto &session : std::as_const(host->sessions))
        batches.append(session->batches);
    return batches;
}

QList<TranscriptSegment> transcriptLines(const QStringList &texts)
{
    QList<TranscriptSegment> result;
    for (const QString &text : texts) {
        TranscriptSegment line;
        // The size before appending is the index, so the ids run 0, 1, 2.
        line.id = result.size();
        line.text = text;
        result.append(line);
    }
    return result;
}

} // namespace pelko::test
