#pragma once
// Asks the maker's server for a realtime grant: POST "/v1/realtime/token" with the engine's raw name and the
// stored session token. Failures come back as the errors the live engines report: no session is missingKey
// (nothing is sent), every refusal or network failure is a server error of Pelko with the account's message.
// The grant's token is a credential: it is never logged.
#include "audio/live_engine_error.h"
#include "core/async_result.h"
#include "transcription/realtime_grants.h"

#include <QCoroTask>

namespace pelko {

using RealtimeGrantResult = AsyncResult<RealtimeGrants::Grant, LiveEngineError>;

inline constexpr auto kRealtimeTokenPath = "/v1/realtime/token";

// Main thread.
QCoro::Task<RealtimeGrantResult> fetchRealtimeGrant(LiveTranscriptionEngine engine);

// The texts of the cloud errors the recording tells apart.
LiveEngineError cloudMissingKeyError();
LiveEngineError cloudServerError(const QString &provider, const QString &message);

} // namespace pelko
