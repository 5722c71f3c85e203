#pragma once
// The card at the foot of the sidebar that stands for the recording in progress while another page is shown: the
// recording's title, a rippling wave and the running time, and buttons to pause, resume or end it. Clicking the
// text goes back to the recording workspace and touches nothing else. The card never ends a recording itself:
// its stop button only asks, through the end-of-recording dialog, which shows nothing while another dialog is up.
#include "recording/recording_controller.h"
#include "ui/sidebar/support/sidebar_glass.h"

#include <QAbstractButton>
#include <QPointer>
#include <functional>
#include <memory>
#include <vector>

class QVariantAnimation;

namespace pelko {

class LibraryStore;
class ProcessingCoordinator;
class RecordingWave;
class ScheduledCall;
class SidebarCardText;
class SidebarRouter;
class StyledButton;
class TapBounce;

// A round 32 × 32 button showing one symbol at 28 in a colour, cross-fading when the symbol changes, bouncing
// when its trigger changes.
class SidebarSymbolButton : public QAbstractButton
{
    Q_OBJECT
public:
    static constexpr int kSide = 32;
    static constexpr qreal kSymbolSize = 28;
    static constexpr int kCrossFadeMilliseconds = 180;

    explicit SidebarSymbolButton(QWidget *parent = nullptr);

    QString symbol() const { return m_symbol; }
    QColor symbolColor() const { return m_color; }
    void setSymbol(const QString &name, const QColor &color);
    TapBounce *bounce() const { return m_bounce; }

    QSize sizeHint() const override { return QSize(kSide, kSide); }

protected:
    void paintEvent(QPaintEvent *event) override;
    bool hitButton(const QPoint &pos) const override;

private:
    QString m_symbol;
    QString m_previous;
    QColor m_color;
    QColor m_previousColor;
    qreal m_fade = 1;
    QVariantAnimation *m_crossFade;
    TapBounce *m_bounce;
};

class SidebarRecordingCard : public SidebarCardGlass
{
    Q_OBJECT
public:
    static constexpr int kWaveBars = 9;
    static constexpr int kStopDelayMilliseconds = 180;

    // `resumeHere` resumes a paused recording by way of the resume-here confirmation (the shell owns the live
    // recorder it needs). The stores and the router may be null.
    SidebarRecordingCard(RecordingController &recorder, ProcessingCoordinator *coordinator, LibraryStore *context,
                         SidebarRouter *router, std::function<void()> resumeHere, QWidget *parent = nullptr);
    ~SidebarRecordingCard() override;

    // The clock text of offset + elapsed, behind "已暂停 · " while paused.
    static QString timeText(RecordingController::Phase phase, double timerOffset, double elapsed);

    // The return button's action: the workspace is opened, nothing else.
    void returnToWorkspace();
    // Counts the tap; a paused recording resumes through the confirmation, any other is paused.
    void togglePause();
    // Counts the tap; 0.18 s later asks whether to end the recording.
    void requestStop();

    int pauseTaps() const { return m_pauseTaps; }
    int stopTaps() const { return m_stopTaps; }
    StyledButton *returnButton() const { return m_return; }
    SidebarSymbolButton *pauseButton() const { return m_pause; }
    SidebarSymbolButton *stopButton() const { return m_stop; }
    RecordingWave *wave() const { return m_wave; }
    SidebarCardText *titleText() const { return m_title; }
    SidebarCardText *timeLabel() const { return m_time; }

private:
    void sync();

    QPointer<RecordingController> m_recorder;
    QPointer<ProcessingCoordinator> m_coordinator;
    QPointer<LibraryStore> m_context;
    QPointer<SidebarRouter> m_router;
    std::function<void()> m_resumeHere;
    int m_pauseTaps = 0;
    int m_stopTaps = 0;
    std::vector<std::unique_ptr<ScheduledCall>> m_pendingStops;
    StyledButton *m_return;
    SidebarCardText *m_title;
    SidebarCardText *m_time;
    RecordingWave *m_wave;
    SidebarSymbolButton *m_pause;
    SidebarSymbolButton *m_stop;
};

} // namespace pelko
