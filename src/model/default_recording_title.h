#pragma once
#include "core/date.h"

#include <QString>

namespace pelko {

// The title a new recording started at `date` gets: "录音 " and the date in the in-app language ("M月d日 HH:mm" in
// Chinese, "MMM d HH:mm" otherwise). Processing compares titles with it to tell a title nobody chose.
QString defaultRecordingTitle(Date date);

} // namespace pelko
