/*
 * Sets up the backup object and supplies what its upload, forget and restore code share: record
 * names, parts lists as JSON, the account query, single-record calls and the local cache. Cloud
 * work begins with currentAccount(), which answers from memory, waits out a pause after a failure,
 * or asks the database. Errors come back through step(), which turns them into a decision and sets
 * the retry dates that later calls consult. Because coroutines interleave at each co_await,
 * callers compare m_account with the account they started with before relying on it.
 */
#include "integrations/cloudaudio/audio_cloud_sync.h"

#include "core/app_paths.h"
#include "core/clock.h"
#include "core/detached_task.h"
#include "core/file_type.h"
#include "core/settings.h"
#include "core/stored_json.h"
#include "integrations/cloudaudio/ffmpeg_audio_compressor.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaObject>
#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace pelko {

QString AudioCloudSync::UploadItem::name() const
{
    return partRecordName(id, part.fileName);
}

// The ledger and settings() resolve to the same store: the given one, else the standard one. The
// store is held by pointer and reference, so it must outlive this object.
AudioCloudSync::AudioCloudSync(Dependencies dependencies, QObject *parent)
    : QObject(parent),
      m_capable(dependencies.capability && dependencies.capability->capable()),
      m_settings(dependencies.settings),
      m_ledger(dependencies.settings ? *dependencies.settings : Settings::standard()),
      m_compressor(std::move(dependencies.compressor)),
      m_recordingActive(std::move(dependencies.recordingActive))
{
    // Without the capability m_db stays null, so code that reaches the database has to check
    // m_capable first, as currentAccount() does.
    if (!m_capable)
        return;
    if (dependencies.makeDatabase)
        m_db = dependencies.makeDatabase();
    if (!m_db)
        m_db = std::make_unique<UnavailableCloudAudioDatabase>();
    // Both pauses belonged to the old account, so they are lifted and the next call queries at
    // once. An upload cycle under way sees that m_account no longer equals its own account and
    // ends.
    connect(m_db.get(), &CloudAudioDatabase::accountChanged, this, [this] {
        m_account.reset();
        m_accountRetryAt = Date::distantPast();
        m_quotaRetryAt = Date::distantPast();
    });
}

AudioCloudSync::~AudioCloudSync() = default;

AudioCloudSync &AudioCloudSync::shared()
{
    static AudioCloudSync sync(Dependencies{std::make_shared<SystemCloudAudioCapability>(),
                                            [] { return std::make_unique<UnavailableCloudAudioDatabase>(); },
                                            std::make_shared<FfmpegAudioCompressor>(), nullptr, {}});
    return sync;
}

void AudioCloudSync::setRecordingActiveCheck(std::function<bool()> check)
{
    m_recordingActive = std::move(check);
}

Settings &AudioCloudSync::settings() const
{
    return m_settings ? *m_settings : Settings::standard();
}

Date AudioCloudSync::now() const
{
    return Clock::shared().now();
}

bool AudioCloudSync::enabled() const
{
    return settings().boolValue(AudioCloudLedger::kEnabledKey).value_or(false);
}

// The queued call is dropped if this object is destroyed before it runs. The closure is gone once
// the call returns, while the coroutine may still be suspended, so the coroutine must take its
// arguments by value, as runUploads() does.
void AudioCloudSync::startTask(std::function<QCoro::Task<>()> make)
{
    QMetaObject::invokeMethod(this, [make = std::move(make)] { runDetached(make()); }, Qt::QueuedConnection);
}

// --- Records and parts lists ---

QString AudioCloudSync::manifestRecordName(const QUuid &id)
{
    return u"m-"_s + uuidText(id);
}

// An empty file name yields "p-<UUID>-", which recordNamesToDelete() uses as a prefix.
QString AudioCloudSync::partRecordName(const QUuid &id, const QString &fileName)
{
    return u"p-"_s + uuidText(id) + u'-' + fileName;
}

// The length is counted in UTF-16 units. Callers also pass a single part and read an empty result
// as "not usable", before joining its name to a folder.
QList<AudioCloudSync::CloudPart> AudioCloudSync::validParts(const QList<CloudPart> &parts)
{
    QList<CloudPart> valid;
    for (const CloudPart &part : parts) {
        const QString &name = part.fileName;
        const bool nameOk = !name.isEmpty() && !name.startsWith(u'.') && name.size() <= 199
            && !name.contains(u'/') && !name.contains(u'\\') && !name.contains(QChar(0));
        const bool timesOk = std::isfinite(part.startOffset) && std::isfinite(part.duration) && part.startOffset >= 0
            && part.duration >= 0;
        if (nameOk && timesOk)
            valid.append(part);
    }
    return valid;
}

// An entry with a bad name or time is dropped alone, but one that decodeParts() cannot read
// empties the whole list.
QList<AudioCloudSync::CloudPart> AudioCloudSync::manifestParts(const CloudAudioRecord &record)
{
    const QVariant parts = record.fields.value(u"parts"_s);
    if (parts.typeId() != QMetaType::QString)
        return {};
    return validParts(decodeParts(parts.toString().toUtf8()).value_or(QList<CloudPart>()));
}

// Removing the old entry first makes a repeated upload replace its part instead of listing it
// twice. Merging b at 30 into a at 0, b at 60 gives a at 0, b at 30; with equal offsets the new
// part comes last.
QList<AudioCloudSync::CloudPart> AudioCloudSync::mergeParts(QList<CloudPart> parts, const CloudPart &part)
{
    parts.removeIf([&part](const CloudPart &each) { return each.fileName == part.fileName; });
    parts.append(part);
    std::stable_sort(parts.begin(), parts.end(),
                     [](const CloudPart &a, const CloudPart &b) { return a.startOffset < b.startOffset; });
    return parts;
}

QByteArray AudioCloudSync::encodeParts(const QList<CloudPart> &parts)
{
    QJsonArray array;
    for (const CloudPart &part : parts)
        array.append(QJsonObject{{u"fileName"_s, part.fileName},
                                 {u"startOffset"_s, part.startOffset},
                                 {u"duration"_s, part.duration}});
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

// An empty array gives an empty list, which differs from nothing. A single malformed entry rejects
// the whole text.
std::optional<QList<AudioCloudSync::CloudPart>> AudioCloudSync::decodeParts(const QByteArray &text)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return std::nullopt;
    QList<CloudPart> parts;
    for (const QJsonValue &value : document.array()) {
        const QJsonObject object = value.toObject();
        const QJsonValue name = object.value(u"fileName"_s);
        const QJsonValue start = object.value(u"startOffset"_s);
        const QJsonValue duration = object.value(u"duration"_s);
        // toObject() turns a non-object into an empty object, so the reads above are harmless and
        // the type is tested here.
        if (!value.isObject() || !name.isString() || !start.isDouble() || !duration.isDouble())
            return std::nullopt;
        parts.append({name.toString(), start.toDouble(), duration.toDouble()});
    }
    return parts;
}

QSet<QString> AudioCloudSync::recordNamesToDelete(const QUuid &id, const QList<CloudPart> &parts,
                                                  const QSet<QString> &known)
{
    QSet<QString> names{manifestRecordName(id)};
    for (const CloudPart &part : parts)
        names.insert(partRecordName(id, part.fileName));
    // The known names cover part records that the manifest does not list, such as one saved before
    // its manifest was updated. The prefix holds the full UUID and a closing hyphen, so other
    // recordings' records do not match.
    const QString prefix = partRecordName(id, QString());
    for (const QString &name : known)
        if (name.startsWith(prefix))
            names.insert(name);
    return names;
}

// --- Account, calls and failures ---

QString AudioCloudSync::deviceTag() const
{
    // The tag is part of the cloud names by which uploads are remembered. Losing the stored value
    // would give this machine's parts new names and upload them again.
    const QString stored = settings().stringValue(AudioCloudLedger::kDeviceKey).value_or(QString());
    if (!stored.isEmpty())
        return stored;
    // The first eight characters of a UUID are hexadecimal digits before its first hyphen, giving
    // a tag such as "3F2A9C01".
    const QString tag = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().left(8);
    settings().setString(AudioCloudLedger::kDeviceKey, tag);
    return tag;
}

QCoro::Task<std::optional<QString>> AudioCloudSync::currentAccount()
{
    if (!m_capable)
        co_return std::nullopt;
    // Returned through a copy: GCC 12 moves from a member named in co_return.
    if (const std::optional<QString> cached = m_account)
        co_return cached;
    // Checked after the cached account, so a pause holds back new queries but not an account
    // already known.
    if (now() < m_accountRetryAt)
        co_return std::nullopt;
    const CloudAudioDatabase::Result<CloudAudioDatabase::AccountStatus> status = co_await m_db->accountStatus();
    if (!status || *status != CloudAudioDatabase::AccountStatus::available) {
        m_accountRetryAt = now().addingTimeInterval(kAccountRetrySeconds);
        co_return std::nullopt;
    }
    const CloudAudioDatabase::Result<QString> name = co_await m_db->currentUserRecordName();
    if (!name) {
        m_accountRetryAt = now().addingTimeInterval(kAccountRetrySeconds);
        co_return std::nullopt;
    }
    // The restored audio of another user must not be played to this one.
    const std::optional<QString> previous = settings().stringValue(AudioCloudLedger::kAccountKey);
    // The cache goes before the new name is stored: if the process ends in between, the old name
    // is still there and the next query compares again. With no earlier name the cache is kept.
    if (previous && *previous != *name)
        removeCacheFolder(cacheRoot());
    settings().setString(AudioCloudLedger::kAccountKey, *name);
    m_account = *name;
    co_return *name;
}

// Unlike AudioCloudRules::step(), this changes state: each account or quota failure moves its
// retry date on from now. Code that only wants to classify an error uses the rules directly.
AudioCloudSync::Step AudioCloudSync::step(const CloudAudioError &error)
{
    const Step step = AudioCloudRules::step(error);
    if (step == Step::account) {
        m_account.reset();
        m_accountRetryAt = now().addingTimeInterval(kAccountRetrySeconds);
    } else if (step == Step::quota) {
        m_quotaRetryAt = now().addingTimeInterval(kQuotaRetrySeconds);
    }
    return step;
}

// Missing is not included, so callers that can pass over an absent record test for it themselves.
bool AudioCloudSync::goesOn(Step step)
{
    return step == Step::skip || step == Step::conflict;
}

QCoro::Task<std::optional<CloudAudioError>> AudioCloudSync::save(CloudAudioRecord record,
                                                                  CloudAudioDatabase::SavePolicy policy)
{
    // The name is copied first because the record is moved into the list on the next line.
    const QString name = record.recordName;
    QList<CloudAudioRecord> saving{std::move(record)};
    const CloudAudioDatabase::Result<CloudAudioDatabase::Modified> result =
        co_await m_db->modify(std::move(saving), QStringList(), policy);
    if (!result)
        co_return result.error();
    // A successful call does not yet mean the record was saved, so its own outcome is looked up by
    // name. If it has none, internalError makes the step stop, which ends an upload cycle without
    // marking the part as bad.
    const auto found = result->saved.constFind(name);
    if (found == result->saved.cend())
        co_return CloudAudioError::cloud(CloudAudioError::internalError);
    co_return *found;
}

QCoro::Task<CloudAudioDatabase::Result<CloudAudioRecord>> AudioCloudSync::record(QString recordName)
{
    const CloudAudioDatabase::Result<std::optional<CloudAudioRecord>> fetched = co_await m_db->fetch(recordName);
    if (!fetched)
        co_return std::unexpected(fetched.error());
    // A successful fetch without a record counts as internalError, hence stop, and not as missing.
    // So appendToManifest() does not take it as leave to begin a new manifest.
    if (!*fetched)
        co_return std::unexpected(CloudAudioError::cloud(CloudAudioError::internalError));
    co_return **fetched;
}

// --- The restore cache ---

QString AudioCloudSync::cacheRoot()
{
    return appSupportFolder() + u"/CloudAudio"_s;
}

QString AudioCloudSync::cacheFolder(const QUuid &id) const
{
    return cacheRoot() + u'/' + uuidText(id);
}

void AudioCloudSync::removeCacheFolder(const QString &folder)
{
    // A link put in the folder's place goes as a link, never what it points to.
    if (QFileInfo(folder).isSymLink())
        QFile::remove(folder);
    else
        QDir(folder).removeRecursively();
}

QList<AudioCloudFile> AudioCloudSync::cachedParts(const QUuid &id) const
{
    const QString folder = cacheFolder(id);
    QFile manifest(folder + u"/manifest.json"_s);
    if (!openRegularFile(manifest))
        return {};
    QList<AudioCloudFile> files;
    // The names are checked again because they are read from disk and joined to a path. download()
    // writes this list before it fetches the parts, so entries may have no file yet and are left
    // out.
    for (const CloudPart &part : validParts(decodeParts(manifest.readAll()).value_or(QList<CloudPart>()))) {
        const QString path = folder + u'/' + part.fileName + u".m4a"_s;
        if (QFileInfo(path).isFile())
            files.append({path, part});
    }
    return files;
}

} // namespace pelko
