#pragma once
// One account deletion from the user's request to the deletion itself: asks the server which proof it wants, then
// lets the caller go on to its confirmations, collects an e-mailed code, or asks for a fresh sign-in; a deletion the
// server refused for missing or wrong proof comes back here and turns into the matching step. The views present the
// code step while showCode is set and the sign-in notice while showSignInAgain is set, and write those flags back
// when the user closes them. Main thread only.
#include "account/account_error.h"
#include "account/deletion/account_deletion_status.h"
#include "core/cancel_token.h"
#include "core/clock.h"
#include "core/date.h"

#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>

namespace pelko {

class AccountStore;

class AccountDeletionFlow : public QObject
{
    Q_OBJECT
public:
    using Action = std::function<void()>;

    // A sign-in counts as recent for this long (the texts speak of ten minutes, which leaves a margin).
    static constexpr double kRecentSignInSeconds = 540;
    // The least spacing of two code requests for one user.
    static constexpr int kResendSeconds = 60;
    // Between the code step closing and the sign-in notice after an answer that the account has no address.
    static constexpr Milliseconds kNoEmailPause{450};
    static constexpr int kCodeLength = 6;

    explicit AccountDeletionFlow(QObject *parent = nullptr);
    ~AccountDeletionFlow() override;

    bool checking() const { return m_checking; }
    const std::optional<QString> &error() const { return m_error; }
    bool showCode() const { return m_showCode; }
    void setShowCode(bool shown);
    bool showSignInAgain() const { return m_showSignInAgain; }
    void setShowSignInAgain(bool shown);
    bool sending() const { return m_sending; }
    bool codeSent() const { return m_codeSent; }
    const std::optional<Date> &lastSent() const { return m_lastSent; }
    const std::optional<QString> &codeError() const { return m_codeError; }
    const std::optional<QString> &maskedEmail() const { return m_maskedEmail; }
    // Not observed: read by whoever runs after the step.
    const std::optional<QString> &code() const { return m_code; }
    bool hasProceed() const { return bool(m_proceed); }
    bool hasAfterCode() const { return bool(m_afterCode); }
    // Takes the waiting continuation out, leaving none behind; empty when none waits.
    Action takeAfterCode();

    // When a deletion code was last requested, per user id, for this whole process and every flow in it.
    static QHash<QString, Date> &lastCodeSentByUser();
    // Whole seconds before another code may be requested: what remains of the spacing after `lastSent`, rounded up;
    // 0 without one, once the spacing has passed, or when `lastSent` lies ahead of `now`.
    static int resendWait(const std::optional<Date> &lastSent, Date now);

    // Starts the status check; ignored while one runs (the first `proceed` stays).
    void start(AccountStore &account, Action proceed);
    // Six ASCII digits close the code step with that code; anything else, or a hidden step, changes nothing.
    void submitCode(const QString &text);
    // Requests a code unless one is in flight, the spacing lasts, or nobody is signed in.
    void sendCode(AccountStore *account);
    // Takes over a refused deletion whose cause is missing or wrong proof; false leaves the error to the caller.
    bool handleDeleteError(const AccountError &error, AccountStore *account, Action afterCode);

    void applyNext(AccountDeletionRules::Next next, AccountDeletionStatus::Verify verify, AccountStore *account);
    void beginCode(AccountStore *account, const std::optional<AccountError> &error, Action afterCode);

Q_SIGNALS:
    void checkingChanged();
    void errorChanged();
    void showCodeChanged();
    void showSignInAgainChanged();
    void sendingChanged();
    void codeSentChanged();
    void lastSentChanged();
    void codeErrorChanged();
    void maskedEmailChanged();

private:
    static QCoro::Task<> runCheck(QPointer<AccountDeletionFlow> self, QPointer<AccountStore> account);
    static QCoro::Task<> requestCode(QPointer<AccountDeletionFlow> self, QPointer<AccountStore> account,
                                     QString userID, CancelToken cancel);
    void finishCodeRequest(const AccountError *failure, const QString &userID);
    void runProceed();
    void setChecking(bool checking);
    void setError(const std::optional<QString> &error);
    void setSending(bool sending);
    void setCodeSent(bool sent);
    void setLastSent(const std::optional<Date> &sent);
    void setCodeError(const std::optional<QString> &error);
    void setMaskedEmail(const std::optional<QString> &email);

    bool m_checking = false;
    std::optional<QString> m_error;
    Action m_proceed;
    bool m_showCode = false;
    bool m_showSignInAgain = false;
    bool m_sending = false;
    bool m_codeSent = false;
    std::optional<Date> m_lastSent;
    std::optional<QString> m_codeError;
    std::optional<QString> m_maskedEmail;
    std::optional<QString> m_code;
    Action m_afterCode;
    // Cancels the waits of the flow's own tasks when it goes.
    CancelToken m_lifetime;
};

} // namespace pelko
