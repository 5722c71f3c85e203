/*
 * Feeds transcript pieces to a SentenceJoiner and checks which sentences add gives back and what
 * text, times and speaker stay pending. Each test builds its own joiner, so nothing passes from
 * one test to the next. Inside a test the order of the add calls matters, because a new piece is
 * joined to the text still pending before a cut is looked for. Data rows cover where a piece is
 * cut and how two pieces are joined; the other tests cover times, speaker labels, the length limit
 * and flush.
 */
#include "recording/sentence_joiner.h"
#include "support/test_registry.h"

#include <QTest>

using namespace pelko;
using namespace Qt::Literals::StringLiterals;

using Sentence = SentenceJoiner::Sentence;

// Qt Test pairs functions by name: a slot ending in _data fills the rows, then the slot without
// that ending runs once per row.
class SentenceJoinerTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // One piece on its own: the sentences that come out (joined by "|") and the text left pending.
    void singlePiece_data()
    {
        QTest::addColumn<QString>("piece");
        QTest::addColumn<QString>("emitted");
        QTest::addColumn<QString>("pending");

        QTest::newRow("full stop") << u"Hello."_s << u"Hello."_s << QString();
        QTest::newRow("no terminator") << u"Hello"_s << QString() << u"Hello"_s;
        // A closing quote or bracket after the stop belongs to the sentence, so the cut comes
        // behind it and nothing stays pending.
        QTest::newRow("closing quote skipped") << u"He said “yes.”"_s << u"He said “yes.”"_s << QString();
        QTest::newRow("closing bracket skipped") << u"(see above.)"_s << u"(see above.)"_s << QString();
        // The dot of an abbreviation is followed by a space here and still makes no break, so the
        // whole piece waits for more text.
        QTest::newRow("abbreviation mid-text") << u"Mr. Smith arrived"_s << QString() << u"Mr. Smith arrived"_s;
        QTest::newRow("abbreviation any case") << u"DR. Who came"_s << QString() << u"DR. Who came"_s;
        QTest::newRow("e.g. and etc.") << u"fruit e.g. apples etc. and more"_s << QString()
                                       << u"fruit e.g. apples etc. and more"_s;
        QTest::newRow("initial") << u"J. Smith"_s << QString() << u"J. Smith"_s;
        // A digit before the dot does not hold the cut back as the single letter in "J. Smith"
        // does: "1." goes out alone.
        QTest::newRow("digit list marker ends") << u"1. First"_s << u"1."_s << u"First"_s;
        QTest::newRow("decimal point") << u"It costs 3.50 now"_s << QString() << u"It costs 3.50 now"_s;
        // Three dots or the one-character ellipsis leave the sentence open, and an exclamation
        // mark right after the ellipsis does not close it.
        QTest::newRow("run of dots") << u"Wait..."_s << QString() << u"Wait..."_s;
        QTest::newRow("terminator after ellipsis") << u"Wait…!"_s << QString() << u"Wait…!"_s;
        QTest::newRow("exclamation") << u"Wait!"_s << u"Wait!"_s << QString();
        QTest::newRow("ideographic stop needs no space") << u"你好。我们开始"_s << u"你好。"_s << u"我们开始"_s;
        QTest::newRow("full-width question mark") << u"真的吗？"_s << u"真的吗？"_s << QString();
        QTest::newRow("decimal at the end of a piece") << u"It costs 3.50"_s << QString() << u"It costs 3.50"_s;
        QTest::newRow("dot without a space is no break") << u"Hello.World"_s << QString() << u"Hello.World"_s;
        QTest::newRow("dot with a space breaks") << u"Hello. World"_s << u"Hello."_s << u"World"_s;
        // The cut falls at the last break only, so "One. Two." is a single sentence. Two separate
        // ones would show up as "One.|Two.".
        QTest::newRow("last of two breaks") << u"One. Two. Three"_s << u"One. Two."_s << u"Three"_s;
        QTest::newRow("white space only") << u"  \n "_s << QString() << QString();
    }
    void singlePiece()
    {
        QFETCH(QString, piece);
        QFETCH(QString, emitted);
        QFETCH(QString, pending);
        SentenceJoiner joiner;
        QStringList texts;
        for (const Sentence &sentence : joiner.add(piece, 0.0, 1.0))
            texts << sentence.text;
        // The separator makes the number of sentences part of the check. With no sentence the join
        // is empty, which compares equal to the null QString in the rows.
        QCOMPARE(texts.join(u'|'), emitted);
        QCOMPARE(joiner.text(), pending);
    }

    void workedExampleCutsWithInterpolatedTime()
    {
        SentenceJoiner joiner;
        QVERIFY(joiner.add(u"Good morning"_s, 0.0, 1.0).isEmpty());
        // The pending 12 characters, a space and these 18 make 31, and the cut falls after
        // character 22, behind "everyone.".
        const QList<Sentence> out = joiner.add(u"everyone. Today we"_s, 1.0, 3.0);
        QCOMPARE(out.size(), 1);
        QCOMPARE(out[0].text, u"Good morning everyone."_s);
        QCOMPARE(out[0].start, 0.0);
        // The joined text spans 0 to 3 seconds, so the cut lies at 22/31 of that, about 2.13
        // seconds. The comparison is fuzzy because the value comes from a division.
        QVERIFY(qFuzzyCompare(*out[0].end, 22.0 * 3.0 / 31.0));
        QCOMPARE(joiner.text(), u"Today we"_s);
        // The rest starts exactly where the sentence ended, so no gap or overlap appears between
        // them.
        QCOMPARE(joiner.start(), out[0].end);
        QCOMPARE(joiner.end(), 3.0);
    }

    void joinsByScript_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<QString>("joined");
        QTest::newRow("Chinese") << u"你好"_s << u"世界"_s << u"你好世界"_s;
        // One Chinese side is enough to leave out the space, and the full-width comma in the next
        // row counts as one too.
        QTest::newRow("Latin then Chinese") << u"Hello"_s << u"世界"_s << u"Hello世界"_s;
        QTest::newRow("Chinese punctuation then Latin") << u"好，"_s << u"OK"_s << u"好，OK"_s;
        QTest::newRow("Hangul") << u"안녕"_s << u"하세요"_s << u"안녕하세요"_s;
        QTest::newRow("Latin") << u"Hello"_s << u"world"_s << u"Hello world"_s;
        QTest::newRow("empty first") << QString() << u"world"_s << u"world"_s;
        QTest::newRow("empty second") << u"Hello"_s << QString() << u"Hello"_s;
    }
    void joinsByScript()
    {
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(QString, joined);
        // The same pair goes through joinText directly and then through a joiner, which must
        // agree. No row holds a sentence end, so the joined text is still pending in full.
        QCOMPARE(joinText(first, second), joined);
        SentenceJoiner joiner;
        joiner.add(first);
        joiner.add(second);
        QCOMPARE(joiner.text(), joined);
    }

    void timesFallBack()
    {
        SentenceJoiner joiner;
        // A first piece with only a start takes it as its end too.
        joiner.add(u"Well"_s, 4.0, std::nullopt);
        QCOMPARE(joiner.end(), 4.0);
        joiner.add(u"then"_s, 5.0, 6.0);
        // A piece without times keeps the earlier end.
        joiner.add(u"so"_s);
        QCOMPARE(joiner.start(), 4.0);
        QCOMPARE(joiner.end(), 6.0);
        // Flush hands out the pending text although no terminator closed it, and leaves the joiner
        // equal to a new one.
        const std::optional<Sentence> flushed = joiner.flush();
        QVERIFY(flushed);
        QCOMPARE(*flushed, (Sentence{u"Well then so"_s, 4.0, 6.0, std::nullopt}));
        QCOMPARE(joiner, SentenceJoiner());
    }

    void firstSpeakerSticks()
    {
        SentenceJoiner joiner;
        // A piece without a label does not settle the speaker: "A" from the second piece does, and
        // "B" from the third cannot replace it.
        joiner.add(u"We"_s, 0.0, 1.0, std::nullopt);
        joiner.add(u"should"_s, 1.0, 2.0, u"A"_s);
        const QList<Sentence> out = joiner.add(u"go."_s, 2.0, 3.0, u"B"_s);
        QCOMPARE(out.size(), 1);
        QCOMPARE(out[0].speaker, u"A"_s);
        // After a whole sentence went out, the next one starts with its own label.
        joiner.add(u"Yes"_s, 3.0, 4.0, u"B"_s);
        QCOMPARE(joiner.speaker(), u"B"_s);
    }

    void longSentenceIsLetOutPast500Characters()
    {
        SentenceJoiner joiner;
        const QString word = u"word"_s;
        QString expected;
        QList<Sentence> out;
        double time = 0.0;
        // No piece ends a sentence, so only the length limit can end this loop. Joined words take
        // 5n - 1 characters: 100 words give 499, and the 101st gives 504, which passes 500.
        while (out.isEmpty()) {
            out = joiner.add(word, time, time + 0.5);
            expected = joinText(expected, word);
            time += 0.5;
        }
        QCOMPARE(out.size(), 1);
        QVERIFY(out[0].text.size() > SentenceJoiner::kMaxPendingCharacters);
        // Without the last word and its space the text was still within the limit, which shows
        // that it went out at the first piece to pass it.
        QVERIFY(out[0].text.size() - 5 <= SentenceJoiner::kMaxPendingCharacters);
        QCOMPARE(out[0].text, expected);
        QCOMPARE(out[0].start, 0.0);
        // The loop has already moved the time on by 0.5, so it equals the end of the last piece
        // added.
        QCOMPARE(out[0].end, time);
        QVERIFY(joiner.text().isEmpty());
    }

    // Characters are grapheme clusters: 300 thumbs with a skin tone are 1,200 UTF-16 units but 300 characters,
    // so they stay pending.
    void lengthCountsGraphemes()
    {
        SentenceJoiner joiner;
        const QString emoji = u"👍🏽"_s;
        QVERIFY(joiner.add(emoji.repeated(300)).isEmpty());
        QCOMPARE(joiner.text().size(), 1200);
    }

    void oneCallCanGiveTwoSentences()
    {
        SentenceJoiner joiner;
        // The tail alone is over the limit, so after the cut at "Short one." the remainder goes
        // out in the same call instead of staying pending.
        const QString tail = u"x"_s.repeated(520);
        const QList<Sentence> out = joiner.add(u"Short one. "_s + tail, 0.0, 10.0);
        QCOMPARE(out.size(), 2);
        QCOMPARE(out[0].text, u"Short one."_s);
        QCOMPARE(out[1].text, tail);
        QCOMPARE(out[1].start, out[0].end);
        QCOMPARE(out[1].end, 10.0);
    }

    void flushOfNothingGivesNothing()
    {
        SentenceJoiner empty;
        QVERIFY(!empty.flush());
        QCOMPARE(empty, SentenceJoiner());
    }
};

PELKO_TEST(SentenceJoinerTest)
#include "tst_sentence_joiner.moc"
