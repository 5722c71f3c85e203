#include "app/sync_engine_hooks.h"

#include "model/color_theme.h"
#include "model/meeting_project.h"
#include "processing/processing_coordinator.h"
#include "recording/recording_controller.h"
#include "recording/recording_line_files.h"
#include "recording/recording_store.h"
#include "sync/sync_engine.h"
#include "ui/kit/theme_store.h"

#include <QFileInfo>
#include <QPointer>

namespace pelko {

void installSyncEngineRecordingHooks(SyncEngine &engine)
{
    SyncEngine::Services services = engine.services();
    // Both are found anew on every question, through references that forget them when they go away.
    services.isRecordingHere = [](const MeetingProject &project) {
        const QPointer<RecordingController> controller = RecordingController::shared();
        return controller && controller->isActive() && controller->project()
               && controller->project()->id() == project.id();
    };
    services.isProcessingHere = [](const MeetingProject &project) {
        const QPointer<ProcessingCoordinator> coordinator = ProcessingCoordinator::current();
        return coordinator && coordinator->isProcessing(project);
    };
    services.deleteRecordingLocally = &ProcessingCoordinator::deleteRecordingLocally;
    services.resumeInterruptedProcessing = &RecordingController::resumeInterruptedProcessing;
    // A recording made here keeps its lines in journals numbered as the record is: a sync that renumbers the
    // record's lines writes them anew, so that both say the same.
    services.linesReplaced = [](const MeetingProject &project) {
        const QString folder = RecordingStore::directory(project.id());
        if (QFileInfo::exists(folder + u'/' + kTranscriptLinesFile))
            (void)rewriteTranscriptFile(project.transcript(), QStringLiteral("transcript"), project.id());
        if (QFileInfo::exists(folder + u'/' + kTranslationLinesFile))
            (void)rewriteTranslationFile(project.translations(), QStringLiteral("translations"), project.id());
    };
    engine.setServices(std::move(services));
}

void installSyncEngineHooks(SyncEngine &engine, ThemeStore &themes)
{
    installSyncEngineRecordingHooks(engine);
    const QPointer<ThemeStore> store(&themes);
    engine.setAppearance(SyncEngine::Appearance{
        .chosen = [store] { return store ? store->chosen().id : ColorTheme::kDefaultId.toString(); },
        .chosenAt = [store] { return store ? store->chosenAt() : std::nullopt; },
        .applyRemote =
            [store](const QString &theme, std::optional<Date> at) {
                if (store)
                    store->applyRemote(theme, at);
            },
    });
}

} // namespace pelko
