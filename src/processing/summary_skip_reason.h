#pragma once
// Why a recording has no AI summary: the note the end of a recording keeps with it and every device of the account
// shows on its page. The program's own reasons are kept as their catalogue keys (the Chinese source texts), not in
// the interface language of the device that ended the recording, so each device shows them in its own language.
// Libraries written before, and peers that still do it, hold the sentence in some interface language; that is
// recognised as the same reason.
#include <QString>

namespace pelko::summary_skip_reason {

// The stored forms of the program's reasons.
QString notSaved();       // the recording was ended without saving
QString tooShort();       // under 45 seconds
QString thin();           // almost nothing to summarise
QString signInRequired(); // signed out when it ended
QString endedElsewhere(); // the device that took it over ended it without saving its own part

// The text to show for a stored reason: one of the program's reasons in the current interface language, whatever
// language it was stored in; any other text as it was stored.
QString shown(const QString &stored);

} // namespace pelko::summary_skip_reason
