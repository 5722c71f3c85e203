#pragma once
// The Export section of the settings: the button that exports the whole library, the run's progress with its
// Cancel capsule, and the save step that moves the finished archive where the user chooses. The job itself is the
// shared DataExportCenter, so closing and reopening the settings shows the same run.
#include "export/library/data_export_center.h"

#include <QFileDialog>
#include <QPointer>
#include <QWidget>
#include <functional>


class QLabel;
class QProgressBar;
class QPushButton;

namespace pelko {

class LibraryStore;
class PelkoLoader;
class SettingsFormGroup;

class DataExportSection : public QWidget
{
    Q_OBJECT
public:
    static constexpr double kSaveFailureSeconds = 6;

    // `library` gives the open library when the button is pressed.
    DataExportSection(DataExportCenter &center, std::function<LibraryStore *()> library, QWidget *parent = nullptr);
    explicit DataExportSection(std::function<LibraryStore *()> library, QWidget *parent = nullptr);
    ~DataExportSection() override;

    QPushButton *exportButton() const { return m_button; }
    QWidget *progressBlock() const { return m_progress; }
    QLabel *progressLabel() const { return m_progressText; }
    QProgressBar *progressBar() const { return m_bar; }
    QPushButton *cancelButton() const { return m_cancel; }
    PelkoLoader *loader() const { return m_loader; }
    // The save dialog while it is open.
    QFileDialog *saveDialog() const { return m_dialog; }

Q_SIGNALS:
    // After the archive was moved or the move failed.
    void saveFinished();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void sync();
    void openSaveDialog();
    void save(const QString &archive, const QString &destination);

    QPointer<DataExportCenter> m_center;
    std::function<LibraryStore *()> m_library;
    SettingsFormGroup *m_group;
    QPushButton *m_button;
    PelkoLoader *m_loader;
    QWidget *m_progress;
    QLabel *m_progressText;
    QProgressBar *m_bar;
    QPushButton *m_cancel;
    QLabel *m_footer;
    QPointer<QFileDialog> m_dialog;
    bool m_saving = false;
};

} // namespace pelko
