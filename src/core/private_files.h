#pragma once
// What the program keeps in the user's data, configuration and cache folders (the library with every transcript, the
// sync state, the search index, the settings) is the user's alone: from the first line of main() the process's umask
// is 077, so every folder it makes there is 0700 and every file 0600, SQLite's journals and Qt's save files included;
// folders an older build left open to other users are closed at start. What the user writes elsewhere through the
// program (an export saved where they chose) and the programs it starts (a browser, a document viewer) keep the umask
// the program was launched with.
#include <QFileDevice>
#include <QStringList>
#include <functional>
#include <sys/types.h>

class QFile;
class QUrl;

namespace pelko::private_files {

// First in main(), before anything writes and before any other thread starts: keeps the umask the program was
// started with and sets 077.
void keepNewFilesPrivate();
// The umask the program was started with; the process's own when keepNewFilesPrivate() was never called.
mode_t launchUmask();
// The permissions of a new file the user asked for outside the program's folders: 0666 less the launch umask.
QFileDevice::Permissions userFilePermissions();
// Copies `source` (opened or not) to the new file `destination` in the program's folders, owner-only (0600) whatever
// the source's permissions: QFile::copy gives the copy the source's, so a lecture imported from a 0644 file would be
// readable by other users, the umask applying only to files made anew. False when the copy fails or its permissions
// cannot be set; the source's error string then tells why, and nothing is left at `destination`.
bool copyPrivately(QFile &source, const QString &destination);
// Every link and file the program hands the desktop goes through these two. Opens `url` with the desktop's
// handler, which starts the program it opens with the launch umask. Main thread.
bool openWithDesktop(const QUrl &url);
// The same, for a caller that waits on what it opened: `failed` runs later, at most once, when the desktop's opener
// had started but then found nothing to open the address with ("no method available", no browser or no desktop to
// ask, is only xdg-open's exit status; Qt learns no more than that it started). Never after a false return.
bool openWithDesktopWatched(const QUrl &url, std::function<void()> failed);
// Replaces the desktop's opener for both (false: refused, as by a desktop that has none); empty restores it. For
// test programs, which must never reach the desktop's browser.
void setDesktopOpenerForTesting(std::function<bool(const QUrl &)> opener);

// The program's own folders under the data, configuration and cache folders, made or not.
QStringList programFolders();
// Closes what an older build left open to other users. A folder of `folders` (the program's by default) that others
// may enter has everything below it stripped of the group's and others' permissions, symbolic links left alone, and
// then itself; one already private is not entered, so a start costs a look at each. Any thread.
void mendProgramFolders(const QStringList &folders = programFolders());

} // namespace pelko::private_files
