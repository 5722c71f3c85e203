#pragma once
// The failures of calls to the maker's server, as every client of it tells them apart: the error codes of the
// reply's error body first, then the HTTP status.
#include <QString>
#include <optional>

namespace pelko {

enum class AccountError {
    reauthRequired,
    profileReviewPending,
    profileCheckUnavailable,
    emailTaken,
    sameEmail,
    invalidName,
    accountBanned,
    signupsClosed,
    emailUnavailable,
    invalidEmail,
    invalidCode,
    codeExpired,
    tooManyAttempts,
    rateLimited,
    appleFailed,
    googleFailed,
    providerInUse,
    lastSignInMethod,
    noEmail,
    endpointMissing,
    unauthorized,
    sessionReplaced,
    offline,
    serverUnavailable,
    unexpected,
};

// A known code wins over the status, compared exactly; without one, 401 is unauthorized, 429 rate limited, other
// statuses below 500 unexpected and 500 and above server unavailable.
AccountError accountErrorFor(int status, const std::optional<QString> &code);

} // namespace pelko
