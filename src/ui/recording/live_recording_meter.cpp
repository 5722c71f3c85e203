/*
 * Joins a recorder to a status chip and a set of spectrum bars. Three recorder signals and a
 * change of the saved duration all lead to one refresh, which reads the recorder's state afresh
 * instead of carrying it in the signals.
 */
#include "ui/recording/live_recording_meter.h"

#include "audio/bands/live_bands.h"
#include "recording/recording_controller.h"
#include "ui/recording/mac_band_bars.h"
#include "ui/recording/recording_status_chip.h"
#include "ui/recording/recording_status_rules.h"

#include <QHBoxLayout>

namespace pelko {

LiveRecordingMeter::LiveRecordingMeter(RecordingController *recorder, QWidget *parent)
    : LiveRecordingMeter(recorder, LiveSpectrum::shared(), parent)
{
}

// A null recorder is accepted: nothing is connected, and the closing refresh returns at once, so
// the chip and the bars keep the state they were built with.
LiveRecordingMeter::LiveRecordingMeter(RecordingController *recorder, LiveSpectrum &spectrum, QWidget *parent)
    : QWidget(parent)
    , m_recorder(recorder)
    , m_chip(new RecordingStatusChip(this))
    , m_bars(new MacSpectrumBars(spectrum, this))
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(4, 0, 0, 0);
    row->setSpacing(8);
    row->addWidget(m_chip);
    row->addWidget(m_bars);
    if (recorder) {
        connect(recorder, &RecordingController::phaseChanged, this, &LiveRecordingMeter::refresh);
        connect(recorder, &RecordingController::elapsedChanged, this, &LiveRecordingMeter::refresh);
        connect(recorder, &RecordingController::timerOffsetChanged, this, &LiveRecordingMeter::refresh);
    }
    refresh();
}

void LiveRecordingMeter::setSavedSeconds(std::optional<double> seconds)
{
    m_savedSeconds = seconds;
    refresh();
}

void LiveRecordingMeter::refresh()
{
    // The pointer turns null when the recorder is deleted; the meter then goes on showing the last
    // phase and time.
    if (!m_recorder)
        return;
    const RecordingController::Phase phase = m_recorder->phase();
    m_chip->setPhase(phase);
    m_chip->setSeconds(recording_status::meterSeconds(m_recorder->isActive(), m_recorder->timerOffset(),
                                                      m_recorder->elapsed(), m_savedSeconds));
    m_bars->setActive(phase == RecordingController::Phase::recording);
}

} // namespace pelko
