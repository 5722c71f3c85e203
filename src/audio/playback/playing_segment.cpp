#include "audio/playback/playing_segment.h"

namespace pelko {

std::optional<qint64> playingSegmentID(double at, const QList<TranscriptSegment> &lines)
{
    // A millisecond of allowance, so that a position read a hair before a line's start already counts as inside.
    const double t = at + 0.001;
    std::optional<qint64> found;
    qsizetype low = 0;
    qsizetype high = lines.size() - 1;
    while (low <= high) {
        const qsizetype middle = low + (high - low) / 2;
        const std::optional<double> &start = lines.at(middle).start;
        if (!start) {
            for (qsizetype i = lines.size() - 1; i >= 0; --i) {
                if (lines.at(i).start && *lines.at(i).start <= t)
                    return lines.at(i).id;
            }
            return std::nullopt;
        }
        if (*start <= t) {
            found = lines.at(middle).id;
            low = middle + 1;
        } else {
            high = middle - 1;
        }
    }
    return found;
}

} // namespace pelko
