// Subtitle files a user imports as a transcript: SubRip and WebVTT, with voice tags naming the speaker.
#include "fuzz/fuzz_driver.h"
#include "import/transcript_text_parser.h"

using namespace Qt::StringLiterals;

// Gives the whole decoded text to two parsers independently: one returns the subtitle segments,
// the other the speaker of a voice tag, if there is one. The summary joins both answers, so a
// change in either shows against the expected text.
PELKO_FUZZ_READER(subtitles)
{
    pelko::fuzz::FuzzReader reader;
    reader.seeds = {
        "1\r\n00:00:01,000 --> 00:00:02,500\r\n<v Host>Welcome back.</v>\r\n\r\n2\r\n00:00:02,500 --> 00:00:04,000\r\n"
        "<i>Thanks</i> for having me.\r\n\r\n3\r\n01:02:03,004 --> 01:02:05,000\r\n- Two lines\r\n- of text\r\n",
        "WEBVTT\n\nNOTE a comment\n\nintro\n00:01.000 --> 00:03.000 align:start\n<v.loud Ana Lee>Hello, \xE4\xB8\x96\xE7\x95\x8C"
        "\n\n00:03.000 --> 00:05.000\n<v Bo>Yes. <c.yellow>Really</c>.\n",
    };
    reader.tokens = {"<v ", "<v.", "<v\t", ">", "</v>", "<i>", "-->", " --> ", "00:00:01,000", "00:01.000", "\r\n\r\n",
                     "WEBVTT\n\n", "\t", "&amp;"};
    reader.read = [](const QByteArray &input) {
        const QString text = QString::fromUtf8(input);
        const QList<pelko::TranscriptSegment> segments = pelko::TranscriptTextParser::parseSubtitles(text);
        const std::optional<QString> speaker = pelko::TranscriptTextParser::voiceTagSpeaker(text);
        // An empty name would read as "speaker of 0 characters", which keeps it apart from no
        // value at all.
        return u"%1 segments, %2"_s.arg(segments.size()).arg(speaker ? u"speaker of %1 characters"_s.arg(speaker->size())
                                                                        : u"no speaker"_s);
    };
    reader.inputs = 1500;
    // No '>' follows a "<v" in these cases, so a search for the tag's end runs to the end of the
    // input. Repeated from each of the last case's 100000 tags, 5 characters apart, that would be
    // about 25 billion steps.
    reader.generatedCases = {
        {u"a voice tag of 1000000 blanks"_s,
         []() -> QByteArray { return "1\n00:00:01,000 --> 00:00:02,000\n<v" + QByteArray(" \t").repeated(500000) + "x\n"; }},
        {u"a voice tag's class of 500000 dots"_s,
         []() -> QByteArray { return "1\n00:00:01,000 --> 00:00:02,000\n<v" + QByteArray(".a").repeated(250000) + " \n"; }},
        {u"100000 open voice tags"_s,
         []() -> QByteArray { return "1\n00:00:01,000 --> 00:00:02,000\n" + QByteArray("<v a ").repeated(100000) + "\n"; }},
    };
    // In the generated cases the unclosed tag names no speaker, yet its cue still counts as a
    // segment. Their keys here repeat the names given in generatedCases, so a renamed case needs
    // both changed.
    reader.expected = {
        {u"repro-voice-tag-200000-tabs.srt.gz"_s, u"1 segments, no speaker"_s},
        {u"a voice tag of 1000000 blanks"_s, u"1 segments, no speaker"_s},
        {u"a voice tag's class of 500000 dots"_s, u"1 segments, no speaker"_s},
        {u"100000 open voice tags"_s, u"1 segments, no speaker"_s},
    };
    return reader;
}
