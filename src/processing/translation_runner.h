#pragma once
// The translation queue of one recording. Its owner hands it transcript lines as they appear or all at once; the
// runner skips lines whose translation is current, queues the rest once each (keyed "id|code"), and works the
// queue off in small batches through the translation centre, with the last three source lines sent as context.
// Each finished batch goes back through onResults. A reset makes a batch in flight stale: when it returns only
// its successful records are still delivered. Main thread only.
#include "core/cancel_token.h"
#include "model/speech_language.h"
#include "model/transcript_segment.h"
#include "model/translation_engine.h"
#include "model/translation_language.h"
#include "model/translation_segment.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <functional>
#include <optional>

namespace pelko {

class TranslationCenter;

class TranslationRunner : public QObject
{
public:
    // Called on the main thread with the records of one batch, never with an empty list.
    using ResultsCallback = std::function<void(const QList<TranslationSegment> &results)>;

    // Lines per batch: the AI engine takes a dozen in one request, the on-device engine fewer so that they show
    // sooner.
    static constexpr qsizetype kAIBatchSize = 12;
    static constexpr qsizetype kSystemBatchSize = 6;
    static constexpr qsizetype kContextLines = 3;

    TranslationRunner(TranslationCenter &center, ResultsCallback onResults);
    ~TranslationRunner() override;

    // Queues the lines that need translating and starts the worker. A change of source, target or engine first
    // drops what was queued for the earlier ones (a batch in flight still finishes and is delivered). A line is
    // skipped when `existing` holds a done translation of its current text, or when it is already queued.
    void enqueue(const QList<TranscriptSegment> &segments, SpeechLanguage source, TranslationLanguage target,
                 TranslationEngine engine, const QHash<qint64, TranslationSegment> &existing);
    // Starts working the queue off, unless a worker runs, nothing is queued or the runner is paused.
    void startWorker();
    // Drops all queued work and makes work in flight stale.
    void reset();

    // While paused no new batch starts; the owner unpauses and then calls startWorker().
    bool isPaused() const { return m_isPaused; }
    void setPaused(bool paused) { m_isPaused = paused; }

    // The queue's length as of the last enqueue or finished batch, so a batch in flight counts until it ends.
    qsizetype pendingCount() const { return m_pendingCount; }
    // "17|zh-Hans" for every line queued or in flight.
    const QSet<QString> &queuedKeys() const { return m_queuedKeys; }
    const QList<TranscriptSegment> &queue() const { return m_queue; }
    const QStringList &recentSources() const { return m_recentSources; }
    quint64 generation() const { return m_generation; }
    bool isWorking() const { return m_worker.has_value(); }

    static QString key(qint64 line, TranslationLanguage target);

private:
    static QCoro::Task<> work(QPointer<TranslationRunner> runner, CancelToken cancel, quint64 generation);

    QPointer<TranslationCenter> m_center;
    ResultsCallback m_onResults;
    QList<TranscriptSegment> m_queue;
    QSet<QString> m_queuedKeys;
    std::optional<CancelToken> m_worker;
    TranslationLanguage m_target = TranslationLanguage::zhHans;
    SpeechLanguage m_source = SpeechLanguage::enUS;
    TranslationEngine m_engine = TranslationEngine::system;
    qsizetype m_pendingCount = 0;
    QStringList m_recentSources;
    bool m_isPaused = false;
    quint64 m_generation = 0;
};

} // namespace pelko
