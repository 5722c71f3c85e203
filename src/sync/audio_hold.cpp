#include "sync/audio_hold.h"

#include "core/app_paths.h"
#include "core/settings.h"
#include "core/stored_json.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QJsonObject>
#include <QMutexLocker>

using namespace Qt::StringLiterals;

namespace pelko {

namespace audio_hold_detail {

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
    for (const AudioHold::State state : {AudioHold::State::held, AudioHold::State::released, AudioHold::State::dropped})
        if (stateText(state) == text)
            return state;
    return std::nullopt;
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
    object.insert(u"leftRecording"_s, leftRecording);
    object.insertIf(u"leftSource"_s, leftSource);
    return object;
}

std::optional<AudioHold::Info> AudioHold::Info::fromJson(const QJsonObject &object)
{
    const auto state = audio_hold_detail::stateFromText(object.value(u"state"_s).toString());
    const QJsonValue leftRecording = object.value(u"leftRecording"_s);
    if (!state || !leftRecording.isBool())
        return std::nullopt;
    Info info;
    info.state = *state;
    info.leftRecording = leftRecording.toBool();
    if (object.contains(u"at"_s)) {
        info.at = readStoredDate(object.value(u"at"_s));
        if (!info.at)
            return std::nullopt;
    }
    if (object.contains(u"local"_s)) {
        info.local = RecordingPayload::LocalFields::fromJson(object.value(u"local"_s).toObject());
        if (!info.local)
            return std::nullopt;
    }
    const QJsonValue leftSource = object.value(u"leftSource"_s);
    if (leftSource.isString())
        info.leftSource = leftSource.toString();
    else if (!leftSource.isUndefined())
        return std::nullopt;
    return info;
}

QRecursiveMutex &AudioHold::lock()
{
    static QRecursiveMutex mutex;
    return mutex;
}

QString AudioHold::holdFolder(const QUuid &id)
{
    return appSupportFolder() + u"/PendingDeletion/"_s + uuidText(id);
}

QHash<QString, AudioHold::Info> AudioHold::loadInfo()
{
    const auto stored = Settings::standard().dictValue(QLatin1String(kInfoKey));
    if (!stored)
        return {};
    QHash<QString, Info> records;
    for (auto it = stored->cbegin(); it != stored->cend(); ++it) {
        std::optional<Info> info = Info::fromJson(QJsonObject::fromVariantMap(it->toMap()));
        if (!info || it->typeId() != QMetaType::QVariantMap)
            return {};
        records.insert(it.key(), std::move(*info));
    }
    return records;
}

std::optional<AudioHold::Info> AudioHold::info(const QUuid &id)
{
    const QHash<QString, Info> records = loadInfo();
    const auto found = records.constFind(uuidText(id));
    return found == records.cend() ? std::nullopt : std::optional(*found);
}

void AudioHold::setInfo(const QUuid &id, const Info &info)
{
    QHash<QString, Info> records = loadInfo();
    records.insert(uuidText(id), info);
    saveInfo(records);
}

void AudioHold::saveInfo(const QHash<QString, Info> &records)
{
    if (records.isEmpty()) {
        Settings::standard().remove(QLatin1String(kInfoKey));
        return;
    }
    QVariantMap stored;
    for (auto it = records.cbegin(); it != records.cend(); ++it)
        stored.insert(it.key(), JsonValue(it->toJson()).toQJson().toObject().toVariantMap());
    Settings::standard().setDict(QLatin1String(kInfoKey), stored);
}

QString AudioHold::uniquePath(const QString &folder, const QString &name)
{
    QString path = folder + u'/' + name;
    for (int number = 2; QFileInfo::exists(path) || QFileInfo(path).isSymLink(); ++number)
        path = folder + u'/' + name + u'-' + QString::number(number);
    return path;
}

bool AudioHold::containsRegularFile(const QString &folder)
{
    QDirIterator files(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    return files.hasNext();
}

void AudioHold::hold(const QUuid &id, const QString &recordingFolder, const std::optional<QString> &sourceFile,
                     Info &info)
{
    const QString folder = holdFolder(id);
    QDir().mkpath(folder);
    if (QFileInfo::exists(recordingFolder))
        QDir().rename(recordingFolder, uniquePath(folder, u"recording"_s));
    if (sourceFile && QFileInfo::exists(*sourceFile)) {
        const QString sourceFolder = uniquePath(folder, u"source"_s);
        QDir().mkpath(sourceFolder);
        QDir().rename(*sourceFile, sourceFolder + u'/' + QFileInfo(*sourceFile).fileName());
    }
    info.leftRecording = QFileInfo::exists(recordingFolder);
    info.leftSource = sourceFile && QFileInfo::exists(*sourceFile) ? std::optional(QFileInfo(*sourceFile).fileName())
                                                                   : std::nullopt;
    if (!containsRegularFile(folder))
        QDir(folder).removeRecursively();
}

void AudioHold::sweep(std::optional<Date>, std::optional<QUuid>)
{
    QMutexLocker locker(&lock());
    // Releasing expired holds and purging dropped ones come with the bin store; until then held audio stays held,
    // which loses nothing.
}

} // namespace pelko
