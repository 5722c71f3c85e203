/*
 * Records from a Qt audio input on a dedicated thread and passes the bytes to a handler in blocks
 * of equal size. selectInput() picks the device and format that start() uses, so it has to run
 * first. start() sets up the thread, the audio source and the block cutter, and stop() takes them
 * down again; both do the audio part on the capture thread while the caller waits. That waiting,
 * not a lock, keeps the two threads from setting up or deleting the source at the same time.
 */
#include "audio/microphone_capture_source.h"

#include "core/bilingual_text.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSource>
#include <QIODevice>
#include <QMediaDevices>
#include <QThread>

using namespace Qt::Literals::StringLiterals;

namespace pelko {

namespace microphone_capture_source_detail {

// Receives what the audio source captured and hands it on in whole blocks.
class BlockDevice final : public QIODevice
{
public:
    BlockDevice(int framesPerBlock, int bytesPerFrame, CaptureSource::BlockHandler handler)
        : m_framesPerBlock(framesPerBlock), m_bytesPerBlock(qint64(framesPerBlock) * bytesPerFrame),
          m_handler(std::move(handler))
    {
        m_pending.reserve(m_bytesPerBlock * 2);
    }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    // Incoming pieces need not match the block size, so the remainder waits in m_pending for the
    // next write. With 480 frames of 4 bytes a block is 1920 bytes: a first write of 5000 bytes
    // gives two blocks and leaves 1160. The pointer given to the handler holds only during the
    // call, as the buffer is shifted afterwards.
    qint64 writeData(const char *data, qint64 length) override
    {
        m_pending.append(data, length);
        qsizetype offset = 0;
        while (m_pending.size() - offset >= m_bytesPerBlock) {
            m_handler(m_pending.constData() + offset, m_framesPerBlock);
            offset += m_bytesPerBlock;
        }
        m_pending.remove(0, offset);
        // The whole length counts as taken, even when part of it is still waiting for a full
        // block.
        return length;
    }

private:
    int m_framesPerBlock;
    qint64 m_bytesPerBlock;
    CaptureSource::BlockHandler m_handler;
    QByteArray m_pending;
};

CaptureInputFormat::SampleFormat sampleFormat(QAudioFormat::SampleFormat format)
{
    switch (format) {
    case QAudioFormat::UInt8: return CaptureInputFormat::SampleFormat::uint8;
    case QAudioFormat::Int16: return CaptureInputFormat::SampleFormat::int16;
    case QAudioFormat::Int32: return CaptureInputFormat::SampleFormat::int32;
    case QAudioFormat::Float: return CaptureInputFormat::SampleFormat::float32;
    default: return CaptureInputFormat::SampleFormat::unknown;
    }
}

QString errorText(QAudio::Error error)
{
    switch (error) {
    case QAudio::OpenError:
        return bilingualText(u"麦克风无法打开"_s, u"The microphone could not be opened"_s);
    case QAudio::IOError:
        return bilingualText(u"读取麦克风时出错"_s, u"The microphone could not be read"_s);
    default:
        return bilingualText(u"音频系统出错"_s, u"The audio system failed"_s);
    }
}

} // namespace microphone_capture_source_detail

struct MicrophoneCaptureSource::Private {
    QAudioDevice device;
    QAudioFormat format;
    bool followsDefault = true;
    // The capture thread and an object living on it, through which work is run there.
    std::unique_ptr<QThread> thread;
    std::unique_ptr<QObject> threadContext;
    // Owned by the capture thread while it runs.
    QAudioSource *audioSource = nullptr;
    microphone_capture_source_detail::BlockDevice *blockDevice = nullptr;
    std::unique_ptr<QMediaDevices> devices;
};

MicrophoneCaptureSource::MicrophoneCaptureSource() : d(std::make_unique<Private>()) {}

MicrophoneCaptureSource::~MicrophoneCaptureSource()
{
    // The thread has to end before Private goes, since destroying a running QThread aborts the
    // program.
    stop();
}

CaptureInputFormat MicrophoneCaptureSource::selectInput(const std::optional<QString> &deviceUID)
{
    d->device = {};
    if (deviceUID && !deviceUID->isEmpty()) {
        for (const QAudioDevice &device : QMediaDevices::audioInputs()) {
            if (QString::fromUtf8(device.id()) == *deviceUID) {
                d->device = device;
                break;
            }
        }
    }
    // Still null when no device was asked for or the one asked for is not connected; both cases
    // fall back to the default input and from then on follow it.
    d->followsDefault = d->device.isNull();
    if (d->followsDefault)
        d->device = QMediaDevices::defaultAudioInput();
    // With no input at all the device stays null, which makes start() refuse.
    if (d->device.isNull())
        return {};
    d->format = d->device.preferredFormat();
    return CaptureInputFormat{d->format.sampleRate(), d->format.channelCount(),
                              microphone_capture_source_detail::sampleFormat(d->format.sampleFormat())};
}

std::expected<void, QString> MicrophoneCaptureSource::start(int framesPerBlock, BlockHandler handler)
{
    stop();
    if (d->device.isNull())
        return std::unexpected(microphone_capture_source_detail::errorText(QAudio::OpenError));
    d->thread = std::make_unique<QThread>();
    d->thread->setObjectName(u"pelko.capture"_s);
    d->threadContext = std::make_unique<QObject>();
    d->threadContext->moveToThread(d->thread.get());
    d->thread->start(QThread::TimeCriticalPriority);

    std::expected<void, QString> result;
    // The source is created on the capture thread so that it belongs to that thread's event loop.
    // Blocking lets the lambda use handler and result by reference; for the same reason start()
    // and stop() must not be called from the capture thread, where they would deadlock.
    QMetaObject::invokeMethod(
        d->threadContext.get(),
        [this, framesPerBlock, &handler, &result] {
            d->audioSource = new QAudioSource(d->device, d->format);
            d->blockDevice = new microphone_capture_source_detail::BlockDevice(
                framesPerBlock, d->format.bytesPerFrame(), std::move(handler));
            d->blockDevice->open(QIODevice::WriteOnly);
            d->audioSource->start(d->blockDevice);
            // A source can be stopped without reporting an error; that also fails the start, with
            // the general error text.
            if (d->audioSource->error() != QAudio::NoError || d->audioSource->state() == QAudio::StoppedState)
                result = std::unexpected(microphone_capture_source_detail::errorText(d->audioSource->error()));
        },
        Qt::BlockingQueuedConnection);
    if (!result)
        stop();
    return result;
}

void MicrophoneCaptureSource::stop()
{
    if (!d->thread)
        return;
    QMetaObject::invokeMethod(
        d->threadContext.get(),
        [this] {
            if (d->audioSource)
                d->audioSource->stop();
            // The source goes first because it writes into the block device.
            delete d->audioSource;
            delete d->blockDevice;
            d->audioSource = nullptr;
            d->blockDevice = nullptr;
        },
        Qt::BlockingQueuedConnection);
    d->thread->quit();
    d->thread->wait();
    // Deleted only after wait(), when its thread no longer runs events for it.
    d->threadContext.reset();
    d->thread.reset();
}

void MicrophoneCaptureSource::watchConfiguration(std::function<void()> changed)
{
    // A second call replaces the earlier watch, because its connection ends with the old object.
    d->devices = std::make_unique<QMediaDevices>();
    QObject::connect(d->devices.get(), &QMediaDevices::audioInputsChanged, d->devices.get(),
                     [this, changed = std::move(changed)] {
                         // Following the default input: a new default needs a restart. A chosen input that went
                         // away: the restart records from the default instead.
                         const bool affected = d->followsDefault
                                                   ? QMediaDevices::defaultAudioInput().id() != d->device.id()
                                                   : !QMediaDevices::audioInputs().contains(d->device);
                         if (affected)
                             changed();
                     });
}

} // namespace pelko
