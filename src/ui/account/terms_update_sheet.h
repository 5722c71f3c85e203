#pragma once
// The modal sheet of updated terms: the body and one "Got It" button, the only way out (Escape and the window's
// close are refused while the prompt stands). The button acknowledges the terms with the opt-in choice when the
// prompt asks for one; the acknowledgement lowers the prompt, and the sheet closes with it. The opt-in box starts
// unticked every time a sheet is built.
#include <QDialog>

namespace pelko {

class AccountStore;
class StyledButton;
class TermsUpdateBody;

class TermsUpdateSheet : public QDialog
{
    Q_OBJECT
public:
    static constexpr int kWidth = 440;
    static constexpr int kPadding = 24;
    static constexpr int kButtonHeight = 46;

    explicit TermsUpdateSheet(AccountStore &account, QWidget *parent = nullptr);

    TermsUpdateBody *body() const { return m_body; }
    StyledButton *acknowledgeButton() const { return m_button; }
    bool marketing() const { return m_marketing; }
    void acknowledge();

public Q_SLOTS:
    void reject() override;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    AccountStore &m_account;
    bool m_marketing = false;
    TermsUpdateBody *m_body;
    StyledButton *m_button;
};

} // namespace pelko
