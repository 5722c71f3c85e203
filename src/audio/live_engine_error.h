#pragma once
// Why a live engine could not be made, could not start, or stopped transcribing. The recording controller tells a
// few kinds apart (a refusal that will not go away, missing speech assets); every kind carries the text the user
// is shown.
#include <QString>

namespace pelko {

struct LiveEngineError {
    enum class Kind {
        // Cloud engines.
        missingKey, // no account session, or no usable engine
        timeout,
        badKey,
        noCredit, // the provider has no credit left
        server,
        // On-device engines.
        offlineAssetsMissing,
        notAuthorized,
        recognizerUnavailable,
        // Anything else.
        other,
    };

    Kind kind = Kind::other;
    // User-facing, in the in-app language.
    QString description;

    bool operator==(const LiveEngineError &) const = default;
};

} // namespace pelko
