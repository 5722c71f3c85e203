/*
 * Tells from live audio when speech or loud sound was last heard. feed() measures each buffer's
 * loudness on the caller's thread, then hands a mono float copy to a serial worker thread, where
 * the classifier analyses it. Classifier results come back through handleResult(), which stamps
 * the time of the last confident speech label. setActive() must switch the detector on before
 * audio counts; it clears the previous session's times and makes a new classifier. m_lock guards
 * the state shared by the caller, the worker and the getters.
 */
#include "audio/live_speech_activity_detector.h"

#include "audio/audio_buffer.h"
#include "audio/webrtc_speech_classifier.h"
#include "core/clock.h"

#include <QMutexLocker>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <pthread.h>
#include <thread>

using namespace Qt::Literals::StringLiterals;

namespace pelko {

namespace live_speech_activity_detector_detail {

// Runs jobs one after another on a thread of its own. Jobs still waiting when it is destroyed are dropped; the
// one running is finished first.
class SerialQueue
{
public:
    SerialQueue() : m_thread([this](std::stop_token stop) { run(stop); }) {}
    ~SerialQueue()
    {
        {
            // Under the lock: a stop asked for between the worker's look at its condition and its wait would
            // otherwise be missed, and the join below would wait for ever.
            const std::lock_guard locker(m_lock);
            m_thread.request_stop();
        }
        m_wake.notify_all();
    }

    void post(std::function<void()> job)
    {
        {
            const std::lock_guard locker(m_lock);
            m_jobs.push_back(std::move(job));
        }
        m_wake.notify_one();
    }

private:
    void run(std::stop_token stop)
    {
        pthread_setname_np(pthread_self(), "speech-detect");
        std::unique_lock locker(m_lock);
        while (true) {
            m_wake.wait(locker, [&] { return !m_jobs.empty() || stop.stop_requested(); });
            // Tested before the queue is looked at, so a stop drops the waiting jobs.
            if (stop.stop_requested())
                return;
            std::function<void()> job = std::move(m_jobs.front());
            m_jobs.pop_front();
            // The job runs unlocked, so post() never waits for a job to finish.
            locker.unlock();
            job();
            locker.lock();
        }
    }

    std::mutex m_lock;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_jobs;
    // Declared last, so the lock, condition and queue exist before the thread starts and outlive
    // its join.
    std::jthread m_thread;
};

} // namespace live_speech_activity_detector_detail

LiveSpeechActivityDetector::LiveSpeechActivityDetector(SpeechClassifierMaker makeClassifier)
    : m_makeClassifier(makeClassifier ? std::move(makeClassifier) : SpeechClassifierMaker(&WebRtcSpeechClassifier::make))
    , m_queue(std::make_unique<live_speech_activity_detector_detail::SerialQueue>())
{
}

LiveSpeechActivityDetector::~LiveSpeechActivityDetector()
{
    // The queue goes first: its jobs use the detector's state.
    m_queue.reset();
}

bool LiveSpeechActivityDetector::isSpeechLabel(const QString &label)
{
    static const QSet<QString> labels{u"speech"_s,           u"whispering"_s, u"shout"_s, u"yell"_s,
                                      u"children_shouting"_s, u"singing"_s,    u"rapping"_s};
    return labels.contains(label);
}

void LiveSpeechActivityDetector::setActive(bool active)
{
    std::shared_ptr<SpeechClassifier> leaving;
    {
        const QMutexLocker locker(&m_lock);
        // Setting the same state again keeps the running session's times and classifier.
        if (m_active == active)
            return;
        m_active = active;
        if (active) {
            m_lastSpeech = Date::distantPast();
            m_lastLoud = Date::distantPast();
            m_loudOnset = Date::distantPast();
            m_loudSeconds = 0.0;
            m_framePosition = 0;
            m_pending = 0;
            m_classifier = makeClassifier();
            return;
        }
        leaving = std::move(m_classifier);
        m_classifier.reset();
    }
    // Classifications already queued finish before the stream is completed.
    if (leaving)
        m_queue->post([leaving] { leaving->complete(); });
}

// Called with m_lock held. On null the detector stays active and feed() goes on tracking loudness
// without classifying.
std::shared_ptr<SpeechClassifier> LiveSpeechActivityDetector::makeClassifier()
{
    std::shared_ptr<SpeechClassifier> classifier = m_makeClassifier();
    if (!classifier)
        return nullptr;
    const AnalysisWindow window = chooseAnalysisWindow(classifier->windowDurationConstraint());
    if (!classifier->start(window, [this](const std::vector<SoundClassification> &classifications) {
            handleResult(classifications);
        }))
        return nullptr;
    return classifier;
}

void LiveSpeechActivityDetector::handleResult(const std::vector<SoundClassification> &classifications)
{
    for (const SoundClassification &classification : classifications) {
        if (isSpeechLabel(classification.label) && classification.confidence >= speechConfidence) {
            const QMutexLocker locker(&m_lock);
            // This is the time the result is handled, not the time the sound was captured.
            m_lastSpeech = Clock::shared().now();
        }
    }
}

void LiveSpeechActivityDetector::feed(const AudioBuffer &buffer)
{
    QMutexLocker locker(&m_lock);
    const qint64 frames = buffer.frameLength();
    // Zero frames or a zero rate would otherwise be a divisor below.
    if (!m_active || frames == 0 || buffer.sampleRate() <= 0)
        return;
    const std::vector<qint16> &samples = buffer.samples();
    const size_t stride = size_t(buffer.channelCount());
    auto copy = std::make_shared<std::vector<float>>(size_t(frames));
    float sumOfSquares = 0.0f;
    for (size_t frame = 0; frame < size_t(frames); ++frame) {
        // Takes the first channel of each frame (indexes 0, 2, 4 for stereo) and scales it to
        // -1..1, so 16384 becomes 0.5.
        const float value = float(samples[frame * stride]) / 32768.0f;
        (*copy)[frame] = value;
        sumOfSquares += value * value;
    }
    const float rms = std::sqrt(sumOfSquares / float(frames));
    updateLoudness(rms, double(frames) / double(buffer.sampleRate()));

    const qint64 position = m_framePosition;
    // Advances even when the buffer is not classified, so later positions still count all audio
    // fed since activation.
    m_framePosition += frames;
    if (!m_classifier || m_pending >= maxPending)
        return;
    ++m_pending;
    // This reference keeps the classifier alive for the job if setActive(false) lets go of it
    // meanwhile.
    std::shared_ptr<SpeechClassifier> classifier = m_classifier;
    locker.unlock();
    m_queue->post([this, classifier, copy, position] {
        classifier->analyze(*copy, position);
        const QMutexLocker locker(&m_lock);
        // Activation sets the count to 0 while older jobs may still be queued; the clamp stops
        // them from taking it below zero.
        m_pending = std::max(0, m_pending - 1);
    });
}

void LiveSpeechActivityDetector::updateLoudness(float rms, double duration)
{
    // The lower bound keeps log10 away from zero: silence gives -120 dB, an rms of 0.1 gives -20
    // dB.
    const float level = 20.0f * std::log10(std::max(rms, 0.000001f));
    // The floor drops quickly and rises slowly. From -40 with a level of -60 it falls to -46 in
    // one buffer; upwards it gains at most 0.5 dB per second of audio and never passes the level.
    if (m_floorDB > level)
        m_floorDB += (level - m_floorDB) * 0.3f;
    else
        m_floorDB += std::min(float(duration * 0.5), level - m_floorDB);
    // With a floor near -50, a level of -40 is not loud, but -35 is.
    const bool loud = level >= -45.0f && level >= m_floorDB + 12.0f;
    if (!loud) {
        m_loudSeconds = 0.0;
        return;
    }
    // Zero marks the start of a run, so the onset stays at its first loud buffer.
    if (m_loudSeconds == 0.0)
        m_loudOnset = Clock::shared().now();
    m_loudSeconds += duration;
    // With 0.1 s buffers the third loud one in a row is the first to count; one quiet buffer
    // starts the sum again.
    if (m_loudSeconds >= 0.25)
        m_lastLoud = Clock::shared().now();
}

Date LiveSpeechActivityDetector::lastSpeech() const
{
    const QMutexLocker locker(&m_lock);
    return m_lastSpeech;
}

Date LiveSpeechActivityDetector::loudOnset() const
{
    const QMutexLocker locker(&m_lock);
    return m_loudOnset;
}

Date LiveSpeechActivityDetector::lastLoud() const
{
    const QMutexLocker locker(&m_lock);
    return m_lastLoud;
}

bool LiveSpeechActivityDetector::isActive() const
{
    const QMutexLocker locker(&m_lock);
    return m_active;
}

float LiveSpeechActivityDetector::floorDB() const
{
    const QMutexLocker locker(&m_lock);
    return m_floorDB;
}

// Includes the job being analysed, since the count drops after analyze() returns.
int LiveSpeechActivityDetector::pendingClassifications() const
{
    const QMutexLocker locker(&m_lock);
    return m_pending;
}

} // namespace pelko
