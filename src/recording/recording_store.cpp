/*
 * Maps a recording's state to the files of its folder and back. Writers get the path from
 * directory(), which makes the folder on demand, encode the whole object and replace the file in
 * one step; readers use folderPath(), open the file and decode it leniently. Part names are chosen
 * from both the folder and the session's list, and repairCAFHeader edits an audio part in place.
 * No state is held between calls, so the files themselves are the only link between them.
 */
#include "recording/recording_store.h"

#include "core/app_paths.h"
#include "core/file_type.h"
#include "library/file_store.h"
#include "model/stored_object_reader.h"
#include "recording/recording_line_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMap>
#include <QtEndian>

using namespace Qt::Literals::StringLiterals;

namespace pelko {

namespace recording_store_detail {

const QString kStatus = u"status"_s;
const QString kParts = u"parts"_s;
const QString kUpdatedAt = u"updatedAt"_s;
const QString kSummarySource = u"summarySource"_s;
const QString kEnding = u"ending"_s;
const QString kSkipReason = u"skipReason"_s;
const QString kSessionFile = u"session.json"_s;
const QString kUntranscribedFile = u"untranscribed.json"_s;
const QString kCheckedParts = u"checkedParts"_s;
const QString kRanges = u"ranges"_s;
const QString kPart = u"part"_s;
const QString kStart = u"start"_s;
const QString kEnd = u"end"_s;
const QString kPartPrefix = u"part-"_s;

QString partFileName(quint64 number)
{
    return kPartPrefix + QString::number(number) + u".caf"_s;
}

// The number right after "part-": the run of ASCII digits, when it fits in 64 bits.
std::optional<quint64> partNumber(const QString &name)
{
    if (!name.startsWith(kPartPrefix))
        return std::nullopt;
    qsizetype end = kPartPrefix.size();
    while (end < name.size() && name.at(end) >= u'0' && name.at(end) <= u'9')
        ++end;
    bool ok = false;
    // Parsed as signed, so adding one to the result in nextPartFileName cannot wrap. "part-12.caf"
    // gives 12; "part-.caf" leaves an empty run, which does not parse.
    const qint64 number = QStringView(name).sliced(kPartPrefix.size(), end - kPartPrefix.size()).toLongLong(&ok);
    if (!ok || number < 0)
        return std::nullopt;
    return quint64(number);
}

// Also true for a symbolic link whose target is gone, which exists() alone reports as absent
// although the name is taken.
bool itemExists(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

} // namespace recording_store_detail

JsonObject RecordingStore::Session::toJson() const
{
    JsonObject object{
        {recording_store_detail::kStatus, status},
        {recording_store_detail::kParts, storedArray(parts)},
        {recording_store_detail::kUpdatedAt, storedDate(updatedAt)},
    };
    object.insertIf(recording_store_detail::kSummarySource, summarySource);
    if (ending) {
        // Inserted even when empty: the key's presence says that the user ended the recording, and
        // a missing reason inside it that the summary is not skipped.
        JsonObject end;
        end.insertIf(recording_store_detail::kSkipReason, ending->skipReason);
        object.insert(recording_store_detail::kEnding, end);
    }
    return object;
}

std::optional<RecordingStore::Session> RecordingStore::Session::fromJson(const QJsonValue &value)
{
    StoredObjectReader reader(value);
    Session session;
    session.status = reader.string(recording_store_detail::kStatus);
    session.parts = reader.list<RecordingPart>(recording_store_detail::kParts);
    session.updatedAt = reader.date(recording_store_detail::kUpdatedAt);
    session.summarySource = reader.optionalString(recording_store_detail::kSummarySource);
    if (const QJsonValue ending = value[recording_store_detail::kEnding]; ending.isObject()) {
        // A reader of its own keeps a malformed ending from failing the whole session: the ending
        // is dropped and the parts still load.
        StoredObjectReader endReader(ending);
        session.ending = Session::Ending{endReader.optionalString(recording_store_detail::kSkipReason)};
        if (!endReader.ok())
            session.ending.reset();
    }
    if (!reader.ok())
        return std::nullopt;
    return session;
}

QString RecordingStore::folderPath(const QUuid &id)
{
    return FileStore::recordingFolder(id);
}

QString RecordingStore::directory(const QUuid &id)
{
    const QString path = folderPath(id);
    if (!recording_store_detail::itemExists(path)) {
        // Made level by level so that each new folder is the user's alone from the start.
        const QString recordings = QFileInfo(path).path();
        // mkdir makes one level and no parents, so the outer folder has to come first. Folders
        // that already exist keep their permissions.
        if (!QFileInfo::exists(recordings))
            QDir().mkdir(recordings, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QDir().mkdir(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    return path;
}

QString RecordingStore::nextPartFileName(const QUuid &id, const QList<RecordingPart> &parts)
{
    const QString folder = directory(id);
    QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    for (const RecordingPart &part : parts)
        names.append(part.fileName);

    // Two listed parts and a "part-5.caf" in the folder give a base of 5 and the name
    // "part-6.caf". Listed names count as well, so a part whose file is gone still keeps its
    // number taken.
    quint64 base = quint64(parts.size());
    for (const QString &name : std::as_const(names)) {
        if (const std::optional<quint64> number = recording_store_detail::partNumber(name))
            base = std::max(base, *number);
    }
    quint64 n = base + 1;
    while (recording_store_detail::itemExists(folder + u'/' + recording_store_detail::partFileName(n)))
        ++n;
    return recording_store_detail::partFileName(n);
}

void RecordingStore::writeSession(const QUuid &id, const Session &session)
{
    const std::optional<QByteArray> encoded = encodeRecordingJson(session.toJson());
    if (!encoded)
        return;
    replaceFileAtomically(directory(id) + u'/' + recording_store_detail::kSessionFile, *encoded);
}

std::optional<RecordingStore::Session> RecordingStore::readSession(const QUuid &id)
{
    QFile file(folderPath(id) + u'/' + recording_store_detail::kSessionFile);
    if (!openRegularFile(file))
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return Session::fromJson(document.object());
}

RecordingStore::Untranscribed RecordingStore::readUntranscribed(const QUuid &id)
{
    namespace detail = recording_store_detail;
    QFile file(folderPath(id) + u'/' + detail::kUntranscribedFile);
    if (!openRegularFile(file))
        return {};
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
    if (!document.isObject())
        return {};
    StoredObjectReader reader(document.object());
    Untranscribed read;
    for (const QJsonValue &name : reader.array(detail::kCheckedParts)) {
        if (name.isString())
            read.checkedParts.append(name.toString());
    }
    for (const QJsonValue &item : reader.array(detail::kRanges)) {
        StoredObjectReader range(item);
        PartRange made{range.string(detail::kPart), range.number(detail::kStart), range.number(detail::kEnd)};
        // Each range has its own reader, so one that does not decode is left out and the others
        // stay.
        if (range.ok())
            read.ranges.append(made);
    }
    return read;
}

void RecordingStore::writeUntranscribed(const QUuid &id, const Untranscribed &untranscribed)
{
    namespace detail = recording_store_detail;
    JsonArray checked;
    for (const QString &name : untranscribed.checkedParts)
        checked.push_back(name);
    JsonArray ranges;
    for (const PartRange &range : untranscribed.ranges)
        ranges.push_back(JsonObject{{detail::kPart, range.part}, {detail::kStart, range.start}, {detail::kEnd, range.end}});
    const std::optional<QByteArray> encoded =
        encodeRecordingJson(JsonObject{{detail::kCheckedParts, checked}, {detail::kRanges, ranges}});
    if (encoded)
        replaceFileAtomically(directory(id) + u'/' + detail::kUntranscribedFile, *encoded);
}

bool RecordingStore::folderExists(const QUuid &id)
{
    return recording_store_detail::itemExists(folderPath(id));
}

std::optional<double> RecordingStore::latestModificationTime(const QUuid &id)
{
    // Looks at the direct children only, not at the folder's own time; an empty or absent folder
    // gives no value.
    const QFileInfoList items = QDir(folderPath(id)).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot
                                                                   | QDir::Hidden | QDir::System);
    std::optional<double> latest;
    for (const QFileInfo &item : items) {
        const QDateTime modified = item.fileTime(QFileDevice::FileModificationTime);
        if (!modified.isValid())
            continue;
        const double seconds = double(modified.toMSecsSinceEpoch()) / 1000.0;
        latest = latest ? std::max(*latest, seconds) : seconds;
    }
    return latest;
}

QList<TranscriptSegment> RecordingStore::transcriptForRecovery(const QUuid &id)
{
    // insert replaces the value under an existing key, so a later line wins, and values() follows
    // key order: ids 2, 1, 2 give the second line, then the third.
    QMap<qint64, TranscriptSegment> byId;
    for (TranscriptSegment &line : readTranscriptLines(kTranscriptLinesFile, id))
        byId.insert(line.id, std::move(line));
    return byId.values();
}

bool RecordingStore::repairCAFHeader(const QString &path)
{
    QFile file(path);
    // ExistingOnly keeps a missing path from being created as an empty file.
    if (!file.open(QIODevice::ReadWrite | QIODevice::ExistingOnly))
        return false;
    const qint64 length = file.size();
    if (length <= 8)
        return false;
    const QByteArray header = file.read(8);
    if (header.size() != 8 || !header.startsWith("caff"))
        return false;
    // Twenty bytes are the 8-byte file header plus one 12-byte chunk header, the least the walk
    // below can use.
    if (length < 20)
        return false;

    // Walks the chunks from just after the file header. A chunk header is a 4-byte type and an
    // 8-byte big-endian size that does not count the header itself.
    qint64 offset = 8;
    while (true) {
        if (!file.seek(offset))
            return false;
        const QByteArray chunk = file.read(12);
        if (chunk.size() < 12)
            return false;
        const QByteArray type = chunk.first(4);
        const qint64 size = qFromBigEndian<qint64>(chunk.constData() + 4);
        if (type == "data") {
            // Everything up to the end of the file counts as data, so the data chunk has to be the
            // last one. With 5000 bytes and the chunk starting at 4084, actual is 5000 - 4096 =
            // 904.
            const qint64 actual = length - (offset + 12);
            // In CAF a data size of -1 means that the length is not known yet. It may stay while
            // no more than the chunk's 4-byte edit count is present; otherwise the real length
            // replaces it.
            if (size != actual && !(size == -1 && actual <= 4)) {
                const qint64 bigEndian = qToBigEndian(actual);
                if (file.seek(offset + 4))
                    file.write(reinterpret_cast<const char *>(&bigEndian), sizeof bigEndian);
            }
            file.close();
            return true;
        }
        // Checked before the addition: a negative size could send the walk backwards and a huge
        // one overflow the offset. Each accepted chunk advances by at least 12 bytes, so the loop
        // ends.
        if (size < 0 || size > length)
            return false;
        offset += 12 + size;
        if (length < offset + 12)
            return false;
    }
}

void RecordingStore::removeFolder(const QUuid &id)
{
    // Symbolic links inside are removed themselves; their targets stay.
    QDir(folderPath(id)).removeRecursively();
}

} // namespace pelko
