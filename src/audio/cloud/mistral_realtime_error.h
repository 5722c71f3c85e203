#pragma once
// Why the Mistral realtime engine could not start. Its texts are those of the other cloud engines: the provider
// shows as "云端" / "Cloud".
#include "audio/live_engine_error.h"

#include <QString>

namespace pelko {

struct MistralRealtimeError {
    enum class Case { server, missingKey, timeout };

    Case kind = Case::server;
    // Only for `server`: the reason, already user-readable.
    QString reason;

    static MistralRealtimeError server(const QString &reason) { return {Case::server, reason}; }
    static MistralRealtimeError missingKey() { return {Case::missingKey, {}}; }
    static MistralRealtimeError timeout() { return {Case::timeout, {}}; }

    // In the in-app language.
    QString errorDescription() const;
    LiveEngineError toLiveEngineError() const;

    bool operator==(const MistralRealtimeError &) const = default;
};

} // namespace pelko
