/*
 * Reads and writes one user's sync state as a JSON object, and keeps the counters that decide
 * whether a loaded state may still be written. Loading decodes the file in one go: if one member
 * fails to read, the whole result is dropped and the defaults stand. It then stamps the state with
 * the user's current generation. Saving compares that stamp first, then encodes the state and
 * replaces the file through a temporary one. The counters live in process memory behind one mutex,
 * so they start again at zero with each program start.
 */
#include "sync/sync_state_file.h"

#include "core/file_type.h"
#include "core/stored_json.h"
#include "library/library_container.h"
#include "core/json_value.h"
#include "sync/sync_wire.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QMutexLocker>
#include <QSaveFile>
#include <QLoggingCategory>
#include <QStringList>

#include <algorithm>
#include <vector>

#include <unistd.h>

using namespace Qt::StringLiterals;

namespace pelko {

namespace sync_state_file_detail {

// The lock guards the map. A user without an entry counts as generation 0.
struct WipeGenerations {
    QMutex lock;
    QHash<QString, qint64> generations;
};

WipeGenerations &wipeGenerations()
{
    // Built on the first call, which C++ makes thread-safe, and shared by every later caller.
    static WipeGenerations shared;
    return shared;
}

// Absent and null keep the default; another type fails the whole file.
bool readInteger(const QJsonObject &object, const QString &key, qint64 &out)
{
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull())
        return true;
    // A value that is not accepted leaves `out` untouched and returns false.
    const std::optional<qint64> integer = jsonInteger(value);
    if (integer)
        out = *integer;
    return integer.has_value();
}

// A map whose values all pass `read`; absent and null keep it empty.
template<typename Map, typename Read>
bool readMap(const QJsonObject &object, const QString &key, Map &out, Read read)
{
    // Members are inserted as they are read, so a failure part way leaves the earlier ones in
    // `out`. The caller has to discard the map then, as decode() does.
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull())
        return true;
    if (!value.isObject())
        return false;
    const QJsonObject members = value.toObject();
    out.reserve(members.size());
    for (auto it = members.begin(); it != members.end(); ++it) {
        // `read` returns an optional, and the test below asks only whether it holds a value: a
        // flag of false is present and is kept.
        auto member = read(it.value());
        if (!member)
            return false;
        out.insert(it.key(), std::move(*member));
    }
    return true;
}

std::optional<QString> text(const QJsonValue &value)
{
    return value.isString() ? std::optional(value.toString()) : std::nullopt;
}

std::optional<bool> flag(const QJsonValue &value)
{
    return value.isBool() ? std::optional(value.toBool()) : std::nullopt;
}

// Follows readMap() for absent and null. An id listed twice ends up in the set once.
bool readSet(const QJsonObject &object, const QString &key, QSet<QString> &out)
{
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull())
        return true;
    if (!value.isArray())
        return false;
    for (const QJsonValue &element : value.toArray()) {
        if (!element.isString())
            return false;
        out.insert(element.toString());
    }
    return true;
}

std::optional<SyncStateFile> decode(const QByteArray &bytes)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    SyncStateFile state;
    // The chain stops at the first member that fails. With {"since": 12, "hashes": {"a": 1}} the
    // cursor is read, then the number fails text(), and the 12 is dropped with the rest.
    const bool readable = readInteger(object, u"since"_s, state.since)
                          && readInteger(object, u"kindsVersion"_s, state.kindsVersion)
                          && readMap(object, u"hashes"_s, state.hashes, text)
                          && readMap(object, u"eventIDs"_s, state.eventIDs, text)
                          && readSet(object, u"deferred"_s, state.deferred)
                          && readMap(object, u"notesHashes"_s, state.notesHashes, text)
                          && readMap(object, u"trashed"_s, state.trashed, flag);
    if (!readable)
        return std::nullopt;
    return state;
}

template<typename Map>
JsonValue storedMap(const Map &map)
{
    // Sorted so that an unchanged state writes the same bytes.
    std::vector<std::pair<QString, std::decay_t<decltype(map.cbegin().value())>>> entries;
    entries.reserve(size_t(map.size()));
    for (auto entry = map.cbegin(); entry != map.cend(); ++entry)
        entries.emplace_back(entry.key(), entry.value());
    // QHash gives no fixed order of its entries.
    std::sort(entries.begin(), entries.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    JsonObject object;
    // The entries are copies, so moving their values out leaves the caller's map as it was.
    for (auto &[key, value] : entries)
        object.appendDistinct(key, JsonValue(std::move(value)));
    return JsonValue(std::move(object));
}

std::optional<QByteArray> encode(const SyncStateFile &state)
{
    // A set has no fixed order either, so the ids are sorted for the same reason as the map keys.
    QStringList deferred = state.deferred.values();
    deferred.sort();
    JsonArray deferredArray;
    for (const QString &id : std::as_const(deferred))
        deferredArray.push_back(JsonValue(id));
    // `wipes` belongs to this process only.
    return writeJson(JsonValue(JsonObject{
        {u"since"_s, JsonValue(state.since)},
        {u"kindsVersion"_s, JsonValue(state.kindsVersion)},
        {u"hashes"_s, storedMap(state.hashes)},
        {u"eventIDs"_s, storedMap(state.eventIDs)},
        {u"deferred"_s, JsonValue(std::move(deferredArray))},
        {u"notesHashes"_s, storedMap(state.notesHashes)},
        {u"trashed"_s, storedMap(state.trashed)},
    }));
}

} // namespace sync_state_file_detail

std::optional<QString> SyncStateFile::path(const QString &userID)
{
    const std::optional<QString> folder = LibraryContainer::accountFolder(userID);
    if (!folder)
        return std::nullopt;
    return *folder + u'/' + QLatin1String(kFileName);
}

SyncStateFile SyncStateFile::load(const QString &userID)
{
    SyncStateFile state;
    if (const std::optional<QString> file = path(userID)) {
        QFile input(*file);
        if (openRegularFile(input)) {
            if (std::optional<SyncStateFile> read = sync_state_file_detail::decode(input.readAll()))
                state = std::move(*read);
        }
    }
    // Set after the decoded state is moved in: that move replaces the whole struct, and a decoded
    // state carries 0 here.
    state.wipes = wipeGeneration(userID);
    return state;
}

bool SyncStateFile::save(const SyncStateFile &state, const QString &userID)
{
    // Read under the lock, but never held across the write: a wipe raising the generation must not wait on disk.
    if (wipeGeneration(userID) != state.wipes)
        return true;
    // Without a folder there is nothing to write, and true keeps SyncRun::saveState() from
    // treating this as a failed write.
    const std::optional<QString> file = path(userID);
    if (!file)
        return true;
    const std::optional<QByteArray> bytes = sync_state_file_detail::encode(state);
    if (!bytes)
        return false;
    // Unbuffered, so that a disk that fills up fails the write itself: a buffered write fails only in the flush at
    // commit, which does not stop the commit from putting the short file in place of the whole one.
    QSaveFile output(*file);
    if (!output.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        qCWarning(lcSync).noquote() << "the sync state could not be written:" << output.errorString();
        return false;
    }
    // The content is synced before the commit renames the file into place, so the new name cannot
    // reach the disk ahead of its bytes. A short write skips the sync and fails at once.
    if (output.write(*bytes) != bytes->size() || ::fsync(output.handle()) != 0) {
        qCWarning(lcSync).noquote() << "the sync state could not be written:" << output.errorString();
        output.cancelWriting();
        return false;
    }
    if (!output.commit()) { // the previous file stays whole
        qCWarning(lcSync).noquote() << "the sync state could not be written:" << output.errorString();
        return false;
    }
    return true;
}

qint64 SyncStateFile::wipeGeneration(const QString &userID)
{
    auto &shared = sync_state_file_detail::wipeGenerations();
    QMutexLocker locker(&shared.lock);
    // Looks up without adding an entry.
    return shared.generations.value(userID, 0);
}

void SyncStateFile::bumpWipeGeneration(const QString &userID)
{
    auto &shared = sync_state_file_detail::wipeGenerations();
    QMutexLocker locker(&shared.lock);
    // An unknown user is added at 0 and raised to 1, so a state loaded at 0 no longer matches and
    // save() skips it.
    ++shared.generations[userID];
}

void setOrRemoveEntry(ItemFingerprints &entries, const QString &key, const std::optional<QString> &value)
{
    // Without a value an older entry goes too, so no outdated fingerprint stays under the key.
    if (value)
        entries.insert(key, *value);
    else
        entries.remove(key);
}

} // namespace pelko
