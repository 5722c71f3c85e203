#include "ui/kit/file_dialog_choice.h"

#include <QDialog>
#include <QFileDialog>
#include <QPointer>

namespace pelko {

void onFileDialogClosed(QFileDialog &dialog, const QObject *context,
                        std::function<void(const QStringList &chosen)> done)
{
    QPointer<QFileDialog> from(&dialog);
    QObject::connect(&dialog, &QDialog::finished, context, [from, done = std::move(done)](int result) {
        // A cancelled dialog still holds whatever was selected in it when it closed.
        const QStringList chosen = from && result == QDialog::Accepted ? from->selectedFiles() : QStringList();
        done(chosen);
    });
}

} // namespace pelko
