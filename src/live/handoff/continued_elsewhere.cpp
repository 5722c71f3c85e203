/*
 * Describes a recording that was handed off to another device, judges whether waiting for it still
 * makes sense, and ends that wait by starting a summary here. The text and the staleness check
 * both ask the watcher for the other device's session, and a session found there outweighs what
 * the project has stored. The short overloads fill in the shared watcher or the current
 * coordinator.
 */
#include "live/handoff/continued_elsewhere.h"

#include "core/bilingual_text.h"
#include "core/clock.h"
#include "library/library_store.h"
#include "live/handoff/handoff_confirmations.h"
#include "live/relay/handoff_pending.h"
#include "live/watcher/live_watcher.h"
#include "model/meeting_project.h"
#include "model/project_status.h"
#include "processing/processing_coordinator.h"

using namespace Qt::StringLiterals;

namespace pelko {

QString continuedElsewhereText(const MeetingProject &project)
{
    return continuedElsewhereText(project, LiveWatcher::shared());
}

QString continuedElsewhereText(const MeetingProject &project, const LiveWatcher &watcher)
{
    const std::optional<LiveSession> session = watcher.otherSession(project);
    if (!session) {
        // With no live session, the project's status message is used as the device name, so
        // whatever is stored there appears inside the sentence. A missing or empty one gives the
        // generic wording.
        const std::optional<QString> stored = project.statusMessage();
        const QString device = stored && !stored->isEmpty() ? *stored : bilingualText(u"另一台设备"_s, u"another device"_s);
        return bilingualText(u"已在 "_s + device + u" 上继续，录完后会同步完整的转录和总结。"_s,
                             LocalizedText(u"Continued on %@. The full transcript and summary sync here when it ends."_s,
                                           {device}));
    }
    const QString &device = session->deviceName;
    if (liveSessionPaused(*session))
        return bilingualText(u"已暂停 · 在 "_s + device + u" 上"_s, LocalizedText(u"Paused · on %@"_s, {device}));
    return bilingualText(u"正在 "_s + device + u" 上录音"_s, LocalizedText(u"Recording on %@"_s, {device}));
}

bool handoffLooksStale(const MeetingProject &project)
{
    return handoffLooksStale(project, LiveWatcher::shared());
}

bool handoffLooksStale(const MeetingProject &project, const LiveWatcher &watcher)
{
    if (project.status() != ProjectStatus::handedOff)
        return false;
    if (watcher.otherSession(project))
        return false;
    // The limit itself still counts as recent: 600 seconds after the last update gives false, 601
    // seconds goes on to the transcript check. Any change that moves updatedAt starts the wait
    // again.
    if (Clock::shared().now().timeIntervalSince(project.updatedAt()) <= kHandoffStaleSeconds)
        return false;
    return project.hasTranscript();
}

void summarizeHandedOffHere(MeetingProject &project, LibraryStore &context)
{
    summarizeHandedOffHere(project, context, ProcessingCoordinator::current());
}

void summarizeHandedOffHere(MeetingProject &project, LibraryStore &context, ProcessingCoordinator *coordinator)
{
    // Rewrites the table only when it held the recording, so an unreadable table is left as it is.
    HandoffPending::forget(project.id());
    // Leaving the handedOff status makes handoffLooksStale false at once. The status, message and
    // time are set before the save so that they are written together, and before the coordinator
    // receives the project.
    project.setStatusRaw(ProjectStatus(ProjectStatus::analyzing).toRaw());
    project.setStatusMessage(appLocalized(u"正在生成 AI 总结…"_s));
    project.setUpdatedAt(Clock::shared().now());
    // A failed save keeps the fields set for the next one; the summary goes ahead either way.
    (void)context.save();
    if (coordinator)
        coordinator->start(project, context, false);
}

} // namespace pelko
