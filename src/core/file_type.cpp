#include "core/file_type.h"

#include <QFile>
#include <sys/stat.h>

namespace pelko {

FileType fileTypeOf(const QString &path)
{
    struct stat info {};
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &info) != 0)
        return FileType::missing;
    if (S_ISREG(info.st_mode))
        return FileType::regular;
    if (S_ISDIR(info.st_mode))
        return FileType::folder;
    return FileType::special;
}

} // namespace pelko
