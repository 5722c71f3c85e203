/*
 * Moves a deleted recording's folder and source file aside, and later either merges them back or
 * removes them, with one JSON record per recording telling which. hold() makes the moves and notes
 * what stayed, restore() undoes them, drop() marks the record and hands purge() to the thread
 * pool, and sweep() retries what earlier attempts left over. loadInfo() and saveInfo() carry the
 * whole record set, so a change is read, altered and written back under lock(). The helpers in
 * audio_hold_detail do the disk checks, cache the decoded records and keep the futures that
 * waitForBackgroundWork() waits for.
 */
#include "sync/audio_hold.h"

#include "core/app_paths.h"
#include "core/file_type.h"
#include "core/settings.h"
#include "core/stored_json.h"
#include "integrations/cloudaudio/audio_cloud_sync.h"
#include "library/file_store.h"
#include "sync/pending_delete.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QFuture>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QMutex>
#include <QMutexLocker>
#include <QSet>
#include <QtConcurrent/qtconcurrenttask.h>
#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

using namespace Qt::StringLiterals;

namespace pelko {

namespace audio_hold_detail {

// Purges and sweeps run behind everything the user waits for.
constexpr int kPurgePriority = -1;

// These words are what the stored records contain: changing one makes existing records unreadable.
QString stateText(AudioHold::State state)
{
    switch (state) {
    case AudioHold::State::held: return u"held"_s;
    case AudioHold::State::released: return u"released"_s;
    case AudioHold::State::dropped: return u"dropped"_s;
    }
    return {};
}

std::optional<AudioHold::State> stateFromText(const QString &text)
{
    // Searching through stateText() keeps the words in one place. A new state has to join this
    // list too, or its records no longer decode.
    for (const AudioHold::State state : {AudioHold::State::held, AudioHold::State::released, AudioHold::State::dropped})
        if (stateText(state) == text)
            return state;
    return std::nullopt;
}

// Something is at `path`, a dangling link included.
bool present(const QString &path)
{
    const QFileInfo info(path);
    // exists() follows a link and is false when the target is gone, so the link itself is asked
    // for separately.
    return info.exists() || info.isSymLink();
}

bool isRealFolder(const QString &path)
{
    const QFileInfo info(path);
    // isDir() is also true for a link to a folder, which must not be entered.
    return info.isDir() && !info.isSymLink();
}

// No part of `path` below the data folder is a symbolic link, so working on it stays inside that folder. Paths
// outside the data folder are never worked on.
bool linkFree(const QString &path)
{
    const QString root = appSupportFolder();
    // The added slash keeps out a sibling whose name merely begins like the data folder's, and the
    // data folder itself.
    if (!path.startsWith(root + u'/'))
        return false;
    // Climbs one parent at a time and stops at the data folder, which is not tested: for
    // PendingDeletion/<UUID> it looks at the UUID folder, then at PendingDeletion.
    for (QString part = path; part.size() > root.size(); part = QFileInfo(part).path()) {
        if (QFileInfo(part).isSymLink())
            return false;
    }
    return true;
}

// A link goes as a link; a folder with everything in it, never following a link.
void removeItem(const QString &path)
{
    // Only the parent has to be free of links, as the item may be a link that is to go. An item
    // directly in the data folder is refused, because linkFree() wants its parent to lie below
    // that folder.
    if (!linkFree(QFileInfo(path).path()))
        return;
    if (isRealFolder(path))
        QDir(path).removeRecursively();
    else if (present(path))
        QFile::remove(path);
}

bool sameBytes(const QString &a, const QString &b)
{
    QFile first(a);
    QFile second(b);
    // Differing sizes settle it without reading. A file that cannot be opened counts as different,
    // so mergeMove() keeps the held copy.
    if (!openRegularFile(first) || !openRegularFile(second) || first.size() != second.size())
        return false;
    constexpr qint64 kChunk = 1 << 16;
    while (!first.atEnd()) {
        const QByteArray left = first.read(kChunk);
        // An empty read before the end means the read failed. That counts as a difference too,
        // since equality leads to a deletion.
        if (left.isEmpty() || left != second.read(kChunk))
            return false;
    }
    return second.atEnd();
}

// The number a child's name gives it among the variants of `name`, or nothing.
std::optional<qint64> variantNumber(const QString &child, const QString &name)
{
    // The plain name is number 1, which is why uniqueURL() starts its suffixes at 2.
    if (child == name)
        return 1;
    if (!child.startsWith(name + u'-'))
        return std::nullopt;
    const QString rest = child.mid(name.size() + 1);
    // One sign may precede the digits: for "recording", the child "recording-12" gives 12 and
    // "recording--3" gives -3, while "recording-" and "recording-old" give nothing.
    const qsizetype digitsFrom = rest.startsWith(u'-') || rest.startsWith(u'+') ? 1 : 0;
    if (rest.size() == digitsFrom
        || !std::all_of(rest.cbegin() + digitsFrom, rest.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
        return std::nullopt;
    bool ok = false;
    const qint64 number = rest.toLongLong(&ok, 10);
    // Digits too large for 64 bits make the conversion fail, and the child is then no variant.
    return ok ? std::optional(number) : std::nullopt;
}

QStringList children(const QString &folder)
{
    // A missing folder, a link or a path through a link reads as empty, so callers loop over
    // nothing.
    if (!isRealFolder(folder) || !linkFree(folder))
        return {};
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                                  QDir::Unsorted);
}

// Only a canonical upper-case UUID text names a hold: the folder is found again from the id alone.
std::optional<QUuid> canonicalID(const QString &text)
{
    const std::optional<QUuid> id = parseUuid(text);
    // Writing the parsed id back and comparing rejects other spellings such as lower case, for
    // which holdFolder() would build a different path.
    return id && uuidText(*id) == text ? id : std::nullopt;
}

// The decoded records of the last stored value read. A sweep reads them afresh for every hold it visits; decoding
// a thousand records a thousand times would hold the lock for seconds, comparing the bytes takes microseconds.
struct InfoCache {
    // Guards only the two members below, which change together: `records` is the decoded form of
    // `data`.
    QMutex mutex;
    QByteArray data;
    QHash<QString, AudioHold::Info> records;
};

InfoCache &infoCache()
{
    static InfoCache cache;
    return cache;
}

// All or nothing: one entry that does not read makes the whole result empty. loadInfo() caches
// that result like any other, so a bad value is not decoded again on each call.
QHash<QString, AudioHold::Info> decodeRecords(const QByteArray &data)
{
    const QJsonDocument document = QJsonDocument::fromJson(data);
    if (!document.isObject())
        return {};
    const QJsonObject object = document.object();
    QHash<QString, AudioHold::Info> records;
    for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
        std::optional<AudioHold::Info> info =
            it->isObject() ? AudioHold::Info::fromJson(it->toObject()) : std::optional<AudioHold::Info>();
        if (!info)
            return {};
        records.insert(it.key(), std::move(*info));
    }
    return records;
}

// The purges and sweeps on the pool that may not have ended yet.
struct BackgroundWork {
    // Guards the list only and is not held while a future is waited for.
    QMutex mutex;
    QList<QFuture<void>> running;
};

BackgroundWork &backgroundWork()
{
    static BackgroundWork work;
    return work;
}

// The static initialiser registers the wait once, at the first start, before any work is spawned.
void startInBackground(std::function<void()> work)
{
    // The work reads and writes the hold records in the standard user defaults: a test that replaces them waits
    // for it there, so no test has to remember to.
    static const bool waitedForByReplacement =
        (Settings::setStandardReplacementWait(&AudioHold::waitForBackgroundWork), true);
    (void)waitedForByReplacement;
    QFuture<void> started = QtConcurrent::task(std::move(work)).withPriority(kPurgePriority).spawn();
    BackgroundWork &background = backgroundWork();
    QMutexLocker locker(&background.mutex);
    // Ended futures are cleared out at each start, so the list does not grow with the number of
    // purges over a long run.
    background.running.removeIf([](const QFuture<void> &future) { return future.isFinished(); });
    background.running.append(std::move(started));
}

// Queued on the application object, the call runs later in that object's thread with its own copy
// of the id. Without an application object nothing is sent.
void forgetInCloud(const QUuid &id)
{
    // The backup lives on the main thread; the sweep does not wait for it.
    if (QCoreApplication *app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, [id] { AudioCloudSync::shared().forget(id); }, Qt::QueuedConnection);
}

} // namespace audio_hold_detail

JsonObject AudioHold::Info::toJson() const
{
    JsonObject object;
    object.insert(u"state"_s, audio_hold_detail::stateText(state));
    if (at)
        object.insert(u"at"_s, storedDate(*at));
    if (local)
        object.insert(u"local"_s, local->toJson());
    // Written even when false, because fromJson() rejects a record without this member.
    object.insert(u"leftRecording"_s, leftRecording);
    object.insertIf(u"leftSource"_s, leftSource);
    return object;
}

// Strict on purpose of the set: a record is either read completely or refused, and a refusal
// empties the whole result of decodeRecords().
std::optional<AudioHold::Info> AudioHold::Info::fromJson(const QJsonObject &object)
{
    const auto state = audio_hold_detail::stateFromText(object.value(u"state"_s).toString());
    const QJsonValue leftRecording = object.value(u"leftRecording"_s);
    if (!state || !leftRecording.isBool())
        return std::nullopt;
    Info info;
    info.state = *state;
    info.leftRecording = leftRecording.toBool();
    // The optional members may be absent or null; present, they must read.
    const QJsonValue at = object.value(u"at"_s);
    if (!at.isUndefined() && !at.isNull()) {
        // Only a number is taken as a date; a text in "at" refuses the record instead of leaving
        // it undated.
        info.at = at.isDouble() ? readStoredDate(at) : std::nullopt;
        if (!info.at)
            return std::nullopt;
    }
    const QJsonValue local = object.value(u"local"_s);
    if (!local.isUndefined() && !local.isNull()) {
        info.local = local.isObject() ? RecordingPayload::LocalFields::fromJson(local.toObject()) : std::nullopt;
        if (!info.local)
            return std::nullopt;
    }
    const QJsonValue leftSource = object.value(u"leftSource"_s);
    if (leftSource.isString())
        info.leftSource = leftSource.toString();
    else if (!leftSource.isUndefined() && !leftSource.isNull())
        return std::nullopt;
    return info;
}

// Recursive because the methods nest: sweep() holds it while calling purge(), which takes it again
// and calls info(), which takes it a third time.
QRecursiveMutex &AudioHold::lock()
{
    static QRecursiveMutex mutex;
    return mutex;
}

QString AudioHold::pendingDeletionFolder()
{
    return appSupportFolder() + u"/PendingDeletion"_s;
}

QString AudioHold::holdFolder(const QUuid &id)
{
    return pendingDeletionFolder() + u'/' + uuidText(id);
}

QHash<QString, AudioHold::Info> AudioHold::loadInfo()
{
    const std::optional<QByteArray> data = Settings::standard().bytesValue(QLatin1String(kInfoKey));
    // No stored value means no records; the cache is left as it is.
    if (!data)
        return {};
    audio_hold_detail::InfoCache &cache = audio_hold_detail::infoCache();
    QMutexLocker locker(&cache.mutex);
    // Comparing the stored bytes, rather than clearing the cache on each save, also notices a
    // value written elsewhere or a replaced settings store.
    if (cache.data != *data) {
        cache.records = audio_hold_detail::decodeRecords(*data);
        cache.data = *data;
    }
    // The caller gets its own value and may change it without touching the cache.
    return cache.records;
}

void AudioHold::saveInfo(const QHash<QString, Info> &records)
{
    if (records.isEmpty()) {
        Settings::standard().remove(QLatin1String(kInfoKey));
        return;
    }
    JsonObject object;
    for (auto it = records.cbegin(); it != records.cend(); ++it)
        object.insert(it.key(), it->toJson());
    // If the records cannot be encoded, the value stored before stays in place.
    if (const std::optional<QByteArray> data = writeJson(JsonValue(std::move(object))))
        Settings::standard().setBytes(QLatin1String(kInfoKey), *data);
}

// Rewrites the whole set from a fresh read and takes no lock itself. The caller must hold lock(),
// or two changes at once could lose one of them.
void AudioHold::setInfo(const QUuid &id, const std::optional<Info> &info)
{
    QHash<QString, Info> records = loadInfo();
    if (info)
        records.insert(uuidText(id), *info);
    else
        records.remove(uuidText(id));
    saveInfo(records);
}

std::optional<AudioHold::Info> AudioHold::info(const QUuid &id)
{
    QMutexLocker locker(&lock());
    const QHash<QString, Info> records = loadInfo();
    const auto found = records.constFind(uuidText(id));
    return found == records.cend() ? std::nullopt : std::optional(*found);
}

QString AudioHold::uniqueURL(const QString &folder, const QString &name)
{
    QString path = folder + u'/' + name;
    // present() also counts a dangling link as taken. With "recording" and "recording-2" there,
    // the result is "recording-3"; the name is only reserved as long as the caller keeps the lock.
    for (int number = 2; audio_hold_detail::present(path); ++number)
        path = folder + u'/' + name + u'-' + QString::number(number);
    return path;
}

QStringList AudioHold::variants(const QString &folder, const QString &name)
{
    std::vector<std::pair<qint64, QString>> numbered;
    for (const QString &child : audio_hold_detail::children(folder)) {
        const QString path = folder + u'/' + child;
        // A link among the held items leads out of the hold: it is never merged.
        if (QFileInfo(path).isSymLink())
            continue;
        if (const std::optional<qint64> number = audio_hold_detail::variantNumber(child, name))
            numbered.emplace_back(*number, path);
    }
    // Sorted by number, since text order would put "recording-10" before "recording-2". Equal
    // numbers, as in "-2" and "-02", stay in the order of the listing.
    std::stable_sort(numbered.begin(), numbered.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    QStringList paths;
    for (const auto &[number, path] : numbered)
        paths.append(path);
    return paths;
}

bool AudioHold::containsRegularFile(const QString &folder)
{
    if (!audio_hold_detail::isRealFolder(folder) || !audio_hold_detail::linkFree(folder))
        return false;
    // Links are not followed and do not count: only a file of the folder's own is something to keep.
    QDirIterator files(folder, QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks,
                       QDirIterator::Subdirectories);
    // One hit is enough, so the walk ends at the first file. A tree of empty folders or links
    // counts as holding nothing and may be removed by the callers.
    return files.hasNext();
}

void AudioHold::mergeMove(const QString &source, const QString &destination)
{
    namespace detail = audio_hold_detail;
    if (!detail::linkFree(source) || !detail::linkFree(destination))
        return;
    // rename() does not create missing parent folders.
    QDir().mkpath(QFileInfo(destination).path());
    // With nothing at the destination the whole tree moves in one rename; if that fails, the
    // source is still held.
    if (!detail::present(destination)) {
        QDir().rename(source, destination);
        return;
    }
    // Say the source has a, b and c, and the destination an equal a and a different b: a is
    // deleted, b stays, c moves over, and the source folder remains because of b.
    for (const QString &child : detail::children(source)) {
        const QString from = source + u'/' + child;
        const QString target = destination + u'/' + child;
        if (detail::isRealFolder(from)) {
            // The recursion tests both paths for links again at the deeper level and removes the
            // subfolder once it has no file left.
            mergeMove(from, target);
        } else if (detail::present(target)) {
            // Never overwrite: a copy that differs stays held for the next attempt.
            if (QFileInfo(target).isFile() && !QFileInfo(target).isSymLink() && detail::sameBytes(from, target))
                QFile::remove(from);
        } else {
            QDir().rename(from, target);
        }
    }
    if (!containsRegularFile(source))
        detail::removeItem(source);
}

void AudioHold::hold(const QUuid &id, const QString &recordingFolder, const std::optional<QString> &sourceFile,
                     Info &info)
{
    namespace detail = audio_hold_detail;
    const QString folder = holdFolder(id);
    // A hold folder that leads out through a link takes nothing; what stays is noted and tried again later.
    if (detail::linkFree(folder)) {
        // The folder must exist before the renames below can move anything into it.
        QDir().mkpath(folder);
        if (detail::present(recordingFolder))
            QDir().rename(recordingFolder, uniqueURL(folder, u"recording"_s));
        if (sourceFile && detail::present(*sourceFile)) {
            // The file gets a folder of its own so that it keeps its name; restore() can then
            // merge that folder straight into the Sources folder.
            const QString sourceFolder = uniqueURL(folder, u"source"_s);
            QDir().mkpath(sourceFolder);
            QDir().rename(*sourceFile, sourceFolder + u'/' + QFileInfo(*sourceFile).fileName());
        }
    }
    // Read from the disk and not from the result of rename(), so it also holds when the moves were
    // skipped. A recording folder that never existed counts as not left behind.
    info.leftRecording = detail::present(recordingFolder);
    info.leftSource = sourceFile && detail::present(*sourceFile) ? std::optional(QFileInfo(*sourceFile).fileName())
                                                                 : std::nullopt;
    if (!containsRegularFile(folder))
        detail::removeItem(folder);
}

void AudioHold::restore(const QUuid &id)
{
    QMutexLocker locker(&lock());
    const QString folder = holdFolder(id);
    const QHash<QString, Info> records = loadInfo();
    Info info;
    // A folder without a record is still restored, starting from a default record; with neither
    // there is nothing to do.
    if (records.contains(uuidText(id)))
        info = records.value(uuidText(id));
    else if (!audio_hold_detail::present(folder))
        return;
    // Files that were never moved are already where they belong, so their marks are cleared and a
    // later purge() will not remove them.
    info.state = State::released;
    info.leftRecording = false;
    info.leftSource = std::nullopt;

    // The newest hold first: it becomes the recording folder, older ones only add what is missing.
    const QStringList recordings = variants(folder, u"recording"_s);
    // variants() ascends, so it is walked backwards: "recording-2" goes first, and a differing
    // file of the same name in "recording" stays held.
    for (auto it = recordings.crbegin(); it != recordings.crend(); ++it)
        mergeMove(*it, FileStore::recordingFolder(id));
    const QStringList sources = variants(folder, u"source"_s);
    if (!sources.isEmpty()) {
        const QString sourcesFolder = FileStore::sourcesFolder();
        for (auto it = sources.crbegin(); it != sources.crend(); ++it)
            mergeMove(*it, sourcesFolder);
    }

    if (containsRegularFile(folder)) {
        // Some files could not go back. The released record makes the next sweep() call restore()
        // again.
        setInfo(id, info);
        return;
    }
    audio_hold_detail::removeItem(folder);
    // Kept while it still has local fields to hand out.
    setInfo(id, info.local ? std::optional(info) : std::nullopt);
}

bool AudioHold::anyHeld()
{
    QMutexLocker locker(&lock());
    // The folder counts even when it is empty, and nothing here removes it, so the answer can stay
    // true after the last hold has gone.
    return !loadInfo().isEmpty() || audio_hold_detail::present(pendingDeletionFolder());
}

std::optional<RecordingPayload::LocalFields> AudioHold::takeLocalFields(const QUuid &id)
{
    QMutexLocker locker(&lock());
    const QHash<QString, Info> records = loadInfo();
    const auto found = records.constFind(uuidText(id));
    // A record still held or already dropped gives nothing out, even if it has the fields.
    if (found == records.cend() || found->state != State::released || !found->local)
        return std::nullopt;
    Info info = *found;
    // Takes the fields out of the record, so a second call finds none.
    const std::optional<RecordingPayload::LocalFields> taken = std::exchange(info.local, std::nullopt);
    // The record is now needed only for files that still wait to be restored; without them it
    // goes.
    setInfo(id, containsRegularFile(holdFolder(id)) ? std::optional(info) : std::nullopt);
    return taken;
}

void AudioHold::drop(const QUuid &id)
{
    {
        QMutexLocker locker(&lock());
        // An id without a record gets a fresh one, since purge() works only on a record marked
        // dropped.
        Info info = AudioHold::info(id).value_or(Info());
        info.state = State::dropped;
        setInfo(id, info);
    }
    // Started after the state is stored and the lock released. Should the program end before the
    // purge runs, the stored state lets a later sweep() do it.
    audio_hold_detail::startInBackground([id] { purge(id); });
}

void AudioHold::sweepInBackground(std::optional<Date> serverNow)
{
    audio_hold_detail::startInBackground([serverNow] { sweep(serverNow); });
}

// Must not be called with lock() held: purge() and sweep() need it to finish, and the wait might
// never end.
void AudioHold::waitForBackgroundWork()
{
    audio_hold_detail::BackgroundWork &background = audio_hold_detail::backgroundWork();
    for (;;) {
        QList<QFuture<void>> running;
        {
            QMutexLocker locker(&background.mutex);
            // The list is taken out under its mutex and waited for without it, so work can still
            // be added meanwhile; the loop goes round until it finds the list empty.
            running.swap(background.running);
        }
        if (running.isEmpty())
            return;
        for (QFuture<void> &future : running)
            future.waitForFinished();
    }
}

void AudioHold::purge(const QUuid &id)
{
    namespace detail = audio_hold_detail;
    QMutexLocker locker(&lock());
    std::optional<Info> info = AudioHold::info(id);
    // Checked again here because time passes between drop() and this run: a record restored
    // meanwhile is released, and its files must stay.
    if (!info || info->state != State::dropped)
        return;
    const QString folder = holdFolder(id);
    detail::removeItem(folder);
    // The recording's normal folder is touched only when the record says the deleted audio was
    // left there.
    if (info->leftRecording) {
        detail::removeItem(FileStore::recordingFolder(id));
        info->leftRecording = detail::present(FileStore::recordingFolder(id));
    }
    if (info->leftSource) {
        // The stored name is outside text: only its sanitised form, inside the Sources folder, is removed.
        const QString source = FileStore::storedFilePath(*info->leftSource);
        detail::removeItem(source);
        if (!detail::present(source))
            info->leftSource = std::nullopt;
    }
    // Whatever resisted removal keeps the record, still dropped, so that the next sweep() tries
    // again.
    const bool remains = info->leftSource || detail::present(folder) || info->leftRecording;
    setInfo(id, remains ? info : std::nullopt);
}

// A hold folder still on disk is afterwards met by sweep() as one without a record, and its age is
// told from its modification time.
void AudioHold::forget(const QUuid &id)
{
    QMutexLocker locker(&lock());
    setInfo(id, std::nullopt);
}

void AudioHold::sweep(std::optional<Date> serverNow)
{
    namespace detail = audio_hold_detail;
    QMutexLocker locker(&lock());
    const QSet<QString> pending = PendingDelete::allIDs();

    // Gathered from both sides, since a folder may lack a record and a record may lack a folder.
    // The set lists an id found in both once, and it stays fixed while the loop changes records
    // and folders.
    QSet<QUuid> ids;
    for (const QString &name : detail::children(pendingDeletionFolder())) {
        if (const std::optional<QUuid> id = detail::canonicalID(name))
            ids.insert(*id);
    }
    const QHash<QString, Info> stored = loadInfo();
    for (auto it = stored.cbegin(); it != stored.cend(); ++it) {
        if (const std::optional<QUuid> id = detail::canonicalID(it.key()))
            ids.insert(*id);
    }

    for (const QUuid &id : std::as_const(ids)) {
        // Read again for each id because the previous rounds may have rewritten the records.
        const QHash<QString, Info> records = loadInfo();
        const auto found = records.constFind(uuidText(id));
        const bool hasRecord = found != records.cend();
        Info info = hasRecord ? *found : Info();
        const QString folder = holdFolder(id);
        // Each `continue` goes on to the next id; only a held one reaches the code below the
        // switch.
        switch (info.state) {
        case State::dropped:
            purge(id);
            continue;
        case State::released:
            // Without files the record is merely waiting for takeLocalFields() and is left alone.
            if (containsRegularFile(folder))
                restore(id);
            continue;
        case State::held:
            break;
        }
        if (info.leftRecording || info.leftSource) {
            const std::optional<QString> source =
                info.leftSource ? std::optional(FileStore::storedFilePath(*info.leftSource)) : std::nullopt;
            // Tries the failed moves once more; `info` comes back with what is still left behind
            // and is stored at once.
            hold(id, FileStore::recordingFolder(id), source, info);
            setInfo(id, info);
        }
        // Without the server's time no age can be told, and a pending delete keeps its audio until the server
        // answers.
        if (!serverNow || pending.contains(uuidText(id)))
            continue;
        std::optional<Date> heldSince = info.at;
        // Only a folder without a record is dated by its modification time. An undated record is
        // stamped below instead.
        if (!heldSince && !hasRecord) {
            const QDateTime modified = QFileInfo(folder).lastModified();
            if (modified.isValid())
                heldSince = Date::fromDateTime(modified);
        }
        if (!heldSince) {
            // The lifetime counts from this sweep, so an undated hold cannot expire in the same
            // round.
            info.at = serverNow;
            setInfo(id, info);
            continue;
        }
        // A difference of exactly 2592000 is still kept, and so is a hold dated later than the
        // server's time, whose difference is negative.
        if (serverNow->timeIntervalSince(*heldSince) > kHoldLifetime) {
            info.state = State::dropped;
            // Stored before the call, because purge() reads the record again and returns unless it
            // is dropped.
            setInfo(id, info);
            purge(id);
            detail::forgetInCloud(id);
        }
    }
}

} // namespace pelko
