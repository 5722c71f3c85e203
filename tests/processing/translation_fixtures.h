#pragma once
// Stand-ins for the system's on-device translation: a session whose answers the test scripts, and a host that
// follows the bridge's configuration the way the system runs a view's translation task (a new pair or an
// invalidation ends the running session task from the event loop and starts one with a fresh session).
#include "core/cancel_token.h"
#include "model/transcript_segment.h"
#include "platform/translation_session.h"
#include "processing/translation_center.h"
#include "support/fake_server.h"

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

struct SessionGate;

class ScriptedTranslationSession final : public TranslationSession
{
public:
    using Answer = std::function<Result(const TranslationPair &pair, const QList<Request> &requests)>;

    ScriptedTranslationSession(TranslationPair pair, Answer answer);

    QCoro::Task<Result> translations(QList<Request> requests) override;

    const TranslationPair pair;
    // The source texts of every batch this session was asked for, in order.
    QList<QStringList> batches;

    // While held, batches wait until release().
    void hold() { m_held = true; }
    void release();
    int waiting() const { return m_gates.size(); }

private:
    Answer m_answer;
    bool m_held = false;
    QList<std::shared_ptr<SessionGate>> m_gates;
};

// "<target>:" + the text for every request, answered in reverse order so that positions come from identifiers.
TranslationSession::Result prefixedTranslations(const TranslationPair &pair,
                                                const QList<TranslationSession::Request> &requests);

class ScriptedTranslationHost : public QObject
{
    Q_OBJECT
public:
    explicit ScriptedTranslationHost(SystemTranslationBridge &bridge,
                                     ScriptedTranslationSession::Answer answer = prefixedTranslations);
    ~ScriptedTranslationHost() override;

    // Every session handed to the bridge, oldest first.
    QList<std::shared_ptr<ScriptedTranslationSession>> sessions;
    int changes = 0;
    int invalidations = 0;
    // Sessions start held from now on.
    bool holdNewSessions = false;
    // Waits until the first session holds a batch, and holds no new sessions from then on.
    [[nodiscard]] bool firstBatchHeld();

    // The host leaves the window: its session task is cancelled.
    void leave();
    void setAnswer(ScriptedTranslationSession::Answer answer) { m_answer = std::move(answer); }

private:
    void rerun();
    QPointer<SystemTranslationBridge> m_bridge;
    ScriptedTranslationSession::Answer m_answer;
    std::optional<CancelToken> m_running;
};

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
