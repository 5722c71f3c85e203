#pragma once
// The interface of every live transcription engine. The caller sets the callbacks, calls start(), hands every
// captured buffer to append() (on the capture thread, under the audio router's lock), may flush() to have the text
// heard so far made final, and finish()es at the end. Engines are held by shared pointer and compared by identity.
#include "audio/audio_buffer.h"
#include "audio/live_engine_error.h"
#include "core/date.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>
#include <expected>
#include <functional>
#include <optional>

namespace pelko {

class LiveTranscriber
{
public:
    // One finished sentence. Times are seconds on the engine's own time line (0 is the first frame appended
    // after start()), absent when the engine cannot tell; the speaker label only from engines that separate
    // speakers.
    using FinalCallback = std::function<void(const QString &text, std::optional<double> start,
                                             std::optional<double> end, std::optional<QString> speaker)>;
    // The provisional text of the sentence in progress; "" clears it.
    using VolatileCallback = std::function<void(const QString &text)>;
    // The engine can no longer transcribe; called at most once.
    using FailureCallback = std::function<void(const LiveEngineError &error)>;

    virtual ~LiveTranscriber() = default;

    // Set before start() and left alone while the engine runs; called on threads of the engine's choosing.
    FinalCallback onFinal;
    VolatileCallback onVolatile;
    FailureCallback onFailure;

    virtual QCoro::Task<std::expected<void, LiveEngineError>> start() = 0;
    // One buffer in the capture format. Never waits for the network or the recogniser; may run while start(),
    // flush() or finish() runs on another thread.
    virtual void append(const AudioBuffer &buffer) = 0;
    // Makes the text heard so far final without ending the input. Never fails.
    virtual QCoro::Task<> flush() = 0;
    // Ends the input; returns once the last results are delivered or given up on. Never fails.
    virtual QCoro::Task<> finish() = 0;
    // Whether final texts mark where sentences end. An engine whose text has no sentence punctuation ends each
    // final where the speaker paused, or within a few seconds of speech that runs on: each final is a line.
    virtual bool punctuates() const { return true; }
};

// The cloud engines that stream to a websocket. The audio router hands them held audio as one buffer.
class CloudWebSocketTranscriber : public LiveTranscriber
{
public:
    // The end of a recognised piece, the seconds of audio sent at that moment and when the reply arrived.
    using TokenTimingCallback = std::function<void(double pieceEnd, double sentSeconds, Date receivedAt)>;
    TokenTimingCallback onTokenTiming;

    // True once the server stopped acknowledging the audio sent.
    virtual bool stalledFlag() const = 0;
    // The grant the connection was opened with.
    virtual QString grantId() const = 0;
    // Words the recording is likely to contain, set before start(); engines that cannot use them ignore them.
    virtual void setKeyterms(const QStringList &keyterms) { Q_UNUSED(keyterms); }
};

} // namespace pelko
