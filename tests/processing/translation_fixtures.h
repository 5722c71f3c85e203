#pragma once
// The translation tests' world: the maker's gateway and a translation centre with both engines working.
#include "core/cancel_token.h"
#include "model/transcript_segment.h"
#include "platform/translation_session.h"
#include "processing/translation_center.h"
#include "support/fake_server.h"
#include "support/scripted_translation.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>

class QTcpServer;

namespace pelko {
class ManualClock;
class SystemTranslationBridge;
class TranslationCenter;
class TranslationPackProvider;
}

namespace pelko::test {

// The maker's gateway on 127.0.0.1, answering the chat completions of the translation route, with a user
// signed in (key storage in memory). Each test scripts the replies; every request is recorded.
class TranslationGateway
{
public:
    using Reply = std::function<FakeResponse(const QString &system, const QString &user)>;

    TranslationGateway();
    ~TranslationGateway();

    static void signIn();
    static void signOut();
    void answer(Reply reply);
    // From now on every connection is closed before any reply.
    void dropConnections();

    // The chat completions that arrived, oldest first, and their two messages.
    QList<RecordedRequest> completions() const;
    static QString systemMessage(const RecordedRequest &request);
    static QString userMessage(const RecordedRequest &request);
    // The numbered lines of a user message ("[0] text"), without their numbers.
    static QStringList numberedLines(const QString &user);

    // A chat-completions reply whose message is `content`.
    static FakeResponse completion(const QString &content);
    // {"items": [...]} with `prefix` + the line for every numbered line of `user`, in reverse order.
    static FakeResponse echo(const QString &user, const QString &prefix);

    FakeServer server;

private:
    std::unique_ptr<QTcpServer> m_dropping;
};

class FakeNetworkWatch;
struct FixedPackStatus;

// A translation centre with both engines working: the AI translator against the fake gateway (signed in), the
// system engine through a scripted session host; a manual clock, a fake network watch (online) and the pack
// answer the test sets. Made in init(), dropped in cleanup().
struct TranslationSetup {
    std::shared_ptr<ManualClock> clock;
    std::shared_ptr<FakeNetworkWatch> network;
    std::shared_ptr<FixedPackStatus> packs;
    std::unique_ptr<TranslationGateway> gateway;
    std::unique_ptr<TranslationCenter> center;
    std::unique_ptr<ScriptedTranslationHost> host;

    void setUp();
    void tearDown();
    void setPackInstalled(bool installed);
    // Batches the system engine was asked for, over all sessions.
    QList<QStringList> systemBatches() const;
};

// Transcript lines numbered from 0.
QList<TranscriptSegment> transcriptLines(const QStringList &texts);

} // namespace pelko::test
