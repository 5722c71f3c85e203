#include "audio/standard_live_engine_factory.h"

#include "account/account_session.h"
#include "audio/cloud/cloud_realtime_error.h"
#include "audio/cloud/deepgram_realtime_transcriber.h"
#include "audio/cloud/soniox_realtime_transcriber.h"
#include "audio/on_device_live_engine.h"
#include "audio/realtime_grant_fetch.h"

using namespace Qt::StringLiterals;

namespace pelko {

QCoro::Task<LiveEngineResult> StandardLiveEngineFactory::makeCloud(LiveTranscriptionEngine engine,
                                                                   SpeechLanguage language,
                                                                   std::optional<RealtimeGrants::Grant> grant)
{
    const auto refuse = [](const QString &provider) {
        return LiveEngineResult{std::unexpected(CloudRealtimeError::missingKey(provider).toLiveEngineError())};
    };
    // The recording controller never asks for these; they are guards.
    if (engine == LiveTranscriptionEngine::onDevice)
        co_return refuse(u"macOS"_s);
    if (engine == LiveTranscriptionEngine::mistral)
        co_return refuse(u"Mistral"_s);
    if (!AccountSession::storedToken())
        co_return refuse(engine == LiveTranscriptionEngine::deepgram ? u"Deepgram"_s : u"Soniox"_s);

    if (!grant) {
        RealtimeGrantResult fetched = co_await fetchRealtimeGrant(engine);
        if (!fetched.value)
            co_return LiveEngineResult{std::unexpected(fetched.value.error())};
        grant = std::move(*fetched.value);
    }

    // The grant decides: the server may hand out another provider than the one asked for.
    std::shared_ptr<CloudWebSocketTranscriberBase> made;
    if (grant->engine == LiveTranscriptionEngine::deepgram) {
        auto deepgram = std::make_shared<DeepgramRealtimeTranscriber>(grant->token, language);
        deepgram->setAuthScheme(u"Bearer"_s);
        made = std::move(deepgram);
    } else {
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
