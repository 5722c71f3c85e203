#pragma once
// Transcribes one whole audio or video file after the fact: the processing pipeline makes one engine per job,
// on the device or in the cloud, and holds it only through this interface. Implementations keep no state between
// calls, so calls for different projects may run at the same time, each on its own instance.
#include "core/async_result.h"
#include "model/speech_language.h"
#include "model/transcript_segment.h"
#include "transcription/transcription_error.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QUrl>
#include <functional>
#include <optional>

namespace pelko {

// Why a transcription ended without a result: one of our own errors, an error of the system or a library passed
// on unchanged (reading or decoding the file, the network, a reply that makes no sense), or the caller's
// cancellation, which is not shown as an error.
struct TranscriptionFailure {
    enum class Kind { transcription, platform, cancelled };

    Kind kind = Kind::platform;
    // Set for Kind::transcription.
    std::optional<TranscriptionError> error;
    // The underlying error's own description, for Kind::platform.
    QString platformDescription;

    static TranscriptionFailure of(const TranscriptionError &error) { return {Kind::transcription, error, {}}; }
    static TranscriptionFailure platform(const QString &description) { return {Kind::platform, {}, description}; }
    static TranscriptionFailure cancelled() { return {Kind::cancelled, {}, {}}; }

    // The transcriber heard nothing it could write down: silence, which a recording may well hold.
    bool isNoSpeech() const { return error && error->kind() == TranscriptionError::Kind::noSpeech; }
    // The text the project stores as its error message; empty for a cancellation.
    QString description() const { return error ? error->description() : platformDescription; }

    bool operator==(const TranscriptionFailure &) const = default;
};

// Sentence-sized segments in time order, numbered 0, 1, 2, …; never empty (nothing recognised is noSpeech).
using TranscriptionResult = AsyncResult<QList<TranscriptSegment>, TranscriptionFailure>;

class TranscriptionService
{
public:
    // A finished status line in the in-app language and a fraction of at most 0.97. Called on the
    // transcription's own thread, not the main thread: a caller that updates a view hops there itself. The
    // fraction may start low again when an engine changes its way of working.
    using Progress = std::function<void(const QString &message, double fraction)>;

    virtual ~TranscriptionService() = default;

    // `url` is a local audio or video file the process can read. Any temporary file the call makes is gone when
    // it returns.
    virtual QCoro::Task<TranscriptionResult> transcribe(QUrl url, SpeechLanguage language, Progress progress) = 0;
};

} // namespace pelko
