#include "account/account_error.h"

#include <QHash>

using namespace Qt::StringLiterals;

namespace pelko {

AccountError accountErrorFor(int status, const std::optional<QString> &code)
{
    static const QHash<QString, AccountError> byCode{
        {u"profile_review_pending"_s, AccountError::profileReviewPending},
        {u"profile_check_unavailable"_s, AccountError::profileCheckUnavailable},
        {u"realtime_paused"_s, AccountError::serverUnavailable},
        {u"provider_unavailable"_s, AccountError::serverUnavailable},
        {u"email_taken"_s, AccountError::emailTaken},
        {u"same_email"_s, AccountError::sameEmail},
        {u"invalid_name"_s, AccountError::invalidName},
        {u"account_banned"_s, AccountError::accountBanned},
        {u"signups_closed"_s, AccountError::signupsClosed},
        {u"email_unavailable"_s, AccountError::emailUnavailable},
        {u"invalid_email"_s, AccountError::invalidEmail},
        {u"invalid_code"_s, AccountError::invalidCode},
        {u"code_expired"_s, AccountError::codeExpired},
        {u"too_many_attempts"_s, AccountError::tooManyAttempts},
        {u"rate_limited"_s, AccountError::rateLimited},
        {u"invalid_apple_token"_s, AccountError::appleFailed},
        {u"google_failed"_s, AccountError::googleFailed},
        {u"google_expired"_s, AccountError::googleFailed},
        {u"link_expired"_s, AccountError::googleFailed},
        {u"google_not_configured"_s, AccountError::googleFailed},
        {u"provider_in_use"_s, AccountError::providerInUse},
        {u"last_sign_in_method"_s, AccountError::lastSignInMethod},
        {u"no_email"_s, AccountError::noEmail},
        {u"unauthorized"_s, AccountError::unauthorized},
    };
    if (code) {
        const auto found = byCode.constFind(*code);
        if (found != byCode.cend())
            return *found;
    }
    if (status == 401)
        return AccountError::unauthorized;
    if (status == 429)
        return AccountError::rateLimited;
    return status >= 500 ? AccountError::serverUnavailable : AccountError::unexpected;
}

} // namespace pelko
