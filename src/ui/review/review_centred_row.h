#pragma once
// The review pages' column of limited width in a wider page: the child takes the full width up to its maximum and
// stands centred in whatever is left over.
class QHBoxLayout;
class QWidget;

namespace pelko {

QHBoxLayout *reviewCentredRow(QWidget *child);

} // namespace pelko
