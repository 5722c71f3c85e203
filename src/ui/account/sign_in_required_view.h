#pragma once
// Stands in for something that needs an account: a message and a way to sign in. Signing in goes through the
// application's sign-in sheet, which the main window shows while the shared prompt is set.
#include <QWidget>

class QLabel;

namespace pelko {

class StyledButton;

class SignInRequiredView : public QWidget
{
    Q_OBJECT
public:
    explicit SignInRequiredView(const QString &message, QWidget *parent = nullptr);

    QString message() const;
    // Whether this view asked for the sign-in sheet; starts false.
    bool showSignIn() const { return m_showSignIn; }
    StyledButton *signInButton() const { return m_button; }

private:
    QLabel *m_message;
    StyledButton *m_button;
    bool m_showSignIn = false;
};

} // namespace pelko
