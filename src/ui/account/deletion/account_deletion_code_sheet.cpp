/*
 * Shows the code step of an AccountDeletionFlow and passes the user's actions back to it. Flow
 * signals, typed digits and countdown ticks all end in refresh, which sets the texts and buttons
 * from the flow's state and the sheet's own m_code and m_resendIn. A detached coroutine counts
 * down the resend wait from the flow's last send time and is restarted whenever that time changes.
 * The flow is held weakly, so the handlers test it before use.
 */
#include "ui/account/deletion/account_deletion_code_sheet.h"

#include "account/deletion/account_deletion_flow.h"
#include "core/bilingual_text.h"
#include "core/clock.h"
#include "core/detached_task.h"
#include "ui/account/account_sign_in_view.h"
#include "ui/account/account_text.h"
#include "ui/account/error_line.h"
#include "ui/account/widgets/account_button_styles.h"
#include "ui/account/widgets/auth_labels.h"
#include "ui/account/widgets/code_field.h"
#include "ui/kit/sheet_icon_button.h"
#include "ui/kit/styled_button.h"
#include "ui/kit/theme_colors.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QShortcut>
#include <QVBoxLayout>
#include <chrono>

using namespace Qt::StringLiterals;

namespace pelko {

AccountDeletionCodeSheet::AccountDeletionCodeSheet(AccountDeletionFlow &flow, AccountStore *account,
                                                   QWidget *parent)
    : QWidget(parent)
    , m_flow(&flow)
    , m_account(account)
{
    setObjectName(u"AccountDeletionCodeSheet"_s);
    setFixedWidth(kWidth);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(kInset, kInset, kInset, kInset);
    column->setSpacing(kBlockSpacing);

    auto *header = new QHBoxLayout;
    header->setSpacing(0);
    header->setAlignment(Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(kHeaderSpacing);
    texts->addWidget(new AccountText(bilingualText(u"输入验证码"_s, u"Enter the code"_s), {20, FontWeight::bold},
                                     [] { return primaryTextColor(); }, this));
    m_message = new AccountText({}, {13, FontWeight::regular}, &accountSecondaryColor, this);
    texts->addWidget(m_message);
    texts->addWidget(new AccountText(graceText(), {13, FontWeight::regular}, &accountSecondaryColor, this));
    header->addLayout(texts, 1);
    header->addSpacing(8);
    m_close = new SheetIconButton(u"xmark"_s, bilingualText(u"关闭"_s, u"Close"_s), [this] { closeStep(); }, this);
    header->addWidget(m_close, 0, Qt::AlignTop);
    column->addLayout(header);
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    // Escape acts only while the focus is in this sheet or one of its children.
    escape->setContext(Qt::WidgetWithChildrenShortcut);
    connect(escape, &QShortcut::activated, this, &AccountDeletionCodeSheet::closeStep);

    auto *controls = new QVBoxLayout;
    controls->setSpacing(kControlSpacing);
    m_codeField = new CodeField(kCodeBox, [this] { submit(); }, this);
    connect(m_codeField, &CodeField::codeChanged, this, &AccountDeletionCodeSheet::setCode);
    controls->addWidget(m_codeField);
    m_continue = makeAuthButton({}, true, this);
    connect(m_continue, &QAbstractButton::clicked, this, &AccountDeletionCodeSheet::submit);
    controls->addWidget(m_continue);
    auto *resendRow = new QHBoxLayout;
    resendRow->addStretch(1);
    m_resend = makeTextLinkButton({}, 12.5, FontWeight::medium, this);
    connect(m_resend, &QAbstractButton::clicked, this, &AccountDeletionCodeSheet::resend);
    resendRow->addWidget(m_resend);
    controls->addLayout(resendRow);
    column->addLayout(controls);

    m_errorLine = new ErrorLine(this);
    column->addWidget(m_errorLine);

    // One loop can connect these signals because their member pointers share a type.
    // lastSentChanged is connected separately, since it has to restart the countdown rather than
    // only redraw.
    for (const auto changed : {&AccountDeletionFlow::sendingChanged, &AccountDeletionFlow::codeSentChanged,
                               &AccountDeletionFlow::codeErrorChanged, &AccountDeletionFlow::maskedEmailChanged})
        connect(&flow, changed, this, &AccountDeletionCodeSheet::refresh);
    connect(&flow, &AccountDeletionFlow::lastSentChanged, this, &AccountDeletionCodeSheet::restartCountdown);
    // Must follow the creation of the widgets above, since refresh writes to the message, buttons
    // and error line. It also fills in the titles that were left empty there.
    refresh();
    restartCountdown();
}

AccountDeletionCodeSheet::~AccountDeletionCodeSheet()
{
    // Ends a countdown that is still sleeping, instead of leaving it to wake and find the sheet
    // gone.
    m_countdown.cancel();
}

// The address matters only once a code has been sent: with codeSent false, a present maskedEmail
// is ignored.
QString AccountDeletionCodeSheet::message(bool codeSent, const std::optional<QString> &maskedEmail)
{
    QString sent;
    if (!codeSent)
        sent = bilingualText(u"我们会给你的账户邮箱发一个 6 位验证码。"_s, u"We’ll email you a 6-digit code."_s);
    else if (maskedEmail)
        sent = bilingualText(u"6 位验证码已发到 "_s + *maskedEmail,
                             LocalizedText(u"We sent a 6-digit code to %@"_s, {*maskedEmail}));
    else
        sent = bilingualText(u"6 位验证码已发到你的账户邮箱。"_s, u"We sent a 6-digit code to your account’s email."_s);
    return bilingualText(u"删除账户前要先确认是你本人。"_s, u"Confirm it’s you before deleting your account."_s)
           + u'\n' + sent;
}

QString AccountDeletionCodeSheet::graceText()
{
    return bilingualText(u"你的账户和服务器上的数据会在 7 天后永久删除。7 天内登录，可以继续使用账户。"_s,
                         u"Your account and its server data will be permanently deleted in 7 days. Sign in within "
                         u"7 days to keep using your account."_s);
}

void AccountDeletionCodeSheet::submit()
{
    // The code field calls submit directly as well as Continue, so disabling the button alone
    // would not stop a second submission during a request.
    if (!m_flow || m_flow->sending())
        return;
    m_flow->submitCode(m_code);
}

void AccountDeletionCodeSheet::resend()
{
    // Empties both the visible boxes and m_code. If the field has already reported the change, the
    // second call finds equal text and returns early; either way refresh has disabled Continue.
    m_codeField->setCode(QString());
    setCode(QString());
    if (m_flow)
        m_flow->sendCode(m_account);
}

void AccountDeletionCodeSheet::closeStep()
{
    if (m_flow)
        m_flow->setShowCode(false);
}

QSize AccountDeletionCodeSheet::sizeHint() const
{
    // The wrapped texts make the height depend on the width. heightForWidth gives -1 when the
    // layout has no such dependency, and the ordinary size hint then supplies the height.
    const int height = heightForWidth(kWidth);
    return {kWidth, height > 0 ? height : QWidget::sizeHint().height()};
}

void AccountDeletionCodeSheet::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Puts the focus in the code boxes on showing, so the user can type without clicking first.
    m_codeField->setFocused(true);
}

void AccountDeletionCodeSheet::setCode(const QString &code)
{
    if (code == m_code)
        return;
    m_code = code;
    refresh();
}

void AccountDeletionCodeSheet::setResendIn(int seconds)
{
    if (seconds == m_resendIn)
        return;
    m_resendIn = seconds;
    refresh();
}

void AccountDeletionCodeSheet::restartCountdown()
{
    // The old token is cancelled before it is replaced, otherwise two countdowns would run side by
    // side. The new run needs a fresh token, because a cancelled one would end it at its first
    // sleep.
    m_countdown.cancel();
    m_countdown = CancelToken();
    runDetached(countdown(this, m_countdown));
}

// Each tick reads the wall time afresh, so a slow tick never leaves the count behind; a cancelled sleep ends the
// task without a last write.
QCoro::Task<> AccountDeletionCodeSheet::countdown(QPointer<AccountDeletionCodeSheet> self, CancelToken cancel)
{
    if (!self || !self->m_flow)
        co_return;
    // Written before the first sleep, so the right wait shows without a second's delay. A wait of
    // 0 skips the loop altogether.
    self->setResendIn(AccountDeletionFlow::resendWait(self->m_flow->lastSent(), Date::now()));
    while (self && self->m_resendIn > 0) {
        QCoro::Task<bool> tick = Clock::shared().sleep(std::chrono::seconds(1), cancel);
        const bool slept = co_await std::move(tick);
        // Anything may have happened during the sleep: the sheet or flow may be destroyed, or a
        // restart may have replaced this run. The token is tested even after a full sleep, so a
        // replaced countdown does not write beside its successor.
        if (!slept || cancel.isCancelled() || !self || !self->m_flow)
            co_return;
        self->setResendIn(AccountDeletionFlow::resendWait(self->m_flow->lastSent(), Date::now()));
    }
}

void AccountDeletionCodeSheet::refresh()
{
    if (!m_flow)
        return;
    const bool sending = m_flow->sending();
    const QString shown = message(m_flow->codeSent(), m_flow->maskedEmail());
    // Compared before setText, which overwrites the old text; the error line below is handled in
    // the same way.
    const bool messageChanged = m_message->text() != shown;
    m_message->setText(shown);
    setBusyButtonTitle(m_continue, sending, bilingualText(u"继续"_s, u"Continue"_s));
    // Needs the exact code length, so one missing digit keeps Continue disabled, as does a request
    // in flight.
    m_continue->setEnabled(!sending && m_code.size() == AccountDeletionFlow::kCodeLength);
    m_resend->setText(AccountSignInView::resendTitle(m_resendIn));
    // With 1 second left the link is still disabled; at 0 it becomes usable unless a request is
    // running.
    m_resend->setEnabled(m_resendIn <= 0 && !sending);
    const bool errorChanged = m_errorLine->text() != m_flow->codeError();
    m_errorLine->setText(m_flow->codeError());
    // Only the message and the error count as height changes. A countdown tick alters just the
    // resend title, so it does not emit the signal every second.
    if (messageChanged || errorChanged)
        Q_EMIT contentChanged();
}

} // namespace pelko
