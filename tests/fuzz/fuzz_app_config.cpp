// The app config the maker's server sends at launch (and the copy of it kept in the settings): the latest release,
// the oldest supported one and the feature flags, then compared with the running version as the store does.
#include "fuzz/fuzz_driver.h"
#include "notices/app_config.h"

using namespace Qt::StringLiterals;

PELKO_FUZZ_READER(app_config)
{
    pelko::fuzz::FuzzReader reader;
    reader.seeds = {
        R"({"update":"u","latest":{"version":"2.4.0","build":216,"url":"https://pelko.example/d","notes":)"
        R"({"en":["Faster","Fixes"],"zh-Hans":["\u66f4\u5feb"]},"soft_update":true},"min_supported":{"version":"2.0",)"
        R"("build":3},"soft_update":false,"min_supported_build":3,"flags":{"a":true,"b":2,"c":"x","d":null,"e":[1]}})",
        R"({"latest":{"build":216.0},"update":null})",
    };
    reader.tokens = {"{\"", "\":", "[\"", "null", "1e308", "-0", "216.5", "9223372036854775808", "\"2.4.0.1.9\"",
                     "\"-1.+2\"", "\"99999999999999999999\"", "\"latest\":{", "\"notes\":{\"", "\"flags\":{",
                     "\\ud800", "\\u0000"};
    reader.read = [](const QByteArray &input) {
        const auto config = pelko::AppConfigPayload::decode(input);
        if (!config)
            return u"refused"_s;
        (void)config->encode();
        if (config->latest) {
            (void)config->latest->id();
            (void)config->latest->localizedNotes(u"zh-Hant"_s);
            (void)pelko::isNewerThan(config->latest->version, config->latest->build, u"2.3.0"_s, 215);
        }
        if (config->minSupported)
            (void)pelko::isNewerThan(config->minSupported->version, config->minSupported->build, u"2.3.0"_s, 215);
        return u"read"_s;
    };
    reader.inputs = 10000;
    return reader;
}
