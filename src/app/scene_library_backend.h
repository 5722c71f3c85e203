#pragma once
// What the window's account library reads and drives, taken from the scene's recorder and processing queue and
// the process-wide services. Main thread only.
#include "app/account_library.h"
#include "core/observable_flag.h"

#include <QPointer>
#include <QString>
#include <optional>

namespace pelko {

class LibraryStore;
class ProcessingCoordinator;
class RecordingController;

class SceneLibraryBackend final : public AccountLibrary::Backend
{
public:
    SceneLibraryBackend(RecordingController &recorder, ProcessingCoordinator &coordinator);

    bool recordingBusy() const override;
    bool recordingQuiet() const override;
    bool processing() const override;
    bool applicationHidden() const override;
    bool applicationVisible() const override;

    void loadEvents(const std::optional<QString> &userID, LibraryStore &store) override;
    void syncAccountChanged(const std::optional<QString> &accountID) override;
    void setSyncRunner(std::function<QCoro::Task<>()> runner) override;
    QCoro::Task<> syncNow(AccountStore &account, LibraryStore &store) override;
    std::optional<Date> lastActivity() const override;
    void setLastActivity(Date date) override;
    std::optional<QString> fullySyncedUser() const override;
    void scheduleSync() override;
    void loadTimetable(const std::optional<QString> &userID) override;
    void resumeTimetableImport() override;
    void resumeLocalWipes(AccountStore &account) override;
    void noteSave(const LibrarySave &save, LibraryStore &store, bool idle) override;

    void resetInbox() override;
    QCoro::Task<> refreshInbox() override;
    QCoro::Task<> carryOutPlanRefresh(AccountStore &account) override;
    void retryShareLinkRevokes() override;
    void kickAudioBackup(LibraryStore &store, std::function<bool()> stillCurrent) override;
    QCoro::Task<> dedupeEvents(LibraryStore &store, const QString &userID) override;
    void resetTranslationRunners() override;
    void retryFailedForSignIn(LibraryStore &store) override;
    QCoro::Task<> contentShown() override;

    // The window's content has painted its first frame. The found events' dedupe, a pass over the whole library
    // that shows nothing, waits for it: a catch-up that asks earlier leaves its run to this call.
    void contentPainted();

private:
    struct WaitingDedupe {
        QPointer<LibraryStore> store;
        QString userID;
    };

    RecordingController &m_recorder;
    ProcessingCoordinator &m_coordinator;
    ObservableFlag m_contentPainted;
    std::optional<WaitingDedupe> m_waitingDedupe;
    // The library whose failed runs wait for the content's first frame to be started again (none: null).
    QPointer<LibraryStore> m_waitingRetry;
};

} // namespace pelko
