#include "core/start_up_workers.h"

#include <QThreadPool>
#include <algorithm>

namespace pelko {
namespace start_up_workers_detail {

QThreadPool &pool()
{
    static QThreadPool threads;
    static const bool sized = [] {
        // As many as the start-up has pieces of work to overlap, never more than the processors.
        threads.setMaxThreadCount(std::min(3, std::max(1, QThreadPool::globalInstance()->maxThreadCount())));
        return true;
    }();
    (void)sized;
    return threads;
}

} // namespace start_up_workers_detail

void runAtStartUp(std::function<void()> work)
{
    start_up_workers_detail::pool().start(std::move(work));
}

void awaitStartUpWork()
{
    start_up_workers_detail::pool().waitForDone();
}

} // namespace pelko
