// The sync server's replies: a page of changes, the index, a fetch, a conflict's copy, an error body and an
// upload's revision, each read as the sync run reads it, then sorted and filtered as a pull does.
#include "fuzz/fuzz_driver.h"
#include "sync/sync_api.h"
#include "sync/sync_wire.h"

#include <QJsonDocument>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace pelko::fuzz::sync_wire_detail {

// Offers the same bytes to each reply decoder independently, then does the follow-up work on
// whatever was decoded: payloads parsed, index rows sorted and filtered, missing IDs compared. The
// registration below supplies one sample per reply shape and points the runner here. Several
// shapes share the "items" field, so one input may be accepted more than once; the result joins
// the accepted names in the order tried, or says "refused" when there are none.
QString readReplies(const QByteArray &input)
{
    QStringList read;
    if (const auto page = SyncAPI::Page::decode(input)) {
        read << u"page"_s;
        // The run reads each payload once the page is in.
        for (const SyncAPI::Item &item : page->items) {
            (void)splitItemKey(item.kind + u'/' + item.id);
            // The payload is optional, as in the seed's deleted item with null data, so it is
            // tested before it is dereferenced.
            if (item.data)
                (void)QJsonDocument::fromJson(*item.data);
        }
    }
    // Not const, unlike the other replies, because the sort below reorders its items in place
    // before the rows are picked.
    if (auto index = SyncAPI::IndexPage::decode(input)) {
        read << u"index"_s;
        sortNewestFirst(index->items);
        (void)summarizedRecordingRows(index->items);
    }
    if (const auto fetched = SyncAPI::FetchPage::decode(input)) {
        read << u"fetch"_s;
        // The list is compared with itself, so every missing ID, repeated ones included, occurs on
        // both sides.
        QStringList ids;
        for (const SyncAPI::FetchRef &missing : fetched->missing)
            ids << missing.id;
        (void)commonIDs(ids, ids);
    }
    if (SyncAPI::Conflict::decode(input))
        read << u"conflict"_s;
    if (SyncAPI::ErrorBody::decode(input))
        read << u"error body"_s;
    if (SyncAPI::SyncRev::decode(input))
        read << u"revision"_s;
    return read.isEmpty() ? u"refused"_s : read.join(u", "_s);
}

} // namespace pelko::fuzz::sync_wire_detail

PELKO_FUZZ_READER(sync_wire)
{
    pelko::fuzz::FuzzReader reader;
    // Odd values are deliberate parts of the samples: the ID "a/b" puts a second slash in the
    // joined key, one index row has no modification time to sort by, and the last revision is 2^53
    // + 1, which a double would round to 9007199254740992.
    reader.seeds = {
        R"({"items":[{"kind":"recording","id":"5B0E9C1A-3F1D-4C2B-9A77-0D4F2E6B8C11","rev":7,)"
        R"("modified_at":"2025-03-01T09:30:12Z","deleted":false,"data":{"v":1,"name":"Physics","sortIndex":2}},)"
        R"({"kind":"eventmark","id":"a/b","rev":8,"modified_at":"2025-03-01T09:30:12.250Z","deleted":true,"data":null}],)"
        R"("next":8,"more":true,"total":2})",
        R"({"items":[{"kind":"recording","id":"x","deleted":false,"modified_at":"2025-03-01T09:30:12Z","summary":true},)"
        R"({"kind":"category","id":"y","modified_at":"2024-12-31T23:59:59+08:00"},{"kind":"timetable","id":"z"}]})",
        R"({"items":[{"kind":"category","id":"y","rev":3,"data":{"name":"A"}}],"missing":[{"kind":"recording","id":"q"}]})",
        R"({"item":{"kind":"category","id":"y","rev":4,"data":{"name":"B","v":1}}})",
        R"({"error":{"code":"payload_too_large"}})",
        R"({"rev":9007199254740993})",
    };
    reader.tokens = {"{\"", "\":", "[", "]", "null", "true", "1e308", "-1", "9223372036854775807", "1.5",
                     "\"2025-03-01T09:30:12Z\"", "\"0000-00-00T00:00:00Z\"", "{\"kind\":\"recording\",\"id\":\"",
                     "\"rev\":", "\"data\":{", "\"missing\":[", "\\ud800", "\\u0000", "/"};
    reader.read = &pelko::fuzz::sync_wire_detail::readReplies;
    // The runner uses this count unless PELKO_FUZZ_INPUTS holds a positive number.
    reader.inputs = 10000;
    return reader;
}
