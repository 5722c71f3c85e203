#pragma once
// The on-device live engine: PocketSphinx with the installed model for the recording language. One utterance of
// the decoder stands for one recognition request; a request takes at most 50 seconds of audio, then the next one
// begins where it ended, and every flush() begins a new one too. A request also ends where speech has paused for
// a second after recognised words, so a sentence becomes final text while the speaker pauses rather than when the
// 50 seconds are up; speech that goes on without such a pause is ended at its next short break once it has run a
// few seconds, and cut wherever it is when it runs on longer still, so that text is never provisional for long
// (provisional text is lost when the program is killed). Times reported by a request are shifted by the seconds of
// audio appended before it began, so they run on across requests.
//
// append() runs on the capture thread and only copies the audio into the decoding queue under the engine's lock;
// the decoder runs on a thread of the engine's own and calls the callbacks there. After start() the engine never
// reports a failure: a decoder that fails simply gives no more text.
#include "audio/live_transcriber.h"
#include "audio/speech_model.h"
#include "core/async_result.h"
#include "model/speech_language.h"
#include "transcription/transcription_error.h"

#include <QFuture>
#include <QMutex>
#include <chrono>
#include <memory>
#include <optional>

namespace pelko {

namespace legacy_live_transcriber_detail {
class Recognizer;
}

class LegacyLiveTranscriber final : public LiveTranscriber
{
public:
    // The longest stretch of audio one request receives.
    static constexpr double maxRequestSeconds = 50.0;
    // How long speech must have stopped, after words were recognised, for the request to end there.
    static constexpr double pauseSeconds = 1.0;
    // Recognised speech this long ends its request at any break between words the detector hears, and speech this
    // long ends it where it is.
    static constexpr double shortBreakAfterSeconds = 5.0;
    static constexpr double longestSpeechSeconds = 8.0;
    // Whether a request ends here, `pause` seconds after speech stopped (0 while speech goes on) and `heard` seconds
    // after its first recognised words: at a long pause, at a short break once it has run a few seconds, or where it
    // is once it has run on longer still. The file transcriber ends its utterances by the same rule, so that an
    // imported recording breaks its lines where a live one does.
    static bool requestEndsAt(double pause, double heard)
    {
        return pause >= pauseSeconds || (pause > 0.0 && heard >= shortBreakAfterSeconds)
               || heard >= longestSpeechSeconds;
    }
    // How long finish() lets the last request complete on its own before cutting it short.
    static constexpr std::chrono::milliseconds finishGrace{1500};

    using MakeResult = AsyncResult<std::shared_ptr<LegacyLiveTranscriber>, TranscriptionError>;

    // An engine for `language`, not started; localeNotSupported (with the language's identifier) when no installed
    // model speaks the language, recognizerUnavailable when the model cannot be loaded. Speech recognition needs no
    // permission and no network here.
    static QCoro::Task<MakeResult> make(SpeechLanguage language,
                                        QString modelFolder = SpeechModel::systemModelFolder());

    ~LegacyLiveTranscriber() override;

    QCoro::Task<std::expected<void, LiveEngineError>> start() override;
    void append(const AudioBuffer &buffer) override;
    QCoro::Task<> flush() override;
    // Ends the audio, gives the last request 1.5 s on the clock to finish on its own, then cuts it short and
    // returns once its final text is delivered.
    QCoro::Task<> finish() override;
    // PocketSphinx gives words only, without punctuation.
    bool punctuates() const override { return false; }

    // Seconds of audio appended since the engine was made, and their count where the current request began
    // (where the engine began it, or where the decoder found the pause that ended the one before).
    double fedSeconds() const;
    double requestOffset() const;
    // Buffers appended to a request and not yet decoded.
    int waitingBuffers() const;

private:
    explicit LegacyLiveTranscriber(std::shared_ptr<legacy_live_transcriber_detail::Recognizer> recognizer);
    // All with m_lock held.
    void startRequest();
    void endRequestAudio();
    double currentRequestOffset() const;

    const std::shared_ptr<legacy_live_transcriber_detail::Recognizer> m_recognizer;
    mutable QMutex m_lock;
    // The utterance that receives audio, and the newest one with its delivery.
    std::optional<quint64> m_request;
    std::optional<quint64> m_task;
    QFuture<void> m_taskDelivered;
    quint64 m_nextUtterance = 1;
    double m_requestOffset = 0.0;
    double m_fedSeconds = 0.0;
};

} // namespace pelko
