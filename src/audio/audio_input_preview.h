#pragma once
// Lets the user see that the chosen microphone hears something before a recording starts: a private input on the
// chosen device whose levels make a short history for a small meter. Inputs are made, started and released on a
// worker thread of the preview's own, never on the main thread.
//
// Every start and stop raises a generation; a start that finds a newer generation when its turn comes builds
// nothing, and an input that comes up for an outdated generation is stopped again at once, so at most the input
// of the newest start survives. The preview must be stopped (stopAndWait) before the recording takes the
// microphone.
#include "audio/audio_input.h"

#include <QCoroTask>
#include <QList>
#include <QMutex>
#include <QObject>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QThread;

namespace pelko {

class AudioInputPreview : public QObject
{
    Q_OBJECT

public:
    using InputMaker = std::function<std::unique_ptr<AudioInput>()>;

    static constexpr int kLevelCount = 12;
    static constexpr int kBlockFrames = 2048;
    static constexpr std::chrono::milliseconds kLevelInterval{70};

    // Each start makes its input with `makeInput` (on the worker thread); the microphone when empty.
    explicit AudioInputPreview(InputMaker makeInput = {}, QObject *parent = nullptr);
    ~AudioInputPreview() override;

    // The latest levels, oldest first: always 12 values, all 0 while idle.
    QList<float> levels() const { return m_levels; }
    // The input of the current start is running.
    bool isActive() const { return m_active; }

    // Main thread. Previews `deviceUID` (none, empty or unknown: the default input) in place of what ran before.
    void start(const std::optional<QString> &deviceUID);
    // Main thread. Idle at once; the input is released on the worker thread afterwards.
    void stop();
    // Stops and returns once the input is released, so the microphone is free for a recording.
    QCoro::Task<> stopAndWait();

Q_SIGNALS:
    void levelsChanged();
    void isActiveChanged();

private:
    struct Generation {
        QMutex lock;
        quint64 n = 0;
    };

    quint64 currentGeneration() const;
    void startOnWorker(quint64 generation, const std::optional<QString> &deviceUID);
    void releaseOnWorker();
    void handleBlock(const char *data, qint64 frames, const CaptureInputFormat &format);
    void appendLevel(float level);
    void setActive(bool active);
    void setLevels(QList<float> levels);

    const InputMaker m_makeInput;
    mutable Generation m_generation;
    std::unique_ptr<QThread> m_worker;
    std::unique_ptr<QObject> m_workerContext;
    // Touched only on the worker thread.
    std::unique_ptr<AudioInput> m_input;

    QList<float> m_levels;
    bool m_active = false;
    // When a level was last appended (monotonic clock); none before the first.
    std::optional<std::chrono::milliseconds> m_lastLevelAt;
};

} // namespace pelko
