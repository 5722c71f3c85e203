/*
 * Builds the photo menu as a plain DialogModel and carries a chosen picture from the file dialog
 * to the caller's callback. showAvatarOptions presents the model; its picking entries lead to
 * pickAvatarFile, which opens the dialog through openAvatarFileDialog and starts a detached task
 * that reads the path and passes on the bytes. The folder of the last pick is the one piece of
 * shared state: openAvatarFileDialog both reads and writes it.
 */
#include "ui/account/avatar/avatar_options.h"

#include "core/bilingual_text.h"
#include "core/detached_task.h"
#include "core/dialog_center.h"
#include "transcription/worker_thread.h"
#include "ui/inbox/feedback_image.h"
#include "ui/kit/file_dialog_choice.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>
#include <QStandardPaths>
#include <QUuid>
#include <optional>

using namespace Qt::StringLiterals;

namespace pelko {

namespace avatar_options_detail {

// Where the last pick was made in this run; the home folder before any.
QString &lastFolder()
{
    // Initialised on the first call only. The function returns a reference, so assigning to its
    // result changes the folder for later dialogs.
    static QString folder = QStandardPaths::writableLocation(QStandardPaths::HomeLocation);
    return folder;
}

// Both parameters are taken by value: the coroutine keeps its own copies while it is suspended,
// when the dialog callback that supplied them may already be gone.
QCoro::Task<> readAndHand(QString path, std::function<void(const QByteArray &bytes)> onFile)
{
    std::optional<QByteArray> bytes = co_await readAvatarFile(path);
    if (bytes && onFile)
        onFile(*bytes);
}

DialogAction action(const QString &title, DialogAction::Kind kind, std::function<void()> run)
{
    return DialogAction{QUuid::createUuid(), title, kind, std::move(run)};
}

} // namespace avatar_options_detail

QCoro::Task<std::optional<QByteArray>> readAvatarFile(QString path)
{
    auto read = [path] { return readFeedbackImageFile(path, kAvatarFileLimit); };
    std::optional<QByteArray> bytes = co_await runOnWorkerThread(std::move(read));
    co_return bytes;
}

DialogModel avatarOptionsDialog(const AvatarOptions &options, const std::function<void(bool fromLibrary)> &openFiles)
{
    using avatar_options_detail::action;
    using Kind = DialogAction::Kind;
    DialogModel model;
    model.id = QUuid::createUuid();
    model.title = bilingualText(u"更换头像"_s, u"Change Photo"_s);
    model.message = bilingualText(u"新头像会先经过审核，通过后才会显示。"_s,
                                  u"New photos are reviewed first and appear once approved."_s);
    // The lambdas copy openFiles, because they run after this function has returned and the
    // reference may no longer be valid.
    model.actions.append(action(bilingualText(u"从相册选择"_s, u"Choose from Library"_s), Kind::normal,
                                [openFiles] { openFiles(true); }));
    model.actions.append(action(bilingualText(u"从文件选择…"_s, u"Choose File…"_s), Kind::normal,
                                [openFiles] { openFiles(false); }));
    if (options.chooseAnimal)
        model.actions.append(
            action(bilingualText(u"选择动物头像"_s, u"Choose an Animal"_s), Kind::normal, options.chooseAnimal));
    // An unset remove is replaced by an empty lambda, so the entry still has something callable
    // and choosing it does nothing.
    if (options.hasPhoto)
        model.actions.append(action(bilingualText(u"移除照片"_s, u"Remove Photo"_s), Kind::destructive,
                                    options.remove ? options.remove : [] {}));
    model.actions.append(action(bilingualText(u"取消"_s, u"Cancel"_s), Kind::cancel, [] {}));
    return model;
}

void showAvatarOptions(const AvatarOptions &options, QWidget *window, DialogCenter &center)
{
    // The window can be destroyed while the options are showing; the weak pointer then turns a
    // picking entry into a no-op. onFile is copied out because options is only a reference.
    QPointer<QWidget> over(window);
    auto onFile = options.onFile;
    center.present(avatarOptionsDialog(options, [over, onFile](bool fromLibrary) {
        if (over)
            pickAvatarFile(fromLibrary, over, onFile);
    }));
}

QFileDialog *openAvatarFileDialog(bool fromLibrary, QWidget *window, std::function<void(const QString &path)> onPath)
{
    using namespace avatar_options_detail;
    const QString folder = fromLibrary ? QStandardPaths::writableLocation(QStandardPaths::PicturesLocation)
                                       : lastFolder();
    auto *dialog = new QFileDialog(window, bilingualText(u"选择照片"_s, u"Choose a Photo"_s), folder);
    dialog->setObjectName(u"AvatarFileDialog"_s);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setNameFilters({bilingualText(u"图片"_s, u"Images"_s)
                                + u" (*.jpg *.jpeg *.png *.heic *.heif *.webp *.gif *.bmp *.tif *.tiff)"_s});
    onFileDialogClosed(*dialog, dialog, [onPath](const QStringList &chosen) {
        // An empty list gives an empty path, and the return below then leaves the remembered
        // folder as it was.
        const QString path = chosen.value(0);
        if (path.isEmpty())
            return;
        // Picks from the library update this too: after /home/a/Pictures/x.png, the next "Choose
        // File…" opens in /home/a/Pictures.
        lastFolder() = QFileInfo(path).absolutePath();
        if (onPath)
            onPath(path);
    });
    // open() returns at once instead of blocking, so the result arrives through the handler
    // registered above.
    dialog->open();
    return dialog;
}

QFileDialog *pickAvatarFile(bool fromLibrary, QWidget *window, std::function<void(const QByteArray &bytes)> onFile)
{
    return openAvatarFileDialog(fromLibrary, window, [onFile](const QString &path) {
        runDetached(avatar_options_detail::readAndHand(path, onFile));
    });
}

} // namespace pelko
