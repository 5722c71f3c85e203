// The live feed taking in the pages of a session's history one after another, as a viewer of another device's
// recording takes them: each line of the input is one events reply, placed into the feed's captions.
#include "fuzz/fuzz_driver.h"
#include "live/feed/live_feed.h"
#include "live/wire/live_wire.h"

#include <QJsonDocument>
#include <QJsonObject>

using namespace Qt::StringLiterals;

namespace pelko::fuzz::live_feed_detail {

QString readPages(const QByteArray &input)
{
    std::optional<LiveFeed> feed;
    for (const QByteArray &line : input.split('\n')) {
        const std::optional<LiveEvents> events = LiveEvents::decode(line);
        if (!events)
            continue;
        if (!feed)
            feed.emplace(events->session);
        feed->apply(*events, 0.05);
    }
    if (!feed)
        return u"refused"_s;
    const QList<LiveSegment> &segments = feed->segments();
    if (segments.isEmpty())
        return u"no captions"_s;
    return u"%1 captions, first %2, last %3"_s.arg(segments.size()).arg(segments.first().id, segments.last().id);
}

} // namespace pelko::fuzz::live_feed_detail

PELKO_FUZZ_READER(live_feed)
{
    pelko::fuzz::FuzzReader reader;
    const QByteArray session = R"({"id":"S1","device_id":"dev-a","device_name":"Desk","platform":"mac",)"
                               R"("status":"recording","elapsed_ms":1200,"seq":4})";
    reader.seeds = {
        R"({"session":)" + session
            + R"(,"segments":[{"id":"s1","seq":1,"start_ms":4000,"text":"Later","final":true}],"next":1})" + '\n'
            + R"({"session":)" + session
            + R"(,"segments":[{"id":"s0","seq":0,"start_ms":0,"end_ms":900,"text":"Earlier","final":true},)"
              R"({"id":"live","start_ms":5000,"text":"typing","final":false}],"next":2,"more":true})",
    };
    reader.tokens = {"{\"", "\":", "[{", "null", "-1e308", "\"start_ms\":", "\"id\":\"s1\"", "\"text\":\"", "\n"};
    reader.read = &pelko::fuzz::live_feed_detail::readPages;
    reader.expected = {{u"live-feed-backwards-8000-pages.jsonl.gz"_s, u"8000 captions, first s7999, last s0"_s}};
    return reader;
}
