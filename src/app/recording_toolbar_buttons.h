#pragma once
// The toolbar's controls of the running recording, shown on the workspace while it records: a pause/resume pill
// and the red end pill. Each is disabled in the phases where it must not act, rather than guarded in its action.
#include "core/clock.h"

#include <QWidget>
#include <memory>

namespace pelko {

class StyledButton;
class TapBounce;
class ToolbarRecorder;

class RecordingToolbarButtons : public QWidget
{
    Q_OBJECT
public:
    // The end pill lets its bounce show before the confirmation comes up.
    static constexpr Milliseconds kStopDelay{180};

    explicit RecordingToolbarButtons(ToolbarRecorder &recorder, QWidget *parent = nullptr);
    ~RecordingToolbarButtons() override;

    StyledButton *pauseButton() const { return m_pause; }
    StyledButton *stopButton() const { return m_stop; }
    int pauseTaps() const { return m_pauseTaps; }
    int stopTaps() const { return m_stopTaps; }

    void tapPause();
    void tapStop();

private:
    void refresh();

    ToolbarRecorder &m_recorder;
    StyledButton *m_pause;
    StyledButton *m_stop;
    TapBounce *m_pauseBounce;
    TapBounce *m_stopBounce;
    int m_pauseTaps = 0;
    int m_stopTaps = 0;
    std::unique_ptr<ScheduledCall> m_stopCall;
};

} // namespace pelko
