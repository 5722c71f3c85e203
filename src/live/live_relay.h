#pragma once
// The recording side of live sessions, in the least form the recording page needs: the take-over mark that the
// live viewer sets when the user takes another device's recording over to this computer, and the request that
// fetches the plan to resume from. Main thread only.
#include "core/date.h"
#include "live/live_takeover.h"
#include "live/live_wire.h"

#include <QCoroTask>
#include <QObject>
#include <functional>
#include <optional>

namespace pelko {

class LiveRelay : public QObject
{
    Q_OBJECT
public:
    // A take-over mark counts this many seconds.
    static constexpr double kTakeoverMarkSeconds = 30.0;
    // Asks the server for the plan; none when it failed, after telling the user why.
    using TakeoverRequester = std::function<QCoro::Task<std::optional<LiveTakeoverPlan>>(LiveSession)>;

    static LiveRelay &shared();

    bool takeoverNext = false;
    std::optional<LiveSession> takeoverFrom;
    Date takeoverAt;

    // Marks the relay for a take-over of `from`, now.
    void markTakeover(const LiveSession &from);
    void clearTakeover();
    // A take-over marked at most 30 seconds ago that names a recording; an older mark is cleared.
    bool pendingTakeover();
    // The plan to resume the marked session from. Without a requester or a marked session: none, with the
    // relay's own message.
    QCoro::Task<std::optional<LiveTakeoverPlan>> requestTakeover();
    void setTakeoverRequester(TakeoverRequester requester) { m_requester = std::move(requester); }

private:
    using QObject::QObject;
    TakeoverRequester m_requester;
};

} // namespace pelko
