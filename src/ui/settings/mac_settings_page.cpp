/*
 * Describes the settings pages in one table and resolves the services they use. Identifier and
 * symbol lookups read the table, while titles are worked out on each call so that they follow the
 * current language. The SettingsEnvironment methods prefer what the caller supplied and otherwise
 * fall back to the shared instance.
 */
#include "ui/settings/mac_settings_page.h"

#include "core/bilingual_text.h"
#include "export/library/data_export_center.h"
#include "processing/processing_coordinator.h"
#include "recording/recording_controller.h"
#include "sync/sync_engine.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace pelko {

// Built on first use and kept for the whole run, so the returned reference stays valid. A new page
// needs an entry here, or toRaw() and macSettingsPageSymbol() give an empty string for it.
const QList<MacSettingsPageInfo> &macSettingsPages()
{
    static const QList<MacSettingsPageInfo> pages{
        {MacSettingsPage::offline, u"offline"_s, u"wifi.slash"_s},
        {MacSettingsPage::privacy, u"privacy"_s, u"lock.shield"_s},
        {MacSettingsPage::export_, u"export"_s, u"square.and.arrow.up"_s},
        {MacSettingsPage::deleteAccount, u"deleteAccount"_s, u"person.crop.circle.badge.xmark"_s},
    };
    return pages;
}

QString toRaw(MacSettingsPage page)
{
    for (const MacSettingsPageInfo &info : macSettingsPages()) {
        if (info.page == page)
            return info.raw;
    }
    return QString();
}

// The match is exact and case-sensitive: "export" gives export_, while "Export" or "export_" gives
// nothing.
std::optional<MacSettingsPage> macSettingsPageFromRaw(const QString &raw)
{
    const QList<MacSettingsPageInfo> &pages = macSettingsPages();
    const auto found = std::find_if(pages.begin(), pages.end(), [&raw](const auto &info) { return info.raw == raw; });
    return found == pages.end() ? std::nullopt : std::optional(found->page);
}

QString macSettingsPageTitle(MacSettingsPage page)
{
    switch (page) {
    case MacSettingsPage::offline: return bilingualText(u"离线使用"_s, u"Offline Use"_s);
    case MacSettingsPage::privacy: return bilingualText(u"数据与隐私"_s, u"Data & Privacy"_s);
    case MacSettingsPage::export_: return bilingualText(u"导出数据"_s, u"Export Data"_s);
    case MacSettingsPage::deleteAccount: return bilingualText(u"删除账户"_s, u"Delete Account"_s);
    }
    return QString();
}

QString macSettingsPageSymbol(MacSettingsPage page)
{
    for (const MacSettingsPageInfo &info : macSettingsPages()) {
        if (info.page == page)
            return info.symbol;
    }
    return QString();
}

// The result is a pointer that callers test before connecting to it; syncEngine() and exports()
// return references instead.
ProcessingCoordinator *SettingsEnvironment::coordinatorOrCurrent() const
{
    return coordinator ? coordinator : ProcessingCoordinator::current();
}

RecordingController *SettingsEnvironment::recorderOrShared() const
{
    return recorder ? recorder : RecordingController::shared();
}

SyncEngine &SettingsEnvironment::syncEngine() const
{
    return sync ? *sync : SyncEngine::shared();
}

DataExportCenter &SettingsEnvironment::exports() const
{
    return exportCenter ? *exportCenter : DataExportCenter::shared();
}

// Asks the source on every call, so the answer is the list at that moment.
QList<AudioInputDevice> SettingsEnvironment::availableDevices() const
{
    return devices ? devices() : AudioInputDevice::available();
}

} // namespace pelko
