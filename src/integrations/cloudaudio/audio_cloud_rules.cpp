/*
 * Turns a failed cloud call into one step for the caller. The error's kind is judged first, then a
 * cloud error's number, and a partial failure is reduced to the most urgent step among its items.
 * Nothing is stored here, so the same error gives the same step each time.
 */
#include "integrations/cloudaudio/audio_cloud_rules.h"

#include <array>

namespace pelko {

AudioCloudRules::Step AudioCloudRules::stepOfCode(int code)
{
    using C = CloudAudioError;
    switch (code) {
    case C::internalError:
    case C::networkUnavailable:
    case C::networkFailure:
    case C::serviceUnavailable:
    case C::requestRateLimited:
    case C::serverRejectedRequest:
    case C::operationCancelled:
    case C::zoneBusy:
    case C::serverResponseLost:
        return Step::stop;
    case C::badContainer:
    case C::missingEntitlement:
    case C::notAuthenticated:
    case C::managedAccountRestricted:
    case C::accountTemporarilyUnavailable:
        return Step::account;
    case C::unknownItem:
        return Step::missing;
    case C::serverRecordChanged:
        return Step::conflict;
    case C::quotaExceeded:
        return Step::quota;
    default:
        return Step::skip;
    }
}

AudioCloudRules::Step AudioCloudRules::step(const CloudAudioError &error)
{
    switch (error.kind) {
    case CloudAudioError::Kind::cancelled:
    case CloudAudioError::Kind::transport:
        return Step::stop;
    case CloudAudioError::Kind::other:
        return Step::skip;
    case CloudAudioError::Kind::cloud:
        break;
    }
    if (error.code != CloudAudioError::partialFailure)
        return stepOfCode(error.code);
    // One flag per Step, indexed by the enumerator's value from stop (0) to missing (5), so a new
    // Step needs a longer array. Item codes serverRecordChanged and quotaExceeded set flags 4 and
    // 1, and the loop below then returns quota.
    std::array<bool, 6> found{};
    for (const int code : error.itemCodes)
        if (code != CloudAudioError::partialFailure)
            found[size_t(stepOfCode(code))] = true;
    for (const Step pressing : std::array{Step::quota, Step::account, Step::stop, Step::conflict, Step::missing})
        if (found[size_t(pressing)])
            return pressing;
    // Reached when there are no item codes, or when they are all skip or partialFailure
    // themselves.
    return Step::skip;
}

} // namespace pelko
