#pragma once
// Stand-ins for the system's on-device translation: a session whose answers the test scripts, and a host that
// follows the bridge's configuration the way the system runs a view's translation task (a new pair or an
// invalidation ends the running session task from the event loop and starts one with a fresh session).
#include "core/cancel_token.h"
#include "platform/translation_session.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

namespace pelko {
class SystemTranslationBridge;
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

} // namespace pelko::test
