#include "core/app_paths.h"

#include <QDir>
#include <QMutex>
#include <QStandardPaths>

namespace pelko {

namespace {

QMutex folderLock;
QString cachedFolder;

} // namespace

QString appSupportFolder()
{
    const QMutexLocker locker(&folderLock);
    if (cachedFolder.isEmpty()) {
        const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
        QDir().mkpath(folder);
        cachedFolder = folder;
    }
    return cachedFolder;
}

void resetAppSupportFolderForTesting()
{
    const QMutexLocker locker(&folderLock);
    cachedFolder.clear();
}

} // namespace pelko
