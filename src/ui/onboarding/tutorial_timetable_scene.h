#pragma once
// The third scene: on the events page the add menu is opened and "Add Timetable or Exams" chosen, a sheet offers
// the import sources, a photo of a timetable is picked, read and organised under one loader, the two recognised
// classes are reviewed and saved, and the events page then lists them.
#include "ui/onboarding/tutorial_demo.h"
#include "ui/onboarding/tutorial_node.h"
#include "ui/onboarding/tutorial_scene_view.h"

namespace pelko {

namespace TutorialTimetableScene {

// The sheet's card on the canvas: 400 × 420, centred.
QRectF cardRect();
// The nodes at `step`: the events page with its "New Event" target at 0 and its menu at 1, the sheet over it from
// 2 to 6 (sources, photos, reading, organising, review), the classes listed from 7 on; below 0 the plain page.
TutorialNodes nodes(int step, TutorialDevice device = TutorialDevice::mac);
// The sheet's content at `step` (2 to 6), in canvas coordinates.
TutorialNodes sheetContent(int step);
// The colour of cell (`row`, `column`) of the small timetable picture: system blue at 55 % when 3 × row + 2 × column
// is a multiple of 5, else system orange at 55 % when (row + 3 × column) mod 6 is 1, else black at 8 %.
AdaptiveColor thumbnailCellColor(int row, int column);
// The detail line of a recognised class: its days, its times and its room.
QString detailLine(const TutorialDemo::Course &course);

} // namespace TutorialTimetableScene

} // namespace pelko
