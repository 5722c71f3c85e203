#pragma once
// The panel at the top of a recording's summary tab while it has no finished summary to edit: where the
// recording stands, its four steps, the failure with retry and settings, the working view with stop, and the
// hand-off to another device with "summarise what's here". It owns no data and calls back into the page.
#include "core/date.h"

#include <QPointer>
#include <QWidget>
#include <functional>

class QLabel;
class QVBoxLayout;

namespace pelko {

class LibraryStore;
class MeetingProject;
class ProcessingCoordinator;
class ProjectStatus;

class ProcessingStatusView : public QWidget
{
    Q_OBJECT
public:
    enum class Form : quint8 { handOff, thinContent, details, waiting };
    enum class StepState : quint8 { done, failed, pending };

    struct Actions {
        std::function<void()> onStart;
        std::function<void()> onCancel;
        std::function<void()> onOpenSettings;
        // The "回到主页" button exists only when given.
        std::function<void()> onGoHome;
    };

    // `context` is the store the recording belongs to; without one, summarising here is not offered.
    ProcessingStatusView(MeetingProject &project, bool isRunning, bool loaderUp, Actions actions,
                         LibraryStore *context = nullptr, QWidget *parent = nullptr);

    Form form() const { return m_form; }

    static Form chooseForm(ProjectStatus status, bool isRunning, bool loaderUp, bool insufficientContent);
    // Failed, and either no speech was recognised or a recording's transcript holds no text at all.
    static bool insufficientContent(const MeetingProject &project);
    // Whether `message` is the no-speech text in any in-app language: the stored message was written in the
    // language of its day, and the banner must not vanish when the user switches.
    static bool isNoSpeechMessage(const QString &message);
    // The state of step 1 to 4 of the details card.
    static StepState stepState(const MeetingProject &project, int step);

private:
    QWidget *handOffBanner();
    QWidget *thinContentBanner();
    QWidget *detailsCard();
    QWidget *waitingView();

    MeetingProject &m_project;
    bool m_isRunning;
    bool m_loaderUp;
    Actions m_actions;
    QPointer<LibraryStore> m_context;
    Form m_form;
};

} // namespace pelko
