// The promotions the maker's server rotates on the home page (and the copy kept in the settings): the first ten
// items read, their links checked and their date windows tested, as the promotion store does.
#include "core/date.h"
#include "fuzz/fuzz_driver.h"
#include "notices/app_promo.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <algorithm>

using namespace Qt::StringLiterals;

PELKO_FUZZ_READER(promotions)
{
    pelko::fuzz::FuzzReader reader;
    reader.seeds = {
        R"({"rotate_seconds":8,"items":[{"id":"spring","title":"Spring offer","subtitle":"Two months free",)"
        R"("url":"https://pelko.example/offer","accent":"#FF8800","starts_at":"2024-03-01T00:00:00Z",)"
        R"("ends_at":"2024-04-01T00:00:00.250+08:00"},{"id":9,"title":"  \u00e9t\u00e9  ","url":"pelko://review"}]})",
    };
    reader.tokens = {"{\"", "\":", "[{", "null", "1e308", "-1e308", "\"https://", "\"pelko://", "\"starts_at\":\"",
                     "\"2024-02-30T25:61:61Z\"", "\\ud800", "\\u0000", "\\u0301"};
    reader.read = [](const QByteArray &input) {
        const QJsonObject reply = QJsonDocument::fromJson(input).object();
        const QJsonArray items = reply.value("items"_L1).toArray();
        int promotions = 0;
        for (qsizetype i = 0; i < std::min<qsizetype>(items.size(), pelko::AppPromoStore::kMaxItems); ++i) {
            const auto promo = pelko::AppPromo::parse(items.at(i).toObject());
            if (!promo)
                continue;
            ++promotions;
            (void)pelko::validatedLinkURL(promo->url);
            (void)promo->isActive(pelko::Date::fromUnixSeconds(1'711'929'600));
        }
        return u"%1 promotions"_s.arg(promotions);
    };
    reader.inputs = 10000;
    return reader;
}
