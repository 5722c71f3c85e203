/*
 * Builds the input dialog, connects its accepted text to the store and returns while the dialog is
 * still open. The dialog deletes itself on closing, so a caller must not keep the returned pointer
 * beyond that.
 */
#include "ui/review/review_rename_dialog.h"

#include "core/bilingual_text.h"
#include "review/review_store.h"

#include <QInputDialog>
#include <QPointer>

using namespace Qt::StringLiterals;

namespace pelko {

QInputDialog *openReviewRenameDialog(QWidget *parent, ReviewStore &store, const QUuid &setID, const QString &name)
{
    auto *dialog = new QInputDialog(parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(bilingualText(u"重命名复习集"_s, u"Rename Review Set"_s));
    dialog->setLabelText(bilingualText(u"名称"_s, u"Name"_s));
    dialog->setOkButtonText(bilingualText(u"保存"_s, u"Save"_s));
    dialog->setCancelButtonText(bilingualText(u"取消"_s, u"Cancel"_s));
    dialog->setTextValue(name);
    // The dialog does not block, so the store may be destroyed before Save; the guard then turns
    // Save into nothing.
    QPointer<ReviewStore> guarded(&store);
    QObject::connect(dialog, &QInputDialog::textValueSelected, dialog, [guarded, setID](const QString &text) {
        if (guarded)
            guarded->renameSet(setID, text);
    });
    dialog->setWindowModality(Qt::WindowModal);
    dialog->open();
    return dialog;
}

} // namespace pelko
