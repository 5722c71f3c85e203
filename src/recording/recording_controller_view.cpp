/*
 * Keeps one process-wide pointer that the constructor claims and current() hands out.
 */
#include "recording/recording_controller_view.h"

namespace pelko {

namespace recording_controller_view_detail {

RecordingControllerView *g_current = nullptr;

} // namespace

RecordingControllerView *RecordingControllerView::current()
{
    return recording_controller_view_detail::g_current;
}

RecordingControllerView::RecordingControllerView()
{
    recording_controller_view_detail::g_current = this;
}

RecordingControllerView::~RecordingControllerView()
{
    // A controller created before its predecessor is destroyed stays current, because the
    // predecessor finds another address here.
    if (recording_controller_view_detail::g_current == this)
        recording_controller_view_detail::g_current = nullptr;
}

} // namespace pelko
