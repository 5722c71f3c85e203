#pragma once
// The one sheet through which the account is reached: the sign-in page while nobody is signed in, the manage page
// once somebody is, or the feedback form when it is opened on that page. Its openers choose the start page and say
// what closing means; the sheet owns no account logic. Every time it is shown it starts again on `start`; when the
// sign-in state changes while it is open, the account pages cross-fade and the incoming one is built afresh.
#include <QDialog>
#include <QPointer>
#include <functional>
#include <optional>

class QGraphicsOpacityEffect;

namespace pelko {

class AccountStore;
class SpringAnimation;

enum class AccountSheetPage { account, feedback };

QString toRaw(AccountSheetPage page);
std::optional<AccountSheetPage> accountSheetPageFromRaw(const QString &raw);

class AccountSheet : public QDialog
{
    Q_OBJECT
public:
    static constexpr int kAccountWidth = 480;
    static constexpr int kFeedbackWidth = 560;

    // The pages other areas provide, each given the sheet's close action. Unset, a page with a title row and its
    // close button stands in.
    struct PageMakers {
        std::function<QWidget *(std::function<void()> onClose)> feedback;
        std::function<QWidget *(std::function<void()> onClose)> manage;
    };
    static void setPageMakers(PageMakers makers);

    AccountSheet(AccountStore &account, AccountSheetPage start, std::function<void()> onClose,
                 QWidget *parent = nullptr);

    AccountSheetPage start() const { return m_start; }
    AccountSheetPage page() const { return m_page; }
    // The page on screen (the incoming one during a cross-fade).
    QWidget *content() const { return m_content; }
    bool isFading() const;

    // Escape and the window's close button both mean the page's close action.
    void reject() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    QWidget *makeContent();
    void setContent(QWidget *content, bool fade);
    void signedInChanged();
    void fitHeight();

    QPointer<AccountStore> m_account;
    AccountSheetPage m_start;
    AccountSheetPage m_page = AccountSheetPage::account;
    std::function<void()> m_onClose;
    QPointer<QWidget> m_content;
    QPointer<QWidget> m_outgoing;
    bool m_showsSignedIn = false;
    SpringAnimation *m_fade;
};

} // namespace pelko
