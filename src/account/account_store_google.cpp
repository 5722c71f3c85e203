// The account store's Google operations: whether the server offers Google, the sign-in and the link.
#include "account/account_store.h"

#include "account/sign_in_tokens.h"

#include <QPointer>

namespace pelko {

// Asks the server for its sign-in configuration and stores only whether Google is offered. On an
// error the earlier value stays.
QCoro::Task<AccountDone> AccountStore::loadAuthConfig()
{
    const QPointer<AccountStore> self(this);
    const AccountAPI api = m_api;
    const AccountResult<AccountAPI::AuthConfig> config = co_await api.authConfig();
    if (!config.value)
        co_return std::unexpected(config.value.error());
    if (self)
        setGoogleAvailable(config.value->google);
    co_return AccountDone();
}

QCoro::Task<std::expected<void, GoogleWebAuth::Failure>> AccountStore::signInWithGoogle()
{
    using Failure = GoogleWebAuth::Failure;
    // Without the cryptographic generator there is no sign-in: a guessable verifier would protect nothing.
    const std::optional<PKCEPair> pkce = makePKCEPair();
    if (!pkce)
        co_return std::unexpected(Failure(AccountError::googleFailed));
    const QPointer<AccountStore> self(this);
    const AccountAPI api = m_api;
    // Read before the browser opens, so a session change during the whole browser visit can be
    // told from the token passed to adoptSignIn.
    const std::optional<QString> startedWith = sessionToken();
    // A sign-in has no link ticket. Only the challenge goes into the URL; the verifier stays in
    // this coroutine until redeemGoogle sends it with the code.
    const std::expected<QUrl, AccountError> start = api.googleStartURL(std::nullopt, pkce->challenge);
    if (!start)
        co_return std::unexpected(Failure(start.error()));
    const AsyncResult<QString, Failure> code = co_await GoogleWebAuth::run(*start);
    if (!code.value)
        co_return std::unexpected(code.value.error());
    const AccountResult<AccountSession> reply = co_await api.redeemGoogle(*code.value, pkce->verifier);
    if (!reply.value)
        co_return std::unexpected(Failure(reply.value.error()));
    if (self && !adoptSignIn(*reply.value, startedWith))
        co_return std::unexpected(Failure(AccountError::unexpected));
    co_return {};
}

// Links Google to the signed-in account in four steps: get a ticket with the session token, open
// the start URL, collect the code, redeem it. The first failure ends the chain.
QCoro::Task<std::expected<void, GoogleWebAuth::Failure>> AccountStore::linkGoogle()
{
    using Failure = GoogleWebAuth::Failure;
    if (!m_session)
        co_return std::unexpected(Failure(AccountError::unauthorized));
    const QPointer<AccountStore> self(this);
    const AccountAPI api = m_api;
    // The token is read before the first suspension, while the check above still holds; this
    // method does not read m_session again.
    const AccountResult<QString> ticket = co_await api.linkTicket(m_session->sessionToken);
    if (!ticket.value)
        co_return std::unexpected(Failure(ticket.value.error()));
    // Here the ticket takes the place of the PKCE challenge, so the redeem call below sends the
    // code without a verifier.
    const std::expected<QUrl, AccountError> start = api.googleStartURL(*ticket.value, std::nullopt);
    if (!start)
        co_return std::unexpected(Failure(start.error()));
    const AsyncResult<QString, Failure> code = co_await GoogleWebAuth::run(*start);
    if (!code.value)
        co_return std::unexpected(code.value.error());
    const AccountDone redeemed = co_await api.redeemGoogleLink(*code.value);
    if (!redeemed)
        co_return std::unexpected(Failure(redeemed.error()));
    // The redeem reply carries no user, so the linked state has to be fetched. The link already
    // stands on the server, and success is returned without looking at the refresh's outcome.
    if (self)
        co_await refreshUser();
    co_return {};
}

} // namespace pelko
