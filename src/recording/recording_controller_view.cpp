#include "recording/recording_controller_view.h"

namespace pelko {

namespace {

RecordingControllerView *g_current = nullptr;

} // namespace

RecordingControllerView *RecordingControllerView::current()
{
    return g_current;
}

RecordingControllerView::RecordingControllerView()
{
    g_current = this;
}

RecordingControllerView::~RecordingControllerView()
{
    if (g_current == this)
        g_current = nullptr;
}

} // namespace pelko
