#pragma once
// Stands in for a feature that keeps its results in the account (recording, uploading) while nobody is signed in: a
// title, the feature's own sentence and a button that opens the account sheet on its sign-in page. The feature shows
// its own view again once the store says someone is signed in.
#include <QPointer>
#include <QWidget>

class QLabel;

namespace pelko {

class AccountSheet;
class AccountStore;
class StyledButton;

class SignInRequiredView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kMessageWidth = 360;
    static constexpr int kButtonMinWidth = 180;

    // Without a store (a view made before the account exists) the button raises the application's shared sign-in
    // prompt instead of a sheet of its own.
    SignInRequiredView(const QString &message, AccountStore *account, QWidget *parent = nullptr);
    ~SignInRequiredView() override;

    QString message() const;
    // The account sheet is shown; starts false.
    bool showSignIn() const { return m_showSignIn; }
    void setShowSignIn(bool shown);
    StyledButton *signInButton() const { return m_button; }
    QLabel *messageLabel() const { return m_message; }
    AccountSheet *sheet() const;

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fitMessage();

    QPointer<AccountStore> m_account;
    QLabel *m_message;
    StyledButton *m_button;
    bool m_showSignIn = false;
    QPointer<AccountSheet> m_sheet;
};

} // namespace pelko
