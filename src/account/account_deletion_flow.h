#pragma once
// One attempt at deleting the account: before the confirmations, the server says how the user has to prove who they
// are (nothing, an e-mail code, or a recent sign-in), and the flow asks for that; after a refused deletion request
// it takes over the failures that only need such a proof again and retries once the user answered. The views
// present what the flow asks (`asking`) and hand the answers back. Main thread only.
#include "account/account_error.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

namespace pelko {

class AccountStore;

class AccountDeletionFlow : public QObject
{
    Q_OBJECT
public:
    enum class Ask { nothing, code, signIn };
    // A sign-in this recent counts as proof enough.
    static constexpr double kRecentSignInSeconds = 540;

    explicit AccountDeletionFlow(QObject *parent = nullptr);

    bool checking() const { return m_checking; }
    const std::optional<QString> &error() const { return m_error; }
    const std::optional<QString> &code() const { return m_code; }
    Ask asking() const { return m_asking; }

    // Checks with the server and runs `proceed` once the user may go on. Does nothing while a check runs.
    void start(AccountStore &store, std::function<void()> proceed);
    // Takes over a refused deletion that needs a new proof (a fresh sign-in or a new code): the user is asked,
    // and `retry` runs once they answered. False for every other failure.
    bool handleDeletionError(const AccountError &error, AccountStore &store, std::function<void()> retry);

    // The answers of the prompts. A code or a confirmed sign-in runs the waiting action; a cancel drops it.
    void submitCode(const QString &code);
    void confirmSignedIn();
    void cancelAsk();

Q_SIGNALS:
    void checkingChanged();
    void errorChanged();
    void askingChanged();

private:
    QCoro::Task<> check(AccountStore *store);
    QCoro::Task<> askForCode(AccountStore *store);
    void ask(Ask what, AccountStore &store);
    void setChecking(bool checking);
    void setError(const std::optional<QString> &error);
    void setAsking(Ask asking);

    bool m_checking = false;
    std::optional<QString> m_error;
    std::optional<QString> m_code;
    Ask m_asking = Ask::nothing;
    std::function<void()> m_proceed;
    // What runs once the user answered the current prompt.
    std::function<void()> m_afterAnswer;
};

} // namespace pelko
