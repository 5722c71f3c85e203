/*
 * Checks readers that fetch a value by key from a JSON object and return something empty, not an
 * error, when the value has an unsuitable type. The tests come in pairs: a `_data` slot fills a
 * table of JSON fragments and expected results, and Qt Test runs the slot of the same name once
 * per row. That slot puts the fragment under the key "k" with `holding` and passes the object to
 * one reader. QFETCH finds columns by name and type at run time, so both slots of a pair must
 * agree on them. No state passes between rows.
 */
#include "model/lenient_json.h"
#include "support/test_registry.h"

#include <QJsonDocument>
#include <QTest>

using namespace pelko;
using namespace Qt::StringLiterals;

using OptionalText = std::optional<QString>;
using OptionalInt = std::optional<qint64>;
using IntList = QList<qint64>;

namespace tst_lenient_json_detail {

// An object whose key "k" holds the JSON fragment `raw`, written with ' for " to keep the tables readable;
// without a fragment the key is missing.
QJsonObject holding(QByteArray raw)
{
    // Only a fragment of no bytes means a missing key; the fragment '' gives a key that holds an
    // empty string.
    if (raw.isEmpty())
        return {};
    // Every apostrophe is turned into a quotation mark, so a fragment cannot contain one as part
    // of its text.
    raw.replace('\'', '"');
    QJsonParseError error;
    // QJsonDocument reads only an object or an array at the top level, so a bare value has to be
    // wrapped: 3 becomes {"k":3}.
    const QJsonDocument document = QJsonDocument::fromJson("{\"k\":" + raw + "}", &error);
    // A fragment that does not parse would leave an empty object, and rows that expect an empty
    // result would then pass for the wrong reason. qFatal ends the whole run instead.
    if (error.error != QJsonParseError::NoError)
        qFatal("bad test fragment %s", raw.constData());
    return document.object();
}

} // namespace

class LenientJsonTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // QCOMPARE takes a null and an empty QString as equal, so the rows expecting QString() accept
    // either.
    void strings_data()
    {
        QTest::addColumn<QByteArray>("raw");
        QTest::addColumn<QString>("expected");
        // The doubled backslashes reach the JSON parser as escapes; the parser, not the C++
        // compiler, makes the tab and line breaks.
        QTest::newRow("trimmed") << QByteArray("' \\t Queues \\n\\r'") << u"Queues"_s;
        QTest::newRow("unicode spaces trimmed") << QByteArray("'\\u3000\\u00a0A B\\u2028\\u2029\\u0085'") << u"A B"_s;
        // Unicode does not class U+200B as white space, so trimming has to leave it in place.
        QTest::newRow("zero width space is not white space") << QByteArray("'\\u200bx'") << u"\u200bx"_s;
        QTest::newRow("whole number") << QByteArray("3") << u"3.0"_s;
        QTest::newRow("written with .0") << QByteArray("3.0") << u"3.0"_s;
        QTest::newRow("fraction") << QByteArray("2.5") << u"2.5"_s;
        QTest::newRow("negative") << QByteArray("-1") << u"-1.0"_s;
        // The value is above 4294967295, so a reader that went through a 32-bit integer would fail
        // here.
        QTest::newRow("large whole") << QByteArray("12345678901") << u"12345678901.0"_s;
        // Guards against exponent form: the shortest way to write this double can be 1e+05.
        QTest::newRow("round whole") << QByteArray("100000") << u"100000.0"_s;
        QTest::newRow("shortest fraction") << QByteArray("0.1") << u"0.1"_s;
        // Trimming applies to a lone string only. List elements keep their spaces and are joined
        // with a line feed.
        QTest::newRow("strings joined untrimmed") << QByteArray("[' a', 'b ']") << u" a\nb "_s;
        QTest::newRow("empty array") << QByteArray("[]") << QString();
        // One element that is no string voids the whole list; the 'a' before it is not kept.
        QTest::newRow("array with a number") << QByteArray("['a', 1]") << QString();
        QTest::newRow("array with null") << QByteArray("['a', null]") << QString();
        QTest::newRow("boolean") << QByteArray("true") << QString();
        QTest::newRow("object") << QByteArray("{'text': 'a'}") << QString();
        QTest::newRow("null") << QByteArray("null") << QString();
        QTest::newRow("missing") << QByteArray() << QString();
    }
    void strings()
    {
        QFETCH(QByteArray, raw);
        QFETCH(QString, expected);
        QCOMPARE(lenientString(tst_lenient_json_detail::holding(raw), u"k"), expected);
    }

    // Placeholder words count as absent only when they are the whole trimmed text, so 'None yet'
    // and 'None.' stay.
    void optionalStrings_data()
    {
        QTest::addColumn<QByteArray>("raw");
        QTest::addColumn<OptionalText>("expected");
        QTest::newRow("N/A padded") << QByteArray("'  N/A '") << OptionalText();
        QTest::newRow("NULL") << QByteArray("'NULL'") << OptionalText();
        QTest::newRow("None") << QByteArray("'None'") << OptionalText();
        QTest::newRow("wu") << QByteArray("' 无 '") << OptionalText();
        QTest::newRow("weitiji") << QByteArray("'未提及'") << OptionalText();
        // The list is turned into text first and compared with the placeholders afterwards, so
        // ['null'] is absent too.
        QTest::newRow("null in a list") << QByteArray("['null']") << OptionalText();
        QTest::newRow("empty") << QByteArray("''") << OptionalText();
        QTest::newRow("spaces") << QByteArray("'   '") << OptionalText();
        QTest::newRow("missing") << QByteArray() << OptionalText();
        QTest::newRow("None yet") << QByteArray("'None yet'") << OptionalText(u"None yet"_s);
        QTest::newRow("None.") << QByteArray("'None.'") << OptionalText(u"None."_s);
        QTest::newRow("n/a and more") << QByteArray("'n/a for now'") << OptionalText(u"n/a for now"_s);
        QTest::newRow("wu with full stop") << QByteArray("'无。'") << OptionalText(u"无。"_s);
        // Zero is a value, not an absence, and takes the same ".0" as in the plain string reader.
        QTest::newRow("number") << QByteArray("0") << OptionalText(u"0.0"_s);
        QTest::newRow("text") << QByteArray("' Dr. Lee '") << OptionalText(u"Dr. Lee"_s);
    }
    void optionalStrings()
    {
        QFETCH(QByteArray, raw);
        QFETCH(OptionalText, expected);
        QCOMPARE(lenientOptionalString(tst_lenient_json_detail::holding(raw), u"k"), expected);
    }

    void stringLists_data()
    {
        QTest::addColumn<QByteArray>("raw");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("one string") << QByteArray("' Computer Science '") << QStringList{u"Computer Science"_s};
        // Neither the comma nor the line break separates items; a lone string gives at most one.
        QTest::newRow("not split") << QByteArray("'a, b\\nc'") << QStringList{u"a, b\nc"_s};
        QTest::newRow("blank string") << QByteArray("'  '") << QStringList();
        QTest::newRow("empties dropped") << QByteArray("['Physics', '', '   ']") << QStringList{u"Physics"_s};
        // Placeholder words have no special meaning in lists. The second item is trimmed to "None"
        // and stays beside its equal.
        QTest::newRow("duplicates and None kept") << QByteArray("['None', ' None']")
                                                 << QStringList{u"None"_s, u"None"_s};
        // As with joined strings, a single number empties the result, and 'Physics' is lost with
        // it.
        QTest::newRow("with a number") << QByteArray("['Physics', 3]") << QStringList();
        QTest::newRow("with null") << QByteArray("['Physics', null]") << QStringList();
        QTest::newRow("number") << QByteArray("5") << QStringList();
        QTest::newRow("object") << QByteArray("{'a': 'b'}") << QStringList();
        QTest::newRow("missing") << QByteArray() << QStringList();
    }
    void stringLists()
    {
        QFETCH(QByteArray, raw);
        QFETCH(QStringList, expected);
        QCOMPARE(lenientStringList(tst_lenient_json_detail::holding(raw), u"k"), expected);
    }

    // Numbers are cut toward zero. Strings lose everything but the digits 0 to 9, which are joined
    // into one number, unless they hold a numeral of another kind, which voids them.
    void integers_data()
    {
        QTest::addColumn<QByteArray>("raw");
        QTest::addColumn<OptionalInt>("expected");
        QTest::newRow("number") << QByteArray("3") << OptionalInt(3);
        QTest::newRow("truncated") << QByteArray("3.9") << OptionalInt(3);
        QTest::newRow("truncated toward zero") << QByteArray("-2.5") << OptionalInt(-2);
        // This is 2^63 - 1. A double would round it up to 2^63, one past the range, so the reader
        // has to keep it as an integer throughout.
        QTest::newRow("largest") << QByteArray("9223372036854775807") << OptionalInt(9223372036854775807LL);
        // The largest qint64 is about 9.22e18. Casting a larger double is undefined behaviour in
        // C++, so the range has to be checked before the cast.
        QTest::newRow("beyond 64 bits") << QByteArray("1e20") << OptionalInt();
        QTest::newRow("below 64 bits") << QByteArray("-1e19") << OptionalInt();
        QTest::newRow("hash") << QByteArray("'#3'") << OptionalInt(3);
        QTest::newRow("chinese around") << QByteArray("'第12段'") << OptionalInt(12);
        QTest::newRow("word") << QByteArray("'segment 7'") << OptionalInt(7);
        // As a string, 12.5 leaves the digits 1, 2 and 5, hence 125; the same value as a JSON
        // number would be cut to 12.
        QTest::newRow("decimal point dropped") << QByteArray("'12.5'") << OptionalInt(125);
        QTest::newRow("range") << QByteArray("'3-5'") << OptionalInt(35);
        QTest::newRow("comma") << QByteArray("'3, 5'") << OptionalInt(35);
        QTest::newRow("sign is no digit") << QByteArray("'-4'") << OptionalInt(4);
        QTest::newRow("chinese numeral") << QByteArray("'三'") << OptionalInt();
        // The ASCII digits alone would give 12, but 三 is itself a numeral, so the text is refused
        // rather than half read. In '第12段' the other characters are no numerals.
        QTest::newRow("chinese numeral among digits") << QByteArray("'第三12段'") << OptionalInt();
        QTest::newRow("full-width digit") << QByteArray("'\\uff13'") << OptionalInt();
        QTest::newRow("arabic-indic digit") << QByteArray("'\\u0663'") << OptionalInt();
        QTest::newRow("vulgar fraction") << QByteArray("'1½'") << OptionalInt();
        QTest::newRow("roman numeral") << QByteArray("'Ⅻ'") << OptionalInt();
        QTest::newRow("no digits") << QByteArray("'x'") << OptionalInt();
        QTest::newRow("empty") << QByteArray("''") << OptionalInt();
        // Twenty nines are close to 1e20; the joined digits must fail to convert, not wrap around.
        QTest::newRow("digits overflow") << QByteArray("'99999999999999999999'") << OptionalInt();
        QTest::newRow("boolean") << QByteArray("true") << OptionalInt();
        QTest::newRow("array") << QByteArray("[3]") << OptionalInt();
        QTest::newRow("null") << QByteArray("null") << OptionalInt();
    }
    void integers()
    {
        QFETCH(QByteArray, raw);
        QFETCH(OptionalInt, expected);
        QCOMPARE(lenientInt(tst_lenient_json_detail::holding(raw), u"k"), expected);
    }

    // Each element follows the rules for single integers, and unreadable ones are dropped one by
    // one, whereas a bad element empties a whole string list.
    void integerLists_data()
    {
        QTest::addColumn<QByteArray>("raw");
        QTest::addColumn<IntList>("expected");
        // '#3' gives 3, 4 stays, '5.0' leaves the digits 5 and 0 and so gives 50, and null and 'x'
        // give nothing.
        QTest::newRow("mixed") << QByteArray("['#3', 4, '5.0', null, 'x']") << IntList{3, 4, 50};
        QTest::newRow("order and duplicates") << QByteArray("[8, '#3', 8]") << IntList{8, 3, 8};
        QTest::newRow("strings apart") << QByteArray("['#3', '#5']") << IntList{3, 5};
        // A lone string is read as one number, so its digits run together; only separate elements
        // give separate numbers.
        QTest::newRow("one string joins digits") << QByteArray("'3, 5'") << IntList{35};
        QTest::newRow("one string") << QByteArray("'#12'") << IntList{12};
        QTest::newRow("one number") << QByteArray("7.9") << IntList{7};
        QTest::newRow("nested values") << QByteArray("[[1], {'a': 1}, true]") << IntList();
        QTest::newRow("boolean") << QByteArray("true") << IntList();
        QTest::newRow("object") << QByteArray("{'id': 3}") << IntList();
        QTest::newRow("missing") << QByteArray() << IntList();
    }
    void integerLists()
    {
        QFETCH(QByteArray, raw);
        QFETCH(IntList, expected);
        QCOMPARE(lenientIntList(tst_lenient_json_detail::holding(raw), u"k"), expected);
    }
};

// The include of the .moc file after this line is needed because a class with Q_OBJECT is defined
// in a .cpp file; without it the meta-object code would not be linked in.
PELKO_TEST(LenientJsonTest)
#include "tst_lenient_json.moc"
