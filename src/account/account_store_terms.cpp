// New terms and the marketing e-mail choice on the account store's side: whether the terms sheet shows, the
// user's acknowledgement, and the two answers that wait in the user defaults until the server has them. A pending
// answer goes only when the server took it or said the sign-in is no longer valid.
#include "account/account_store.h"

#include "account/recording_consent_gate.h"
#include "account/terms_acknowledgement.h"
#include "account/terms_update_prompt.h"
#include "core/settings.h"

#include <QPointer>

namespace pelko {

namespace account_store_terms_detail {

// A pending answer goes once the server took it, or said the sign-in is no longer valid; any other failure keeps
// it for the next flush. True when the server took it.
template<typename T>
bool settled(const AccountResult<T> &reply, const QString &pendingKey)
{
    if (!reply.value && reply.value.error().kind() != AccountError::unauthorized)
        return false;
    Settings::standard().remove(pendingKey);
    return reply.value.has_value();
}

} // namespace account_store_terms_detail

void AccountStore::evaluateTermsPrompt(const AccountUser &user, TermsUpdatePrompt &prompt) const
{
    if (!user.terms) {
        prompt.setNeeded(false);
        return;
    }
    prompt.setNeeded(termsVersionOutdated(user.terms->version) && !hasPendingTermsAck(user.id)
                     && !hasSeenTermsUpdate(user.id));
    if (prompt.needed())
        prompt.setAskMarketing(user.marketing && user.marketing->asked == false);
}

void AccountStore::acknowledgeTermsUpdate(std::optional<bool> marketingChoice)
{
    if (!m_user)
        return;
    const QString userID = m_user->id;
    RecordingConsentGate::recordTermsAcceptance();
    markTermsAcknowledged(userID);
    TermsUpdatePrompt::shared().dismiss();
    if (marketingChoice)
        Settings::standard().setBool(pendingMarketingChoiceKey(userID), *marketingChoice);
    startDetached([this]() -> QCoro::Task<> {
        const QPointer<AccountStore> self(this);
        co_await flushPendingTermsAck();
        if (self)
            co_await flushPendingMarketingChoice();
    });
}

QCoro::Task<> AccountStore::flushPendingTermsAck()
{
    const std::optional<Requester> asked = requester();
    if (!asked || !hasPendingTermsAck(asked->userID))
        co_return;
    const std::optional<QString> version = RecordingConsentGate::termsVersion();
    if (!version)
        co_return;
    const QString pendingKey = pendingTermsAckKey(asked->userID);
    if (m_user->terms && !termsVersionOutdated(m_user->terms->version)) {
        Settings::standard().remove(pendingKey);
        co_return;
    }

    const QPointer<AccountStore> self(this);
    const auto reply = co_await m_api.acceptTerms(*version, asked->token);
    if (!account_store_terms_detail::settled(reply, pendingKey) || !self || !isCurrent(*asked))
        co_return;
    AccountUser user = *m_user;
    user.terms = reply.value->value_or(AccountUser::TermsRecord{*version, std::nullopt});
    applyUser(user, asked->token);
}

QCoro::Task<> AccountStore::flushPendingMarketingChoice()
{
    const std::optional<Requester> asked = requester();
    if (!asked)
        co_return;
    const std::optional<bool> choice = storedMarketingChoice(asked->userID);
    if (!choice)
        co_return;
    const QString pendingKey = pendingMarketingChoiceKey(asked->userID);
    // The choice on its way is the one stored: a second flush beside it would send it again.
    if (m_marketingFlushing.contains(asked->userID))
        co_return;
    m_marketingFlushing.insert(asked->userID);

    const QPointer<AccountStore> self(this);
    const auto reply = co_await m_api.setMarketingPreference(*choice, !*choice, asked->token);
    if (self)
        m_marketingFlushing.remove(asked->userID);
    if (!account_store_terms_detail::settled(reply, pendingKey) || !self || !isCurrent(*asked))
        co_return;
    AccountUser user = *m_user;
    if (*reply.value) {
        user.marketing = **reply.value;
    } else if (user.marketing) {
        user.marketing->asked = true;
        // A refusal leaves an earlier yes as it was: only the server may turn it off.
        if (*choice)
            user.marketing->optedIn = true;
    }
    applyUser(user, asked->token);
}

QCoro::Task<AccountDone> AccountStore::setMarketingOptIn(bool optedIn)
{
    if (!m_session)
        co_return AccountDone();
    setMarketingSaving(true);
    const QString token = m_session->sessionToken;
    const QPointer<AccountStore> self(this);
    const auto reply = co_await m_api.setMarketingPreference(optedIn, false, token);
    if (!self)
        co_return reply.value ? AccountDone() : std::unexpected(reply.value.error());
    if (!reply.value) {
        setMarketingSaving(false);
        co_return std::unexpected(reply.value.error());
    }
    if (isCurrentToken(token) && m_user) {
        AccountUser user = *m_user;
        if (*reply.value) {
            user.marketing = **reply.value;
        } else if (user.marketing) {
            user.marketing->optedIn = optedIn;
            user.marketing->asked = true;
        } else {
            user.marketing = AccountUser::MarketingRecord{optedIn, std::nullopt, true, std::nullopt};
        }
        applyUser(user, token);
    }
    setMarketingSaving(false);
    co_return AccountDone();
}

} // namespace pelko
