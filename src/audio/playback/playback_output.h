#pragma once
// Where the timeline's audio goes: the default audio output through the audio device module, or, on a machine
// without one or without the module (and in tests), a null output that takes the audio at the pace of the Clock.
// The player's position is what the device has given minus what the output holds unheard.
#include <QtGlobal>
#include <chrono>
#include <memory>

class QIODevice;

namespace pelko {

class Clock;

class PlaybackOutput
{
public:
    virtual ~PlaybackOutput() = default;

    // Starts pulling from `device` at its position, or resumes after pause().
    virtual void play(QIODevice *device) = 0;
    virtual void pause() = 0;
    // Drops the audio taken but not heard and stops; the next play() starts at the device's position.
    virtual void flush() = 0;
    // Frames taken from the device that have not been heard yet.
    virtual qint64 queuedFrames() = 0;
    virtual void setVolume(float volume) = 0;

    // The default output (audio/audio_device_module.h) when the machine has one, else the null output on the
    // process clock.
    static std::unique_ptr<PlaybackOutput> makeDefault();
};

class NullPlaybackOutput final : public PlaybackOutput
{
public:
    explicit NullPlaybackOutput(Clock &clock);

    void play(QIODevice *device) override;
    void pause() override;
    void flush() override;
    qint64 queuedFrames() override;
    void setVolume(float) override {}

private:
    // Takes from the device what the time since play() stands for.
    void catchUp();

    Clock &m_clock;
    QIODevice *m_device = nullptr;
    bool m_running = false;
    std::chrono::nanoseconds m_since{0};
    qint64 m_taken = 0;
};

} // namespace pelko
