#pragma once
// The on-device half of the live engine factory. The speech analyzer of newer systems has no counterpart here,
// so every on-device engine is the PocketSphinx one; its maker's error reaches the caller as the engine error of
// the same kind, with its text.
#include "audio/live_engine_factory.h"
#include "model/speech_language.h"

#include <QCoroTask>

namespace pelko {

class TranscriptionError;

// `allowAssetDownload` changes nothing: the installed models are all there is, and none is ever downloaded.
QCoro::Task<LiveEngineResult> makeOnDeviceLiveEngine(SpeechLanguage language, bool allowAssetDownload);

// The engine error that stands for a maker's error, with the error's text in the in-app language.
LiveEngineError liveEngineError(const TranscriptionError &error);

} // namespace pelko
