/*
 * Moves lines from enqueue() through a queue to one worker coroutine, and from there to the
 * owner's callback. The worker is static and holds its runner by QPointer, so it can outlive the
 * runner and must test the pointer after its co_await. m_worker marks that a worker exists.
 * m_generation tells a worker whether the queue is still its own.
 */
#include "processing/translation_runner.h"

#include "core/detached_task.h"
#include "model/stable_hash.h"
#include "processing/translation_center.h"

#include <QCoreApplication>

using namespace Qt::StringLiterals;

namespace pelko {

TranslationRunner::TranslationRunner(TranslationCenter &center, ResultsCallback onResults)
    : m_center(&center)
    , m_onResults(std::move(onResults))
{
}

TranslationRunner::~TranslationRunner()
{
    if (m_worker)
        m_worker->cancel();
}

QString TranslationRunner::key(qint64 line, TranslationLanguage target)
{
    return QString::number(line) + u'|' + target.code();
}

void TranslationRunner::enqueue(const QList<TranscriptSegment> &segments, SpeechLanguage source,
                                TranslationLanguage target, TranslationEngine engine,
                                const QHash<qint64, TranslationSegment> &existing)
{
    // Queued lines carry no target of their own, since work() reads m_target when it takes a
    // batch, so leftovers would be translated into the new language. The generation stays, so a
    // running worker carries on with the new queue.
    if (target != m_target || source != m_source || engine != m_engine) {
        m_queue.clear();
        m_queuedKeys.clear();
        m_target = target;
        m_source = source;
        m_engine = engine;
    }
    for (const TranscriptSegment &line : segments) {
        const QString lineKey = key(line.id, target);
        const auto current = existing.constFind(line.id);
        // An edited line has another hash and is translated again; so is a line whose record
        // failed.
        if (current != existing.cend() && current->state == TranslationSegment::State::done
            && current->sourceHash == fnv1aHash(line.text))
            continue;
        if (m_queuedKeys.contains(lineKey))
            continue;
        m_queuedKeys.insert(lineKey);
        m_queue.append(line);
    }
    m_pendingCount = m_queue.size();
    startWorker();
}

void TranslationRunner::startWorker()
{
    if (m_worker || m_queue.isEmpty() || m_isPaused)
        return;
    const CancelToken cancel;
    // Set before the worker begins, so a second call ahead of the event loop's next turn starts no
    // second worker.
    m_worker = cancel;
    // Like any new task the worker begins from the event loop, never inside the owner's call.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [runner = QPointer<TranslationRunner>(this), cancel, generation = m_generation] {
            runDetached(work(runner, cancel, generation));
        },
        Qt::QueuedConnection);
}

void TranslationRunner::reset()
{
    m_queue.clear();
    m_queuedKeys.clear();
    m_pendingCount = 0;
    if (m_worker)
        m_worker->cancel();
    // Emptied at once, so enqueue() can start a new worker while the old one still awaits its
    // batch.
    m_worker.reset();
    ++m_generation;
}

QCoro::Task<> TranslationRunner::work(QPointer<TranslationRunner> runner, CancelToken cancel, quint64 generation)
{
    for (;;) {
        if (!runner)
            co_return;
        if (cancel.isCancelled() || runner->m_generation != generation || runner->m_queue.isEmpty()
            || runner->m_isPaused || !runner->m_center) {
            // After a reset m_worker may belong to a newer worker, so only one of the current
            // generation clears it.
            if (runner->m_generation == generation)
                runner->m_worker.reset();
            co_return;
        }
        const qsizetype size = runner->m_engine == TranslationEngine::ai ? kAIBatchSize : kSystemBatchSize;
        // Fourteen queued lines make AI batches of 12 and 2, or system batches of 6, 6 and 2.
        const QList<TranscriptSegment> batch = runner->m_queue.first(std::min(size, runner->m_queue.size()));
        runner->m_queue.remove(0, batch.size());
        // Copied because enqueue() may change these members during the await, and the keys removed
        // below must be those of this batch's target.
        const TranslationLanguage target = runner->m_target;
        const SpeechLanguage source = runner->m_source;
        const TranslationEngine engine = runner->m_engine;
        // A copy: the batch still reaches the owner when the owner dropped the runner meanwhile, and the owner may
        // drop it from inside the callback.
        const ResultsCallback onResults = runner->m_onResults;
        QCoro::Task<QList<TranslationSegment>> translating =
            runner->m_center->translate(batch, source, target, engine, runner->m_recentSources);
        const QList<TranslationSegment> records = co_await std::move(translating);

        if (runner) {
            for (const TranscriptSegment &line : batch)
                runner->m_recentSources.append(line.text);
            // Three kept lines and a batch of 12 make 15, of which the oldest 12 go.
            if (runner->m_recentSources.size() > kContextLines)
                runner->m_recentSources.remove(0, runner->m_recentSources.size() - kContextLines);
        }
        // Owners reset a runner before they drop it, so a runner gone is a runner reset.
        if (!runner || runner->m_generation != generation || cancel.isCancelled()) {
            // Stale: the new generation's queue is not ours to touch, but a finished translation is still worth
            // keeping.
            QList<TranslationSegment> done;
            for (const TranslationSegment &record : records) {
                if (record.state == TranslationSegment::State::done)
                    done.append(record);
            }
            if (!done.isEmpty() && onResults)
                onResults(done);
            co_return;
        }
        // Keys go before the callback, so an owner that calls enqueue() from inside it can queue a
        // failed line again.
        for (const TranscriptSegment &line : batch)
            runner->m_queuedKeys.remove(key(line.id, target));
        runner->m_pendingCount = runner->m_queue.size();
        if (!records.isEmpty() && onResults)
            onResults(records);
    }
}

} // namespace pelko
