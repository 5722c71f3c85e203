#include "audio/realtime_grants.h"

#include "account/account_api.h"
#include "account/account_session.h"
#include "core/bilingual_text.h"

using namespace Qt::StringLiterals;

namespace pelko {

QCoro::Task<RealtimeGrants::Result> RealtimeGrants::fetch(LiveTranscriptionEngine engine)
{
    const std::optional<QString> session = AccountSession::storedToken();
    if (!session)
        co_return Result{std::unexpected(CloudRealtimeError::missingKey(engine.displayName()))};

    const AccountAPI api;
    const AccountResult<AccountAPI::RealtimeGrant> reply = co_await api.realtimeToken(engine.toRaw(), *session);
    if (!reply.value) {
        const AccountError &error = reply.value.error();
        // The grant's own wording, shorter than the account's.
        const QString message = error.kind() == AccountError::rateLimited
                                    ? bilingualText(u"请求太频繁"_s, u"Too many requests"_s)
                                    : error.description();
        co_return Result{std::unexpected(CloudRealtimeError::server(u"Pelko"_s, message))};
    }
    // An engine this build does not know is read as the one asked for.
    co_return Result{Grant{LiveTranscriptionEngine::fromRaw(reply.value->engine).value_or(engine),
                           reply.value->token, reply.value->grantId}};
}

} // namespace pelko
