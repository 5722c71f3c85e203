/*
 * Drives a sign-in page as a small state machine: the active SignInFlow holds the step, and each
 * step change makes showStep() replace the content widget and its control pointers. User input
 * lands in setters that update a field and call refresh(), which derives every control's text,
 * visibility and enabled state from those fields. Requests to the store run as detached coroutines
 * whose results are applied only if the page still exists. One m_busy flag, shared by the e-mail,
 * Google and Apple paths, keeps a second request from starting. A successful sign-in of any kind
 * ends in finishSignIn().
 */
#include "ui/account/account_sign_in_view.h"

#include "account/account_input.h"
#include "account/account_store.h"
#include "account/browser_apple_auth.h"
#include "account/google_web_auth.h"
#include "account/recording_consent_gate.h"
#include "core/bilingual_text.h"
#include "core/clock.h"
#include "core/detached_task.h"
#include "core/snackbar_center.h"
#include "ui/account/account_text.h"
#include "ui/account/code_send_register.h"
#include "ui/account/error_line.h"
#include "ui/account/legal_sheet.h"
#include "ui/account/marketing_opt_in_row.h"
#include "ui/account/widgets/auth_labels.h"
#include "ui/account/widgets/code_field.h"
#include "ui/kit/sheet_icon_button.h"
#include "ui/kit/styled_button.h"
#include "ui/kit/theme_colors.h"
#include "ui/onboarding/pelko_loader.h"

#include <QAbstractButton>
#include <QDialog>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QShortcut>
#include <QVBoxLayout>
#include <variant>

using namespace Qt::StringLiterals;

namespace pelko {

namespace account_sign_in_view_detail {

// Waits for a request and hands its outcome to finish, unless the page was destroyed meanwhile.
// The finish callbacks capture a raw `this`, so the QPointer check after the wait is what keeps
// them off a deleted page. The parameters are taken by value so that they live in the coroutine
// frame for the whole wait.
template<typename Outcome>
QCoro::Task<> awaitOutcome(QPointer<AccountSignInView> view, QCoro::Task<Outcome> running,
                           std::function<void(const Outcome &)> finish)
{
    const Outcome outcome = co_await std::move(running);
    if (view)
        finish(outcome);
}

QCoro::Task<> loadConfig(QPointer<AccountStore> account)
{
    if (!account)
        co_return;
    // The task is kept in a local, so it stays alive across the suspension.
    auto running = account->loadAuthConfig();
    co_await std::move(running);
}

} // namespace account_sign_in_view_detail

// The order of construction matters: the header and the error line must exist before showStep(),
// which inserts the step in front of m_errorLine and, through refresh(), writes the titles.
AccountSignInView::AccountSignInView(AccountStore &account, Layout layout, SignInFlow *flow,
                                     std::function<void()> onClose, QWidget *parent)
    : QWidget(parent)
    , m_account(&account)
    , m_layout(layout)
    , m_flow(flow)
    , m_onClose(std::move(onClose))
    , m_ownFlow(new SignInFlow(this))
    , m_agreed(RecordingConsentGate::termsAccepted())
    , m_column(new QVBoxLayout(this))
{
    setObjectName(u"AccountSignInView"_s);
    const int inset = layout == Layout::page ? 0 : 24;
    m_column->setContentsMargins(inset, inset, inset, inset);
    m_column->setSpacing(18);
    buildHeader();
    if (layout == Layout::page)
        m_column->addSpacing(12);
    m_errorLine = new ErrorLine(this);
    m_column->addWidget(m_errorLine);
    if (layout == Layout::page)
        m_column->addStretch(1);
    m_column->addWidget(new AccountText(
        bilingualText(u"录音音频只保存在这台设备上；录音里的文字（转录、总结、笔记）会加密上传并同步到你的账户，"
                      u"在你的其他设备上登录同一个账户就能看到。"_s,
                      u"Audio stays on this device. The text from your recordings (transcripts, summaries, notes) is "
                      u"encrypted, uploaded and synced to your account, so it shows up on your other devices when you "
                      u"sign in."_s),
        {12, FontWeight::regular}, &accountSecondaryColor, this));

    SignInFlow &flowInUse = activeFlow();
    connect(&flowInUse, &SignInFlow::stepChanged, this, &AccountSignInView::showStep);
    // Going back drops the message of the step being left; backCountChanged is what tells the page
    // that the move was backwards.
    connect(&flowInUse, &SignInFlow::backCountChanged, this, [this] { setError(std::nullopt); });
    connect(&account, &AccountStore::googleAvailableChanged, this, &AccountSignInView::refresh);
    if (layout == Layout::sheet) {
        auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
        escape->setContext(Qt::WidgetWithChildrenShortcut);
        connect(escape, &QShortcut::activated, this, &AccountSignInView::cancel);
    }
    // The first content is built by hand because no stepChanged has fired yet. A host's flow may
    // already stand at a later step, and then the page opens there.
    showStep();
    restartCountdown();
}

AccountSignInView::~AccountSignInView()
{
    // A tips-and-offers choice nobody signed in with is dropped with the page; a sign-in made here has already
    // taken it.
    if (m_account && !m_account->isSignedIn())
        m_account->setPendingMarketingChoice(std::nullopt);
    // The sheet's dismiss callback captures this page, so the sheet must not stay behind once the
    // page is gone.
    if (m_legalSheet)
        m_legalSheet->deleteLater();
}

// Sheet and card have a fixed preferred width of 480 and the height the wrapped texts need at that
// width. heightForWidth() gives -1 when the layout has no such dependency, and the natural height
// is used then.
QSize AccountSignInView::sizeHint() const
{
    const QSize natural = QWidget::sizeHint();
    if (m_layout == Layout::page)
        return natural;
    return {kNaturalWidth, heightForWidth(kNaturalWidth) > 0 ? heightForWidth(kNaturalWidth) : natural.height()};
}

// Back and Close exist only in the sheet layout; in the others both pointers stay null, which is
// why updateHeader() tests them. The title and subtitle start empty and get their text from
// updateHeader().
void AccountSignInView::buildHeader()
{
    auto *header = new QHBoxLayout;
    header->setSpacing(0);
    header->setAlignment(Qt::AlignTop);
    const bool page = m_layout == Layout::page;
    if (m_layout == Layout::sheet) {
        m_back = new SheetIconButton(u"chevron.left"_s, bilingualText(u"返回"_s, u"Back"_s), [this] { goBack(); },
                                     this);
        header->addWidget(m_back, 0, Qt::AlignTop);
        header->addSpacing(4);
    }
    auto *titles = new QVBoxLayout;
    titles->setSpacing(5);
    m_title = new AccountText({}, {page ? 28.0 : 20.0, FontWeight::bold}, [] { return primaryTextColor(); }, this);
    m_subtitle = new AccountText({}, {page ? 16.0 : 13.0, FontWeight::regular}, &accountSecondaryColor, this);
    titles->addWidget(m_title);
    titles->addWidget(m_subtitle);
    header->addLayout(titles, 1);
    header->addSpacing(8);
    if (m_layout == Layout::sheet) {
        m_close = new SheetIconButton(u"xmark"_s, bilingualText(u"关闭"_s, u"Close"_s), [this] {
            // onClose may be empty, and calling an empty std::function throws.
            if (m_onClose)
                m_onClose();
        }, this);
        header->addWidget(m_close, 0, Qt::AlignTop);
    }
    m_column->addLayout(header);
}

QString AccountSignInView::title(SignInFlow::Step step)
{
    switch (step) {
    case SignInFlow::Step::choose:
        return bilingualText(u"登录 Pelko"_s, u"Sign in to Pelko"_s);
    case SignInFlow::Step::email:
        return bilingualText(u"用邮箱登录"_s, u"Sign in with Email"_s);
    case SignInFlow::Step::code:
        return bilingualText(u"输入验证码"_s, u"Enter the code"_s);
    }
    return {};
}

// The address is used only by the code step. It is joined on in the Chinese text and put in place
// of %@ in the English one, so the two can order their words differently.
QString AccountSignInView::subtitle(SignInFlow::Step step, const QString &email)
{
    switch (step) {
    case SignInFlow::Step::choose:
        return bilingualText(u"第一次登录会自动创建账户。"_s, u"We’ll create an account the first time you sign in."_s);
    case SignInFlow::Step::email:
        return bilingualText(u"我们会给这个邮箱发一个 6 位验证码。"_s, u"We’ll email you a 6-digit code."_s);
    case SignInFlow::Step::code:
        return bilingualText(u"6 位验证码已发到 "_s + email, LocalizedText(u"We sent a 6-digit code to %@"_s, {email}));
    }
    return {};
}

// Below 1 there is no wait and the plain action is offered. With 42 left, the English text is
// "Send again in 42s". resendTitle() uses the same threshold.
QString AccountSignInView::sendTitle(int resendIn)
{
    if (resendIn < 1)
        return bilingualText(u"发送验证码"_s, u"Send Code"_s);
    return bilingualText(QString::number(resendIn) + u" 秒后可重新发送"_s,
                         LocalizedText(u"Send again in %@s"_s, {QString::number(resendIn)}));
}

QString AccountSignInView::resendTitle(int resendIn)
{
    if (resendIn < 1)
        return bilingualText(u"重新发送验证码"_s, u"Resend code"_s);
    return bilingualText(QString::number(resendIn) + u" 秒后可重新发送"_s,
                         LocalizedText(u"Resend in %@s"_s, {QString::number(resendIn)}));
}

// Replaces the shown step with the one the flow is at. The pointers are cleared before building
// because each build function sets only its own step's controls, and refresh() takes a non-null
// pointer as "on screen". A pointer left over from the old step would lead it to a widget about to
// be deleted.
void AccountSignInView::showStep()
{
    if (m_stepContent) {
        // Gone from the page at once; deleted later, since this may run inside one of its own buttons' clicks.
        m_stepContent->hide();
        m_column->removeWidget(m_stepContent);
        m_stepContent->deleteLater();
    }
    m_emailButton = m_googleButton = m_appleCancel = m_googleCancel = nullptr;
    m_termsButton = m_privacyButton = m_sendButton = m_haveCodeButton = m_signInButton = m_resendButton = nullptr;
    m_appleButton = nullptr;
    m_appleWaiting = m_googleWaiting = nullptr;
    m_consentBox = nullptr;
    m_marketingRow = nullptr;
    m_emailField = nullptr;
    m_codeField = nullptr;

    switch (activeFlow().step()) {
    case SignInFlow::Step::choose:
        m_stepContent = buildChooseStep();
        break;
    case SignInFlow::Step::email:
        m_stepContent = buildEmailStep();
        break;
    case SignInFlow::Step::code:
        m_stepContent = buildCodeStep();
        break;
    }
    // After the header (and the page layout's spacer), before the error line.
    m_column->insertWidget(m_column->indexOf(m_errorLine), m_stepContent);
    // A child added to a parent that is already visible stays hidden until it is shown, and the
    // focus calls below need a visible field.
    m_stepContent->show();
    refresh();

    // This work waits until the controls exist and are up to date, since it focuses them or
    // triggers another refresh().
    switch (activeFlow().step()) {
    case SignInFlow::Step::choose:
        if (m_account) {
            // The store gets the choice even if the user never touches the row. The configuration
            // is loaded as well, and googleAvailableChanged then brings the Google button in
            // through refresh().
            m_account->setPendingMarketingChoice(m_marketingOptIn);
            runDetached(account_sign_in_view_detail::loadConfig(m_account));
        }
        break;
    case SignInFlow::Step::email:
        m_emailField->setFocus();
        // The address may already have a wait running, for instance after coming back from the
        // code step, so the countdown is read again here.
        refreshResendCountdown();
        break;
    case SignInFlow::Step::code:
        m_codeField->setFocused(true);
        break;
    }
}

// Brings every control of the shown step in line with the state.
void AccountSignInView::refresh()
{
    updateHeader();
    const bool googleAvailable = m_account && m_account->googleAvailable();
    // Choosing e-mail only changes the step and starts no request, so it depends on the consent
    // alone and not on m_busy.
    if (m_emailButton)
        m_emailButton->setEnabled(m_agreed);
    if (m_googleButton) {
        m_googleButton->setVisible(googleAvailable);
        m_googleButton->setEnabled(!m_busy && m_agreed);
        const bool loading = m_busy && m_googleBusy;
        // refresh() runs on every keystroke and countdown tick, so the content is swapped only
        // when the loading state differs from the one kept in the property. On a new button the
        // property reads as false and content() is null, and the second test installs the label.
        if (m_googleButton->property("loading").toBool() != loading || !m_googleButton->content()) {
            m_googleButton->setProperty("loading", loading);
            if (QWidget *shown = m_googleButton->content())
                shown->hide();
            if (loading)
                m_googleButton->setContent(new PelkoLoader(18));
            else
                m_googleButton->setContent(new GoogleAuthLabel(m_googleButton->text(),
                                                               [] { return primaryTextColor(); }));
        }
    }
    if (m_appleButton)
        m_appleButton->setEnabled(!m_busy && m_agreed);
    if (m_appleWaiting)
        m_appleWaiting->setVisible(m_appleBrowserBusy);
    if (m_googleWaiting)
        m_googleWaiting->setVisible(m_googleBusy);
    // This cannot loop: toggled fires only on a real change, and setAgreed() returns at once when
    // the value equals m_agreed.
    if (m_consentBox)
        m_consentBox->setChecked(m_agreed);

    const auto applyTitle = [this](StyledButton *button, const QString &title) {
        setBusyButtonTitle(button, m_busy, title);
    };
    if (m_sendButton) {
        applyTitle(m_sendButton, sendTitle(m_resendIn));
        m_sendButton->setEnabled(!m_busy && isValidEmail(m_email) && m_resendIn <= 0);
    }
    if (m_haveCodeButton)
        m_haveCodeButton->setVisible(m_resendIn > 0);
    if (m_signInButton) {
        applyTitle(m_signInButton, bilingualText(u"登录"_s, u"Sign In"_s));
        m_signInButton->setEnabled(!m_busy && m_code.size() == kCodeLength);
    }
    if (m_resendButton) {
        m_resendButton->setText(resendTitle(m_resendIn));
        m_resendButton->setEnabled(m_resendIn <= 0 && !m_busy);
    }
}

// In the sheet exactly one of the two buttons shows: Close on the first step, Back on the others.
// The subtitle can contain the address, so it is rewritten on each refresh.
void AccountSignInView::updateHeader()
{
    const SignInFlow::Step step = activeFlow().step();
    m_title->setText(title(step));
    m_subtitle->setText(subtitle(step, m_email));
    if (m_back)
        m_back->setVisible(step != SignInFlow::Step::choose);
    if (m_close)
        m_close->setVisible(step == SignInFlow::Step::choose);
}

// Serves both typing and calls from code. m_email is assigned before the field is written, so the
// textChanged that setText() emits comes back here and stops at the first test. While typing, the
// field already holds the text and is left alone, which keeps the cursor in place. The wait
// belongs to an address, so it is looked up again for the new one.
void AccountSignInView::setEmail(const QString &email)
{
    if (email == m_email)
        return;
    m_email = email;
    if (m_emailField && m_emailField->text() != email)
        m_emailField->setText(email);
    refreshResendCountdown();
    refresh();
}

void AccountSignInView::setCode(const QString &code)
{
    m_code = code;
    if (m_codeField && m_codeField->code() != code)
        m_codeField->setCode(code);
    refresh();
}

void AccountSignInView::setBusy(bool busy)
{
    m_busy = busy;
    refresh();
}

void AccountSignInView::setError(std::optional<QString> error)
{
    if (error == m_error)
        return;
    m_error = std::move(error);
    m_errorLine->setText(m_error);
}

// An unchanged value returns before restartCountdown(), so reading the same wait again does not
// cut short or prolong the second already running.
void AccountSignInView::setResendIn(int seconds)
{
    if (seconds == m_resendIn)
        return;
    m_resendIn = seconds;
    restartCountdown();
    refresh();
}

void AccountSignInView::refreshResendCountdown()
{
    setResendIn(CodeSendRegister::shared().resendIn(m_email));
}

// One second at a time, on the process clock: each step changes `resendIn`, which schedules the next.
void AccountSignInView::restartCountdown()
{
    // Dropping the pending call first leaves at most one countdown going. From 3, the calls set 2,
    // 1 and 0, and at 0 the test below returns without scheduling another.
    m_countdown.reset();
    if (m_resendIn < 1)
        return;
    m_countdown = Clock::shared().callAfter(std::chrono::seconds(1), this, [this] { setResendIn(m_resendIn - 1); });
}

void AccountSignInView::goBack()
{
    switch (activeFlow().step()) {
    case SignInFlow::Step::choose:
        return;
    case SignInFlow::Step::email:
        activeFlow().goBack(SignInFlow::Step::choose);
        return;
    case SignInFlow::Step::code:
        activeFlow().goBack(SignInFlow::Step::email);
        return;
    }
}

// Acts under the same condition that makes Close visible: the sheet layout on its first step. On
// later steps it does nothing.
void AccountSignInView::cancel()
{
    if (m_layout == Layout::sheet && activeFlow().step() == SignInFlow::Step::choose && m_onClose)
        m_onClose();
}

void AccountSignInView::chooseEmail()
{
    if (!m_agreed)
        return;
    setError(std::nullopt);
    activeFlow().setStep(SignInFlow::Step::email);
}

void AccountSignInView::toggleAgreed()
{
    setAgreed(!m_agreed);
}

// Only ticking is recorded with the consent gate; clearing the box changes just this page's state
// and disables the sign-in buttons.
void AccountSignInView::setAgreed(bool agreed)
{
    if (agreed == m_agreed)
        return;
    m_agreed = agreed;
    if (m_agreed)
        RecordingConsentGate::recordTermsAcceptance();
    refresh();
}

void AccountSignInView::setMarketingOptIn(bool optIn)
{
    if (optIn == m_marketingOptIn)
        return;
    m_marketingOptIn = optIn;
    // Needed when the change came from code rather than from the row. The toggled signal this
    // emits ends at the equality test above, because m_marketingOptIn is already updated.
    if (m_marketingRow && m_marketingRow->isChecked() != optIn)
        m_marketingRow->setChecked(optIn);
    if (m_account)
        m_account->setPendingMarketingChoice(optIn);
}

void AccountSignInView::useExistingCode()
{
    // Cleared before the step changes, because buildCodeStep() fills the new field from m_code and
    // would otherwise show an old code.
    setCode(QString());
    setError(std::nullopt);
    activeFlow().setStep(SignInFlow::Step::code);
}

// On success onSuccess runs before busy is lifted, so the controls stay disabled until the page
// has moved on. On failure the message is set before onError, because sendCode()'s handler looks
// at m_error to tell which failure it was.
void AccountSignInView::runAccountAction(std::function<QCoro::Task<AccountDone>()> operation,
                                         std::function<void()> onSuccess, std::function<void()> onError)
{
    setBusy(true);
    setError(std::nullopt);
    auto finish = [this, onSuccess = std::move(onSuccess), onError = std::move(onError)](const AccountDone &done) {
        if (done) {
            onSuccess();
            setBusy(false);
            return;
        }
        setError(done.error().description());
        onError();
        setBusy(false);
    };
    auto running = operation();
    runDetached(
        account_sign_in_view_detail::awaitOutcome<AccountDone>(this, std::move(running), std::move(finish)));
}

void AccountSignInView::sendCode()
{
    if (m_busy || !isValidEmail(m_email) || !m_account)
        return;
    // The address can be edited while the request runs, so the one that was sent is kept and the
    // send is recorded under it.
    const QString typed = m_email;
    QPointer<AccountStore> account = m_account;
    runAccountAction(
        [account, typed] { return account->startEmailSignIn(typed); },
        [this, typed] {
            // The wait is set and the old code cleared before the step changes, so the code step
            // is built with its final state: an empty field and a running resend countdown.
            CodeSendRegister::shared().record(typed);
            setResendIn(CodeSendRegister::kResendSeconds);
            setCode(QString());
            activeFlow().setStep(SignInFlow::Step::code);
        },
        [this, typed] {
            // onError receives no error value, so a rate limit is recognised by comparing the
            // message just shown with that error's text. An address already in the register keeps
            // its entry, so its wait does not start over; an unknown one is entered now so that a
            // countdown appears.
            if (m_error == AccountError(AccountError::rateLimited).description()) {
                if (!CodeSendRegister::shared().contains(typed))
                    CodeSendRegister::shared().record(typed);
                refreshResendCountdown();
            }
        });
}

// Both the code field's callback and the button lead here, and the busy test lets only the first
// of them start a request. A failure empties the code so that the user can type again, while the
// message stays.
void AccountSignInView::verifyCode()
{
    if (m_busy || m_code.size() != kCodeLength || !m_account)
        return;
    QPointer<AccountStore> account = m_account;
    const QString email = m_email;
    const QString code = m_code;
    runAccountAction(
        [account, email, code] { return account->verifyEmailCode(email, code); },
        [this] { finishSignIn(); }, [this] { setCode(QString()); });
}

void AccountSignInView::startGoogleSignIn()
{
    if (!m_busy && m_agreed && m_account)
        runProviderSignIn(&AccountStore::signInWithGoogle, &AccountSignInView::m_googleBusy);
}

// Touches no flags. The running request ends, and its finish callback in runProviderSignIn()
// clears them and hides the waiting row.
void AccountSignInView::cancelGoogleSignIn()
{
    GoogleWebAuth::cancel();
}

void AccountSignInView::startBrowserAppleSignIn()
{
    if (!m_busy && m_agreed && m_account)
        runProviderSignIn(&AccountStore::signInWithAppleInBrowser, &AccountSignInView::m_appleBrowserBusy);
}

void AccountSignInView::cancelBrowserAppleSignIn()
{
    BrowserAppleAuth::cancel();
}

// A browser sign-in: its flag and busy at once, then the store's run. A cancellation shows nothing; any other
// failure shows the store's text.
template<typename Failure>
void AccountSignInView::runProviderSignIn(QCoro::Task<std::expected<void, Failure>> (AccountStore::*start)(),
                                          bool AccountSignInView::*flag)
{
    // Set before setBusy(), whose refresh() reads the flag to show the waiting row and, for
    // Google, the loader in the button.
    this->*flag = true;
    setBusy(true);
    setError(std::nullopt);
    auto finish = [this, flag](const std::expected<void, Failure> &outcome) {
        if (outcome)
            finishSignIn();
        else if (const auto *error = std::get_if<AccountError>(&outcome.error()))
            setError(error->description());
        // Cleared before setBusy(false), so that the single refresh() there sees both values and
        // hides the row while enabling the buttons.
        this->*flag = false;
        setBusy(false);
    };
    // QPointer has no ->* operator, so the member pointer is applied to the raw pointer. The
    // callers have checked that it is not null.
    auto running = (m_account.data()->*start)();
    runDetached(account_sign_in_view_detail::awaitOutcome<std::expected<void, Failure>>(this, std::move(running),
                                                                                       std::move(finish)));
}

// The common end of the code, Google and Apple paths. The notice goes to the shared snackbar
// centre instead of a widget of this page, so it does not depend on the page staying open after
// onClose.
void AccountSignInView::finishSignIn()
{
    const bool restored = m_account && m_account->lastLoginRestored();
    const QString text = restored ? bilingualText(u"欢迎回来，你的账户已恢复"_s,
                                                  u"Welcome back — your account has been restored"_s)
                                  : bilingualText(u"已登录"_s, u"Signed in"_s);
    SnackbarCenter::shared().show(text, {}, kNoticeSeconds);
    if (m_onClose)
        m_onClose();
}

// With the privacy sheet open, showTerms() is false, so asking for the terms goes on and replaces
// that sheet, while asking to hide the terms returns early and leaves it open.
void AccountSignInView::setShowTerms(bool shown)
{
    if (shown == showTerms())
        return;
    showLegalSheet(true, shown);
}

void AccountSignInView::setShowPrivacy(bool shown)
{
    if (shown == showPrivacy())
        return;
    showLegalSheet(false, shown);
}

// One pointer serves both documents, so whatever is open is dismissed first. m_legalIsTerms tells
// which one is shown and means something only while m_legalSheet is not null.
void AccountSignInView::showLegalSheet(bool terms, bool shown)
{
    dismissLegalSheet(m_legalSheet, this);
    if (!shown)
        return;
    m_legalIsTerms = terms;
    m_legalSheet = presentLegalSheet(terms, [this] { dismissLegalSheet(m_legalSheet, this); }, window(), this);
}

} // namespace pelko
