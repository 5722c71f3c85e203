#include "app/scene_library_backend.h"

#include "account/wipe/local_wipe_run.h"
#include "core/clock.h"
#include "core/detached_task.h"
#include "events/event_done_sync.h"
#include "events/events_dedupe.h"
#include "events/events_state.h"
#include "integrations/cloudaudio/audio_cloud_sync.h"
#include "integrations/share_link_store.h"
#include "library/library_store.h"
#include "notices/inbox_store.h"
#include "processing/processing_coordinator.h"
#include "recording/recording_controller.h"
#include "sync/sync_engine.h"
#include "timetable/import/timetable_import_center.h"
#include "timetable/timetable_store.h"
#include "ui/kit/app_visibility.h"

#include <QCoroSignal>
#include <QGuiApplication>
#include <QPointer>
#include <functional>
#include <utility>

namespace pelko {

SceneLibraryBackend::SceneLibraryBackend(RecordingController &recorder, ProcessingCoordinator &coordinator)
    : m_recorder(recorder)
    , m_coordinator(coordinator)
{
    TimetableImportCenter::shared().setAppVisibility([] { return AppVisibility::shared().visible(); });
}

bool SceneLibraryBackend::recordingBusy() const
{
    const RecordingController::Phase phase = m_recorder.phase();
    return phase != RecordingController::Phase::idle && phase != RecordingController::Phase::finished;
}

bool SceneLibraryBackend::recordingQuiet() const
{
    const RecordingController::Phase phase = m_recorder.phase();
    return phase == RecordingController::Phase::idle || phase == RecordingController::Phase::paused
           || phase == RecordingController::Phase::finished;
}

bool SceneLibraryBackend::processing() const
{
    return !m_coordinator.tasks().isEmpty();
}

bool SceneLibraryBackend::applicationHidden() const
{
    return QGuiApplication::applicationState() == Qt::ApplicationHidden;
}

bool SceneLibraryBackend::applicationVisible() const
{
    return AppVisibility::shared().visible();
}

namespace scene_library_backend_detail {

// A local change of the events or the timetable: one item key, synchronised after the engine's usual delay.
void noteLocalChange(const QString &itemKey)
{
    SyncEngine::shared().noteChanges({itemKey}, Clock::shared().now(), true, false);
}

} // namespace scene_library_backend_detail

void SceneLibraryBackend::loadEvents(const std::optional<QString> &userID, LibraryStore &store)
{
    EventsState &events = EventsState::shared();
    events.load(userID);
    events.setOnLocalChange(scene_library_backend_detail::noteLocalChange);
    // Done marks of found events tick the to-do blocks of the library just opened.
    events.setOnAIDoneChange([library = QPointer(&store)](const QStringList &keys, bool done) {
        if (library)
            syncEventDoneIntoRecordings(keys, done, *library);
    });
}

void SceneLibraryBackend::syncAccountChanged(const std::optional<QString> &accountID)
{
    SyncEngine::shared().accountChanged(accountID);
}

void SceneLibraryBackend::setSyncRunner(std::function<QCoro::Task<>()> runner)
{
    SyncEngine::shared().setRunner(std::move(runner));
}

QCoro::Task<> SceneLibraryBackend::syncNow(AccountStore &account, LibraryStore &store)
{
    return SyncEngine::shared().syncNow(account, store);
}

std::optional<Date> SceneLibraryBackend::lastActivity() const
{
    return SyncEngine::shared().lastActivity();
}

void SceneLibraryBackend::setLastActivity(Date date)
{
    SyncEngine::shared().setLastActivity(date);
}

std::optional<QString> SceneLibraryBackend::fullySyncedUser() const
{
    return SyncEngine::shared().fullySyncedUser();
}

void SceneLibraryBackend::scheduleSync()
{
    SyncEngine::shared().scheduleSoon();
}

void SceneLibraryBackend::noteSave(const LibrarySave &save, LibraryStore &store, bool idle)
{
    SyncEngine::shared().noteContextSave(save, store, idle);
}

void SceneLibraryBackend::loadTimetable(const std::optional<QString> &userID)
{
    TimetableStore &timetable = TimetableStore::shared();
    timetable.load(userID);
    timetable.setOnLocalChange(scene_library_backend_detail::noteLocalChange);
}

void SceneLibraryBackend::resumeTimetableImport()
{
    TimetableImportCenter::shared().resumePending();
}

void SceneLibraryBackend::resetInbox()
{
    InboxStore::shared().reset();
}

QCoro::Task<> SceneLibraryBackend::refreshInbox()
{
    return InboxStore::shared().refreshUnread();
}

QCoro::Task<> SceneLibraryBackend::carryOutPlanRefresh(AccountStore &account)
{
    return InboxStore::shared().carryOutPlanRefresh(account);
}

void SceneLibraryBackend::retryShareLinkRevokes()
{
    ShareLinkStore::shared().retryPendingRevokes();
}

QCoro::Task<> SceneLibraryBackend::dedupeEvents(LibraryStore &store, const QString &userID)
{
    // A run reads the whole library. While a sync applies its pages, each turn of the event loop between two
    // stretches of a page lets a catch-up in, and every stretch changed the library: a run per catch-up went over
    // a library still filling. The catch-up after the sync runs once over all that the pages brought.
    if (SyncEngine::shared().isSyncing())
        return []() -> QCoro::Task<> { co_return; }();
    if (!m_contentPainted.value()) {
        m_waitingDedupe = WaitingDedupe{&store, userID};
        return []() -> QCoro::Task<> { co_return; }();
    }
    // While the library is read ahead on the pool, reading it here too would hold the window up: once that read
    // is back, from the records it made.
    if (store.isReadingAhead()) {
        store.afterProjectsReadAhead(&store, [store = QPointer<LibraryStore>(&store), userID] {
            if (store)
                runDetached(EventsDedupe::run(*store, userID));
        });
        return []() -> QCoro::Task<> { co_return; }();
    }
    return EventsDedupe::run(store, userID);
}

void SceneLibraryBackend::contentPainted()
{
    m_contentPainted.set(true);
    // Both read every recording: while the library is read ahead on the pool, once that read is back, instead of
    // reading it all again here before the first click.
    const auto afterReadAhead = [](LibraryStore &store, QObject *context, std::function<void(LibraryStore &)> work) {
        if (!store.isReadingAhead()) {
            work(store);
            return;
        }
        store.afterProjectsReadAhead(context, [store = QPointer<LibraryStore>(&store), work = std::move(work)] {
            if (store)
                work(*store);
        });
    };
    if (const std::optional<WaitingDedupe> waiting = std::exchange(m_waitingDedupe, std::nullopt);
        waiting && waiting->store) {
        afterReadAhead(*waiting->store, waiting->store, [userID = waiting->userID](LibraryStore &store) {
            runDetached(EventsDedupe::run(store, userID));
        });
    }
    if (LibraryStore *waiting = std::exchange(m_waitingRetry, nullptr)) {
        afterReadAhead(*waiting, &m_coordinator, [coordinator = &m_coordinator](LibraryStore &store) {
            runDetached(coordinator->retryFailedForSignIn(store));
        });
    }
}

QCoro::Task<> SceneLibraryBackend::contentShown()
{
    if (!m_contentPainted.value())
        co_await qCoro(&m_contentPainted, &ObservableFlag::changed);
}

void SceneLibraryBackend::kickAudioBackup(LibraryStore &store, std::function<bool()> stillCurrent)
{
    AudioCloudSync &backup = AudioCloudSync::shared();
    backup.setRecordingActiveCheck([] {
        const RecordingControllerView *recorder = RecordingControllerView::current();
        return recorder && recorder->isActive();
    });
    backup.kick(store, std::move(stillCurrent));
}

void SceneLibraryBackend::resetTranslationRunners()
{
    m_coordinator.resetTranslationRunners();
}

void SceneLibraryBackend::retryFailedForSignIn(LibraryStore &store)
{
    // Finding the failed ones reads every recording's status: at start, after the pages have painted.
    if (!m_contentPainted.value()) {
        m_waitingRetry = &store;
        return;
    }
    runDetached(m_coordinator.retryFailedForSignIn(store));
}

void SceneLibraryBackend::resumeLocalWipes(AccountStore &account)
{
    LocalWipe::resumePending(account, &m_coordinator);
}

} // namespace pelko
