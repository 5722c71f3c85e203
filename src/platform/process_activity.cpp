/*
 * Counts the ProcessActivity objects alive: the constructor adds one and the destructor takes one
 * away, in an atomic counter that threads can share.
 */
#include "platform/process_activity.h"

#include <atomic>

namespace pelko {

namespace process_activity_detail {

std::atomic<int> held{0};

} // namespace process_activity_detail

ProcessActivity::ProcessActivity(const QString &reason) : m_reason(reason)
{
    ++process_activity_detail::held;
}

ProcessActivity::~ProcessActivity()
{
    --process_activity_detail::held;
}

int ProcessActivity::heldCount()
{
    return process_activity_detail::held.load();
}

} // namespace pelko
