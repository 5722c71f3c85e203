#pragma once

namespace pelko {

// Connects the notification layer to the stores it serves: clicks on notifications to the sync engine, the
// timetable import and the main window; the events and timetable stores to the reminders. Also starts the local
// notification centre, so that what came due while the application was closed is shown at launch.
void installNotificationHooks();

} // namespace pelko
