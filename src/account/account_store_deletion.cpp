// The account's devices and its deletion. The device and status calls end a refused or replaced session as a
// refresh would and then fail; a deletion the server accepted cleans up after the account in a fixed order: the
// review store's practice files when the store is the deleted account's, the wipe plan while the user is still
// known, the sign-out, and only then the wipe, so it never runs under a signed-in store.
#include "account/account_store.h"

#include "core/clock.h"
#include "library/library_container.h"

#include <QPointer>
#include <QUuid>

namespace pelko {

namespace account_store_deletion_detail {

const AccountError *errorOf(const AccountDone &done)
{
    return done ? nullptr : &done.error();
}

template<typename T>
const AccountError *errorOf(const AccountResult<T> &reply)
{
    return reply.value ? nullptr : &reply.value.error();
}

} // namespace account_store_deletion_detail

void AccountStore::setDeletionServices(DeletionServices services)
{
    if (!services.wipe)
        services.wipe = std::make_shared<LocalWipe::NoticeRunner>();
    m_deletion = std::move(services);
}

template<typename Reply>
QCoro::Task<Reply> AccountStore::accountChecked(
    std::function<QCoro::Task<Reply>(const AccountAPI &api, QString token)> call)
{
    if (!m_session)
        co_return Reply{std::unexpected(AccountError(AccountError::unauthorized))};
    const QString token = m_session->sessionToken;
    const QPointer<AccountStore> self(this);
    QCoro::Task<Reply> request = call(m_api, token);
    Reply reply = co_await request;
    const AccountError *error = account_store_deletion_detail::errorOf(reply);
    if (!self || !error)
        co_return reply;
    if (error->kind() == AccountError::unauthorized)
        handleUnauthorized(token);
    else if (error->kind() == AccountError::sessionReplaced)
        handleSessionReplaced(token);
    co_return reply;
}

QCoro::Task<AccountResult<QList<AccountDevice>>> AccountStore::fetchDevices()
{
    QCoro::Task<AccountResult<QList<AccountDevice>>> call =
        accountChecked<AccountResult<QList<AccountDevice>>>(&AccountAPI::devices);
    co_return co_await call;
}

QCoro::Task<AccountDone> AccountStore::signOutDevice(QString deviceID)
{
    QCoro::Task<AccountDone> call = accountChecked<AccountDone>(
        [deviceID](const AccountAPI &api, QString token) { return api.signOutDevice(deviceID, token); });
    co_return co_await call;
}

QCoro::Task<AccountDone> AccountStore::signOutOtherDevices()
{
    QCoro::Task<AccountDone> call = accountChecked<AccountDone>(&AccountAPI::signOutOtherDevices);
    co_return co_await call;
}

QCoro::Task<AccountResult<std::optional<AccountDeletionStatus>>> AccountStore::fetchDeletionStatus()
{
    QCoro::Task<AccountResult<std::optional<AccountDeletionStatus>>> call =
        accountChecked<AccountResult<std::optional<AccountDeletionStatus>>>(&AccountAPI::deletionStatus);
    co_return co_await call;
}

QCoro::Task<AccountDone> AccountStore::startDeletionCode()
{
    QCoro::Task<AccountDone> call = accountChecked<AccountDone>(&AccountAPI::startDeletion);
    co_return co_await call;
}

QCoro::Task<AccountDone> AccountStore::deleteAccount(std::optional<QString> code, ProcessingCoordinator *coordinator)
{
    if (!m_session)
        co_return AccountDone();
    const QString token = m_session->sessionToken;
    const QPointer<AccountStore> self(this);
    const AccountDone done = co_await m_api.deleteAccount(code, token);
    if (!self)
        co_return done;
    if (!done) {
        // The account is gone or the sign-in is: either way this session is over, and no dialog says so.
        if (done.error().kind() == AccountError::unauthorized)
            signOut();
        co_return done;
    }
    cleanUpAfterDeletion(coordinator);
    co_return AccountDone();
}

void AccountStore::cleanUpAfterDeletion(ProcessingCoordinator *coordinator)
{
    const std::optional<QString> userID = m_user ? std::optional(m_user->id) : std::nullopt;
    if (m_deletion.reviewStore) {
        const DeletionServices::ReviewSide review = m_deletion.reviewStore();
        if (review.userID == userID) {
            // File names come from the sets' UUIDs only, so nothing outside the practice folder can be named.
            if (m_deletion.removeSetPractice) {
                for (const QUuid &setID : review.setIDs)
                    m_deletion.removeSetPractice(setID.toString(QUuid::WithoutBraces).toUpper());
            }
            if (userID && m_deletion.removeAccountPractice)
                m_deletion.removeAccountPractice(*userID);
        }
    }
    if (!coordinator) {
        // The deletion told the user that the recordings on this device are kept: signed out, they stay open here
        // without the sign-in that would call the deletion off.
        if (userID)
            keepLibrarySignedOut(*userID);
        signOut();
        return;
    }
    std::optional<LocalWipe::Plan> plan;
    if (userID) {
        LocalWipe::PlanSources sources;
        if (m_deletion.pendingDeletes)
            sources.pendingDeletes = m_deletion.pendingDeletes(*userID);
        if (m_deletion.reviewStore) {
            const DeletionServices::ReviewSide review = m_deletion.reviewStore();
            sources.reviewUserID = review.userID;
            sources.reviewSetIDs = review.setIDs;
        }
        plan = LocalWipe::makePlan(*userID, sources);
    }
    signOut();
    if (!plan) {
        m_deletion.wipe->reportLibraryUnreadable();
        return;
    }
    LocalWipe::addPending(*plan);
    const std::shared_ptr<LocalWipe::Runner> runner = m_deletion.wipe;
    m_wipeCall = Clock::shared().callAfter(kWipeDelay, this, [this, runner, plan = *plan, coordinator] {
        runner->run(plan, *this, coordinator);
    });
}

} // namespace pelko
