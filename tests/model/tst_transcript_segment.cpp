/*
 * Pins down how a transcript segment is stored and read, and the helpers around it: list
 * operations, character counts, clock texts, the letters-and-digits filter and the recognition of
 * short acknowledgements. Most checks are tables whose rows Qt Test feeds to the slot of the same
 * name. The acknowledgement check keeps its answers in a process-wide cache that outlives a single
 * slot, so the cache tests first bring it to a known size before they count entries.
 */
#include "model/alphanumeric_text.h"
#include "model/clock_text.h"
#include "model/stored_object_reader.h"
#include "model/transcript_segment.h"
#include "stored_form.h"
#include "support/test_registry.h"

#include <QTest>
#include <cmath>
#include <limits>
#include <thread>

using namespace pelko;
using namespace Qt::StringLiterals;

namespace tst_transcript_segment_detail {

// Sets just the id and the text; the other fields keep their defaults, which are absent optionals
// and a false lowConfidence.
TranscriptSegment makeSegment(qint64 id, const QString &text)
{
    TranscriptSegment s;
    s.id = id;
    s.text = text;
    return s;
}

} // namespace

class TranscriptSegmentTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void storedForm_data()
    {
        QTest::addColumn<TranscriptSegment>("segment");
        QTest::addColumn<QByteArray>("json");

        // Absent optionals leave no key behind, while lowConfidence is written even when false.
        QTest::newRow("only required keys") << tst_transcript_segment_detail::makeSegment(3, u"hello"_s) << QByteArray(R"({"id":3,"text":"hello","lowConfidence":false})");

        // Shows the exact bytes: keys in a fixed order, a slash written as \/, quotes and the
        // newline escaped, the Chinese character left as UTF-8, and 62.0 written as 62.
        TranscriptSegment full = tst_transcript_segment_detail::makeSegment(-2, u"a/b \"q\" 嗯\n"_s);
        full.start = 1.5;
        full.end = 62.0;
        full.speaker = u"Speaker 1"_s;
        full.page = 4;
        full.lowConfidence = true;
        QTest::newRow("every key")
            << full
            << QByteArray("{\"id\":-2,\"start\":1.5,\"end\":62,\"speaker\":\"Speaker 1\",\"text\":\"a\\/b \\\"q\\\" 嗯\\n\","
                          "\"page\":4,\"lowConfidence\":true}");

        // The largest id has 19 digits and would be rounded to ...808 if it passed through a
        // double. The speaker is present but empty, so its key must be written; leaving it out
        // would turn it into an absent speaker.
        TranscriptSegment edge = tst_transcript_segment_detail::makeSegment(std::numeric_limits<qint64>::max(), QString());
        edge.start = 0.1;
        edge.speaker = QString();
        QTest::newRow("largest id, empty speaker kept")
            << edge << QByteArray(R"({"id":9223372036854775807,"start":0.1,"speaker":"","text":"","lowConfidence":false})");
    }
    void storedForm()
    {
        QFETCH(TranscriptSegment, segment);
        QFETCH(QByteArray, json);
        test::verifyStoredForm(segment, json);
    }

    void reading_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("reads");

        // Null stands for absent in the four optional fields only; the "null text" row shows that
        // a required field refuses it.
        QTest::newRow("null optionals are absent") << QByteArray(R"({"id":1,"start":null,"end":null,"speaker":null,"page":null,"text":"","lowConfidence":false})") << true;
        QTest::newRow("unknown key ignored") << QByteArray(R"({"id":1,"text":"","lowConfidence":false,"words":[1,2]})") << true;
        QTest::newRow("keys in any order") << QByteArray(R"({"lowConfidence":true,"text":"x","id":1})") << true;
        // What counts is the value and not its spelling: 2.0 is a whole number and reads as an id,
        // while 1.5 further down does not.
        QTest::newRow("whole double id") << QByteArray(R"({"id":2.0,"text":"","lowConfidence":false})") << true;
        QTest::newRow("integer start") << QByteArray(R"({"id":1,"start":5,"text":"","lowConfidence":false})") << true;
        // The flag is required even though false might look like a natural default, which fits the
        // writer always putting it out.
        QTest::newRow("missing lowConfidence") << QByteArray(R"({"id":1,"text":""})") << false;
        QTest::newRow("missing id") << QByteArray(R"({"text":"","lowConfidence":false})") << false;
        QTest::newRow("missing text") << QByteArray(R"({"id":1,"lowConfidence":false})") << false;
        QTest::newRow("null text") << QByteArray(R"({"id":1,"text":null,"lowConfidence":false})") << false;
        QTest::newRow("id as text") << QByteArray(R"({"id":"1","text":"","lowConfidence":false})") << false;
        QTest::newRow("fractional id") << QByteArray(R"({"id":1.5,"text":"","lowConfidence":false})") << false;
        // One more than the largest qint64, so the number is refused rather than clamped or
        // wrapped.
        QTest::newRow("id past 64 bits") << QByteArray(R"({"id":9223372036854775808,"text":"","lowConfidence":false})") << false;
        QTest::newRow("lowConfidence as number") << QByteArray(R"({"id":1,"text":"","lowConfidence":1})") << false;
        QTest::newRow("start as text") << QByteArray(R"({"id":1,"start":"1","text":"","lowConfidence":false})") << false;
        QTest::newRow("speaker as number") << QByteArray(R"({"id":1,"speaker":2,"text":"","lowConfidence":false})") << false;
        QTest::newRow("fractional page") << QByteArray(R"({"id":1,"page":1.5,"text":"","lowConfidence":false})") << false;
        QTest::newRow("not an object") << QByteArray(R"([1])") << false;
    }
    void reading()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, reads);
        const QJsonDocument document = QJsonDocument::fromJson(json);
        // The "[1]" row parses as an array and reaches the reader as one, so it tests the refusal
        // of a value that is not an object.
        const QJsonValue value = document.isObject() ? QJsonValue(document.object()) : QJsonValue(document.array());
        const auto decoded = TranscriptSegment::fromJson(value);
        QCOMPARE(decoded.has_value(), reads);
        // Looks at rows that contain a null and were still read; "null text" also contains one but
        // yields no segment to inspect.
        if (decoded && json.contains("null")) {
            QVERIFY(!decoded->start && !decoded->end && !decoded->speaker && !decoded->page);
        }
    }

    void oneBadLineSpoilsTheList()
    {
        // Written exactly as the encoder would write it, including key order and "start":2,
        // because the round trip below compares bytes.
        const QByteArray good = R"([{"id":0,"text":"a","lowConfidence":false},{"id":1,"start":2,"text":"b","lowConfidence":true}])";
        const auto list = decodeStoredList<TranscriptSegment>(good);
        QVERIFY(list);
        QCOMPARE(list->size(), 2);
        QCOMPARE(encodeStoredList(*list), std::optional<QByteArray>(good));

        // The second element lacks lowConfidence, and the result is no list at all instead of a
        // list with just the first element.
        QVERIFY(!decodeStoredList<TranscriptSegment>(R"([{"id":0,"text":"a","lowConfidence":false},{"id":1,"text":"b"}])"));
        QVERIFY(!decodeStoredList<TranscriptSegment>("not json"));
        QVERIFY(!decodeStoredList<TranscriptSegment>(R"({"id":0,"text":"a","lowConfidence":false})"));
        // An empty array is a valid list with no entries, distinct from the failures above, which
        // give no list.
        QCOMPARE(decodeStoredList<TranscriptSegment>("[]")->size(), 0);
    }

    void notFiniteTimesAreNotWritten()
    {
        TranscriptSegment s = tst_transcript_segment_detail::makeSegment(1, u"x"_s);
        // JSON has no way to write NaN, so the writer has to report failure; a null in its place
        // would read back as a segment without a start.
        s.start = std::nan("");
        QVERIFY(!writeJson(s.toJson()));
    }

    void listOperations()
    {
        // Two lines share id 7 and the ids are out of order, so the new numbers can come only from
        // the position in the list.
        QList<TranscriptSegment> lines{tst_transcript_segment_detail::makeSegment(7, u"one"_s), tst_transcript_segment_detail::makeSegment(7, u"two"_s), tst_transcript_segment_detail::makeSegment(3, u"three"_s)};
        lines[1].start = 4.0;
        lines[2].page = 2;

        // The ids become 0, 1 and 2, while text, start and page stay with their line.
        const auto renumbered = TranscriptSegment::renumbered(lines);
        QCOMPARE(renumbered.size(), 3);
        for (qsizetype i = 0; i < renumbered.size(); ++i) {
            QCOMPARE(renumbered[i].id, i);
            QCOMPARE(renumbered[i].text, lines[i].text);
            QCOMPARE(renumbered[i].start, lines[i].start);
            QCOMPARE(renumbered[i].page, lines[i].page);
        }

        QCOMPARE(TranscriptSegment::joinedText(lines), u"one\ntwo\nthree"_s);
        QCOMPARE(TranscriptSegment::joinedText({}), QString());
        // Empty texts are joined like others: two of them give one separator, and none follows the
        // last line.
        QCOMPARE(TranscriptSegment::joinedText({tst_transcript_segment_detail::makeSegment(0, QString()), tst_transcript_segment_detail::makeSegment(1, QString())}), u"\n"_s);

        // One line with a start is enough; here only the second has one.
        QVERIFY(TranscriptSegment::hasTimestamps(lines));
        lines[1].start.reset();
        lines[1].end = 9.0; // an end alone is no timestamp
        QVERIFY(!TranscriptSegment::hasTimestamps(lines));
        QVERIFY(!TranscriptSegment::hasTimestamps({}));
    }

    void totalCharacters_data()
    {
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<qint64>("count");
        QTest::newRow("empty list") << QStringList() << qint64(0);
        // Three letters, two ideographs and an empty text: 3 + 2 + 0 = 5.
        QTest::newRow("plain") << QStringList{u"abc"_s, u"好的"_s, QString()} << qint64(5);
        // Characters are counted as a reader sees them, so a letter with its combining accent is
        // one although it takes two code units.
        QTest::newRow("combining mark") << QStringList{u"e\u0301"_s} << qint64(1);
        // The carriage return and line feed together count as one character between the two
        // letters.
        QTest::newRow("crlf") << QStringList{u"a\r\nb"_s} << qint64(3);
        // The emoji is a surrogate pair and the flag is two regional indicators, six code units in
        // all, yet two visible characters.
        QTest::newRow("astral and flag") << QStringList{u"😀🇨🇳"_s} << qint64(2);
        // Three emoji held together by two zero-width joiners show as a single picture and count
        // once.
        QTest::newRow("joined family") << QStringList{u"👨‍👩‍👧"_s} << qint64(1);
    }
    void totalCharacters()
    {
        QFETCH(QStringList, texts);
        QFETCH(qint64, count);
        QList<TranscriptSegment> lines;
        for (const QString &text : texts)
            lines.append(tst_transcript_segment_detail::makeSegment(0, text));
        QCOMPARE(TranscriptSegment::totalCharacters(lines), count);
    }

    void clockTexts_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<QString>("clock");
        QTest::addColumn<QString>("shortClock");
        const double nan = std::numeric_limits<double>::quiet_NaN();
        const double inf = std::numeric_limits<double>::infinity();
        QTest::newRow("0") << 0.0 << u"00:00:00"_s << u"0:00"_s;
        QTest::newRow("59.9") << 59.9 << u"00:00:59"_s << u"0:59"_s;
        // Seconds are cut, not rounded; rounding would show a full minute here and a full hour in
        // the 3599.99 row.
        QTest::newRow("59.999") << 59.999 << u"00:00:59"_s << u"0:59"_s;
        QTest::newRow("65") << 65.0 << u"00:01:05"_s << u"1:05"_s;
        QTest::newRow("3599.99") << 3599.99 << u"00:59:59"_s << u"59:59"_s;
        // From one hour on, the short form gains an hour field without a leading zero, and its
        // minutes are then padded to two digits.
        QTest::newRow("3600") << 3600.0 << u"01:00:00"_s << u"1:00:00"_s;
        QTest::newRow("3725") << 3725.0 << u"01:02:05"_s << u"1:02:05"_s;
        QTest::newRow("45296") << 45296.0 << u"12:34:56"_s << u"12:34:56"_s;
        // Hours are not wrapped into days and may take more than two digits.
        QTest::newRow("360000") << 360000.0 << u"100:00:00"_s << u"100:00:00"_s;
        // Negative times show as zero in both forms, and so do NaN and either infinity.
        QTest::newRow("-0.5") << -0.5 << u"00:00:00"_s << u"0:00"_s;
        QTest::newRow("-5") << -5.0 << u"00:00:00"_s << u"0:00"_s;
        QTest::newRow("-3600") << -3600.0 << u"00:00:00"_s << u"0:00"_s;
        QTest::newRow("NaN") << nan << u"00:00:00"_s << u"0:00"_s;
        QTest::newRow("-inf") << -inf << u"00:00:00"_s << u"0:00"_s;
        QTest::newRow("+inf") << inf << u"00:00:00"_s << u"0:00"_s;
        // A finite value too large for 64 bits is held at the largest qint64, 9223372036854775807
        // seconds. That is 2562047788015215 hours and 1807 seconds, hence 30:07 at the end.
        // Infinity is treated differently and gives zero.
        QTest::newRow("past 64 bits") << 1e300 << u"2562047788015215:30:07"_s << u"2562047788015215:30:07"_s;
    }
    void clockTexts()
    {
        QFETCH(double, seconds);
        QFETCH(QString, clock);
        QFETCH(QString, shortClock);
        QCOMPARE(model::clockText(seconds), clock);
        QCOMPARE(model::shortClockText(seconds), shortClock);
    }

    void alphanumerics_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("kept");
        QTest::newRow("empty") << QString() << QString();
        // The hyphen disappears without leaving a gap, and capital letters stay as they are.
        QTest::newRow("case kept") << u"Uh-huh!"_s << u"Uhhuh"_s;
        QTest::newRow("chinese punctuation") << u"好的。"_s << u"好的"_s;
        // Combining marks are kept along with letters, and digits of other scripts and fractions
        // count as numbers.
        QTest::newRow("marks and digits") << u"e\u0301 ٣ ½"_s << u"e\u0301٣½"_s;
        // Both characters are surrogate pairs, so the filter has to judge whole code points;
        // looking at single code units could not tell the letter from the emoji.
        QTest::newRow("astral letter kept, emoji dropped") << u"𝐀😀"_s << u"𝐀"_s;
        QTest::newRow("lone surrogate dropped") << QString(QChar(0xD800)) + u"a"_s << u"a"_s;
    }
    void alphanumerics()
    {
        QFETCH(QString, text);
        QFETCH(QString, kept);
        QCOMPARE(alphanumericsOnly(text), kept);
    }

    void backchannel_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("backchannel");
        // The leading speaker name, number and time are set aside, leaving "Okay.", which counts
        // as an acknowledgement whatever its case and punctuation.
        QTest::newRow("label and Okay.") << u"Speaker 1 0:05 Okay."_s << true;
        QTest::newRow("upper-case label") << u"SPEAKER 1 0:05 ok"_s << true;
        QTest::newRow("label with hours") << u"说话人 2 12:30:01 嗯嗯"_s << true;
        QTest::newRow("other chinese label") << u"发言人3 1:02 好"_s << true;
        QTest::newRow("no space before number") << u"Speaker1 0:05 ok"_s << true;
        QTest::newRow("Mm-hmm") << u"Mm-hmm"_s << true;
        QTest::newRow("Uh huh") << u"Uh huh"_s << true;
        QTest::newRow("OK OK") << u"OK OK"_s << true;
        QTest::newRow("好的。") << u"好的。"_s << true;
        QTest::newRow("嗯") << u"嗯"_s << true;
        QTest::newRow("spaces around ok!") << u" ok! "_s << true;
        QTest::newRow("full-width space label") << u"Speaker\u30001\u30000:05\u3000yeah"_s << true;
        QTest::newRow("fullwidth digits") << u"Speaker １ ０:０５ yep"_s << true;
        // With the label set aside nothing is left, and nothing is not an acknowledgement.
        QTest::newRow("label only") << u"Speaker 3 1:02 "_s << false;
        // A time needs two digits after the colon. "0:5" therefore does not complete a label, the
        // full line is judged, and the "ok" at its end does not help.
        QTest::newRow("one minute digit") << u"Speaker 1 0:5 ok"_s << false;
        QTest::newRow("four hour digits") << u"Speaker 1 1234:05 ok"_s << false;
        // A label counts at the start of the line only, so the words before it keep this line from
        // matching.
        QTest::newRow("label not at start") << u"so Speaker 1 0:05 ok"_s << false;
        QTest::newRow("yes") << u"yes"_s << false;
        QTest::newRow("a sentence") << u"okay so today we start"_s << false;
        QTest::newRow("full stops") << u"..."_s << false;
        QTest::newRow("empty") << QString() << false;
        // The whole remaining text must be an acknowledgement; starting with one is not enough.
        QTest::newRow("好的呢") << u"好的呢"_s << false;
        QTest::newRow("upper-case label and word") << u"SPEAKER 2 0:05 OKAY"_s << true;
        QTest::newRow("chinese label, word") << u"说话人 1 0:05 嗯嗯"_s << true;
        // Each letter of "speak" also occurs in the label word, so a check that looks at single
        // letters only would not be enough to refuse it.
        QTest::newRow("a word of label letters") << u"Speaker 1 0:05 speak"_s << false;
        QTest::newRow("好的, then a foreign ideograph") << u"好的，谢谢"_s << false;
    }
    void backchannel()
    {
        QFETCH(QString, line);
        QFETCH(bool, backchannel);
        QCOMPARE(TranscriptSegment::isBackchannel(line), backchannel);
        QCOMPARE(TranscriptSegment::isBackchannel(line), backchannel); // the cached answer
    }

    void backchannelCacheStartsAgainPastItsBound()
    {
        // The cache is process-wide, so fill it from wherever it stands to the most it may hold.
        int n = 0;
        // Each pass asks about a line not used before in this loop, so new entries are added until
        // the size reaches the bound. Repeating one line would leave the size where it is and the
        // loop would not end.
        while (TranscriptSegment::backchannelCacheSizeForTesting() < 20001)
            QVERIFY(!TranscriptSegment::isBackchannel(u"ok %1"_s.arg(n++)));
        QCOMPARE(TranscriptSegment::backchannelCacheSizeForTesting(), 20001);
        // A new line arriving at a full cache empties it first and is then stored alone, so the
        // size falls from 20001 to 1.
        QVERIFY(TranscriptSegment::isBackchannel(u"Speaker 9 9:59 mhm"_s));
        QCOMPARE(TranscriptSegment::backchannelCacheSizeForTesting(), 1);
        // This repeat is answered from the cache and adds nothing. "ok 0" is new again after the
        // emptying, which makes two entries.
        QVERIFY(TranscriptSegment::isBackchannel(u"Speaker 9 9:59 mhm"_s));
        QVERIFY(!TranscriptSegment::isBackchannel(u"ok 0"_s));
        QCOMPARE(TranscriptSegment::backchannelCacheSizeForTesting(), 2);
        // A line told apart by a letter no acknowledgement holds is answered without the cache.
        QVERIFY(!TranscriptSegment::isBackchannel(u"line 0"_s));
        QCOMPARE(TranscriptSegment::backchannelCacheSizeForTesting(), 2);
    }

    void backchannelFromManyThreads()
    {
        const QStringList lines{u"ok"_s, u"Speaker 1 0:05 嗯"_s, u"hello"_s, u"mmhmm"_s, u"Speaker 1 0:5 ok"_s};
        // Matched to the lines by index, so both lists must keep the same order and length.
        const QList<bool> expected{true, true, false, true, false};
        // The threads only count wrong answers; the verdict is given on the test's own thread once
        // they have finished.
        std::atomic<int> wrong{0};
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t) {
            threads.emplace_back([&, t] {
                for (int i = 0; i < 3000; ++i) {
                    // Shifting by the thread number makes the threads start on different lines, so
                    // hits and misses are mixed between them.
                    const int k = (i + t) % lines.size();
                    // Distinct lines too, so the threads also empty and refill the cache under each other.
                    if (TranscriptSegment::isBackchannel(lines[k]) != expected[k]
                        || TranscriptSegment::isBackchannel(u"t%1 %2"_s.arg(t).arg(i)))
                        ++wrong;
                }
            });
        }
        // The threads use local variables by reference, and destroying a std::thread that was not
        // joined ends the program, so all are joined before the count is read.
        for (auto &thread : threads)
            thread.join();
        QCOMPARE(wrong.load(), 0);
    }
};

PELKO_TEST(TranscriptSegmentTest)
#include "tst_transcript_segment.moc"
