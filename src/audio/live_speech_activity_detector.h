#pragma once
// Tells the recording controller whether someone has been speaking or the room turned loud, so that a cloud
// engine can be let go during long quiet stretches and called back when speech or a loud onset returns. It
// reports nothing by itself: the controller reads the three times under the detector's lock on its ticker.
//
// feed() runs on the capture thread and does only the cheap work there: a float copy, the loudness and the
// bookkeeping. Classification runs on the detector's own thread; when 20 buffers already wait for it, further
// buffers are not classified until it catches up (their loudness still counts). All times come from the Clock.
#include "audio/speech_activity_detector.h"
#include "audio/speech_classifier.h"

#include <QMutex>
#include <memory>

namespace pelko {

namespace live_speech_activity_detector_detail {
class SerialQueue;
}

class LiveSpeechActivityDetector final : public SpeechActivityDetector
{
public:
    // The most buffers waiting for classification at once.
    static constexpr int maxPending = 20;
    // A classification at least this sure of a speech label counts as speech.
    static constexpr double speechConfidence = 0.4;

    // `makeClassifier` is called on each activation; the WebRTC voice detector unless given.
    explicit LiveSpeechActivityDetector(SpeechClassifierMaker makeClassifier = {});
    ~LiveSpeechActivityDetector() override;

    void feed(const AudioBuffer &buffer) override;
    void setActive(bool active) override;
    Date lastSpeech() const override;
    Date loudOnset() const override;
    Date lastLoud() const override;

    bool isActive() const;
    // The adaptive loudness floor in dBFS; it keeps its value across activations.
    float floorDB() const;
    // Buffers queued for classification and not yet done.
    int pendingClassifications() const;

    // The classifier's labels that count as speech.
    static bool isSpeechLabel(const QString &label);

private:
    // With m_lock held.
    void updateLoudness(float rms, double duration);
    std::shared_ptr<SpeechClassifier> makeClassifier();
    void handleResult(const std::vector<SoundClassification> &classifications);

    const SpeechClassifierMaker m_makeClassifier;
    std::unique_ptr<live_speech_activity_detector_detail::SerialQueue> m_queue;
    mutable QMutex m_lock;
    bool m_active = false;
    std::shared_ptr<SpeechClassifier> m_classifier;
    qint64 m_framePosition = 0;
    int m_pending = 0;
    Date m_lastSpeech = Date::distantPast();
    Date m_lastLoud = Date::distantPast();
    float m_floorDB = -60.0f;
    double m_loudSeconds = 0.0;
    Date m_loudOnset = Date::distantPast();
};

} // namespace pelko
