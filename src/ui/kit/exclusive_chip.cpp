/*
 * Keeps chips exclusive through Qt's auto-exclusive buttons.
 */
#include "ui/kit/exclusive_chip.h"

#include <QAbstractButton>

namespace pelko {

void makeExclusiveChip(QAbstractButton *chip)
{
    chip->setCheckable(true);
    chip->setAutoExclusive(true);
}

void setChipChosen(QAbstractButton *chip, bool chosen)
{
    if (chosen) {
        chip->setChecked(true);
    } else if (chip->isChecked()) {
        // Qt refuses to uncheck the checked button of an auto-exclusive group, so exclusivity is
        // lifted around the call.
        chip->setAutoExclusive(false);
        chip->setChecked(false);
        chip->setAutoExclusive(true);
    }
}

} // namespace pelko
