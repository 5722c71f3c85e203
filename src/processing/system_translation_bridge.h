#pragma once
// Turns the system's session-bound on-device translation into one awaitable call. Callers queue jobs and wait;
// the bridge points the session host at the language pair the jobs need (configuration), and the host's session
// drains the jobs of its pair through serve() and hands each answer back to its caller. The translation centre
// owns the only one, and only where the system can translate on the device. Main thread only.
#include "core/async_result.h"
#include "core/cancel_token.h"
#include "platform/translation_session.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

namespace pelko {

class SystemTranslationBridge : public QObject
{
    Q_OBJECT
public:
    // The translation of each text at its position, or nothing.
    using Texts = QList<std::optional<QString>>;
    using Result = AsyncResult<Texts, TranslationSession::Error>;

    explicit SystemTranslationBridge(QObject *parent = nullptr);
    ~SystemTranslationBridge() override;

    // The pair the host's session task is bound to; none until the first job.
    const std::optional<TranslationPair> &configuration() const { return m_configuration; }
    bool isServing() const { return m_serving; }
    qsizetype queuedJobs() const { return m_jobs.size(); }

    // Waits until a session of the pair has translated `texts`; fails with the session's error. No time-out: without
    // a host nothing is ever served.
    QCoro::Task<Result> translate(QStringList texts, QString source, QString target);

    // The host's session task for the current configuration: answers the jobs of the session's pair, oldest first,
    // and waits for more, until `cancel` is cancelled or only jobs of other pairs are left (then it points the
    // configuration at the oldest of those and returns).
    QCoro::Task<> serve(std::shared_ptr<TranslationSession> session, CancelToken cancel);

Q_SIGNALS:
    // The configuration now names another pair: the host ends its session task and starts one for the new pair.
    void configurationChanged();
    // Same pair, but no session is serving it: the host runs its session task again.
    void configurationInvalidated();

private:
    struct Job;
    struct Waiter;

    void prepare(const TranslationPair &pair);
    void setConfiguration(const TranslationPair &pair);
    QCoro::Task<> waitForJob(CancelToken cancel);
    void releaseWaiters();

    std::optional<TranslationPair> m_configuration;
    QList<std::shared_ptr<Job>> m_jobs;
    bool m_serving = false;
    QList<std::shared_ptr<Waiter>> m_waiters;
};

} // namespace pelko
