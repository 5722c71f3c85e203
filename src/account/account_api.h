#pragma once
// The client of the maker's account API. Every request goes through send(): the identification headers, the
// session token and the JSON body in a fixed order, a 20-second time-out on the process clock, and every answer
// that is not 2xx turned into an AccountError. The endpoint operations choose method, path and body and read the
// reply into the account records. A plain value: copy it freely; requests run on the main thread.
#include "account/deletion/account_deletion_status.h"
#include "account/devices/account_device.h"
#include "account/account_error.h"
#include "account/account_session.h"
#include "account/account_user.h"
#include "account/avatars/avatar_animal.h"
#include "account/profile_review.h"
#include "core/async_result.h"

#include <QByteArray>
#include <QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QUrl>
#include <chrono>
#include <expected>
#include <functional>
#include <optional>
#include <utility>

namespace pelko {

template<typename T>
using AccountResult = AsyncResult<T, AccountError>;
// The outcome of a call whose reply is not read.
using AccountDone = std::expected<void, AccountError>;
// The error of `reply`, or done.
inline AccountDone accountDone(const AccountResult<QByteArray> &reply)
{
    if (!reply.value)
        return std::unexpected(reply.value.error());
    return {};
}

struct AccountRequest {
    QByteArray method; // "GET", "POST", "PUT", "PATCH", "DELETE", used as given
    QString path;      // appended to the base URL's path, e.g. "/v1/me"
    std::optional<QJsonObject> body; // none: no body and no content type
    std::optional<QString> token;    // none: no Authorization header
    // Extra headers; they replace the identification headers of the same name, never Accept, Accept-Language,
    // Authorization or Content-Type.
    QList<std::pair<QByteArray, QByteArray>> headers;
    bool sendTermsVersion = false; // only the requests that create a session
    // What a 404 or 405 answer becomes, before its body is read.
    std::optional<AccountError> notFoundError;
    // For the maker's other services, which read a refusal by its status and error code alone: when set, it
    // decides every answer outside 2xx (no session-replaced or re-verification reading, no notFoundError), given
    // the status and the code of {"error": {"code"}}, or none when the body does not carry one.
    std::function<AccountError(int status, const std::optional<QString> &code)> refusal;
};

class AccountAPI
{
public:
    static constexpr std::chrono::seconds kTimeout{20};

    struct AuthConfig {
        bool google = false; // Google sign-in is offered
    };
    struct RealtimeGrant {
        QString engine;
        QString token;
        QString grantId;
        bool operator==(const RealtimeGrant &) const = default;
    };
    struct Me {
        AccountUser user;
        std::optional<Date> sessionExpiresAt; // none when the reply gave none or an unreadable one
    };
    struct ProfileUpdate {
        AccountUser user;
        std::optional<ProfileReview> review;
    };

    // The maker's API, at the address of apiBaseURL().
    AccountAPI();
    explicit AccountAPI(QString baseURL);
    const QString &baseURL() const { return m_baseURL; }

    // The body of a 2xx answer, unread. Everything else is an AccountError; nothing is retried.
    QCoro::Task<AccountResult<QByteArray>> send(AccountRequest request) const;

    // The endpoints. Tokens are the caller's: nothing here reads key storage.
    QCoro::Task<AccountDone> startEmailSignIn(QString email) const;
    QCoro::Task<AccountResult<AccountSession>> verifyEmailCode(QString email, QString code) const;
    QCoro::Task<AccountResult<AuthConfig>> authConfig() const;
    // `provider` is "apple" or "google"; anything else fails as unexpected before a request is made.
    QCoro::Task<AccountResult<AccountUser>> unlinkProvider(QString provider, QString token) const;
    QCoro::Task<AccountResult<QString>> linkTicket(QString token) const;
    QCoro::Task<AccountResult<AccountSession>> redeemApple(QString code, QString verifier) const;
    QCoro::Task<AccountResult<AccountSession>> redeemGoogle(QString code, QString verifier) const;
    QCoro::Task<AccountDone> redeemGoogleLink(QString code) const;
    QCoro::Task<AccountResult<Me>> me(QString token) const;
    // No animal sends "animal": null, which clears it.
    QCoro::Task<AccountResult<AccountUser>> setAvatarAnimal(std::optional<AvatarAnimal> animal, QString token) const;
    // `fields`: "display_name", "avatar_base64" or "remove_avatar", as the caller builds them.
    QCoro::Task<AccountResult<ProfileUpdate>> updateProfile(QJsonObject fields, QString token) const;
    QCoro::Task<AccountResult<ProfileReview>> profileReview(QString token) const;
    // The photo's bytes; none, not an error, for an answer that would be `unexpected`.
    QCoro::Task<AccountResult<std::optional<QByteArray>>> avatar(QString token) const;
    QCoro::Task<AccountDone> startEmailChange(QString email, QString token) const;
    QCoro::Task<AccountResult<RealtimeGrant>> realtimeToken(QString engine, QString token) const;
    QCoro::Task<AccountResult<std::optional<AccountUser::TermsRecord>>> acceptTerms(QString termsVersion,
                                                                                   QString token) const;
    // "declined": true goes out only with `declined` and not `optedIn`. An unreadable reply gives none.
    QCoro::Task<AccountResult<std::optional<AccountUser::MarketingRecord>>>
    setMarketingPreference(bool optedIn, bool declined, QString token) const;
    // Without a code the DELETE carries no body at all.
    QCoro::Task<AccountDone> deleteAccount(std::optional<QString> code, QString token) const;
    QCoro::Task<AccountDone> startDeletion(QString token) const;
    QCoro::Task<AccountResult<QList<AccountDevice>>> devices(QString token) const;
    // The id has to be ASCII letters, digits, "-" and "_" (else unexpected, nothing sent); a server without the
    // route counts as done.
    QCoro::Task<AccountDone> signOutDevice(QString id, QString token) const;
    // None for a JSON null and for a server without the route.
    QCoro::Task<AccountResult<std::optional<AccountDeletionStatus>>> deletionStatus(QString token) const;

    // The requests the account store builds itself.
    QCoro::Task<AccountResult<AccountSession>> signInWithApple(QString identityToken, QString nonce,
                                                               std::optional<QString> authorizationCode,
                                                               std::optional<QString> fullName) const;
    QCoro::Task<AccountResult<AccountUser>> linkApple(QString identityToken, QString nonce,
                                                      std::optional<QString> authorizationCode, QString token) const;
    QCoro::Task<AccountResult<AccountUser>> confirmEmailChange(QString email, QString code, QString token) const;
    QCoro::Task<AccountDone> sendFeedback(QJsonObject feedback, QString token) const;
    QCoro::Task<AccountDone> signOutOtherDevices(QString token) const;
    QCoro::Task<AccountDone> logout(QString token) const;

    // The start addresses of the browser sign-ins; serverUnavailable when the base URL is refused.
    std::expected<QUrl, AccountError> appleWebStartURL(quint16 port, const QString &state,
                                                       const QString &codeChallenge) const;
    std::expected<QUrl, AccountError> googleStartURL(const std::optional<QString> &ticket,
                                                     const std::optional<QString> &codeChallenge) const;

    // Device ids that may stand in a path: non-empty ASCII letters, digits, "-" and "_".
    static bool isValidDeviceID(const QString &id);

private:
    // A sign-in call: the session of its reply. A session the server made whose record cannot be read is of no use
    // to anyone; its token, when the reply has one, is signed out again rather than left open on the server.
    QCoro::Task<AccountResult<AccountSession>> sendSignIn(AccountRequest request) const;
    // The checked base URL with `path` appended to its path; nothing when the policy refuses the base.
    std::optional<QUrl> addressOf(const QString &path) const;

    QString m_baseURL;
};

} // namespace pelko
