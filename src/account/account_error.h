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

    // A server that answered with a failure of its own (a status of 500 and above, or a code saying a service is
    // paused): `serverUnavailable` to every caller that decides what to do, but told to the user as a server that
    // is unavailable or busy, never as one that cannot be reached.
    static constexpr AccountError serverBusy()
    {
        AccountError error(serverUnavailable);
        error.m_answered = true;
        return error;
    }

    constexpr Case kind() const { return m_case; }
    // Whether the server answered: true only for serverBusy().
    constexpr bool serverAnswered() const { return m_answered; }
    // How to re-verify; `none` for every case but reauthRequired.
    constexpr AccountDeletionStatus::Verify verify() const { return m_verify; }

    // A known code wins over the status, compared exactly; without one, 401 is unauthorized, 429 rate limited,
    // other statuses below 500 unexpected and 500 and above server unavailable. A server unavailable that the
    // reply tells is serverBusy(): the server answered.
    static AccountError fromStatus(int status, const std::optional<QString> &code);

    // The user-facing text in the in-app language; never empty.
    QString description() const;

    // The same case (and way to confirm): what callers decide by. Whether the server answered changes the text only.
    constexpr bool operator==(const AccountError &other) const
    {
        return m_case == other.m_case && m_verify == other.m_verify;
    }

private:
    Case m_case;
    AccountDeletionStatus::Verify m_verify = AccountDeletionStatus::Verify::none;
    bool m_answered = false;
};

} // namespace pelko
