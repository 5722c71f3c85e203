#pragma once
// The live engine factory of the program: cloud engines on a grant of the maker's server (the grant decides
// between Soniox and Deepgram), and the PocketSphinx engine on the device. It keeps no state.
#include "audio/live_engine_factory.h"

namespace pelko {

class StandardLiveEngineFactory final : public LiveEngineFactory
{
public:
    // Main thread: the grant is fetched there, and the engine's socket lives on the thread that starts it.
    QCoro::Task<LiveEngineResult> makeCloud(LiveTranscriptionEngine engine, SpeechLanguage language,
                                            std::optional<RealtimeGrants::Grant> grant) override;
    QCoro::Task<LiveEngineResult> makeOnDevice(SpeechLanguage language, bool allowAssetDownload) override;
};

} // namespace pelko
