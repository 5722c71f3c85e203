#include "platform/font_configuration.h"

#include <fontconfig/fontconfig.h>
#include <future>
#include <mutex>

namespace pelko::font_configuration {
namespace font_configuration_detail {

struct Read {
    std::once_flag started;
    std::shared_future<void> done;
};

Read &read()
{
    static Read state;
    return state;
}

} // namespace font_configuration_detail

void readInBackground()
{
    font_configuration_detail::Read &state = font_configuration_detail::read();
    std::call_once(state.started, [&state] {
        // FcInit makes the process's current configuration, which every later fontconfig call (Qt's among them)
        // takes as it is.
        state.done = std::async(std::launch::async, [] { (void)FcInit(); }).share();
    });
}

void awaitRead()
{
    font_configuration_detail::Read &state = font_configuration_detail::read();
    if (state.done.valid())
        state.done.wait();
}

} // namespace pelko::font_configuration
