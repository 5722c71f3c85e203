#pragma once
// The live translation queue of one recording: the lines waiting to be translated into one target language with
// one engine, keyed "line|language" so that views can ask whether a line is queued. The worker that drains the
// queue hands the lines to the translation centre's engines and reports through onResults on the main thread.
#include "model/speech_language.h"
#include "model/transcript_segment.h"
#include "model/translation_engine.h"
#include "model/translation_language.h"
#include "model/translation_segment.h"
#include "processing/translation_center.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QSet>
#include <functional>
#include <optional>

namespace pelko {

class TranslationCenter;

class TranslationRunner
{
public:
    using ResultsCallback = std::function<void(const QList<TranslationSegment> &results)>;

    explicit TranslationRunner(TranslationCenter *center);

    // Queues the lines not yet current in `current` (a done translation whose source hash still matches) and not
    // already queued. A change of source, target or engine drops what was queued for the earlier ones first.
    void enqueue(const QList<TranscriptSegment> &lines, SpeechLanguage source, TranslationLanguage target,
                 TranslationEngine engine, const QHash<qint64, TranslationSegment> &current);
    // "12|zh-Hans" for every queued line.
    const QSet<QString> &queuedKeys() const { return m_queuedKeys; }
    const QList<TranscriptSegment> &queue() const { return m_queue; }
    // Takes the queued lines out for translating; their keys go with them.
    QList<TranscriptSegment> takeQueue();

    // A paused runner takes no new work; startWorker() lets it go on.
    bool isPaused() const { return m_paused; }
    void setPaused(bool paused) { m_paused = paused; }
    void startWorker() { m_paused = false; }
    // Empties the queue and raises the generation, so that results of work already under way are dropped.
    void cancel();
    quint64 generation() const { return m_generation; }

    TranslationCenter *center() const { return m_center; }
    ResultsCallback onResults;

private:
    QPointer<TranslationCenter> m_center;
    QList<TranscriptSegment> m_queue;
    QSet<QString> m_queuedKeys;
    std::optional<SpeechLanguage> m_source;
    std::optional<TranslationLanguage> m_target;
    std::optional<TranslationEngine> m_engine;
    bool m_paused = false;
    quint64 m_generation = 0;
};

} // namespace pelko
