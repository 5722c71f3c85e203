/*
 * Awaits the PocketSphinx transcriber's maker and repackages its outcome as a live engine result,
 * passing a failure through the error mapping below.
 */
#include "audio/on_device_live_engine.h"

#include "audio/legacy_live_transcriber.h"
#include "transcription/transcription_error.h"

namespace pelko {

// Takes the language by value, so the coroutine frame keeps its own copy while the maker is
// awaited.
QCoro::Task<LiveEngineResult> makeOnDeviceLiveEngine(SpeechLanguage language, bool allowAssetDownload)
{
    Q_UNUSED(allowAssetDownload);
    LegacyLiveTranscriber::MakeResult made = co_await LegacyLiveTranscriber::make(language);
    if (!made.value)
        co_return LiveEngineResult{std::unexpected(liveEngineError(made.value.error()))};
    co_return LiveEngineResult{std::shared_ptr<LiveTranscriber>(std::move(*made.value))};
}

LiveEngineError liveEngineError(const TranscriptionError &error)
{
    LiveEngineError::Kind kind = LiveEngineError::Kind::other;
    switch (error.kind()) {
    case TranscriptionError::Kind::offlineAssetsMissing: kind = LiveEngineError::Kind::offlineAssetsMissing; break;
    case TranscriptionError::Kind::notAuthorized: kind = LiveEngineError::Kind::notAuthorized; break;
    case TranscriptionError::Kind::recognizerUnavailable: kind = LiveEngineError::Kind::recognizerUnavailable; break;
    // The kind stays `other` here, so a kind newly added to TranscriptionError lands here silently
    // and callers can tell it only by its text.
    default: break;
    }
    return LiveEngineError{kind, error.description()};
}

} // namespace pelko
