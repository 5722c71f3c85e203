/*
 * Keeps one take-over mark, set by markTakeover(), aged out by pendingTakeover() and used up by
 * requestTakeover().
 */
#include "live/live_relay.h"

#include "core/bilingual_text.h"
#include "core/clock.h"
#include "core/snackbar_center.h"

using namespace Qt::StringLiterals;

namespace pelko {

LiveRelay &LiveRelay::shared()
{
    static LiveRelay relay;
    return relay;
}

void LiveRelay::markTakeover(const LiveSession &from)
{
    takeoverNext = true;
    takeoverFrom = from;
    takeoverAt = Clock::shared().now();
}

void LiveRelay::clearTakeover()
{
    takeoverNext = false;
    takeoverFrom.reset();
}

bool LiveRelay::pendingTakeover()
{
    if (!takeoverNext)
        return false;
    const double age = Clock::shared().now().timeIntervalSince(takeoverAt);
    // An age of exactly 30 s still counts; at 30.1 s the mark is cleared, so asking can change the
    // state.
    if (age > kTakeoverMarkSeconds || !takeoverFrom) {
        clearTakeover();
        return false;
    }
    return true;
}

QCoro::Task<std::optional<LiveTakeoverPlan>> LiveRelay::requestTakeover()
{
    std::optional<LiveSession> from = takeoverFrom;
    // The mark goes before the await, so a second call made meanwhile finds none; the copy in
    // `from` keeps the session for the requester.
    clearTakeover();
    if (from && m_requester)
        co_return co_await m_requester(*from);
    SnackbarCenter::shared().show(bilingualText(u"没能接过来，请检查网络"_s, u"Couldn’t take over. Check your connection."_s),
                                  {}, 4.0);
    co_return std::nullopt;
}

} // namespace pelko
