#pragma once
// What this program was built as: the project's version text and the build number, both fixed when it is compiled
// (CMake's project version and PELKO_BUILD_NUMBER). Everything that names the running version reads them here.
#include <QString>

namespace pelko {

QString builtVersionText();
// The build number as the build gave it, read by its users as a decimal integer.
QString builtBuildNumberText();

} // namespace pelko
