#pragma once
// The Export section of the settings: the button that exports the whole library, the run's progress with its
// Cancel capsule, and the save step that moves the finished archive where the user chooses. The job itself is the
// shared DataExportCenter, so closing and reopening the settings shows the same run.
#include "export/library/data_export_center.h"
#include "ui/kit/text_label.h"

#include <QFileDialog>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>


class QGraphicsOpacityEffect;
class QLabel;
class QProgressBar;

namespace pelko {

class LibraryStore;
class PelkoLoader;
class SettingsFormGroup;
class SpringAnimation;
class StyledButton;

class DataExportSection : public QWidget
{
    Q_OBJECT
public:
    static constexpr double kSaveFailureSeconds = 6;

    // `library` gives the open library when the button is pressed.
    DataExportSection(DataExportCenter &center, std::function<LibraryStore *()> library, QWidget *parent = nullptr);
    explicit DataExportSection(std::function<LibraryStore *()> library, QWidget *parent = nullptr);
    ~DataExportSection() override;

    StyledButton *exportButton() const { return m_button; }
    QWidget *progressBlock() const { return m_progress; }
    QLabel *progressLabel() const { return m_progressText; }
    QProgressBar *progressBar() const { return m_bar; }
    StyledButton *cancelButton() const { return m_cancel; }
    PelkoLoader *loader() const { return m_loader; }
    // The save dialog while it is open.
    QFileDialog *saveDialog() const { return m_dialog; }

Q_SIGNALS:
    // After the archive was moved or the move failed.
    void saveFinished();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void sync();
    // Fades in whichever of the button and the progress block the phase shows.
    void animateSwap(bool running);
    void placeLoader();
    void openSaveDialog();
    void save(const QString &archive, const QString &destination);

    QPointer<DataExportCenter> m_center;
    std::function<LibraryStore *()> m_library;
    SettingsFormGroup *m_group;
    // The button sits in a holder so the fade does not replace the button's own effect.
    QWidget *m_buttonHolder;
    StyledButton *m_button;
    PelkoLoader *m_loader;
    QWidget *m_progress;
    TextLabel *m_progressText;
    QProgressBar *m_bar;
    StyledButton *m_cancel;
    QGraphicsOpacityEffect *m_buttonFade;
    QGraphicsOpacityEffect *m_progressFade;
    SpringAnimation *m_swap;
    std::optional<bool> m_shownRunning;
    QLabel *m_footer;
    QPointer<QFileDialog> m_dialog;
    bool m_saving = false;
};

} // namespace pelko
