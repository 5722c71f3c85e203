#pragma once
// What the floating captions show at one moment: the last lines of the live transcript with their translations,
// the words still being spoken, and whether a recording runs or is paused. Taken by polling the recorder; the
// caller keeps a snapshot only while it differs from the one it holds.
#include <QList>
#include <QString>
#include <optional>

namespace pelko {

class RecordingController;

struct LiveCaptionSnapshot {
    struct Line {
        // The transcript line's id; -1 for the live line.
        qint64 id = 0;
        // Trimmed, never empty.
        QString text;
        std::optional<QString> translation;
        bool live = false;
        bool operator==(const Line &) const = default;
    };

    static constexpr qint64 kLiveLineID = -1;
    // However far back the reader scrolled, no more lines than this are kept.
    static constexpr int kMaximumWindow = 400;

    QList<Line> lines;
    // The recorder is starting, recording, paused or stopping.
    bool recording = false;
    bool paused = false;

    bool operator==(const LiveCaptionSnapshot &) const = default;

    // The newest `limit` lines of the process's recorder; while not following, enough more to keep the line
    // `anchorID` (the first one shown) in the window.
    static LiveCaptionSnapshot capture(int limit, qint64 anchorID, bool following);
    static LiveCaptionSnapshot capture(const RecordingController *recorder, int limit, qint64 anchorID,
                                       bool following);
};

} // namespace pelko
