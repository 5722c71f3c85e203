#pragma once
// The page header's status meter: the status chip with the recorded time, then the live spectrum bars, which move
// only while the recording is in its recording phase.
#include <QPointer>
#include <QWidget>
#include <optional>

namespace pelko {

class LiveSpectrum;
class MacSpectrumBars;
class RecordingController;
class RecordingStatusChip;

class LiveRecordingMeter : public QWidget
{
    Q_OBJECT
public:
    explicit LiveRecordingMeter(RecordingController *recorder, QWidget *parent = nullptr);
    LiveRecordingMeter(RecordingController *recorder, LiveSpectrum &spectrum, QWidget *parent = nullptr);

    // The recording's stored duration, shown once the recorder is no longer active.
    std::optional<double> savedSeconds() const { return m_savedSeconds; }
    void setSavedSeconds(std::optional<double> seconds);

    RecordingStatusChip *chip() const { return m_chip; }
    MacSpectrumBars *bars() const { return m_bars; }

private:
    void refresh();

    QPointer<RecordingController> m_recorder;
    std::optional<double> m_savedSeconds;
    RecordingStatusChip *m_chip;
    MacSpectrumBars *m_bars;
};

} // namespace pelko
