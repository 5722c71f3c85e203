/*
 * Lists the audio inputs reported by the audio device module and passes change notifications on
 * from it. The module is looked up on each call; without it the list is empty and no watch is
 * registered.
 */
#include "audio/audio_input_device.h"

#include "audio/audio_device_module.h"
#include "core/module_loader.h"

#include <QCollator>
#include <QHashFunctions>
#include <algorithm>

namespace pelko {

QList<AudioInputDevice> AudioInputDevice::available()
{
    // Without the audio device module there is no input to choose.
    QList<AudioInputDevice> devices;
    if (AudioDeviceModule *module = loadModule<AudioDeviceModule>()) {
        for (const AudioDeviceModule::Device &device : module->audioInputs())
            devices.append({QString::fromUtf8(device.id), device.name});
    }
    return sortedByName(std::move(devices));
}

QList<AudioInputDevice> AudioInputDevice::sortedByName(QList<AudioInputDevice> devices)
{
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Names that differ only in case compare equal, so the stable sort leaves them in the order
    // they came in.
    std::stable_sort(devices.begin(), devices.end(), [&collator](const AudioInputDevice &a, const AudioInputDevice &b) {
        return collator.compare(a.name, b.name) < 0;
    });
    return devices;
}

void AudioInputDevice::watch(QObject *context, std::function<void()> changed)
{
    if (AudioDeviceModule *module = loadModule<AudioDeviceModule>())
        module->watchInputs(context, std::move(changed));
}

size_t qHash(const AudioInputDevice &device, size_t seed)
{
    // Hashes the same two fields that the defaulted operator== compares, so equal devices get
    // equal hashes.
    return qHashMulti(seed, device.id, device.name);
}

} // namespace pelko
