/*
 * Maps the ways to confirm to their wire texts and back. `verifyFromRaw` searches through `toRaw`,
 * so both directions share one spelling; a new way must join its list too.
 */
#include "account/account_deletion_status.h"

using namespace Qt::StringLiterals;

namespace pelko {

QString AccountDeletionStatus::toRaw(Verify verify)
{
    switch (verify) {
    case Verify::none: return u"none"_s;
    case Verify::email: return u"email"_s;
    case Verify::signIn: return u"sign_in"_s;
    }
    return u"none"_s;
}

std::optional<AccountDeletionStatus::Verify> AccountDeletionStatus::verifyFromRaw(const QString &raw)
{
    for (const Verify verify : {Verify::none, Verify::email, Verify::signIn}) {
        // The match is exact: "sign_in" is found, "Sign_In" gives no value.
        if (toRaw(verify) == raw)
            return verify;
    }
    return std::nullopt;
}

} // namespace pelko
