#pragma once
// A recording cut off while it ran (the application quit or crashed): it is paused with everything up to then
// saved, and can be ended and summarized, or continued here. Continuing first checks that no other device of the
// user has already continued it, and asks before recording here while another device records.
#include "ui/homepage/home_environment.h"

#include <QPointer>
#include <QWidget>

namespace pelko {

class MeetingProject;
class StyledButton;
struct LiveSession;

// The title of the question asked before recording here while another device has a live session.
QString liveSessionTitle(const LiveSession &session);

class InterruptedBanner : public QWidget
{
    Q_OBJECT
public:
    static constexpr qreal kDialogWidth = 400;

    InterruptedBanner(MeetingProject *project, HomeEnvironment environment, QWidget *parent = nullptr);

    MeetingProject *project() const { return m_project; }
    static QString titleText(const MeetingProject &project);
    static QString detailText(const MeetingProject &project);

    // Ends the recording with its summary, or asks first when it is too short or too empty for one.
    void endAndSummarize();
    void continueRecording();
    void continueHere();

    StyledButton *endButton() const { return m_end; }
    StyledButton *continueButton() const { return m_continue; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void syncEnabled();
    void summarize();

    QPointer<MeetingProject> m_project;
    HomeEnvironment m_env;
    StyledButton *m_end;
    StyledButton *m_continue;
};

} // namespace pelko
