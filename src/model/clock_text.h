#pragma once
// The texts of a position inside a recording. The UI kit has a display helper of the same name with another
// format; these are the library's own, so they live in their own namespace.
#include <QString>

namespace pelko::model {

// Hours, minutes and seconds of at least two digits each ("01:02:05"); hours grow past two digits.
QString clockText(double seconds);
// "1:05" under an hour, else "1:00:00".
QString shortClockText(double seconds);

} // namespace pelko::model
