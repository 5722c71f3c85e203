#pragma once
// What a takeover fetches after this device started recording on: the segments the other device had uploaded,
// page by page from the beginning, and the session's shared notes, fetched alongside. Neither ever fails: an
// unreachable server ends in fewer segments (not complete) or no notes.
#include "live/live_takeover.h"

#include <QCoroTask>
#include <QString>
#include <chrono>
#include <optional>

namespace pelko {

// Failed pages (and pages that make no progress) share this many pauses for the whole catch-up; notes get at most
// this many requests.
inline constexpr int kCatchUpFailureBudget = 6;
inline constexpr int kNotesFetchAttempts = 3;
inline constexpr double kCatchUpRequestTimeout = 20.0;

// The pause after failure `count` (0 first): 1, 2, 4, 8 and then 15 s.
std::chrono::milliseconds liveBackoff(int count);

// The session's final caption segments in time order, its notes, and whether the paging reached the end.
QCoro::Task<TakeoverSeed> catchUp(QString sessionID);
QCoro::Task<std::optional<LiveNotes>> fetchSessionNotes(QString sessionID);
// The seed of a takeover plan: the catch-up of its session.
QCoro::Task<TakeoverSeed> fetchTakeoverSeed(LiveTakeoverPlan plan);

} // namespace pelko
