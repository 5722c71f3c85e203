// Lines caught up from another device join the lines held here: none of those held here is dropped or changed,
// one that comes back is not doubled, the others go in by time, and the result is numbered 0, 1, 2, ...
#include "model/caught_up_lines.h"
#include "support/test_registry.h"

#include <QTest>

using namespace pelko;
using namespace Qt::StringLiterals;

namespace tst_caught_up_lines_detail {

// "Text@12.5" is a line starting at 12.5 s and ending a second later; "Text" has no times. Numbered in order.
QList<TranscriptSegment> lines(const QStringList &written)
{
    QList<TranscriptSegment> result;
    for (const QString &line : written) {
        TranscriptSegment segment;
        segment.id = result.size();
        const qsizetype at = line.lastIndexOf(u'@');
        segment.text = at < 0 ? line : line.left(at);
        if (at >= 0) {
            segment.start = line.mid(at + 1).toDouble();
            segment.end = *segment.start + 1.0;
        }
        result.append(segment);
    }
    return result;
}

} // namespace tst_caught_up_lines_detail

class CaughtUpLinesTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void ownLinesAreNeverDropped_data()
    {
        QTest::addColumn<QStringList>("own");
        QTest::addColumn<QStringList>("caughtUp");
        QTest::addColumn<QStringList>("joined");
        QTest::newRow("nothing caught up") << QStringList{u"A@1"_s, u"B@4"_s} << QStringList{}
                                           << QStringList{u"A"_s, u"B"_s};
        QTest::newRow("only the other device's lines")
            << QStringList{u"A@1"_s, u"B@4"_s} << QStringList{u"C@10"_s, u"E@12"_s}
            << QStringList{u"A"_s, u"B"_s, u"C"_s, u"E"_s};
        QTest::newRow("own lines come back with the other device's")
            << QStringList{u"A@1"_s, u"B@4"_s, u"D@21"_s} << QStringList{u"A@1.0004"_s, u"B@4"_s, u"C@12"_s}
            << QStringList{u"A"_s, u"B"_s, u"C"_s, u"D"_s};
        QTest::newRow("white space at the ends") << QStringList{u"A.@1"_s} << QStringList{u"  A. @1.5"_s}
                                                 << QStringList{u"A."_s};
        QTest::newRow("a sentence said twice stays twice") << QStringList{u"Yes.@1"_s}
                                                           << QStringList{u"Yes.@1"_s, u"Yes.@30"_s}
                                                           << QStringList{u"Yes."_s, u"Yes."_s};
        QTest::newRow("the same words later are another line") << QStringList{u"A@1"_s} << QStringList{u"A@40"_s}
                                                               << QStringList{u"A"_s, u"A"_s};
        QTest::newRow("lines without times") << QStringList{u"A@1"_s, u"B"_s} << QStringList{u"B"_s, u"X"_s}
                                             << QStringList{u"X"_s, u"A"_s, u"B"_s};
        QTest::newRow("nothing held here") << QStringList{} << QStringList{u"C@10"_s, u"E@12"_s}
                                           << QStringList{u"C"_s, u"E"_s};
    }
    void ownLinesAreNeverDropped()
    {
        QFETCH(QStringList, own);
        QFETCH(QStringList, caughtUp);
        QFETCH(QStringList, joined);
        const QList<TranscriptSegment> held = tst_caught_up_lines_detail::lines(own);
        QList<TranscriptSegment> incoming = tst_caught_up_lines_detail::lines(caughtUp);
        for (TranscriptSegment &line : incoming)
            line.speaker = u"Other"_s;
        const JoinedLines result = joinCaughtUpLines(held, incoming);

        QStringList texts;
        for (qsizetype i = 0; i < result.lines.size(); ++i) {
            QCOMPARE(result.lines[i].id, i);
            texts.append(result.lines[i].text.trimmed());
        }
        QCOMPARE(texts, joined);
        // Every line held here is there as it was, under its new number.
        QCOMPARE(result.kept.size(), held.size());
        for (TranscriptSegment line : held) {
            QVERIFY(result.kept.contains(line.id));
            line.id = result.kept.value(line.id);
            QCOMPARE(result.lines.at(line.id), line);
        }
        // Every caught-up line points at the line that stands for it.
        QCOMPARE(result.added.size(), incoming.size());
        for (const TranscriptSegment &line : incoming)
            QCOMPARE(result.lines.at(result.added.value(line.id)).text.trimmed(), line.text.trimmed());
    }
};

PELKO_TEST(CaughtUpLinesTest)
#include "tst_caught_up_lines.moc"
