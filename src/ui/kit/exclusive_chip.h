#pragma once
// A row of filter chips is one exclusive choice: the chosen chip is checked (assistive technologies say so), and a
// click on it leaves it chosen, so it changes nothing.
class QAbstractButton;

namespace pelko {

// Makes `chip` one of its row's exclusive choices.
void makeExclusiveChip(QAbstractButton *chip);
// Marks `chip` chosen or not. Checking the chosen chip unchecks the others; a chip no longer chosen while none is
// (the filter of a course since deleted) can only be unchecked outside the exclusive choice.
void setChipChosen(QAbstractButton *chip, bool chosen);

} // namespace pelko
