// The grade of a practice answer: the lenient reading of the grading server's reply, whose spans always give the
// answer back, and the stored form kept with the practice progress.
#include "review/practice_grade.h"
#include "review_test_json.h"
#include "support/test_registry.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

using namespace pelko;
using namespace Qt::StringLiterals;

namespace tst_practice_grade_detail {

// "mark|text", with "|note" when there is one.
QStringList spans(const QList<PracticeGrade::Segment> &segments)
{
    // A note that is set but empty would still add its bar, "wrong|abc|", so it stays distinct
    // from no note at all, "wrong|abc".
    QStringList out;
    for (const PracticeGrade::Segment &segment : segments)
        out.append(segment.mark + u'|' + segment.text + (segment.note ? u'|' + *segment.note : QString()));
    return out;
}

} // namespace tst_practice_grade_detail

// Each _data slot fills a table and the slot of the same name runs once for every row, so a row's
// values must follow the order and types of its addColumn calls. The reading of a server reply
// comes first, then the score, then the stored form, which is read more strictly than a reply.
class PracticeGradeTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readsAnyReply_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("verdict");
        QTest::addColumn<QStringList>("spans");
        QTest::addColumn<QStringList>("missing");
        QTest::addColumn<QString>("feedback");
        // When no usable spans arrive, the whole answer becomes one span whose mark follows the
        // verdict: incorrect gives wrong, correct gives correct, partial gives neutral. A reply
        // without a known verdict reads as incorrect, hence this value in the rows below.
        const QStringList wrongAbc{u"wrong|abc"_s};
        QTest::newRow("empty object") << "{}"_ba << u"abc"_s << u"incorrect"_s << wrongAbc << QStringList() << QString();
        QTest::newRow("not JSON") << "<b>abc</b>"_ba << u"abc"_s << u"incorrect"_s << wrongAbc << QStringList()
                                  << QString();
        QTest::newRow("an array") << R"([{"verdict":"correct"}])"_ba << u"abc"_s << u"incorrect"_s << wrongAbc
                                  << QStringList() << QString();
        // An empty answer still yields one span with empty text, not an empty list.
        QTest::newRow("empty answer") << "{}"_ba << QString() << u"incorrect"_s << QStringList{u"wrong|"_s}
                                      << QStringList() << QString();
        // Verdicts match by exact case, so "Correct" is unknown and falls back to incorrect.
        QTest::newRow("verdict in another case") << R"({"verdict":"Correct"})"_ba << u"abc"_s << u"incorrect"_s
                                                 << wrongAbc << QStringList() << QString();
        QTest::newRow("partial without spans") << R"({"verdict":"partial"})"_ba << u"abc"_s << u"partial"_s
                                               << QStringList{u"neutral|abc"_s} << QStringList() << QString();
        // "Water " and "boils" join to exactly the answer, so the spans are kept. The note loses
        // its outer white space.
        QTest::newRow("spans that join")
            << R"({"verdict":"partial","segments":[{"text":"Water ","mark":"correct"},
                   {"text":"boils","mark":"wrong","note":" at 100 °C\n"}]})"_ba
            << u"Water boils"_s << u"partial"_s << QStringList{u"correct|Water "_s, u"wrong|boils|at 100 °C"_s}
            << QStringList() << QString();
        // These spans join to 11 characters while the answer in the next three rows has 12, with a
        // space at the end. Spans that do not give the answer back are dropped as a whole, and the
        // verdict marks the full answer.
        const QByteArray shortByASpace = R"({"verdict":"%1","segments":[{"text":"Water ","mark":"correct"},
                                            {"text":"boils","mark":"wrong"}]})"_ba;
        QTest::newRow("short by a space, correct") << QByteArray(shortByASpace).replace("%1", "correct")
                                                   << u"Water boils "_s << u"correct"_s
                                                   << QStringList{u"correct|Water boils "_s} << QStringList()
                                                   << QString();
        // "wrong" is a mark and not a verdict, so this row also passes through the fallback to
        // incorrect.
        QTest::newRow("short by a space, incorrect") << QByteArray(shortByASpace).replace("%1", "wrong")
                                                     << u"Water boils "_s << u"incorrect"_s
                                                     << QStringList{u"wrong|Water boils "_s} << QStringList()
                                                     << QString();
        QTest::newRow("short by a space, partial") << QByteArray(shortByASpace).replace("%1", "partial")
                                                   << u"Water boils "_s << u"partial"_s
                                                   << QStringList{u"neutral|Water boils "_s} << QStringList()
                                                   << QString();
        // A mark of "partial" and an absent mark both read as neutral. Under a correct verdict,
        // spans that are all neutral give way to one correct span; under a partial verdict, in the
        // next row, they stay apart and keep their notes.
        QTest::newRow("all neutral, correct")
            << R"({"verdict":"correct","segments":[{"text":"a","mark":"partial"},{"text":"bc"}]})"_ba << u"abc"_s
            << u"correct"_s << QStringList{u"correct|abc"_s} << QStringList() << QString();
        QTest::newRow("all neutral, partial")
            << R"({"verdict":"partial","segments":[{"text":"a","mark":"partial"},{"text":"bc","note":"x"}]})"_ba
            << u"abc"_s << u"partial"_s << QStringList{u"neutral|a"_s, u"neutral|bc|x"_s} << QStringList() << QString();
        // A note of white space and a note that is a number both count as no note. The spans stay
        // because one of them is not neutral.
        QTest::newRow("partial mark and a note of spaces")
            << R"({"segments":[{"text":"a","mark":"partial","note":"  \n "},{"text":"bc","mark":"wrong","note":5}]})"_ba
            << u"abc"_s << u"incorrect"_s << QStringList{u"neutral|a"_s, u"wrong|bc"_s} << QStringList() << QString();
        // Elements that are no objects are skipped before the join is checked: "a" and "bc" still
        // make "abc".
        QTest::newRow("a number among the spans")
            << R"({"verdict":"correct","segments":[{"text":"a","mark":"correct"},3,null,{"text":"bc","mark":"wrong"}]})"_ba
            << u"abc"_s << u"correct"_s << QStringList{u"correct|a"_s, u"wrong|bc"_s} << QStringList() << QString();
        QTest::newRow("spans of another form of the same text")
            << QStringLiteral(R"({"verdict":"correct","segments":[{"text":"cafe\u0301","mark":"correct"}]})").toUtf8()
            << u"caf\u00e9"_s << u"correct"_s << QStringList{u"correct|cafe\u0301"_s} << QStringList() << QString();
        QTest::newRow("spans that are no list")
            << R"({"verdict":"correct","segments":{"text":"abc","mark":"correct"}})"_ba << u"abc"_s << u"correct"_s
            << QStringList{u"correct|abc"_s} << QStringList() << QString();
        // Points are trimmed, then empty ones and those that are no text fall out, which leaves
        // "a" and "b" of five.
        QTest::newRow("missing points and feedback")
            << R"({"verdict":"partial","missing":[" a ","",3,"b","\n"],"feedback":"  Close.\n"})"_ba << u"abc"_s
            << u"partial"_s << QStringList{u"neutral|abc"_s} << QStringList{u"a"_s, u"b"_s} << u"Close."_s;
        // A single text is not taken as a list of one point, and a list is not taken as feedback.
        QTest::newRow("missing and feedback of other kinds")
            << R"({"missing":"a","feedback":["x"]})"_ba << u"abc"_s << u"incorrect"_s << wrongAbc << QStringList()
            << QString();
    }
    void readsAnyReply()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, answer);
        QFETCH(QString, verdict);
        QFETCH(QStringList, spans);
        QFETCH(QStringList, missing);
        QFETCH(QString, feedback);
        const PracticeGrade grade = PracticeGrade::fromReply(body, answer);
        QCOMPARE(grade.verdict, verdict);
        // The fetched column is also called spans and hides the helper, so the helper needs its
        // namespace here.
        QCOMPARE(tst_practice_grade_detail::spans(grade.segments), spans);
        QCOMPARE(grade.missing, missing);
        QCOMPARE(grade.feedback, feedback);
        // No row sends a score, and an absent score reads as 0.
        QCOMPARE(grade.score, qint64(0));
    }

    void scoreHeldWithinRange_data()
    {
        // The score is raw JSON pasted into the reply, so a row can hold a text, true or null as
        // well as a number.
        QTest::addColumn<QByteArray>("score");
        QTest::addColumn<qint64>("expected");
        QTest::newRow("150") << "150"_ba << qint64(100);
        QTest::newRow("-5") << "-5"_ba << qint64(0);
        // Fractions are cut toward zero, not rounded: 87.9 gives 87.
        QTest::newRow("87.9") << "87.9"_ba << qint64(87);
        QTest::newRow("-0.5") << "-0.5"_ba << qint64(0);
        // The limit has to apply before the conversion to an integer, because converting 1e300 to
        // qint64 is undefined in C++.
        QTest::newRow("huge") << "1e300"_ba << qint64(100);
        // A number written as text is not parsed and gives 0, whereas true counts as 1.
        QTest::newRow("a text") << R"("90")"_ba << qint64(0);
        QTest::newRow("true") << "true"_ba << qint64(1);
        QTest::newRow("null") << "null"_ba << qint64(0);
    }
    void scoreHeldWithinRange()
    {
        QFETCH(QByteArray, score);
        QFETCH(qint64, expected);
        QCOMPARE(PracticeGrade::fromReply(R"({"verdict":"correct","score":)" + score + "}", u"abc"_s).score, expected);
    }

    void storedFormRoundTrips()
    {
        const PracticeGrade grade{u"partial"_s, 60,
                                  {{u"Water "_s, u"correct"_s, std::nullopt}, {u"boils"_s, u"wrong"_s, u"at 100"_s}},
                                  {u"pressure"_s}, u"Close."_s};
        const QJsonObject stored = grade.toJson();
        // A span without a note leaves the key out instead of writing null; reading accepts both
        // forms.
        QVERIFY(!stored.value(u"segments"_s).toArray().first().toObject().contains(u"note"_s));
        QCOMPARE(PracticeGrade::fromJson(stored), grade);
    }

    // One bad element empties the whole stored list, unlike a reply, where it is skipped. The
    // grade itself still reads, and a mark of unknown name such as "x" is accepted.
    void storedSegmentsReadWhole_data()
    {
        QTest::addColumn<QByteArray>("segments");
        QTest::addColumn<int>("count");
        QTest::newRow("text and mark") << R"([{"text":"a","mark":"correct"},{"text":"b","mark":"x","note":null}])"_ba
                                       << 2;
        QTest::newRow("one without mark") << R"([{"text":"a","mark":"correct"},{"text":"b"}])"_ba << 0;
        QTest::newRow("a note that is no text") << R"([{"text":"a","mark":"correct","note":1}])"_ba << 0;
        QTest::newRow("an element that is no object") << R"([{"text":"a","mark":"correct"},"b"])"_ba << 0;
        QTest::newRow("no list") << R"("a")"_ba << 0;
    }
    void storedSegmentsReadWhole()
    {
        QFETCH(QByteArray, segments);
        QFETCH(int, count);
        const std::optional<PracticeGrade> grade
            = PracticeGrade::fromJson(test::reviewJson(R"({"verdict":"correct","segments":)" + segments + "}"));
        QVERIFY(grade);
        QCOMPARE(grade->segments.size(), count);
    }
};

PELKO_TEST(PracticeGradeTest)
#include "tst_practice_grade.moc"
