#include "processing/translation_runner.h"

#include "model/stable_hash.h"
#include "processing/translation_center.h"

using namespace Qt::StringLiterals;

namespace pelko {

TranslationRunner::TranslationRunner(TranslationCenter *center)
    : m_center(center)
{
}

void TranslationRunner::enqueue(const QList<TranscriptSegment> &lines, SpeechLanguage source,
                                TranslationLanguage target, TranslationEngine engine,
                                const QHash<qint64, TranslationSegment> &current)
{
    if (m_source != source || m_target != target || m_engine != engine) {
        m_queue.clear();
        m_queuedKeys.clear();
        m_source = source;
        m_target = target;
        m_engine = engine;
    }
    for (const TranscriptSegment &line : lines) {
        const QString key = QString::number(line.id) + u'|' + target.code();
        if (m_queuedKeys.contains(key))
            continue;
        const auto have = current.constFind(line.id);
        if (have != current.cend() && have->state == TranslationSegment::State::done
            && have->language == target.code() && have->sourceHash == fnv1aHash(line.text))
            continue;
        m_queue.append(line);
        m_queuedKeys.insert(key);
    }
}

QList<TranscriptSegment> TranslationRunner::takeQueue()
{
    m_queuedKeys.clear();
    return std::exchange(m_queue, {});
}

void TranslationRunner::cancel()
{
    m_queue.clear();
    m_queuedKeys.clear();
    ++m_generation;
}

} // namespace pelko
