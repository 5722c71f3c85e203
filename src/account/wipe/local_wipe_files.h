#pragma once
// The file side of a local wipe: the account's own small files, then its recordings' audio folders and imported
// sources. Every single removal goes through removeItem(), which refuses a name or a folder that could lead
// outside the given root (a separator, "..", a symbolic link anywhere between root and folder) and never follows
// a link. Recordings and sources another account's store still refers to stay.
#include "account/local_wipe.h"
#include "library/library_container.h"

#include <QByteArrayView>
#include <QFile>
#include <QHashFunctions>
#include <QSet>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

namespace pelko {

namespace LocalWipe {

// The item `name` in `folder`, or nothing when the name or the folder is not safe under `root`.
std::optional<QString> safeChild(const QString &name, const QString &folder, const QString &root);
// Removes the item (a folder with everything in it, a link itself); records into `report` what it refused or
// what is still there after a failed removal. A missing folder or item is no failure.
void removeItem(const QString &name, const QString &folder, const QString &root, Report &report);
// The attributes of the item itself can be read; links are not followed.
bool itemExists(const QString &path);

// The account folder's marker file, holding the full user id that first made the folder.
inline constexpr QLatin1StringView kOwnerFileName = LibraryContainer::kOwnerFileName;
// The account folder may be wiped for this user: its marker is missing or names the user.
bool ownsAccountFolder(const QString &accountFolder, const QString &userID);

Report removeAccountFiles(const Plan &plan, const Roots &roots);

// A store file read for the search, mapped read-only while it lives.
class StoreBuffer
{
public:
    // Nothing when the file cannot be opened or mapped (an empty file reads as empty).
    static std::optional<StoreBuffer> read(const QString &path);
    QByteArrayView bytes() const { return m_bytes; }

private:
    std::shared_ptr<QFile> m_file;
    QByteArray m_copy;
    QByteArrayView m_bytes;
};
// Every other account's store and write-ahead log (and the earlier single store unless the user owns it), or
// nothing when any of them cannot be read.
std::optional<std::vector<StoreBuffer>> otherStoreContents(const Plan &plan, const Roots &roots);

// A regular file's identity: device and inode, since inode numbers repeat across file systems.
struct FileNumber {
    quint64 device = 0;
    quint64 inode = 0;
    bool operator==(const FileNumber &) const = default;
};
inline size_t qHash(const FileNumber &number, size_t seed = 0)
{
    return qHashMulti(seed, number.device, number.inode);
}
// Nothing for what is not a regular file (folders and links included) or cannot be read.
std::optional<FileNumber> fileNumber(const QString &path);

// The ids among `ids` whose 16 raw bytes or upper-case text occur in any of the buffers; one pass per buffer.
QSet<QUuid> idsFoundIn(const QSet<QUuid> &ids, const std::vector<StoreBuffer> &buffers);

Report removeRecordings(const Plan &plan, const Roots &roots);

} // namespace LocalWipe

} // namespace pelko
