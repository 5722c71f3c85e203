/*
 * Maps each start failure to the shared cloud error of the same kind, so that its texts come from
 * one place.
 */
#include "audio/cloud/mistral_realtime_error.h"

#include "audio/cloud/cloud_realtime_error.h"

using namespace Qt::StringLiterals;

namespace pelko {

LiveEngineError MistralRealtimeError::toLiveEngineError() const
{
    const QString provider = u"Mistral"_s;
    switch (kind) {
    case Case::server: return CloudRealtimeError::server(provider, reason).toLiveEngineError();
    case Case::missingKey: return CloudRealtimeError::missingKey(provider).toLiveEngineError();
    case Case::timeout: return CloudRealtimeError::timeout(provider).toLiveEngineError();
    }
    // Reached only if kind holds a value outside the enumeration.
    return {};
}

QString MistralRealtimeError::errorDescription() const
{
    return toLiveEngineError().description;
}

} // namespace pelko
