/*
 * Brings a calendar in line with a list of specs, for study events and for the timetable
 * separately. A sync first checks the switch, the access and a signature of the list, then
 * compares the specs with the items that carry a managed key in their URL, and saves or removes
 * what differs. Digests of what was written are kept in the settings, so a later run can tell an
 * item the user deleted from one not yet written. Signatures and runs in progress are in shared
 * state without a lock, so calls must not overlap across threads.
 */
#include "events/calendar_sync.h"

#include "core/bilingual_text.h"
#include "core/calendar.h"
#include "core/settings.h"
#include "model/alphanumeric_text.h"
#include "onboarding/permission_primer.h"
#include "platform/ics_calendar_store.h"
#include "timetable/course_keys.h"

#include <QSet>
#include <QUrlQuery>
#include <QVariantMap>
#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace pelko {

namespace calendar_sync_detail {

// Lives as long as the process. The digests are in the settings instead, because they must survive
// a restart.
struct State {
    // The signature of the last run without a failed write, by target; an equal list is then
    // skipped.
    QHash<int, QString> lastSignatures;
    // Targets whose run is on the call stack right now.
    QSet<int> running;
    // The newest list that arrived during a run. A further one replaces it, since each list
    // describes the whole wanted state.
    QHash<int, QList<CalendarSync::Spec>> pending;
    std::optional<Date> lastReminderCleanup;
    // Not owned; null stands for the shared file calendar.
    CalendarStore *store = nullptr;
    PermissionPrimer *primer = nullptr;
};

State &state()
{
    static State shared;
    return shared;
}

int slot(CalendarSync::Target target)
{
    return int(target);
}

QString newTitle(CalendarSync::Target target)
{
    return target == CalendarSync::Target::events ? u"Pelko"_s
                                                  : bilingualText(u"Pelko 课表"_s, LocalizedText(u"Pelko Timetable"_s));
}

// Both languages' titles count, so switching the app's language finds the existing timetable
// calendar again and does not make a second one.
QStringList adoptionTitles(CalendarSync::Target target)
{
    if (target == CalendarSync::Target::events)
        return {u"Pelko"_s};
    return {u"Pelko 课表"_s, u"Pelko Timetable"_s, newTitle(target)};
}

CalendarColor newColor(CalendarSync::Target target)
{
    return target == CalendarSync::Target::events ? CalendarColor{0.2, 0.48, 0.96} : CalendarColor{0.3, 0.72, 0.45};
}

// The file calendar keeps whole seconds, as the digests do; a fraction must not make every run rewrite the item.
bool sameSecond(std::optional<Date> a, Date b)
{
    // Compares whole seconds, not distance: 100.2 and 100.9 are the same, 99.9 and 100.1 are not.
    // A missing time equals nothing.
    return a && std::floor(a->timeIntervalSince1970()) == std::floor(b.timeIntervalSince1970());
}

template<typename T>
bool assignIfDifferent(std::optional<T> &field, const std::optional<T> &wanted)
{
    if (field == wanted)
        return false;
    field = wanted;
    return true;
}

// The same item in a calendar of the user's own, which then keeps it alone.
class OtherEvents
{
public:
    // The run's calendar and the saved calendars of both targets are left out; otherwise the app's
    // own items would pass for the user's and be removed as duplicates.
    OtherEvents(CalendarStore &store, const QString &runCalendarID) : m_store(store)
    {
        const Settings &settings = Settings::standard();
        QSet<QString> ours{runCalendarID};
        for (const CalendarSync::Target target : {CalendarSync::Target::events, CalendarSync::Target::timetable}) {
            if (const std::optional<QString> id = settings.stringValue(CalendarSync::calendarIDKey(target)))
                ours.insert(*id);
        }
        for (const CalendarInfo &calendar : store.calendars()) {
            if (!ours.contains(calendar.identifier))
                m_calendars << calendar.identifier;
        }
    }

    // Reads a day's events once and keeps them for the rest of the run, as many specs can fall on
    // the same day.
    bool contains(const CalendarSync::Spec &spec)
    {
        if (m_calendars.isEmpty())
            return false;
        const Calendar calendar = Calendar::current();
        const Date day = calendar.startOfDay(spec.start);
        const double dayKey = day.timeIntervalSinceReferenceDate();
        if (!m_byDay.contains(dayKey)) {
            // The next midnight comes from the calendar, because a day with a clock change is not
            // 86400 seconds long; that figure is the fallback.
            const Date next = calendar.addingDays(1, day).value_or(day.addingTimeInterval(86400));
            m_byDay.insert(dayKey, m_store.events(day, next, m_calendars));
        }
        const QString titleKey = alphanumericKey(spec.title);
        // An empty key would equal that of every other title without usable characters, so such a
        // spec has no duplicates.
        if (titleKey.isEmpty())
            return false;
        const QString courseKey = courseCodeKey(spec.title);
        const QList<CalendarEvent> &events = m_byDay[dayKey];
        return std::any_of(events.cbegin(), events.cend(), [&](const CalendarEvent &event) {
            return matches(event, spec, titleKey, courseKey);
        });
    }

    // If either side is an all-day item, there is no time to compare and the full title must
    // agree; the day is already fixed by what contains() loaded. Timed items must start less than
    // 60 seconds apart, and then the same course code is enough: 10:00:00 and 10:00:59 match,
    // 10:00 and 10:01 do not. An event without a start cannot match a timed spec.
    static bool matches(const CalendarEvent &event, const CalendarSync::Spec &spec, const QString &titleKey,
                        const QString &courseKey)
    {
        const QString title = event.title.value_or(QString());
        if (spec.allDay || event.allDay)
            return alphanumericKey(title) == titleKey;
        const Date start = event.start.value_or(Date::distantPast());
        return std::fabs(spec.start.timeIntervalSince(start)) < 60
               && (alphanumericKey(title) == titleKey || courseCodeKey(title) == courseKey);
    }

private:
    CalendarStore &m_store;
    QStringList m_calendars;
    QHash<double, QList<CalendarEvent>> m_byDay;
};

// One run's removals and saves, with what they did to the run's flags.
struct RunWrites {
    CalendarStore &store;
    // At least one write succeeded, so there is something to commit.
    bool changed = false;
    // At least one write failed, so the run must not be remembered as complete.
    bool failed = false;

    void remove(const CalendarEvent &event, std::optional<CalendarSpan> span = std::nullopt)
    {
        // Without a given span a series is removed from this occurrence onward and a single item
        // by itself. The result picks the flag to set, so a later success does not hide an earlier
        // failure.
        const CalendarSpan used =
            span.value_or(event.hasRecurrenceRules() ? CalendarSpan::futureEvents : CalendarSpan::thisEvent);
        (store.removeEvent(event, used) ? changed : failed) = true;
    }
    void removeAll(const QList<CalendarEvent> &events, std::optional<CalendarSpan> span = std::nullopt)
    {
        for (const CalendarEvent &event : events)
            remove(event, span);
    }
    bool save(CalendarEvent &event, CalendarSpan span)
    {
        const bool saved = store.saveEvent(event, span);
        (saved ? changed : failed) = true;
        return saved;
    }
};

} // namespace calendar_sync_detail

CalendarStore &CalendarSync::store()
{
    calendar_sync_detail::State &state = calendar_sync_detail::state();
    return state.store ? *state.store : IcsCalendarStore::shared();
}

// The store is not owned and must outlive its use here; null returns to the shared one.
void CalendarSync::setStore(CalendarStore *store)
{
    calendar_sync_detail::state().store = store;
}

void CalendarSync::setPrimer(PermissionPrimer *primer)
{
    calendar_sync_detail::state().primer = primer;
}

// Clears the memory of past runs, but leaves the store, the primer and everything in the settings
// as they are.
void CalendarSync::resetForTesting()
{
    calendar_sync_detail::State &state = calendar_sync_detail::state();
    state.lastSignatures.clear();
    state.running.clear();
    state.pending.clear();
    state.lastReminderCleanup.reset();
}

QString CalendarSync::calendarIDKey(Target target)
{
    return target == Target::events ? u"events.calendarSync.calendarID"_s : u"timetable.calendarID"_s;
}

bool CalendarSync::eventsSyncEnabled()
{
    return Settings::standard().boolValue(QString::fromLatin1(kEventsSyncKey)).value_or(false);
}

// Makes the next sync run in full even for an unchanged list. The digests stay, so items the user
// deleted are not brought back.
void CalendarSync::forgetSignatures()
{
    calendar_sync_detail::state().lastSignatures.clear();
}

QString CalendarSync::writtenKey(Target target, const QString &calendarID)
{
    // The calendar's identifier is part of the key, so a newly made calendar starts without
    // digests and gets every item written.
    return calendarIDKey(target) + u".written."_s + calendarID;
}

QHash<QString, QString> CalendarSync::writtenDigests(Target target, const QString &calendarID)
{
    QHash<QString, QString> digests;
    const QVariantMap stored = Settings::standard().dictValue(writtenKey(target, calendarID)).value_or(QVariantMap());
    for (auto it = stored.cbegin(); it != stored.cend(); ++it) {
        // One entry of the wrong type voids the whole map. With no digests nothing counts as
        // deleted by the user, and missing items are written again.
        if (it->typeId() != QMetaType::QString)
            return {};
        digests.insert(it.key(), it->toString());
    }
    return digests;
}

void CalendarSync::clearWrittenDigests(Target target)
{
    Settings &settings = Settings::standard();
    // The prefix stops before the identifier, so digests of earlier calendars of this target go
    // too.
    const QString prefix = calendarIDKey(target) + u".written."_s;
    for (const QString &key : settings.keys()) {
        if (key.startsWith(prefix))
            settings.remove(key);
    }
}

// Looks up the saved identifier first and then adopts a writable calendar by its title, saving
// that one's identifier for the next time. It creates nothing, which lets callers ask without side
// effects in the calendar store.
std::optional<CalendarInfo> CalendarSync::existingCalendar(Target target)
{
    CalendarStore &events = store();
    Settings &settings = Settings::standard();
    if (const std::optional<QString> id = settings.stringValue(calendarIDKey(target))) {
        if (std::optional<CalendarInfo> stored = events.calendar(*id))
            return stored;
    }
    const QStringList titles = calendar_sync_detail::adoptionTitles(target);
    for (const CalendarInfo &calendar : events.calendars()) {
        if (titles.contains(calendar.title) && calendar.allowsModifications) {
            settings.setString(calendarIDKey(target), calendar.identifier);
            return calendar;
        }
    }
    return std::nullopt;
}

// Creates the calendar if none exists. The account is chosen in order: a CalDAV source with
// "icloud" in its title, the source of the default calendar, then the first local source. With
// none of these, or if saving fails, there is no calendar and the run ends without a signature, so
// the next sync tries again.
std::optional<CalendarInfo> CalendarSync::targetCalendar(Target target)
{
    if (std::optional<CalendarInfo> existing = existingCalendar(target))
        return existing;
    CalendarStore &events = store();
    const QList<CalendarSource> sources = events.sources();
    std::optional<QString> sourceID;
    for (const CalendarSource &source : sources) {
        if (source.type == CalendarSourceType::calDAV && source.title.contains(u"icloud"_s, Qt::CaseInsensitive)) {
            sourceID = source.identifier;
            break;
        }
    }
    if (!sourceID) {
        const std::optional<CalendarInfo> fallback = events.defaultCalendar();
        if (fallback && !fallback->sourceID.isEmpty())
            sourceID = fallback->sourceID;
    }
    if (!sourceID) {
        for (const CalendarSource &source : sources) {
            if (source.type == CalendarSourceType::local) {
                sourceID = source.identifier;
                break;
            }
        }
    }
    if (!sourceID)
        return std::nullopt;
    CalendarInfo made{
        {}, calendar_sync_detail::newTitle(target), calendar_sync_detail::newColor(target), *sourceID, true};
    // The new calendar has no identifier until it is saved, so the setting must be written
    // afterwards.
    if (!events.saveCalendar(made))
        return std::nullopt;
    Settings::standard().setString(calendarIDKey(target), made.identifier);
    return made;
}

// Finds the app's items within kWindowSeconds before and after now. Items without a managed key,
// such as those the user typed into this calendar, are dropped here and so are not touched by any
// sync.
QList<CalendarEvent> CalendarSync::managedEvents(const CalendarInfo &calendar)
{
    const Date now = Date::now();
    QList<CalendarEvent> managed = store().events(now.addingTimeInterval(-kWindowSeconds),
                                                  now.addingTimeInterval(kWindowSeconds), {calendar.identifier});
    managed.removeIf([](const CalendarEvent &event) { return !managedKey(event.url); });
    return managed;
}

// Copies the spec into the event field by field and tells whether a save is needed, which spares
// unchanged items a rewrite. URL, calendar and recurrence are not covered; run() sets them on new
// items.
bool CalendarSync::apply(const Spec &spec, CalendarEvent &event)
{
    using namespace calendar_sync_detail;
    // An event without an identifier has not been saved yet and must be, whatever its fields say.
    bool changed = event.identifier.isEmpty();
    // The compound assignment evaluates its right side in any case, so each field is copied even
    // after an earlier one has changed; a short-circuiting "or" would skip them.
    changed |= assignIfDifferent(event.title, std::optional(spec.title));
    if (event.allDay != spec.allDay) {
        event.allDay = spec.allDay;
        changed = true;
    }
    if (spec.allDay) {
        // All-day items are compared by local day, so a stored start at another hour of that day
        // is no change. The end is written together with the start.
        if (!event.start || !sameSecond(Calendar::current().startOfDay(*event.start), spec.start)) {
            event.start = spec.start;
            event.end = spec.end;
            changed = true;
        }
    } else {
        if (!sameSecond(event.start, spec.start)) {
            event.start = spec.start;
            changed = true;
        }
        if (!sameSecond(event.end, spec.end)) {
            event.end = spec.end;
            changed = true;
        }
    }
    changed |= assignIfDifferent(event.location, spec.location);
    changed |= assignIfDifferent(event.notes, spec.notes);
    const QList<double> alarms = spec.alarm ? QList<double>{*spec.alarm} : QList<double>();
    if (event.alarms != alarms) {
        event.alarms = alarms;
        changed = true;
    }
    return changed;
}

// The cheap checks come first, and a list equal to the last completed one ends here without
// reading any items. The events switch does not concern the timetable.
void CalendarSync::sync(const QList<Spec> &specs, Target target)
{
    calendar_sync_detail::State &state = calendar_sync_detail::state();
    const int slot = calendar_sync_detail::slot(target);
    if (target == Target::events && !eventsSyncEnabled())
        return;
    if (!store().hasFullEventAccess())
        return;
    const QString signature = runSignature(specs);
    if (const auto last = state.lastSignatures.constFind(slot);
        last != state.lastSignatures.cend() && *last == signature)
        return;
    // run() does not suspend, so this is reached when something inside a run calls sync again. The
    // list waits for the outer call, because a nested run would work on items the outer one is
    // still changing.
    if (state.running.contains(slot)) {
        state.pending.insert(slot, specs);
        return;
    }
    state.running.insert(slot);
    run(specs, target, signature);
    state.running.remove(slot);
    // take() empties the entry before the call, so the recursion ends once no new list arrives. A
    // waiting list equal to the one just completed stops at the signature check.
    if (state.pending.contains(slot))
        sync(state.pending.take(slot), target);
}

void CalendarSync::run(const QList<Spec> &specs, Target target, const QString &signature)
{
    using namespace calendar_sync_detail;
    State &state = calendar_sync_detail::state();
    const int slot = calendar_sync_detail::slot(target);
    if (specs.isEmpty() && !existingCalendar(target)) {
        // Nothing to write and nowhere it was written: no calendar is made for nothing.
        state.lastSignatures.insert(slot, signature);
        return;
    }
    const std::optional<CalendarInfo> calendar = targetCalendar(target);
    if (!calendar)
        return;
    CalendarStore &events = store();

    QList<CalendarEvent> managed = managedEvents(*calendar);
    // Sorting by start makes the first item of each group the earliest one, which is the one kept
    // or removed from onward.
    std::stable_sort(managed.begin(), managed.end(), [](const CalendarEvent &a, const CalendarEvent &b) {
        return a.start.value_or(Date::distantPast()) < b.start.value_or(Date::distantPast());
    });
    // Each series once, by its earliest occurrence in the window.
    QHash<QString, QList<CalendarEvent>> grouped;
    // QHash has no fixed order; this list lets the leftovers be removed in order of their start.
    QStringList groupOrder;
    for (const CalendarEvent &event : std::as_const(managed)) {
        const QString key = *managedKey(event.url);
        QList<CalendarEvent> &list = grouped[key];
        if (list.isEmpty())
            groupOrder << key;
        // Occurrences of one series share an identifier and count once. Another identifier under
        // the same key is a surplus copy and stays listed, so that it can be removed below.
        const bool listed = std::any_of(list.cbegin(), list.cend(), [&](const CalendarEvent &other) {
            return other.identifier == event.identifier;
        });
        if (!listed)
            list << event;
    }

    const QHash<QString, QString> previous = writtenDigests(target, calendar->identifier);
    OtherEvents others(events, calendar->identifier);
    QHash<QString, QString> written;
    QSet<QString> seen;
    RunWrites writes{events};

    for (const Spec &spec : specs) {
        // Taking the group out marks it as claimed; what is still in the hash after the loop
        // belongs to no spec.
        QList<CalendarEvent> listed = grouped.take(spec.key);
        if (!spec.allDay) {
            // Two timed specs with the same course code and start minute are one class, and the
            // first in the list wins: starts at 1700000040 and 1700000099 both give minute
            // 28333334. The loser's digest is not recorded, so it is written as new once the other
            // is gone.
            const qint64 minute = qint64(spec.start.timeIntervalSince1970() / 60);
            const QString slotKey = courseCodeKey(spec.title) + u'@' + QString::number(minute);
            if (seen.contains(slotKey)) {
                writes.removeAll(listed);
                continue;
            }
            seen.insert(slotKey);
        }
        const QString digest = CalendarSync::digest(spec);
        // The digest must be carried over, or the next run would write the item again. A changed
        // spec has another digest and does return. An unchanged item outside the window of
        // managedEvents also passes here and is left alone.
        if (listed.isEmpty() && previous.value(spec.key) == digest) {
            // Written before, unchanged since, and gone from the calendar: the user deleted it there.
            written.insert(spec.key, digest);
            continue;
        }
        // No digest is recorded here, so the item comes back once the user's own copy is gone.
        if (others.contains(spec)) {
            writes.removeAll(listed);
            continue;
        }
        // A series is replaced as a whole and not edited. That also holds for a spec that no
        // longer repeats while its old item still does.
        const bool replace = spec.repeatWeeks.has_value()
                             || std::any_of(listed.cbegin(), listed.cend(),
                                            [](const CalendarEvent &event) { return event.hasRecurrenceRules(); });
        if (replace) {
            written.insert(spec.key, digest);
            const auto same = std::find_if(listed.begin(), listed.end(), [&](const CalendarEvent &event) {
                // A series carries its digest in the URL, so an equal one is known to be current
                // without comparing fields, and what the user changed in it stays.
                return QUrlQuery(event.url).queryItemValue(u"v"_s, QUrl::FullyDecoded) == digest;
            });
            if (same != listed.end()) {
                // Taken off the list so that the removal below spares it.
                listed.erase(same);
            } else {
                CalendarEvent made;
                made.calendarID = calendar->identifier;
                made.url = eventURL(spec.key, digest);
                apply(spec, made);
                if (spec.repeatWeeks && spec.repeatUntil)
                    made.recurrence = WeeklyRecurrence{*spec.repeatWeeks, *spec.repeatUntil};
                // Without the save there must be no digest, or the next run would take the missing
                // series for one the user deleted.
                if (!writes.save(made, CalendarSpan::futureEvents))
                    written.remove(spec.key);
            }
            writes.removeAll(listed, CalendarSpan::futureEvents);
            continue;
        }
        CalendarEvent event;
        if (!listed.isEmpty()) {
            // The earliest copy is updated in place and keeps its identifier; further copies are
            // removed.
            event = listed.takeFirst();
            writes.removeAll(listed, CalendarSpan::thisEvent);
        } else {
            event.calendarID = calendar->identifier;
            // A single item needs no digest in its URL, because apply() compares its fields.
            event.url = eventURL(spec.key);
        }
        // If nothing differs, the save is skipped and the digest still recorded. A failed save
        // leaves the digest out, so the item is tried again.
        if (apply(spec, event) && !writes.save(event, CalendarSpan::thisEvent))
            continue;
        written.insert(spec.key, digest);
    }
    // Items whose key no spec asked for: finished events, dropped courses, runs that now begin on
    // another day.
    for (const QString &key : std::as_const(groupOrder)) {
        if (grouped.contains(key))
            writes.removeAll(grouped.value(key));
    }

    // Returning before the digests and the signature are stored keeps the settings in step with
    // the calendar, so the next sync repeats the work.
    if (writes.changed && !events.commit()) {
        events.reset();
        return;
    }
    // The map replaces the former one, which also drops the digests of keys that are no longer
    // wanted.
    QVariantMap stored;
    for (auto it = written.cbegin(); it != written.cend(); ++it)
        stored.insert(it.key(), it.value());
    Settings::standard().setDict(writtenKey(target, calendar->identifier), stored);
    if (!writes.failed)
        state.lastSignatures.insert(slot, signature);
}

// Signature and digests are both forgotten, so the next sync writes the whole list, including
// items the user had deleted before.
void CalendarSync::switchEventsSyncOn()
{
    Settings::standard().setBool(QString::fromLatin1(kEventsSyncKey), true);
    calendar_sync_detail::state().lastSignatures.remove(calendar_sync_detail::slot(Target::events));
    clearWrittenDigests(Target::events);
}

// With access in place nothing is asked. Otherwise the app's own question comes before the
// system's, and the switch is set after both are answered with yes; a refusal leaves it as it was.
// Nothing is written to the calendar here, that is left to the next sync.
QCoro::Task<bool> CalendarSync::enableEventsSync()
{
    if (store().hasFullEventAccess()) {
        switchEventsSyncOn();
        co_return true;
    }
    calendar_sync_detail::State &state = calendar_sync_detail::state();
    PermissionPrimer &primer = state.primer ? *state.primer : PermissionPrimer::shared();
    QCoro::Task<bool> asking = primer.ask(PermissionKind::calendar);
    const bool agreed = co_await std::move(asking);
    if (!agreed)
        co_return false;
    QCoro::Task<bool> request = store().requestFullEventAccess();
    const bool granted = co_await std::move(request);
    if (!granted)
        co_return false;
    switchEventsSyncOn();
    co_return true;
}

// The switch goes off first, so it holds even if access or the calendar is missing and the
// function ends early. The calendar itself stays, along with items that have no managed key.
void CalendarSync::disableEventsSync()
{
    Settings::standard().setBool(QString::fromLatin1(kEventsSyncKey), false);
    calendar_sync_detail::state().lastSignatures.remove(calendar_sync_detail::slot(Target::events));
    clearWrittenDigests(Target::events);
    CalendarStore &events = store();
    if (!events.hasFullEventAccess())
        return;
    const std::optional<CalendarInfo> calendar = existingCalendar(Target::events);
    if (!calendar)
        return;
    // Removing the single occurrence is enough, as eventSpecs makes no repeating items.
    for (const CalendarEvent &event : managedEvents(*calendar))
        events.removeEvent(event, CalendarSpan::thisEvent);
    events.commit();
}

void CalendarSync::removeLegacyReminders()
{
    calendar_sync_detail::State &state = calendar_sync_detail::state();
    const Date now = Date::now();
    if (state.lastReminderCleanup && now.timeIntervalSince(*state.lastReminderCleanup) < kReminderCleanupPause)
        return;
    // Noted before the access check, so an attempt without access also starts the pause.
    state.lastReminderCleanup = now;
    CalendarStore &events = store();
    if (!events.hasFullReminderAccess())
        return;
    const QList<CalendarReminder> reminders = events.reminders();
    Settings::standard().remove(u"events.systemReminderIDs"_s);
    bool any = false;
    for (const CalendarReminder &reminder : reminders) {
        // Reminders are recognised by their URL and not by the saved identifiers, which were just
        // dropped; the user's other reminders stay.
        if (reminder.url.toString().startsWith(u"pelko://event/"_s)) {
            events.removeReminder(reminder.identifier);
            any = true;
        }
    }
    if (any)
        events.commit();
}

} // namespace pelko
