#pragma once
// The one-line status of a recording that runs on another device: who records (or has paused) and the running
// time, as the viewer, the toolbar's live button and the sidebar's live card show it. A caller that shows a running
// clock asks again as time passes; nothing here ticks.
#include "live/watcher/live_clock.h"
#include "live/wire/live_wire.h"

#include <QString>
#include <optional>

namespace pelko {

// `name` cut to `limit` grapheme clusters: a longer name keeps max(limit - 1, 1) of them and ends in "…". No limit
// keeps the whole name.
QString liveLimitedName(const QString &name, std::optional<int> limit);

// The line for `session` with `clock` read at the process clock's present uptime, in the app language.
QString liveStatusLine(const LiveSession &session, const LiveClock &clock, std::optional<int> nameLimit);
// The same with the clock read at monotonic second `at`.
QString liveStatusLine(const LiveSession &session, const LiveClock &clock, std::optional<int> nameLimit, double at);

} // namespace pelko
