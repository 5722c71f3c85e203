// The inbox's pages and unread counts from the maker's server: every message read (a bad one spoils the page),
// its avatar address resolved and its light-Markdown body turned into a notification's text.
#include "core/date.h"
#include "fuzz/fuzz_driver.h"
#include "notices/inbox_api.h"
#include "notices/inbox_message.h"
#include "notices/inbox_store.h"

#include <QUrl>

using namespace Qt::StringLiterals;

// Feeds one input to both the count decoder and the page decoder, then passes each message of an
// accepted page through the avatar and notification-text steps, so faults behind the decoding show
// up too.
PELKO_FUZZ_READER(inbox)
{
    pelko::fuzz::FuzzReader reader;
    // The first id is 2^53 + 1, which a double cannot hold: read through one, it would become
    // 9007199254740992.
    reader.seeds = {
        R"({"unread":2,"items":[{"id":9007199254740993,"kind":"plan","title":"Plan changed","body":"Your **plan** is )"
        R"(now [Pro](https://pelko.example/p) <https://x.example>","read":true,"created_at":"2025-03-01T08:30:00Z",)"
        R"("category_label":"News","sender_type":"team","sender_avatar_url":"/a.png"},{"id":7,"kind":"notice",)"
        R"("title":"T","body":"B","read":false,"created_at":"2025-03-01T08:30:00.125+08:00","category_label":null,)"
        R"("sender_avatar_url":"https://cdn.example/b.png"}]})",
        R"({"unread":4})",
    };
    reader.tokens = {"{\"", "\":", "[{", "null", "1e308", "-9223372036854775808", "1.5", "\"created_at\":\"",
                     "\"sender_avatar_url\":\"", "//evil.example/x", "../", "**", "[", "](", "<", ">", "`",
                     "\\ud800", "\\u0000", "\\n"};
    reader.read = [](const QByteArray &input) {
        (void)pelko::InboxAPI::decodeCount(input);
        // The time passed in is a constant, not the clock, so a kept input gives the same answer
        // on any day.
        const auto page = pelko::InboxAPI::decodePage(input, pelko::Date::fromUnixSeconds(1'740'800'000));
        if (!page)
            return u"refused"_s;
        for (const pelko::InboxMessage &message : *page) {
            (void)pelko::InboxMessage::resolvedAvatarURL(message.senderAvatarURL, QUrl(u"https://api.pelko.example/"_s));
            (void)pelko::InboxStore::notificationBodyText(message.body);
        }
        return u"%1 messages"_s.arg(page->size());
    };
    // Well above the default of 1500 inputs per run.
    reader.inputs = 10000;
    return reader;
}
