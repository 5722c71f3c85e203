/*
 * Feeds short transcript lines to mergeSegmentsIntoSentences() and long texts to
 * splitTextBySentences(), and compares what comes back exactly. The merge() and split() slots are
 * data-driven: QTest runs each once for every row its _data slot adds, with the column names and
 * types linking the two. Both functions get a limit of 400 characters, and merging also gets 30
 * seconds, so the rows are built to fall just inside or just outside those limits. Times and the
 * low-confidence flag are checked apart from the rows, on merged lines whose inputs lack some
 * ends.
 */
#include "support/test_registry.h"
#include "transcription/sentence_merging.h"

#include <QTest>

using namespace pelko;
using namespace Qt::Literals::StringLiterals;

namespace pelko::sentence_merging_test {

TranscriptSegment line(const QString &text, std::optional<double> start, std::optional<double> end,
                       std::optional<QString> speaker = {}, bool low = false)
{
    TranscriptSegment segment;
    // The same id for every input line, and never 0, so merge() can tell that the result was
    // numbered anew by position.
    segment.id = 7;
    segment.text = text;
    segment.start = start;
    segment.end = end;
    segment.speaker = speaker;
    segment.lowConfidence = low;
    return segment;
}

} // namespace pelko::sentence_merging_test

class SentenceMergingTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void merge_data()
    {
        using pelko::sentence_merging_test::line;
        QTest::addColumn<QList<TranscriptSegment>>("input");
        QTest::addColumn<QStringList>("texts");

        // 86 characters with the full stop. The row with the same 85 letters and no stop shows
        // that length alone does not close a line.
        const QString longSentence = QString(85, u'a') + u'.';
        QTest::newRow("empty") << QList<TranscriptSegment>{} << QStringList{};
        // Text that is blank once trimmed gives no line at all, not an empty one.
        QTest::newRow("only blank texts") << QList{line(u"  \n"_s, 0, 1), line(u""_s, 1, 2)} << QStringList{};
        QTest::newRow("latin joins with a space")
            << QList{line(u" hello \n"_s, 0, 1), line(u"world"_s, 1, 2)} << QStringList{u"hello world"_s};
        // The character on either side of the join can drop the space: here the last one on the
        // left, in the next row the first one on the right.
        QTest::newRow("chinese joins tight") << QList{line(u"你好"_s, 0, 1), line(u"world"_s, 1, 2)}
                                             << QStringList{u"你好world"_s};
        QTest::newRow("full-width first character joins tight")
            << QList{line(u"ok"_s, 0, 1), line(u"，然后"_s, 1, 2)} << QStringList{u"ok，然后"_s};
        // Ending in a full stop is not enough to close a line: these 4 characters still take the
        // next text.
        QTest::newRow("short finished sentence still takes more")
            << QList{line(u"Yes."_s, 0, 1), line(u"And then"_s, 1, 2)} << QStringList{u"Yes. And then"_s};
        QTest::newRow("long finished sentence stands alone")
            << QList{line(longSentence, 0, 5), line(u"next"_s, 5, 6)} << QStringList{longSentence, u"next"_s};
        QTest::newRow("long unfinished text goes on")
            << QList{line(QString(85, u'a'), 0, 5), line(u"next"_s, 5, 6)}
            << QStringList{QString(85, u'a') + u" next"_s};
        QTest::newRow("other speaker") << QList{line(u"a"_s, 0, 1, u"A"_s), line(u"b"_s, 1, 2, u"B"_s)}
                                       << QStringList{u"a"_s, u"b"_s};
        // A missing speaker counts as different from a named one, not as a match for anybody.
        QTest::newRow("one speaker absent") << QList{line(u"a"_s, 0, 1, u"A"_s), line(u"b"_s, 1, 2)}
                                            << QStringList{u"a"_s, u"b"_s};
        // 300 + 101 = 401 characters, one over the limit.
        QTest::newRow("too many characters") << QList{line(QString(300, u'x'), 0, 1), line(QString(101, u'y'), 1, 2)}
                                             << QStringList{QString(300, u'x'), QString(101, u'y')};
        // 300 + 100 = 400 still fits, although the result is 401 long: the joining space is not
        // counted.
        QTest::newRow("exactly the characters") << QList{line(QString(300, u'x'), 0, 1), line(QString(100, u'y'), 1, 2)}
                                                << QStringList{QString(300, u'x') + u' ' + QString(100, u'y')};
        // Without the first start the length of the joined line can't be measured, so nothing is
        // added to it.
        QTest::newRow("previous without start") << QList{line(u"a"_s, {}, 1), line(u"b"_s, 1, 2)}
                                                << QStringList{u"a"_s, u"b"_s};
        QTest::newRow("new without times") << QList{line(u"a"_s, 0, 1), line(u"b"_s, {}, {})}
                                           << QStringList{u"a"_s, u"b"_s};
        // The start stands in for the missing end: 30 - 0 = 30 seconds, and the limit itself is
        // still allowed.
        QTest::newRow("new start counts without an end") << QList{line(u"a"_s, 0, 1), line(u"b"_s, 30, {})}
                                                         << QStringList{u"a b"_s};
        // The span runs from the first start to the new end: 30.5 - 0 is over 30, even though the
        // new line starts at 29.
        QTest::newRow("end beyond 30 seconds") << QList{line(u"a"_s, 0, 1), line(u"b"_s, 29, 30.5)}
                                               << QStringList{u"a"_s, u"b"_s};
    }

    void merge()
    {
        QFETCH(QList<TranscriptSegment>, input);
        QFETCH(QStringList, texts);
        const QList<TranscriptSegment> merged = mergeSegmentsIntoSentences(input, 400, 30);
        QStringList got;
        for (qsizetype i = 0; i < merged.size(); ++i) {
            QCOMPARE(merged.at(i).id, i);
            got.append(merged.at(i).text);
        }
        QCOMPARE(got, texts);
    }

    void mergedLineKeepsFirstStartAndTakesLastEnd()
    {
        using pelko::sentence_merging_test::line;
        // The middle line has no end and is the only one of low confidence, so the end must come
        // from the third and the flag must survive it.
        const auto merged = mergeSegmentsIntoSentences(
            {line(u"a"_s, 2, 3), line(u"b"_s, 4, {}, {}, true), line(u"c"_s, 5, 6)}, 400, 30);
        QCOMPARE(merged.size(), 1);
        QCOMPARE(merged.first().start, 2.0);
        QCOMPARE(merged.first().end, 6.0);
        QVERIFY(merged.first().lowConfidence);
        // An appended line without an end leaves the end as it was.
        const auto kept = mergeSegmentsIntoSentences({line(u"a"_s, 2, 3), line(u"b"_s, 4, {})}, 400, 30);
        // The start of the appended line, 4, is not taken as an end either.
        QCOMPARE(kept.first().end, 3.0);
    }

    void split_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("pieces");
        QTest::newRow("fits") << u"Short. Text."_s << QStringList{u"Short. Text."_s};
        const QString sentence = u"This is a sentence of forty letters ok. "_s; // 40 characters
        QString thousand;
        for (int i = 0; i < 25; ++i)
            thousand += sentence;
        // Ten sentences are exactly 400 characters, 399 once trimmed. The 25 sentences split 10,
        // 10 and 5, and the last five leave 200 - 1 = 199.
        const QString piece = QString(sentence).repeated(10).trimmed();
        QTest::newRow("thousand characters") << thousand << QStringList{piece, piece, piece.left(199)};
        // The first sentence is 451 characters and offers no earlier sentence end, so it goes over
        // the limit rather than being cut inside.
        const QString giant = QString(450, u'x') + u". Then more."_s;
        QTest::newRow("one long sentence stays whole")
            << giant << QStringList{QString(450, u'x') + u"."_s, u"Then more."_s};
    }

    void split()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, pieces);
        const QStringList got = splitTextBySentences(text, 400);
        QCOMPARE(got, pieces);
        // A piece may pass 400 only if it holds no full stop followed by a space, the place where
        // it could have been cut.
        if (got.size() > 1) {
            for (const QString &piece : got)
                QVERIFY(piece.size() <= 400 || !piece.contains(u". "_s));
        }
    }
};

PELKO_TEST(SentenceMergingTest)
#include "tst_sentence_merging.moc"
