#pragma once
// What the terms update sheet says, without its button (the what's-new flow shows the same body): the terms and
// privacy policy changed, links to both, and, when asked for, the tips-and-offers e-mail opt-in. The legal pages
// open as sheets over the body and come back to it as it was.
#include <QDialog>
#include <QPointer>
#include <QWidget>

namespace pelko {

class MarketingOptInRow;
class StyledButton;

class TermsUpdateBody : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kSpacing = 16;

    TermsUpdateBody(bool marketing, bool askMarketing, QWidget *parent = nullptr);

    static QString title();
    bool marketing() const { return m_marketing; }
    void setMarketing(bool marketing);
    bool askMarketing() const { return m_askMarketing; }
    // Nothing without askMarketing.
    MarketingOptInRow *optInRow() const { return m_optIn; }
    StyledButton *termsButton() const { return m_termsButton; }
    StyledButton *privacyButton() const { return m_privacyButton; }
    bool showTerms() const { return m_showTerms; }
    bool showPrivacy() const { return m_showPrivacy; }
    // The open legal page's sheet, if any.
    QDialog *legalSheet() const { return m_legalSheet; }

Q_SIGNALS:
    void marketingChanged(bool marketing);

private:
    void setShowTerms(bool shown);
    void setShowPrivacy(bool shown);
    void showLegalSheet(bool terms, bool shown);

    bool m_marketing;
    bool m_askMarketing;
    bool m_showTerms = false;
    bool m_showPrivacy = false;
    MarketingOptInRow *m_optIn = nullptr;
    StyledButton *m_termsButton;
    StyledButton *m_privacyButton;
    QPointer<QDialog> m_legalSheet;
};

} // namespace pelko
