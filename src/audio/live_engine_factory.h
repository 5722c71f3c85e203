#pragma once
// Builds the live engines: a realtime cloud engine on a grant, or an on-device engine. The engines come back not
// yet started.
#include "audio/live_engine_error.h"
#include "audio/realtime_grants.h"
#include "core/async_result.h"
#include "model/speech_language.h"
#include "transcription/live_transcription_engine.h"

#include <QCoroTask>
#include <memory>
#include <optional>

namespace pelko {

class LiveTranscriber;

using LiveEngineResult = AsyncResult<std::shared_ptr<LiveTranscriber>, LiveEngineError>;

class LiveEngineFactory
{
public:
    virtual ~LiveEngineFactory() = default;

    // Without a grant the factory fetches one for `engine` first; a grant decides the engine built.
    virtual QCoro::Task<LiveEngineResult> makeCloud(LiveTranscriptionEngine engine, SpeechLanguage language,
                                                    std::optional<RealtimeGrants::Grant> grant) = 0;
    // `allowAssetDownload` lets the factory download missing speech assets while the network is online.
    virtual QCoro::Task<LiveEngineResult> makeOnDevice(SpeechLanguage language, bool allowAssetDownload) = 0;
};

} // namespace pelko
