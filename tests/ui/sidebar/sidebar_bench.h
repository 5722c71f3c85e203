#pragma once
// The sidebar on a real library file with the real router, recorder and processing coordinator: folders and
// recordings made to order, the bottom area's occupants as named stand-ins, and every back-fill request recorded.
#include "app/app_router.h"
#include "app/app_sidebar_router.h"
#include "model/course_category.h"
#include "processing/processing_coordinator.h"
#include "recording/recording_fixture.h"
#include "ui/homepage/home_library_fixture.h"
#include "ui/sidebar/app_sidebar.h"
#include "sidebar_test_window.h"

#include <QCoreApplication>
#include <QLabel>

namespace pelko::sidebar_test {

// The recorder held in a phase, without capture.
class HeldRecorder : public test::RecordingUnderTest
{
public:
    using RecordingUnderTest::RecordingUnderTest;
    using RecordingController::setElapsed;
    using RecordingController::setPhase;
    using RecordingController::setProject;
    using RecordingController::setTimerOffset;
};

struct SidebarBench {
    home_test::Library library;
    AppRouter router;
    AppSidebarRouter sidebarRouter{router};
    std::shared_ptr<test::ScriptedEngineFactory> factory = std::make_shared<test::ScriptedEngineFactory>();
    HeldRecorder recorder{RecordingController::Services{
        .makeCaptureSource = [] { return std::make_unique<test::FakeAudioInput>(); },
        .isAppVisible = [] { return true; },
        .engineFactory = factory,
    }};
    ProcessingCoordinator coordinator;
    QStringList backfilled;
    // Before the sidebar, so the sidebar leaves it first.
    std::unique_ptr<QWidget> window;
    std::unique_ptr<AppSidebar> sidebar;

    SidebarBench() { test::holdProcessing(coordinator); }
    ~SidebarBench() { sidebar.reset(); }

    SidebarEnvironment environment()
    {
        SidebarEnvironment env;
        env.context = library.store.get();
        env.router = &sidebarRouter;
        env.recorder = &recorder;
        env.coordinator = &coordinator;
        env.backfill = [this](CourseCategory &folder, LibraryStore &) { backfilled.append(folder.name()); };
        env.makeRecordingCard = [] { return named(u"recordingCard"); };
        env.makeCaptionsRow = [](const LiveSession &) { return named(u"captionsRow"); };
        env.makeAccountArea = [] { return named(u"accountArea"); };
        return env;
    }

    static QWidget *named(const char16_t *name)
    {
        auto *label = new QLabel(QString::fromUtf16(name));
        label->setObjectName(QString::fromUtf16(name));
        label->setFixedHeight(40);
        return label;
    }

    AppSidebar &make(int width = 276, int height = 760)
    {
        sidebar = std::make_unique<AppSidebar>(environment());
        sidebar->resize(width, height);
        settle();
        return *sidebar;
    }

    // The sidebar in an active window, filling it, for what needs a screen: focus, popups, geometry.
    void showInWindow(int width = 300, int height = 800)
    {
        window = shownWindow(width, height);
        sidebar->setParent(window.get());
        sidebar->setGeometry(0, 0, width, height);
        sidebar->show();
        settle();
    }

    // Lets queued clicks, rebuilds and deletions run.
    void settle()
    {
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            if (sidebar)
                sidebar->flush();
        }
    }

    CourseCategory *folder(const QString &name, qint64 sortIndex, std::optional<qint64> color = std::nullopt)
    {
        auto made = std::make_unique<CourseCategory>(name, sortIndex);
        made->setColorIndex(color);
        CourseCategory *folder = library.store->insert(std::move(made));
        (void)library.store->save();
        return folder;
    }

    MeetingProject *recording(const QString &title, const CourseCategory *folder = nullptr, bool binned = false)
    {
        MeetingProject *project = library.recording(title);
        if (folder)
            project->setCategoryID(folder->id());
        if (binned)
            project->setDeletedAt(library.clock->now());
        (void)library.store->save();
        return project;
    }
};

} // namespace pelko::sidebar_test
