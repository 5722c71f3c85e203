#pragma once
// The page that deletes the signed-in account: the choice to delete this device's content too, the button that
// starts, the proof of identity the server asks for, three confirmations one after the other, and the request.
// The request runs with the wipe choice of the moment of the last confirmation, and a retry after a new proof
// uses that same choice. Signed out the page is empty. Main thread only.
#include "account/account_error.h"

#include <QCoroTask>
#include <QPointer>
#include <QUuid>
#include <QWidget>
#include <memory>
#include <optional>

#include <QDialog>

namespace pelko {

class AccountDeletionCodePrompt;
class AccountDeletionFlow;
class AccountDeletionPrompt;
class AccountStore;
class LocalWipeToggle;
class PelkoLoader;
class ProcessingCoordinator;
class RecordingController;
class ScheduledCall;
class SettingsFormGroup;
class SettingsText;
class SheetRowButton;
class SheetText;

class MacDeleteAccountSection : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kDialogGapMs = 350;
    // The width of the application's other account dialogs.
    static constexpr double kDialogWidth = 400;
    static constexpr double kToastSeconds = 6;
    static constexpr qreal kLoaderSize = 18;

    MacDeleteAccountSection(AccountStore &account, RecordingController *recorder, ProcessingCoordinator *coordinator,
                            QWidget *parent = nullptr);
    ~MacDeleteAccountSection() override;

    int step() const { return m_step; }
    bool deleting() const { return m_deleting; }
    const std::optional<QString> &error() const { return m_error; }
    bool wipe() const;
    bool confirmedWipe() const { return m_confirmedWipe; }
    AccountDeletionFlow &flow() const { return *m_flow; }
    // The failure the footer shows: the page's own, else the flow's.
    std::optional<QString> shownError() const;

    SettingsFormGroup *group() const { return m_group; }
    LocalWipeToggle *wipeToggle() const { return m_toggle; }
    SheetRowButton *deleteButton() const { return m_button; }
    PelkoLoader *loader() const { return m_loader; }
    AccountDeletionCodePrompt *codePrompt() const { return m_codePrompt; }
    AccountDeletionPrompt *signInPrompt() const { return m_signInPrompt; }

    // The delete button.
    void start();
    // The destructive buttons of dialogs 1 and 2: the dialog closes, the next opens shortly after.
    void advance(int from);
    // The destructive button of dialog 3.
    void confirmFinal();
    void performDeletion();

    // Texts of the three dialogs by step and wipe choice.
    struct DialogTexts {
        QString title;
        QString message;
        QString cancel;
        QString destructive;
    };
    static DialogTexts dialogTexts(int step, bool wipe);
    static QString busyText();
    static QString toastText();

private:
    void setStep(int step);
    void presentStep(int step);
    void dialogChanged();
    QCoro::Task<> runDeletion();
    void setDeleting(bool deleting);
    void setError(const std::optional<QString> &error);
    void sync();

    AccountStore &m_account;
    RecordingController *m_recorder;
    ProcessingCoordinator *m_coordinator;
    AccountDeletionFlow *m_flow;
    AccountDeletionPrompt *m_signInPrompt;
    AccountDeletionCodePrompt *m_codePrompt;
    int m_step = 0;
    QUuid m_dialogID;
    bool m_deleting = false;
    std::optional<QString> m_error;
    bool m_confirmedWipe = false;
    std::unique_ptr<ScheduledCall> m_nextDialog;
    SettingsFormGroup *m_group;
    LocalWipeToggle *m_toggle;
    SheetRowButton *m_button;
    PelkoLoader *m_loader;
    SheetText *m_buttonText;
    SettingsText *m_errorText;
    SettingsText *m_notice;
};

} // namespace pelko
