#pragma once
// Builds a recording's detail page wired to the scene: the router's find-in-page query and advance counter, the
// recording controller's state, the processing coordinator and the library the page saves into.
class QWidget;

namespace pelko {

class AppRouter;
class LibraryStore;
class MeetingProject;

QWidget *makeProjectDetailPage(MeetingProject &project, AppRouter &router, LibraryStore *context, double topInset);

// Leaves the summary-ready notification out while the application shows that recording's page.
void installDetailOnScreenCheck();

} // namespace pelko
