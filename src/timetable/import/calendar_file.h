#pragma once
// The calendar-file reader: a deliberately small and forgiving subset of iCalendar, the part that timetable exports
// use. Events become single meetings (a daily or weekly rule expanded), meetings become weekly classes with their
// teaching weeks or dated exams. Nothing here fails: what does not read is skipped or takes a default. Pure
// functions of the text and of the process's time zone; any thread.
#include "core/date.h"
#include "platform/local_language_model.h"
#include "timetable/import/timetable_importer.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

namespace pelko::TimetableImporter {

// One meeting of one event, moved into the process's zone keeping the wall-clock time it has in its own zone.
struct ICSOccurrence {
    QString title;
    QString location;
    Date start;
    // May equal or precede `start` when the file says so.
    Date end;

    bool operator==(const ICSOccurrence &) const = default;
};

// One property line of an event: its value as written and its parameters (upper-case names, values without the
// surrounding double quotes).
struct ICSProperty {
    QString value;
    QHash<QString, QString> parameters;
};

// Upper-case property name → the event's last line of that name.
using ICSProperties = QHash<QString, ICSProperty>;

// A weekly rule reads at most this many "BYDAY" items: a hostile list of thousands would otherwise produce that
// many meetings in one step before the cap on meetings is looked at. Real files name at most a few dozen.
inline constexpr qsizetype kMaxRuleWeekdays = 64;
// No new step of a rule begins once this many meetings have been produced.
inline constexpr qsizetype kMaxRuleMeetings = 400;

// A whole text gives at most this many meetings: events past it are not expanded. A full year of a busy
// timetable is a few thousand; a hostile file of 2,000 weekly events would otherwise make 800,000.
inline constexpr qsizetype kMaxFileMeetings = 10'000;

// The text's meetings: events in the order of the text, each event's meetings in expansion order; at most
// kMaxFileMeetings.
QList<ICSOccurrence> icsOccurrences(const QString &text);
// Classes with their weeks and the term from the first to the last meeting's day; `usedAI` false.
Result coursesFromICS(const QString &text);
// One exam item per meeting, in exam order.
QList<ExamItem> examsFromICS(const QString &text);
// The meetings of one event; none when it lacks a usable timed start or a title, or is cancelled (STATUS). `defaultZone` is the calendar's
// default zone identifier, used for starts written in UTC. `movedStarts` are the starts (whole seconds since 1970)
// of the meetings that other events of the file move elsewhere: those are left out.
QList<ICSOccurrence> expandEvent(const ICSProperties &properties, const QStringList &excludedDates,
                                 const std::optional<QString> &defaultZone, const QSet<qint64> &movedStarts = {});
// "20250303T080000" in the named zone (the process's zone when absent or unknown), a final "Z" in UTC, and
// "20250303" as that day's first moment. The whole text must match.
std::optional<Date> icsDate(const QString &value, const std::optional<QString> &zone);
// Seconds, always more than 0; "PT1H30M" is 5400.
std::optional<qint64> icsDuration(const QString &value);
// "\n", "\N", "\,", "\;" and "\\", replaced in that order.
QString icsUnescape(const QString &text);
// The zone identifier when the time-zone database knows it.
bool isKnownTimeZone(const QString &identifier);

// The whole import of one list of sources: calendar files read here (on a worker thread) when every source is
// one, else the photos and PDF pages recognised and the text organised by a language model.
QCoro::Task<AsyncResult<Result, Failure>> importSources(QList<Source> sources, Kind kind,
                                                        Recognition recognition = Recognition::system(),
                                                        std::shared_ptr<LocalLanguageModel> model
                                                        = LocalLanguageModel::system());

} // namespace pelko::TimetableImporter
