#include "ui/recording/end_recording_confirm.h"

#include "account/account_session.h"
#include "core/bilingual_text.h"
#include "core/clock.h"
#include "core/detached_task.h"
#include "core/dialog_center.h"
#include "core/snackbar_center.h"
#include "library/library_store.h"
#include "model/meeting_project.h"
#include "model/transcript_segment.h"
#include "processing/processing_coordinator.h"
#include "processing/summary_skip_reason.h"
#include "recording/recording_controller.h"
#include "recording/recording_store.h"

#include <QPointer>

using namespace Qt::StringLiterals;

namespace pelko {

namespace end_recording_confirm_detail {

DialogAction action(const QString &title, DialogAction::Kind kind, std::function<void()> run = [] {})
{
    return DialogAction{QUuid::createUuid(), title, kind, std::move(run)};
}

// The recording is in the bin; for a few seconds the toast's Undo takes it out again.
void offerUndoOfBin(QPointer<MeetingProject> project, QPointer<LibraryStore> context)
{
    SnackbarCenter::shared().show(appLocalized(u"录音已移到回收站"_s),
                                  [project, context] {
                                      if (!project)
                                          return;
                                      project->setDeletedAt(std::nullopt);
                                      if (context)
                                          (void)context->save();
                                  },
                                  EndRecordingCheck::kUndoSeconds);
}

void moveToBin(MeetingProject &project, LibraryStore *context)
{
    project.setDeletedAt(Clock::shared().now());
    // A failed save leaves the bin date in memory; the next save carries it.
    if (context)
        (void)context->save();
}

QCoro::Task<> discard(QPointer<RecordingController> recorder, QPointer<ProcessingCoordinator> coordinator,
                      QPointer<LibraryStore> context, std::function<void()> leaveToHome)
{
    if (!recorder || !recorder->isActive() || !recorder->project())
        co_return;
    QPointer<MeetingProject> project = recorder->project();
    // The choice is kept before the stop: the stop waits for the engine's last words, and a quit meanwhile ends
    // the process with the stop unfinished (the next launch finishes it on a recording that is already in the bin).
    // The save tells the sync too. A run continued from another device is let go after the stop instead.
    const bool takenOver = recorder->tookOver();
    if (!takenOver)
        moveToBin(*project, context);
    co_await recorder->stop(coordinator, summary_skip_reason::notSaved());
    // A recording continued here from another device is that device's as well: only what was recorded here goes,
    // and nothing goes to the bin, which every device of the account would follow.
    if (takenOver && recorder && recorder->discardTakenOverRun()) {
        recorder->reset();
        if (leaveToHome)
            leaveToHome();
        SnackbarCenter::shared().show(bilingualText(u"这台设备上录的没有保存，这条录音还在另一台设备上。"_s,
                                                    u"What was recorded here wasn’t saved. The recording stays on "
                                                    u"the other device."_s),
                                      {}, EndRecordingCheck::kUndoSeconds);
        co_return;
    }
    if (project && !project->deletedAt())
        moveToBin(*project, context);
    if (recorder)
        recorder->reset();
    if (leaveToHome)
        leaveToHome();
    offerUndoOfBin(project, context);
}

QCoro::Task<> stop(QPointer<RecordingController> recorder, QPointer<ProcessingCoordinator> coordinator,
                   std::optional<QString> skipReason)
{
    if (recorder)
        co_await recorder->stop(coordinator, skipReason);
}

// What the user's choices do on one road: go on as before, throw the recording away, keep its transcript without
// a summary (with the note the user saw), or end it with a summary.
struct Choices {
    QString goOnTitle;
    std::function<void()> discard;
    std::function<void(const QString &note)> keepTranscript;
    std::function<void()> summarize;
};

DialogModel dialog(EndRecordingOutcome outcome, const Choices &choices)
{
    using Kind = DialogAction::Kind;
    const DialogAction goOn = action(choices.goOnTitle, Kind::cancel);
    DialogModel model;
    model.id = QUuid::createUuid();
    model.width = EndRecordingCheck::kDialogWidth;
    switch (outcome) {
    case EndRecordingOutcome::nothingRecognised:
        model.title = appLocalized(u"这段录音没有识别到内容"_s);
        model.message = appLocalized(
            u"没有可以保存的转录，也不会生成 AI 总结。结束后这段录音会移到回收站，需要的话可以在回收站里恢复。"_s);
        model.actions = {goOn, action(appLocalized(u"结束录音，不保存"_s), Kind::destructive, choices.discard)};
        break;
    case EndRecordingOutcome::tooShort:
    case EndRecordingOutcome::thin: {
        const bool shortOne = outcome == EndRecordingOutcome::tooShort;
        model.title = appLocalized(u"录音太短，不会生成 AI 总结"_s);
        model.message = appLocalized(shortOne ? u"这段录音不到 45 秒"_s : u"这段录音里几乎没有内容"_s)
                        + appLocalized(u"，生成总结没有意义。要只保存转录原文吗？不保存的话，这段录音会移到回收站。"_s);
        // Kept as its key: each device that shows the recording says it in its own language.
        const QString note = shortOne ? summary_skip_reason::tooShort() : summary_skip_reason::thin();
        model.actions = {goOn, action(appLocalized(u"不保存"_s), Kind::destructive, choices.discard),
                         action(appLocalized(u"只保存原文"_s), Kind::normal,
                                [keep = choices.keepTranscript, note] { keep(note); })};
        break;
    }
    case EndRecordingOutcome::normal:
        model.title = appLocalized(u"结束这段录音？"_s);
        if (!AccountSession::storedToken()) {
            // Signed out (the server may have ended the session while it recorded), the summary could only fail:
            // the recording is kept with its transcript, and the note says why it has no summary.
            model.message = appLocalized(
                u"录音、转录和翻译都已保存在这台电脑上。现在没有登录，不能生成 AI 总结，结束后只保存原文；这段录音之后不能再接着录。"_s);
            const QString note = summary_skip_reason::signInRequired();
            model.actions = {goOn, action(appLocalized(u"只保存原文"_s), Kind::normal,
                                          [keep = choices.keepTranscript, note] { keep(note); })};
            break;
        }
        model.message = appLocalized(
            u"录音、转录和翻译都已保存在这台电脑上。结束后会请 AI 生成总结，这段录音之后不能再接着录。"_s);
        model.actions = {goOn, action(appLocalized(u"结束并生成 AI 总结"_s), Kind::normal, choices.summarize)};
        break;
    }
    return model;
}

} // namespace end_recording_confirm_detail

EndRecordingOutcome EndRecordingCheck::outcome(double seconds, long long characters, bool textIsComplete)
{
    if (textIsComplete && characters == 0)
        return EndRecordingOutcome::nothingRecognised;
    if (seconds < kMinimumSeconds)
        return EndRecordingOutcome::tooShort;
    if (textIsComplete && characters <= kThinCharacters)
        return EndRecordingOutcome::thin;
    return EndRecordingOutcome::normal;
}

void confirmEndRecording(RecordingController &recorder, ProcessingCoordinator *coordinator, LibraryStore *context,
                         std::function<void()> leaveToHome)
{
    using namespace end_recording_confirm_detail;
    if (!recorder.isActive() || DialogCenter::shared().current())
        return;
    // Counted as seen: live text not yet made into lines still holds speech, and ending flushes it into lines.
    const EndRecordingOutcome outcome = EndRecordingCheck::outcome(recorder.elapsed(), recorder.shownCharacterCount(),
                                                                   !recorder.hasUnheardAudio());

    const QPointer<RecordingController> rec(&recorder);
    const QPointer<ProcessingCoordinator> coord(coordinator);
    const QPointer<LibraryStore> store(context);
    Choices choices;
    choices.goOnTitle = appLocalized(u"继续录音"_s);
    choices.discard = [rec, coord, store, leaveToHome] { runDetached(discard(rec, coord, store, leaveToHome)); };
    choices.keepTranscript = [rec, coord](const QString &note) { runDetached(stop(rec, coord, note)); };
    choices.summarize = [rec, coord] { runDetached(stop(rec, coord, std::nullopt)); };
    DialogCenter::shared().present(dialog(outcome, choices));
}

void confirmEndStoredRecording(MeetingProject &project, LibraryStore *context, std::function<void()> summarize,
                               std::function<void()> showRecording)
{
    using namespace end_recording_confirm_detail;
    // Lines still owed for audio after the last one heard (a crash cut them off), or none at all, are made from the
    // audio later: the text is not all there yet.
    const QList<TranscriptSegment> lines = project.transcript();
    const bool complete = !lines.isEmpty() && RecordingStore::readUntranscribed(project.id()).ranges.isEmpty();
    const EndRecordingOutcome outcome = EndRecordingCheck::outcome(
        project.durationSeconds(), RecordingController::characterCount(lines), complete);
    if (outcome == EndRecordingOutcome::normal) {
        if (summarize)
            summarize();
        return;
    }
    if (DialogCenter::shared().current())
        return;

    const QPointer<MeetingProject> guarded(&project);
    const QPointer<LibraryStore> store(context);
    Choices choices;
    choices.goOnTitle = appLocalized(u"取消"_s);
    choices.discard = [guarded, store] {
        if (!guarded)
            return;
        moveToBin(*guarded, store);
        offerUndoOfBin(guarded, store);
    };
    choices.keepTranscript = [guarded, store, showRecording](const QString &note) {
        if (!guarded)
            return;
        guarded->setStatusRaw(u"completed"_s);
        guarded->setStatusMessage(std::nullopt);
        guarded->setSummarySkipReason(note);
        guarded->setUpdatedAt(Clock::shared().now());
        guarded->refreshSearchText();
        if (store)
            (void)store->save();
        if (showRecording)
            showRecording();
    };
    choices.summarize = summarize;
    DialogCenter::shared().present(dialog(outcome, choices));
}

} // namespace pelko
