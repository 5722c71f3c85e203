// The profile operations of the account store: name and profile fields, the animal avatar, the cached photo, the
// review of a changed name or photo, the e-mail change, unlinking a sign-in method and feedback. Each notes the
// session token before its request and, after it, writes only while that token is still the current one.
#include "account/account_store.h"

#include "account/account_input.h"
#include "account/avatars/animal_avatar_store.h"
#include "account/avatars/avatar_store.h"

#include <QLoggingCategory>
#include <QPointer>

using namespace Qt::StringLiterals;

// This only declares the category. One source file of the program has to define it, or the
// qCInfo() below does not link.
Q_DECLARE_LOGGING_CATEGORY(lcAccountStore)

namespace pelko {

namespace account_store_profile_detail {

AccountDone unauthorized()
{
    return std::unexpected(AccountError(AccountError::unauthorized));
}

// Call this only once reply.value is known to hold an error, because error() on an expected that
// holds a value is undefined. The payload type is dropped, so a failed reply of whatever type
// becomes an AccountDone.
template<typename T>
AccountDone failure(const AccountResult<T> &reply)
{
    return std::unexpected(reply.value.error());
}

} // namespace account_store_profile_detail

QCoro::Task<AccountDone> AccountStore::updateDisplayName(QString name)
{
    QJsonObject fields;
    // Only the ends are trimmed: "  Mia Li " is sent as "Mia Li". A name of nothing but spaces
    // goes out as an empty string, since nothing here refuses it.
    fields.insert(QStringLiteral("display_name"), name.trimmed());
    co_return co_await updateProfile(std::move(fields));
}

QCoro::Task<AccountDone> AccountStore::updateProfile(QJsonObject fields)
{
    if (!m_session)
        co_return account_store_profile_detail::unauthorized();
    // The token is copied because m_session may be replaced or cleared while the request is
    // awaited, and applyUser() needs the token that asked.
    const QString token = m_session->sessionToken;
    const QPointer<AccountStore> self(this);
    const AccountResult<AccountAPI::ProfileUpdate> reply = co_await m_api.updateProfile(fields, token);
    if (!reply.value)
        co_return account_store_profile_detail::failure(reply);
    // The result is still a success when the store is gone or applyUser() refuses the user: the
    // server took the change, and only the local writes are skipped. The self test comes first
    // because applyUser() must not run on a destroyed store.
    if (!self || !applyUser(reply.value->user, token))
        co_return AccountDone();
    setProfileReview(reply.value->review);
    // Forced, because an unforced refresh stops as soon as some photo is cached. Nothing after
    // this await touches a member, so self needs no second test, and a photo that fails to load
    // does not turn the saved profile into an error.
    co_await refreshAvatarPhoto(true);
    co_return AccountDone();
}

QCoro::Task<AccountDone> AccountStore::saveAvatarAnimal(std::optional<AvatarAnimal> animal)
{
    if (!m_session)
        co_return account_store_profile_detail::unauthorized();
    const QString token = m_session->sessionToken;
    // A count rather than a flag, so that overlapping saves each take back only their own step.
    // The generation moves at both ends of a save, for example from 4 to 5 here and to 6 at the
    // end, so a value noted before or during the save no longer matches afterwards.
    ++m_savingAvatarAnimal;
    ++m_avatarSaveGeneration;
    const QPointer<AccountStore> self(this);
    const AccountResult<AccountUser> reply = co_await m_api.setAvatarAnimal(animal, token);
    if (!self)
        co_return reply.value ? AccountDone() : account_store_profile_detail::failure(reply);
    // The animal is stored from the server's reply, not from the argument, and only if applyUser()
    // accepted the user. Both counters below are then settled on success and failure alike.
    if (reply.value && applyUser(*reply.value, token))
        AnimalAvatarStore::shared().storeSynced(reply.value->avatarAnimal, reply.value->id);
    --m_savingAvatarAnimal;
    ++m_avatarSaveGeneration;
    co_return reply.value ? AccountDone() : account_store_profile_detail::failure(reply);
}

// Brings the local animal and the server's into line. An animal on the server wins and overwrites
// the local one; without one, a pending local choice is uploaded; with neither, the empty choice
// is recorded as synced.
void AccountStore::reconcileAvatarAnimal()
{
    if (!m_user)
        return;
    if (m_user->avatarAnimal) {
        AnimalAvatarStore::shared().storeSynced(m_user->avatarAnimal, m_user->id);
        return;
    }
    const std::optional<AvatarAnimal> local = AnimalAvatarStore::shared().pendingLocal(m_user->id);
    if (!local) {
        AnimalAvatarStore::shared().storeSynced(std::nullopt, m_user->id);
        return;
    }
    // The choice stays unsynced when this fails, and the next refresh or sign-in tries again.
    startDetached([this, animal = *local]() -> QCoro::Task<> { (void)co_await saveAvatarAnimal(animal); });
}

QCoro::Task<> AccountStore::refreshAvatarPhoto(bool force)
{
    const std::optional<Requester> asked = requester();
    if (!asked)
        co_return;
    AvatarStore &photos = AvatarStore::shared();
    // Reading m_user here relies on requester() having given a value. A user without a photo
    // address needs no request: a cached photo is removed, and the image() test avoids a version
    // change when there is nothing to remove.
    if (!m_user->avatarURL) {
        if (photos.image(asked->userID))
            photos.removeAvatar(asked->userID);
        co_return;
    }
    if (!force && photos.image(asked->userID))
        co_return;
    const QPointer<AccountStore> self(this);
    const AccountResult<std::optional<QByteArray>> reply = co_await m_api.avatar(asked->token);
    // A failed request leaves the cached photo alone, and a reply for an account that is no longer
    // current is dropped.
    if (!self || !reply.value || !isCurrent(*asked))
        co_return;
    // A successful reply without bytes means that the server has no photo, which is different from
    // the failure handled above, so the cached one goes.
    if (!*reply.value) {
        photos.removeAvatar(asked->userID);
        co_return;
    }
    if (const auto stored = photos.save(**reply.value, asked->userID); !stored)
        qCInfo(lcAccountStore) << "the account photo was not stored:"
                               << (stored.error() == AvatarStore::Error::corruptInput ? "no image" : "write failed");
}

QCoro::Task<> AccountStore::loadProfileReview()
{
    if (!m_session)
        co_return;
    const QString token = m_session->sessionToken;
    // One load at a time for each token. A load for another session may still run beside it, as
    // the set holds tokens and not a single flag.
    if (m_profileReviewLoading.contains(token))
        co_return;
    m_profileReviewLoading.insert(token);
    const QPointer<AccountStore> self(this);
    const AccountResult<ProfileReview> reply = co_await m_api.profileReview(token);
    // Removed before the reply is judged, so that a failed load or a changed session does not
    // block later loads for this token.
    if (self)
        m_profileReviewLoading.remove(token);
    if (!self || !reply.value || !isCurrentToken(token))
        co_return;
    // Read before setProfileReview() replaces the old status. Only the step from "pending" to
    // "approved" fetches the user and photo again; a first load that already says "approved" does
    // not.
    const bool wasPending = m_profileReview && m_profileReview->status == u"pending"_s;
    setProfileReview(*reply.value);
    if (!wasPending || reply.value->status != u"approved"_s)
        co_return;
    // Not refreshUser(): this load may be the last step of the refresh running now, which would wait on itself.
    co_await refreshUserOnce();
    if (!self)
        co_return;
    co_await refreshAvatarPhoto(true);
}

QCoro::Task<AccountDone> AccountStore::startEmailChange(QString email)
{
    if (!m_session)
        co_return account_store_profile_detail::unauthorized();
    const QString address = normalizedEmail(email);
    if (!isValidEmail(address))
        co_return std::unexpected(AccountError(AccountError::invalidEmail));
    // Nothing is written once the reply is in, so neither a QPointer nor a kept token is needed
    // here.
    co_return co_await m_api.startEmailChange(address, m_session->sessionToken);
}

QCoro::Task<AccountDone> AccountStore::verifyEmailChange(QString email, QString code)
{
    if (!m_session)
        co_return account_store_profile_detail::unauthorized();
    const QString digits = codeDigits(code);
    // Counted in code points rather than UTF-16 units, so a character outside the basic plane
    // counts once. A code of the wrong length is refused without a request.
    if (digits.toUcs4().size() != kEmailCodeLength)
        co_return std::unexpected(AccountError(AccountError::invalidCode));
    const QString token = m_session->sessionToken;
    const QPointer<AccountStore> self(this);
    const AccountResult<AccountUser> reply = co_await m_api.confirmEmailChange(normalizedEmail(email), digits, token);
    if (!reply.value)
        co_return account_store_profile_detail::failure(reply);
    // The server has already changed the address, so the answer is a success even if the store is
    // gone or the session is another one by now.
    if (self)
        applyUser(*reply.value, token);
    co_return AccountDone();
}

QCoro::Task<AccountDone> AccountStore::unlinkProvider(QString provider)
{
    if (!m_session)
        co_return account_store_profile_detail::unauthorized();
    const QString token = m_session->sessionToken;
    const QPointer<AccountStore> self(this);
    const AccountResult<AccountUser> reply = co_await m_api.unlinkProvider(provider, token);
    if (!reply.value)
        co_return account_store_profile_detail::failure(reply);
    // The reply carries the whole user after the unlinking, so the local copy is replaced by it
    // instead of being edited here.
    if (self)
        applyUser(*reply.value, token);
    co_return AccountDone();
}

QCoro::Task<AccountDone> AccountStore::sendFeedback(QJsonObject body)
{
    if (!m_session)
        co_return account_store_profile_detail::unauthorized();
    co_return co_await m_api.sendFeedback(body, m_session->sessionToken);
}

} // namespace pelko
