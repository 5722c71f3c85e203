#pragma once
// One weekly class meeting of a timetable: a course on one weekday (1 = Monday ... 7 = Sunday) at a time of day in
// minutes after local midnight, optionally only in some teaching weeks. Its JSON is read field by field: a key
// that is missing, null or of another type takes its default, so a course object read from disk or from another
// device never fails as a whole.
#include "core/date.h"
#include "core/stored_json.h"

#include <QJsonValue>
#include <QList>
#include <QString>
#include <QUuid>
#include <optional>

namespace pelko {

struct TimetableCourse {
    QUuid id = QUuid::createUuid();
    QString title;
    int weekday = 1;
    // Wall-clock minutes; nothing forces start < end, so readers that need a length check it.
    qint64 start = 480;
    qint64 end = 540;
    QString location;
    QString teacher;
    // Teaching weeks it meets in (1 = the term's first week); absent = every week.
    std::optional<QList<qint64>> weeks;
    // Index into the course palette; absent = the colour of the title's key.
    std::optional<qint64> color;
    // Minutes before the class for its reminder and calendar alarm; negative = neither; absent = no reminder.
    std::optional<qint64> alert;
    QString code;

    bool operator==(const TimetableCourse &) const = default;

    // Every key, except "weeks", "color" and "alert" when absent.
    JsonObject toJson() const;
    // Nothing only for a value that is not an object. A present integer "weekday" is clamped into 1...7.
    static std::optional<TimetableCourse> fromJson(const QJsonValue &value);

    // Whether the class runs at that moment, by the local time of day.
    bool isInSession(Date date) const;
    // "08:05 – 09:50".
    QString timeText() const;
};

size_t qHash(const TimetableCourse &course, size_t seed = 0);

} // namespace pelko
