#pragma once
// The sidebar's view of the window's router (its stack, filter and navigation as the sidebar asks them), and the
// window's sidebar made over the application's services.
#include "core/app_language.h"
#include "ui/sidebar/sidebar_router.h"

#include <QPointer>
#include <functional>

class QWidget;

namespace pelko {

class AccountStore;

class AppRouter;
class LibraryStore;
class ProcessingCoordinator;
class RecordingController;

class AppSidebarRouter : public SidebarRouter
{
    Q_OBJECT
public:
    explicit AppSidebarRouter(AppRouter &router, QObject *parent = nullptr);

    Route currentRoute() const override;
    LibraryFilter libraryFilter() const override;
    void setLibraryFilter(const LibraryFilter &filter) override;
    void navigate(const Route &route) override;

private:
    QPointer<AppRouter> m_router;
    Route m_shown = Route::today();
};

// The sidebar over the application's router, library, recorder and processing, with the account area of
// `account` (whose language relaunch starts the new instance through `startProcess` and quits through
// `requestQuit`); its clock is the process clock, read again every minute. `resumeHere` resumes a paused recording
// through the resume-here confirmation.
QWidget *makeAppSidebar(AppRouter &router, LibraryStore &context, RecordingController &recorder,
                        ProcessingCoordinator &coordinator, AccountStore &account,
                        std::function<void()> requestQuit, ProcessStarter startProcess,
                        std::function<void()> resumeHere, QWidget *parent);

} // namespace pelko
