#pragma once
// The failures of calls to the maker's server, as every client of it tells them apart: the error codes of the
// reply's error body first, then the HTTP status. Each case has a user-facing text in the in-app language.
#include "account/deletion/account_deletion_status.h"

#include <QString>
#include <optional>

namespace pelko {

class AccountError
{
public:
    enum Case {
        reauthRequired, // carries how the user has to confirm who they are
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
    static constexpr int kCaseCount = unexpected + 1;

    constexpr AccountError(Case kind) : m_case(kind) {}
    static constexpr AccountError reauth(AccountDeletionStatus::Verify verify)
    {
        AccountError error(reauthRequired);
        error.m_verify = verify;
        return error;
    }

    constexpr Case kind() const { return m_case; }
    // How to re-verify; `none` for every case but reauthRequired.
    constexpr AccountDeletionStatus::Verify verify() const { return m_verify; }

    // A known code wins over the status, compared exactly; without one, 401 is unauthorized, 429 rate limited,
    // other statuses below 500 unexpected and 500 and above server unavailable.
    static AccountError fromStatus(int status, const std::optional<QString> &code);

    // The user-facing text in the in-app language; never empty.
    QString description() const;

    constexpr bool operator==(const AccountError &) const = default;

private:
    Case m_case;
    AccountDeletionStatus::Verify m_verify = AccountDeletionStatus::Verify::none;
};

} // namespace pelko
