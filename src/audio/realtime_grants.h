#pragma once
// A short-lived permission from the maker's server to open one realtime cloud transcription connection, and the
// one call that asks for it. The recording and the cloud engines fetch every grant here. A grant's token is a
// credential: it never reaches a log.
#include "audio/cloud/cloud_realtime_error.h"
#include "core/async_result.h"
#include "transcription/live_transcription_engine.h"

#include <QCoroTask>
#include <QString>

namespace pelko {

struct RealtimeGrants {
    struct Grant {
        // The engine the grant is for; it decides which engine is built.
        LiveTranscriptionEngine engine = LiveTranscriptionEngine::soniox;
        // The credential the engine connects with.
        QString token;
        // The server's identifier of the grant, kept on the engine.
        QString grantId;

        bool operator==(const Grant &) const = default;
    };
    using Result = AsyncResult<Grant, CloudRealtimeError>;

    // Asks the maker's server with the stored session. Signed out it is missingKey with the engine's display name
    // and nothing is sent; every refusal of the server is a server error of "Pelko" with the account's text.
    // Main thread.
    static QCoro::Task<Result> fetch(LiveTranscriptionEngine engine);

    RealtimeGrants() = delete;
};

} // namespace pelko
