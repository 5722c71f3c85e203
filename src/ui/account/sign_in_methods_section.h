#pragma once
// The manage page's block of outside sign-in methods: an Apple row while Apple is linked (it can only be unlinked
// here), a Google row while the server offers Google or it is linked, and the failure of the last operation under
// them. One operation at a time: while it runs its row shows the loader and every button is disabled. Google is
// linked in the user's browser, which reports no closing, so while that runs the Google row also offers "Cancel".
#include "account/account_user.h"

#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <QUuid>
#include <QWidget>
#include <functional>
#include <optional>

namespace pelko {

class AccountStore;
class AccountText;
class ErrorLine;
class PelkoLoader;
class StyledButton;

// One provider's row: its name, "Linked" / "Not linked" and the trailing control.
class SignInMethodRow : public QWidget
{
    Q_OBJECT
public:
    SignInMethodRow(const QString &title, QWidget *parent = nullptr);

    // The status shown now.
    QString statusText() const;
    PelkoLoader *loader() const { return m_loader; }
    StyledButton *unlinkButton() const { return m_unlink; }
    StyledButton *linkButton() const { return m_link; }
    StyledButton *cancelButton() const { return m_cancel; }

private:
    friend class SignInMethodsSection;
    AccountText *m_linked;
    AccountText *m_notLinked;
    PelkoLoader *m_loader;
    StyledButton *m_unlink;
    StyledButton *m_link;
    StyledButton *m_cancel;
};

class SignInMethodsSection : public QWidget
{
    Q_OBJECT
public:
    static constexpr double kToastSeconds = 3.0;

    // `account` runs the operations and says whether Google is offered; the rows follow `user` (and the store's
    // user while it is the same account).
    SignInMethodsSection(AccountStore *account, const AccountUser &user, QWidget *parent = nullptr);

    const AccountUser &user() const { return m_user; }
    void setUser(const AccountUser &user);

    // "Apple" for "apple", "Google" for any other provider.
    static QString providerName(const QString &provider);
    static bool isLinked(const AccountUser &user, const QString &provider);

    const std::optional<QString> &busy() const { return m_busy; }
    const std::optional<QString> &error() const { return m_error; }
    const std::optional<QString> &pendingUnlink() const { return m_pendingUnlink; }

    // "Link" on the Google row.
    void linkGoogle();
    // "Unlink" on a row: the confirmation, whose destructive choice unlinks.
    void askUnlink(const QString &provider);

    SignInMethodRow *appleRow() const { return m_apple; }
    SignInMethodRow *googleRow() const { return m_google; }
    ErrorLine *errorLine() const { return m_errorLine; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    // An operation ends done, cancelled by the user (no text), or failed with the text to show.
    struct Outcome {
        bool done = false;
        std::optional<QString> failure;
    };
    using Operation = std::function<QCoro::Task<Outcome>(AccountStore &)>;

    void run(const QString &provider, Operation operation, QString successMessage);
    static QCoro::Task<> runTask(QPointer<SignInMethodsSection> self, QPointer<AccountStore> account,
                                 Operation operation, QString successMessage);
    void finish(const std::optional<QString> &failure);
    void dialogChanged();
    void refresh();
    void refreshRow(SignInMethodRow *row, const QString &provider, bool linked, int enabled);

    QPointer<AccountStore> m_account;
    AccountUser m_user;
    std::optional<QString> m_busy;
    std::optional<QString> m_error;
    std::optional<QString> m_pendingUnlink;
    std::optional<QUuid> m_dialogID;
    bool m_linking = false;
    SignInMethodRow *m_apple;
    SignInMethodRow *m_google;
    ErrorLine *m_errorLine;
};

} // namespace pelko
