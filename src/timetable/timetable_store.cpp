#include "timetable/timetable_store.h"

#include "core/assign_changed.h"
#include "core/detached_task.h"
#include "core/settings.h"

#include <QJsonDocument>
#include <QJsonValue>

using namespace Qt::StringLiterals;

namespace pelko {

namespace timetable_store_detail {

// The stored timetable, or nothing for data that does not read as one.
std::optional<Timetable> decode(const QByteArray &data)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(data, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return Timetable::fromJson(document.object());
}

} // namespace timetable_store_detail

TimetableStore &TimetableStore::shared()
{
    static TimetableStore *store = new TimetableStore;
    return *store;
}

TimetableStore::TimetableStore(QObject *parent)
    : QObject(parent)
{
}

TimetableStore::~TimetableStore()
{
    m_calendarToken.cancel();
}

QString TimetableStore::storageKey(const std::optional<QString> &userID)
{
    return u"timetable."_s + userID.value_or(u"guest"_s);
}

QString TimetableStore::changeKey(const QUuid &timetableID)
{
    return u"timetable/"_s + uuidText(timetableID);
}

void TimetableStore::setTimetable(const std::optional<Timetable> &timetable)
{
    assignChanged(this, m_timetable, timetable, &TimetableStore::timetableChanged);
}

void TimetableStore::load(const std::optional<QString> &userID)
{
    assignChanged(this, m_userID, userID, &TimetableStore::userIDChanged);
    std::optional<Timetable> loaded;
    bool failed = false;
    if (userID) {
        const Settings &settings = Settings::standard();
        const QString key = storageKey(userID);
        if (const std::optional<QByteArray> data = settings.bytesValue(key)) {
            loaded = timetable_store_detail::decode(*data);
            failed = !loaded;
        } else {
            // A value of another type under the key is data that does not read, not the absence of a timetable.
            failed = settings.contains(key);
        }
    } else {
        // A guest's timetable lives only while the program runs; an entry an earlier version wrote goes.
        Settings::standard().remove(storageKey(std::nullopt));
    }
    m_loadFailed = failed;
    setTimetable(loaded);
    rescheduleClassReminders();
    if (userID && m_timetable)
        startCalendarSync();
}

void TimetableStore::rescheduleClassReminders()
{
    if (m_hooks.scheduleClassReminders)
        m_hooks.scheduleClassReminders(m_timetable);
}

void TimetableStore::persist()
{
    rescheduleClassReminders();
    startCalendarSync();
    // A guest's timetable is kept in memory only, as the guest library is: nothing is written for it.
    if (!m_userID)
        return;
    Settings &settings = Settings::standard();
    const QString key = storageKey(m_userID);
    // An entry that cannot be written is removed rather than left stale.
    const std::optional<QByteArray> data = m_timetable ? writeJson(m_timetable->toJson()) : std::nullopt;
    if (data)
        settings.setBytes(key, *data);
    else
        settings.remove(key);
}

void TimetableStore::reportLocalChange(const QUuid &timetableID)
{
    if (m_onLocalChange)
        m_onLocalChange(changeKey(timetableID));
}

void TimetableStore::save(const Timetable &timetable)
{
    const std::optional<Timetable> old = m_timetable;
    setTimetable(timetable);
    persist();
    if (old && old->id != timetable.id)
        reportLocalChange(old->id);
    reportLocalChange(timetable.id);
}

void TimetableStore::deleteTimetable()
{
    if (!m_timetable)
        return;
    const QUuid old = m_timetable->id;
    setTimetable(std::nullopt);
    persist();
    reportLocalChange(old);
}

void TimetableStore::applyRemote(const std::optional<Timetable> &timetable, const QUuid &itemID)
{
    if (timetable)
        setTimetable(timetable);
    else if (m_timetable && m_timetable->id == itemID)
        setTimetable(std::nullopt);
    persist();
}

void TimetableStore::startCalendarSync()
{
    m_calendarToken.cancel();
    m_calendarToken = CancelToken();
    runDetached(runCalendarSync(QPointer(this), m_calendarToken));
}

QCoro::Task<> TimetableStore::runCalendarSync(QPointer<TimetableStore> store, CancelToken token)
{
    QCoro::Task<bool> wait = Clock::shared().sleep(kCalendarDelay, token);
    co_await std::move(wait);
    if (!store || token.isCancelled())
        co_return;
    store->exportToCalendar();
}

void TimetableStore::exportToCalendar()
{
    if (!m_hooks.hasFullCalendarAccess || !m_hooks.hasFullCalendarAccess() || !m_hooks.syncCalendar)
        return;
    // The timetable held now, not when the export was scheduled; only "apple" mirrors its classes.
    const bool mirrored = m_timetable && m_timetable->calendarChoice() == TimetableCalendar::apple;
    m_hooks.syncCalendar(mirrored ? m_timetable : std::nullopt);
}

void TimetableStore::applicationBecameActive()
{
    if (!m_timetable)
        return;
    if (m_hooks.forgetCalendarSignatures)
        m_hooks.forgetCalendarSignatures();
    startCalendarSync();
}

} // namespace pelko
