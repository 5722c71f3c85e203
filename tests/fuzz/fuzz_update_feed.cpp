// The web site's update feed ("latest.json"): the release read strictly, its package address checked and its
// notes cut into the lines an offer shows.
#include "fuzz/fuzz_driver.h"
#include "notices/web_updater.h"

#include <QJsonDocument>

using namespace Qt::StringLiterals;

// Parses the feed, decodes a release from it, and only then checks the package address and cuts up
// the notes. The outcome is "refused" or "read" and depends on the decoding alone, since the
// results of the later steps are discarded.
PELKO_FUZZ_READER(update_feed)
{
    pelko::fuzz::FuzzReader reader;
    // The build number comes once as text with a plus sign and once as a number, so mutations
    // start from both forms.
    reader.seeds = {
        R"({"version":"2.4.0","build":"+216","url":"https://pelko.example/linux/pelko_2.4.0_amd64.deb","sha256":)"
        R"("9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a08","size":48213377,)"
        R"("minimumSystemVersion":"12","notes":{"en":"- Faster\n* Fixes\n\n  \u2022 More","zh-Hans":"\u66f4\u5feb"}})",
        R"({"version":"2.4.1","build":217,"url":"https://pelko.example/linux/../x.deb","sha256":"","size":"big"})",
    };
    reader.tokens = {"{\"", "\":", "null", "1e308", "-0", "\"-9223372036854775809\"", "\"+\"", "\"https://",
                     "/linux/", "..", "%2e%2e", "\"notes\":{\"", "\\n- ", "\\r\\n", "\\ud800", "\\u0000"};
    reader.read = [](const QByteArray &input) {
        const QJsonDocument document = QJsonDocument::fromJson(input);
        // Text that does not parse gives a null document, so it reaches the decoder as Undefined,
        // just as a top-level array does.
        const auto release = pelko::WebUpdater::Release::fromJson(
            document.isObject() ? QJsonValue(document.object()) : QJsonValue(QJsonValue::Undefined));
        if (!release)
            return u"refused"_s;
        (void)pelko::WebUpdater::checkedPackageURL(release->url);
        // Notes are optional; without them the loop runs over an empty list.
        for (const auto &[language, notes] : release->notes.value_or(QList<std::pair<QString, QString>>()))
            (void)pelko::WebUpdater::noteLines(notes);
        return u"read"_s;
    };
    reader.inputs = 10000;
    return reader;
}
