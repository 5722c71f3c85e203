/*
 * Checks that a text with attributes keeps its stretches minimal and that ranges are clipped to
 * the text. The tests change or query a text and compare the stretches, written out as one string
 * by a helper.
 */
#include "model/document/attributed_text.h"
#include "support/test_registry.h"

#include <QTest>

using namespace pelko;
using namespace Qt::StringLiterals;

namespace tst_attributed_text_detail {

// The stretches as "start+length{keys}" for short comparisons.
QString layout(const std::vector<AttributedText::Stretch> &stretches)
{
    QStringList parts;
    for (const AttributedText::Stretch &stretch : stretches)
        parts << u"%1+%2{%3}"_s.arg(stretch.start).arg(stretch.length).arg(stretch.attributes.keys().join(u','));
    return parts.join(u' ');
}

} // namespace

class AttributedTextTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void appendMergesEqualNeighbours()
    {
        AttributedText text;
        text.append(u"ab"_s, {{u"a"_s, 1}});
        // An empty piece must leave no stretch behind, or it would stand between "ab" and "cd" and
        // keep them from merging into 0+4.
        text.append(QString(), {{u"b"_s, 1}}); // adds nothing
        text.append(u"cd"_s, {{u"a"_s, 1}});
        text.append(u"e"_s);
        QCOMPARE(text.string(), u"abcde"_s);
        QCOMPARE(tst_attributed_text_detail::layout(text.stretches()), u"0+4{a} 4+1{}"_s);
        QCOMPARE(text.attribute(u"a"_s, 3), QVariant(1));
        // The five characters have indexes 0 to 4, so 5 is already past the end.
        QVERIFY(text.attributes(5).isEmpty());
        QVERIFY(text.attributes(-1).isEmpty());
    }

    void addAndRemoveSplitAndRejoin()
    {
        AttributedText text(u"abcdef"_s, {{u"x"_s, true}});
        text.addAttribute(u"font"_s, u"Mono"_s, 2, 2);
        QCOMPARE(tst_attributed_text_detail::layout(text.stretches()), u"0+2{x} 2+2{font,x} 4+2{x}"_s);
        // The range runs past the six characters and is clipped; with the font gone, the three
        // stretches are equal again and become one.
        text.removeAttribute(u"font"_s, 0, 100);
        QCOMPARE(tst_attributed_text_detail::layout(text.stretches()), u"0+6{x}"_s);
        text.addAttribute(u"y"_s, 1, 4, std::numeric_limits<qsizetype>::max()); // clipped, no overflow
        // Positions -3 and -2 both lie before the text.
        text.addAttribute(u"y"_s, 1, -3, 2);                                     // clipped to nothing
        QCOMPARE(tst_attributed_text_detail::layout(text.stretches()), u"0+4{x} 4+2{x,y}"_s);
    }

    void stretchesAreClippedToTheRange()
    {
        AttributedText text;
        text.append(u"aaa"_s, {{u"a"_s, 1}});
        text.append(u"bbb"_s, {{u"b"_s, 1}});
        text.append(u"ccc"_s, {{u"c"_s, 1}});
        // The range covers 2 to 6. Starts stay positions in the whole text and are not counted
        // from the range.
        QCOMPARE(tst_attributed_text_detail::layout(text.stretches(2, 5)), u"2+1{a} 3+3{b} 6+1{c}"_s);
        QCOMPARE(tst_attributed_text_detail::layout(text.stretches(4, 1)), u"4+1{b}"_s);
        QCOMPARE(tst_attributed_text_detail::layout(text.stretches(9, 3)), QString());
        QCOMPARE(tst_attributed_text_detail::layout(text.stretches(0, 0)), QString());
    }
};

PELKO_TEST(AttributedTextTest)
#include "tst_attributed_text.moc"
