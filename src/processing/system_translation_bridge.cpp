/*
 * Pairs callers that want texts translated with a session that the host supplies later.
 * translate() queues a job, points the configuration at its pair, wakes idle sessions and suspends
 * on the job's Arrival. serve() takes the jobs of its own pair out of the queue, sends them to the
 * session and delivers the answers through the event loop; with nothing queued it parks in
 * waitForJob(). The coroutines can outlive the bridge, so after a suspension they check a QPointer
 * or leave the members alone.
 */
#include "processing/system_translation_bridge.h"

#include "audio/cloud/arrival.h"

#include <QCoreApplication>
#include <QPointer>
#include <algorithm>

namespace pelko {

namespace system_translation_bridge_detail {

// Answers reach their waiting coroutine from the event loop, never from inside the code that answers: a caller
// that went on at once would run inside serve() and queue its next job into a loop half-way through a step.
template<typename T>
void deliverLater(const std::shared_ptr<Arrival<T>> &arrival, T value)
{
    // The lambda holds a shared reference to the arrival, so the value can still be delivered
    // after the job or the bridge is gone.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [arrival, value = std::move(value)]() mutable { arrival->set(std::move(value)); },
        Qt::QueuedConnection);
}

// A client identifier the bridge wrote: a decimal position within the job.
std::optional<qsizetype> positionOf(const QString &identifier, qsizetype count)
{
    bool ok = false;
    const qlonglong position = identifier.toLongLong(&ok, 10);
    // toLongLong() ignores surrounding blanks, hence the comparison with the trimmed text. With a
    // count of 3, "2" gives 2, while " 2", "3" and "-1" give nothing.
    if (!ok || identifier.trimmed() != identifier || position < 0 || position >= count)
        return std::nullopt;
    return qsizetype(position);
}

} // namespace system_translation_bridge_detail

struct SystemTranslationBridge::Job {
    TranslationPair pair;
    QStringList texts;
    // Shared between the waiting caller and serve(), so either side may finish first.
    std::shared_ptr<Arrival<Result>> answer = std::make_shared<Arrival<Result>>();
};

struct SystemTranslationBridge::Waiter {
    std::shared_ptr<Arrival<bool>> woken = std::make_shared<Arrival<bool>>();
};

SystemTranslationBridge::SystemTranslationBridge(QObject *parent)
    : QObject(parent)
{
}

SystemTranslationBridge::~SystemTranslationBridge() = default;

QCoro::Task<SystemTranslationBridge::Result> SystemTranslationBridge::translate(QStringList texts, QString source,
                                                                                 QString target)
{
    auto job = std::make_shared<Job>(Job{TranslationPair{source, target}, std::move(texts)});
    const std::shared_ptr<Arrival<Result>> answer = job->answer;
    // The job is queued before prepare() emits a signal, because a host that starts serve()
    // directly from the signal must already find it. Waiters are released even if they serve
    // another pair: such a session wakes, sees only foreign jobs and gives way.
    m_jobs.append(job);
    prepare(job->pair);
    releaseWaiters();
    // Waits on the local copy of the arrival and touches no member afterwards, so the bridge may
    // be destroyed meanwhile.
    Result result = co_await *answer;
    co_return result;
}

void SystemTranslationBridge::prepare(const TranslationPair &pair)
{
    if (m_configuration && *m_configuration == pair) {
        // A serving session of this pair picks the job up itself; otherwise the host needs a fresh session.
        if (!m_serving)
            Q_EMIT configurationInvalidated();
        return;
    }
    setConfiguration(pair);
}

void SystemTranslationBridge::setConfiguration(const TranslationPair &pair)
{
    if (m_configuration == pair)
        return;
    m_configuration = pair;
    Q_EMIT configurationChanged();
}

void SystemTranslationBridge::releaseWaiters()
{
    // The list is emptied before anyone is woken, so a waiter is released once and one that parks
    // again joins a fresh list.
    for (const std::shared_ptr<Waiter> &waiter : std::exchange(m_waiters, {}))
        system_translation_bridge_detail::deliverLater(waiter->woken, true);
}

QCoro::Task<> SystemTranslationBridge::serve(std::shared_ptr<TranslationSession> session, CancelToken cancel)
{
    namespace detail = system_translation_bridge_detail;
    if (!m_configuration || !session)
        co_return;
    // Copied because prepare() can change the configuration while this session is suspended; the
    // session keeps to the pair it started with.
    const TranslationPair pair = *m_configuration;
    m_serving = true;
    const QPointer<SystemTranslationBridge> self(this);
    for (;;) {
        // Cancellation is looked at between jobs. A job already taken from the queue still gets
        // its answer first.
        if (cancel.isCancelled()) {
            m_serving = false;
            co_return;
        }
        const auto found = std::find_if(m_jobs.cbegin(), m_jobs.cend(),
                                        [&](const std::shared_ptr<Job> &job) { return job->pair == pair; });
        if (found != m_jobs.cend()) {
            // Out of the queue before anything is sent, so the job is answered exactly once.
            const std::shared_ptr<Job> job = *found;
            m_jobs.erase(found);
            const qsizetype count = job->texts.size();
            if (count == 0) {
                detail::deliverLater(job->answer, Result{Texts()});
                continue;
            }
            QList<TranslationSession::Request> requests;
            requests.reserve(count);
            // The position travels as the identifier ("0", "1", …), so responses can be put back
            // in place whatever order they arrive in.
            for (qsizetype i = 0; i < count; ++i)
                requests.append(TranslationSession::Request{job->texts.at(i), QString::number(i)});
            const TranslationSession::Result reply = co_await session->translations(std::move(requests));
            if (reply.value) {
                // Starts with no text at any position. If three texts were sent and only "2" and
                // "0" come back, position 1 stays empty, which tells the caller that this text has
                // no translation.
                Texts texts(count);
                for (const TranslationSession::Response &response : *reply.value) {
                    if (const auto position = detail::positionOf(response.clientIdentifier, count))
                        texts[*position] = response.targetText;
                }
                detail::deliverLater(job->answer, Result{std::move(texts)});
            } else {
                detail::deliverLater(job->answer, Result{std::unexpected(reply.value.error())});
            }
            // Checked after the answer is handed over: the job is held locally, so its caller is
            // answered even when the bridge has gone, but the loop would read members.
            if (!self)
                co_return;
            continue;
        }
        if (!m_jobs.isEmpty()) {
            // Only other pairs are waiting: the host opens a session for the oldest of them.
            m_serving = false;
            // m_serving is cleared before this can emit, so a host that starts the next session
            // inside the signal handler does not have its flag reset by this one.
            setConfiguration(m_jobs.first()->pair);
            co_return;
        }
        co_await waitForJob(cancel);
        if (!self)
            co_return;
    }
}

QCoro::Task<> SystemTranslationBridge::waitForJob(CancelToken cancel)
{
    // Nothing suspends between this check and adding the waiter, so a job queued on this thread
    // cannot slip in unnoticed.
    if (cancel.isCancelled() || !m_jobs.isEmpty())
        co_return;
    auto waiter = std::make_shared<Waiter>();
    const std::shared_ptr<Arrival<bool>> woken = waiter->woken;
    m_waiters.append(std::move(waiter));
    const QPointer<SystemTranslationBridge> self(this);
    // The wake-up is posted to the bridge's thread instead of run inside the canceller. It
    // releases all waiters; those whose token is not cancelled look at the queue again and park
    // once more.
    const quint64 callback = cancel.onCancel([self] {
        if (self)
            QMetaObject::invokeMethod(
                self.data(),
                [self] {
                    if (self)
                        self->releaseWaiters();
                },
                Qt::QueuedConnection);
    });
    co_await *woken;
    // Without this, a long-lived token would gather one callback for each wait.
    cancel.removeCallback(callback);
}

} // namespace pelko
