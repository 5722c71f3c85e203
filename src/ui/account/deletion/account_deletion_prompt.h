#pragma once
// The two on-screen steps of an account deletion, attached by whoever owns the deletion flow: the notice asking
// the user to sign in again first, and the code sheet. Both follow the flow's flags and write back only those
// flags; neither asks for confirmation nor deletes anything.
#include "ui/kit/sheet_dialog.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUuid>
#include <optional>

class QWidget;

namespace pelko {

class AccountDeletionCodeSheet;
class AccountDeletionFlow;
class AccountStore;


// The sign-in-again notice through the application's dialogs while the flow's showSignInAgain is set. However it
// closes (its one button, or another dialog taking its place) the flag goes back to false.
class AccountDeletionPrompt : public QObject
{
    Q_OBJECT
public:
    // The width of the application's other account dialogs.
    static constexpr double kWidth = 400;

    AccountDeletionPrompt(AccountDeletionFlow &flow, QObject *parent = nullptr);
    ~AccountDeletionPrompt() override;

    static QString title();
    static QString message();
    static QString okTitle();

    // The notice's dialog while it shows.
    const std::optional<QUuid> &dialogID() const { return m_dialogID; }

private:
    void sync();
    void dialogChanged();

    QPointer<AccountDeletionFlow> m_flow;
    std::optional<QUuid> m_dialogID;
};

// The code sheet, window-modal over `host`'s window while the flow's showCode is set. Once a sheet has gone, by
// whatever means, the continuation the flow keeps for an accepted code is taken out and run, once, and only when
// the flow holds a code.
class AccountDeletionCodePrompt : public QObject
{
    Q_OBJECT
public:
    AccountDeletionCodePrompt(AccountDeletionFlow &flow, AccountStore *account, QWidget *host);
    ~AccountDeletionCodePrompt() override;

    SheetDialog *dialog() const;
    AccountDeletionCodeSheet *sheet() const;

private:
    void sync();
    void fitDialog();
    void runAfterDismissal();

    QPointer<AccountDeletionFlow> m_flow;
    QPointer<AccountStore> m_account;
    QPointer<QWidget> m_host;
    QPointer<SheetDialog> m_dialog;
};

} // namespace pelko
