#pragma once
// Lists that show one folder of a tree model, as the file dialog's list of files shows the folder it is in, told to
// assistive technologies with that folder's rows as their items. Qt's own element for a list counts the rows and
// columns of the model's top level, whatever folder the list shows, and then looks each item up in the folder shown:
// a screen reader walking the file dialog met the first file's name, size, type and date as four items and nothing
// of the other files, and in an empty folder it asked for four items that are not there, each of which printed
// "QAccessibleTable::child: Invalid index". The file dialog keeps that list, hidden, while it shows its detail view,
// so every walk of the dialog's tree met it.
//
// Every list view but a combo box's popup list (which Qt's combo box element shows in its own way) gets the element
// that lists the rows of the folder shown (its root index), one item per row, in the column the list shows.

namespace pelko {

// Installs the element for list views. Safe to call more than once; a list's element made before the first call
// stays as it was until the list goes.
void exposeFolderListItems();

} // namespace pelko
