/*
 * Builds the rows for linking and unlinking Apple and Google and runs one account operation at a
 * time. A click leads to linkGoogle(), or to askUnlink() and its dialog, and both hand a coroutine
 * to run(), which marks the provider busy and starts runTask(). When the operation ends, runTask()
 * announces success in a snackbar and calls finish(), which keeps any failure text and frees the
 * buttons. The rows are derived in refresh() from m_user, m_busy, m_linking and the store's Google
 * flag, so code that changes one of these must call refresh() afterwards.
 */
#include "ui/account/sign_in_methods_section.h"

#include "account/account_store.h"
#include "account/google_web_auth.h"
#include "core/bilingual_text.h"
#include "core/detached_task.h"
#include "core/dialog_center.h"
#include "core/snackbar_center.h"
#include "ui/account/account_text.h"
#include "ui/account/error_line.h"
#include "ui/account/widgets/account_button_styles.h"
#include "ui/kit/theme_colors.h"
#include "ui/onboarding/pelko_loader.h"

#include <QHBoxLayout>
#include <QShowEvent>
#include <QVBoxLayout>
#include <variant>

using namespace Qt::StringLiterals;

namespace pelko {

// Creates both status texts and all trailing controls up front. The row never chooses between them
// itself: SignInMethodsSection::refreshRow() shows and hides them, and the layout gives hidden
// ones no space.
SignInMethodRow::SignInMethodRow(const QString &title, QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 4, 0, 4);
    layout->setSpacing(12);
    auto *name = new AccountText(title, {13, FontWeight::regular}, [] { return secondaryTextColor(); }, this);
    name->setMinimumWidth(48);
    layout->addWidget(name, 0, Qt::AlignVCenter);
    m_linked = new AccountText(bilingualText(u"已绑定"_s, u"Linked"_s), {13, FontWeight::regular},
                               [] { return primaryTextColor(); }, this);
    m_notLinked = new AccountText(bilingualText(u"未绑定"_s, u"Not linked"_s), {13, FontWeight::regular},
                                  [] { return secondaryTextColor(); }, this);
    for (AccountText *status : {m_linked, m_notLinked}) {
        status->setWordWrap(false);
        layout->addWidget(status, 0, Qt::AlignVCenter);
    }
    layout->addStretch(1);
    layout->addSpacing(8);
    m_loader = new PelkoLoader(20, this);
    layout->addWidget(m_loader, 0, Qt::AlignVCenter);
    m_cancel = makePillButton(bilingualText(u"取消"_s, u"Cancel"_s), this);
    m_cancel->setObjectName(u"cancel"_s);
    layout->addWidget(m_cancel, 0, Qt::AlignVCenter);
    m_unlink = makeTextLinkButton(bilingualText(u"解绑"_s, u"Unlink"_s), 13, FontWeight::medium, this);
    m_unlink->setObjectName(u"unlink"_s);
    layout->addWidget(m_unlink, 0, Qt::AlignVCenter);
    m_link = makeTextLinkButton(bilingualText(u"绑定"_s, u"Link"_s), 13, FontWeight::medium, this);
    m_link->setObjectName(u"link"_s);
    layout->addWidget(m_link, 0, Qt::AlignVCenter);
    setMinimumHeight(28);
}

QString SignInMethodRow::statusText() const
{
    // isVisibleTo(this) asks whether the text would show if the row did, so the answer is also
    // right while the row or its window is hidden. isVisible() would be false then and "Not
    // linked" would be returned for a linked method.
    return m_linked->isVisibleTo(this) ? m_linked->text() : m_notLinked->text();
}

SignInMethodsSection::SignInMethodsSection(AccountStore *account, const AccountUser &user, QWidget *parent)
    : QWidget(parent)
    , m_account(account)
    , m_user(user)
{
    setObjectName(u"SignInMethodsSection"_s);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    m_apple = new SignInMethodRow(u"Apple"_s, this);
    m_apple->setObjectName(u"apple"_s);
    connect(m_apple->unlinkButton(), &QAbstractButton::clicked, this, [this] { askUnlink(u"apple"_s); });
    column->addWidget(m_apple);
    m_google = new SignInMethodRow(u"Google"_s, this);
    m_google->setObjectName(u"google"_s);
    connect(m_google->unlinkButton(), &QAbstractButton::clicked, this, [this] { askUnlink(u"google"_s); });
    connect(m_google->linkButton(), &QAbstractButton::clicked, this, &SignInMethodsSection::linkGoogle);
    // Only asks the browser sign-in to stop. The busy state is not touched here; it is cleared by
    // finish() once the awaited link operation has ended.
    connect(m_google->cancelButton(), &QAbstractButton::clicked, this, [] { GoogleWebAuth::cancel(); });
    column->addWidget(m_google);
    m_errorLine = new ErrorLine(this);
    column->addWidget(m_errorLine);

    if (account) {
        connect(account, &AccountStore::googleAvailableChanged, this, &SignInMethodsSection::refresh);
        connect(account, &AccountStore::userChanged, this, [this] {
            // The two branches have different types, so the result is a temporary optional, which
            // the const reference keeps alive to the end of the lambda. It is empty when the store
            // is gone.
            const std::optional<AccountUser> &current = m_account ? m_account->user() : std::nullopt;
            // A sign-out or a switch to another account leaves the rows as they are: only news
            // about the same user id is taken over.
            if (current && current->id == m_user.id)
                setUser(*current);
        });
    }
    connect(&DialogCenter::shared(), &DialogCenter::currentDialogChanged, this, &SignInMethodsSection::dialogChanged);
    // New child widgets are visible by default, so without this first pass a row would show both
    // statuses and every control at once.
    refresh();
}

void SignInMethodsSection::setUser(const AccountUser &user)
{
    m_user = user;
    refresh();
}

QString SignInMethodsSection::providerName(const QString &provider)
{
    return provider == u"apple"_s ? u"Apple"_s : u"Google"_s;
}

// Any provider other than "apple" is answered with the Google flag, matching providerName().
bool SignInMethodsSection::isLinked(const AccountUser &user, const QString &provider)
{
    const AccountUser::SignInMethods methods = user.effectiveSignInMethods();
    return provider == u"apple"_s ? methods.apple : methods.google;
}

void SignInMethodsSection::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Spontaneous show events come from the window system, for example when a minimised window is
    // restored. Only a show made by the application reloads the configuration.
    if (event->spontaneous() || !m_account)
        return;
    // The lambda captures nothing and takes the pointer as a parameter, because a coroutine's
    // parameters are kept in its own frame while captures would die with this temporary lambda. A
    // change in Google's availability reaches the rows through googleAvailableChanged.
    runDetached([](QPointer<AccountStore> account) -> QCoro::Task<> {
        if (account)
            co_await account->loadAuthConfig();
    }(m_account));
}

void SignInMethodsSection::linkGoogle()
{
    if (m_busy)
        return;
    // Must be set before run(), whose refresh() reads it to show "Cancel". The busy check above
    // ensures run() does not return early and leave the flag raised; finish() lowers it.
    m_linking = true;
    run(u"google"_s,
        [](AccountStore &account) -> QCoro::Task<Outcome> {
            const std::expected<void, GoogleWebAuth::Failure> linked = co_await account.linkGoogle();
            if (linked)
                co_return Outcome{true, std::nullopt};
            if (const auto *error = std::get_if<AccountError>(&linked.error()))
                co_return Outcome{false, error->description()};
            co_return Outcome{false, std::nullopt}; // the user gave up in the browser
        },
        bilingualText(u"已绑定 Google"_s, u"Google linked"_s));
}

void SignInMethodsSection::askUnlink(const QString &provider)
{
    if (m_busy)
        return;
    // The name and the success text below are built now and captured by value, since the user may
    // confirm much later.
    const QString name = providerName(provider);
    m_pendingUnlink = provider;
    const QPointer<SignInMethodsSection> self(this);
    DialogModel model;
    model.id = QUuid::createUuid();
    model.title = bilingualText(u"解绑 "_s + name + u"？"_s, LocalizedText(u"Unlink %@?"_s, {name}));
    model.message = bilingualText(u"解绑后就不能再用 "_s + name + u" 登录这个账户了，之后可以重新绑定。账户里的录音和笔记不受影响。"_s,
                                  LocalizedText(u"You won’t be able to sign in to this account with %@ until you link "
                                                u"it again. Your account’s recordings and notes aren’t affected."_s,
                                                {name}));
    const QString done = bilingualText(u"已解绑 "_s + name, LocalizedText(u"%@ unlinked"_s, {name}));
    model.actions = {
        DialogAction{QUuid::createUuid(), bilingualText(u"取消"_s, u"Cancel"_s), DialogAction::Kind::cancel, {}},
        DialogAction{QUuid::createUuid(), bilingualText(u"解绑 "_s + name, LocalizedText(u"Unlink %@"_s, {name})),
                     DialogAction::Kind::destructive,
                     [self, provider, done] {
                         // The dialog belongs to the shared DialogCenter and can outlive this
                         // section, hence the guarded pointer instead of this.
                         if (!self)
                             return;
                         // Works with the captured provider, not m_pendingUnlink, so it does not
                         // matter whether dialogChanged() has already cleared that. run() checks
                         // m_busy again, as the check in askUnlink() was made before the question
                         // was shown.
                         self->run(provider,
                                   [provider](AccountStore &account) -> QCoro::Task<Outcome> {
                                       const AccountDone unlinked = co_await account.unlinkProvider(provider);
                                       if (unlinked)
                                           co_return Outcome{true, std::nullopt};
                                       co_return Outcome{false, unlinked.error().description()};
                                   },
                                   done);
                     }},
    };
    // Recorded before present() for two reasons: the model is moved away there, and a change
    // signal sent during the call must already find this id, or dialogChanged() could not
    // recognise the dialog as its own.
    m_dialogID = model.id;
    DialogCenter::shared().present(std::move(model));
}

// Runs on every change of the application's current dialog, including those of other features.
// Without a question of its own, or while that question is still the current one, it does nothing.
void SignInMethodsSection::dialogChanged()
{
    if (!m_dialogID)
        return;
    const std::optional<DialogModel> &current = DialogCenter::shared().current();
    if (current && current->id == *m_dialogID)
        return;
    // Closed by either button or put aside: the question is no longer asked.
    m_dialogID.reset();
    m_pendingUnlink.reset();
}

void SignInMethodsSection::run(const QString &provider, Operation operation, QString successMessage)
{
    if (m_busy)
        return;
    // From here on the provider's name doubles as the lock: a non-empty m_busy makes linkGoogle(),
    // askUnlink() and run() return at once. The old error goes before refresh(), so a new attempt
    // starts with an empty error line.
    m_busy = provider;
    m_error.reset();
    m_errorLine->setText(std::nullopt);
    refresh();
    runDetached(runTask(QPointer<SignInMethodsSection>(this), m_account, std::move(operation),
                        std::move(successMessage)));
}

// Static, with guarded pointers, because the section may be destroyed while the operation is
// awaited. The operation is taken by value so that it lives in this coroutine's frame: the unlink
// lambda is itself a coroutine with a captured provider, which must stay valid until it finishes.
QCoro::Task<> SignInMethodsSection::runTask(QPointer<SignInMethodsSection> self, QPointer<AccountStore> account,
                                            Operation operation, QString successMessage)
{
    // This failure stands if the store is already gone and the operation can't start. Otherwise it
    // is overwritten by the operation's own outcome.
    Outcome outcome{false, AccountError(AccountError::unexpected).description()};
    if (account) {
        QCoro::Task<Outcome> running = operation(*account);
        outcome = co_await running;
    }
    // Comes before the check of self, so the user still hears of a success after leaving the page.
    // Only the update of the rows needs the section.
    if (outcome.done)
        SnackbarCenter::shared().show(successMessage, {}, kToastSeconds);
    if (self)
        self->finish(outcome.failure);
}

void SignInMethodsSection::finish(const std::optional<QString> &failure)
{
    // Empty after a success and also after the user gave up. m_error then stays empty, since run()
    // cleared it at the start.
    if (failure) {
        m_error = failure;
        m_errorLine->setText(failure);
    }
    // The lock and the link flag are cleared before refresh(), otherwise the loader and "Cancel"
    // would stay and the buttons would remain disabled.
    m_busy.reset();
    m_linking = false;
    refresh();
}

void SignInMethodsSection::refresh()
{
    // Read from the section's copy of the user, so a finished link or unlink shows in the rows
    // only after setUser() has brought in the changed user.
    const AccountUser::SignInMethods methods = m_user.effectiveSignInMethods();
    const int enabled = methods.enabledCount();
    // Hidden whenever Apple is not linked, so the Apple row's "Link" button, which has no handler,
    // is never seen.
    m_apple->setVisible(methods.apple);
    refreshRow(m_apple, u"apple"_s, methods.apple, enabled);
    const bool offered = m_account && m_account->googleAvailable();
    // A linked Google method keeps its row even when the server no longer offers Google, so it can
    // still be unlinked.
    m_google->setVisible(offered || methods.google);
    refreshRow(m_google, u"google"_s, methods.google, enabled);
}

void SignInMethodsSection::refreshRow(SignInMethodRow *row, const QString &provider, bool linked, int enabled)
{
    row->m_linked->setVisible(linked);
    row->m_notLinked->setVisible(!linked);
    // An empty m_busy equals no provider, so no row counts as running while the section is idle.
    const bool running = m_busy == provider;
    row->m_loader->setVisible(running);
    row->m_cancel->setVisible(running && m_linking);
    // With an enabled count of 2, a linked row offers "Unlink"; at 1 it shows only its status, so
    // the last method can't be removed here. While Google is being linked, its row shows the
    // loader and "Cancel", and Apple's "Unlink" may stay visible but is disabled by the lines
    // below.
    row->m_unlink->setVisible(!running && linked && enabled >= 2);
    row->m_link->setVisible(!running && !linked);
    row->m_unlink->setEnabled(!m_busy);
    row->m_link->setEnabled(!m_busy);
}

} // namespace pelko
