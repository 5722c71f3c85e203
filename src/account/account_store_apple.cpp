// The account store's Apple operations: the native credential's sign-in and link, and the browser sign-in.
#include "account/account_store.h"

#include <QPointer>

namespace pelko {

// Sends the native credential to the server and hands the returned session to adoptSignIn. A
// server error goes back unchanged and leaves the store untouched.
QCoro::Task<AccountDone> AccountStore::signInWithApple(QString identityToken, std::optional<QString> authorizationCode,
                                                       QString rawNonce, std::optional<QString> fullName)
{
    // The store can be destroyed while the request is suspended, so members are reached after the
    // await only if self is still set. The API object is copied for the same reason.
    const QPointer<AccountStore> self(this);
    const AccountAPI api = m_api;
    // Taken before the await, so adoptSignIn gets the token the store held when the sign-in began,
    // not the one it holds when the reply arrives.
    const std::optional<QString> startedWith = sessionToken();
    const AccountResult<AccountSession> reply
        = co_await api.signInWithApple(identityToken, rawNonce, authorizationCode, fullName);
    if (!reply.value)
        co_return std::unexpected(reply.value.error());
    // A refused adoption is reported as unexpected. If the store is gone, nothing is adopted and
    // the call still returns success.
    if (self && !adoptSignIn(*reply.value, startedWith))
        co_return std::unexpected(AccountError(AccountError::unexpected));
    co_return AccountDone();
}

QCoro::Task<AccountDone> AccountStore::linkApple(QString identityToken, std::optional<QString> authorizationCode,
                                                 QString rawNonce)
{
    if (!m_session)
        co_return std::unexpected(AccountError(AccountError::unauthorized));
    // Copied because m_session may be empty or different after the await; the request and
    // applyUser must use the same token.
    const QString token = m_session->sessionToken;
    const QPointer<AccountStore> self(this);
    const AccountAPI api = m_api;
    const AccountResult<AccountUser> reply = co_await api.linkApple(identityToken, rawNonce, authorizationCode, token);
    if (!reply.value)
        co_return std::unexpected(reply.value.error());
    // A reply for a session that ended or changed meanwhile is not stored.
    if (self)
        applyUser(*reply.value, token);
    co_return AccountDone();
}

QCoro::Task<std::expected<void, BrowserAppleAuth::Failure>> AccountStore::signInWithAppleInBrowser()
{
    using Failure = BrowserAppleAuth::Failure;
    const QPointer<AccountStore> self(this);
    const AccountAPI api = m_api;
    const std::optional<QString> startedWith = sessionToken();
    // The browser step yields a code and its verifier, and redeemApple needs both to get a
    // session. A failure here ends the sign-in before any redeem request.
    const AsyncResult<BrowserAppleAuth::Code, Failure> code = co_await BrowserAppleAuth::signIn(api);
    if (!code.value)
        co_return std::unexpected(code.value.error());
    const AccountResult<AccountSession> reply = co_await api.redeemApple(code.value->code, code.value->verifier);
    if (!reply.value)
        co_return std::unexpected(Failure(reply.value.error()));
    if (self && !adoptSignIn(*reply.value, startedWith))
        co_return std::unexpected(Failure(AccountError::unexpected));
    co_return {};
}

} // namespace pelko
