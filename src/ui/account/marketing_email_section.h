#pragma once
// The settings section of the tips-and-offers e-mails for a signed-in user: one switch, a line that tells a failed
// save, and a footer. The switch shows the opt-in of the user it was handed and is disabled while a save runs; a
// flip saves through the account store, and the new value shows once the owner hands in the updated user. A user
// without a marketing record gets no section at all.
#include "account/account_error.h"
#include "account/account_user.h"

#include <QCoroTask>
#include <QString>
#include <QWidget>
#include <expected>
#include <functional>
#include <optional>

namespace pelko {

class AccountStore;
class ElasticSwitch;
class ErrorLine;

class MarketingEmailSection : public QWidget
{
    Q_OBJECT
public:
    // A save ends done, failed with an account error, or failed some other way (no error).
    using SaveOutcome = std::expected<void, std::optional<AccountError>>;
    using Saver = std::function<QCoro::Task<SaveOutcome>(bool optedIn)>;

    MarketingEmailSection(AccountStore &account, const AccountUser &user, QWidget *parent = nullptr);

    const AccountUser &user() const { return m_user; }
    void setUser(const AccountUser &user);
    // The save a flip runs; the account store's setMarketingOptIn unless replaced.
    void setSaver(Saver saver) { m_saver = std::move(saver); }

    bool isEmpty() const;
    ElasticSwitch *toggle() const { return m_switch; }
    ErrorLine *errorLine() const { return m_errorLine; }
    const std::optional<QString> &error() const { return m_error; }
    static QString saveFailedText();

private:
    void flipped(bool optedIn);
    QCoro::Task<> save(bool optedIn);
    void setError(const std::optional<QString> &error);
    void showUser();

    AccountStore &m_account;
    AccountUser m_user;
    std::optional<QString> m_error;
    Saver m_saver;
    QWidget *m_content;
    ElasticSwitch *m_switch;
    ErrorLine *m_errorLine;
};

} // namespace pelko
