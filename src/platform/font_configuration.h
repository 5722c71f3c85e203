#pragma once
// The system's font configuration (fontconfig), read once per process. Reading it, parsing its configuration files
// and loading its caches, takes milliseconds; a worker can do it while the application sets itself up.
#include <fontconfig/fontconfig.h>

namespace pelko::font_configuration {

// Starts reading the configuration on a worker thread; later calls do nothing.
void readInBackground();
// Returns once a read started by readInBackground() is done; at once when none was started. Every FcInit of the
// program, Qt's own among them, waits so.
void awaitRead();

namespace font_configuration_detail {
// fontconfig's own FcFontMatch, which this program's FcFontMatch answers in its stead when the font is named by file.
FcPattern *libraryFontMatch(FcConfig *config, FcPattern *pattern, FcResult *result);
// How many matches were answered from a named file since the program started.
int matchesByFile();
// Whether a read started by readInBackground() has finished.
bool readFinished();
// fontconfig's own FcInit, which this program's FcInit calls once a reading under way is done.
FcBool libraryInit();
} // namespace font_configuration_detail

} // namespace pelko::font_configuration
