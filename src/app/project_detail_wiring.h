#pragma once
// Builds a recording's detail page wired to the scene: the router's find-in-page query and advance counter, the
// recording controller's state, the processing coordinator and the library the page saves into.
#include <functional>

class QWidget;

namespace pelko {

class AppRouter;
class LibraryStore;
class MeetingProject;

QWidget *makeProjectDetailPage(MeetingProject &project, AppRouter &router, LibraryStore *context, double topInset);

// What fills the Review tab of the pages made from now on; the app hands in the review pane over its review stores.
void setDetailReviewPaneMaker(std::function<QWidget *(MeetingProject &)> maker);

// Leaves the summary-ready notification out while the application shows that recording's page.
void installDetailOnScreenCheck();

} // namespace pelko
