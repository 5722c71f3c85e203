#pragma once
// The row that follows a finished recording: its summary being made, made, skipped or failed, with the way on
// from there. It follows the project as the processing coordinator saves it.
#include "ui/recording/recording_status_rules.h"

#include <QPointer>
#include <QUuid>
#include <QWidget>

class QHBoxLayout;
class QLabel;

namespace pelko {

class LibraryStore;
class MeetingProject;
class ProcessingCoordinator;
class StyledButton;

class FinishedRow : public QWidget
{
    Q_OBJECT
public:
    // Retry runs the coordinator on the project in `context`; either may be missing, and retry then does nothing.
    FinishedRow(MeetingProject *project, ProcessingCoordinator *coordinator, LibraryStore *context,
                QWidget *parent = nullptr);

    recording_status::FinishedState state() const { return m_state; }
    // The row's message as shown.
    QString message() const;
    // The buttons of the current state, left to right.
    QList<StyledButton *> buttons() const { return m_buttons; }

Q_SIGNALS:
    // The page hands these to the router.
    void detailRequested(const QUuid &projectID);
    void homeRequested();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void rebuild();
    StyledButton *addButton(const QString &title, bool primary);

    QPointer<MeetingProject> m_project;
    QPointer<ProcessingCoordinator> m_coordinator;
    QPointer<LibraryStore> m_context;
    recording_status::FinishedState m_state = recording_status::FinishedState::summarizing;
    bool m_built = false;
    QHBoxLayout *m_row;
    QLabel *m_message = nullptr;
    QList<StyledButton *> m_buttons;
};

} // namespace pelko
