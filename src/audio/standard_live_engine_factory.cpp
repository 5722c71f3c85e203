/*
 * Builds live transcribers, in the cloud or on the device. The cloud path turns away engines it
 * does not serve, then requires a stored account token, then uses the caller's grant or fetches
 * one, and only then creates the transcriber. Failures come back as a LiveEngineError inside the
 * result.
 */
#include "audio/standard_live_engine_factory.h"

#include "account/account_session.h"
#include "audio/cloud/cloud_realtime_error.h"
#include "audio/cloud/deepgram_realtime_transcriber.h"
#include "audio/cloud/soniox_realtime_transcriber.h"
#include "audio/on_device_live_engine.h"

using namespace Qt::StringLiterals;

namespace pelko {

// The parameters are taken by value because the coroutine may suspend during the fetch and still
// needs them afterwards.
QCoro::Task<LiveEngineResult> StandardLiveEngineFactory::makeCloud(LiveTranscriptionEngine engine,
                                                                   SpeechLanguage language,
                                                                   std::optional<RealtimeGrants::Grant> grant)
{
    const auto refuse = [engine] {
        return LiveEngineResult{
            std::unexpected(CloudRealtimeError::missingKey(engine.displayName()).toLiveEngineError())};
    };
    // The recording controller never asks for these; they are guards.
    if (engine == LiveTranscriptionEngine::onDevice || engine == LiveTranscriptionEngine::mistral)
        co_return refuse();
    // Checked even when the caller brings a grant, so without a stored token no cloud engine is
    // made.
    if (!AccountSession::storedToken())
        co_return refuse();

    if (!grant) {
        RealtimeGrants::Result fetched = co_await RealtimeGrants::fetch(engine);
        if (!fetched.value)
            co_return LiveEngineResult{std::unexpected(fetched.value.error().toLiveEngineError())};
        grant = std::move(*fetched.value);
    }

    // The grant decides: the server may hand out another provider than the one asked for.
    std::shared_ptr<CloudWebSocketTranscriberBase> made;
    if (grant->engine == LiveTranscriptionEngine::deepgram) {
        auto deepgram = std::make_shared<DeepgramRealtimeTranscriber>(grant->token, language);
        // Deepgram expects temporary tokens under "Bearer"; its API keys go under "Token".
        deepgram->setAuthScheme(u"Bearer"_s);
        made = std::move(deepgram);
    } else {
        // Whatever engine the grant names besides Deepgram lands here.
        made = std::make_shared<SonioxRealtimeTranscriber>(grant->token, language);
    }
    made->setGrantId(grant->grantId);
    co_return LiveEngineResult{std::shared_ptr<LiveTranscriber>(std::move(made))};
}

QCoro::Task<LiveEngineResult> StandardLiveEngineFactory::makeOnDevice(SpeechLanguage language, bool allowAssetDownload)
{
    co_return co_await makeOnDeviceLiveEngine(language, allowAssetDownload);
}

} // namespace pelko
