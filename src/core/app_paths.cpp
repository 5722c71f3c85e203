/*
 * Finds the application's data folder, makes it and keeps its path under a lock, so threads may
 * ask at the same time.
 */
#include "core/app_paths.h"

#include <QDir>
#include <QMutex>
#include <QStandardPaths>

namespace pelko {

namespace app_paths_detail {

QMutex folderLock;
QString cachedFolder;

} // namespace

QString appSupportFolder()
{
    const QMutexLocker locker(&app_paths_detail::folderLock);
    // Empty means not found yet, so an unsuccessful search is repeated next time.
    if (app_paths_detail::cachedFolder.isEmpty()) {
        const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
        QDir().mkpath(folder);
        app_paths_detail::cachedFolder = folder;
    }
    return app_paths_detail::cachedFolder;
}

void resetAppSupportFolderForTesting()
{
    const QMutexLocker locker(&app_paths_detail::folderLock);
    app_paths_detail::cachedFolder.clear();
}

} // namespace pelko
