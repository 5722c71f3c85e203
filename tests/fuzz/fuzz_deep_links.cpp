// Links from outside: a link of Pelko's own scheme handed over by the desktop, a notice or a change list, the
// managed-event link read back from the system calendar, and a what's-new page's link and picture addresses.
#include "core/deep_link_kind.h"
#include "events/calendar_sync.h"
#include "fuzz/fuzz_driver.h"
#include "notices/whats_new_state.h"

#include <QUrl>

using namespace Qt::StringLiterals;

namespace pelko::fuzz::deep_links_detail {

QString readLink(const QByteArray &input)
{
    const QString text = QString::fromUtf8(input);
    int links = 0;
    for (const QUrl &url : {QUrl(text), QUrl(text, QUrl::StrictMode), QUrl::fromEncoded(input, QUrl::StrictMode)}) {
        links += isDeepLink(url) ? 1 : 0;
        (void)deepLinkKind(url);
        (void)CalendarSync::managedKey(url);
    }
    (void)WhatsNewState::linkURL(text);
    (void)WhatsNewState::pictureURL(text);
    return u"%1 deep links"_s.arg(links);
}

} // namespace pelko::fuzz::deep_links_detail

PELKO_FUZZ_READER(deep_links)
{
    pelko::fuzz::FuzzReader reader;
    reader.seeds = {"pelko://events", "pelko:settings/appearance", "PELKO://Live/", "pelko://record?x=1#y",
                    "pelko://event?id=exam%7C5B0E9C1A%7C2024-06-01&v=ab12", "pelko:///home//review",
                    "https://example.com/a.png?w=2", "http://127.0.0.1:8080/p.png", " \tpelko://review\n"};
    reader.tokens = {"pelko:", "//", "/", "%", "%00", "%ZZ", "%F0%9F", "?", "#", "&", "=", "@", ":", "[::1]",
                     "xn--", "..", "\\", "appearance", "settings", "event?id=", "\xE2\x80\xAE", "\xEF\xBC\x8F"};
    reader.read = &pelko::fuzz::deep_links_detail::readLink;
    reader.inputs = 10000;
    return reader;
}
