/*
 * Decides which proof of identity an account deletion needs and leads the user through it before
 * the deletion goes ahead. start() fetches the deletion status, and applyNext() then runs the
 * stored action, opens the emailed-code step or asks for a new sign-in. When the deletion itself
 * is refused, handleDeleteError() leads back into the same steps. The requests run as detached
 * tasks that hold the flow and the account weakly and look at the flow again after each wait. The
 * setters announce changes to observers.
 */
#include "account/deletion/account_deletion_flow.h"

#include "account/account_store.h"
#include "core/detached_task.h"

#include <cmath>

namespace pelko {

namespace account_deletion_flow_detail {

// Sets `member` and announces it only when the value changes.
template<typename T>
void assign(AccountDeletionFlow *flow, T &member, const T &value, void (AccountDeletionFlow::*changed)())
{
    // Equal values send no signal; otherwise the member is written first, so a slot reading it
    // sees the new value.
    if (member == value)
        return;
    member = value;
    Q_EMIT(flow->*changed)();
}

bool isCode(const QString &text)
{
    if (text.size() != AccountDeletionFlow::kCodeLength)
        return false;
    // Only ASCII digits pass; QChar::isDigit() would also let digits of other scripts through.
    for (const QChar c : text) {
        if (c < u'0' || c > u'9')
            return false;
    }
    return true;
}

} // namespace account_deletion_flow_detail

AccountDeletionFlow::AccountDeletionFlow(QObject *parent)
    : QObject(parent)
{
}

AccountDeletionFlow::~AccountDeletionFlow()
{
    // requestCode() carries this token into its pause; once awake it finds the flow gone and
    // stops.
    m_lifetime.cancel();
}

// Shared by all flows in the process and keyed by user id, so closing and reopening the step does
// not shorten the spacing between codes.
QHash<QString, Date> &AccountDeletionFlow::lastCodeSentByUser()
{
    static QHash<QString, Date> table;
    return table;
}

int AccountDeletionFlow::resendWait(const std::optional<Date> &lastSent, Date now)
{
    if (!lastSent)
        return 0;
    const double elapsed = now.timeIntervalSince(*lastSent);
    // A negative span means the clock was set back; it counts as no wait rather than a long one.
    if (elapsed < 0 || elapsed >= kResendSeconds)
        return 0;
    // Rounded up, so the result stays above 0 until the spacing is really over: 12.3 seconds left
    // gives 13, and 0.2 gives 1.
    return int(std::ceil(kResendSeconds - elapsed));
}

AccountDeletionFlow::Action AccountDeletionFlow::takeAfterCode()
{
    Action taken = std::move(m_afterCode);
    // A moved-from function may still hold something, so it is emptied explicitly; a second call
    // then returns an empty action.
    m_afterCode = nullptr;
    return taken;
}

void AccountDeletionFlow::start(AccountStore &account, Action proceed)
{
    // A start during a running check is dropped together with its action; the first action stays
    // in place.
    if (m_checking)
        return;
    m_proceed = std::move(proceed);
    setError(std::nullopt);
    m_code.reset();
    m_afterCode = nullptr;
    // Set before the task starts, so a second start made at once finds it.
    setChecking(true);
    runDetached(runCheck(this, &account));
}

QCoro::Task<> AccountDeletionFlow::runCheck(QPointer<AccountDeletionFlow> self, QPointer<AccountStore> account)
{
    if (!account) {
        if (self) {
            self->setError(AccountError(AccountError::unauthorized).description());
            self->setChecking(false);
        }
        co_return;
    }
    QCoro::Task<AccountResult<std::optional<AccountDeletionStatus>>> fetching = account->fetchDeletionStatus();
    const AccountResult<std::optional<AccountDeletionStatus>> reply = co_await std::move(fetching);
    // The flow may have been destroyed during the request, so nothing of it is touched before this
    // test.
    if (!self)
        co_return;
    if (!reply.value) {
        self->setError(reply.value.error().description());
        self->setChecking(false);
        co_return;
    }
    const std::optional<AccountDeletionStatus> &status = *reply.value;
    self->setMaskedEmail(status ? status->verifyEmail : std::nullopt);
    // A successful reply without a status asks for no proof.
    const AccountDeletionStatus::Verify verify = status ? status->verify : AccountDeletionStatus::Verify::none;
    // The account may have gone during the wait; its pointer is then null, which applyNext()
    // allows for. The checking flag is still set here, so a start() made by the action from inside
    // this call is ignored. The action may also destroy the flow, hence the test that follows.
    self->applyNext(AccountDeletionRules::next(status), verify, account);
    if (self)
        self->setChecking(false);
}

void AccountDeletionFlow::applyNext(AccountDeletionRules::Next next, AccountDeletionStatus::Verify verify,
                                    AccountStore *account)
{
    using Verify = AccountDeletionStatus::Verify;
    // Neither the action nor a step runs; the masked address has already been updated.
    if (next == AccountDeletionRules::Next::blocked)
        return;
    switch (verify) {
    case Verify::none:
        runProceed();
        return;
    case Verify::email: {
        // Weakly held: a continuation left behind by a flow that is gone does nothing.
        const QPointer<AccountDeletionFlow> self(this);
        beginCode(account, std::nullopt, [self] {
            if (self)
                self->runProceed();
        });
        return;
    }
    case Verify::signIn: {
        const std::optional<Date> &signedIn = account ? account->lastSignInAt() : std::nullopt;
        // An unknown sign-in time, and one in the future after a clock change, both count as not
        // recent and lead to the sign-in notice.
        const double age = signedIn ? Date::now().timeIntervalSince(*signedIn) : -1;
        if (signedIn && age >= 0 && age < kRecentSignInSeconds)
            runProceed();
        else
            setShowSignInAgain(true);
        return;
    }
    }
}

void AccountDeletionFlow::runProceed()
{
    if (!m_proceed)
        return;
    // A copy: the action may start the flow again and replace what is stored.
    const Action proceed = m_proceed;
    proceed();
}

// Opens the code step. With an error, a code was entered and refused: the message is shown and no
// new code is requested. Without one, a code is requested unless the spacing since the last is
// still running.
void AccountDeletionFlow::beginCode(AccountStore *account, const std::optional<AccountError> &error,
                                    Action afterCode)
{
    m_code.reset();
    setCodeError(error ? std::optional(error->description()) : std::nullopt);
    m_afterCode = std::move(afterCode);
    const std::optional<AccountUser> &user = account ? account->user() : std::nullopt;
    const auto &table = lastCodeSentByUser();
    // Must precede the next line, which computes the remaining wait from this member. With 20
    // seconds left the step opens as if a code had been sent, and no request goes out; with none
    // left it requests one.
    setLastSent(user && table.contains(user->id) ? std::optional(table.value(user->id)) : std::nullopt);
    setCodeSent(error.has_value() || resendWait(m_lastSent, Date::now()) > 0);
    setShowCode(true);
    if (account && !m_codeSent)
        sendCode(account);
}

void AccountDeletionFlow::sendCode(AccountStore *account)
{
    if (m_sending || resendWait(m_lastSent, Date::now()) > 0 || !account || !account->user())
        return;
    // Taken before the request, so the time of sending is filed under the user who asked, even if
    // the account changes meanwhile.
    const QString userID = account->user()->id;
    // Set before the task starts, so a second request made at once is turned away by the guard
    // above.
    setSending(true);
    setCodeError(std::nullopt);
    runDetached(requestCode(this, account, userID, m_lifetime));
}

QCoro::Task<> AccountDeletionFlow::requestCode(QPointer<AccountDeletionFlow> self, QPointer<AccountStore> account,
                                               QString userID, CancelToken cancel)
{
    if (!account) {
        if (self) {
            const AccountError gone(AccountError::unauthorized);
            self->finishCodeRequest(&gone, userID);
        }
        co_return;
    }
    QCoro::Task<AccountDone> requesting = account->startDeletionCode();
    const AccountDone done = co_await std::move(requesting);
    if (!self)
        co_return;
    // Success and every failure except a missing address end in finishCodeRequest().
    if (done || done.error().kind() != AccountError::noEmail) {
        self->finishCodeRequest(done ? nullptr : &done.error(), userID);
        co_return;
    }
    // No address to send to: the step closes at once and the sign-in notice follows it, so the two never overlap.
    self->m_afterCode = nullptr;
    // The continuation is emptied first because this call emits showCodeChanged: a listener
    // calling takeAfterCode() then gets nothing to run, as no code was entered.
    self->setShowCode(false);
    QCoro::Task<bool> pause = Clock::shared().sleep(kNoEmailPause, cancel);
    co_await std::move(pause);
    if (!self)
        co_return;
    self->setShowSignInAgain(true);
    // Kept set through the pause, so no other code request can start before the notice is up.
    self->setSending(false);
}

void AccountDeletionFlow::finishCodeRequest(const AccountError *failure, const QString &userID)
{
    if (!failure || failure->kind() == AccountError::rateLimited) {
        // A refusal for asking too often starts the spacing as a sent code does.
        const Date now = Date::now();
        lastCodeSentByUser().insert(userID, now);
        setLastSent(now);
    }
    // A rate-limited request lands in the error branch: its time was recorded above, yet the code
    // is not marked as sent.
    if (!failure)
        setCodeSent(true);
    else
        setCodeError(failure->description());
    setSending(false);
}

void AccountDeletionFlow::submitCode(const QString &text)
{
    if (!m_showCode || !account_deletion_flow_detail::isCode(text))
        return;
    // Stored before the step closes, so a listener to showCodeChanged already finds the code.
    m_code = text;
    setShowCode(false);
}

// Returns true when the flow has taken the error over by opening a step or the sign-in notice.
// False leaves it to the caller, and the continuation is then not used.
bool AccountDeletionFlow::handleDeleteError(const AccountError &error, AccountStore *account, Action afterCode)
{
    using Verify = AccountDeletionStatus::Verify;
    switch (error.kind()) {
    case AccountError::reauthRequired:
        if (error.verify() == Verify::email) {
            m_code.reset();
            beginCode(account, std::nullopt, std::move(afterCode));
            return true;
        }
        if (error.verify() == Verify::signIn) {
            m_code.reset();
            setShowSignInAgain(true);
            return true;
        }
        return false;
    case AccountError::invalidCode:
    case AccountError::codeExpired:
    case AccountError::tooManyAttempts:
        // These errors concern a submitted code; with none stored there is nothing to enter again.
        if (!m_code)
            return false;
        // The error goes along, so the step reopens with its message and the user decides whether
        // to request another code.
        beginCode(account, error, std::move(afterCode));
        return true;
    default:
        return false;
    }
}

void AccountDeletionFlow::setShowCode(bool shown)
{
    account_deletion_flow_detail::assign(this, m_showCode, shown, &AccountDeletionFlow::showCodeChanged);
}

void AccountDeletionFlow::setShowSignInAgain(bool shown)
{
    account_deletion_flow_detail::assign(this, m_showSignInAgain, shown,
                                         &AccountDeletionFlow::showSignInAgainChanged);
}

void AccountDeletionFlow::setChecking(bool checking)
{
    account_deletion_flow_detail::assign(this, m_checking, checking, &AccountDeletionFlow::checkingChanged);
}

void AccountDeletionFlow::setError(const std::optional<QString> &error)
{
    account_deletion_flow_detail::assign(this, m_error, error, &AccountDeletionFlow::errorChanged);
}

void AccountDeletionFlow::setSending(bool sending)
{
    account_deletion_flow_detail::assign(this, m_sending, sending, &AccountDeletionFlow::sendingChanged);
}

void AccountDeletionFlow::setCodeSent(bool sent)
{
    account_deletion_flow_detail::assign(this, m_codeSent, sent, &AccountDeletionFlow::codeSentChanged);
}

void AccountDeletionFlow::setLastSent(const std::optional<Date> &sent)
{
    account_deletion_flow_detail::assign(this, m_lastSent, sent, &AccountDeletionFlow::lastSentChanged);
}

void AccountDeletionFlow::setCodeError(const std::optional<QString> &error)
{
    account_deletion_flow_detail::assign(this, m_codeError, error, &AccountDeletionFlow::codeErrorChanged);
}

void AccountDeletionFlow::setMaskedEmail(const std::optional<QString> &email)
{
    account_deletion_flow_detail::assign(this, m_maskedEmail, email, &AccountDeletionFlow::maskedEmailChanged);
}

} // namespace pelko
