#pragma once
// The system's font configuration (fontconfig), read once per process. Reading it, parsing its configuration files
// and loading its caches, takes milliseconds; a worker can do it while the application sets itself up.
#include <fontconfig/fontconfig.h>
#include <string>

namespace pelko::font_configuration {

// Starts reading the configuration on a worker thread; later calls do nothing.
void readInBackground();
// Returns once a read started by readInBackground() is done; at once when none was started. Every FcInit of the
// program, Qt's own among them, waits so.
void awaitRead();

// The patterns this run's fonts were substituted for (FcConfigSubstitute, once for each size of a font that is
// opened) are kept in the file `path`, so that the next start can make their substitutions on a worker before the
// text that asks for them; an empty path keeps none. Each substitution reads every rule of the configuration.
void keepSubstitutionsIn(const std::string &path);
// Once the configuration is read, makes the substitutions of the patterns the file holds; an FcConfigSubstitute
// of the same pattern (values, their kinds and bindings) in the same configuration is then answered with it.
void substituteAhead();
// Writes this run's patterns when it substituted any the file did not hold; whether it wrote.
bool saveSubstitutions();

// The family for `family` (a name, or an alias such as "Sans Serif") for text in `language` (an RFC 3066 tag as
// fontconfig writes it: "en", "zh-cn"), whatever the locale of the process: the first font of the configuration's
// order for that family that is made for the language, and for a language other than Chinese, Japanese or Korean
// no face of those. Empty when none is.

std::string familyForLanguage(const std::string &family, const std::string &language);

namespace font_configuration_detail {
// fontconfig's own FcFontMatch, which this program's FcFontMatch answers in its stead when the font is named by file.
FcPattern *libraryFontMatch(FcConfig *config, FcPattern *pattern, FcResult *result);
// How many matches were answered from a named file since the program started.
int matchesByFile();
// Whether a read started by readInBackground() has finished.
bool readFinished();
// fontconfig's own FcConfigSubstitute.
FcBool librarySubstitute(FcConfig *config, FcPattern *pattern, FcMatchKind kind);
// How many substitutions were answered with one made ahead since the program started.
int substitutionsAnswered();
// Whether the two hold the same values, of the same kinds, bound alike, in the same order.
bool sameWithBindings(const FcPattern *a, const FcPattern *b);
// Forgets the substitutions made ahead and the patterns asked for (tests).
void resetSubstitutionsForTesting();
// fontconfig's own FcInit, which this program's FcInit calls once a reading under way is done.
FcBool libraryInit();
} // namespace font_configuration_detail

} // namespace pelko::font_configuration
