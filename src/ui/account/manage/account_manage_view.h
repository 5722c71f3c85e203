#pragma once
// The page the account sheet shows while somebody is signed in: who it is (avatar, name, address) with the sync
// state and a button that syncs at once; the photo and name, which the server reviews before others see them; the
// e-mail address, changed by a code sent to the new one; the sign-in methods; the devices; and Sign Out. All
// account data comes from the account store and all sync state from the sync engine; the page only keeps its
// editors' drafts and which dialog is open.
//
// One change runs at a time (`busy`): the controls that start one are disabled meanwhile, and the calls that start
// one check it too, since focus loss, Return and the code field's sixth digit can call them while a change runs.
// A change belongs to the account, not to the page: closing the sheet cancels nothing, and its toast still shows.
//
// Two parts come from elsewhere and are handed in: the sign-in methods section (setSignInMethodsSection) and the
// devices list, which the page asks for with devicesRequested().
#include "account/account_api.h"
#include "account/profile_review.h"

#include <QByteArray>
#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <QUuid>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class QHBoxLayout;
class QLineEdit;
class QScrollArea;
class QVBoxLayout;

namespace pelko {

class AccountAvatar;
class AccountStore;
class AccountText;
class CodeField;
class ErrorLine;
class FadeTransition;
class FittedText;
class ManageFormSection;
class PelkoLoader;
class ProfileReviewNotice;
class SheetIconButton;
class StyledButton;
class SyncEngine;
class SyncStatusPill;

class AccountManageView : public QWidget
{
    Q_OBJECT
public:
    enum class Editing { none, name, email, emailCode };

    static constexpr int kHeight = 640;
    static constexpr qreal kHeaderAvatarSize = 84;
    static constexpr qreal kRowAvatarSize = 26;
    // Names are counted in characters as a reader sees them.
    static constexpr int kNameLimit = 40;
    static constexpr double kToastSeconds = 3;
    // The domain of the forwarding addresses Sign in with Apple hands out; compared without case.
    static inline const QString kPrivateRelayDomain = QStringLiteral("@privaterelay.appleid.com");

    // `engine`: none is the shared sync engine.
    AccountManageView(AccountStore &account, std::function<void()> onClose, SyncEngine *engine = nullptr,
                      QWidget *parent = nullptr);
    ~AccountManageView() override;

    // Places the sign-in methods section under the e-mail area; the page owns it from then on. Replaces one placed
    // before.
    void setSignInMethodsSection(QWidget *section);
    QWidget *signInMethodsSection() const { return m_signInMethods; }

    // --- State ---
    Editing editing() const { return m_editing; }
    bool busy() const { return m_busy; }
    bool savingName() const { return m_savingName; }
    const std::optional<QString> &error() const { return m_error; }
    QString nameDraft() const;
    QString emailDraft() const;
    QString codeDraft() const;
    bool askSignOut() const { return m_askSignOut; }
    bool showAnimals() const { return bool(m_animals); }
    // The field the last profile change touched, and the key of the closed rejection (user defaults).
    static QString lastReviewField();
    static QString dismissedReviewKey();
    bool reviewPending() const;

    // --- Photo and review ---
    void openAvatarOptions();
    // Reads a file picked as a library photo on a worker and uploads it; one that cannot be read shows the photo
    // error.
    void loadPickedPhoto(const QString &path);
    // Turns picked bytes into the upload and starts it; bytes that are no usable image show the photo error and
    // send nothing.
    void usePhotoBytes(const QByteArray &bytes);
    void removePhoto();
    // Starts one change: busy, no error, then the operation. A failure shows its text and runs `onFailure`; busy
    // and savingName end with the operation either way. `operation` is called at once.
    void runProfileChange(std::function<QCoro::Task<AccountDone>()> operation, std::function<void()> onFailure);
    // The toast after a successful change: the review notice's text while the review is pending, else `success`.
    static void announceProfileResult(const std::optional<ProfileReview> &review, const QString &success);
    void dismissReviewBanner();

    // --- Name ---
    bool canSaveName() const;
    void saveName();

    // --- E-mail ---
    void startEmailEdit();
    void cancelEmailEdit();
    void sendEmailCode();
    void confirmEmailCode(std::function<void()> onFailure);

    // --- Sign-out ---
    void requestSignOut();

    // --- Texts ---
    static bool isPrivateRelayEmail(const QString &email);
    // Under the name: empty without an address, "Hidden by Apple" for a relay address, else the address.
    static QString headerEmailLine(const std::optional<QString> &email);
    // The e-mail row: "—" without an address, "Hidden by Apple" for a relay address, else the address.
    static QString emailRowValue(const std::optional<QString> &email);
    static QString photoErrorText();

    // --- Controls (null while signed out) ---
    SheetIconButton *closeButton() const { return m_close; }
    QWidget *form() const { return m_form; }
    StyledButton *avatarButton() const { return m_avatarButton; }
    FittedText *nameLabel() const { return m_name; }
    AccountText *emailLine() const { return m_emailLine; }
    SyncStatusPill *syncPill() const { return m_syncPill; }
    ProfileReviewNotice *reviewNotice() const { return m_notice; }
    StyledButton *photoChangeButton() const { return m_photoChange; }
    QLineEdit *nameField() const { return m_nameField; }
    StyledButton *saveNameButton() const { return m_saveName; }
    PelkoLoader *nameLoader() const { return m_nameLoader; }
    ErrorLine *errorLine() const { return m_errorLine; }
    AccountText *emailValue() const { return m_emailValue; }
    // The e-mail area's three forms: the row, the new-address entry and the code entry; one shows at a time.
    QWidget *emailRow() const { return m_emailDisplay; }
    QWidget *emailEntry() const { return m_emailEditor; }
    StyledButton *emailChangeButton() const { return m_emailChange; }
    QLineEdit *emailField() const { return m_emailField; }
    StyledButton *sendCodeButton() const { return m_sendCode; }
    CodeField *codeField() const { return m_codeField; }
    StyledButton *confirmButton() const { return m_confirm; }
    StyledButton *cancelEmailButton() const;
    StyledButton *devicesButton() const { return m_devices; }
    StyledButton *signOutButton() const { return m_signOut; }

    QSize sizeHint() const override;
    // The page is one height, whatever its texts wrap to (less only where the window leaves less).
    bool hasHeightForWidth() const override { return false; }

Q_SIGNALS:
    // The devices row was clicked: the host shows the list of signed-in devices.
    void devicesRequested();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildForm();
    void clearForm();
    QWidget *buildProfileHeader();
    ManageFormSection *buildPersonalSection();
    ManageFormSection *buildSignInSection();
    // A row of the form 44 high with its label, laid out 12 apart.
    static QHBoxLayout *inlineRow(QWidget *row, const QString &title);
    // The trailing text button of such a row, 8 after what comes before it.
    StyledButton *addRowLink(QHBoxLayout *row, const QString &title, void (AccountManageView::*action)());
    QWidget *buildNameRow();
    QWidget *buildEmailRow();
    QWidget *buildEmailEditor();
    QWidget *buildCodeEditor();
    // The e-mail area's form for `editing`; the one it replaces fades out in its place as it fades in.
    void showEmailForm();
    void userChanged();
    void refresh();
    void syncNameDraft();
    void setEmailValue(const QString &value);
    void setBusy(bool busy);
    void setError(std::optional<QString> error);
    void setEditing(Editing editing);
    void setLastReviewField(const QString &field);
    void showAnimalPicker();
    // Awaits a profile request and, after a success, runs `then`, which must not rely on the page still being
    // there: the request outlives the page.
    static QCoro::Task<AccountDone> awaitChange(QCoro::Task<AccountDone> request, std::function<void()> then);
    // The same, announcing `success` through announceProfileResult with the review the store then holds.
    static QCoro::Task<AccountDone> awaitProfileChange(QPointer<AccountStore> account, QCoro::Task<AccountDone> request,
                                                       QString success);
    static QCoro::Task<> finishChange(QPointer<AccountManageView> page, QCoro::Task<AccountDone> running,
                                      std::function<void()> onFailure);
    static QCoro::Task<> refreshOnShow(QPointer<AccountStore> account, std::shared_ptr<bool> cancelled);
    static QCoro::Task<> readPickedPhoto(QPointer<AccountManageView> page, QString path);

    QPointer<AccountStore> m_account;
    std::function<void()> m_onClose;
    QPointer<SyncEngine> m_engine;

    Editing m_editing = Editing::none;
    bool m_busy = false;
    bool m_savingName = false;
    std::optional<QString> m_error;
    bool m_askSignOut = false;
    QUuid m_signOutDialog;
    std::optional<QString> m_shownUserID;
    std::shared_ptr<bool> m_refreshCancelled;
    QPointer<QWidget> m_animals;
    QPointer<QWidget> m_signInMethods;

    SheetIconButton *m_close;
    QScrollArea *m_scroll;
    QWidget *m_form = nullptr;
    QVBoxLayout *m_signInSlot = nullptr;
    StyledButton *m_avatarButton = nullptr;
    AccountAvatar *m_headerAvatar = nullptr;
    FittedText *m_name = nullptr;
    AccountText *m_emailLine = nullptr;
    SyncStatusPill *m_syncPill = nullptr;
    ProfileReviewNotice *m_notice = nullptr;
    AccountAvatar *m_rowAvatar = nullptr;
    StyledButton *m_photoChange = nullptr;
    QLineEdit *m_nameField = nullptr;
    StyledButton *m_saveName = nullptr;
    // The Save capsule comes and goes growing from nothing about its centre as it fades.
    FadeTransition *m_saveNameFade = nullptr;
    PelkoLoader *m_nameLoader = nullptr;
    ErrorLine *m_errorLine = nullptr;
    QWidget *m_emailArea = nullptr;
    QWidget *m_emailDisplay = nullptr;
    QWidget *m_emailEditor = nullptr;
    QWidget *m_codeEditor = nullptr;
    AccountText *m_emailValue = nullptr;
    StyledButton *m_emailChange = nullptr;
    QLineEdit *m_emailField = nullptr;
    StyledButton *m_sendCode = nullptr;
    PelkoLoader *m_sendLoader = nullptr;
    StyledButton *m_emailCancel = nullptr;
    AccountText *m_codeHint = nullptr;
    CodeField *m_codeField = nullptr;
    StyledButton *m_confirm = nullptr;
    PelkoLoader *m_confirmLoader = nullptr;
    StyledButton *m_codeCancel = nullptr;
    StyledButton *m_devices = nullptr;
    StyledButton *m_signOut = nullptr;
};

} // namespace pelko
