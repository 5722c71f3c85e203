#pragma once
// Speech confidence from the WebRTC voice activity detector: the audio is judged in 10 ms frames, and each
// analysis window reports the share of its frames that held voice as the confidence of "speech". The detector
// itself is in the speech module, loaded with the first classifier.
#include "audio/speech_classifier.h"

#include <deque>
#include <memory>

namespace pelko {

class VoiceDetector;

class WebRtcSpeechClassifier final : public SpeechClassifier
{
public:
    // None when the voice activity detector cannot be set up or the speech module is missing.
    static std::unique_ptr<SpeechClassifier> make();
    ~WebRtcSpeechClassifier() override;

    WindowDurationConstraint windowDurationConstraint() const override;
    bool start(AnalysisWindow window, ResultCallback onResult) override;
    void analyze(std::span<const float> samples, qint64 framePosition) override;
    void complete() override;

private:
    explicit WebRtcSpeechClassifier(std::unique_ptr<VoiceDetector> detector);
    void restart();

    std::unique_ptr<VoiceDetector> m_detector;
    ResultCallback m_onResult;
    qsizetype m_windowFrames = 50;
    qsizetype m_hopFrames = 50;
    // The stream position that follows on from the samples seen so far.
    qint64 m_nextPosition = 0;
    // Samples short of a whole 10 ms frame, the verdicts of the window's frames, and frames since the last result.
    std::vector<float> m_partial;
    std::deque<bool> m_voiced;
    qsizetype m_sinceResult = 0;
};

} // namespace pelko
