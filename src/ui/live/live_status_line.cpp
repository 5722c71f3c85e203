/*
 * Builds the status text in two steps: the device name is shortened by whole visible characters,
 * then set with the clock's time into one of three bilingual sentences. The overload without a
 * time reads the process uptime and passes it on, so both give the same wording.
 */
#include "ui/live/live_status_line.h"

#include "core/bilingual_text.h"
#include "core/date_formatters.h"

#include <QList>
#include <QTextBoundaryFinder>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace pelko {

QString liveLimitedName(const QString &name, std::optional<int> limit)
{
    if (!limit)
        return name;
    // Cut between grapheme clusters, so an emoji or a letter with its marks counts as one character and is
    // never split.
    QList<qsizetype> ends;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, name);
    // The finder starts at 0 and answers -1 past the end, so an empty name yields no ends and is
    // returned unchanged below.
    for (qsizetype at = finder.toNextBoundary(); at > 0; at = finder.toNextBoundary())
        ends.append(at);
    if (ends.size() <= *limit)
        return name;
    // With limit 5, "abcdefg" has 7 ends; keep is 4, ends.at(3) is 4, and the result is "abcd…".
    const int keep = std::max(*limit - 1, 1);
    return name.left(ends.at(keep - 1)) + u"…"_s;
}

QString liveStatusLine(const LiveSession &session, const LiveClock &clock, std::optional<int> nameLimit)
{
    return liveStatusLine(session, clock, nameLimit, LiveClock::uptime());
}

QString liveStatusLine(const LiveSession &session, const LiveClock &clock, std::optional<int> nameLimit, double at)
{
    const QString time = clockText(clock.seconds(at));
    const QString name = liveLimitedName(session.deviceName, nameLimit);
    // Tested before the plain paused case, which would match this session too.
    if (session.status == u"paused"_s && session.away == true)
        return bilingualText(u"已暂停 · "_s + name + u" 不在线 · "_s + time,
                             LocalizedText(u"Paused · %@ is offline · %@"_s, {name, time}));
    if (session.status == u"paused"_s)
        return bilingualText(u"已暂停 · "_s + name + u" · "_s + time, LocalizedText(u"Paused · %@ · %@"_s, {name, time}));
    return bilingualText(name + u" 正在录音 · "_s + time, LocalizedText(u"%@ is recording · %@"_s, {name, time}));
}

} // namespace pelko
