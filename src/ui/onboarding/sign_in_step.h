#pragma once
// The onboarding's sign-in page: a back button over the application's sign-in form. The form sits on a card at
// most 460 wide in a wide window and fills the width as a page in a compact one; a short form stays centred and a
// long one scrolls, without scroll bars. The step owns the form's page machine, so its back button (and Escape)
// takes the form back from the code to the address and from there to the choice of method, and leaves the step
// from the choice. Each showing starts on the choice. When the form closes while the account is signed in the
// step reports it; a close while signed out keeps the step on screen.
#include <QWidget>
#include <functional>

class QScrollArea;
class QVBoxLayout;

namespace pelko {

class AccountSignInView;
class AccountStore;
class OnboardingBackButton;
class SignInFlow;

class SignInStep : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kHeaderHeight = 40;
    static constexpr int kCardMaxWidth = 460;
    static constexpr qreal kCardCornerRadius = 28;

    SignInStep(AccountStore &account, bool compact, std::function<void()> onBack, std::function<void()> onSignedIn,
               QWidget *parent = nullptr);

    bool compact() const { return m_compact; }
    // The form changes between page and card; the page it shows and the address typed stay.
    void setCompact(bool compact);

    // The back button and Escape.
    void back();
    // The form's close action.
    void formClosed();

    SignInFlow &flow() const { return *m_flow; }
    AccountSignInView *form() const { return m_form; }
    // The card behind the form in the wide layout; null in the compact one.
    QWidget *card() const { return m_card; }
    QScrollArea *scrollArea() const { return m_scroll; }
    OnboardingBackButton *backButton() const { return m_back; }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildForm();
    void fitContent();

    AccountStore &m_account;
    bool m_compact;
    std::function<void()> m_onBack;
    std::function<void()> m_onSignedIn;
    SignInFlow *m_flow;
    OnboardingBackButton *m_back;
    QScrollArea *m_scroll;
    QWidget *m_content = nullptr;
    QWidget *m_card = nullptr;
    AccountSignInView *m_form = nullptr;
};

} // namespace pelko
