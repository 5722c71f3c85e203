/*
 * Builds the names and text lines used inside an export from dates, titles and transcript
 * segments. recordingFolderName combines the other two name functions, so a change to the stamp or
 * the sanitiser also changes the recording folders.
 */
#include "export/library/export_names.h"

#include "core/grapheme_text.h"
#include "core/icu_text.h"
#include "core/space_trim.h"
#include "model/clock_text.h"
#include "model/meeting_project.h"
#include "model/transcript_segment.h"

#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace pelko {

QString exportStamp(Date date)
{
    UErrorCode status = U_ZERO_ERROR;
    // A fixed locale keeps the digits and layout independent of the user's settings, and the time
    // uses a dot because ":" is among the characters exportSafeName replaces.
    icu::SimpleDateFormat format(icu::UnicodeString(u"yyyy-MM-dd HH.mm"), icu::Locale("en_US_POSIX"), status);
    if (U_FAILURE(status))
        return {};
    // A fresh formatter reads the zone at each call, so a changed system zone shows at once.
    format.adoptTimeZone(icu::TimeZone::createDefault());
    // ICU counts milliseconds while the date gives seconds, so 12.5 becomes 12500.
    icu::UnicodeString text;
    format.format(UDate(date.timeIntervalSince1970() * 1000.0), text);
    return fromIcuText(text);
}

QString exportSafeName(const QString &text, qsizetype limit)
{
    static const QString kSplitters = u"/\\:?%*|\"<>\n\r\t"_s;
    QString joined;
    joined.reserve(text.size());
    for (const QChar c : text)
        joined += kSplitters.contains(c) ? QChar(u' ') : c;
    // Trimming comes before the dots are counted, so that dots behind leading spaces are found
    // too: " ..Week 3" becomes "..Week 3" and then "Week 3". The length limit is applied last and
    // by grapheme, so a combined emoji is not cut in half.
    QString trimmed = joined.trimmed();
    qsizetype dots = 0;
    while (dots < trimmed.size() && trimmed.at(dots) == u'.')
        ++dots;
    trimmed.remove(0, dots);
    return graphemePrefix(trimmed, limit);
}

// The stamp stops at minutes, so the name alone is not unique: two recordings of one minute with
// equal titles get the same one.
QString recordingFolderName(const MeetingProject &project)
{
    QString name = exportStamp(project.createdAt());
    const QString title = exportSafeName(project.displayTitle(), 60);
    if (!title.isEmpty())
        name += u' ' + title;
    return name;
}

QString transcriptExportLine(const TranscriptSegment &segment, const QString &text)
{
    QString line;
    if (segment.start)
        line += u'[' + model::clockText(*segment.start) + u"] "_s;
    if (segment.speaker) {
        // A speaker made up only of spaces counts as none, which avoids a line with a bare ": ".
        const QString speaker = trimmedOfSpaces(*segment.speaker);
        if (!speaker.isEmpty())
            line += speaker + u": "_s;
    }
    return line + text.trimmed();
}

// Refusing a leading dot also rules out "." and "..", which would name the folder itself or its
// parent.
bool isPlainPartFileName(const QString &name)
{
    return !name.isEmpty() && !name.startsWith(u'.') && !name.contains(u'/') && !name.contains(u'\\')
        && !name.contains(QChar(0));
}

} // namespace pelko
