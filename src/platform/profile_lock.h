#pragma once
// One process at a time opens a profile: the libraries, recordings, indexes and sync state under one data folder.
// The process that opens it keeps a lock file there locked (flock) for its whole life, and writes into it its
// process id and its computer's name for a later launch to tell the user. The lock belongs to the running process,
// not to the file: the system lets go of it when the process ends, however it ends (quit, crash, SIGKILL, a power
// cut), so a lock is never left behind, a process id taken by another program later means nothing, and the file
// itself stays where it is from one start to the next. On a home folder shared by several computers the network
// file system passes the lock to its server, so a Pelko on another computer holds the profile as well.
// A lock on a path alone is lost when the file is deleted or replaced: the next launch would create a new file and
// lock that one while the holder still keeps the old. So the holder also locks the data folder itself, which cannot
// be removed while the profile is in it, and a launch takes the profile only with both; a file that is no longer the
// one at the path when its lock is had is given up and opened again. (Where a folder cannot be locked, as over a
// network file system that maps flock to record locks, the file's lock is the only one, as an older build has it.)
// Main thread only.
#include <QString>
#include <QtGlobal>
#include <optional>

namespace pelko {

class ProfileLock
{
public:
    static constexpr auto kFileName = "pelko.lock";

    enum class Outcome {
        taken,      // this process holds the profile now
        held,       // a running process holds it
        unavailable // no lock can be had there (a read-only disk, a file system without locks)
    };

    struct Holder {
        qint64 pid = 0;
        // The name of the computer it runs on, and whether that is this one.
        QString hostName;
        bool onThisComputer = true;
    };

    // The lock of the profile whose data folder is `folder` (its file is kFileName there).
    explicit ProfileLock(const QString &folder);
    // Gives the profile up.
    ~ProfileLock();
    Q_DISABLE_COPY_MOVE(ProfileLock)

    // Takes the profile unless a running process holds it. Held already: taken.
    Outcome tryTake();
    bool isTaken() const { return m_fd >= 0; }
    // Who holds the profile, as the holder wrote it into the file; none when the file names nobody readable.
    std::optional<Holder> holder() const;
    QString filePath() const { return m_path; }

private:
    // The lock of the folder: taken (its descriptor), held by another, or not to be had on this file system (-1).
    enum class FolderLock { taken, held, unsupported };
    FolderLock lockFolder();
    Outcome lockFile();

    QString m_folder;
    QString m_path;
    int m_fd = -1;
    int m_folderFd = -1;
};

} // namespace pelko
