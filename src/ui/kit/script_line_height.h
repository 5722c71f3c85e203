#pragma once
// The height a line of text in a font takes when it may hold Chinese as well as Latin script: the taller of the
// font's own line and the line its Chinese fallback gives. Measuring it loads that fallback, a few milliseconds the
// first time; a start whose first screen reserves room by it has it measured on a start-up worker meanwhile.
#include <QFont>

namespace pelko {

// The height of a line of "国Ag" in `font`, or of the font's own line where that is taller. Thread-safe; waits for a
// measurement of the same font already under way.
qreal bothScriptsLineHeight(const QFont &font);
// Starts measuring `font` on a start-up worker, unless it is measured or being measured already.
void measureBothScriptsAhead(const QFont &font);

} // namespace pelko
