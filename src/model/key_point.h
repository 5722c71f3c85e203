#pragma once
#include "core/stored_json.h"
#include "model/summary_decode_error.h"

#include <QJsonValue>
#include <QString>
#include <expected>
#include <optional>

namespace pelko {

// One main point of a summary section, with the transcript line (segment id) it comes from.
struct KeyPoint {
    QString text;
    std::optional<qint64> source;

    JsonObject toJson() const;
    // A bare string is a key point too; anything but a string or an object fails.
    static std::expected<KeyPoint, SummaryDecodeError> fromJson(const QJsonValue &value);

    bool operator==(const KeyPoint &) const = default;
};

size_t qHash(const KeyPoint &point, size_t seed = 0);

} // namespace pelko
