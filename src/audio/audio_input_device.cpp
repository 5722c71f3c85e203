#include "audio/audio_input_device.h"

#include <QAudioDevice>
#include <QCollator>
#include <QHashFunctions>
#include <QMediaDevices>
#include <algorithm>

namespace pelko {

QList<AudioInputDevice> AudioInputDevice::available()
{
    QList<AudioInputDevice> devices;
    for (const QAudioDevice &device : QMediaDevices::audioInputs())
        devices.append({QString::fromUtf8(device.id()), device.description()});
    return sortedByName(std::move(devices));
}

QList<AudioInputDevice> AudioInputDevice::sortedByName(QList<AudioInputDevice> devices)
{
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(devices.begin(), devices.end(), [&collator](const AudioInputDevice &a, const AudioInputDevice &b) {
        return collator.compare(a.name, b.name) < 0;
    });
    return devices;
}

void AudioInputDevice::watch(QObject *context, std::function<void()> changed)
{
    auto *devices = new QMediaDevices(context);
    QObject::connect(devices, &QMediaDevices::audioInputsChanged, context, std::move(changed));
}

size_t qHash(const AudioInputDevice &device, size_t seed)
{
    return qHashMulti(seed, device.id, device.name);
}

} // namespace pelko
