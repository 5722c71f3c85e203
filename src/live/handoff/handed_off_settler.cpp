#include "live/handoff/handed_off_settler.h"

#include "core/clock.h"
#include "library/library_store.h"
#include "library/record_query.h"
#include "live/handoff/continued_elsewhere.h"
#include "live/relay/handoff_pending.h"
#include "live/watcher/live_watcher.h"
#include "model/meeting_project.h"
#include "model/project_status.h"
#include "processing/summary_skip_reason.h"

#include <QSet>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace pelko {

HandedOffSettler::HandedOffSettler(LiveWatcher &watcher, std::function<LibraryStore *()> context,
                                   std::function<std::optional<Date>()> lastSynced, QObject *parent)
    : QObject(parent)
    , m_watcher(watcher)
    , m_context(std::move(context))
    , m_lastSynced(std::move(lastSynced))
{
    connect(&m_watcher, &LiveWatcher::answered, this, &HandedOffSettler::check);
}

void HandedOffSettler::check()
{
    LibraryStore *context = m_context ? m_context() : nullptr;
    const std::optional<Date> answered = m_watcher.answeredAt();
    if (!context || !answered)
        return;
    const RecordQuery query{RecordFilter::where(MeetingProject::Property::statusRaw, RecordFilter::Op::equal,
                                                ProjectStatus(ProjectStatus::handedOff).toRaw()),
                            {}};
    const auto found = context->fetchProjects(query);
    if (!found)
        return;
    const Date now = Clock::shared().now();
    const std::optional<Date> synced = m_lastSynced ? m_lastSynced() : std::nullopt;
    QSet<QUuid> waiting;
    for (MeetingProject *project : *found) {
        if (!project || project->deletedAt() || project->status() != ProjectStatus::handedOff)
            continue;
        const QUuid id = project->id();
        // Still recorded or paused on the other device: its version is yet to come.
        if (m_watcher.otherSession(*project)) {
            m_goneSince.remove(id);
            continue;
        }
        waiting.insert(id);
        const Date gone = m_goneSince.contains(id) ? m_goneSince.value(id) : *answered;
        m_goneSince.insert(id, gone);
        // The same limit after which summarising what is here is offered; and a sync well after the session went.
        const Date handedOff = project->updatedAt();
        if (now.timeIntervalSince(handedOff) <= kHandoffStaleSeconds || !synced)
            continue;
        if (synced->timeIntervalSince(gone) < kQuietSyncSeconds
            || synced->timeIntervalSince(handedOff) <= kHandoffStaleSeconds)
            continue;
        keepAsRecordedHere(*project, *context);
        waiting.remove(id);
    }
    for (auto it = m_goneSince.begin(); it != m_goneSince.end();) {
        if (waiting.contains(it.key()))
            ++it;
        else
            it = m_goneSince.erase(it);
    }
}

void HandedOffSettler::keepAsRecordedHere(MeetingProject &project, LibraryStore &context)
{
    // Without its snapshot the recording is this computer's own again: sync sends it like any other.
    HandoffPending::forget(project.id());
    project.setStatusRaw(ProjectStatus(ProjectStatus::completed).toRaw());
    project.setStatusMessage(std::nullopt);
    project.setSummarySkipReason(summary_skip_reason::endedElsewhere());
    project.setUpdatedAt(Clock::shared().now());
    project.refreshSearchText();
    // A failed save keeps the fields for the next one.
    (void)context.save();
}

} // namespace pelko
