#include "ui/account/deletion/account_deletion_prompt.h"

#include "account/account_error.h"
#include "account/deletion/account_deletion_flow.h"
#include "core/bilingual_text.h"
#include "core/dialog_center.h"
#include "ui/account/deletion/account_deletion_code_sheet.h"
#include "ui/kit/sheet_dialog.h"
#include "ui/kit/theme_colors.h"

#include <QTimer>
#include <QWidget>
#include <utility>

using namespace Qt::StringLiterals;

namespace pelko {

AccountDeletionPrompt::AccountDeletionPrompt(AccountDeletionFlow &flow, QObject *parent)
    : QObject(parent)
    , m_flow(&flow)
{
    setObjectName(u"AccountDeletionPrompt"_s);
    connect(&flow, &AccountDeletionFlow::showSignInAgainChanged, this, &AccountDeletionPrompt::sync);
    connect(&DialogCenter::shared(), &DialogCenter::currentDialogChanged, this,
            &AccountDeletionPrompt::dialogChanged);
    sync();
}

AccountDeletionPrompt::~AccountDeletionPrompt()
{
    if (m_dialogID)
        DialogCenter::shared().dismiss(*m_dialogID);
}

QString AccountDeletionPrompt::title()
{
    return bilingualText(u"请先重新登录"_s, u"Sign In Again First"_s);
}

QString AccountDeletionPrompt::message()
{
    // The same words as the server's answer that the account has no address to send a code to.
    return AccountError(AccountError::noEmail).description();
}

QString AccountDeletionPrompt::okTitle()
{
    return bilingualText(u"好"_s, u"OK"_s);
}

void AccountDeletionPrompt::sync()
{
    if (!m_flow)
        return;
    DialogCenter &dialogs = DialogCenter::shared();
    // Over the window or as an alert over a sheet.
    const bool ours = m_dialogID && dialogs.isShown(*m_dialogID);
    if (!m_flow->showSignInAgain()) {
        const std::optional<QUuid> shown = std::exchange(m_dialogID, std::nullopt);
        if (ours)
            dialogs.dismiss(*shown);
        return;
    }
    if (ours)
        return;
    DialogModel model;
    model.id = QUuid::createUuid();
    model.title = title();
    model.message = message();
    model.width = kWidth;
    const QPointer<AccountDeletionFlow> flow = m_flow;
    model.actions = {DialogAction{QUuid::createUuid(), okTitle(), DialogAction::Kind::cancel, [flow] {
                                      if (flow)
                                          flow->setShowSignInAgain(false);
                                  }}};
    m_dialogID = model.id;
    dialogs.present(std::move(model));
}

void AccountDeletionPrompt::dialogChanged()
{
    if (!m_dialogID || DialogCenter::shared().isShown(*m_dialogID))
        return;
    // Closed or put aside by another dialog: either way the notice is no longer up.
    m_dialogID.reset();
    if (m_flow)
        m_flow->setShowSignInAgain(false);
}

AccountDeletionCodePrompt::AccountDeletionCodePrompt(AccountDeletionFlow &flow, AccountStore *account,
                                                     QWidget *host)
    : QObject(host)
    , m_flow(&flow)
    , m_account(account)
    , m_host(host)
{
    setObjectName(u"AccountDeletionCodePrompt"_s);
    connect(&flow, &AccountDeletionFlow::showCodeChanged, this, &AccountDeletionCodePrompt::sync);
    sync();
}

AccountDeletionCodePrompt::~AccountDeletionCodePrompt()
{
    if (m_dialog)
        m_dialog->dismiss();
}

SheetDialog *AccountDeletionCodePrompt::dialog() const
{
    return m_dialog;
}

AccountDeletionCodeSheet *AccountDeletionCodePrompt::sheet() const
{
    return m_dialog ? qobject_cast<AccountDeletionCodeSheet *>(m_dialog->content()) : nullptr;
}

void AccountDeletionCodePrompt::sync()
{
    if (!m_flow)
        return;
    if (!m_flow->showCode()) {
        if (!m_dialog)
            return;
        m_dialog->dismiss();
        m_dialog.clear();
        // The window the sheet was over is the one in front again, as a window manager would have it: what runs
        // next (the deletion's dialogs) opens where the user is looking, not under a window that blocks it.
        if (m_host && m_host->window()->isVisible())
            m_host->window()->activateWindow();
        // After the sheet has gone, not inside the change that closed it: what runs may open the step again.
        QTimer::singleShot(0, this, &AccountDeletionCodePrompt::runAfterDismissal);
        return;
    }
    if (m_dialog || !m_host)
        return;
    auto *sheet = new AccountDeletionCodeSheet(*m_flow, m_account);
    const QPointer<AccountDeletionFlow> flow = m_flow;
    m_dialog = new SheetDialog(sheet, [] { return themeWindowBackground(); },
                               [flow] {
                                   if (flow)
                                       flow->setShowCode(false);
                               },
                               m_host->window());
    m_dialog->setObjectName(u"AccountDeletionCodeDialog"_s);
    connect(sheet, &AccountDeletionCodeSheet::contentChanged, this, &AccountDeletionCodePrompt::fitDialog,
            Qt::QueuedConnection);
    fitDialog();
    m_dialog->show();
}

void AccountDeletionCodePrompt::fitDialog()
{
    if (AccountDeletionCodeSheet *shown = sheet())
        m_dialog->setFixedSize(shown->sizeHint());
}

void AccountDeletionCodePrompt::runAfterDismissal()
{
    if (!m_flow || !m_flow->code() || !m_flow->hasAfterCode())
        return;
    const AccountDeletionFlow::Action action = m_flow->takeAfterCode();
    action();
}

} // namespace pelko
