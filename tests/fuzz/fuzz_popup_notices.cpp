// The notices the maker's server shows in a pop-up: each item of the reply read against the running version and
// the time, its buttons ordered and its accent colour read, as the pop-up centre does before showing one.
#include "core/date.h"
#include "fuzz/fuzz_driver.h"
#include "model/color_theme.h"
#include "notices/app_popup_notice.h"

#include <QJsonArray>
#include <QJsonDocument>

using namespace Qt::StringLiterals;

// Reads a JSON reply into notices for one fixed version and time, then calls what depends on a
// notice's contents: the order of its buttons, and its accent and text colours under each theme.
// Only the number of accepted notices is reported; the other results are discarded, as those calls
// are made just to run them on odd values.
PELKO_FUZZ_READER(popup_notices)
{
    pelko::fuzz::FuzzReader reader;
    reader.seeds = {
        R"({"items":[{"id":"a","title":"Flashcards are here","body":"Make cards **from** a lecture.","show":"daily",)"
        R"("layout":"banner_top","image_position":"background","image_url":" https://x.example/a.png ",)"
        R"("dismissible":false,"accent":"#12A5FF","min_version":"1.8","max_version":"2.0","starts_at":)"
        R"("2024-01-01T00:00:00Z","ends_at":"2030-01-01T00:00:00.5Z","buttons":[{"text":"Open","url":"pelko://review",)"
        R"("style":"primary"},{"text":"Later","style":"secondary"}]},{"id":7,"title":"x","show":"every_launch"}]})",
        R"({"items":[{"id":1.5,"title":"\u6807","layout":"sheet_bottom","accent":" #123 ","image_url":"pelko://events"}]})",
    };
    reader.tokens = {"{\"", "\":", "[{", "null", "1e308", "-0", "\"#", "\"https://", "\"pelko://", "\"buttons\":[{",
                     "\"min_version\":\"", "\"1.9.0.0.1\"", "\"starts_at\":\"", "\\ud800", "\\u0000", "\\u0301"};
    reader.read = [](const QByteArray &input) {
        // Input that is not JSON, or whose top level is not an object, becomes an empty object
        // here, so the loop has no items and the answer is "0 notices".
        const QJsonObject reply = QJsonDocument::fromJson(input).object();
        // Fixed, so that the same input reads the same on any day. It lies between the first
        // seed's starts_at and ends_at, as 1.9 lies between its min_version and max_version.
        const pelko::Date now = pelko::Date::fromUnixSeconds(1'717'200'000);
        int notices = 0;
        for (const QJsonValue &item : reply.value("items"_L1).toArray()) {
            const auto notice = pelko::AppPopupNotice::fromJson(item.toObject(), u"1.9"_s, now);
            if (!notice)
                continue;
            ++notices;
            (void)notice->orderedButtons();
            for (const pelko::ColorTheme &theme : pelko::ColorTheme::all()) {
                (void)notice->accentColor(theme);
                (void)notice->textOnAccent(true, theme);
            }
        }
        return u"%1 notices"_s.arg(notices);
    };
    reader.inputs = 10000;
    return reader;
}
