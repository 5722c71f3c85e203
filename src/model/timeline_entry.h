#pragma once
#include "core/stored_json.h"
#include "model/summary_decode_error.h"

#include <QJsonValue>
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

    JsonObject toJson() const;
    // Fails without a readable start segment; the end segment defaults to the start.
    static std::expected<TimelineEntry, SummaryDecodeError> fromJson(const QJsonValue &value);

    bool operator==(const TimelineEntry &) const = default;
};

size_t qHash(const TimelineEntry &entry, size_t seed = 0);

} // namespace pelko
