#include "account/wipe/local_wipe_files.h"

#include "core/file_type.h"
#include "review/practice_vault.h"
#include "review/review_file.h"
#include "sync/audio_hold.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QMutexLocker>
#include <QRecursiveMutex>
#include <QStringList>
#include <array>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_set>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace pelko {

namespace local_wipe_files_detail {

constexpr qsizetype kIdTextLength = 36;
constexpr qsizetype kOwnerMarkerLimit = 4096;

// The path with every symbolic link resolved; nothing when it cannot be resolved.
std::optional<QString> resolved(const QString &path)
{
    char buffer[PATH_MAX];
    if (!::realpath(QFile::encodeName(path).constData(), buffer))
        return std::nullopt;
    return QDir::cleanPath(QFile::decodeName(buffer));
}

bool lstatOf(const QString &path, struct stat &info)
{
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0;
}

int removeOne(const char *path, const struct stat *, int type, struct FTW *)
{
    // Failures are read afterwards from what is still there.
    if (type == FTW_DP)
        (void)::rmdir(path);
    else
        (void)::unlink(path);
    return 0;
}

// Removes the item without following any link below it; false when something reported an error.
bool removePath(const QString &path)
{
    struct stat info {};
    if (!lstatOf(path, info))
        return errno == ENOENT;
    const QByteArray encoded = QFile::encodeName(path);
    if (!S_ISDIR(info.st_mode))
        return ::unlink(encoded.constData()) == 0;
    (void)::nftw(encoded.constData(), &removeOne, 16, FTW_DEPTH | FTW_PHYS);
    return !lstatOf(path, info);
}

QStringList entryNames(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                  QDir::NoSort);
}

bool isSafeName(const QString &name)
{
    return !name.isEmpty() && name != u"."_s && name != u".."_s && !name.contains(u'/') && !name.contains(QChar(0));
}

bool isIdText(QByteArrayView text)
{
    if (text.size() != kIdTextLength)
        return false;
    for (qsizetype i = 0; i < kIdTextLength; ++i) {
        const char c = text[i];
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (c != '-')
                return false;
        } else if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) {
            return false;
        }
    }
    return true;
}

struct RawKey {
    quint64 high = 0;
    quint64 low = 0;
    bool operator==(const RawKey &) const = default;
};

struct RawKeyHash {
    size_t operator()(const RawKey &key) const noexcept { return size_t(key.high * 0x9E3779B97F4A7C15ULL ^ key.low); }
};

RawKey rawKey(const char *bytes)
{
    RawKey key;
    std::memcpy(&key.high, bytes, 8);
    std::memcpy(&key.low, bytes + 8, 8);
    return key;
}

// A recording id as the entry names of the audio folders give it; nothing for any other name.
std::optional<QUuid> idFromName(const QString &name)
{
    if (name.size() != kIdTextLength)
        return std::nullopt;
    const QUuid id = QUuid::fromString(name);
    return id.isNull() ? std::nullopt : std::optional(id);
}

// Every regular file's number below the recording's folder, when the folder is a real folder inside the root.
void collectFileNumbers(const QString &name, const QString &folder, const QString &root, QSet<LocalWipe::FileNumber> &into)
{
    const std::optional<QString> child = LocalWipe::safeChild(name, folder, root);
    struct stat info {};
    if (!child || !lstatOf(*child, info) || !S_ISDIR(info.st_mode))
        return;
    QDirIterator it(*child, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        if (const auto number = LocalWipe::fileNumber(it.next()))
            into.insert(*number);
    }
}

} // namespace local_wipe_files_detail

std::optional<QString> LocalWipe::safeChild(const QString &name, const QString &folder, const QString &root)
{
    namespace detail = local_wipe_files_detail;
    if (!detail::isSafeName(name))
        return std::nullopt;
    const std::optional<QString> resolvedRoot = detail::resolved(root);
    const std::optional<QString> resolvedFolder = detail::resolved(folder);
    if (!resolvedRoot || !resolvedFolder)
        return std::nullopt;
    const QString plainRoot = QDir::cleanPath(root);
    const QString plainFolder = QDir::cleanPath(folder);
    if (plainFolder != plainRoot && !plainFolder.startsWith(plainRoot + u'/'))
        return std::nullopt;
    // A link anywhere between root and folder makes the resolved folder differ from the plain one.
    if (QDir::cleanPath(*resolvedRoot + plainFolder.mid(plainRoot.size())) != *resolvedFolder)
        return std::nullopt;
    if (*resolvedFolder != *resolvedRoot && !resolvedFolder->startsWith(*resolvedRoot + u'/'))
        return std::nullopt;
    const QString child = plainFolder + u'/' + name;
    if (QFileInfo(QDir::cleanPath(child)).path() != plainFolder)
        return std::nullopt;
    return child;
}

bool LocalWipe::itemExists(const QString &path)
{
    struct stat info {};
    return local_wipe_files_detail::lstatOf(path, info);
}

void LocalWipe::removeItem(const QString &name, const QString &folder, const QString &root, Report &report)
{
    if (!QFileInfo::exists(folder))
        return;
    const std::optional<QString> child = safeChild(name, folder, root);
    if (!child) {
        report.failed.append(name);
        return;
    }
    if (!itemExists(*child))
        return;
    if (!local_wipe_files_detail::removePath(*child) && itemExists(*child))
        report.failed.append(QFileInfo(QDir::cleanPath(folder)).fileName() + u'/' + name);
}

bool LocalWipe::ownsAccountFolder(const QString &accountFolder, const QString &userID)
{
    const QString marker = accountFolder + u'/' + kOwnerFileName;
    struct stat info {};
    if (!local_wipe_files_detail::lstatOf(marker, info))
        return true;
    // Anything but a small regular file is not a marker this application wrote: keep the folder.
    if (!S_ISREG(info.st_mode) || info.st_size > local_wipe_files_detail::kOwnerMarkerLimit)
        return false;
    QFile file(marker);
    if (!openRegularFile(file))
        return false;
    return QString::fromUtf8(file.readAll()) == userID;
}

LocalWipe::Report LocalWipe::removeAccountFiles(const Plan &plan, const Roots &roots)
{
    Report report;
    const QString folderName = safeFolderName(plan.userID);
    if (folderName.isEmpty()) {
        report.failed = {u"Accounts"_s};
        return report;
    }
    const QString accounts = roots.support + u"/Accounts"_s;
    const QString accountFolder = accounts + u'/' + folderName;
    // Another id that reduces to the same folder name made it: that account's library stays whole.
    if (ownsAccountFolder(accountFolder, plan.userID)) {
        removeItem(u"sync-state.json"_s, accountFolder, roots.support, report);
        // The store never goes while its sync state remains.
        if (!itemExists(accountFolder + u"/sync-state.json"_s))
            removeItem(folderName, accounts, roots.support, report);
    }
    if (plan.ownsLegacy) {
        for (const QString &name : {u"default.store"_s, u"default.store-wal"_s, u"default.store-shm"_s,
                                    u".default_SUPPORT"_s})
            removeItem(name, roots.support, roots.support, report);
    }

    const QString review = roots.system + u"/Review"_s;
    const QString userPart = reviewFileUserPart(plan.userID);
    // Whole texts: a braced list of the concatenations would hold builders of temporaries that end before the loop.
    for (const QString &name : QStringList{u"review-"_s + userPart + u".json"_s,
                                           u"review-"_s + userPart + u".unreadable.json"_s,
                                           u"rounds-"_s + userPart + u".json"_s})
        removeItem(name, review, roots.system, report);
    // Every later unreadable copy of the review file, kept as "….unreadable-<milliseconds>.json".
    const QString copyPrefix = u"review-"_s + userPart + u".unreadable-"_s;
    for (const QString &name : local_wipe_files_detail::entryNames(review)) {
        if (!name.startsWith(copyPrefix) || !name.endsWith(u".json"_s))
            continue;
        const QStringView stamp = QStringView(name).mid(copyPrefix.size(), name.size() - copyPrefix.size() - 5);
        bool number = !stamp.isEmpty();
        for (const QChar c : stamp)
            number = number && c.isDigit() && c.unicode() < 128;
        if (number)
            removeItem(name, review, roots.system, report);
    }

    const QString practice = roots.system + u"/Practice"_s;
    for (const QString &name : PracticeVault::accountFiles(plan.userID, practice))
        removeItem(name, practice, roots.system, report);
    for (const QUuid &id : plan.practice)
        removeItem(idText(id) + u".bin"_s, practice, roots.system, report);

    removeItem(u"avatar-"_s + folderName + u".jpg"_s, roots.support + u"/Avatars"_s, roots.support, report);
    for (const QUuid &id : plan.watch) {
        removeItem(idText(id) + u".m4a"_s, roots.support + u"/WatchInbox"_s, roots.support, report);
        removeItem(idText(id) + u".json"_s, roots.support + u"/WatchInbox"_s, roots.support, report);
    }
    return report;
}

std::optional<LocalWipe::StoreBuffer> LocalWipe::StoreBuffer::read(const QString &path)
{
    StoreBuffer buffer;
    buffer.m_file = std::make_shared<QFile>(path);
    if (!buffer.m_file->open(QIODevice::ReadOnly))
        return std::nullopt;
    const qint64 size = buffer.m_file->size();
    if (size == 0)
        return buffer;
    if (uchar *mapped = buffer.m_file->map(0, size)) {
        buffer.m_bytes = QByteArrayView(reinterpret_cast<const char *>(mapped), qsizetype(size));
        return buffer;
    }
    // Where mapping is refused, a plain read.
    buffer.m_copy = buffer.m_file->readAll();
    if (buffer.m_copy.size() != size)
        return std::nullopt;
    buffer.m_bytes = buffer.m_copy;
    return buffer;
}

std::optional<std::vector<LocalWipe::StoreBuffer>> LocalWipe::otherStoreContents(const Plan &plan, const Roots &roots)
{
    const QString folderName = safeFolderName(plan.userID);
    const QString accounts = roots.support + u"/Accounts"_s;
    QStringList candidates;
    for (const QString &entry : local_wipe_files_detail::entryNames(accounts)) {
        if (entry.startsWith(u'.'))
            continue;
        // The plan's own folder counts as another account's when another id made it.
        if (entry == folderName && ownsAccountFolder(accounts + u'/' + entry, plan.userID))
            continue;
        candidates << accounts + u'/' + entry + u"/Pelko.store"_s << accounts + u'/' + entry + u"/Pelko.store-wal"_s;
    }
    if (!plan.ownsLegacy)
        candidates << roots.support + u"/default.store"_s << roots.support + u"/default.store-wal"_s;
    std::vector<StoreBuffer> buffers;
    for (const QString &candidate : std::as_const(candidates)) {
        if (!QFileInfo::exists(candidate))
            continue;
        std::optional<StoreBuffer> buffer = StoreBuffer::read(candidate);
        if (!buffer)
            return std::nullopt;
        buffers.push_back(std::move(*buffer));
    }
    return buffers;
}

std::optional<LocalWipe::FileNumber> LocalWipe::fileNumber(const QString &path)
{
    struct stat info {};
    if (!local_wipe_files_detail::lstatOf(path, info) || !S_ISREG(info.st_mode))
        return std::nullopt;
    return FileNumber{quint64(info.st_dev), quint64(info.st_ino)};
}

QSet<QUuid> LocalWipe::idsFoundIn(const QSet<QUuid> &ids, const std::vector<StoreBuffer> &buffers)
{
    namespace detail = local_wipe_files_detail;
    QSet<QUuid> found;
    if (ids.isEmpty())
        return found;
    std::unordered_set<detail::RawKey, detail::RawKeyHash> raw;
    // The first two bytes of every id: most offsets are passed over without a hash look-up.
    std::vector<quint8> leads(65536, 0);
    for (const QUuid &id : ids) {
        const QByteArray bytes = id.toRfc4122();
        raw.insert(detail::rawKey(bytes.constData()));
        leads[size_t(quint8(bytes[0])) << 8 | quint8(bytes[1])] = 1;
    }
    for (const StoreBuffer &buffer : buffers) {
        const QByteArrayView bytes = buffer.bytes();
        const char *data = bytes.data();
        const qsizetype size = bytes.size();
        for (qsizetype i = 0; i + 16 <= size && found.size() < ids.size(); ++i) {
            if (leads[size_t(quint8(data[i])) << 8 | quint8(data[i + 1])]) {
                const detail::RawKey key = detail::rawKey(data + i);
                if (raw.count(key) != 0)
                    found.insert(QUuid::fromRfc4122(QByteArrayView(data + i, 16)));
            }
            if (i + detail::kIdTextLength <= size && data[i + 8] == '-' && data[i + 13] == '-'
                && detail::isIdText(QByteArrayView(data + i, detail::kIdTextLength))) {
                const QUuid id = QUuid::fromString(QLatin1StringView(data + i, detail::kIdTextLength));
                if (ids.contains(id))
                    found.insert(id);
            }
        }
    }
    return found;
}

LocalWipe::Report LocalWipe::removeRecordings(const Plan &plan, const Roots &roots)
{
    namespace detail = local_wipe_files_detail;
    Report report;
    const QString recordings = roots.support + u"/Recordings"_s;
    const QString cloudAudio = roots.support + u"/CloudAudio"_s;
    const QString pendingDeletion = roots.support + u"/PendingDeletion"_s;
    QSet<QUuid> ids = plan.recordings;
    if (plan.onlyAccount) {
        // With no other account here, the held audio of every deleted recording goes, whoever deleted it.
        for (const QString &name : detail::entryNames(pendingDeletion)) {
            if (const auto id = detail::idFromName(name))
                ids.insert(*id);
        }
    }
    const std::optional<std::vector<StoreBuffer>> others = otherStoreContents(plan, roots);
    if (!others) {
        report.failed = {u"Recordings"_s};
        return report;
    }
    report.kept = idsFoundIn(ids, *others);

    QSet<FileNumber> numbers;
    for (const QUuid &id : std::as_const(ids)) {
        if (report.kept.contains(id))
            continue;
        detail::collectFileNumbers(idText(id), recordings, roots.support, numbers);
        detail::collectFileNumbers(idText(id), pendingDeletion, roots.support, numbers);
    }
    if (!numbers.isEmpty()) {
        const QString documents = roots.documents + u"/Recordings"_s;
        for (const QString &name : detail::entryNames(documents)) {
            const auto number = fileNumber(documents + u'/' + name);
            if (number && numbers.contains(*number))
                removeItem(name, documents, roots.documents, report);
        }
    }
    for (const QUuid &id : std::as_const(ids)) {
        if (report.kept.contains(id))
            continue;
        // The hold folders and records change only under the hold's lock, which a bin sweep keeps for its whole run:
        // a sweep finishing a restore would otherwise move this recording's audio back after it was removed here.
        // Nothing else is held meanwhile, so the wipe only waits for the sweep; the lock is taken one recording at a
        // time, so a sweep waits for one removal at most.
        const QMutexLocker locker(&AudioHold::lock());
        for (const QString *folder : {&recordings, &cloudAudio, &pendingDeletion})
            removeItem(idText(id), *folder, roots.support, report);
        AudioHold::forget(id);
    }
    const QString sources = roots.support + u"/Sources"_s;
    for (const QString &name : plan.stored) {
        // A name that could never be removed safely is reported as such, whatever the other stores hold.
        if (!detail::isSafeName(name)) {
            report.failed.append(name);
            continue;
        }
        const QByteArray text = name.toUtf8();
        const bool referred = !text.isEmpty() && std::any_of(others->cbegin(), others->cend(), [&text](const StoreBuffer &b) {
            return b.bytes().indexOf(text) >= 0;
        });
        if (!referred)
            removeItem(name, sources, roots.support, report);
    }
    return report;
}

} // namespace pelko
