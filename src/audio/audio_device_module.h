#pragma once
// The interface of the audio device module (the sound server's client), loaded the first time the program lists,
// opens or watches an audio device (core/module_loader.h); the module is built from audio/audio_device_module/.
// Nothing on the first window needs the client. A capture or output that is dropped has ended its stream on the
// server, and the module's connection to the server ends with its last stream and watch.
#include "audio/audio_input.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>
#include <memory>

class QIODevice;
class QObject;

namespace pelko {

class PlaybackOutput;

class AudioDeviceModule
{
public:
    static constexpr const char *kModuleName = "audio_devices";

    struct Device {
        QByteArray id;
        QString name;
    };

    enum class Failure { none, open, io, other };

    // Capture from one input. Made, used and dropped on one thread, the capture thread.
    class Capture
    {
    public:
        virtual ~Capture() = default;
        // Writes what the input captures into `sink` from now on; the failure when it does not run.
        virtual Failure start(QIODevice *sink) = 0;
        // `failed` runs on the capture thread when the running capture stops with an error.
        virtual void onFailure(std::function<void()> failed) = 0;
        // Our own stop: never reported through onFailure.
        virtual void stop() = 0;
    };

    // One chosen input and the format it records in.
    class Input
    {
    public:
        virtual ~Input() = default;
        virtual QByteArray id() const = 0;
        // Its name as the system shows it.
        virtual QString name() const = 0;
        virtual CaptureInputFormat format() const = 0;
        virtual std::unique_ptr<Capture> makeCapture() = 0;
    };

    virtual ~AudioDeviceModule() = default;
    // The system's audio inputs, in the system's order.
    virtual QList<Device> audioInputs() = 0;
    // The input `id`, or the default input when none has that id; nothing when there is no input. It records at its
    // own rate and channels, in float samples where it offers them.
    virtual std::unique_ptr<Input> chooseInput(const QByteArray &id) = 0;
    // Runs `changed` on `context`'s thread whenever an input is connected or disconnected, for as long as `context`
    // lives.
    virtual void watchInputs(QObject *context, std::function<void()> changed) = 0;
    // The default output at `sampleRate`, mono 16-bit; nothing when the machine has none that takes that format.
    virtual std::unique_ptr<PlaybackOutput> defaultOutput(int sampleRate) = 0;
};

} // namespace pelko
