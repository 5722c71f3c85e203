#pragma once
// The feedback form: a categorised report to the maker with the screen it concerns, a title, a description and,
// for problems, the steps to reproduce. The whole report lives in the form's own state, which starts afresh with
// every form. An unsent report survives closing as the draft of the account the form was opened for (the
// signed-out user has one of their own); a form reads it once when it is first shown and writes it on every
// change until the report has been sent. Once sent, a thank-you page takes the form's place.
//
// Up to ten screenshots go with a report. They come from image files, chosen or pasted, or from image data on the
// clipboard, and are imported one after another into small JPEGs (see FeedbackImage); they are not part of the draft.
// While the form is shown, Ctrl+V with an image on the clipboard attaches it instead of pasting into the field.
#include "account/account_api.h"
#include "account/account_error.h"
#include "core/clock.h"
#include "ui/inbox/feedback_draft.h"
#include "ui/inbox/feedback_image.h"
#include "ui/inbox/feedback_texts.h"
#include "ui/settings/sheet_parts.h"

#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QSize>
#include <functional>
#include <memory>
#include <optional>

class QKeyEvent;
class QStackedLayout;

namespace pelko {

class AccountStore;
class FeedbackCategoryTile;
class FeedbackFieldPanel;
class FeedbackHintLine;
class FeedbackScreenPicker;
class FeedbackScreenshotSection;
class FeedbackTextEdit;
class PelkoLoader;
class SheetIconButton;
class SpringAnimation;
class StyledButton;
class TapBounce;

class FeedbackView : public SheetPage
{
    Q_OBJECT
public:
    // Its width, and its height where the window leaves room for it; lower, the form scrolls.
    static constexpr QSize kSize{560, 640};
    static constexpr qsizetype kTitleMin = 3;
    static constexpr qsizetype kTitleMax = 160;
    static constexpr qsizetype kDetailMin = 10;
    static constexpr qsizetype kDetailMax = 8000;
    static constexpr int kDetailMinHeight = 130;
    static constexpr double kDraftToastSeconds = 4;
    // The heart bounces once the thank-you page has settled.
    static constexpr Milliseconds kHeartDelay{350};
    static constexpr int kImageLimit = 10;
    static constexpr qsizetype kScreenMax = 120;
    static constexpr qsizetype kStepsMax = 4000;
    static constexpr qsizetype kResultMax = 2000;

    // `account` may be null (no one can send then); `onClose` closes whatever presents the form.
    FeedbackView(AccountStore *account, std::function<void()> onClose, QWidget *parent = nullptr);
    ~FeedbackView() override;

    FeedbackCategory category() const { return m_category; }
    void setCategory(FeedbackCategory category);
    const QString &screen() const { return m_screen; }
    void setScreen(const QString &screen);
    bool showMore() const { return m_showMore; }
    void setShowMore(bool showMore);
    bool sending() const { return m_sending; }
    void setSending(bool sending);
    const std::optional<QString> &error() const { return m_error; }
    void setError(const std::optional<QString> &error);
    bool triedSend() const { return m_triedSend; }
    bool sent() const { return m_sent; }
    // The server took the report: the thank-you page replaces the form for good.
    void setSent();
    int heartBeat() const { return m_heartBeat; }
    bool restored() const { return m_restored; }
    const std::optional<QString> &draftOwner() const { return m_draftOwner; }

    // The draft of the state as typed (nothing trimmed).
    FeedbackDraft currentDraft() const;
    // Some text that counts.
    bool hasContent() const { return !currentDraft().isEmpty(); }

    // Once per form: fixes the owner and brings back that owner's draft. Runs when the form is first shown.
    void restoreDraft();
    // Every change of the draft after the restore, until sent: an empty draft removes the stored one.
    void draftChanged(const FeedbackDraft &draft);
    // The close button and Escape: an unsent report with text is kept (with a toast), then the form closes.
    void closeKeepingDraft();
    // After a successful send.
    void discardStoredDraft();
    // The error line for a failed send; no error for a failure that is no AccountError.
    QString sendErrorText(const std::optional<AccountError> &error) const;

    // Ready to send: signed in, not sending, title and description of a length that counts.
    bool canSend() const;
    // The report as the server takes it: trimmed texts, the reproduction details of a problem, the screenshots in
    // strip order, where it comes from; nothing about the user.
    QJsonObject reportBody() const;
    // The send button: turns short hints red; a form that is not ready says so in the error line and sends nothing.
    // The request outlives the form: closing it keeps the draft, and a success then removes that draft.
    void send();

    const QList<FeedbackImage> &images() const { return m_images; }
    bool loadingImages() const { return m_loadingImages; }
    // One import run: the sources one after another while there is room, each prepared on a worker thread; images
    // keep the sources' order. Those that give no usable image are counted in the error line at the end.
    void importImages(QList<FeedbackImageSource> sources);
    // Chosen files: as many as there is room for, from the start of the list.
    void importFiles(const QStringList &paths);
    // Image files on the clipboard, else its image data (PNG before JPEG, HEIC and TIFF); false when it holds nothing
    // to attach or there is no room.
    bool pasteImages();
    // Ctrl+V while the form is shown: true when it attached the clipboard's image, so the key goes no further.
    bool handlePasteKey(QKeyEvent *event);
    bool pasteMonitorInstalled() const { return m_pasteMonitor; }
    void removeImage(const QUuid &id);
    FeedbackScreenshotSection *screenshotSection() const { return m_screenshots; }

    QList<FeedbackCategoryTile *> tiles() const { return m_tiles; }
    FeedbackCategoryTile *tile(FeedbackCategory category) const;
    SheetIconButton *closeButton() const { return m_close; }
    FeedbackScreenPicker *screenPicker() const { return m_screenPicker; }
    FeedbackTextEdit *titleEdit() const { return m_titleEdit; }
    FeedbackTextEdit *detailEdit() const { return m_detailEdit; }
    FeedbackTextEdit *stepsEdit() const { return m_stepsEdit; }
    FeedbackTextEdit *expectedEdit() const { return m_expectedEdit; }
    FeedbackTextEdit *actualEdit() const { return m_actualEdit; }
    FeedbackHintLine *titleHint() const { return m_titleHint; }
    FeedbackHintLine *detailHint() const { return m_detailHint; }
    SheetText *screenLabel() const { return m_screenLabel; }
    SheetText *titleLabel() const { return m_titleLabel; }
    SheetText *detailLabel() const { return m_detailLabel; }
    StyledButton *reproductionToggle() const { return m_reproToggle; }
    QWidget *reproductionBlock() const { return m_reproBlock; }
    QWidget *errorRow() const { return m_errorRow; }
    SheetText *errorText() const { return m_errorText; }
    SheetText *signInNote() const { return m_signInNote; }
    StyledButton *sendButton() const { return m_sendButton; }
    SheetText *sendLabel() const { return m_sendLabel; }
    PelkoLoader *sendLoader() const { return m_sendLoader; }
    QWidget *formPage() const { return m_formPage; }
    QWidget *thankYouPage() const { return m_thankYouPage; }
    StyledButton *doneButton() const { return m_doneButton; }
    TapBounce *heartBounce() const { return m_heartBounce; }

    // The form scrolls inside the page, so the page's height does not follow its width.
    QSize sizeHint() const override { return kSize; }
    bool hasHeightForWidth() const override { return false; }

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    static QCoro::Task<> runSend(QPointer<FeedbackView> view, QPointer<AccountStore> account, QJsonObject body,
                                 std::optional<QString> owner);
    static QCoro::Task<> runImport(QPointer<FeedbackView> view, QList<FeedbackImageSource> sources);
    void sendFinished(const AccountDone &result);
    void chooseFiles(const QString &folder, bool photos);
    void showImages(bool animated);
    QWidget *makeHeader();
    QWidget *makeForm();
    QWidget *makeThankYouPage();
    QWidget *makeLabelledField(SheetText **label, FeedbackTextEdit **edit, const QString &labelText);
    void textEdited();
    void updateCategoryTexts();
    void updateHints();
    void updateSendButton();
    void updateReproduction(bool animated);
    void noteDraft();
    std::optional<QString> currentOwner() const;

    QPointer<AccountStore> m_account;
    std::function<void()> m_onClose;

    FeedbackCategory m_category = FeedbackCategory::bug;
    QString m_screen;
    bool m_showMore = false;
    bool m_sending = false;
    bool m_sent = false;
    std::optional<QString> m_error;
    // Whether the error line holds the notice of images that could not be used, which a later add or removal
    // clears.
    bool m_errorIsImageNotice = false;
    bool m_triedSend = false;
    int m_heartBeat = 0;
    bool m_restored = false;
    std::optional<QString> m_draftOwner;
    // Set while the restore fills the fields, so that their changes are not saved one by one.
    bool m_filling = false;
    std::optional<FeedbackDraft> m_lastDraft;
    QList<FeedbackImage> m_images;
    bool m_loadingImages = false;
    bool m_pasteMonitor = false;

    QStackedLayout *m_pages = nullptr;
    QWidget *m_formPage = nullptr;
    QWidget *m_thankYouPage = nullptr;
    SheetIconButton *m_close = nullptr;
    QList<FeedbackCategoryTile *> m_tiles;
    SheetText *m_typeLabel = nullptr;
    SheetText *m_screenLabel = nullptr;
    FeedbackScreenPicker *m_screenPicker = nullptr;
    SheetText *m_titleLabel = nullptr;
    FeedbackTextEdit *m_titleEdit = nullptr;
    FeedbackHintLine *m_titleHint = nullptr;
    SheetText *m_detailLabel = nullptr;
    FeedbackTextEdit *m_detailEdit = nullptr;
    FeedbackHintLine *m_detailHint = nullptr;
    StyledButton *m_reproToggle = nullptr;
    QWidget *m_reproBlock = nullptr;
    SpringAnimation *m_reproMotion = nullptr;
    FeedbackTextEdit *m_stepsEdit = nullptr;
    FeedbackTextEdit *m_expectedEdit = nullptr;
    FeedbackTextEdit *m_actualEdit = nullptr;
    FeedbackScreenshotSection *m_screenshots = nullptr;
    QWidget *m_errorRow = nullptr;
    SheetText *m_errorText = nullptr;
    SheetText *m_signInNote = nullptr;
    StyledButton *m_sendButton = nullptr;
    SheetText *m_sendLabel = nullptr;
    PelkoLoader *m_sendLoader = nullptr;
    StyledButton *m_doneButton = nullptr;
    QWidget *m_heart = nullptr;
    TapBounce *m_heartBounce = nullptr;
    SpringAnimation *m_entrance = nullptr;
    std::unique_ptr<ScheduledCall> m_heartCall;
};

} // namespace pelko
