#pragma once
// Captures the microphone into the current part file. Every block of input goes to the live spectrum feed and
// becomes a level for the meter (at most every 0.08 s), audio in the capture format (16 kHz, one channel, 16-bit)
// written to the part file, and the same audio handed to onBuffer. The recording controller owns one sink per
// recording: it opens each part file, sets the callbacks, starts capture, reads the write counters and closes the
// part.
//
// The callbacks run on the capture thread and must return quickly; they are set before startEngine() and not
// changed while capture runs. The file and its counters may be used from any thread; the other calls are made by
// the owner one at a time.
#include "audio/audio_input.h"
#include "audio/recording_error.h"

#include <QMutex>
#include <QString>
#include <atomic>
#include <chrono>
#include <expected>
#include <functional>
#include <memory>
#include <optional>

namespace pelko {

class AudioBuffer;
class CafPartFile;
class CaptureConverter;

// Why capture could not start: no usable input, or the audio system's own failure.
struct AudioEngineError {
    std::optional<RecordingError> recordingError;
    QString message;

    QString description() const { return recordingError ? recordingError->description() : message; }
};

class AudioCaptureSink
{
public:
    enum class CaptureEventKind { interruptionEnded, interrupted, inputLost, restarted, restartFailed };
    // The input capture went on from after the one it used went away: the names of both.
    struct InputSwitch {
        QString lost;
        QString now;
        bool operator==(const InputSwitch &) const = default;
    };
    struct CaptureEvent {
        CaptureEventKind kind;
        // For interruptionEnded: whether the system suggests resuming.
        bool shouldResume = false;
        // For restarted: set when the restart went on with another input because the one before is gone.
        std::optional<InputSwitch> switched;
        bool operator==(const CaptureEvent &) const = default;
    };

    // Frames per block of input, in the input's own format.
    static constexpr int kTapFrames = 4096;
    static constexpr std::chrono::milliseconds kLevelInterval{80};

    // Captures from `input`; from the microphone when none is given.
    explicit AudioCaptureSink(std::unique_ptr<AudioInput> input = {});
    ~AudioCaptureSink();

    // The input to record from; none or empty: the system default.
    std::optional<QString> inputDeviceUID;
    std::function<void(float level)> onLevel;
    std::function<void(const AudioBuffer &buffer)> onBuffer;
    std::function<void(CaptureEvent event)> onEvent;
    // Capture was interrupted by the system: no automatic restart while set.
    bool interruptedBySystem = false;

    // Creates the part file at `path` and makes it current with no frames written. An existing file is left as it
    // is and reported as cannotCreateFile, as is any other failure; the previous part stays current then.
    std::expected<void, RecordingError> openPart(const QString &path);
    // Closes the current part file, writing its final header.
    void closeFile();
    bool hasFile() const;
    // Frames written to the current part file.
    qint64 framesWritten() const;
    // Consecutive failed writes to the part file; a failed block is neither counted nor handed on.
    int failedWrites() const;
    void resetFailedWrites();
    // While closing, the sink does not restart itself.
    bool isClosing() const;
    void setClosing(bool closing);
    // While held, every block of input is discarded before anything else sees it. stop() clears it.
    bool isHeld() const;
    void setHeld(bool held);

    // Capture started and not stopped. The owner sets it after startEngine() succeeds.
    bool isCapturing() const { return m_capturing.load(); }
    void setCapturing(bool capturing) { m_capturing.store(capturing); }

    // Selects the input, prepares the conversion and starts delivering blocks. Fails with noInputDevice when the
    // input has no usable format, else with the audio system's message.
    std::expected<void, AudioEngineError> startEngine();
    // Once per sink: restart capture after a change of the audio configuration, raising restarted or
    // restartFailed through onEvent.
    void observeConfigurationChanges();
    // Only while capturing and not closing: stops and starts capture again, on a new audio engine when asked.
    // Returns whether capture runs again.
    bool restart(bool newEngine);
    // Clears held; when capturing, stops and reports a level of 0. The part file stays open.
    void stop();

private:
    void handleTapBuffer(const char *data, qint64 frames);
    void handleConfigurationChange();
    void stopInput();

    mutable QMutex m_lock; // guards the file, its counters, closing and held
    std::unique_ptr<CafPartFile> m_file;
    qint64 m_framesWritten = 0;
    int m_failedWrites = 0;
    bool m_closing = false;
    bool m_held = false;

    std::unique_ptr<AudioInput> m_input;
    // The input of the current run of capture and its conversion (none when the input cannot be converted).
    CaptureInputFormat m_inputFormat;
    std::unique_ptr<CaptureConverter> m_converter;
    bool m_inputRunning = false;
    bool m_observing = false;
    std::atomic<bool> m_capturing{false};
    // When this run of capture last reported a level (monotonic clock); none before the first.
    std::optional<std::chrono::milliseconds> m_lastLevelTime;
};

} // namespace pelko
