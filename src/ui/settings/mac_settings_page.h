#pragma once
// The four pages the settings open in a sheet of their own, in the order the settings list them, and what each
// page needs from the rest of the application.
#include "audio/audio_input_device.h"

#include <QList>
#include <QString>
#include <functional>
#include <optional>

namespace pelko {

class AccountStore;
class DataExportCenter;
class LibraryStore;
class ProcessingCoordinator;
class RecordingController;
class SyncEngine;

enum class MacSettingsPage { offline, privacy, export_, deleteAccount };

struct MacSettingsPageInfo {
    MacSettingsPage page;
    QString raw;
    QString symbol;
};

const QList<MacSettingsPageInfo> &macSettingsPages();
// The case name; an unknown one gives no page.
QString toRaw(MacSettingsPage page);
std::optional<MacSettingsPage> macSettingsPageFromRaw(const QString &raw);
QString macSettingsPageTitle(MacSettingsPage page);
QString macSettingsPageSymbol(MacSettingsPage page);

// Where the settings and their pages find the stores they show; a member left empty is the process's own.
struct SettingsEnvironment {
    AccountStore *account = nullptr;
    ProcessingCoordinator *coordinator = nullptr;
    RecordingController *recorder = nullptr;
    std::function<LibraryStore *()> context;
    SyncEngine *sync = nullptr;
    DataExportCenter *exportCenter = nullptr;
    std::function<QList<AudioInputDevice>()> devices;
    // Starts the user's update check without waiting for it.
    std::function<void()> checkForUpdates;
    // The short version text of this build.
    std::function<QString()> versionText;

    ProcessingCoordinator *coordinatorOrCurrent() const;
    RecordingController *recorderOrShared() const;
    SyncEngine &syncEngine() const;
    DataExportCenter &exports() const;
    QList<AudioInputDevice> availableDevices() const;
};

} // namespace pelko
