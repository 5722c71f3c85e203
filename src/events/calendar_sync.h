#pragma once
// The copy of events and classes in a calendar of the application's own. Here: the items a run writes, built
// from the timetable and the event rows. The functions are pure; they read the current calendar and the in-app
// language only.
#include "core/date.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QUrl>
#include <optional>

namespace pelko {

struct ManualEvent;
struct StudyEvent;
struct Timetable;

class CalendarSync
{
public:
    // One item of the calendar.
    struct Spec {
        // The item's identity across runs, unique within one list.
        QString key;
        QString title;
        Date start;
        Date end;
        bool allDay = false;
        std::optional<QString> location;
        std::optional<QString> notes;
        // Seconds from `start` to the alarm; negative is before.
        std::optional<double> alarm;
        // Repeats every that many weeks, until `repeatUntil`.
        std::optional<qint64> repeatWeeks;
        std::optional<Date> repeatUntil;

        bool operator==(const Spec &) const = default;
    };

    // "tt|<course UUID>|<day stamp>" specs: one per run of meetings a week or two weeks apart.
    static QList<Spec> timetableSpecs(const Timetable &timetable);
    // One spec per dated row that is not done; a row of a manual event takes that event's times and alarm.
    static QList<Spec> eventSpecs(const QList<StudyEvent> &rows, const QSet<QString> &doneKeys,
                                  const QList<ManualEvent> &manualEvents, bool autoRemind);
    // The notes, then the "From recording:" line of the source title, a blank line apart; none when both are blank.
    static std::optional<QString> composeNotes(const QString &notes, const QString &sourceTitle);
    // "20250303": the date's day in the current calendar.
    static QString dayStamp(Date date);

    // `Spec(key: "…", title: "…", start: 2025-03-03 07:00:00 +0000, …, repeatUntil: nil)`: every field, in order.
    static QString canonicalText(const Spec &spec);
    // 64-bit FNV-1a of the canonical text, in base 36: what the calendar was written with.
    static QString digest(const Spec &spec);
    // The canonical texts of the list, one a line: an unchanged list has an unchanged signature.
    static QString runSignature(const QList<Spec> &specs);
    // "pelko://event?id=<key>" and, for replaced items, "&v=<digest>", the values percent-encoded.
    static QUrl eventURL(const QString &key, const std::optional<QString> &digest = std::nullopt);
    // The key of an event whose link is one of ours; none for any other link (the event is not ours to touch).
    static std::optional<QString> managedKey(const QUrl &url);
};

} // namespace pelko
