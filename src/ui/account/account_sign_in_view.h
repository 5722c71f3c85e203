#pragma once
// The page on which a signed-out user signs in: a six-digit code by e-mail, Google, or Apple finished in the browser,
// once the consent statement is ticked. The steps (choose a method, type the address, type the code) live in a
// SignInFlow, the host's when it hands one in, else the page's own. After each successful sign-in the page shows a
// toast and runs `onClose` once; what follows is the host's business. All account work goes through the store.
//
// Google's and Apple's pages open in the user's browser, which tells nobody when its tab is closed, so while either
// runs the page shows a waiting row with a Cancel that ends the run quietly.
#include "account/account_api.h"
#include "ui/account/sign_in_flow.h"

#include <QCoroTask>
#include <QDialog>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class QAbstractButton;
class QLabel;
class QLineEdit;
class QVBoxLayout;

namespace pelko {

class AccountStore;
class AccountText;
class AppleSignInFillButton;
class CodeField;
class ErrorLine;
class MarketingOptInRow;
class ScheduledCall;
class SheetIconButton;
class StyledButton;

class AccountSignInView : public QWidget
{
    Q_OBJECT
public:
    enum class Layout { sheet, card, page };

    static constexpr int kCodeLength = 6;
    static constexpr double kNoticeSeconds = 4;
    static constexpr int kNaturalWidth = 480;

    // `flow` may be null: the page then keeps its own. `onClose` runs on Close and after every sign-in.
    AccountSignInView(AccountStore &account, Layout layout, SignInFlow *flow, std::function<void()> onClose,
                      QWidget *parent = nullptr);
    ~AccountSignInView() override;

    Layout layout() const { return m_layout; }
    SignInFlow &activeFlow() const { return m_flow ? *m_flow : *m_ownFlow; }
    const QString &email() const { return m_email; }
    void setEmail(const QString &email);
    const QString &code() const { return m_code; }
    bool busy() const { return m_busy; }
    const std::optional<QString> &error() const { return m_error; }
    int resendIn() const { return m_resendIn; }
    bool googleBusy() const { return m_googleBusy; }
    bool appleBrowserBusy() const { return m_appleBrowserBusy; }
    bool agreed() const { return m_agreed; }
    bool marketingOptIn() const { return m_marketingOptIn; }
    bool showTerms() const { return m_legalSheet && m_legalIsTerms; }
    bool showPrivacy() const { return m_legalSheet && !m_legalIsTerms; }

    // What the controls do.
    void goBack();
    void chooseEmail();
    void toggleAgreed();
    // Whatever ticks or clears the consent box (a click, the keyboard, an assistive tool's toggle) comes here.
    void setAgreed(bool agreed);
    void setMarketingOptIn(bool optIn);
    void sendCode();
    void useExistingCode();
    void verifyCode();
    void startGoogleSignIn();
    void cancelGoogleSignIn();
    void startBrowserAppleSignIn();
    void cancelBrowserAppleSignIn();
    void setShowTerms(bool shown);
    void setShowPrivacy(bool shown);
    // Escape: Close where the header shows it.
    void cancel();

    // The titles of the step and the countdown texts, in the in-app language.
    static QString title(SignInFlow::Step step);
    static QString subtitle(SignInFlow::Step step, const QString &email);
    static QString sendTitle(int resendIn);
    static QString resendTitle(int resendIn);

    // The controls of the shown step; null where the step or layout has none.
    AccountText *titleLabel() const { return m_title; }
    AccountText *subtitleLabel() const { return m_subtitle; }
    SheetIconButton *backButton() const { return m_back; }
    SheetIconButton *closeButton() const { return m_close; }
    ErrorLine *errorLine() const { return m_errorLine; }
    QWidget *stepContent() const { return m_stepContent; }
    StyledButton *emailButton() const { return m_emailButton; }
    StyledButton *googleButton() const { return m_googleButton; }
    AppleSignInFillButton *appleButton() const { return m_appleButton; }
    QWidget *appleWaitingRow() const { return m_appleWaiting; }
    QWidget *googleWaitingRow() const { return m_googleWaiting; }
    StyledButton *appleCancelButton() const { return m_appleCancel; }
    StyledButton *googleCancelButton() const { return m_googleCancel; }
    QAbstractButton *consentBox() const { return m_consentBox; }
    StyledButton *termsButton() const { return m_termsButton; }
    StyledButton *privacyButton() const { return m_privacyButton; }
    MarketingOptInRow *marketingRow() const { return m_marketingRow; }
    QLineEdit *emailField() const { return m_emailField; }
    StyledButton *sendButton() const { return m_sendButton; }
    StyledButton *haveCodeButton() const { return m_haveCodeButton; }
    CodeField *codeField() const { return m_codeField; }
    StyledButton *signInButton() const { return m_signInButton; }
    StyledButton *resendButton() const { return m_resendButton; }
    QDialog *legalSheet() const { return m_legalSheet; }

    QSize sizeHint() const override;

private:
    void buildHeader();
    void showStep();
    QWidget *buildChooseStep();
    QWidget *buildEmailStep();
    QWidget *buildCodeStep();
    QWidget *buildWaitingRow(const QString &text, StyledButton *&cancelButton, std::function<void()> cancel);
    void refresh();
    void updateHeader();
    void setBusy(bool busy);
    void setError(std::optional<QString> error);
    void setCode(const QString &code);
    void setResendIn(int seconds);
    void refreshResendCountdown();
    void restartCountdown();
    void showLegalSheet(bool terms, bool shown);
    // Runs an e-mail request: busy and no message at once, then the store's text of a failure and `onError`.
    // `operation` is called at once and returns the store's running request.
    void runAccountAction(std::function<QCoro::Task<AccountDone>()> operation,
                          std::function<void()> onSuccess, std::function<void()> onError);
    template<typename Failure>
    void runProviderSignIn(QCoro::Task<std::expected<void, Failure>> (AccountStore::*start)(),
                           bool AccountSignInView::*flag);
    void finishSignIn();

    QPointer<AccountStore> m_account;
    Layout m_layout;
    QPointer<SignInFlow> m_flow;
    std::function<void()> m_onClose;
    SignInFlow *m_ownFlow;

    QString m_email;
    QString m_code;
    bool m_busy = false;
    std::optional<QString> m_error;
    int m_resendIn = 0;
    bool m_googleBusy = false;
    bool m_appleBrowserBusy = false;
    bool m_agreed = false;
    bool m_marketingOptIn = false;
    bool m_legalIsTerms = false;
    std::unique_ptr<ScheduledCall> m_countdown;

    QVBoxLayout *m_column;
    SheetIconButton *m_back = nullptr;
    SheetIconButton *m_close = nullptr;
    AccountText *m_title = nullptr;
    AccountText *m_subtitle = nullptr;
    QWidget *m_stepContent = nullptr;
    ErrorLine *m_errorLine = nullptr;
    QPointer<QDialog> m_legalSheet;

    // Controls of the step on screen; reset when it changes.
    StyledButton *m_emailButton = nullptr;
    StyledButton *m_googleButton = nullptr;
    AppleSignInFillButton *m_appleButton = nullptr;
    QWidget *m_appleWaiting = nullptr;
    QWidget *m_googleWaiting = nullptr;
    StyledButton *m_appleCancel = nullptr;
    StyledButton *m_googleCancel = nullptr;
    QAbstractButton *m_consentBox = nullptr;
    StyledButton *m_termsButton = nullptr;
    StyledButton *m_privacyButton = nullptr;
    MarketingOptInRow *m_marketingRow = nullptr;
    QLineEdit *m_emailField = nullptr;
    StyledButton *m_sendButton = nullptr;
    StyledButton *m_haveCodeButton = nullptr;
    CodeField *m_codeField = nullptr;
    StyledButton *m_signInButton = nullptr;
    StyledButton *m_resendButton = nullptr;
};

} // namespace pelko
