#pragma once
// What a path names, asked of the file system alone: symbolic links are followed and nothing is opened. A file the
// user hands in is read only when it is a regular file: opening a named pipe waits for a writer that may never come,
// and a device such as /dev/zero never ends.
#include <QString>

namespace pelko {

enum class FileType { missing, regular, folder, special };

// `special` is anything else that exists: a named pipe, a character or block device, a socket.
FileType fileTypeOf(const QString &path);

} // namespace pelko
