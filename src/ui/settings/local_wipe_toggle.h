#pragma once
// The deletion's choice to remove this account's content from this device as well. It cannot be turned on while a
// recording or a summary runs (LocalWipe::isBusy: the wipe would pull files from under them); when on, it says what
// goes.
#include "ui/settings/settings_form.h"

namespace pelko {

class ProcessingCoordinator;
class RecordingController;

class LocalWipeToggle : public SettingsRow
{
    Q_OBJECT
public:
    LocalWipeToggle(RecordingController *recorder, ProcessingCoordinator *coordinator, QWidget *parent = nullptr);

    bool isOn() const;
    void setOn(bool on);
    ElasticSwitch *toggle() const { return m_switch; }
    bool busy() const;
    // Both the switch and the row's texts follow this; the busy rule comes on top.
    void setControlsEnabled(bool enabled);

Q_SIGNALS:
    void onChanged(bool on);

private:
    void sync();

    RecordingController *m_recorder;
    ProcessingCoordinator *m_coordinator;
    ElasticSwitch *m_switch;
    bool m_controlsEnabled = true;
};

} // namespace pelko
