#pragma once
// A recording's transcript rebuilt from its audio part files, for a recording that reached processing without
// one. Parts are transcribed one after another, in their stored order, on the device. Stretches of parts can be
// transcribed alone, for audio that was kept while its live lines were lost.
#include "model/recording_part.h"
#include "model/speech_language.h"
#include "transcription/transcription_service.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <optional>

namespace pelko {

class MeetingProject;

// The segments of every part moved onto the recording's time line by the part's start offset and numbered 0, 1, 2,
// … in order. A part in which nothing is recognised adds nothing; so does a part whose file is not inside
// `recordingFolder`. Only when no part adds anything, or there are no parts, does it fail with noSpeech; any other
// error of a part ends it with that error, and the later parts are not read. Reads the project before it first
// waits and never after.
QCoro::Task<TranscriptionResult> transcribeFromParts(const MeetingProject &project, const QString &recordingFolder,
                                                     TranscriptionService &transcriber);
QCoro::Task<TranscriptionResult> transcribeFromParts(QList<RecordingPart> parts, SpeechLanguage language,
                                                     QString recordingFolder, TranscriptionService &transcriber);

// A stretch of one part's audio, in seconds on the recording's time line.
struct PartRange {
    QString part; // the part's file name
    double start = 0;
    double end = 0;
    bool operator==(const PartRange &) const = default;
};

// The segments heard in each range, on the recording's time line and inside their range, in range order and
// numbered 0, 1, 2, … A range of a part that is not listed in `parts` or whose file is not inside
// `recordingFolder`, and a range in which nothing is recognised, add nothing; noSpeech when nothing was added. Any
// other error ends it with that error.
QCoro::Task<TranscriptionResult> transcribePartRanges(QList<RecordingPart> parts, QList<PartRange> ranges,
                                                      SpeechLanguage language, QString recordingFolder,
                                                      TranscriptionService &transcriber);

// The file of a part named `fileName` (synced metadata, perhaps written on another device): only its last path
// component counts, and only a file that is really inside `recordingFolder`, also after following links.
std::optional<QString> recordingPartPath(const QString &recordingFolder, const QString &fileName);

} // namespace pelko
