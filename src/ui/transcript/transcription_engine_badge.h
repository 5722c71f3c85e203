#pragma once
// A small capsule that names the live transcription engine in use, and why the on-device one is used when it
// stands in for a cloud engine.
#include "recording/recording_controller.h"

#include <QWidget>
#include <optional>

namespace pelko {

class TranscriptionEngineBadge : public QWidget
{
    Q_OBJECT
public:
    explicit TranscriptionEngineBadge(QWidget *parent = nullptr);

    void setEngine(LiveTranscriptionEngine engine, std::optional<RecordingController::OnDeviceReason> reason,
                   bool compact);
    QString text() const;
    QSize sizeHint() const override;

    static QString engineName(LiveTranscriptionEngine engine);
    static QString reasonText(RecordingController::OnDeviceReason reason);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    LiveTranscriptionEngine m_engine = LiveTranscriptionEngine::onDevice;
    std::optional<RecordingController::OnDeviceReason> m_reason;
    bool m_compact = false;
};

} // namespace pelko
