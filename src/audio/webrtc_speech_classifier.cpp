/*
 * Turns a stream of audio samples into speech confidences. analyze() cuts the samples into frames,
 * asks the detector about each one and keeps the latest verdicts in a sliding window; once that
 * window is full, a result goes to the callback at every hop. start() sets the window and hop
 * lengths and the callback, so it comes first. A gap in the stream, or complete(), empties the
 * buffers without a last result.
 */
#include "audio/webrtc_speech_classifier.h"

#include "audio/speech_module.h"
#include "core/module_loader.h"

#include <algorithm>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace pelko {

std::unique_ptr<SpeechClassifier> WebRtcSpeechClassifier::make()
{
    SpeechModule *speech = loadModule<SpeechModule>();
    std::unique_ptr<VoiceDetector> detector = speech ? speech->makeVoiceDetector() : nullptr;
    if (!detector)
        return nullptr;
    return std::unique_ptr<SpeechClassifier>(new WebRtcSpeechClassifier(std::move(detector)));
}

WebRtcSpeechClassifier::WebRtcSpeechClassifier(std::unique_ptr<VoiceDetector> detector)
    : m_detector(std::move(detector))
{
}

WebRtcSpeechClassifier::~WebRtcSpeechClassifier() = default;

WindowDurationConstraint WebRtcSpeechClassifier::windowDurationConstraint() const
{
    // Whole 10 ms frames from a tenth of a second to two seconds.
    return WindowDurationConstraint::range(0.1, 1.9);
}

bool WebRtcSpeechClassifier::start(AnalysisWindow window, ResultCallback onResult)
{
    if (!(window.duration > 0.0) || !std::isfinite(window.duration))
        return false;
    // Lengths become counts of 10 ms frames: a 0.5 s window is 50 frames, and with an overlap of
    // 0.5 its hop is 25. The minimum of 1 keeps the divisor in analyze() above zero.
    m_windowFrames = std::max<qsizetype>(1, qsizetype(std::lround(window.duration * 100.0)));
    m_hopFrames = std::max<qsizetype>(1, qsizetype(std::lround(window.duration * (1.0 - window.overlap) * 100.0)));
    m_onResult = std::move(onResult);
    restart();
    return true;
}

void WebRtcSpeechClassifier::analyze(std::span<const float> samples, qint64 framePosition)
{
    constexpr qsizetype kFrameSamples = VoiceDetector::kFrameSamples;
    // Audio the detector skipped leaves a gap: a window never spans it.
    if (framePosition != m_nextPosition)
        restart();
    m_nextPosition = framePosition + qint64(samples.size());
    m_partial.insert(m_partial.end(), samples.begin(), samples.end());

    qsizetype used = 0;
    while (qsizetype(m_partial.size()) - used >= kFrameSamples) {
        float *frame = m_partial.data() + used;
        used += kFrameSamples;
        // A frame without a verdict enters neither the window nor the hop count, so the window
        // then reaches further back in time.
        const std::optional<bool> voiced = m_detector->hasVoice(frame);
        if (!voiced)
            continue;
        m_voiced.push_back(*voiced);
        if (qsizetype(m_voiced.size()) > m_windowFrames)
            m_voiced.pop_front();
        ++m_sinceResult;
        // With a window of 50 and a hop of 25, results follow verdicts 50, 75, 100 and so on.
        if (qsizetype(m_voiced.size()) < m_windowFrames || m_sinceResult < m_hopFrames)
            continue;
        m_sinceResult = 0;
        const auto voicedFrames = std::count(m_voiced.begin(), m_voiced.end(), true);
        if (m_onResult)
            m_onResult({SoundClassification{u"speech"_s, double(voicedFrames) / double(m_windowFrames)}});
    }
    m_partial.erase(m_partial.begin(), m_partial.begin() + used);
}

void WebRtcSpeechClassifier::complete()
{
    restart();
}

void WebRtcSpeechClassifier::restart()
{
    m_partial.clear();
    m_voiced.clear();
    m_sinceResult = 0;
}

} // namespace pelko
