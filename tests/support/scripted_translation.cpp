/*
 * Plays both ends of on-device translation: a session that logs each batch and answers through a
 * test's function, and a host that gives the bridge a fresh session whenever its configuration
 * changes or is invalidated. A held session parks each batch on a gate of its own until release()
 * opens them together.
 */
#include "support/scripted_translation.h"

#include "audio/cloud/arrival.h"
#include "core/detached_task.h"
#include "processing/system_translation_bridge.h"
#include "support/hang_limit.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace pelko::test {

struct SessionGate {
    Arrival<bool> opened;
};

ScriptedTranslationSession::ScriptedTranslationSession(TranslationPair pair, Answer answer)
    : pair(std::move(pair))
    , m_answer(std::move(answer))
{
}

QCoro::Task<TranslationSession::Result> ScriptedTranslationSession::translations(QList<Request> requests)
{
    QStringList texts;
    for (const Request &request : requests)
        texts.append(request.sourceText);
    // Logged before any wait, so a test can inspect a batch that is still held.
    batches.append(texts);
    if (m_held) {
        // Shared between the list and this coroutine, so the gate survives release() dropping the
        // list.
        auto gate = std::make_shared<SessionGate>();
        m_gates.append(gate);
        co_await gate->opened;
    }
    co_return m_answer(pair, requests);
}

void ScriptedTranslationSession::release()
{
    m_held = false;
    // The list is emptied before the first gate opens, so a batch that resumes cannot disturb the
    // loop and waiting() already gives 0.
    for (const std::shared_ptr<SessionGate> &gate : std::exchange(m_gates, {}))
        gate->opened.set(true);
}

TranslationSession::Result prefixedTranslations(const TranslationPair &pair,
                                                const QList<TranslationSession::Request> &requests)
{
    QList<TranslationSession::Response> responses;
    for (const TranslationSession::Request &request : requests)
        responses.prepend({request.clientIdentifier, pair.target + u':' + request.sourceText});
    return {responses};
}

ScriptedTranslationHost::ScriptedTranslationHost(SystemTranslationBridge &bridge,
                                                 ScriptedTranslationSession::Answer answer)
    : m_bridge(&bridge)
    , m_answer(std::move(answer))
{
    connect(&bridge, &SystemTranslationBridge::configurationChanged, this, [this] {
        ++changes;
        // Queued, so the rerun happens from the event loop and not inside the bridge's own signal.
        rerun();
    }, Qt::QueuedConnection);
    connect(&bridge, &SystemTranslationBridge::configurationInvalidated, this, [this] {
        ++invalidations;
        rerun();
    }, Qt::QueuedConnection);
}

ScriptedTranslationHost::~ScriptedTranslationHost()
{
    leave();
}

bool ScriptedTranslationHost::firstBatchHeld()
{
    const bool held = QTest::qWaitFor([this] { return !sessions.isEmpty() && sessions.first()->waiting() == 1; },
        pelko::test::kHangLimitMs);
    // Cleared after a timeout too, so later sessions start unheld either way.
    holdNewSessions = false;
    return held;
}

void ScriptedTranslationHost::leave()
{
    if (m_running)
        m_running->cancel();
    m_running.reset();
}

void ScriptedTranslationHost::rerun()
{
    // Comes before the configuration check, so that a cleared configuration also ends the running
    // task.
    leave();
    if (!m_bridge || !m_bridge->configuration())
        return;
    auto session = std::make_shared<ScriptedTranslationSession>(*m_bridge->configuration(), m_answer);
    if (holdNewSessions)
        session->hold();
    sessions.append(session);
    const CancelToken token;
    m_running = token;
    runDetached(m_bridge->serve(session, token));
}

} // namespace pelko::test
