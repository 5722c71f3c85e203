#pragma once
// The sheet in which the user picks the interface language among the twelve. A new choice never switches the
// running interface: after a confirmation written in the current and the chosen language, the choice is stored and
// the application starts again. During a recording nothing changes; the language already shown is only stored.
#include "core/app_language.h"
#include "core/clock.h"
#include "core/dialog_model.h"

#include <QWidget>
#include <functional>

class QAbstractButton;

namespace pelko {

class DialogCenter;
class RecordingController;
class Settings;
class SnackbarCenter;
class StyledButton;

struct LanguagePickerEnvironment {
    Settings *settings = nullptr; // none: the standard settings
    RecordingController *recorder = nullptr;
    Clock *clock = nullptr; // none: the shared clock
    SnackbarCenter *toasts = nullptr; // none: the shared centre
    DialogCenter *dialogs = nullptr; // none: the shared centre
    // The application's normal quit path; none: QCoreApplication::quit.
    std::function<void()> requestQuit;
    // Starts the new instance; none: QProcess::startDetached.
    ProcessStarter start;
    // The language the running interface shows; none: AppLanguage::current().
    std::function<AppLanguage()> currentLanguage;
    // Whether someone is signed in, so that what they made outlives the restart (a guest's library lives in
    // memory only); none: signed in.
    std::function<bool()> signedIn;
};

class LanguagePickerSheet : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kWidth = 320;
    static constexpr int kListMaxHeight = 380;
    static constexpr int kRowHeight = 38;
    static constexpr Milliseconds kApplyDelay{300};
    static constexpr double kRecordingToastSeconds = 4;
    static constexpr double kRelaunchFailedToastSeconds = 6;
    static constexpr double kDialogWidth = 400;

    LanguagePickerSheet(std::function<void()> onClose, LanguagePickerEnvironment environment,
                        QWidget *parent = nullptr);

    // The code of the selected row; a code that is no language selects none.
    QString draft() const { return m_draft; }
    void setDraft(const QString &code);
    // The stored "app.language" ("en" when unset) becomes the draft; done at every showing.
    void resetDraft();
    // OK: closes the sheet and, for a new language, applies it 0.3 s later.
    void confirmDraft();

    QList<QAbstractButton *> rows() const { return m_rows; }
    StyledButton *cancelButton() const { return m_cancel; }
    StyledButton *okButton() const { return m_ok; }

    // What follows a choice: the language already shown is only stored; during a recording a toast refuses it;
    // otherwise the restart dialog is shown.
    static void applyLanguageChoice(AppLanguage chosen, bool recording, const LanguagePickerEnvironment &environment);
    static DialogModel restartDialog(AppLanguage chosen, AppLanguage current, std::function<void()> restart,
                                     bool keepsEdits = true);
    // Stores the choice under its three keys, then starts the new instance; when that fails, this one stays and
    // says so. Answers whether the new instance started.
    static bool saveLanguageAndRelaunch(AppLanguage chosen, const LanguagePickerEnvironment &environment);
    static void storeLanguage(Settings &settings, AppLanguage language);

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void refreshRows();

    std::function<void()> m_onClose;
    LanguagePickerEnvironment m_env;
    QString m_draft;
    QList<QAbstractButton *> m_rows;
    StyledButton *m_cancel;
    StyledButton *m_ok;
};

} // namespace pelko
