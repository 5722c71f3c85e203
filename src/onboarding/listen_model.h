#pragma once
// The engine of the try-out's listening demo: it opens the microphone, feeds an on-device live engine and publishes
// a short history of input levels, the confirmed text, the text still being recognised and whether the demo can run
// at all. It keeps nothing: no audio file, no recording, no transcript. One model per showing of the listen screen.
//
// Main thread. The engine's and the capture's callbacks arrive on other threads and reach the model only as queued
// calls through a guarded pointer, so a late callback after the model is gone does nothing. Destroying the model
// releases the microphone whatever state it is in.
#include "audio/live_engine_factory.h"
#include "core/clock.h"
#include "model/speech_language.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

namespace pelko {

class AudioCaptureSink;
class LiveTranscriber;

class ListenModel : public QObject
{
    Q_OBJECT
public:
    static constexpr int kLevelCount = 28;
    // How long obtaining an engine may take (continuous time) before the demo counts as unavailable.
    static constexpr Milliseconds kEngineLimit{6000};

    // Makes an on-device engine for a language, a missing speech model may be downloaded.
    using EngineMaker = std::function<QCoro::Task<LiveEngineResult>(SpeechLanguage language)>;
    // Makes the capture of the microphone; it is given no file.
    using SinkMaker = std::function<std::unique_ptr<AudioCaptureSink>()>;

    ListenModel(EngineMaker makeEngine, SinkMaker makeSink, Clock &clock = Clock::shared(), QObject *parent = nullptr);
    ~ListenModel() override;

    // The latest input levels, oldest first; always kLevelCount entries.
    const QList<float> &levels() const { return m_levels; }
    const QString &finals() const { return m_finals; }
    // The text being recognised now.
    const QString &volatileText() const { return m_volatile; }
    // Live transcription cannot run on this device now; stays set for the model's life.
    bool failed() const { return m_failed; }
    // The confirmed text, a space and the text in progress, without surrounding spaces and tabs.
    QString text() const;
    bool isListening() const { return m_sink != nullptr; }

    // Returns when the demo listens, has failed, or a stop overtook it. Never fails itself.
    QCoro::Task<> start(SpeechLanguage language);
    // May be called at any time and more than once. Text still being recognised becomes confirmed text.
    QCoro::Task<> stop();

    // What the engine and the capture report, applied on the main thread.
    void appendFinal(const QString &piece);
    void setVolatileText(const QString &text);
    void addLevel(float level);

Q_SIGNALS:
    void levelsChanged();
    void finalsChanged();
    void volatileChanged();
    void failedChanged();

private:
    struct EngineRace;
    QCoro::Task<std::optional<LiveEngineResult>> obtainEngine(SpeechLanguage language);
    void setFailed();
    void connectEngine(LiveTranscriber &engine);
    bool startCapture(const std::shared_ptr<LiveTranscriber> &engine);

    EngineMaker m_makeEngine;
    SinkMaker m_makeSink;
    Clock &m_clock;
    QList<float> m_levels;
    QString m_finals;
    QString m_volatile;
    bool m_failed = false;
    bool m_stopped = false;
    std::unique_ptr<AudioCaptureSink> m_sink;
    std::shared_ptr<LiveTranscriber> m_transcriber;
};

} // namespace pelko
