#pragma once
// A short-lived permission from the maker's server to open one realtime cloud transcription connection.
#include "transcription/live_transcription_engine.h"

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
};

} // namespace pelko
