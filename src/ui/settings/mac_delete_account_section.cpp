/*
 * Leads the signed-in user from the delete button through proof of identity and three confirmation
 * dialogs to the deletion request. start() hands over to the flow, whose callback opens dialog 1;
 * advance() leads to dialogs 2 and 3, and confirmFinal() records the wipe choice and sends the
 * request through performDeletion(). m_step is 0 while no dialog is up, including the gap between
 * two dialogs, and m_dialogID counts only while it is above 0. State changes end in sync(), which
 * refreshes the widgets.
 */
#include "ui/settings/mac_delete_account_section.h"

#include "account/wipe/local_wipe_run.h"
#include "account/deletion/account_deletion_flow.h"
#include "ui/kit/sheet_dialog.h"
#include "ui/account/deletion/account_deletion_prompt.h"
#include "account/account_store.h"
#include "core/bilingual_text.h"
#include "core/clock.h"
#include "core/detached_task.h"
#include "core/dialog_center.h"
#include "core/notification_hub.h"
#include "core/snackbar_center.h"
#include "ui/kit/status_badge.h"
#include "ui/kit/theme_colors.h"
#include "ui/onboarding/pelko_loader.h"
#include "ui/settings/local_wipe_toggle.h"
#include "ui/settings/settings_form.h"
#include "ui/settings/sheet_parts.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace pelko {

// Members are initialized in the order the class declares them, and both prompts take a reference
// to the flow, so m_flow must stay declared before them.
MacDeleteAccountSection::MacDeleteAccountSection(AccountStore &account, RecordingController *recorder,
                                                 ProcessingCoordinator *coordinator, QWidget *parent)
    : QWidget(parent)
    , m_account(account)
    , m_recorder(recorder)
    , m_coordinator(coordinator)
    , m_flow(new AccountDeletionFlow(this))
    , m_signInPrompt(new AccountDeletionPrompt(*m_flow, this))
    , m_codePrompt(new AccountDeletionCodePrompt(*m_flow, &account, this))
    , m_group(new SettingsFormGroup(this))
    , m_toggle(new LocalWipeToggle(recorder, coordinator))
    , m_button(new SheetRowButton(false))
    , m_loader(new PelkoLoader(kLoaderSize))
    , m_buttonText(new SheetText(TextStyle{13, FontWeight::regular}, [] { return systemRedColor(); }))
    , m_errorText(new SettingsText(SettingsRow::kStatusStyle, systemRedColor()))
    , m_notice(new SettingsText(SettingsRow::kStatusStyle, secondaryTextColor()))
{
    setObjectName(u"MacDeleteAccountSection"_s);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_group);

    m_group->addRow(m_toggle);
    m_button->setObjectName(u"deleteAccountButton"_s);
    auto *buttonRow = new QHBoxLayout(m_button);
    buttonRow->setContentsMargins(SettingsFormGroup::kSidePadding, SettingsFormGroup::kRowPadding,
                                  SettingsFormGroup::kSidePadding, SettingsFormGroup::kRowPadding);
    buttonRow->setSpacing(8);
    m_loader->setTint(systemRedColor().color());
    buttonRow->addWidget(m_loader, 0, Qt::AlignVCenter);
    buttonRow->addWidget(m_buttonText, 1, Qt::AlignVCenter);
    m_group->addRow(m_button);
    m_group->addFooter(m_errorText);
    m_group->addFooter(m_notice);

    connect(m_button, &QAbstractButton::clicked, this, &MacDeleteAccountSection::start);
    connect(m_flow, &AccountDeletionFlow::checkingChanged, this, &MacDeleteAccountSection::sync);
    connect(m_flow, &AccountDeletionFlow::errorChanged, this, &MacDeleteAccountSection::sync);
    connect(&account, &AccountStore::userChanged, this, &MacDeleteAccountSection::sync);
    connect(&NotificationHub::shared(), &NotificationHub::posted, this, [this](const QString &name) {
        if (name == QLatin1StringView(kLanguageChangedNotification))
            sync();
    });
    connect(&DialogCenter::shared(), &DialogCenter::currentDialogChanged, this, &MacDeleteAccountSection::dialogChanged);
    sync();
}

// The dialog center is shared and outlives this page, so a dialog left up would have buttons whose
// handlers no longer find a page.
MacDeleteAccountSection::~MacDeleteAccountSection()
{
    if (m_step > 0)
        DialogCenter::shared().dismiss(m_dialogID);
}

bool MacDeleteAccountSection::wipe() const
{
    return m_toggle->isOn();
}

// An empty text counts as no error: with an empty m_error and a flow error "Wrong code", the
// flow's text is returned.
std::optional<QString> MacDeleteAccountSection::shownError() const
{
    if (m_error && !m_error->isEmpty())
        return m_error;
    if (m_flow->error() && !m_flow->error()->isEmpty())
        return m_flow->error();
    return std::nullopt;
}

// The wipe choice alters dialogs 2 and 3 only. The default branch serves step 3.
MacDeleteAccountSection::DialogTexts MacDeleteAccountSection::dialogTexts(int step, bool wipe)
{
    const QString cancel = bilingualText(u"取消"_s, u"Cancel"_s);
    switch (step) {
    case 1:
        return {bilingualText(u"删除 Pelko 账户？"_s, u"Delete your Pelko account?"_s),
                bilingualText(u"删除后会在所有设备上退出登录。"_s, u"You’ll be signed out everywhere."_s), cancel,
                bilingualText(u"继续删除账户"_s, u"Continue Deleting Account"_s)};
    case 2:
        return {bilingualText(u"确定要删除吗？"_s, u"Are you sure?"_s),
                wipe ? bilingualText(u"这个账户在这台设备上的录音、笔记和总结会一起删除。音频会马上删除，7 天内恢复账户也找不回来。"_s,
                                     u"This account’s recordings, notes and summaries on this device will be deleted "
                                     u"too. Audio is deleted right away and can’t be recovered, even if you restore "
                                     u"the account within 7 days."_s)
                     : bilingualText(u"这台设备上的录音会保留，可以选择一起删除。"_s,
                                     u"Recordings on this device are kept unless you choose to delete them too."_s),
                cancel, bilingualText(u"确定删除账户"_s, u"Yes, Delete Account"_s)};
    default:
        // The message quotes the label of the destructive button below, so the two must be changed
        // together, in both languages and for both wipe choices.
        return {bilingualText(u"最后一次确认"_s, u"Final confirmation"_s),
                wipe ? bilingualText(u"点「删除账户和本机内容」后会立刻退出登录。"_s,
                                     u"Clicking Delete Account and Local Content signs you out right away."_s)
                     : bilingualText(u"点「删除账户」后会立刻退出登录。"_s,
                                     u"Clicking Delete Account signs you out right away."_s),
                bilingualText(u"保留账户"_s, u"Keep Account"_s),
                wipe ? bilingualText(u"删除账户和本机内容"_s, u"Delete Account and Local Content"_s)
                     : bilingualText(u"删除账户"_s, u"Delete Account"_s)};
    }
}

QString MacDeleteAccountSection::busyText()
{
    return bilingualText(u"正在录音或生成总结，结束后再删除账户和本机内容。"_s,
                         u"Finish recording or summarizing before deleting your account and local content."_s);
}

// The 7 days also appear in dialog 2 and in the notice set by sync(); keep the three in agreement.
QString MacDeleteAccountSection::toastText()
{
    return bilingualText(u"账户将在 7 天后删除，期间登录可恢复"_s, u"Account deletes in 7 days. Sign in to keep it."_s);
}

// Ignored while a deletion or an identity check is running, and when signed out. The flow may call
// back after the page is gone, hence the guarded pointer.
void MacDeleteAccountSection::start()
{
    if (m_deleting || m_flow->checking() || !m_account.isSignedIn())
        return;
    setError(std::nullopt);
    const QPointer<MacDeleteAccountSection> self(this);
    m_flow->start(m_account, [self] {
        if (self)
            self->setStep(1);
    });
}

// advance(1) closes dialog 1, leaves 350 ms with step 0, then opens dialog 2. setStep(0) has to
// come first: it drops any pending call and would otherwise cancel the one just scheduled.
void MacDeleteAccountSection::advance(int from)
{
    setStep(0);
    m_nextDialog = Clock::shared().callAfter(Milliseconds(kDialogGapMs), this, [this, from] { setStep(from + 1); });
}

// wipe() reads the live switch, so its value is copied before the request starts. A retry enters
// at performDeletion() and leaves the copy as it is.
void MacDeleteAccountSection::confirmFinal()
{
    setStep(0);
    m_confirmedWipe = wipe();
    performDeletion();
}

void MacDeleteAccountSection::performDeletion()
{
    setError(std::nullopt);
    // Checked again at the moment of the request, since a recording may have started after the
    // switch was turned on. Without the wipe, a running recording does not hold the deletion back.
    if (m_confirmedWipe && LocalWipe::isBusy(m_recorder, m_coordinator)) {
        setError(busyText());
        return;
    }
    // Keeps it to one request at a time: the flag is set before the coroutine starts and cleared
    // when its result has been handled.
    if (m_deleting)
        return;
    setDeleting(true);
    runDetached(runDeletion());
}

// The page or the account store may be destroyed while the request is pending. Both guarded
// pointers are therefore made before co_await, and no member is touched afterwards until self has
// been checked.
QCoro::Task<> MacDeleteAccountSection::runDeletion()
{
    const QPointer<MacDeleteAccountSection> self(this);
    const QPointer<AccountStore> account(&m_account);
    // The coordinator is passed only when the wipe was confirmed; otherwise the request receives
    // null.
    QCoro::Task<AccountDone> request = m_account.deleteAccount(m_flow->code(), m_confirmedWipe ? m_coordinator : nullptr);
    const AccountDone done = co_await request;
    if (!self)
        co_return;
    if (done) {
        SnackbarCenter::shared().show(toastText(), {}, kToastSeconds);
        setDeleting(false);
        co_return;
    }
    // When the flow takes the failure over, no error is shown here, and its callback can run the
    // deletion again. Any other failure is shown with its description.
    const bool takenOver = account && m_flow->handleDeleteError(done.error(), account, [self] {
        if (self)
            self->performDeletion();
    });
    if (!takenOver)
        setError(done.error().description());
    setDeleting(false);
}

void MacDeleteAccountSection::setStep(int step)
{
    // Comes before the comparison because the step is already 0 during the gap: setStep(0) must
    // still be able to stop the next dialog.
    m_nextDialog.reset();
    if (m_step == step)
        return;
    const int previous = m_step;
    // Set before the dismissal, so that when a dialog is being closed, a dialogChanged() set off
    // by it finds step 0 and has nothing to do.
    m_step = step;
    if (previous > 0)
        DialogCenter::shared().dismiss(m_dialogID);
    if (step > 0)
        presentStep(step);
}

void MacDeleteAccountSection::presentStep(int step)
{
    // The window system may not have named the window in front yet (the code sheet over this page has just
    // closed): this page's window is the one the user looks at, and the dialog belongs over it, not under it.
    if (!QApplication::activeWindow() && window()->isVisible())
        QApplication::setActiveWindow(window());
    // The switch is read as each dialog opens, so the texts match the choice at that moment.
    const DialogTexts texts = dialogTexts(step, wipe());
    DialogModel model;
    model.id = QUuid::createUuid();
    model.title = texts.title;
    model.message = texts.message;
    model.width = kDialogWidth;
    const QPointer<MacDeleteAccountSection> self(this);
    // Steps 1 and 2 lead on to the next dialog, step 3 to the request. The dialog center holds
    // these handlers, so they check that the page still exists.
    const auto destructive = [self, step] {
        if (!self)
            return;
        if (step < 3)
            self->advance(step);
        else
            self->confirmFinal();
    };
    model.actions = {
        DialogAction{QUuid::createUuid(), texts.cancel, DialogAction::Kind::cancel,
                     [self] {
                         if (self)
                             self->setStep(0);
                     }},
        DialogAction{QUuid::createUuid(), texts.destructive, DialogAction::Kind::destructive, destructive},
    };
    // Stored before present(), because dialogChanged() looks the dialog up by this id and would
    // reset the step if it still held the previous one.
    m_dialogID = model.id;
    DialogCenter::shared().present(std::move(model));
}

// Runs for changes to other dialogs too, so it looks for its own id first. The step is set
// directly because there is no dialog left to dismiss.
void MacDeleteAccountSection::dialogChanged()
{
    // Closed by any other means than its buttons (Escape): back to idle.
    if (m_step > 0 && !DialogCenter::shared().isShown(m_dialogID))
        m_step = 0;
}

void MacDeleteAccountSection::setDeleting(bool deleting)
{
    m_deleting = deleting;
    sync();
}

// Changes only the page's own error. Clearing it does not remove an error held by the flow, which
// shownError() then returns.
void MacDeleteAccountSection::setError(const std::optional<QString> &error)
{
    m_error = error;
    sync();
}

// Safe to repeat, as it computes everything from the current state. A running request and an
// identity check count alike as working: the loader shows, and the button and the switch are
// locked. Texts are set each time so that a language change reaches them.
void MacDeleteAccountSection::sync()
{
    m_group->setVisible(m_account.isSignedIn());
    const bool working = m_deleting || m_flow->checking();
    m_loader->setVisible(working);
    m_button->setEnabled(!working);
    m_toggle->setControlsEnabled(!working);
    m_buttonText->setText(bilingualText(u"删除账户…"_s, u"Delete Account…"_s));
    const std::optional<QString> failure = shownError();
    m_errorText->setText(failure.value_or(QString()));
    m_errorText->setVisible(failure.has_value());
    m_notice->setText(bilingualText(u"你的账户和服务器上的数据会在 7 天后永久删除。7 天内登录，可以继续使用账户。"_s,
                                    u"Your account and its server data will be permanently deleted in 7 days. Sign "
                                    u"in within 7 days to keep using your account."_s));
}

} // namespace pelko
