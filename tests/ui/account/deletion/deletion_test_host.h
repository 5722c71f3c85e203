#pragma once
// What a settings section does with a deletion, in small: it owns one flow, attaches both prompts, confirms at
// once and deletes through the account store with the flow's code; a refusal goes back to the flow, and what the
// flow does not take is kept as the host's own error text.
#include "account/account_store.h"
#include "account/deletion/account_deletion_flow.h"
#include "core/detached_task.h"
#include "ui/account/deletion/account_deletion_code_sheet.h"
#include "ui/account/deletion/account_deletion_prompt.h"

#include <QPointer>
#include <QWidget>

namespace pelko::test {

class DeletionTestHost : public QWidget
{
    QPointer<AccountStore> m_account;

public:
    explicit DeletionTestHost(AccountStore &account)
        : m_account(&account)
        , flow(new AccountDeletionFlow(this))
        , prompt(new AccountDeletionPrompt(*flow, this))
        , codePrompt(new AccountDeletionCodePrompt(*flow, &account, this))
    {
        resize(640, 480);
    }

    AccountDeletionFlow *flow;
    AccountDeletionPrompt *prompt;
    AccountDeletionCodePrompt *codePrompt;
    // How often the deletion ran, what it sent, and how it ended.
    int deletionRuns = 0;
    bool deleted = false;
    std::optional<QString> shownError;

    void startDeletion()
    {
        flow->start(*m_account, [this] { deleteNow(); });
    }
    AccountDeletionCodeSheet *sheet() const { return codePrompt->sheet(); }

private:
    void deleteNow()
    {
        ++deletionRuns;
        runDetached(deletion(this, flow->code()));
    }
    static QCoro::Task<> deletion(QPointer<DeletionTestHost> self, std::optional<QString> code)
    {
        QCoro::Task<AccountDone> running = self->m_account->deleteAccount(code, nullptr);
        const AccountDone done = co_await std::move(running);
        if (!self)
            co_return;
        if (done) {
            self->deleted = true;
            co_return;
        }
        DeletionTestHost *host = self;
        if (!host->flow->handleDeleteError(done.error(), host->m_account, [host] { host->deleteNow(); }))
            host->shownError = done.error().description();
    }
};

} // namespace pelko::test
