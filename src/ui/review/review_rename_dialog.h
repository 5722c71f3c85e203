#pragma once
// The rename alert of a review set, shared by the set's card and its page: a name field, Cancel and Save. Save
// hands the field's text to the store, which trims it and ignores a blank or unchanged name.
#include <QString>
#include <QUuid>

class QInputDialog;
class QWidget;

namespace pelko {

class ReviewStore;

// Opens the alert over `parent` (window-modal, not blocking) with `name` in the field. Deleted when closed.
QInputDialog *openReviewRenameDialog(QWidget *parent, ReviewStore &store, const QUuid &setID, const QString &name);

} // namespace pelko
