/*
 * Hands the shared stores and the notification presenter small callbacks that lead to the sync
 * engine, the reminders and the calendar. The callbacks capture nothing and look up their shared
 * objects on each call. Control later runs from a store through its hook to the reminders or the
 * calendar, and from a calendar change back into the timetable store, which starts a new calendar
 * sync.
 */
#include "app/notification_wiring.h"

#include "app/show_main_window.h"
#include "events/calendar_sync.h"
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
    // Comes after setHooks, so that a click delivered once the presenter is the delegate finds its
    // hooks in place.
    presenter.installAsNotificationDelegate();

    EventsState::shared().setReminderHooks({
        .schedule = [](const ManualEvent &event) { LocalReminders::shared().scheduleManualEventReminder(event); },
        .withdraw = [](const QString &identifier) { LocalNotificationCenter::shared().remove({identifier}); },
    });
    LocalReminders::shared().setHooks({
        .calendarDeliversAlarms = [] { return CalendarSync::store().deliversAlarms(); },
        .holdsManualEvent = {},
    });
    TimetableStore::Hooks timetableHooks;
    timetableHooks.scheduleClassReminders = [](const std::optional<Timetable> &timetable) {
        LocalReminders::shared().scheduleClassReminders(timetable);
    };
    timetableHooks.hasFullCalendarAccess = [] { return CalendarSync::store().hasFullEventAccess(); };
    // With no timetable the sync is not skipped: it runs for the timetable target with an empty
    // list of specs.
    timetableHooks.syncCalendar = [](const std::optional<Timetable> &timetable) {
        CalendarSync::sync(timetable ? CalendarSync::timetableSpecs(*timetable) : QList<CalendarSync::Spec>(),
                           CalendarSync::Target::timetable);
    };
    timetableHooks.forgetCalendarSignatures = [] { CalendarSync::forgetSignatures(); };
    TimetableStore::shared().setHooks(std::move(timetableHooks));

    // A calendar edited outside Pelko (or Pelko's own commit) is looked at again: the next run compares with the
    // calendar itself. The events reminder sync runs the events target on the same notice.
    QObject::connect(&CalendarSync::store(), &CalendarStore::changed, &TimetableStore::shared(), [] {
        TimetableStore &timetables = TimetableStore::shared();
        const std::optional<Timetable> &timetable = timetables.timetable();
        const bool mirrored = timetable && timetable->calendarChoice() == TimetableCalendar::apple;
        // One reason is enough to go on: with events sync off but a timetable whose choice is
        // apple, the run starts; with events sync off and no timetable, the signatures are kept
        // and nothing runs.
        if (!CalendarSync::eventsSyncEnabled() && !mirrored)
            return;
        CalendarSync::forgetSignatures();
        timetables.startCalendarSync();
    });
}

} // namespace pelko
