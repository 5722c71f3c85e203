#pragma once
// The microphone the recordings use: the system's default, or one of the connected inputs. A remembered input that
// is not connected stays chosen and shows as the previous microphone; the list is rebuilt whenever the row shows
// and whenever an input comes or goes, and rebuilding never changes what is stored.
#include "audio/audio_input_device.h"
#include "ui/settings/settings_form.h"

#include <QList>
#include <QPair>
#include <functional>

namespace pelko {

class BrandTextMenuPicker;

class MacMicrophoneRow : public SettingsRow
{
    Q_OBJECT
public:
    using DeviceSource = std::function<QList<AudioInputDevice>()>;

    // Without a source, the system's inputs, followed as they change.
    explicit MacMicrophoneRow(DeviceSource devices = {}, QWidget *parent = nullptr);

    // The (identifier, name) pairs after the system-default entry.
    const QList<QPair<QString, QString>> &inputs() const { return m_inputs; }
    // The stored identifier; empty for the system default.
    static QString uid();
    BrandTextMenuPicker *picker() const { return m_picker; }
    static QString previousMicrophoneText();

    // Builds the list again from the source and the stored identifier.
    void reload();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void applyOptions();

    DeviceSource m_devices;
    BrandTextMenuPicker *m_picker;
    QList<QPair<QString, QString>> m_inputs;
};

} // namespace pelko
