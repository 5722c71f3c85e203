/*
 * Offers the audio inputs in a menu and stores the identifier that is picked. A pick goes to the
 * settings store, whose change signal leads back to reload(), so a change made elsewhere takes the
 * same path. reload() rebuilds m_inputs from the device source, and applyOptions() then puts that
 * list and the stored choice into the picker.
 */
#include "ui/settings/mac_microphone_row.h"

#include "core/bilingual_text.h"
#include "core/notification_hub.h"
#include "core/settings.h"
#include "core/stored_settings.h"
#include "ui/kit/menu_picker_views.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace pelko {

MacMicrophoneRow::MacMicrophoneRow(DeviceSource devices, QWidget *parent)
    : SettingsRow(parent)
    , m_devices(std::move(devices))
    , m_picker(new BrandTextMenuPicker({}))
{
    setObjectName(u"MacMicrophoneRow"_s);
    addAccessory(m_picker);
    connect(m_picker, &MenuPickerBase::selectionWritten, this, [](const QString &id) {
        Settings::standard().setString(QString::fromLatin1(kAudioInputDeviceKey), id);
    });
    connect(&Settings::standard(), &Settings::valueChanged, this, [this](const QString &key) {
        if (key == QLatin1StringView(kAudioInputDeviceKey))
            reload();
    });
    connect(&NotificationHub::shared(), &NotificationHub::posted, this, [this](const QString &name) {
        if (name == QLatin1StringView(kLanguageChangedNotification))
            applyOptions();
    });
    // Only the system's own inputs are watched; a source passed in is read again when the row
    // reloads for another reason. m_devices must be filled before the reload() below, since
    // calling an empty std::function throws.
    if (!m_devices) {
        m_devices = [] { return AudioInputDevice::available(); };
        AudioInputDevice::watch(this, [this] { reload(); });
    }
    reload();
}

QString MacMicrophoneRow::uid()
{
    return StoredSettings::audioInputDeviceUID();
}

QString MacMicrophoneRow::previousMicrophoneText()
{
    return bilingualText(u"之前选的麦克风（未连接）"_s, u"Previous microphone (not connected)"_s);
}

void MacMicrophoneRow::reload()
{
    QList<QPair<QString, QString>> inputs;
    for (const AudioInputDevice &device : AudioInputDevice::sortedByName(m_devices()))
        inputs.append({device.id, device.name});
    const QString stored = uid();
    // With "b" stored and only "a" and "c" connected, "b" is added last under the
    // previous-microphone text. An empty identifier needs no entry here, as applyOptions() puts
    // the system default first.
    const bool present = std::ranges::any_of(inputs, [&stored](const auto &pair) { return pair.first == stored; });
    if (!stored.isEmpty() && !present)
        inputs.append({stored, previousMicrophoneText()});
    m_inputs = inputs;
    applyOptions();
}

void MacMicrophoneRow::applyOptions()
{
    setTitle(bilingualText(u"麦克风"_s, u"Microphone"_s));
    QList<QPair<QString, QString>> options{{QString(), bilingualText(u"系统默认麦克风"_s, u"System Default Microphone"_s)}};
    options.append(m_inputs);
    m_picker->setOptions(options);
    m_picker->setSelection(uid());
}

void MacMicrophoneRow::showEvent(QShowEvent *event)
{
    SettingsRow::showEvent(event);
    reload();
}

} // namespace pelko
