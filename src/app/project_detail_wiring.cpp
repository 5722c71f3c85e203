/*
 * Fills the detail page's service table with callbacks onto the app's shared objects, builds the
 * page, then connects their change signals to it. The page asks through the callbacks, and the
 * signals tell it when something has changed. The router and the library are held by guarded
 * pointers, so a callback that runs after they are gone does nothing or answers empty. The review
 * pane maker comes from a process-wide slot, which has to be filled before a page is made.
 */
#include "app/project_detail_wiring.h"

#include "app/app_router.h"
#include "audio/playback/transcript_player.h"
#include "events/local_reminders.h"
#include "integrations/summary_ready_notification.h"
#include "library/library_store.h"
#include "model/meeting_project.h"
#include "model/transcript_segment.h"
#include "platform/local_notification_center.h"
#include "processing/processing_coordinator.h"
#include "recording/recording_controller.h"
#include "ui/chat/chat_panel.h"
#include "ui/detail/project_detail_view.h"
#include "ui/homepage/home_environment.h"
#include "ui/homepage/interrupted_banner.h"
#include "ui/kit/app_visibility.h"
#include "ui/transcript/transcript_play_control.h"
#include "ui/transcript/transcript_tools.h"

#include <QCoroTask>


namespace pelko {

namespace project_detail_wiring_detail {

// The desktop knows no refusal: until the user agrees on our primer the permission stays undecided.
QCoro::Task<NotificationPermission> summaryNoticePermission()
{
    co_return LocalNotificationCenter::shared().authorization() == NotificationAuthorization::authorized
        ? NotificationPermission::authorized
        : NotificationPermission::notDetermined;
}

// A primer the user declined in the last three days is not shown again for a summary.
QCoro::Task<bool> ensureSummaryNoticeAuthorization()
{
    // Hands on the task of the reminders as it is, without being a coroutine itself.
    return LocalReminders::shared().ensureNotificationAuthorization();
}

// The page's view of the one transcript player the app keeps.
class SharedPlayer final : public ProjectDetailView::Player
{
public:
    void load(MeetingProject &project, bool recordingActive) override
    {
        TranscriptPlayer::shared().load(project, recordingActive);
    }
    void unload(const QUuid &projectID) override { TranscriptPlayer::shared().unload(projectID); }
    void requestAudio(const QUuid &projectID) override { TranscriptPlayer::shared().requestDownload(projectID); }
    // Asks the play control rather than the player, so the page and the control go by the same
    // test of whether there is audio to play.
    bool holdsAudio(const QUuid &projectID) const override { return TranscriptPlayControl::isAvailable(projectID); }
};

// The slot lives inside the function, so it is constructed on first use, whatever the order of
// static initialization. It is returned by reference so that the setter and the page builder share
// it, and it holds an empty function until the setter has run.
std::function<QWidget *(MeetingProject &)> &reviewPaneMaker()
{
    static std::function<QWidget *(MeetingProject &)> maker;
    return maker;
}

} // namespace project_detail_wiring_detail

void setDetailReviewPaneMaker(std::function<QWidget *(MeetingProject &)> maker)
{
    // Each page takes a copy of the function when it is made, so replacing it here leaves pages
    // already open with the one they had.
    project_detail_wiring_detail::reviewPaneMaker() = std::move(maker);
}

QWidget *makeProjectDetailPage(MeetingProject &project, AppRouter &router, LibraryStore *context, double topInset)
{
    ProjectDetailView::Services services;
    services.context = context;
    // This pointer is fixed when the page is built, while the callbacks below look the coordinator
    // up again on each call and cope with there being none.
    services.coordinator = ProcessingCoordinator::current();
    // The adapter has no state of its own and each call names its recording, so one instance
    // serves all pages. Being static, it also outlives any page that holds its address.
    static project_detail_wiring_detail::SharedPlayer player;
    services.player = &player;
    services.cancelProcessing = [](MeetingProject &project) {
        if (ProcessingCoordinator *coordinator = ProcessingCoordinator::current())
            coordinator->cancel(project);
    };
    services.makeSidePanel = [topInset](MeetingProject &project) -> QWidget * {
        auto *panel = new ChatPanel;
        panel->setProject(&project);
        // The transcript is read when the panel is made, not when the page is, so a panel opened
        // later starts with the lines of that moment.
        panel->setSegments(project.transcript());
        panel->setTopInset(topInset);
        return panel;
    };
    services.pageQuery = [r = QPointer<AppRouter>(&router)] { return r ? r->pageQuery() : QString(); };
    services.setPageQuery = [r = QPointer<AppRouter>(&router)](const QString &query) {
        if (r)
            r->setPageQuery(query);
    };
    services.open = [r = QPointer<AppRouter>(&router)](ProjectDetailView::Destination destination) {
        // Settings is the one destination told apart; any other value leads home.
        if (r)
            r->navigate(destination == ProjectDetailView::Destination::settings ? Route::settings() : Route::home());
    };
    services.recordingActive = [] {
        RecordingController *recorder = RecordingController::shared();
        // Without a recorder the answer is false, the same as for one that is idle.
        return recorder && recorder->isActive();
    };
    services.makePlayControl = []() -> QWidget * { return new TranscriptPlayControl(TranscriptPlayer::shared()); };
    services.transcriptPlayer = &TranscriptPlayer::shared();
    services.makeTranscriptTools = [context = QPointer<LibraryStore>(context)](
                                       MeetingProject &project, const QList<TranscriptSegment> &segments,
                                       bool compact) -> QWidget * {
        auto *tools = new TranscriptTools(project, compact);
        tools->setSegments(segments);
        // The tools get a way to save without knowing the library. Once the library is closed and
        // destroyed, the guarded pointer is null and the call does nothing.
        tools->saveProject = [context] {
            if (context)
                (void)context->save();
        };
        return tools;
    };
    services.retranslate = [context = QPointer<LibraryStore>(context)](MeetingProject &project,
                                                                       const QList<TranscriptSegment> &lines) {
        ProcessingCoordinator *coordinator = ProcessingCoordinator::current();
        // Both are needed: the coordinator does the work, and the library is passed by reference,
        // so a null pointer has to be ruled out before it is dereferenced.
        if (coordinator && context)
            coordinator->translateSegments(lines, project, *context);
    };
    services.makeWaysOn = [r = QPointer<AppRouter>(&router), context = QPointer<LibraryStore>(context)](
                              MeetingProject &project) -> QWidget * {
        // Built anew on each call, so the banner gets the recorder and coordinator of that moment
        // rather than those from when the page was made.
        HomeEnvironment environment;
        environment.context = context;
        environment.recorder = RecordingController::shared();
        environment.coordinator = ProcessingCoordinator::current();
        environment.translationCenter =
            environment.coordinator ? environment.coordinator->translationCenter() : nullptr;
        environment.openWorkspace = [r] {
            if (r)
                r->navigate(Route::workspace());
        };
        environment.openDetail = [r](const QUuid &id) {
            // The banner sits on a recording's own page, so a request to open that same recording
            // finds its route already current and must not navigate again.
            if (r && r->currentRoute() != Route::detail(id))
                r->navigate(Route::detail(id));
        };
        return new InterruptedBanner(&project, std::move(environment));
    };
    services.makeReviewPane = project_detail_wiring_detail::reviewPaneMaker();
    // The services are moved into the page, so nothing below may read them.
    auto *page = new ProjectDetailView(project, std::move(services), topInset);
    // The play control shows while the player holds this recording's audio, which it loads in its own time.
    QObject::connect(&TranscriptPlayer::shared(), &TranscriptPlayer::projectIDChanged, page,
                     &ProjectDetailView::playerChanged);
    QObject::connect(&TranscriptPlayer::shared(), &TranscriptPlayer::stateChanged, page,
                     &ProjectDetailView::playerChanged);
    // The page is the receiver in these connections, so Qt drops them when the page is destroyed,
    // although the router and the player live on.
    QObject::connect(&router, &AppRouter::pageQueryChanged, page, &ProjectDetailView::pageQueryChanged);
    QObject::connect(&router, &AppRouter::pageSearchAdvanceChanged, page, &ProjectDetailView::pageSearchAdvanced);
    if (RecordingController *recorder = RecordingController::shared()) {
        // The phase can change without recording starting or stopping, so the lambda remembers the
        // last active state and passes on only the flips. If the page is built while active and
        // the next phases read active, active, inactive, the page is told once, with false. The
        // lambda has to be mutable to update its own copy of the state.
        QObject::connect(recorder, &RecordingController::phaseChanged, page,
                         [page, recorder, was = recorder->isActive()]() mutable {
                             const bool active = recorder->isActive();
                             if (active != was)
                                 page->recordingActiveChanged(active);
                             was = active;
                         });
    }
    return page;
}

void installDetailOnScreenCheck()
{
    // The environment is given functions rather than values, so visibility, the open recording and
    // the permission can be read at the time a notice is considered, not at installation.
    SummaryNoticeEnvironment environment;
    environment.visible = [] { return AppVisibility::shared().visible(); };
    environment.openedRecordingID = [] { return ProjectDetailView::visibleDetailProjectID(); };
    environment.permission = project_detail_wiring_detail::summaryNoticePermission;
    environment.ensureAuthorization = project_detail_wiring_detail::ensureSummaryNoticeAuthorization;
    setSummaryNoticeEnvironment(std::move(environment));
}

} // namespace pelko
