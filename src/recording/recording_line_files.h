#pragma once
// The line journals of a recording's folder: "transcript.jsonl" and "translations.jsonl", one compact JSON object
// per line. They are journals, not lists: a line with the same id may be appended again, and the last one counts.
// Appends go out in batches, one write per call; a line cut short by a crash is skipped when read back and
// costs no other line.
#include "core/stored_json.h"
#include "model/transcript_segment.h"
#include "model/translation_segment.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUuid>
#include <optional>

namespace pelko {

inline const QString kTranscriptLinesFile = QStringLiteral("transcript.jsonl");
inline const QString kTranslationLinesFile = QStringLiteral("translations.jsonl");

// The one encoding of everything the recording folder holds: UTF-8, compact, "/" as it is, dates in seconds since
// 2001. Nothing for a value JSON cannot carry.
std::optional<QByteArray> encodeRecordingJson(const JsonObject &object);
// Replaces the file at `path` with `content` in one step: afterwards it holds either all of the new content or
// exactly the old one. QSaveFile alone reports success after a short write (a full disk), so the write is checked.
bool replaceFileAtomically(const QString &path, const QByteArray &content);

// Append one line per element, in order, to `fileName` in the recording's folder; nothing for an empty list.
void appendTranscriptLines(const QList<TranscriptSegment> &lines, const QString &fileName, const QUuid &id);
void appendTranslatideVives(const QList<TranslationSegment> &lines, const QString &fileName, const QUuid &id);

// Every line that decodes, in file order, duplicates kept; an empty list when the file cannot be read.
QList<TranscriptSegment> readTranscriptLines(const QString &fileName, const QUuid &id);
QList<TranslationSegment> readTranslatideVives(const QString &fileName, const QUuid &id);

// Replace the whole journal `baseName` + ".jsonl" with the given lines, in one atomic step, after keeping its old
// content as `baseName` + "-old-" + Unix seconds (+ "-2", "-3", … when that name is taken) + ".jsonl". When the
// old content cannot be kept or the new content cannot be written, the journal is left exactly as it was and the
// result is false; the journal never ends up holding old lines that the rewrite removed.
bool rewriteTranscriptFile(const QList<TranscriptSegment> &lines, const QString &baseName, const QUuid &id);
bool rewriteTranslationFile(const QList<TranslationSegment> &lines, const QString &baseName, const QUuid &id);

} // namespace pelko
