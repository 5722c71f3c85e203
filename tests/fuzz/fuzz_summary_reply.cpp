// A language model's summary reply as the summary service reads it (the JSON object in the reply's text), and the
// first summary document made from it when the recording's page opens.
#include "ai/reply_json.h"
#include "fuzz/fuzz_driver.h"
#include "model/document/summary_document.h"
#include "model/meeting_summary.h"
#include "model/summary_style.h"
#include "model/transcript_segment.h"

using namespace Qt::StringLiterals;

PELKO_FUZZ_READER(summary_reply)
{
    pelko::fuzz::FuzzReader reader;
    reader.seeds = {
        "Here you go:\n```json\n{\"overview\": \"The team met (#1, #2). Sources: #3\", \"sections\": [{\"title\": "
        "\"Budget\", \"points\": [\"- Costs rose #2\", \"\\u2022 \\u6765\\u6e90\\uff1a\\u7b2c 4 \\u6bb5\"]}], "
        "\"timeline\": [{\"time\": \"00:01\", \"event\": \"Start\"}], \"conclusion\": \"Done\\uff08#3\\u3001#4\\uff09\","
        " \"decisions\": [{\"text\": \"Ship (Ref: segment 2)\", \"sources\": [2]}], \"actionItems\": [{\"task\": "
        "\"Write #1\", \"owner\": \"Ana\", \"sources\": [1]}], \"uncertainties\": [\"[Source: #9]\"]}\n```",
        "{\"overview\": \"Short.\", \"sections\": [], \"conclusion\": \"\"}",
    };
    reader.tokens = {"#1", "#12, #3", "(#4)", "\xEF\xBC\x88#3\xE3\x80\x81#4\xEF\xBC\x89", "Sources: #", "Ref: segment ",
                     "\xE6\x9D\xA5\xE6\xBA\x90\xEF\xBC\x9A\xE7\xAC\xAC 4 \xE6\xAE\xB5", "\", \"", "[\"", "{\"",
                     "\\u0000", "\\ud800", " ", "\\n", "\\t"};
    reader.read = [](const QByteArray &input) {
        const std::optional<QByteArray> json = pelko::jsonObjectData(QString::fromUtf8(input));
        if (!json)
            return u"no JSON"_s;
        const auto summary = pelko::MeetingSummary::decode(*json);
        if (!summary)
            return u"not a summary"_s;
        const QList<pelko::TranscriptSegment> transcript;
        (void)pelko::SummaryDocument::fromSummary(*summary, transcript, pelko::SummaryStyle(pelko::SummaryStyle::standard));
        return u"summary of %1 sections"_s.arg(summary->sections.size());
    };
    reader.inputs = 1500;
    // Blanks in the model's text, far more than the kept replies hold: each citation pattern once scanned to the end
    // of the run from every position in it.
    const auto padded = [](const QByteArray &blank, int count, const QByteArray &tail) -> QByteArray {
        return "{\"overview\": \"The team met." + blank.repeated(count) + tail + "\", \"sections\": [], \"conclusion\": \"x\"}";
    };
    reader.generatedCases = {
        {u"200000 spaces"_s, [=]() -> QByteArray { return padded(" ", 200000, "Next."); }},
        {u"100000 escaped line breaks before a citation"_s, [=]() -> QByteArray { return padded("\\n", 100000, "(#3)"); }},
        {u"100000 spaces before an unclosed source note"_s, [=]() -> QByteArray { return padded(" ", 100000, "(Sources: 3, 4"); }},
    };
    reader.expected = {
        {u"repro-overview-16000-spaces.json.gz"_s, u"summary of 1 sections"_s},
        {u"repro-overview-8000-spaces.json.gz"_s, u"summary of 1 sections"_s},
        {u"200000 spaces"_s, u"summary of 0 sections"_s},
        {u"100000 escaped line breaks before a citation"_s, u"summary of 0 sections"_s},
        {u"100000 spaces before an unclosed source note"_s, u"summary of 0 sections"_s},
    };
    return reader;
}
