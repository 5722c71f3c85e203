#include "account/account_store.h"

#include "account/account_session.h"
#include "platform/keychain_store.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcAccountStore, "dud.aved.Izava.account")

namespace pelko {

namespace account_store_detail {

std::optional<AccountUser> userOf(const std::optional<AccountSession::Stored> &session)
{
    if (!session)
        return std::nullopt;
    // A stored user that does not read whole counts as no session.
    AccountDecoding<AccountUser> user = AccountUser::fromJson(session->user, AccountDateRule::stored);
    return user ? std::optional(std::move(*user)) : std::nullopt;
}

} // namespace account_store_detail

AccountStore::AccountStore(QUrl baseURL)
    : m_baseURL(std::move(baseURL))
{
    const auto session = AccountSession::stored();
    m_user = account_store_detail::userOf(session);
    if (session)
        m_token = session->token;
}

QCoro::Task<> AccountStore::refreshUser()
{
    const auto session = AccountSession::stored();
    m_token = session ? std::optional(session->token) : std::nullopt;
    setUser(account_store_detail::userOf(session));
    co_return;
}

void AccountStore::handleSessionReplaced(const std::optional<QString> &token)
{
    if (!m_user || (token && token != m_token))
        return;
    qCInfo(lcAccountStore) << "the session was replaced by a sign-in on another device; signing out";
    KeychainStore::remove(KeychainStore::Key::accountSession);
    m_token.reset();
    setUser(std::nullopt);
}

void AccountStore::setUser(std::optional<AccountUser> user)
{
    if (m_user == user)
        return;
    m_user = std::move(user);
    Q_EMIT userChanged();
}

} // namespace pelko
