#include "app/notification_wiring.h"

#include "app/show_main_window.h"
#include "events/events_state.h"
#include "events/foreground_presenter.h"
#include "events/local_reminders.h"
#include "platform/local_notification_center.h"
#include "sync/sync_engine.h"
#include "timetable/import/timetable_import_center.h"
#include "timetable/timetable_store.h"

namespace pelko {

void installNotificationHooks()
{
    LocalNotificationCenter::shared();
    ForegroundPresenter &presenter = ForegroundPresenter::shared();
    presenter.setHooks({
        .scheduleSync = [] { SyncEngine::shared().scheduleSoon(); },
        .resumePendingImport = [] { TimetableImportCenter::shared().resumePending(); },
        .showMainWindow = [] { showMainWindow(); },
    });
    presenter.installAsNotificationDelegate();

    EventsState::shared().setReminderHooks({
        .schedule = [](const ManualEvent &event) { LocalReminders::shared().scheduleManualEventReminder(event); },
        .withdraw = [](const QString &identifier) { LocalNotificationCenter::shared().remove({identifier}); },
    });
    TimetableStore::Hooks timetableHooks;
    timetableHooks.scheduleClassReminders = [](const std::optional<Timetable> &timetable) {
        LocalReminders::shared().scheduleClassReminders(timetable);
    };
    TimetableStore::shared().setHooks(std::move(timetableHooks));
}

} // namespace pelko
