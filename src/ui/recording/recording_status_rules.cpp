/*
 * Derives what the status strip, the notices and the result row show from plain values, keeping no
 * state and changing none. The chip's functions depend on the phase alone, apart from the clock
 * text passed in. noticeStack weighs the phase against messages that may have outlived it. The
 * finishedState overload for a project only unpacks it and leaves the decision to the other one.
 */
#include "ui/recording/recording_status_rules.h"

#include "core/bilingual_text.h"
#include "model/meeting_project.h"
#include "model/project_status.h"

using namespace Qt::StringLiterals;

namespace pelko::recording_status {

double meterSeconds(bool recorderActive, double timerOffset, double elapsed, std::optional<double> savedSeconds)
{
    if (recorderActive)
        return timerOffset + elapsed;
    // The offset counts only while the recorder is active: offset 60 and elapsed 5 show 65.
    // Afterwards, with no saved duration, the elapsed 5 is shown alone.
    return savedSeconds.value_or(elapsed);
}

ChipGlyph chipGlyph(RecordingController::Phase phase)
{
    using Phase = RecordingController::Phase;
    switch (phase) {
    case Phase::recording:
        return {ChipGlyph::Kind::pulsingDot, {}, 7, ChipGlyph::Tint::recordingRed, appLocalized(u"录音中"_s)};
    case Phase::paused:
        return {ChipGlyph::Kind::symbol, u"pause.fill"_s, 8, ChipGlyph::Tint::orange, appLocalized(u"已暂停"_s)};
    case Phase::starting:
    case Phase::stopping:
        return {ChipGlyph::Kind::symbol, u"circle.fill"_s, 6, ChipGlyph::Tint::brand, {}};
    // These fall through to the grey dot below. With no default branch, the compiler can point out
    // a phase added later.
    case Phase::idle:
    case Phase::finished:
        break;
    }
    return {ChipGlyph::Kind::symbol, u"circle.fill"_s, 6, ChipGlyph::Tint::grey, {}};
}

QString chipAccessibleLabel(RecordingController::Phase phase, const QString &clock)
{
    if (phase == RecordingController::Phase::recording)
        return appLocalized(CatalogueKey(u"录音中 %@"_s, {clock}));
    return clock;
}

QList<Notice> noticeStack(const NoticeInputs &in)
{
    // The order of the appends is the order on screen, so moving a block moves its notice.
    QList<Notice> notices;
    if (in.errorMessage)
        notices.append(Notice::error);
    // The live engine's warnings speak of the recording under way ("switching back automatically"); once it has
    // ended they are stale.
    const bool underWay = in.phase == RecordingController::Phase::starting
                          || in.phase == RecordingController::Phase::recording
                          || in.phase == RecordingController::Phase::paused;
    if (in.transcriptionWarning && underWay)
        notices.append(Notice::transcriptionWarning);
    // The reason alone is not enough: one left over after resuming is ignored.
    if (in.phase == RecordingController::Phase::paused && in.autoPauseReason)
        notices.append(Notice::automaticPause);
    // Not tied to a phase, so the failure can stay up after the recording has ended, until it is
    // dismissed or translation is off.
    if (in.translationOn && in.translationError && !in.dismissedTranslationError)
        notices.append(Notice::translationFailure);
    if (in.phase == RecordingController::Phase::finished && in.hasProject)
        notices.append(Notice::result);
    return notices;
}

QString translationFailureText(const QString &error)
{
    return error + appLocalized(u"（原文转录不受影响）"_s);
}

FinishedState finishedState(const QString &statusRaw, bool hasSummary, const std::optional<QString> &skipReason)
{
    const std::optional<ProjectStatus> status = ProjectStatus::fromRaw(statusRaw);
    if (status == ProjectStatus(ProjectStatus::failed))
        return FinishedState::failed;
    // A skip reason counts only when there is no summary. Completed with neither summary nor
    // reason still reads as summarized.
    if (status == ProjectStatus(ProjectStatus::completed))
        return !hasSummary && skipReason ? FinishedState::skipped : FinishedState::summarized;
    // Any other status lands here, including a raw value that names none.
    return FinishedState::summarizing;
}

FinishedState finishedState(const MeetingProject &project)
{
    return finishedState(project.statusRaw(), project.summary().has_value(), project.summarySkipReason());
}

QString summaryFailureText(const std::optional<QString> &errorMessage)
{
    QString reason = errorMessage.value_or(appLocalized(u"未知错误"_s));
    const auto trimmable = [](QChar c) { return c == u'。' || c == u'.' || c == u' '; };
    qsizetype begin = 0;
    qsizetype end = reason.size();
    // The template brings its own full stop, so "Network down. " becomes "Network down". A reason
    // made up only of such characters ends empty, since both loops stop where begin meets end.
    while (begin < end && trimmable(reason.at(begin)))
        ++begin;
    while (end > begin && trimmable(reason.at(end - 1)))
        --end;
    reason = reason.mid(begin, end - begin);
    return appLocalized(CatalogueKey(u"总结没有生成：%@。录音和转录已保存。"_s, {reason}));
}

} // namespace pelko::recording_status
