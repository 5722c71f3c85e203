#pragma once
// What the live pane's status strip, notices and result row show, apart from their widgets: the time the meter
// shows, the chip's glyph for each phase, which notices stack in which order, and the state and texts of the row
// that follows a finished recording.
#include "recording/recording_controller.h"

#include <QList>
#include <QString>
#include <optional>

namespace pelko {

class MeetingProject;

namespace recording_status {

// The meter's seconds: the running time while the recorder is active, afterwards the saved duration when known.
double meterSeconds(bool recorderActive, double timerOffset, double elapsed, std::optional<double> savedSeconds);

// How the status chip marks a phase.
struct ChipGlyph {
    enum class Kind : quint8 { pulsingDot, symbol };
    enum class Tint : quint8 { recordingRed, orange, brand, grey };
    Kind kind = Kind::symbol;
    QString symbol;
    // Points of the symbol; the dot has its own size.
    qreal size = 6;
    Tint tint = Tint::grey;
    // Tool tip; empty for none.
    QString help;
};
ChipGlyph chipGlyph(RecordingController::Phase phase);
// The chip's accessibility label for `clock`, the shown time.
QString chipAccessibleLabel(RecordingController::Phase phase, const QString &clock);

// The notices above the transcript, in the order they stack.
enum class Notice : quint8 { error, transcriptionWarning, automaticPause, translationFailure, result };
struct NoticeInputs {
    RecordingController::Phase phase = RecordingController::Phase::idle;
    bool hasProject = false;
    std::optional<QString> errorMessage;
    std::optional<QString> transcriptionWarning;
    std::optional<QString> autoPauseReason;
    bool translationOn = false;
    std::optional<QString> translationError;
    bool dismissedTranslationError = false;
};
QList<Notice> noticeStack(const NoticeInputs &inputs);
// The translation failure's text: the error, then that the transcript is unaffected.
QString translationFailureText(const QString &error);

// The result row after a recording.
enum class FinishedState : quint8 { failed, summarizing, skipped, summarized };
FinishedState finishedState(const QString &statusRaw, bool hasSummary, const std::optional<QString> &skipReason);
FinishedState finishedState(const MeetingProject &project);
// "总结没有生成：<reason>。录音和转录已保存。" with the reason's own full stops and spaces trimmed off.
QString summaryFailureText(const std::optional<QString> &errorMessage);

} // namespace recording_status
} // namespace pelko
