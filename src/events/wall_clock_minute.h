#pragma once
#include "core/date.h"

#include <QtGlobal>

namespace pelko {

// The moment the wall clock of the zone in force shows `minutes` after midnight of the day that `day` falls on.
// A minute the clock skips (a spring change) is read as that many minutes after midnight, which lands after it.
Date atWallClockMinute(Date day, qint64 minutes);

} // namespace pelko
