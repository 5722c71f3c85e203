#include "live/live_catch_up.h"

#include "core/clock.h"
#include "live/wire/live_api.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace pelko {

namespace live_catch_up_detail {

// A later page may carry a segment again with newer text: it takes the earlier one's place.
void mergeSegments(QList<LiveSegment> &list, const QList<LiveSegment> &page)
{
    for (const LiveSegment &segment : page) {
        const auto known = std::find_if(list.begin(), list.end(),
                                        [&](const LiveSegment &held) { return held.id == segment.id; });
        if (known != list.end())
            *known = segment;
        else
            list.append(segment);
    }
}

// Only the other device's committed lines ("c" ids, final) make the seed; interim lines would be spoken twice.
QList<LiveSegment> seedSegments(const QList<LiveSegment> &list)
{
    QList<LiveSegment> kept;
    for (const LiveSegment &segment : list) {
        if (segment.final && segment.id.startsWith(u'c'))
            kept.append(segment);
    }
    std::stable_sort(kept.begin(), kept.end(), [](const LiveSegment &a, const LiveSegment &b) {
        const double startA = a.startMs.value_or(0.0);
        const double startB = b.startMs.value_or(0.0);
        if (startA != startB)
            return startA < startB;
        return a.seq.value_or(0) < b.seq.value_or(0);
    });
    return kept;
}

} // namespace live_catch_up_detail

std::chrono::milliseconds liveBackoff(int count)
{
    const qint64 seconds = count >= 4 ? 15 : qint64(1) << count;
    return std::chrono::milliseconds(std::min<qint64>(seconds, 15) * 1000);
}

QCoro::Task<std::optional<LiveNotes>> fetchSessionNotes(QString sessionID)
{
    const QString path = LiveAPI::sessionPath(sessionID, u"/notes"_s);
    for (int attempt = 0; attempt < kNotesFetchAttempts; ++attempt) {
        const LiveReply reply = co_await LiveAPI::send(u"GET"_s, path, std::nullopt, kCatchUpRequestTimeout);
        if (reply.value) {
            if (const std::optional<LiveNotes> notes = LiveNotes::decode(*reply.value))
                co_return notes;
        }
        const bool slept = co_await Clock::shared().sleep(liveBackoff(attempt));
        Q_UNUSED(slept);
    }
    co_return std::nullopt;
}

QCoro::Task<TakeoverSeed> catchUp(QString sessionID)
{
    namespace detail = live_catch_up_detail;
    // The notes come alongside the pages; they are awaited only at the end.
    QCoro::Task<std::optional<LiveNotes>> notesTask = fetchSessionNotes(sessionID);

    QList<LiveSegment> segments;
    qint64 after = 0;
    int failures = 0;
    bool complete = false;
    const QString path = LiveAPI::sessionPath(sessionID, u"/events"_s);
    while (true) {
        const QString query = LiveAPI::query(
            {{u"after"_s, QString::number(after)}, {u"wait"_s, u"0"_s}, {u"device_id"_s, LiveAPI::liveDeviceID()}});
        const LiveReply reply = co_await LiveAPI::send(u"GET"_s, path + query, std::nullopt, kCatchUpRequestTimeout);
        const std::optional<LiveEvents> page = reply.value ? LiveEvents::decode(*reply.value) : std::nullopt;
        if (page) {
            detail::mergeSegments(segments, page->segments);
            if (!page->more.value_or(false)) {
                complete = true;
                break;
            }
            if (page->next > after) {
                after = page->next;
                continue;
            }
        }
        // A failure and a page that makes no progress draw on the same budget; good pages do not refill it.
        const bool slept = co_await Clock::shared().sleep(liveBackoff(failures));
        Q_UNUSED(slept);
        if (++failures >= kCatchUpFailureBudget)
            break;
    }
    std::optional<LiveNotes> notes = co_await notesTask;
    co_return TakeoverSeed{detail::seedSegments(segments), std::move(notes), complete};
}

QCoro::Task<TakeoverSeed> fetchTakeoverSeed(LiveTakeoverPlan plan)
{
    QCoro::Task<TakeoverSeed> caught = catchUp(plan.session.id);
    co_return co_await caught;
}

} // namespace pelko
