/*
 * Keeps in Settings, for each user, which records are waiting to be deleted, and in one separate
 * dictionary when records were restored. A change loads the whole dictionary, edits it and saves
 * it back. The deciding functions verdict, resolveConflict and mergedDeletedAt touch no storage
 * and work from the values handed in; serverDate gives the date of an entry that verdict compares
 * with the server's.
 */
#include "sync/pending_delete.h"

#include "core/clock.h"
#include "core/settings.h"
#include "core/stored_json.h"
#include "sync/sync_api.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QVariantMap>
#include <algorithm>
#include <iterator>

using namespace Qt::StringLiterals;

namespace pelko {

namespace pending_delete_detail {

// The two stored forms count from different epochs: an entry's "at" is a JSON date (seconds since 2001-01-01 UTC),
// a restore mark is a plain number of seconds since 1970. Each goes through its own pair only.
JsonValue entryAtJson(Date at)
{
    return storedDate(at);
}

std::optional<Date> entryAtFromJson(const QJsonValue &value)
{
    return value.isDouble() ? readStoredDate(value) : std::nullopt;
}

double restoreMarkSeconds(Date date)
{
    // 2001-01-01 UTC is 978307200 here but 0 as an entry's date, so mixing the two pairs would
    // shift a date by 31 years.
    return date.timeIntervalSince1970();
}

Date restoreMarkDate(double seconds)
{
    return Date::fromUnixSeconds(seconds);
}

QString userKey(const QString &userID)
{
    return QLatin1String(PendingDelete::kKeyPrefix) + userID;
}

bool isNumber(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return true;
    default:
        return false;
    }
}

} // namespace pending_delete_detail

QHash<QString, PendingDelete::Entry> PendingDelete::load(const QString &userID)
{
    namespace detail = pending_delete_detail;
    const std::optional<QByteArray> data = Settings::standard().bytesValue(detail::userKey(userID));
    if (!data)
        return {};
    const QJsonDocument document = QJsonDocument::fromJson(*data);
    if (!document.isObject())
        return {};
    const QJsonObject object = document.object();
    QHash<QString, Entry> entries;
    for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
        const QJsonObject member = it->toObject();
        const std::optional<Date> at = detail::entryAtFromJson(member.value(u"at"_s));
        const QJsonValue automatic = member.value(u"auto"_s);
        // Both members are required; one member that does not read spoils the whole dictionary.
        if (!it->isObject() || !at || !automatic.isBool())
            return {};
        entries.insert(it.key(), Entry{*at, automatic.toBool()});
    }
    return entries;
}

void PendingDelete::save(const QHash<QString, Entry> &entries, const QString &userID)
{
    const QString key = pending_delete_detail::userKey(userID);
    // With no entries left the key itself goes, so allIDs, which scans the keys, finds nothing to
    // load for this user.
    if (entries.isEmpty()) {
        Settings::standard().remove(key);
        return;
    }
    JsonObject object;
    for (auto it = entries.cbegin(); it != entries.cend(); ++it)
        object.insert(it.key(), JsonObject{{u"at"_s, pending_delete_detail::entryAtJson(it->at)},
                                           {u"auto"_s, it->automatic}});
    if (const std::optional<QByteArray> data = writeJson(JsonValue(std::move(object))))
        Settings::standard().setBytes(key, *data);
}

std::optional<PendingDelete::Entry> PendingDelete::entry(const QUuid &id, const std::optional<QString> &userID)
{
    if (!userID)
        return std::nullopt;
    const QHash<QString, Entry> entries = load(*userID);
    const auto found = entries.constFind(uuidText(id));
    return found == entries.cend() ? std::nullopt : std::optional(*found);
}

void PendingDelete::mark(const QList<QUuid> &ids, const QString &userID, Date at, bool automatic)
{
    QHash<QString, Entry> entries = load(userID);
    const Entry marked{at, automatic};
    for (const QUuid &id : ids) {
        const QString key = uuidText(id);
        if (!entries.contains(key) || entries.value(key) != marked)
            entries.insert(key, marked);
    }
    save(entries, userID);
}

void PendingDelete::clear(const QUuid &id, const std::optional<QString> &userID)
{
    if (!userID)
        return;
    QHash<QString, Entry> entries = load(*userID);
    if (entries.remove(uuidText(id)) > 0)
        save(entries, *userID);
}

QSet<QUuid> PendingDelete::ids(const QString &userID)
{
    QSet<QUuid> result;
    const QHash<QString, Entry> entries = load(userID);
    for (auto it = entries.cbegin(); it != entries.cend(); ++it) {
        // A key that is no UUID is passed over here, while allIDs returns the texts as they are
        // stored.
        if (const std::optional<QUuid> id = parseUuid(it.key()))
            result.insert(*id);
    }
    return result;
}

QSet<QString> PendingDelete::allIDs()
{
    const QString prefix = QLatin1String(kKeyPrefix);
    QSet<QString> result;
    for (const QString &key : Settings::standard().keys()) {
        if (!key.startsWith(prefix))
            continue;
        const QHash<QString, Entry> entries = load(key.mid(prefix.size()));
        for (auto it = entries.cbegin(); it != entries.cend(); ++it)
            result.insert(it.key());
    }
    return result;
}

Date PendingDelete::serverDate(const Entry &entry)
{
    // An automatic entry's date is used as it stands; that of any other entry goes through
    // SyncAPI::serverTime before it is compared with the server's.
    return entry.automatic ? entry.at : SyncAPI::serverTime(entry.at);
}

PendingDelete::Verdict PendingDelete::verdict(const Entry &entry, Date entryServerDate, bool serverDeleted,
                                              bool serverInBin, std::optional<Date> serverModifiedAt)
{
    // The order of the tests counts. A deletion on the server settles the matter, and after that a
    // change no later than the entry keeps it: an entry at 100 s stands against a change at 100 s.
    // Against one at 101 s, or with no date known, it stands only when it is not automatic and the
    // record is in the server's bin.
    if (serverDeleted)
        return Verdict::accept;
    if (serverModifiedAt && *serverModifiedAt <= entryServerDate)
        return Verdict::keep;
    if (!serverInBin || entry.automatic)
        return Verdict::withdraw;
    return Verdict::keep;
}

PendingDelete::Conflict PendingDelete::resolveConflict(bool entryAutomatic, bool serverDeleted, bool payloadReadable,
                                                       bool serverInBin, std::optional<Date> serverModifiedAt)
{
    if (serverDeleted)
        return Conflict::accepted();
    if (!payloadReadable)
        return Conflict::keep();
    // With the record in the server's bin, an entry that is not automatic is retried one second
    // past the server's change: 500 s gives 501 s, which verdict would keep. Without a date to
    // step past, the entry is simply kept.
    if (serverInBin && !entryAutomatic)
        return serverModifiedAt ? Conflict::retry(serverModifiedAt->addingTimeInterval(1.0)) : Conflict::keep();
    return Conflict::withdraw();
}

QHash<QString, double> PendingDelete::restoreMarks()
{
    const std::optional<QVariantMap> stored = Settings::standard().dictValue(QLatin1String(kRestoredAtKey));
    if (!stored)
        return {};
    QHash<QString, double> marks;
    for (auto it = stored->cbegin(); it != stored->cend(); ++it) {
        // One mark that is no number voids them all, as one unreadable entry does in load.
        if (!pending_delete_detail::isNumber(*it))
            return {};
        marks.insert(it.key(), it->toDouble());
    }
    return marks;
}

void PendingDelete::saveRestoreMarks(const QHash<QString, double> &marks)
{
    QVariantMap stored;
    for (auto it = marks.cbegin(); it != marks.cend(); ++it)
        stored.insert(it.key(), it.value());
    Settings::standard().setDict(QLatin1String(kRestoredAtKey), stored);
}

std::optional<Date> PendingDelete::restoredAt(const QUuid &id)
{
    const QHash<QString, double> marks = restoreMarks();
    const auto found = marks.constFind(uuidText(id));
    if (found == marks.cend())
        return std::nullopt;
    return pending_delete_detail::restoreMarkDate(*found);
}

void PendingDelete::markRestored(const QList<QUuid> &ids)
{
    // Read once, so the ids of one call share a mark and expiry is measured from the same moment.
    // Expired marks go before the new ones are added, and an id marked earlier is set to now.
    const double now = pending_delete_detail::restoreMarkSeconds(Clock::shared().now());
    QHash<QString, double> marks = restoreMarks();
    // A mark later than now (the clock was set back) stays.
    for (auto it = marks.begin(); it != marks.end();)
        it = now - it.value() >= kRestoreMarkLifetime ? marks.erase(it) : std::next(it);
    for (const QUuid &id : ids)
        marks.insert(uuidText(id), now);
    saveRestoreMarks(marks);
}

void PendingDelete::clearRestoreMark(const QUuid &id)
{
    QHash<QString, double> marks = restoreMarks();
    if (marks.remove(uuidText(id)) > 0)
        saveRestoreMarks(marks);
}

std::optional<Date> PendingDelete::mergedDeletedAt(std::optional<bool> trashedAtLastSync, std::optional<Date> local,
                                                   std::optional<Date> server, std::optional<Date> restoreMark,
                                                   std::optional<Date> serverModifiedAt)
{
    // With a date on both sides the earlier one wins: 200 s here and 150 s on the server give 150
    // s.
    if (local && server)
        return std::min(*local, *server);
    if (local) {
        // Only this device has it in the bin: binned here since the last sync, or restored elsewhere since.
        if (trashedAtLastSync)
            return *trashedAtLastSync ? std::nullopt : local;
        return serverModifiedAt && *serverModifiedAt > *local ? std::nullopt : local;
    }
    if (server) {
        // The mirror case: a record in the bin at the last sync has been restored here since. When
        // that state is unknown, a restore mark later than the server's date clears it, and
        // without a mark the server's date is taken over.
        if (trashedAtLastSync)
            return *trashedAtLastSync ? std::nullopt : server;
        return restoreMark && *restoreMark > *server ? std::nullopt : server;
    }
    return std::nullopt;
}

} // namespace pelko
