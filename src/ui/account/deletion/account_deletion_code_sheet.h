#pragma once
// The sheet in which the user proves with an e-mailed six-digit code that it is them who deletes the account: where
// the code went, the seven days in which a sign-in keeps the account, the code boxes, Continue, a resend with its
// countdown and the flow's error. It decides nothing: a code goes to the flow, a resend to the flow, and closing sets
// the flow's showCode back. Every opening builds a new sheet, so the typed code and the countdown start afresh.
#include "core/cancel_token.h"

#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <optional>

namespace pelko {

class AccountDeletionFlow;
class AccountStore;
class AccountText;
class CodeField;
class ErrorLine;
class SheetIconButton;
class StyledButton;

class AccountDeletionCodeSheet : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kWidth = 480;
    static constexpr int kInset = 24;
    static constexpr int kBlockSpacing = 18;
    static constexpr int kHeaderSpacing = 5;
    static constexpr int kControlSpacing = 12;
    static constexpr qreal kCodeBox = 44;

    // `account` is handed to the flow's code requests; none (or a signed-out one) makes a resend do nothing.
    AccountDeletionCodeSheet(AccountDeletionFlow &flow, AccountStore *account, QWidget *parent = nullptr);
    ~AccountDeletionCodeSheet() override;

    const QString &code() const { return m_code; }
    int resendIn() const { return m_resendIn; }

    // The explanation above the grace text: why, then where the code went or will go.
    static QString message(bool codeSent, const std::optional<QString> &maskedEmail);
    static QString graceText();

    // Hands the typed code to the flow, unless a code request is in flight.
    void submit();
    // Clears the typed code, then asks the flow for a new one.
    void resend();
    // Sets the flow's showCode back; the presenter takes the sheet away.
    void closeStep();

    QSize sizeHint() const override;

    CodeField *codeField() const { return m_codeField; }
    StyledButton *continueButton() const { return m_continue; }
    StyledButton *resendButton() const { return m_resend; }
    SheetIconButton *closeButton() const { return m_close; }
    ErrorLine *errorLine() const { return m_errorLine; }
    AccountText *messageText() const { return m_message; }

Q_SIGNALS:
    // What the sheet shows changed in a way that can change its height.
    void contentChanged();

protected:
    void showEvent(QShowEvent *event) override;

private:
    static QCoro::Task<> countdown(QPointer<AccountDeletionCodeSheet> self, CancelToken cancel);
    void restartCountdown();
    void setResendIn(int seconds);
    void setCode(const QString &code);
    void refresh();

    QPointer<AccountDeletionFlow> m_flow;
    QPointer<AccountStore> m_account;
    QString m_code;
    int m_resendIn = 0;
    CancelToken m_countdown;
    AccountText *m_message;
    SheetIconButton *m_close;
    CodeField *m_codeField;
    StyledButton *m_continue;
    StyledButton *m_resend;
    ErrorLine *m_errorLine;
};

} // namespace pelko
