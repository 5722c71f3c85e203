// The change list the maker's server sends for a version: the notes in the in-app language and each note's guide
// (a picture shipped with the program, a tutorial clip, a link, a picture address), made into pages as the sheet
// shows them, and the page the sheet stored last time.
#include "fuzz/fuzz_driver.h"
#include "notices/tutorial_clip.h"
#include "notices/whats_new_state.h"

#include <QJsonDocument>

using namespace Qt::StringLiterals;

PELKO_FUZZ_READER(whats_new)
{
    pelko::fuzz::FuzzReader reader;
    reader.seeds = {
        R"({"entries":[{"version":"2.4.0","notes":{"en":["Flashcards from a lecture","  ","Live captions"],)"
        R"("zh":["\u5361\u7247"]},"guide":[{"shot":"anim-review","link":"pelko://review"},{},)"
        R"({"image":"https://cdn.example/a.png","link":"https://pelko.example/live"}]},)"
        R"({"version":"2.3.0","notes":{"en":["Old"]}}]})",
        R"({"entries":[{"version":"2.4.0","notes":{"zh-Hant":["x"],"en":[]},"guide":[{"shot":"../../etc/passwd"}]}]})",
    };
    reader.tokens = {"{\"", "\":", "[\"", "[{", "null", "1e308", "\"version\":\"2.4.0\"", "\"guide\":[{",
                     "\"shot\":\"", "\"link\":\"pelko://", "\"image\":\"http://127.0.0.1/", "..", "%00",
                     "\\ud800", "\\u0000"};
    reader.read = [](const QByteArray &input) {
        const auto changelog = pelko::WhatsNewState::readChangelog(QJsonDocument::fromJson(input).object(),
                                                                    u"2.4.0"_s, u"zh-Hant"_s);
        if (!changelog)
            return u"refused"_s;
        for (qsizetype i = 0; i < changelog->texts.size(); ++i) {
            (void)pelko::WhatsNewState::defaultShot(changelog->texts.at(i));
            const std::optional<pelko::WhatsNewState::Guide> guide =
                i < changelog->guides.size() ? changelog->guides.at(i) : std::nullopt;
            if (!guide)
                continue;
            if (guide->shot) {
                (void)pelko::WhatsNewState::guideShotName(*guide->shot);
                (void)pelko::tutorialClipFromRawName(guide->shot->trimmed().toLower());
            }
            if (guide->link)
                (void)pelko::WhatsNewState::linkURL(*guide->link);
            if (guide->image)
                (void)pelko::WhatsNewState::pictureURL(*guide->image);
        }
        (void)pelko::WhatsNewState::restoredPage(QString::fromUtf8(input), u"2.4.0"_s,
                                                 int(changelog->texts.size()));
        return u"%1 texts"_s.arg(changelog->texts.size());
    };
    reader.inputs = 10000;
    return reader;
}
