/*
 * Works out when and with what text manual events, events found in recordings and timetable
 * classes should remind, and keeps the notification centre's queue in step. The three schedulers
 * compute fire dates at once, drop moments that are not later than now, and hand the rest to a
 * detached coroutine. A manual event is removed first and added again by addManual; the two bulk
 * kinds go through reconcile, which compares wanted with pending requests. Both coroutines await
 * ensureNotificationAuthorization before they add, so state read earlier may have changed by then.
 * One cancel token per bulk kind lets a newer run stop an older one.
 */
#include "events/local_reminders.h"

#include "core/bilingual_text.h"
#include "core/calendar.h"
#include "core/date_formatters.h"
#include "core/detached_task.h"
#include "core/settings.h"
#include "core/stored_json.h"
#include "events/event_records.h"
#include "events/events_state.h"
#include "events/foreground_presenter.h"
#include "events/wall_clock_minute.h"
#include "onboarding/permission_primer.h"
#include "platform/local_notification_center.h"
#include "timetable/timetable.h"
#include "timetable/timetable_store.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace pelko {

namespace local_reminders_detail {

constexpr auto kCalendarSyncKey = "events.calendarSync";

QString number(qint64 n)
{
    return QString::number(n);
}

// "<h> hour(s) before" of the lead tables; h from 1.
QString hoursBefore(qint64 minutes)
{
    const qint64 hours = minutes / 60;
    // The empty suffix for one gives "1 hour before"; 120 minutes give "2 hours before".
    const QString s = hours == 1 ? QString() : u"s"_s;
    return bilingualText(u"提前 "_s + number(hours) + u" 小时"_s,
                         LocalizedText(u"%@ hour%@ before"_s, {number(hours), s}));
}

QString minutesBefore(qint64 minutes)
{
    return bilingualText(u"提前 "_s + number(minutes) + u" 分钟"_s,
                         LocalizedText(u"%@ min before"_s, {number(minutes)}));
}

// The rows both lead tables share: a day, then minutes below an hour and whole hours above.
QString leadBefore(qint64 minutes)
{
    // Tested before the hour branch, which would call the same lead "24 hours before".
    if (minutes == 1440)
        return bilingualText(u"提前 1 天"_s, u"1 day before");
    return minutes < 60 ? minutesBefore(minutes) : hoursBefore(minutes);
}

QString clockText(qint64 minutes)
{
    // Both parts are padded to two digits, so 545 minutes read "09:05".
    return u"%1:%2"_s.arg(minutes / 60, 2, 10, QChar(u'0')).arg(minutes % 60, 2, 10, QChar(u'0'));
}

LocalNotificationRequest requestFor(const QString &identifier, const PlannedReminder &planned, bool kept)
{
    return LocalNotificationRequest{identifier, planned.title, planned.body, FireComponents::of(planned.fireDate), {},
                                    kept};
}

} // namespace local_reminders_detail

// Picks the largest unit that divides the lead without a remainder: 2880 reads as 2 days, 120 as 2
// hours, and 90 stays 90 minutes.
QString classStartsInText(qint64 minutes)
{
    using local_reminders_detail::number;
    // Zero has to be caught first: it divides evenly by 1440 and would otherwise read "Starts in 0
    // days".
    if (minutes == 0)
        return bilingualText(u"现在上课"_s, u"Starting now");
    const auto plural = [](qint64 n) { return n == 1 ? QString() : u"s"_s; };
    if (minutes % 1440 == 0) {
        const qint64 n = minutes / 1440;
        return bilingualText(number(n) + u" 天后上课"_s, LocalizedText(u"Starts in %@ day%@"_s, {number(n), plural(n)}));
    }
    if (minutes % 60 == 0) {
        const qint64 n = minutes / 60;
        return bilingualText(number(n) + u" 小时后上课"_s,
                             LocalizedText(u"Starts in %@ hour%@"_s, {number(n), plural(n)}));
    }
    return bilingualText(number(minutes) + u" 分钟后上课"_s, LocalizedText(u"Starts in %@ min"_s, {number(minutes)}));
}

QString eventLeadLabel(qint64 minutes)
{
    using namespace local_reminders_detail;
    // Two days and a week need their own cases, because leadBefore knows a single day only and
    // would show them as 48 and 168 hours.
    switch (minutes) {
    case 0:
        return bilingualText(u"准时"_s, u"At time of event");
    case 2880:
        return bilingualText(u"提前 2 天"_s, u"2 days before");
    case 10080:
        return bilingualText(u"提前 1 周"_s, u"1 week before");
    default:
        return leadBefore(minutes);
    }
}

QString classAlertLabel(qint64 minutes)
{
    using namespace local_reminders_detail;
    switch (minutes) {
    case 0:
        return bilingualText(u"上课时"_s, u"At start of class");
    // The "None" choice is a negative lead, and scheduleClassReminders skips a course whose alert
    // is below zero; 0 is a real alert at the start.
    case -1:
        return bilingualText(u"不提醒"_s, u"None");
    default:
        return leadBefore(minutes);
    }
}

LocalReminders::LocalReminders(LocalNotificationCenter &center, PermissionPrimer &primer, Clock *clock,
                               QObject *parent)
    : QObject(parent), m_center(center), m_primer(primer), m_clock(clock)
{
}

LocalReminders &LocalReminders::shared()
{
    // The null clock makes clock() look up the shared clock at each call instead of binding one
    // here.
    static LocalReminders reminders(LocalNotificationCenter::shared(), PermissionPrimer::shared(), nullptr);
    return reminders;
}

QString LocalReminders::classIdentifier(const QUuid &courseID, Date start)
{
    // The start is part of the identifier, so every weekly meeting has its own request. A class
    // moved to another time gets new identifiers, and reconcile then finds the old ones unwanted.
    return QString::fromLatin1(kClassPrefix) + uuidText(courseID) + u'|'
           + QString::number(qint64(std::floor(start.timeIntervalSince1970())));
}

bool LocalReminders::calendarDeliversAlarms() const
{
    // Without the hook the answer is no, so the reminders stay with this class.
    return m_hooks.calendarDeliversAlarms && m_hooks.calendarDeliversAlarms();
}

bool LocalReminders::eventsOfGuest() const
{
    // A hook, when set, decides alone; otherwise an events store without a user ID means a guest.
    // The schedulers pass on the opposite as `kept`.
    return m_hooks.eventsOfGuest ? m_hooks.eventsOfGuest() : !EventsState::shared().userID();
}

bool LocalReminders::classesOfGuest() const
{
    return m_hooks.classesOfGuest ? m_hooks.classesOfGuest() : !TimetableStore::shared().userID();
}

bool LocalReminders::calendarCopyRuleHolds() const
{
    // A setting never written counts as off, and the hook is not asked while the setting is off.
    return Settings::standard().boolValue(QString::fromLatin1(local_reminders_detail::kCalendarSyncKey)).value_or(false)
           && calendarDeliversAlarms();
}

QCoro::Task<bool> LocalReminders::ensureNotificationAuthorization()
{
    // Permission already given returns at once, without showing the primer.
    if (m_center.authorization() == NotificationAuthorization::authorized)
        co_return true;
    // "Not Now" holds for every road alike: an event saved, a launch, a summary or an import would otherwise bring
    // the question back at each turn.
    QCoro::Task<bool> asking = m_primer.askUnlessDeclinedRecently(PermissionKind::notifications);
    const bool agreed = co_await std::move(asking);
    // A "no" to the primer ends here, so the desktop's own request is not made.
    if (!agreed)
        co_return false;
    QCoro::Task<bool> requesting = m_center.requestAuthorization();
    const bool granted = co_await std::move(requesting);
    co_return granted;
}

void LocalReminders::scheduleManualEventReminder(const ManualEvent &event)
{
    // Removal comes before the checks below, so an event that no longer reminds, has passed or is
    // now covered by the calendar also loses the request queued earlier.
    m_center.remove({uuidText(event.id)});
    if (!event.remind || calendarCopyRuleHolds())
        return;
    const Date fire = event.reminderDate(Calendar::current().timeZoneIdentifier());
    // The comparison is strict: a reminder due exactly now is not queued.
    if (!(fire > clock().now()))
        return;
    ForegroundPresenter::shared().installAsNotificationDelegate();
    // addManual takes the event by value, since the caller's reference may be gone before the
    // permission question is answered.
    runDetached(addManual(event, fire));
}

QCoro::Task<> LocalReminders::addManual(ManualEvent event, Date fire)
{
    QCoro::Task<bool> authorizing = ensureNotificationAuthorization();
    const bool allowed = co_await std::move(authorizing);
    if (!allowed)
        co_return;
    // An event deleted while the primer was up gets no reminder.
    const bool held = m_hooks.holdsManualEvent
                          ? m_hooks.holdsManualEvent(event.id)
                          : std::ranges::any_of(EventsState::shared().manual(),
                                                [&](const ManualEvent &m) { return m.id == event.id; });
    if (!held)
        co_return;
    const Calendar calendar = Calendar::current();
    // The body shows when the event is due, not when the reminder fires; the notes, if they hold
    // any text, follow on a second line.
    QString body = cachedDateFormatter(calendar, u"y年M月d日 HH:mm"_s, u"MMM d, y, h:mm a"_s)
                       .string(event.dueDate(calendar.timeZoneIdentifier()));
    const QString notes = event.notes.trimmed();
    if (!notes.isEmpty())
        body += u'\n' + notes;
    m_center.add(local_reminders_detail::requestFor(uuidText(event.id), PlannedReminder{fire, event.title, body},
                                                    !eventsOfGuest()));
}

void LocalReminders::scheduleAutoEventReminders(const QList<AutoReminderItem> &items)
{
    const Date now = clock().now();
    const Calendar calendar = Calendar::current();
    QList<std::pair<QString, PlannedReminder>> wanted;
    // Maps an identifier to its place in `wanted`, so that a key seen twice yields one request.
    QHash<QString, qsizetype> index;
    const bool copied = calendarCopyRuleHolds();
    // While the calendar delivers the alarms every item is skipped, and reconcile then gets an
    // empty list and clears the pending "auto|" requests.
    for (const AutoReminderItem &item : items) {
        if (copied)
            continue;
        const Date dayStart = calendar.startOfDay(item.date);
        // 9:00 the day before on an ordinary day; 8:00 of the day itself once that has passed.
        Date fire = dayStart.addingTimeInterval(-15 * 3600);
        // For an item dated 10 May the first choice is 9 May 9:00. At 14:00 on 9 May that has
        // passed, so 10 May 8:00 is taken; from 8:00 on 10 May the item is left out.
        if (!(fire > now))
            fire = dayStart.addingTimeInterval(8 * 3600);
        if (!(fire > now))
            continue;
        const QString identifier = QString::fromLatin1(kAutoPrefix) + item.key;
        const PlannedReminder planned{fire, item.title, item.body};
        if (const auto found = index.constFind(identifier); found != index.constEnd()) {
            // The later item with the same key wins but keeps the earlier one's place in the
            // order.
            wanted[*found].second = planned;
        } else {
            index.insert(identifier, wanted.size());
            wanted.append({identifier, planned});
        }
    }
    ForegroundPresenter::shared().installAsNotificationDelegate();
    // The old token is cancelled before it is overwritten; after that nothing here could tell the
    // earlier run to stop.
    m_autoRun.cancel();
    m_autoRun = CancelToken();
    runDetached(reconcile(QString::fromLatin1(kAutoPrefix), std::move(wanted), !eventsOfGuest(), m_autoRun));
}

void LocalReminders::scheduleClassReminders(const std::optional<Timetable> &timetable)
{
    using namespace local_reminders_detail;
    const Date now = clock().now();
    const Calendar calendar = Calendar::current();
    QList<std::pair<QString, PlannedReminder>> wanted;
    // A calendar that rings its own alarms carries the classes' reminders; the file calendar rings none.
    const bool copied = timetable && timetable->calendar == u"apple"_s && calendarDeliversAlarms();
    // Without a timetable, or with its alarms left to the calendar, `wanted` stays empty and the
    // run only removes pending class requests.
    if (timetable && !copied) {
        const Date today = calendar.startOfDay(now);
        for (int d = 0; d < kClassWindowDays; ++d) {
            const std::optional<Date> day = calendar.addingDays(d, today);
            if (!day)
                continue;
            for (const TimetableCourse &course : timetable->coursesOn(*day)) {
                // No alert and a negative alert both mean no reminder for this course.
                if (!course.alert || *course.alert < 0)
                    continue;
                const Date start = atWallClockMinute(*day, course.start);
                // The alert is in minutes and the interval in seconds: a class at 9:00 with an
                // alert of 10 fires at 8:50.
                const Date fire = start.addingTimeInterval(-double(*course.alert) * 60);
                if (!(fire > now))
                    continue;
                QString body = clockText(course.start) + u" – "_s + clockText(course.end);
                if (!course.location.isEmpty())
                    body += u" · "_s + course.location;
                // The identifier uses the start, not the fire date, so a changed alert keeps the
                // identifier and reconcile replaces the request instead of leaving two.
                wanted.append({classIdentifier(course.id, start),
                               PlannedReminder{fire, course.title + u" · "_s + classStartsInText(*course.alert), body}});
            }
        }
    }
    // Sorting must precede the cut below, which keeps the front of the list. Courses come day by
    // day, but different leads can change the order in which they fire; equal fire dates keep
    // their order.
    std::stable_sort(wanted.begin(), wanted.end(),
                     [](const auto &a, const auto &b) { return a.second.fireDate < b.second.fireDate; });
    if (wanted.size() > kClassCap)
        wanted.resize(kClassCap);
    ForegroundPresenter::shared().installAsNotificationDelegate();
    m_classRun.cancel();
    m_classRun = CancelToken();
    runDetached(reconcile(QString::fromLatin1(kClassPrefix), std::move(wanted), !classesOfGuest(), m_classRun));
}

QCoro::Task<> LocalReminders::reconcile(QString prefix, QList<std::pair<QString, PlannedReminder>> wanted, bool kept,
                                        CancelToken token)
{
    const QList<LocalNotificationRequest> pending = m_center.pendingRequests();
    if (token.isCancelled())
        co_return;
    QSet<QString> wantedIDs;
    for (const auto &[identifier, planned] : std::as_const(wanted))
        wantedIDs.insert(identifier);
    QStringList stale;
    QHash<QString, LocalNotificationRequest> byID;
    for (const LocalNotificationRequest &request : pending) {
        // The prefix test keeps requests of the other kinds out of the removal.
        if (request.identifier.startsWith(prefix) && !wantedIDs.contains(request.identifier))
            stale.append(request.identifier);
        if (!byID.contains(request.identifier))
            byID.insert(request.identifier, request);
    }
    // Unwanted requests go before permission is asked, so they disappear even if the answer is no.
    if (!stale.isEmpty())
        m_center.remove(stale);
    // A request queued with another minute, title, body or lifetime is replaced: a class whose alert moved from 10
    // to 30 minutes must not ring at the old lead for the meetings already queued.
    QList<LocalNotificationRequest> needed;
    for (const auto &[identifier, planned] : std::as_const(wanted)) {
        LocalNotificationRequest request = local_reminders_detail::requestFor(identifier, planned, kept);
        const auto found = byID.constFind(identifier);
        if (found == byID.constEnd() || *found != request)
            needed.append(std::move(request));
    }
    // With nothing to add the user is not asked for permission.
    if (needed.isEmpty())
        co_return;
    QCoro::Task<bool> authorizing = ensureNotificationAuthorization();
    const bool allowed = co_await std::move(authorizing);
    if (!allowed)
        co_return;
    for (const LocalNotificationRequest &request : std::as_const(needed)) {
        // A newer run may have started while the question was open; its list is the valid one, so
        // this run stops adding.
        if (token.isCancelled())
            co_return;
        m_center.add(request);
    }
}

} // namespace pelko
