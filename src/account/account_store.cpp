#include "account/account_store.h"

#include "account/account_input.h"
#include "account/improve_consent.h"
#include "account/local_wipe.h"
#include "account/terms_acknowledgement.h"
#include "account/terms_update_prompt.h"
#include "core/bilingual_text.h"
#include "core/clock.h"
#include "core/detached_task.h"
#include "core/dialog_center.h"
#include "core/settings.h"
#include "library/library_container.h"
#include "platform/keychain_store.h"

#include <QJsonDocument>
#include <QLoggingCategory>
#include <QMetaObject>
#include <QPointer>
#include <QCoroSignal>
#include <cmath>

Q_LOGGING_CATEGORY(lcAccountStore, "pelko.account")

using namespace Qt::StringLiterals;

namespace pelko {

namespace account_store_detail {

// A session without an expiry from the server is taken to last this long from the refresh.
constexpr double kAssumedSessionLife = 2592000.0;
// A new expiry closer than this to the stored one is not worth a write to key storage.
constexpr double kExpiryTolerance = 86400.0;

// The saved session decoded whole with the stored date form; nothing when none is saved or it does not decode.
std::optional<AccountSession> storedSession()
{
    const std::optional<QByteArray> text = AccountSession::storedText();
    if (!text)
        return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(*text);
    if (!document.isObject())
        return std::nullopt;
    AccountDecoding<AccountSession> session = AccountSession::fromJson(document.object(), AccountDateRule::stored);
    return session ? std::optional(std::move(*session)) : std::nullopt;
}

} // namespace account_store_detail

AccountStore::AccountStore(QUrl baseURL, QObject *parent)
    : QObject(parent)
    , m_baseURL(std::move(baseURL))
    , m_api(m_baseURL.toString())
{
    // An item that does not decode is left where it is: it may be a newer build's, and signing out removes it.
    if (auto session = account_store_detail::storedSession())
        applyStoredSession(std::move(*session));
    m_deletion.wipe = std::make_shared<LocalWipe::NoticeRunner>();
}

AccountStore::~AccountStore() = default;

void AccountStore::applyStoredSession(AccountSession session)
{
    AccountUser user = session.user;
    m_session = std::move(session);
    setUser(std::move(user));
}

void AccountStore::saveSession()
{
    if (!m_session)
        return;
    const QByteArray json = m_session->toStoredJson();
    if (json.isEmpty())
        return;
    if (KeychainStore::save(QString::fromUtf8(json), KeychainStore::Key::accountSession)) {
        AccountSession::forgetProcessCopy();
        // Stored after all: the next launch is signed in to the account and finds its library that way.
        if (const std::optional<QString> kept = std::exchange(m_keptForUnsavedSession, std::nullopt))
            LibraryContainer::release(*kept);
        return;
    }
    // No key storage took it (no Secret Service on this desktop). An older saved session must not speak for this
    // one, and this one lives in memory for the rest of the run, never in a plain file.
    qCWarning(lcAccountStore) << "the session could not be saved in key storage; it is kept for this run only";
    KeychainStore::remove(KeychainStore::Key::accountSession);
    AccountSession::keepForThisProcess(json);
    // The next launch starts signed out. The account's recordings, one cut off by the end of this run among them,
    // must not vanish with the sign-in: its library stays open to that launch from its own store, as an account's
    // that left this device without its content, until the account signs in again.
    const QString &userID = m_session->user.id;
    if (!LibraryContainer::isKept(userID)) {
        LibraryContainer::keep(userID);
        m_keptForUnsavedSession = userID;
    }
    if (!std::exchange(m_toldUnsavedSession, true)) {
        DialogCenter::shared().present(DialogModel{
            QUuid::createUuid(),
            bilingualText(u"登录信息没能保存"_s, u"Sign-In Not Saved"_s),
            bilingualText(u"你的登录信息没能保存到系统钥匙串里，下次打开 Pelko 时需要重新登录；在此之前你仍保持登录。"
                          u"这个账户的录音会留在这台设备上，重新登录之前也会显示。"_s,
                          u"Your sign-in couldn’t be saved in the system keyring, so you’ll need to sign in again the "
                          u"next time you open Pelko. You stay signed in until then. This account’s recordings stay "
                          u"on this device and are shown before you sign in again."_s),
            {DialogAction{QUuid::createUuid(), bilingualText(u"好"_s, u"OK"_s), DialogAction::Kind::normal, {}}}});
    }
}

void AccountStore::keepLibrarySignedOut(const QString &accountID)
{
    m_keptForUnsavedSession.reset();
    LibraryContainer::keep(accountID);
}

void AccountStore::reloadSessionIfNeeded()
{
    if (m_session)
        return;
    if (auto session = account_store_detail::storedSession())
        applyStoredSession(std::move(*session));
}

QCoro::Task<> AccountStore::refreshUser()
{
    reloadSessionIfNeeded();
    if (!m_session)
        co_return;
    // Several parts of the program ask at once (a sign-in opens the account page while the sync checks the
    // account): one request answers them all.
    if (m_refreshingToken == m_session->sessionToken) {
        co_await qCoro(this, &AccountStore::refreshFinished);
        co_return;
    }
    const QPointer<AccountStore> self(this);
    m_refreshingToken = m_session->sessionToken;
    co_await refreshUserOnce();
    if (!self)
        co_return;
    m_refreshingToken.reset();
    Q_EMIT refreshFinished();
}

QCoro::Task<> AccountStore::refreshUserOnce()
{
    const QPointer<AccountStore> self(this);
    if (!m_session)
        co_return;
    const QString requestToken = m_session->sessionToken;
    const int generation = m_avatarSaveGeneration;

    const AccountResult<AccountAPI::Me> reply = co_await m_api.me(requestToken);
    if (!self)
        co_return;
    if (!reply.value) {
        handleRefreshError(reply.value.error(), requestToken);
        co_return;
    }
    if (!isCurrentToken(requestToken))
        co_return;

    const Date now = Date::now();
    setLastRefreshed(now);
    AccountUser returned = reply.value->user;
    // An animal picked here while the request was out is newer than what the server answered.
    const bool animalSaveMeanwhile = m_savingAvatarAnimal > 0 || m_avatarSaveGeneration != generation;
    if (animalSaveMeanwhile && m_user && m_user->id == returned.id)
        returned.avatarAnimal = m_user->avatarAnimal;

    const Date newExpiry = reply.value->sessionExpiresAt.value_or(
        now.addingTimeInterval(account_store_detail::kAssumedSessionLife));
    const Date oldExpiry = m_session->expiresAt.value_or(Date::distantPast());
    bool sessionChanged = false;
    if (std::abs(newExpiry.timeIntervalSince(oldExpiry)) > account_store_detail::kExpiryTolerance) {
        m_session->expiresAt = newExpiry;
        sessionChanged = true;
    }
    if (m_user != returned) {
        m_session->user = returned;
        setUser(returned);
        saveSession();
    } else if (sessionChanged) {
        saveSession();
    }
    if (!animalSaveMeanwhile)
        reconcileAvatarAnimal();

    evaluateTermsPrompt(returned, TermsUpdatePrompt::shared());
    co_await flushPendingTermsAck();
    if (!self)
        co_return;
    co_await flushPendingMarketingChoice();
    if (!self)
        co_return;
    co_await refreshAvatarPhoto(false);
    if (!self)
        co_return;
    co_await loadProfileReview();
}

void AccountStore::signOut()
{
    // Signed out, the account's library is hidden as it is after a saved session, unless something kept it open for
    // a reason of its own (keepLibrarySignedOut).
    if (const std::optional<QString> kept = std::exchange(m_keptForUnsavedSession, std::nullopt))
        LibraryContainer::release(*kept);
    m_session.reset();
    // The stored session goes before anyone hears of the change: whoever answers it (the live watcher, a viewer
    // closing, the sync engine) reads the stored token, and must find none to send.
    KeychainStore::remove(KeychainStore::Key::accountSession);
    AccountSession::forgetProcessCopy();
    setUser(std::nullopt);
    TermsUpdatePrompt::shared().dismiss();
    ImproveConsent::shared().reset();
    setProfileReview(std::nullopt);
}

QCoro::Task<AccountDone> AccountStore::startEmailSignIn(QString email)
{
    const QString address = normalizedEmail(email);
    if (!isValidEmail(address))
        co_return std::unexpected(AccountError(AccountError::invalidEmail));
    co_return co_await m_api.startEmailSignIn(address);
}

QCoro::Task<AccountDone> AccountStore::verifyEmailCode(QString email, QString code)
{
    const QString digits = codeDigits(code);
    if (digits.toUcs4().size() != kEmailCodeLength)
        co_return std::unexpected(AccountError(AccountError::invalidCode));
    const QPointer<AccountStore> self(this);
    const std::optional<QString> startedWith = sessionToken();
    const AccountResult<AccountSession> reply = co_await m_api.verifyEmailCode(normalizedEmail(email), digits);
    if (!reply.value)
        co_return std::unexpected(reply.value.error());
    if (self && !adoptSignIn(*reply.value, startedWith))
        co_return std::unexpected(AccountError(AccountError::unexpected));
    co_return AccountDone();
}

std::optional<QString> AccountStore::sessionToken() const
{
    return m_session ? std::optional(m_session->sessionToken) : std::nullopt;
}

bool AccountStore::adoptSignIn(const AccountSession &session, const std::optional<QString> &startedWith)
{
    if (sessionToken() == startedWith) {
        adoptSession(session);
        return true;
    }
    if (session.sessionToken != sessionToken()) {
        qCInfo(lcAccountStore) << "a sign-in finished after the session changed; its session is signed out";
        revokeDetached(session.sessionToken);
    }
    return isSignedIn();
}

void AccountStore::adoptSession(const AccountSession &session)
{
    setLastLoginRestored(session.restored.value_or(false));
    m_lastSignInAt = Date::now();
    // A wipe queued for this account would delete what the user signs back in to.
    LocalWipe::cancelPending(session.user.id);
    // Its library is the signed-in account's again, no longer the one a signed-out user works in.
    LibraryContainer::release(session.user.id);
    m_session = session;
    // Stored before anyone hears of the user: what follows a sign-in reads the session from key storage.
    saveSession();
    setUser(session.user);
    reconcileAvatarAnimal();
    if (m_pendingMarketingChoice) {
        const bool choice = *m_pendingMarketingChoice;
        m_pendingMarketingChoice.reset();
        Settings::standard().setBool(pendingMarketingChoiceKey(session.user.id), choice);
        startDetached([this] { return flushPendingMarketingChoice(); });
    }
    evaluateTermsPrompt(session.user, TermsUpdatePrompt::shared());
    QMetaObject::invokeMethod(this, [] { ImproveConsent::shared(); }, Qt::QueuedConnection);
}

bool AccountStore::applyUser(const AccountUser &user, const QString &token)
{
    if (!isCurrentToken(token))
        return false;
    m_session->user = user;
    setUser(user);
    saveSession();
    return true;
}

void AccountStore::setGoogleAvailable(bool available)
{
    if (m_googleAvailable == available)
        return;
    m_googleAvailable = available;
    Q_EMIT googleAvailableChanged();
}

void AccountStore::setUser(std::optional<AccountUser> user)
{
    if (m_user == user)
        return;
    m_user = std::move(user);
    Q_EMIT userChanged();
}

void AccountStore::setProfileReview(std::optional<ProfileReview> review)
{
    if (m_profileReview == review)
        return;
    m_profileReview = std::move(review);
    Q_EMIT profileReviewChanged();
}

void AccountStore::setLastRefreshed(Date when)
{
    if (m_lastRefreshed == when)
        return;
    m_lastRefreshed = when;
    Q_EMIT lastRefreshedChanged();
}

void AccountStore::setLastLoginRestored(bool restored)
{
    if (m_lastLoginRestored == restored)
        return;
    m_lastLoginRestored = restored;
    Q_EMIT lastLoginRestoredChanged();
}

void AccountStore::setMarketingSaving(bool saving)
{
    if (m_marketingSaving == saving)
        return;
    m_marketingSaving = saving;
    Q_EMIT marketingSavingChanged();
}

bool AccountStore::isCurrentToken(const QString &token) const
{
    return m_session && m_session->sessionToken == token;
}

bool AccountStore::isCurrent(const Requester &requester) const
{
    return isCurrentToken(requester.token) && m_user && m_user->id == requester.userID;
}

std::optional<AccountStore::Requester> AccountStore::requester() const
{
    if (!m_session || !m_user)
        return std::nullopt;
    return Requester{m_session->sessionToken, m_user->id};
}

void AccountStore::startDetached(std::function<QCoro::Task<>()> run)
{
    // Queued, so the caller's own steps finish first, as a new main-thread task would.
    QMetaObject::invokeMethod(
        this,
        [run = std::move(run)] {
            // The function goes into the task's frame: a coroutine lambda reads its captures from its closure,
            // which has to live until the task ends.
            runDetached([](std::function<QCoro::Task<>()> held) -> QCoro::Task<> { co_await held(); }(run));
        },
        Qt::QueuedConnection);
}

} // namespace pelko
