#pragma once
// The "Change Photo" choice the manage page opens from its avatar: the ways to a new photo, the animal picker and
// the removal, shown through the application's dialog presenter. There is no photo library on this system, so
// "Choose from Library" opens the file dialog in the Pictures folder; "Choose File…" opens it where the user picked
// last. Either way only an image file of at most 40 MiB is read, on a worker thread, and its bytes handed on; a
// larger, unreadable or cancelled pick ends silently.
#include "core/dialog_model.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <functional>
#include <optional>

class QFileDialog;
class QWidget;

namespace pelko {

class DialogCenter;

struct AvatarOptions {
    // The account has a photo on this device: offers "Remove Photo".
    bool hasPhoto = false;
    // The bytes of a picked file.
    std::function<void(const QByteArray &bytes)> onFile;
    // Opens the animal picker; none leaves the entry out.
    std::function<void()> chooseAnimal;
    std::function<void()> remove;
};

// The largest file read as a photo (40 MiB).
inline constexpr qint64 kAvatarFileLimit = 41'943'040;

// The dialog; `openFiles(fromLibrary)` runs for the two picking entries.
DialogModel avatarOptionsDialog(const AvatarOptions &options, const std::function<void(bool fromLibrary)> &openFiles);
// Presents the dialog through `center`; the picking entries open a file dialog over `window`.
void showAvatarOptions(const AvatarOptions &options, QWidget *window, DialogCenter &center);

// Reads a picked file on a worker thread: its bytes when it is at most kAvatarFileLimit long and readable.
QCoro::Task<std::optional<QByteArray>> readAvatarFile(QString path);

// Opens the window-modal file dialog for one image, in the Pictures folder or where the user picked last, and hands
// the picked path to `onPath`. Returns the dialog (it deletes itself when it closes).
QFileDialog *openAvatarFileDialog(bool fromLibrary, QWidget *window, std::function<void(const QString &path)> onPath);
// The same dialog; a picked file is read on a worker and, when it is within the limit and readable, handed to
// `onFile`.
QFileDialog *pickAvatarFile(bool fromLibrary, QWidget *window, std::function<void(const QByteArray &bytes)> onFile);

} // namespace pelko
