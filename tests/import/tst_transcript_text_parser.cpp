// Reading running text, pasted transcripts and subtitles into transcript lines: times, speaker labels, paragraphs
// and their sentence chunks, cue blocks and their clean-up, and the joining of cues into sentences.
#include "core/grapheme_text.h"
#include "import/transcript_text_parser.h"
#include "support/test_metatypes.h"
#include "support/test_registry.h"

#include <QTest>

using namespace Qt::StringLiterals;
using pelko::TranscriptSegment;
using pelko::TranscriptTextParser;

// Tests TranscriptTextParser from its small helpers up to whole inputs: one time, one line, one
// voice tag and one seam between texts, then parsePlainText and parseSubtitles, whose results show
// the same rules at work together. The parser is called through static functions and the class
// keeps no members, so the slots do not depend on each other's order. Most slots are pairs, where
// the _data slot fills the rows that its partner fetches by column name.
class TranscriptTextParserTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void timestamps_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::optional<double>>("seconds");
        QTest::newRow("minutes, point") << u"1:02.5"_s << std::optional(62.5);
        // The comma counts as a decimal point: 1 × 3600 + 2 × 60 + 3.25 = 3723.25.
        QTest::newRow("hours, comma") << u"1:02:03,250"_s << std::optional(3723.25);
        // The leading piece may pass 59, so 90 minutes are 90 × 60 = 5400 seconds.
        QTest::newRow("ninety minutes") << u"90:00"_s << std::optional(5400.0);
        // Each piece is read as a floating-point number, so 1e1 is ten minutes. That is why nan,
        // inf and a minus sign, which such a reading could also accept, have refusing rows of
        // their own.
        QTest::newRow("exponent") << u"1e1:00"_s << std::optional(600.0);
        // The empty optional is spelled with its type because the type streamed into a row must
        // match the column's; std::nullopt would not.
        QTest::newRow("nan") << u"nan:00"_s << std::optional<double>();
        QTest::newRow("infinite") << u"inf:00"_s << std::optional<double>();
        QTest::newRow("negative") << u"-5:00"_s << std::optional<double>();
        QTest::newRow("four pieces") << u"1:2:3:4"_s << std::optional<double>();
        QTest::newRow("one piece") << u"42"_s << std::optional<double>();
        QTest::newRow("space inside") << u"1: 02"_s << std::optional<double>();
        QTest::newRow("word") << u"ab:cd"_s << std::optional<double>();
    }
    void timestamps()
    {
        QFETCH(QString, text);
        QFETCH(std::optional<double>, seconds);
        QCOMPARE(TranscriptTextParser::parseTimestamp(text), seconds);
    }

    void lines_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<std::optional<double>>("time");
        QTest::addColumn<std::optional<QString>>("speaker");
        QTest::addColumn<QString>("text");
        const std::optional<QString> none;
        // The time is 12 × 60 + 5 = 725. The label ends at the colon, so the point in "Dr." does
        // not cut the name short.
        QTest::newRow("time and name") << u"[12:05] Dr. Smith: Good morning"_s << std::optional(725.0)
                                       << std::optional(u"Dr. Smith"_s) << u"Good morning"_s;
        QTest::newRow("round brackets, dash") << u"(00:05) - hi"_s << std::optional(5.0) << none << u"hi"_s;
        QTest::newRow("hours, en dash") << u"(1:02:03) – word"_s << std::optional(3723.0) << none << u"word"_s;
        QTest::newRow("numbered speaker") << u"Speaker 12: ok"_s << std::optional<double>()
                                          << std::optional(u"Speaker 12"_s) << u"ok"_s;
        // When no speaker is recognised, the label and its colon stay in the text, so nothing of
        // the line is lost.
        QTest::newRow("not a speaker") << u"Question: why?"_s << std::optional<double>() << none
                                       << u"Question: why?"_s;
        QTest::newRow("full-width colon") << u"发言人 2： 大家好"_s << std::optional<double>()
                                          << std::optional(u"发言人 2"_s) << u"大家好"_s;
        // Differs from the row above in the missing space after the colon, and that alone keeps
        // the label in the text.
        QTest::newRow("no space after the colon") << u"说话人3：大家好"_s << std::optional<double>() << none
                                                  << u"说话人3：大家好"_s;
        // A label with nothing after it is kept as text; taking it as a speaker would leave a line
        // with no words.
        QTest::newRow("label ends the line") << u"Speaker 1:"_s << std::optional<double>() << none
                                             << u"Speaker 1:"_s;
        QTest::newRow("four words") << u"One Two Three Four: x"_s << std::optional<double>() << none
                                    << u"One Two Three Four: x"_s;
    }
    void lines()
    {
        QFETCH(QString, line);
        QFETCH(std::optional<double>, time);
        QFETCH(std::optional<QString>, speaker);
        QFETCH(QString, text);
        QCOMPARE(TranscriptTextParser::parseLine(line), (pelko::ParsedLine{time, speaker, text}));
    }

    // Timed lines end where the next timed line starts; unlabelled lines in between form their own line without
    // time; a time without text makes nothing and does not carry over to the lines after it.
    void pastedTranscript()
    {
        // Adjacent literals join before the prefix and suffix apply, so the pieces without u still
        // belong to one QString. The line endings are mixed on purpose: \r\n must not leave a
        // stray \r in the text.
        const QString text = u"[00:05] Ann: Welcome back.\r\nsome notes in between\n[00:40] Bob: Thanks.\n"
                             "carried over?\n\n[00:50]\n"_s;
        const QList<TranscriptSegment> segments = TranscriptTextParser::parsePlainText(text, 3, 500);
        QCOMPARE(segments.size(), 4);
        QCOMPARE(segments[0].start, std::optional(5.0));
        // The end skips the untimed notes in between and comes from Bob's start at 40 seconds.
        QCOMPARE(segments[0].end, std::optional(40.0));
        QCOMPARE(segments[0].speaker, std::optional(u"Ann"_s));
        QCOMPARE(segments[1].text, u"some notes in between"_s);
        QVERIFY(!segments[1].start && !segments[1].end && !segments[1].speaker);
        QCOMPARE(segments[2].start, std::optional(40.0));
        // The bare [00:50] has no text, so it makes no line and does not serve as an end for Bob's
        // either.
        QCOMPARE(segments[2].end, std::optional<double>()); // the last timed line with text
        QCOMPARE(segments[3].text, u"carried over?"_s);
        QVERIFY(!segments[3].speaker);
        for (const TranscriptSegment &segment : segments) {
            // The page passed in is stamped on each line, timed or not. Ids stay 0 here, whereas
            // parseSubtitles numbers its lines.
            QCOMPARE(segment.page, std::optional<qint64>(3));
            QCOMPARE(segment.id, 0);
        }
    }

    void paragraphs_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<qsizetype>>("lengths"); // characters per line
        const QString sentence = u"This sentence is exactly fifty characters long ok. "_s; // 51 with the space
        // Nine sentences take 9 × 51 − 1 = 458 characters, and a tenth would reach 509, above 500.
        // The 24 sentences therefore split as 9, 9 and 6, the last piece being 6 × 51 − 1 = 305.
        QTest::newRow("1200 characters, cut at sentence ends")
            << sentence.repeated(24).trimmed() << QList<qsizetype>{458, 458, 305};
        // The limit of 500 is a target for cuts at sentence ends and not a hard cap: with no such
        // end the paragraph stays whole. plainTextSegments differs, as it cuts such text at the
        // limit.
        QTest::newRow("700 without a sentence end") << QString(700, u'x') << QList<qsizetype>{700};
        // Lines join into one paragraph with a space; above 1,000 characters it is flushed at once.
        QTest::newRow("lines flushed above 1000")
            << QStringList(11, QString(100, u'y')).join(u'\n') << QList<qsizetype>{1009, 100};
        QTest::newRow("blank") << u"  \n\n\t "_s << QList<qsizetype>{};
        // Counted as a reader sees them: a flag is one character of four code units.
        QTest::newRow("flags") << u"\U0001F1E8\U0001F1F3"_s.repeated(500) << QList<qsizetype>{500};
    }
    void paragraphs()
    {
        QFETCH(QString, text);
        QFETCH(QList<qsizetype>, lengths);
        QList<qsizetype> measured;
        for (const TranscriptSegment &segment : TranscriptTextParser::parsePlainText(text, std::nullopt, 500)) {
            measured.append(pelko::graphemeCount(segment.text));
            QVERIFY(!segment.start && !segment.speaker && !segment.page);
        }
        QCOMPARE(measured, lengths);
    }

    void webVTT()
    {
        // Sets traps around the cues: a byte order mark before the header, a STYLE block, a NOTE
        // whose text holds an arrow, a cue with a name instead of a number, and settings after the
        // end time. None of them may show up in the lines.
        const QString vtt = u"\uFEFFWEBVTT - lecture\n\nSTYLE\n::cue { color: red }\n\nNOTE a --> b\nnot a cue\n\n"
                            "intro\n00:00:01.000 --> 00:00:02.500 align:start\n<v.loud Host>Tom &amp; <i>Jerry</i>\n\n"
                            "2\n00:00:03.000 --> 00:00:04.000\n<v Host>meet &lt;again&gt;.\n\n"
                            "3\n00:00:05.000 --> 00:00:06.000\n<v Guest>Hello.\n\n"
                            "4\n00:00:05.000 --> 00:00:06.000\n<v Guest>Hello.\n"_s;
        const QList<TranscriptSegment> segments = TranscriptTextParser::parseSubtitles(vtt);
        QCOMPARE(segments.size(), 2);
        // The first cue has no sentence end and the same speaker goes on, so the two cues become
        // one line. Tags have to go before entities are decoded; in the other order &lt;again&gt;
        // would turn into something that looks like a tag and could be stripped.
        QCOMPARE(segments[0].text, u"Tom & Jerry meet <again>."_s);
        QCOMPARE(segments[0].speaker, std::optional(u"Host"_s));
        QCOMPARE(segments[0].start, std::optional(1.0));
        // The joined line runs from the first cue's start to the second cue's end.
        QCOMPARE(segments[0].end, std::optional(4.0));
        // Another speaker is never merged in; the roll-up repeat is dropped.
        QCOMPARE(segments[1].speaker, std::optional(u"Guest"_s));
        QCOMPARE(segments[1].id, 1);
    }

    void subRip_data()
    {
        QTest::addColumn<QString>("srt");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QList<std::optional<double>>>("ends");
        // The coordinates after the end time must not spoil it: 00:00:02,500 X1:10 still reads as
        // 2.5.
        QTest::newRow("settings cut, ids") << u"1\r\n00:00:01,000 --> 00:00:02,500 X1:10\r\nFirst.\r\n\r\n"
                                              "2\r\n00:00:40,000 --> 00:00:41,000\r\nSecond\r\n"_s
                                           << QStringList{u"First."_s, u"Second"_s}
                                           << QList<std::optional<double>>{2.5, 41.0};
        QTest::newRow("WebVTT cue settings cut")
            << u"WEBVTT\n\nSTYLE\n::cue { color: red }\n\n00:00:01.000 --> 00:00:02.500 align:start\nTom &amp; Jerry\n"_s
            << QStringList{u"Tom & Jerry"_s} << QList<std::optional<double>>{2.5};
        // The second cue starts at 3 seconds but has no usable end. It is still joined by its
        // start, and the line keeps the last end that could be read, 2.0.
        QTest::newRow("unreadable end merged by its start")
            << u"1\n00:00:01,000 --> 00:00:02,000\nan unfinished\n\n2\n00:00:03,000 --> soon\nthought\n"_s
            << QStringList{u"an unfinished thought"_s} << QList<std::optional<double>>{2.0};
        // A cue without a readable start is dropped together with its text, while one without a
        // readable end is kept.
        QTest::newRow("unreadable start skipped") << u"1\nxx --> 00:00:02,000\nlost\n"_s << QStringList{}
                                                  << QList<std::optional<double>>{};
        QTest::newRow("Chinese joined without spaces")
            << u"1\n00:00:01,000 --> 00:00:02,000\n大家好\n\n2\n00:00:02,000 --> 00:00:03,000\n今天讲\n"_s
            << QStringList{u"大家好今天讲"_s} << QList<std::optional<double>>{3.0};
        // The gap between the cues is just 18 seconds. What passes 30 is the span the joined line
        // would have, from 1 to 31.5, or 30.5 seconds.
        QTest::newRow("more than 30 seconds apart")
            << u"1\n00:00:01,000 --> 00:00:02,000\nslow\n\n2\n00:00:20,000 --> 00:00:31,500\nspeaker\n"_s
            << QStringList{u"slow"_s, u"speaker"_s} << QList<std::optional<double>>{2.0, 31.5};
        // A line holding a space does not end the cue as an empty one would; it is left out, and
        // the text lines around it are joined with one space.
        QTest::newRow("blank line with spaces does not split")
            << u"1\n00:00:01,000 --> 00:00:02,000\none\n \ntwo\n"_s << QStringList{u"one two"_s}
            << QList<std::optional<double>>{2.0};
    }
    void subRip()
    {
        QFETCH(QString, srt);
        QFETCH(QStringList, texts);
        QFETCH(QList<std::optional<double>>, ends);
        const QList<TranscriptSegment> segments = TranscriptTextParser::parseSubtitles(srt);
        QStringList gotTexts;
        QList<std::optional<double>> gotEnds;
        for (qsizetype i = 0; i < segments.size(); ++i) {
            // Ids are the positions in the finished list, counted after cues have been joined or
            // dropped.
            QCOMPARE(segments[i].id, i);
            gotTexts.append(segments[i].text);
            gotEnds.append(segments[i].end);
        }
        QCOMPARE(gotTexts, texts);
        QCOMPARE(gotEnds, ends);
    }

    void voiceTags_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<std::optional<QString>>("speaker");
        QTest::newRow("plain") << u"<v Ann>hi"_s << std::optional(u"Ann"_s);
        // Classes follow the v after dots and are not part of the name; blanks around the name are
        // trimmed.
        QTest::newRow("classes") << u"<v.loud.red  Host >hi"_s << std::optional(u"Host"_s);
        QTest::newRow("later in the line") << u"<i>x</i> <v Bo Li>y"_s << std::optional(u"Bo Li"_s);
        QTest::newRow("no name") << u"<v>hi"_s << std::optional<QString>();
        QTest::newRow("none") << u"hi"_s << std::optional<QString>();
        QTest::newRow("tab before the name") << u"<v\tAnn>hi"_s << std::optional(u"Ann"_s);
        QTest::newRow("no-break space before the name") << u"<v\u00a0Ann>hi"_s << std::optional(u"Ann"_s);
        QTest::newRow("class, tab") << u"<v.loud\tHost>x"_s << std::optional(u"Host"_s);
        // A space ends the class part for certain, but a tab can belong to it. The class reaches
        // as far as it can while leaving a blank and a name, so here it swallows the tab and b,
        // and c remains. In the row above no later blank exists, so the tab has to be the divider.
        QTest::newRow("class holding a tab, then a space") << u"<v.a\tb c>x"_s << std::optional(u"c"_s);
        QTest::newRow("class, tabs") << u"<v.\t\tAnn>"_s << std::optional(u"Ann"_s);
        QTest::newRow("class and blanks only") << u"<v.a\t\t>"_s << std::optional<QString>();
        // A dot needs at least one class character after it, and a space does not count as one, so
        // this is no voice tag.
        QTest::newRow("dot, then a space") << u"<v. Ann>"_s << std::optional<QString>();
        // One blank is used up as the divider and leaves nothing for a name, so the tag does not
        // match and the search moves on to Bo. With two blanks, in the next row, the second one
        // counts as the name: the tag matches, trims to nothing, and the search stops without a
        // speaker.
        QTest::newRow("one blank only: the next tag") << u"<v >x <v Bo>y"_s << std::optional(u"Bo"_s);
        QTest::newRow("blanks only: no speaker") << u"<v  >x <v Bo>y"_s << std::optional<QString>();
        // A name runs up to the closing bracket and may contain an opening one.
        QTest::newRow("unclosed class takes the next tag in") << u"<v.x <v Bo>"_s << std::optional(u"<v Bo"_s);
        QTest::newRow("tags in a row") << u"<v<v<v Ann>"_s << std::optional(u"Ann"_s);
        QTest::newRow("name over a line break") << u"<v Ann\nLee >"_s << std::optional(u"Ann\nLee"_s);
        QTest::newRow("no closing bracket") << u"<v\t\t\tAnn"_s << std::optional<QString>();
        QTest::newRow("vtt word, no tag") << u"<vtt Ann>"_s << std::optional<QString>();
        QTest::newRow("upper case is no tag") << u"<V Ann>"_s << std::optional<QString>();
        QTest::newRow("lone surrogate in the name") << u"<v A"_s + QChar(0xD800) + u"n>"_s << std::optional<QString>();
        QTest::newRow("lone surrogate after the tag") << u"<v Ann>x"_s + QChar(0xDC00) << std::optional<QString>();
        // Guards against a search that tries each way of dividing the 50,000 tabs between class,
        // gap and name; the speaker must still be found.
        QTest::newRow("a long line") << QString(50000, u'x') + u"<v"_s + QString(50000, u'\t') + u"Ann> "_s
                                     << std::optional(u"Ann"_s);
    }
    void voiceTags()
    {
        QFETCH(QString, line);
        QFETCH(std::optional<QString>, speaker);
        QCOMPARE(TranscriptTextParser::voiceTagSpeaker(line), speaker);
    }

    void seams_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::addColumn<QString>("separator");
        QTest::newRow("English") << u"a"_s << u"b"_s << u" "_s;
        // One Chinese side is enough to leave out the space, whichever side it is on.
        QTest::newRow("ideograph before") << u"好"_s << u"ok"_s << QString();
        QTest::newRow("full stop after") << u"ok"_s << u"。"_s << QString();
        QTest::newRow("full-width comma") << u"a，"_s << u"b"_s << QString();
        // An empty side gives a space even beside an ideograph.
        QTest::newRow("empty side") << QString() << u"好"_s << u" "_s;
        // The combining mark is the last code unit, but the decision looks past it to the
        // ideograph it sits on.
        QTest::newRow("ideograph under a mark") << u"a好\u0301"_s << u"b"_s << QString();
        QTest::newRow("mark after a letter") << u"e\u0301"_s << u"好b"_s << QString();
        // This ideograph takes two code units, and unlike the ones above it does not suppress the
        // space.
        QTest::newRow("outside the plane") << u"a\U00020000"_s << u"b"_s << u" "_s;
    }
    void seams()
    {
        QFETCH(QString, before);
        QFETCH(QString, after);
        QFETCH(QString, separator);
        QCOMPARE(TranscriptTextParser::joinSeparator(before, after), separator);
    }

    void subtitleTimingPattern()
    {
        // The pattern is searched for inside the line, not matched against all of it, and what
        // follows the arrow need not be a time. Hours may be missing and the fraction may use a
        // comma or a point. The refused line has one-digit minutes and no fraction.
        QVERIFY(u"x 00:01,500 --> y"_s.contains(TranscriptTextParser::subtitleTimingPattern()));
        QVERIFY(u"00:00:01.000-->"_s.contains(TranscriptTextParser::subtitleTimingPattern()));
        QVERIFY(!u"0:01 --> 0:02"_s.contains(TranscriptTextParser::subtitleTimingPattern()));
    }
};

PELKO_TEST(TranscriptTextParserTest)

#include "tst_transcript_text_parser.moc"
