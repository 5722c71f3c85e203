#pragma once
// What the audio backup does after a failed call to its cloud database: the one classification of every failure.
#include "platform/cloud_audio_database.h"

#include <QMetaType>

namespace pelko {

class AudioCloudRules
{
public:
    enum class Step {
        stop,     // a passing condition (network, service, rate limit, cancellation): end the cycle
        quota,    // the user's cloud storage is full: end the cycle, no upload cycle for an hour
        account,  // no usable account: end the cycle, forget the account, no account query for ten minutes
        skip,     // this item cannot succeed: go on with the next one
        conflict, // the server's copy changed meanwhile: go on, the item is tried again later
        missing,  // the record does not exist
    };

    AudioCloudRules() = delete;

    // Without side effects. A partial failure takes the most pressing step among its items (quota, account,
    // stop, conflict, missing, in that order), else skip.
    static Step step(const CloudAudioError &error);
    // The step of one of the database's error numbers; numbers it does not know are skip.
    static Step stepOfCode(int code);
};

} // namespace pelko

Q_DECLARE_METATYPE(pelko::AudioCloudRules::Step)
