#pragma once
#include "core/stored_json.h"
#include "model/summary_decode_error.h"

#include <QJsonValue>
#include <QMetaType>
#include <QString>
#include <expected>
#include <optional>

namespace pelko {

// A stretch of the recording, from one transcript line (segment id) to another, with its times when known.
struct TimelineEntry {
    QString title;
    qint64 startSegment = 0;
    qint64 endSegment = 0;
    std::optional<double> startTime;
    std::optional<double> endTime;

    // "12-30-Recursion": start segment, end segment, title. Not unique.
    QString id() const;
    // The label beside the entry: "00:01:05–00:03:10" with both times, "00:01:05" with the start time only, and
    // the segments "#3–#7" without a start time (an end time alone is not shown).
    QString rangeLabel() const;

    JsonObject toJson() const;
    // Fails without a readable start segment; the end segment defaults to the start.
    static std::expected<TimelineEntry, SummaryDecodeError> fromJson(const QJsonValue &value);

    bool operator==(const TimelineEntry &) const = default;
};

size_t qHash(const TimelineEntry &entry, size_t seed = 0);

} // namespace pelko

Q_DECLARE_METATYPE(pelko::TimelineEntry)
