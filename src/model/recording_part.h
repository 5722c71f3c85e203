#pragma once
// One audio file of a recording made in the app, and where it sits on the recording's time line. A recording
// can be captured as several files one after another; the list of parts, in the order they were added, makes
// them one recording.
#include "core/stored_json.h"

#include <QJsonValue>
#include <QString>
#include <optional>

namespace pelko {

struct RecordingPart {
    // A bare file name inside the recording's folder, not a path.
    QString fileName;
    // Seconds on the recording's time line at which this file's audio begins.
    double startOffset = 0.0;
    // Seconds of audio in this file.
    double duration = 0.0;

    // Numeric: 0 equals -0, and a NaN equals nothing.
    bool operator==(const RecordingPart &) const = default;

    JsonObject toJson() const;
    // Nothing unless all three keys are present with their types.
    static std::optional<RecordingPart> fromJson(const QJsonValue &value);
};

size_t qHash(const RecordingPart &part, size_t seed = 0);

} // namespace pelko
