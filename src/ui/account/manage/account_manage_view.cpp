/*
 * Shows the signed-in user's account page and runs the changes made on it. The form belongs to one
 * user ID: userChanged rebuilds it when the ID changes and otherwise only refreshes it. Busy flag,
 * error and editing step are kept in members, and refresh writes them, with the user and the
 * review, into the widgets. Profile and e-mail changes go through runProfileChange, which marks
 * the page busy, starts the request and leaves finishChange to take in the reply. Replies and
 * dialogs can outlive the page, so their callbacks hold it by QPointer.
 */
#include "ui/account/manage/account_manage_view.h"

#include "account/account_input.h"
#include "account/account_store.h"
#include "account/avatars/avatar_store.h"
#include "core/bilingual_text.h"
#include "core/detached_task.h"
#include "core/dialog_center.h"
#include "core/localized_text.h"
#include "core/settings.h"
#include "core/snackbar_center.h"
#include "sync/sync_engine.h"
#include "ui/account/account_text.h"
#include "ui/account/avatar/account_avatar.h"
#include "ui/account/avatar/animal_picker_sheet.h"
#include "ui/account/avatar/avatar_options.h"
#include "ui/account/error_line.h"
#include "ui/account/manage/manage_form_section.h"
#include "ui/account/manage/profile_review_notice.h"
#include "ui/account/manage/sync_status_pill.h"
#include "ui/account/widgets/account_button_styles.h"
#include "ui/kit/button_styles.h"
#include "ui/recording/recording_fades.h"
#include "ui/kit/fitted_text.h"
#include "ui/kit/sheet_icon_button.h"
#include "ui/kit/theme_colors.h"
#include "ui/kit/spring.h"
#include "ui/kit/tinted_symbol.h"
#include "ui/kit/visibility_fade.h"

#include <QStringList>
#include <QHBoxLayout>
#include <QJsonObject>
#include <QScrollArea>
#include <QShortcut>
#include <QShowEvent>
#include <QUuid>
#include <QVBoxLayout>
#include <utility>

using namespace Qt::StringLiterals;

namespace pelko {

namespace account_manage_view_detail {

// A row of the devices and sign-out sections: a plain button over the whole row, at least 30 high.
class RowButtonStyle final : public PlainBounceStyle
{
public:
    qreal pressedScale() const override { return 0.98; }
    qreal opacity(const ButtonState &state) const override { return state.enabled ? 1.0 : 0.45; }
};

} // namespace account_manage_view_detail

// Sets up what stays for the page's whole life: header, Escape, the scroll area and the
// connections. The form inside the scroll area comes from userChanged, called last because it
// needs these. A null `engine` means the shared one.
AccountManageView::AccountManageView(AccountStore &account, std::function<void()> onClose, SyncEngine *engine,
                                     QWidget *parent)
    : QWidget(parent)
    , m_account(&account)
    , m_onClose(std::move(onClose))
    , m_engine(engine ? engine : &SyncEngine::shared())
    , m_close(new SheetIconButton(u"xmark"_s, bilingualText(u"关闭"_s, u"Close"_s), [this] {
        if (m_onClose)
            m_onClose();
    }, this))
    , m_scroll(new QScrollArea(this))
{
    setObjectName(u"AccountManageView"_s);
    // Its height where the window leaves room for it; lower, the form scrolls.
    setMaximumHeight(kHeight);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *header = new QHBoxLayout;
    header->setContentsMargins(20, 18, 20, 8);
    header->addWidget(new AccountText(bilingualText(u"账户"_s, u"Account"_s), {20, FontWeight::bold},
                                      [] { return primaryTextColor(); }, this),
                      1, Qt::AlignVCenter);
    header->addWidget(m_close, 0, Qt::AlignVCenter);
    column->addLayout(header);
    // The close button is never disabled, and Escape means it too, also while a change runs.
    m_close->setToolTip(m_close->accessibleName());
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setContext(Qt::WidgetWithChildrenShortcut);
    // Clicks the button rather than calling m_onClose, so both ways of closing share one path.
    connect(escape, &QShortcut::activated, m_close, &QAbstractButton::click);

    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->viewport()->setAutoFillBackground(false);
    column->addWidget(m_scroll, 1);

    connect(&account, &AccountStore::userChanged, this, &AccountManageView::userChanged);
    connect(&account, &AccountStore::profileReviewChanged, this, &AccountManageView::refresh);
    connect(&AvatarStore::shared(), &AvatarStore::versionChanged, this, &AccountManageView::refresh);
    // Dismissed without a choice (another dialog took its place): the confirmation is over all the same.
    connect(&DialogCenter::shared(), &DialogCenter::currentDialogChanged, this, [this] {
        const std::optional<DialogModel> &current = DialogCenter::shared().current();
        // requestSignOut stores the ID of its dialog before presenting it, so the dialog's own
        // appearance does not drop the flag here.
        if (m_askSignOut && (!current || current->id != m_signOutDialog))
            m_askSignOut = false;
    });
    // A change of either key refreshes the page; dismissReviewBanner relies on this and calls no
    // refresh itself.
    connect(&Settings::standard(), &Settings::valueChanged, this, [this](const QString &key) {
        if (key == QString(kProfileReviewLastFieldKey) || key == QString(kProfileReviewDismissedKey))
            refresh();
    });
    userChanged();
}

AccountManageView::~AccountManageView()
{
    // The field's focus leaving as the page goes is no edit to save.
    if (m_nameField)
        m_nameField->removeEventFilter(this);
    // The detached task shares this flag and may still exist after the page.
    if (m_refreshCancelled)
        *m_refreshCancelled = true;
    // The sheet was presented over the window, so it is taken away here along with the page.
    if (m_animals)
        m_animals->deleteLater();
}

QSize AccountManageView::sizeHint() const
{
    return {480, kHeight};
}

// --- Form ---

void AccountManageView::userChanged()
{
    std::optional<QString> id;
    if (m_account && m_account->user())
        id = m_account->user()->id;
    // A user updated under the same ID keeps the form, and with it the name being typed and the
    // open e-mail editor. The !m_form test covers the first call without a user, where both IDs
    // are empty and so equal.
    if (id != m_shownUserID || !m_form) {
        m_shownUserID = id;
        clearForm();
        if (id)
            buildForm();
    }
    syncNameDraft();
    refresh();
}

// Replaces the form by an empty one that has just the layout buildForm fills. For a page without a
// user this is also the final state.
void AccountManageView::clearForm()
{
    if (m_form) {
        m_form->hide();
        // The handed-in section outlives the form; the page keeps it until the next form takes it.
        if (m_signInMethods) {
            m_signInMethods->hide();
            m_signInMethods->setParent(this);
        }
        // takeWidget gives the form back first, as setWidget below would delete it at once.
        // deleteLater lets a handler of one of the form's widgets that is still on the stack
        // finish.
        m_scroll->takeWidget();
        m_form->deleteLater();
    }
    m_form = new QWidget;
    m_form->setAutoFillBackground(false);
    auto *empty = new QVBoxLayout(m_form);
    empty->setContentsMargins(20, 8, 20, 20);
    empty->setSpacing(22);
    // The layout is already on the form, as QScrollArea wants before setWidget.
    m_scroll->setWidget(m_form);
    // The pointers into the old form go to null, as refresh, eventFilter and the draft getters
    // take null to mean that there is no form. A new widget member of the form belongs in this
    // list.
    m_signInSlot = nullptr;
    m_avatarButton = m_photoChange = m_saveName = m_emailChange = m_sendCode = m_confirm = nullptr;
    m_saveNameFade = nullptr;
    m_emailCancel = m_codeCancel = m_devices = m_signOut = nullptr;
    m_headerAvatar = m_rowAvatar = nullptr;
    m_name = nullptr;
    m_emailLine = m_emailValue = m_codeHint = nullptr;
    m_syncPill = nullptr;
    m_notice = nullptr;
    m_nameField = m_emailField = nullptr;
    m_nameLoader = m_sendLoader = m_confirmLoader = nullptr;
    m_errorLine = nullptr;
    m_emailArea = m_emailDisplay = m_emailEditor = m_codeEditor = nullptr;
    m_codeField = nullptr;
}

void AccountManageView::buildForm()
{
    using account_manage_view_detail::RowButtonStyle;
    // clearForm has just put this layout on the form; buildForm must not be called without it.
    auto *column = static_cast<QVBoxLayout *>(m_form->layout());

    auto *profile = new ManageFormSection({}, m_form);
    profile->addRow(buildProfileHeader());
    column->addWidget(profile);
    column->addWidget(buildPersonalSection());
    column->addWidget(buildSignInSection());

    auto *devices = new ManageFormSection({}, m_form);
    m_devices = new StyledButton(std::make_unique<RowButtonStyle>());
    m_devices->setObjectName(u"ManageDevicesRow"_s);
    auto *devicesLabel = new QWidget;
    auto *devicesRow = new QHBoxLayout(devicesLabel);
    devicesRow->setContentsMargins(ManageFormSection::kRowInset, 7, ManageFormSection::kRowInset, 7);
    devicesRow->setSpacing(10);
    auto *laptop = new TintedSymbol(u"laptopcomputer.and.iphone"_s, themeBrandColor(), 15);
    laptop->setFixedWidth(24);
    devicesRow->addWidget(laptop);
    devicesRow->addWidget(new AccountText(bilingualText(u"设备"_s, u"Devices"_s), {14.5, FontWeight::regular},
                                          [] { return primaryTextColor(); }),
                          1);
    devicesRow->addSpacing(8);
    devicesRow->addWidget(new TintedSymbol(u"chevron.right"_s, secondaryTextColor(), 12));
    m_devices->setContent(devicesLabel);
    m_devices->setMinimumHeight(30);
    connect(m_devices, &QAbstractButton::clicked, this, &AccountManageView::devicesRequested);
    devices->addRow(m_devices);
    column->addWidget(devices);

    auto *signOut = new ManageFormSection({}, m_form);
    // Made after the other widgets refresh touches: refresh takes a null m_signOut to mean an
    // unfinished form and returns.
    m_signOut = new StyledButton(std::make_unique<RowButtonStyle>());
    m_signOut->setObjectName(u"ManageSignOutRow"_s);
    auto *signOutLabel = new QWidget;
    auto *signOutRow = new QHBoxLayout(signOutLabel);
    signOutRow->setContentsMargins(ManageFormSection::kRowInset, 8, ManageFormSection::kRowInset, 8);
    auto *signOutText = new AccountText(bilingualText(u"退出登录"_s, u"Sign Out"_s), {14.5, FontWeight::medium},
                                        [] { return primaryTextColor(); });
    signOutText->setAlignment(Qt::AlignCenter);
    signOutRow->addWidget(signOutText, 1);
    m_signOut->setContent(signOutLabel);
    m_signOut->setMinimumHeight(30);
    m_signOut->setText(signOutText->text());
    connect(m_signOut, &QAbstractButton::clicked, this, &AccountManageView::requestSignOut);
    signOut->addRow(m_signOut);
    column->addWidget(signOut);
    column->addStretch(1);

    // Takes back the section that clearForm parked on the page, or that was handed in before there
    // was a slot.
    if (m_signInMethods && m_signInSlot) {
        m_signInMethods->setParent(m_form);
        m_signInSlot->addWidget(m_signInMethods);
        m_signInMethods->show();
    }
}

// Needs a signed-in user, whose record it dereferences. Name and e-mail line stay empty until the
// refresh that userChanged runs after the build.
QWidget *AccountManageView::buildProfileHeader()
{
    const AccountUser &user = *m_account->user();
    auto *header = new QWidget;
    auto *column = new QVBoxLayout(header);
    column->setContentsMargins(ManageFormSection::kRowInset, 6 + 8, ManageFormSection::kRowInset, 6 + 10);
    column->setSpacing(8);
    column->setAlignment(Qt::AlignHCenter);

    m_avatarButton = new StyledButton(std::make_unique<PlainBounceStyle>(), {}, header);
    m_avatarButton->setObjectName(u"ManageAvatarButton"_s);
    m_headerAvatar = new AccountAvatar(user.id, kHeaderAvatarSize);
    m_avatarButton->setContent(m_headerAvatar);
    m_avatarButton->setFixedSize(int(kHeaderAvatarSize), int(kHeaderAvatarSize));
    m_avatarButton->setAccessibleName(bilingualText(u"更换头像"_s, u"Change photo"_s));
    connect(m_avatarButton, &QAbstractButton::clicked, this, &AccountManageView::openAvatarOptions);
    column->addWidget(m_avatarButton, 0, Qt::AlignHCenter);

    m_name = new FittedText({22, FontWeight::bold}, primaryTextColor(), 1, 0.7, header);
    column->addSpacing(2);
    // At its own width in the middle of the stack, as the avatar and the e-mail line stand; a long name is given
    // the stack's width, where it shrinks and then ends in an ellipsis.
    column->addWidget(m_name, 0, Qt::AlignHCenter);

    m_emailLine = new AccountText({}, {13.5, FontWeight::regular}, &accountSecondaryColor, header);
    m_emailLine->setAlignment(Qt::AlignHCenter);
    m_emailLine->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(m_emailLine);

    m_syncPill = new SyncStatusPill(m_engine, header);
    column->addWidget(m_syncPill, 0, Qt::AlignHCenter);
    return header;
}

ManageFormSection *AccountManageView::buildPersonalSection()
{
    auto *section = new ManageFormSection(bilingualText(u"个人资料"_s, u"Personal Information"_s), m_form);
    m_notice = new ProfileReviewNotice([this] { dismissReviewBanner(); });
    m_notice->setContentsMargins(ManageFormSection::kRowInset, 0, ManageFormSection::kRowInset - 6, 0);
    section->addRow(m_notice);
    // Shown by the first refresh that finds a notice due.
    m_notice->hide();

    auto *photo = new QWidget;
    QHBoxLayout *photoRow = inlineRow(photo, bilingualText(u"头像"_s, u"Photo"_s));
    m_rowAvatar = new AccountAvatar(m_account->user()->id, kRowAvatarSize);
    photoRow->addWidget(m_rowAvatar);
    photoRow->addStretch(1);
    m_photoChange = addRowLink(photoRow, bilingualText(u"更换"_s, u"Change"_s), &AccountManageView::openAvatarOptions);
    section->addRow(photo);
    section->addRow(buildNameRow());

    // One line for the whole page: errors of photo, name and e-mail changes all land in m_error
    // and show here.
    m_errorLine = new ErrorLine;
    section->addFooter(m_errorLine);
    section->addFooter(new AccountText(bilingualText(u"修改的头像和昵称会先经过审核，通过后才会显示。"_s,
                                                     u"Photo and name changes are reviewed first and appear once "
                                                     u"approved."_s),
                                       {12, FontWeight::regular}, &accountSecondaryColor));
    return section;
}

ManageFormSection *AccountManageView::buildSignInSection()
{
    auto *section = new ManageFormSection(bilingualText(u"登录方式"_s, u"Sign-in Methods"_s), m_form);
    section->addRow(buildEmailRow());
    auto *slot = new QWidget;
    m_signInSlot = new QVBoxLayout(slot);
    m_signInSlot->setContentsMargins(0, 0, 0, 0);
    m_signInSlot->setSpacing(0);
    slot->setObjectName(u"ManageSignInMethodsSlot"_s);
    section->addRow(slot);
    // Without a handed-in section the empty row stays hidden; setSignInMethodsSection shows it
    // when one comes.
    slot->setVisible(bool(m_signInMethods));
    section->addFooter(new AccountText(bilingualText(u"邮箱、Apple、Google 绑定后，用其中任何一种登录，进的都是这同一个账户。"_s,
                                                     u"Once linked, email, Apple and Google all sign you in to this "
                                                     u"same account."_s),
                                       {12, FontWeight::regular}, &accountSecondaryColor));
    return section;
}

// The page takes ownership: a replaced section is deleted, while handing in the same one again
// keeps it. Null only removes the current one. When no slot has been built, the section waits
// hidden under m_form until buildForm places it.
void AccountManageView::setSignInMethodsSection(QWidget *section)
{
    if (m_signInMethods && m_signInMethods != section)
        m_signInMethods->deleteLater();
    m_signInMethods = section;
    if (!section)
        return;
    section->setParent(m_form);
    if (m_signInSlot) {
        m_signInSlot->addWidget(section);
        m_signInSlot->parentWidget()->show();
        section->show();
    } else {
        section->hide();
    }
}

// Decides from the present state alone what the widgets show and which are enabled, so it can run
// after any change. Without a user or a finished form it does nothing.
void AccountManageView::refresh()
{
    if (!m_account || !m_account->user() || !m_signOut)
        return;
    const AccountUser &user = *m_account->user();
    m_name->setText(user.shownName());
    m_emailLine->setText(headerEmailLine(user.email));

    const std::optional<ProfileReviewNoticeContent> notice =
        profileReviewNotice(lastReviewField(), m_account->profileReview(), dismissedReviewKey());
    // With no notice due the old content stays, so the notice fades out with its text.
    if (notice)
        m_notice->setContent(*notice);
    setVisibleFading(m_notice, notice.has_value(), settleSpring());
    const bool pending = reviewPending();
    m_photoChange->setEnabled(!m_busy && !pending);

    // The name row.
    m_nameField->setEnabled(!pending);
    // Only a name change shows the loader in this row; the two e-mail loaders below follow m_busy
    // alone, since each is seen only while its own editor is open.
    const bool showLoader = m_busy && m_savingName;
    m_nameLoader->setVisible(showLoader);
    m_saveNameFade->setShown(!showLoader && canSaveName());

    // The e-mail area.
    showEmailForm();
    setEmailValue(emailRowValue(user.email));
    m_emailChange->setEnabled(!m_busy);
    m_emailCancel->setEnabled(!m_busy);
    m_codeCancel->setEnabled(!m_busy);
    m_sendLoader->setVisible(m_busy);
    m_confirmLoader->setVisible(m_busy);
    m_sendCode->setEnabled(!m_busy && isValidEmail(m_emailField->text()));
    // The same length of six that confirmEmailCode asks for; keep the two in step.
    m_confirm->setEnabled(!m_busy && m_codeField->code().size() == 6);
    m_codeHint->setText(bilingualText(u"6 位验证码已发到 "_s + m_emailField->text(),
                                      LocalizedText(u"We sent a 6-digit code to %@"_s, {m_emailField->text()})));

    m_errorLine->setText(m_error);
    m_signOut->setEnabled(!m_busy);
}

void AccountManageView::setBusy(bool busy)
{
    m_busy = busy;
    refresh();
}

void AccountManageView::setError(std::optional<QString> error)
{
    m_error = std::move(error);
    refresh();
}

void AccountManageView::setEditing(Editing editing)
{
    m_editing = editing;
    refresh();
}

bool AccountManageView::reviewPending() const
{
    // No review at all counts as not pending.
    return m_account && m_account->profileReview() && m_account->profileReview()->status == u"pending"_s;
}

QString AccountManageView::lastReviewField()
{
    return Settings::standard().stringValue(QString(kProfileReviewLastFieldKey)).value_or(QString());
}

QString AccountManageView::dismissedReviewKey()
{
    return Settings::standard().stringValue(QString(kProfileReviewDismissedKey)).value_or(QString());
}

void AccountManageView::setLastReviewField(const QString &field)
{
    Settings::standard().setString(QString(kProfileReviewLastFieldKey), field);
}

// --- Appearing ---

void AccountManageView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Spontaneous events come from the window system, such as a minimized window being restored;
    // only a show by the application asks the server again.
    if (event->spontaneous())
        return;
    syncNameDraft();
    if (m_refreshCancelled)
        *m_refreshCancelled = true;
    // A new flag for each show: the task of an earlier one keeps the old flag, already set, and is
    // not revived.
    m_refreshCancelled = std::make_shared<bool>(false);
    runDetached(refreshOnShow(m_account, m_refreshCancelled));
}

void AccountManageView::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    if (!event->spontaneous() && m_refreshCancelled)
        *m_refreshCancelled = true;
}

// The arguments are taken by value, as a coroutine can go on after the page that started it is
// gone.
QCoro::Task<> AccountManageView::refreshOnShow(QPointer<AccountStore> account, std::shared_ptr<bool> cancelled)
{
    if (!account || *cancelled)
        co_return;
    // The refresh ends with the profile review, so the page asks for nothing more itself.
    QCoro::Task<> user = account->refreshUser();
    co_await std::move(user);
}

// --- Changes ---

void AccountManageView::runProfileChange(std::function<QCoro::Task<AccountDone>()> operation,
                                         std::function<void()> onFailure)
{
    setBusy(true);
    setError(std::nullopt);
    // Called at once, while the page surely exists; that is why an operation may capture `this`.
    // What it runs after the reply must hold a QPointer instead.
    QCoro::Task<AccountDone> running = operation();
    runDetached(finishChange(this, std::move(running), std::move(onFailure)));
}

// Takes in the reply of a change started by runProfileChange. If the page has gone meanwhile, the
// outcome is dropped here.
QCoro::Task<> AccountManageView::finishChange(QPointer<AccountManageView> page, QCoro::Task<AccountDone> running,
                                              std::function<void()> onFailure)
{
    const AccountDone done = co_await std::move(running);
    if (!page)
        co_return;
    if (!done) {
        // Set without a refresh of its own: setBusy(false) below refreshes with error, loader and
        // buttons together.
        page->m_error = done.error().description();
        if (onFailure)
            onFailure();
    }
    page->m_savingName = false;
    page->setBusy(false);
}

// Runs `then` only on success and passes the result on unchanged, so finishChange still sees a
// failure. `then` runs before finishChange goes on, so the page is still busy.
QCoro::Task<AccountDone> AccountManageView::awaitChange(QCoro::Task<AccountDone> request, std::function<void()> then)
{
    const AccountDone done = co_await std::move(request);
    if (done && then)
        then();
    co_return done;
}

QCoro::Task<AccountDone> AccountManageView::awaitProfileChange(QPointer<AccountStore> account,
                                                               QCoro::Task<AccountDone> request, QString success)
{
    const AccountDone done = co_await std::move(request);
    // The review is read only after the reply, since it tells whether the change now waits for
    // approval. An account gone by then counts as no review.
    if (done)
        announceProfileResult(account ? account->profileReview() : std::nullopt, success);
    co_return done;
}

void AccountManageView::announceProfileResult(const std::optional<ProfileReview> &review, const QString &success)
{
    // A pending review gives the "submitted" text; with none, or any other status, the change is
    // told as done by `success`.
    const bool pending = review && review->status == u"pending"_s;
    SnackbarCenter::shared().show(pending ? bilingualText(u"已提交，审核通过后显示"_s,
                                                          u"Submitted — it’ll appear once approved"_s)
                                          : success,
                                  {}, kToastSeconds);
}

// --- Photo ---

QString AccountManageView::photoErrorText()
{
    return bilingualText(u"这张照片用不了，换一张试试。"_s, u"That photo couldn’t be used. Try another one."_s);
}

void AccountManageView::openAvatarOptions()
{
    if (!m_account || !m_account->user())
        return;
    const QString userID = m_account->user()->id;
    AvatarOptions options;
    options.hasPhoto = AvatarStore::shared().image(userID).has_value();
    // The dialog is held by DialogCenter, not by the page, so each callback checks that the page
    // is still there.
    QPointer<AccountManageView> self(this);
    options.onFile = [self](const QByteArray &bytes) {
        if (self)
            self->usePhotoBytes(bytes);
    };
    options.chooseAnimal = [self] {
        if (self)
            self->showAnimalPicker();
    };
    options.remove = [self] {
        if (self)
            self->removePhoto();
    };
    // onFile is copied into the handler because `options` is a local, gone once this method
    // returns.
    DialogCenter::shared().present(avatarOptionsDialog(options, [self, onFile = options.onFile](bool fromLibrary) {
        if (!self)
            return;
        // The library gives a path, which loadPickedPhoto reads; the other way hands over the
        // bytes. Both end in usePhotoBytes.
        if (fromLibrary)
            openAvatarFileDialog(true, self->window(), [self](const QString &path) {
                if (self)
                    self->loadPickedPhoto(path);
            });
        else
            pickAvatarFile(false, self->window(), onFile);
    }));
}

void AccountManageView::showAnimalPicker()
{
    // A second press while a picker is there opens no other.
    if (!m_account || !m_account->user() || m_animals)
        return;
    m_animals = presentAnimalPickerSheet(m_account->user()->id, m_account, window());
}

void AccountManageView::loadPickedPhoto(const QString &path)
{
    if (!m_account || !m_account->user())
        return;
    runDetached(readPickedPhoto(this, path));
}

QCoro::Task<> AccountManageView::readPickedPhoto(QPointer<AccountManageView> page, QString path)
{
    const std::optional<QByteArray> bytes = co_await readAvatarFile(path);
    // The page may have been closed while the file was read. A file that could not be read comes
    // as no bytes and shows the photo error.
    if (!page)
        co_return;
    if (!bytes) {
        page->setError(photoErrorText());
        co_return;
    }
    page->usePhotoBytes(*bytes);
}

void AccountManageView::usePhotoBytes(const QByteArray &bytes)
{
    // Turned into the JPEG to upload before anything else, so an unusable picture ends here with
    // an error and no request.
    const std::expected<QByteArray, AvatarStore::Error> jpeg = avatarUploadJPEG(bytes);
    if (!jpeg) {
        setError(photoErrorText());
        return;
    }
    if (!m_account || !m_account->user())
        return;
    QJsonObject body{{u"avatar_base64"_s, QString::fromLatin1(jpeg->toBase64())}};
    runProfileChange(
        [this, body] {
            setLastReviewField(u"avatar"_s);
            return awaitProfileChange(m_account, m_account->updateProfile(body),
                                      bilingualText(u"头像已更新"_s, u"Photo updated"_s));
        },
        {});
}

void AccountManageView::removePhoto()
{
    if (!m_account || !m_account->user())
        return;
    runProfileChange(
        [this] {
            // Recorded under the same field as a new photo, so the notice treats both alike.
            setLastReviewField(u"avatar"_s);
            return awaitProfileChange(m_account, m_account->updateProfile(QJsonObject{{u"remove_avatar"_s, true}}),
                                      bilingualText(u"已移除头像"_s, u"Photo removed"_s));
        },
        {});
}

void AccountManageView::dismissReviewBanner()
{
    if (!m_account || !m_account->profileReview())
        return;
    // Remembers this notice as dismissed by a key made from the field and the review; the settings
    // connection in the constructor then refreshes the page.
    Settings::standard().setString(QString(kProfileReviewDismissedKey),
                                   reviewDismissKey(lastReviewField(), *m_account->profileReview()));
}

// --- Sign-out ---

void AccountManageView::requestSignOut()
{
    // One question at a time, while it shows: one taken away with no choice made (closed with the others, or
    // replaced by another alert on the sheet) asks again at the next press.
    if (m_askSignOut && DialogCenter::shared().isShown(m_signOutDialog))
        return;
    m_askSignOut = true;
    QPointer<AccountManageView> self(this);
    // Copied out, because the answer can come after the page is gone and the sign-out must still
    // go through.
    QPointer<AccountStore> account = m_account;
    std::function<void()> onClose = m_onClose;
    DialogModel model;
    model.id = QUuid::createUuid();
    model.title = bilingualText(u"确定要退出登录吗？"_s, u"Sign out?"_s);
    model.message = bilingualText(u"退出后需要重新登录才能录音和使用 AI。"_s,
                                  u"You’ll need to sign in again to record and use AI."_s);
    // What still goes to the server with this session is named: the sign-out waits for it rather than leave it
    // refused until the next sign-in.
    if (const QStringList sending = account ? account->workBeingSent() : QStringList(); !sending.isEmpty()) {
        // Two items "A" and "B" read "A, B" in English, and the list fills the placeholder in
        // either language.
        const QString list = sending.join(bilingualText(u"、"_s, u", "_s));
        model.message += u"\n\n"_s
            + bilingualText(u"还在发送：%1。发送完就会退出登录。"_s.arg(list),
                            LocalizedText(u"Still being sent: %@. You’re signed out as soon as it has gone."_s, {list}));
    }
    // Both answers end the question first, so the next press can ask again.
    const auto settle = [self] {
        if (self)
            self->m_askSignOut = false;
    };
    model.actions.append(DialogAction{QUuid::createUuid(), bilingualText(u"取消"_s, u"Cancel"_s),
                                      DialogAction::Kind::cancel, settle});
    model.actions.append(DialogAction{QUuid::createUuid(), bilingualText(u"退出登录"_s, u"Sign Out"_s),
                                      DialogAction::Kind::destructive, [settle, account, onClose] {
        settle();
        const auto signedOut = [] {
            SnackbarCenter::shared().show(bilingualText(u"已退出登录"_s, u"Signed out"_s), {}, kToastSeconds);
        };
        // Three cases: without an account only the message is left to show; with nothing being
        // sent the sign-out starts now; otherwise it waits for the work to go. What is being sent
        // is asked again here, as it may have changed since the question was put.
        if (!account) {
            signedOut();
        } else if (account->workBeingSent().isEmpty()) {
            account->signOutAndRevoke();
            signedOut();
        } else {
            SnackbarCenter::shared().show(bilingualText(u"发送完就会退出登录"_s,
                                                        u"You’ll be signed out once it has been sent"_s),
                                          {}, kToastSeconds);
            // The message is handed over and not shown yet, as the user is still signed in.
            account->signOutAndRevokeWhenSent(signedOut);
        }
        // The page closes in each case, also while the sign-out still waits.
        if (onClose)
            onClose();
    }});
    // Stored before present(), as the currentDialogChanged handler would otherwise take the new
    // dialog for another one and drop m_askSignOut.
    m_signOutDialog = model.id;
    DialogCenter::shared().present(std::move(model));
}

// --- Texts ---

bool AccountManageView::isPrivateRelayEmail(const QString &email)
{
    // Ignores blanks around the address and the case of its letters.
    return email.trimmed().endsWith(kPrivateRelayDomain, Qt::CaseInsensitive);
}

// Three outcomes: nothing for a missing or empty address, a fixed text in place of a relay
// address, and otherwise the address as stored.
QString AccountManageView::headerEmailLine(const std::optional<QString> &email)
{
    if (!email || email->isEmpty())
        return {};
    if (isPrivateRelayEmail(*email))
        return bilingualText(u"Apple 隐藏邮箱"_s, u"Hidden by Apple"_s);
    return *email;
}

QString AccountManageView::emailRowValue(const std::optional<QString> &email)
{
    const QString line = headerEmailLine(email);
    // The header leaves its line empty without an address; the row puts a dash there.
    return line.isEmpty() ? u"—"_s : line;
}

} // namespace pelko
