#pragma once
// What a path names, asked of the file system alone: symbolic links are followed and nothing is opened. A file the
// user hands in is read only when it is a regular file: opening a named pipe waits for a writer that may never come,
// and a device such as /dev/zero never ends.
//
// The same holds for the files the program keeps in its own folders: another program of the user may put a named
// pipe or a device where one of them belongs, and a start-up read of it would then wait for ever (and quitting
// with it). Those are opened with openRegularFile: without waiting, then asked what was opened, so that nothing can
// be swapped in between the look and the open.
#include <QString>

class QFile;

namespace pelko {

enum class FileType { missing, regular, folder, special };

// `special` is anything else that exists: a named pipe, a character or block device, a socket.
FileType fileTypeOf(const QString &path);

// A descriptor for reading `path` (close-on-exec, in blocking mode again once open), or -1 when it cannot be opened
// or is anything but a regular file. Opening never waits for a writer. Any thread.
int openRegularFileForReading(const char *path);
// Opens `file` (by its name) read-only the same way; false when it cannot be opened or is not a regular file.
bool openRegularFile(QFile &file);

} // namespace pelko
