#pragma once
#include <QString>
#include <optional>

namespace pelko {

// The playing time in seconds of the audio or video file at `path`, as its container states it (or as FFmpeg
// estimates it from the streams); nothing when the file cannot be read as media (or the media module is missing).
// Blocks while it reads.
std::optional<double> mediaDurationSeconds(const QString &path);

} // namespace pelko
