/*
 * Offers a settings row with a switch, and derives the switch's enabled state and the row's texts
 * in one place, sync(). Toggling, a language change, a new recording phase, changed tasks and
 * setControlsEnabled() all lead there. The busy state is asked for anew each time instead of being
 * stored.
 */
#include "ui/settings/local_wipe_toggle.h"

#include "account/wipe/local_wipe_run.h"
#include "core/bilingual_text.h"
#include "core/notification_hub.h"
#include "processing/processing_coordinator.h"
#include "recording/recording_controller.h"
#include "ui/kit/elastic_switch.h"

using namespace Qt::StringLiterals;

namespace pelko {

LocalWipeToggle::LocalWipeToggle(RecordingController *recorder, ProcessingCoordinator *coordinator, QWidget *parent)
    : SettingsRow(parent)
    , m_recorder(recorder)
    , m_coordinator(coordinator)
    , m_switch(new ElasticSwitch)
{
    setObjectName(u"LocalWipeToggle"_s);
    m_switch->setCheckable(true);
    addAccessory(m_switch);
    // Runs for setOn() as well as for clicks, but only when the value changes. sync() comes first,
    // so listeners of onChanged find the row already up to date.
    connect(m_switch, &QAbstractButton::toggled, this, [this](bool on) {
        sync();
        Q_EMIT onChanged(on);
    });
    connect(&NotificationHub::shared(), &NotificationHub::posted, this, [this](const QString &name) {
        if (name == QLatin1StringView(kLanguageChangedNotification))
            sync();
    });
    // Either object may be null; its changes are then simply not followed.
    if (recorder)
        connect(recorder, &RecordingController::phaseChanged, this, &LocalWipeToggle::sync);
    if (coordinator)
        connect(coordinator, &ProcessingCoordinator::tasksChanged, this, &LocalWipeToggle::sync);
    sync();
}

bool LocalWipeToggle::isOn() const
{
    return m_switch->isChecked();
}

void LocalWipeToggle::setOn(bool on)
{
    m_switch->setChecked(on);
}

bool LocalWipeToggle::busy() const
{
    return LocalWipe::isBusy(m_recorder, m_coordinator);
}

void LocalWipeToggle::setControlsEnabled(bool enabled)
{
    m_controlsEnabled = enabled;
    sync();
}

void LocalWipeToggle::sync()
{
    const bool busy = this->busy();
    setTitle(bilingualText(u"同时删除这台设备上的内容"_s, u"Also delete content on this device"_s));
    // Once on it may still be turned off while busy; it only cannot be turned on.
    m_switch->setEnabled(m_controlsEnabled && (isOn() || !busy));
    // The order matters: busy and off explains the wait, on shows what will be deleted even while
    // busy, and idle and off clears the status.
    if (busy && !isOn())
        setStatus(bilingualText(u"正在录音或生成总结，结束后才能选。"_s,
                                u"Available after recording or summarizing finishes."_s));
    else if (isOn())
        setStatus(bilingualText(u"这个账户在这台设备上的录音、笔记和总结也会删除，音频删除后无法恢复。"_s,
                                u"This account’s recordings, notes and summaries on this device are deleted too. "
                                u"Deleted audio can’t be recovered."_s));
    else
        setStatus(QString());
}

} // namespace pelko
