/*
 * Centres a child by flanking it with two equal stretches.
 */
#include "ui/review/review_centred_row.h"

#include <QHBoxLayout>
#include <QWidget>

namespace pelko {

QHBoxLayout *reviewCentredRow(QWidget *child)
{
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addStretch(1);
    // At 1000 to 1 the child takes nearly all the width until its maximum stops it.
    row->addWidget(child, 1000);
    row->addStretch(1);
    return row;
}

} // namespace pelko
