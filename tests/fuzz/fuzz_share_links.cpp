// Share links: the server's reply to a publish (the page's token and address) and the link cache as stored, which
// another version or a damaged settings file may have written; each token is then checked as a path would use it.
#include "fuzz/fuzz_driver.h"
#include "integrations/share_api.h"
#include "integrations/share_link_store.h"

using namespace Qt::StringLiterals;

namespace pelko::fuzz::share_links_detail {

QString readLinks(const QByteArray &input)
{
    const auto link = share_link_store_detail::decodeLink(input);
    if (link)
        (void)ShareAPI::sharePath(link->token);
    const auto links = share_link_store_detail::decodeLinks(input);
    for (const ShareLinkStore::Link &listed : links)
        (void)ShareAPI::sharePath(listed.token);
    (void)ShareAPI::sharePath(QString::fromUtf8(input));
    return u"%1 link, %2 listed"_s.arg(link ? 1 : 0).arg(links.size());
}

} // namespace pelko::fuzz::share_links_detail

PELKO_FUZZ_READER(share_links)
{
    pelko::fuzz::FuzzReader reader;
    reader.seeds = {
        R"({"token":"a1B2c3D4e5","url":"https://pelko.example/s/a1B2c3D4e5"})",
        R"({"5B0E9C1A-3F1D-4C2B-9A77-0D4F2E6B8C11":{"token":"tok_1","url":"https://pelko.example/s/tok_1"},)"
        R"("0d4f2e6b-8c11-4c2b-9a77-5b0e9c1a3f1d":{"token":"x","url":"u"}})",
        "a1B2c3D4e5",
    };
    reader.tokens = {"{\"", "\":", "\"token\":\"", "\"url\":\"", "../", "%2F", "?", "#", "/", "null", "\\u0000",
                     "\\ud800", "\xE2\x80\xAE"};
    reader.read = &pelko::fuzz::share_links_detail::readLinks;
    reader.inputs = 10000;
    return reader;
}
