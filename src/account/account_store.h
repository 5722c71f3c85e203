#pragma once
// The signed-in account of this device: the current session and user, the account client and the small state the
// account screens observe. Made once by the scene with the address of the maker's API, it starts from the session
// saved in key storage. Main thread only.
//
// Every operation that waits for the server re-reads the session afterwards and changes nothing unless the
// session it started with (its token, and where it matters the user id) is still the current one: a late reply
// never lands on a newer session or on a signed-out store.
#include "account/account_api.h"
#include "account/account_session.h"
#include "account/account_user.h"
#include "account/avatars/avatar_animal.h"
#include "account/browser_apple_auth.h"
#include "account/google_web_auth.h"
#include "account/local_wipe.h"
#include "account/profile_review.h"
#include "core/date.h"
#include "core/maker_contact.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QUuid>
#include <chrono>
#include <expected>
#include <functional>
#include <memory>
#include <optional>

namespace pelko {

class ProcessingCoordinator;
class ScheduledCall;
class TermsUpdatePrompt;

class AccountStore : public QObject
{
    Q_OBJECT
public:
    // What a session ending asks of the live relay and of a running recording. Both of those read the stored
    // session on their own and already depend on the account, so the shell hands these in. Unset, they do nothing.
    struct EndingServices {
        std::function<void()> clearRelayToken;
        // A recording is starting, recording or paused on this device.
        std::function<bool()> isRecording;
        // Moves a running recording to on-device recognition with the notice (none: the recorder's own text);
        // nothing without one.
        std::function<void(const std::optional<QString> &notice)> turnOffCloudTranscription;
        // What is still on its way to the server with the session (the end of a live session, a recording's audio,
        // a summary being made), each in the user's words; empty when nothing is.
        std::function<QStringList()> workBeingSent;
    };
    // The longest the user's sign-out waits for what is being sent.
    static constexpr double kSendWaitLimitSeconds = 300.0;

    // What a deleted account leaves behind beside the account: the review store's practice files and this device's
    // copy of its content. The review store sits beside the account, so the shell hands its side in; unset
    // members clean nothing.
    struct DeletionServices {
        struct ReviewSide {
            std::optional<QString> userID; // the account the review store is loaded for
            QList<QUuid> setIDs;           // its sets, in the store's order
        };
        std::function<ReviewSide()> reviewStore;
        // Removes one set's practice file of the earlier layout, named after the set's UUID text.
        std::function<void(const QString &setID)> removeSetPractice;
        // Removes the account's own practice files.
        std::function<void(const QString &userID)> removeAccountPractice;
        // The recordings of the user whose deletion is still pending in the bin bookkeeping.
        std::function<QSet<QUuid>(const QString &userID)> pendingDeletes;
        // Unset: the notice runner.
        std::shared_ptr<LocalWipe::Runner> wipe;
    };
    // How long after the sign-out the wipe of a deleted account starts.
    static constexpr std::chrono::milliseconds kWipeDelay{1500};

    // The maker's support address in the account-disabled message. The appeal page is "/appeal" on the API's
    // host, over HTTPS.
    static inline const QString kSupportEmail = supportEmailAddress();

    explicit AccountStore(QUrl baseURL, QObject *parent = nullptr);
    ~AccountStore() override;

    const QUrl &baseURL() const { return m_baseURL; }
    const AccountAPI &api() const { return m_api; }
    void setEndingServices(EndingServices services) { m_ending = std::move(services); }
    void setDeletionServices(DeletionServices services);

    const std::optional<AccountUser> &user() const { return m_user; }
    const std::optional<AccountSession> &session() const { return m_session; }
    bool isSignedIn() const { return m_user.has_value(); }
    bool googleAvailable() const { return m_googleAvailable; }
    void setGoogleAvailable(bool available);
    const std::optional<ProfileReview> &profileReview() const { return m_profileReview; }
    int savingAvatarAnimal() const { return m_savingAvatarAnimal; }
    int avatarSaveGeneration() const { return m_avatarSaveGeneration; }
    const std::optional<Date> &lastRefreshed() const { return m_lastRefreshed; }
    bool lastLoginRestored() const { return m_lastLoginRestored; }
    const std::optional<Date> &lastSignInAt() const { return m_lastSignInAt; }
    // A marketing choice made on the sign-in view before anyone is signed in; the next sign-in sends it.
    const std::optional<bool> &pendingMarketingChoice() const { return m_pendingMarketingChoice; }
    void setPendingMarketingChoice(std::optional<bool> choice) { m_pendingMarketingChoice = choice; }
    bool marketingSaving() const { return m_marketingSaving; }

    // The session in key storage. Where none can be saved (no Secret Service), it is kept for this process only: the
    // user is told once a run that the next launch asks for a sign-in again, and the account's library stays open to
    // that signed-out launch.
    void saveSession();
    // The account's library stays open signed out for a reason of its own (a deletion, a recording at a session's
    // end), whatever becomes of the session.
    void keepLibrarySignedOut(const QString &accountID);
    // With no session in memory, the saved one becomes current; any failure leaves the store as it was.
    void reloadSessionIfNeeded();
    // Fetches the user and brings the store up to date; never fails. Errors that end the session end it here. A call
    // while a refresh of the same session runs waits for that one instead of asking again.
    QCoro::Task<> refreshUser();
    // Ends the local session at once; tells the server nothing.
    void signOut();
    QCoro::Task<AccountDone> startEmailSignIn(QString email);
    QCoro::Task<AccountDone> verifyEmailCode(QString email, QString code);

    // Apple and Google. The native Apple operations take a credential from a platform that has one; the browser
    // sign-ins fail with the flow's own Cancelled besides the AccountErrors.
    QCoro::Task<AccountDone> signInWithApple(QString identityToken, std::optional<QString> authorizationCode,
                                             QString rawNonce, std::optional<QString> fullName);
    QCoro::Task<AccountDone> linkApple(QString identityToken, std::optional<QString> authorizationCode,
                                       QString rawNonce);
    QCoro::Task<std::expected<void, BrowserAppleAuth::Failure>> signInWithAppleInBrowser();
    // Updates googleAvailable; a failure leaves it as it was.
    QCoro::Task<AccountDone> loadAuthConfig();
    QCoro::Task<std::expected<void, GoogleWebAuth::Failure>> signInWithGoogle();
    QCoro::Task<std::expected<void, GoogleWebAuth::Failure>> linkGoogle();

    // A new sign-in of any kind: the session becomes current in one step, then the follow-up work starts.
    void adoptSession(const AccountSession &session);
    // The current session's token.
    std::optional<QString> sessionToken() const;
    // Stores a user returned by a request made with `token`, only while that is the current session's token.
    bool applyUser(const AccountUser &user, const QString &token);

    // The session endings. A token that is not the current session's belongs to an earlier session and changes
    // nothing; no token means "the current one".
    void handleSessionReplaced(const std::optional<QString> &token);
    void handleUnauthorized(const QString &token);
    // The user's own sign-out: local at once, then the token is revoked in a request nobody waits for.
    void signOutAndRevoke();
    // What is being sent with the session now (EndingServices::workBeingSent).
    QStringList workBeingSent() const;
    // The user's own sign-out once what is being sent has gone, so that none of it is refused for want of the
    // session and left for the next sign-in: at once when nothing is on its way; otherwise when the last of it has
    // gone (looked at every second), at most kSendWaitLimitSeconds later. `signedOut` runs after that sign-out. A
    // session that ends or changes meanwhile ends the wait without it.
    void signOutAndRevokeWhenSent(std::function<void()> signedOut);
    bool waitsToSignOut() const { return bool(m_sendWait); }

    // The profile operations. Those that return AccountDone fail with unauthorized when signed out.
    QCoro::Task<AccountDone> updateDisplayName(QString name);
    QCoro::Task<AccountDone> updateProfile(QJsonObject fields);
    QCoro::Task<AccountDone> saveAvatarAnimal(std::optional<AvatarAnimal> animal);
    void reconcileAvatarAnimal();
    QCoro::Task<> refreshAvatarPhoto(bool force);
    QCoro::Task<> loadProfileReview();
    QCoro::Task<AccountDone> startEmailChange(QString email);
    QCoro::Task<AccountDone> verifyEmailChange(QString email, QString code);
    QCoro::Task<AccountDone> unlinkProvider(QString provider);
    QCoro::Task<AccountDone> sendFeedback(QJsonObject body);

    // New terms and the marketing choice.
    void evaluateTermsPrompt(const AccountUser &user, TermsUpdatePrompt &prompt) const;
    void acknowledgeTermsUpdate(std::optional<bool> marketingChoice);
    QCoro::Task<> flushPendingTermsAck();
    QCoro::Task<> flushPendingMarketingChoice();
    QCoro::Task<AccountDone> setMarketingOptIn(bool optedIn);

    // Devices and deletion. Signed out, the first five fail with unauthorized and send nothing. A refused or
    // replaced session ends here as it would on a refresh, and the call still fails with that error.
    QCoro::Task<AccountResult<QList<AccountDevice>>> fetchDevices();
    QCoro::Task<AccountDone> signOutDevice(QString deviceID);
    QCoro::Task<AccountDone> signOutOtherDevices();
    // None when the server has no status.
    QCoro::Task<AccountResult<std::optional<AccountDeletionStatus>>> fetchDeletionStatus();
    QCoro::Task<AccountDone> startDeletionCode();
    // Deletes the account on the server, then cleans up after it and signs out. With a coordinator this device's
    // copy of the account's content goes too (the coordinator is only handed on to the wipe). Signed out it does
    // nothing; any failure but unauthorized leaves everything as it was.
    QCoro::Task<AccountDone> deleteAccount(std::optional<QString> code, ProcessingCoordinator *coordinator);

Q_SIGNALS:
    void userChanged();
    void googleAvailableChanged();
    void profileReviewChanged();
    void lastRefreshedChanged();
    void lastLoginRestoredChanged();
    void marketingSavingChanged();
    // A refresh ended, however it ended.
    void refreshFinished();

private:
    struct Requester {
        QString token;
        QString userID;
    };

    void applyStoredSession(AccountSession session);
    // The session a sign-in call brought, adopted while the store still holds the session the call began with (its
    // token; none when it began signed out). Otherwise another sign-in finished first, or the user signed out: the
    // late session is signed out on the server again, so that no session is left open that nobody uses. Returns
    // whether the store is signed in.
    bool adoptSignIn(const AccountSession &session, const std::optional<QString> &startedWith);
    // Signs `token` out on the server in a request nobody waits for; the local state is left as it is.
    void revokeDetached(const QString &token);

    // One refresh of the user and what follows it (the pending choices, the photo, the profile review).
    QCoro::Task<> refreshUserOnce();
    void setUser(std::optional<AccountUser> user);
    void setProfileReview(std::optional<ProfileReview> review);
    void setLastRefreshed(Date when);
    void setLastLoginRestored(bool restored);
    void setMarketingSaving(bool saving);
    bool isCurrentToken(const QString &token) const;
    // The session and user still are the ones a request started with.
    bool isCurrent(const Requester &requester) const;
    std::optional<Requester> requester() const;
    // Runs `run` on the main thread without anyone waiting; the store must still exist when each step resumes.
    void startDetached(std::function<QCoro::Task<>()> run);

    // The ending dialogs.
    void endSession(const QString &title, const QString &message, const std::optional<QString> &notice);
    void accountDisabled(const QString &requestToken);
    void handleRefreshError(const AccountError &error, const QString &requestToken);
    // A device or deletion call made with the current session's token (unauthorized without one, nothing sent),
    // after the session ending that its error calls for.
    template<typename Reply>
    QCoro::Task<Reply> accountChecked(std::function<QCoro::Task<Reply>(const AccountAPI &api, QString token)> call);
    void cleanUpAfterDeletion(ProcessingCoordinator *coordinator);

    QUrl m_baseURL;
    AccountAPI m_api;
    EndingServices m_ending;
    DeletionServices m_deletion;
    std::unique_ptr<ScheduledCall> m_wipeCall;
    // The user's sign-out waiting for what is being sent.
    std::unique_ptr<ScheduledCall> m_sendWait;
    void checkSendWait(QString token, Date giveUpAt, std::function<void()> signedOut);
    std::optional<AccountSession> m_session;
    // The account whose library is kept open signed out only because its session could not be saved; a sign-out
    // of this run gives the library back to the account alone.
    std::optional<QString> m_keptForUnsavedSession;
    // This run has told the user that its session could not be saved.
    bool m_toldUnsavedSession = false;
    std::optional<AccountUser> m_user;
    bool m_googleAvailable = false;
    std::optional<ProfileReview> m_profileReview;
    int m_savingAvatarAnimal = 0;
    int m_avatarSaveGeneration = 0;
    std::optional<Date> m_lastRefreshed;
    bool m_lastLoginRestored = false;
    std::optional<Date> m_lastSignInAt;
    std::optional<bool> m_pendingMarketingChoice;
    bool m_marketingSaving = false;
    // The session token of the refresh that runs now.
    std::optional<QString> m_refreshingToken;
    // The users whose pending marketing choice is on its way to the server, and the tokens whose profile review
    // is being fetched: each is sent once, not again beside itself.
    QSet<QString> m_marketingFlushing;
    QSet<QString> m_profileReviewLoading;
};

} // namespace pelko
