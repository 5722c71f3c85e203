// How a translation run cuts items into keyed lines and batches, and builds translated items back from a batch's
// results: only items whose every text came back are written.
#include "review/review_translation_batches.h"
#include "review/translation_fingerprint.h"
#include "support/test_registry.h"

#include <QObject>
#include <QTest>

using namespace pelko;
using namespace Qt::StringLiterals;

using Lines = ReviewTranslationBatches::Lines;
using Results = ReviewTranslationBatches::Results;

namespace tst_review_translation_batches_detail {

ReviewTranslationItems items()
{
    ReviewTranslationItems made;
    made.cards = {ReviewCard{.id = u"c1"_s, .front = u"Front"_s, .back = u"  "_s},
                  ReviewCard{.id = u"c2"_s, .front = u"Two"_s, .back = u"Back two"_s}};
    made.questions = {ReviewQuestion{.id = u"q1"_s, .question = u"Which?"_s, .choices = {u"A"_s, u""_s, u"C"_s},
                                     .explanation = u"Because."_s},
                      ReviewQuestion{.id = u"q2"_s, .question = u" "_s, .choices = {u"Yes"_s}}};
    ReviewCramSection section;
    section.title = u"Title"_s;
    section.points = {{u"def"_s, u"Point"_s, u""_s}};
    section.check = {u"Check?"_s};
    // The 3 becomes the middle of the section's keys. Its texts take places 0 to 4, of which 1 and
    // 3 are blank, and "def" gets no line.
    made.cram = {{3, section}};
    made.practice = {ReviewPracticeItem{.id = u"p1"_s, .question = u"Q"_s, .answer = u"A"_s, .points = {u"P"_s}}};
    return made;
}

QStringList keys(const Lines &lines)
{
    QStringList list;
    for (const auto &line : lines)
        list.append(line.key);
    return list;
}

// One group of `count` lines of one item, `characters` characters in all (the last line takes the remainder).
Lines group(const QString &id, qsizetype count, qsizetype characters)
{
    Lines lines;
    for (qsizetype i = 0; i < count; ++i) {
        // group("a", 30, 3000) gives 29 lines of one character and a last one of 3000 - 29 = 2971.
        // `characters` must be at least `count`, or the last line has no text.
        const qsizetype size = i + 1 < count ? 1 : characters - (count - 1);
        lines.append({u"p|"_s + id + u'|' + QString::number(i), QString(size, u'x')});
    }
    return lines;
}

QList<qsizetype> batchSizes(const QList<Lines> &batches)
{
    QList<qsizetype> sizes;
    for (const Lines &batch : batches)
        sizes.append(batch.size());
    return sizes;
}

// Every line of the batch translated as "T:" + its text.
Results allTranslated(const Lines &batch)
{
    // One result for each line at the same index, which is how applyBatch pairs them.
    Results results;
    for (const auto &line : batch)
        results.append(u"T:"_s + line.text);
    return results;
}

} // namespace tst_review_translation_batches_detail

class ReviewTranslationBatchesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void linesForEveryTextThatIsNotBlank()
    {
        const Lines lines = ReviewTranslationBatches::lines(tst_review_translation_batches_detail::items());
        // Blank texts get no line but still use up their number: q1 has choices 0 and 2, never
        // renumbered to 0 and 1, so a result can find its way back to its place.
        QCOMPARE(tst_review_translation_batches_detail::keys(lines),
                 (QStringList{u"c|c1|f"_s, u"c|c2|f"_s, u"c|c2|b"_s, u"q|q1|q"_s, u"q|q1|0"_s, u"q|q1|2"_s,
                              u"q|q1|e"_s, u"q|q2|0"_s, u"x|3|0"_s, u"x|3|2"_s, u"x|3|4"_s, u"p|p1|0"_s, u"p|p1|1"_s,
                              u"p|p1|2"_s}));
        QCOMPARE(lines.at(2).text, u"Back two"_s);
        // c1, c2, q1, q2, section 3 and p1: a group is all the lines of one item.
        QCOMPARE(ReviewTranslationBatches::groups(lines).size(), 6);
        QCOMPARE(ReviewTranslationBatches::groupKey(u"x|3|4"_s), u"x|3"_s);
        // Not simply the key cut at its last separator, which would give "c||id": the empty part
        // between the two separators is dropped as well.
        QCOMPARE(ReviewTranslationBatches::groupKey(u"c||id|f"_s), u"c|id"_s);
    }

    void batchLimits_data()
    {
        using tst_review_translation_batches_detail::group;
        // `sizes` holds the number of lines expected in each batch, in order.
        QTest::addColumn<QList<Lines>>("groups");
        QTest::addColumn<QList<qsizetype>>("sizes");
        // Both limits are inclusive: 30 + 10 lines and 3000 + 3000 characters still make one
        // batch.
        QTest::newRow("exactly 40 lines and 6000 characters")
            << QList<Lines>{group(u"a"_s, 30, 3000), group(u"b"_s, 10, 3000)} << QList<qsizetype>{40};
        // 41 lines in all. The whole second group moves on, since filling the first batch with ten
        // of its lines would split an item.
        QTest::newRow("one line more")
            << QList<Lines>{group(u"a"_s, 30, 3000), group(u"b"_s, 11, 3000)} << QList<qsizetype>{30, 11};
        // Still 40 lines, but 6001 characters, so either limit alone is enough to start a new
        // batch.
        QTest::newRow("one character more")
            << QList<Lines>{group(u"a"_s, 30, 3000), group(u"b"_s, 10, 3001)} << QList<qsizetype>{30, 10};
        // The big group is neither cut nor refused. The batch before it is closed, and the small
        // group after it does not join it.
        QTest::newRow("a group beyond both limits travels alone")
            << QList<Lines>{group(u"a"_s, 2, 2), group(u"b"_s, 45, 7000), group(u"c"_s, 1, 1)}
            << QList<qsizetype>{2, 45, 1};
        // 5999 + 2 is over the limit, so b opens a second batch; 2 + 5998 is exactly 6000, so c
        // joins it. This fails if the totals are not started afresh with the new batch.
        QTest::newRow("later groups fill the new batch")
            << QList<Lines>{group(u"a"_s, 1, 5999), group(u"b"_s, 1, 2), group(u"c"_s, 1, 5998)}
            << QList<qsizetype>{1, 2};
    }
    void batchLimits()
    {
        QFETCH(QList<Lines>, groups);
        QFETCH(QList<qsizetype>, sizes);
        QCOMPARE(tst_review_translation_batches_detail::batchSizes(ReviewTranslationBatches::batches(groups)), sizes);
    }

    void charactersAreWhatAReaderCounts()
    {
        // 3,000 letters with a combining accent are 3,000 characters but 6,000 UTF-16 units.
        const QString accented = QString(u"e\u0301"_s).repeated(3000);
        // Together exactly 6000 characters, the most one batch takes. Counted in UTF-16 units they
        // would be 12,000 and need two batches.
        const QList<Lines> groups{{{u"c|a|f"_s, accented}}, {{u"c|b|f"_s, accented}}};
        QCOMPARE(ReviewTranslationBatches::batches(groups).size(), 1);
        const QString long2500 = QString(u"e\u0301"_s).repeated(2500);
        // A single text is cut to its first 2000 characters, here 4000 units, and the cut never
        // parts a letter from its accent.
        QCOMPARE(ReviewTranslationBatches::sentText(long2500), QString(u"e\u0301"_s).repeated(2000));
        QCOMPARE(ReviewTranslationBatches::sentText(u"short"_s), u"short"_s);
    }

    void onlyCompleteItemsAreWritten()
    {
        using namespace tst_review_translation_batches_detail;
        const ReviewTranslationItems run = items();
        const Lines batch = ReviewTranslationBatches::lines(run);
        Results results = allTranslated(batch);
        // Choice 2 of q1 comes back as nothing; c2's back as blank; the practice item's point with spaces around.
        results[batch.indexOf({u"q|q1|2"_s, u"C"_s})] = std::nullopt;
        // Blank counts as missing, so c2 is dropped although its front came back. The lookup goes
        // by key and text as items() has them; a line that is not found gives -1, which is no
        // valid index.
        results[batch.indexOf({u"c|c2|b"_s, u"Back two"_s})] = u"  "_s;
        results[batch.indexOf({u"p|p1|2"_s, u"P"_s})] = u"  T:P \n"_s;

        const ReviewTranslationBatch done = ReviewTranslationBatches::applyBatch(batch, results, run);
        const ReviewCard &card = run.cards.at(0);
        // c1 is complete with one result, because its blank back was never sent and stays empty.
        // Comparing the whole map also shows that c2 is absent. The fingerprint is taken from the
        // source texts, not from the translation.
        QCOMPARE(done.cards,
                 (QMap<QString, ReviewTranslatedCard>{
                     {u"c1"_s, {u"T:Front"_s, u""_s, translationFingerprint({card.front, card.back})}}}));
        // q1 misses a choice, q2's own text is blank: neither is written.
        QVERIFY(done.questions.isEmpty());
        QCOMPARE(done.cram.keys(), QStringList{u"3"_s});
        // All five places are kept, blank ones as empty strings, so the translated texts line up
        // with the source texts by index.
        QCOMPARE(done.cram.value(u"3"_s).texts,
                 (QStringList{u"T:Title"_s, u""_s, u"T:Point"_s, u""_s, u"T:Check?"_s}));
        QCOMPARE(done.cram.value(u"3"_s).src, translationFingerprint(run.cram.at(0).second.translationTexts()));
        QCOMPARE(done.practice.value(u"p1"_s),
                 (ReviewTranslatedPractice{u"T:Q"_s, u"T:A"_s, {u"T:P"_s},
                                           translationFingerprint(run.practice.at(0).translationTexts())}));
    }

    void questionsWithEveryTextBack()
    {
        using namespace tst_review_translation_batches_detail;
        ReviewTranslationItems run = items();
        // A later duplicate id does not replace the first question.
        run.questions.append(ReviewQuestion{.id = u"q1"_s, .question = u"Other"_s});
        // The three card lines come first, so these four are q1's question, choices 0 and 2, and
        // explanation.
        const Lines batch = ReviewTranslationBatches::lines(run).mid(3, 4);
        const ReviewTranslationBatch done = ReviewTranslationBatches::applyBatch(batch, allTranslated(batch), run);
        // The fingerprint is that of the first q1; the appended one has other text and no choices,
        // so using it would fail here.
        QCOMPARE(done.questions.value(u"q1"_s),
                 (ReviewTranslatedQuestion{u"T:Which?"_s, {u"T:A"_s, u""_s, u"T:C"_s}, u"T:Because."_s,
                                           run.questions.at(0).translationFingerprint()}));
        // Only the items of this batch.
        QVERIFY(done.cards.isEmpty() && done.cram.isEmpty() && done.practice.isEmpty());
        // Fewer results than lines: the rest counts as missing.
        QVERIFY(ReviewTranslationBatches::applyBatch(batch, allTranslated(batch).mid(0, 3), run).isEmpty());
    }
};

PELKO_TEST(ReviewTranslationBatchesTest)

#include "tst_review_translation_batches.moc"
