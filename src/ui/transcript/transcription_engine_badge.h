#pragma once
// A capsule that says whether live transcription runs in the cloud or on this device, and on the device why.
#include "recording/recording_controller.h"
#include "transcription/live_transcription_engine.h"

#include <QWidget>
#include <optional>

namespace pelko {

class SpringAnimation;

class TranscriptionEngineBadge : public QWidget
{
    Q_OBJECT
public:
    using Reason = RecordingController::OnDeviceReason;

    TranscriptionEngineBadge(LiveTranscriptionEngine engine, std::optional<Reason> reason, bool compact,
                             QWidget *parent = nullptr);

    void setEngine(LiveTranscriptionEngine engine);
    void setReason(std::optional<Reason> reason);
    bool isOnDevice() const { return m_engine == LiveTranscriptionEngine::onDevice; }

    // The short or long reason; nothing without one.
    static std::optional<QString> reasonText(std::optional<Reason> reason, bool compact);
    // The help text: in the cloud a fixed sentence; on the device the sentence and, with a reason, its text.
    QString tooltip() const;
    // What the badge reads: symbol name, engine text and (on the device only) the reason.
    QString symbolName() const;
    QString engineText() const;
    std::optional<QString> shownReason() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void refresh(bool animated);

    LiveTranscriptionEngine m_engine;
    std::optional<Reason> m_reason;
    bool m_compact;
    qreal m_fade = 1.0; // cross-fade of the texts after a change
    SpringAnimation *m_animation;
};

} // namespace pelko
