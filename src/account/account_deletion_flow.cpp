/*
 * Runs the identity check that precedes an account deletion as coroutines on the main thread.
 * `start` launches `check`, which reads the server's demand and either runs `m_proceed` at once or
 * parks it in `m_afterAnswer` behind a prompt. `submitCode` and `confirmSignedIn` release the
 * parked action, while `handleDeletionError` parks a retry the same way after a refusal. The
 * action must be parked before a prompt is raised, since an answer can come at once.
 */
#include "account/account_deletion_flow.h"

#include "account/account_store.h"
#include "core/date.h"
#include "core/detached_task.h"

#include <QJsonObject>
#include <QPointer>

using namespace Qt::StringLiterals;

namespace pelko {

AccountDeletionFlow::AccountDeletionFlow(QObject *parent)
    : QObject(parent)
{
}

void AccountDeletionFlow::start(AccountStore &store, std::function<void()> proceed)
{
    if (m_checking)
        return;
    // Past the guard, so a call during a running check can't replace the action that check will
    // run.
    m_proceed = std::move(proceed);
    setError(std::nullopt);
    m_code.reset();
    m_afterAnswer = nullptr;
    setAsking(Ask::nothing);
    setChecking(true);
    runDetached(check(&store));
}

QCoro::Task<> AccountDeletionFlow::check(AccountStore *store)
{
    // Either object may be destroyed while the coroutine is suspended, so both are tracked and
    // `self` is tested before any member is touched.
    const QPointer<AccountDeletionFlow> self(this);
    const QPointer<AccountStore> account(store);
    const AccountResult<std::optional<AccountDeletionStatus>> reply = co_await store->fetchDeletionStatus();
    if (!self)
        co_return;
    if (!account || !reply.value) {
        setChecking(false);
        setError(reply.value ? AccountError(AccountError::unexpected).description() : reply.value.error().description());
        co_return;
    }
    using Verify = AccountDeletionStatus::Verify;
    // Stays `none` when the reply holds no status. A text such as "sms" becomes `signIn`; a
    // missing or non-text value becomes `none`.
    Verify verify = Verify::none;
    if (const std::optional<AccountDeletionStatus> &status = *reply.value) {
        const QJsonValue raw = status->value.value(u"verify"_s);
        // A proof the app does not know is asked as the strictest one it knows.
        verify = raw.isString() ? AccountDeletionStatus::verifyFromRaw(raw.toString()).value_or(Verify::signIn)
                                : Verify::none;
    }
    if (verify == Verify::email) {
        // Set before the request because `askForCode` clears it again when sending fails.
        m_afterAnswer = m_proceed;
        QCoro::Task<> asking = askForCode(store);
        co_await asking;
        if (self)
            setChecking(false);
        co_return;
    }
    // Cleared before the action can run: `ask` may confirm synchronously, and a `start` called
    // from there would be ignored while checking is true.
    setChecking(false);
    if (verify == Verify::signIn) {
        m_afterAnswer = m_proceed;
        ask(Ask::signIn, *store);
        co_return;
    }
    if (m_proceed)
        m_proceed();
}

QCoro::Task<> AccountDeletionFlow::askForCode(AccountStore *store)
{
    const QPointer<AccountDeletionFlow> self(this);
    const AccountDone sent = co_await store->startDeletionCode();
    if (!self)
        co_return;
    if (!sent) {
        m_afterAnswer = nullptr;
        setError(sent.error().description());
        co_return;
    }
    setAsking(Ask::code);
}

void AccountDeletionFlow::ask(Ask what, AccountStore &store)
{
    if (what == Ask::signIn) {
        const std::optional<Date> &signedIn = store.lastSignInAt();
        // A sign-in 500 seconds ago confirms at once with no prompt; one exactly 540 seconds ago,
        // or an unknown time, prompts.
        if (signedIn && Date::now().timeIntervalSince(*signedIn) < kRecentSignInSeconds) {
            confirmSignedIn();
            return;
        }
    }
    setAsking(what);
}

bool AccountDeletionFlow::handleDeletionError(const AccountError &error, AccountStore &store,
                                              std::function<void()> retry)
{
    switch (error.kind()) {
    case AccountError::reauthRequired:
        m_code.reset();
        m_afterAnswer = std::move(retry);
        if (error.verify() == AccountDeletionStatus::Verify::email)
            runDetached(askForCode(&store));
        else
            ask(Ask::signIn, store);
        return true;
    case AccountError::invalidCode:
    case AccountError::codeExpired:
    case AccountError::tooManyAttempts:
        m_code.reset();
        m_afterAnswer = std::move(retry);
        // A mistyped code only reopens the prompt; an expired or exhausted one needs a new code
        // sent first.
        if (error.kind() == AccountError::invalidCode)
            setAsking(Ask::code);
        else
            runDetached(askForCode(&store));
        return true;
    default: return false;
    }
}

void AccountDeletionFlow::submitCode(const QString &code)
{
    if (m_asking != Ask::code)
        return;
    m_code = code.trimmed();
    // Closing the prompt first lets a retry that fails with `invalidCode` reopen it as a real
    // change, so `askingChanged` fires again.
    setAsking(Ask::nothing);
    // Emptied before the call, so the action can park a new retry without it being overwritten,
    // and a second answer can't run it twice.
    if (const std::function<void()> next = std::exchange(m_afterAnswer, nullptr))
        next();
}

void AccountDeletionFlow::confirmSignedIn()
{
    setAsking(Ask::nothing);
    if (const std::function<void()> next = std::exchange(m_afterAnswer, nullptr))
        next();
}

void AccountDeletionFlow::cancelAsk()
{
    m_afterAnswer = nullptr;
    setAsking(Ask::nothing);
}

void AccountDeletionFlow::setChecking(bool checking)
{
    if (m_checking == checking)
        return;
    m_checking = checking;
    Q_EMIT checkingChanged();
}

void AccountDeletionFlow::setError(const std::optional<QString> &error)
{
    if (m_error == error)
        return;
    m_error = error;
    Q_EMIT errorChanged();
}

void AccountDeletionFlow::setAsking(Ask asking)
{
    if (m_asking == asking)
        return;
    m_asking = asking;
    Q_EMIT askingChanged();
}

} // namespace pelko
