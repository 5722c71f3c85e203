/*
 * Checks that parseDecimalInteger takes a whole text of ASCII digits with at most one sign in
 * front, and gives no value for anything else. A text outside the 64-bit range also gives no value
 * rather than a wrapped or clamped one.
 */
#include "core/decimal_integer.h"
#include "support/test_registry.h"

#include <QTest>
#include <limits>

using namespace pelko;
using namespace Qt::StringLiterals;

class DecimalIntegerTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void parse_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::optional<qint64>>("value");
        QTest::newRow("digits") << u"57"_s << std::optional<qint64>(57);
        QTest::newRow("plus") << u"+57"_s << std::optional<qint64>(57);
        QTest::newRow("minus") << u"-57"_s << std::optional<qint64>(-57);
        QTest::newRow("leading zeros") << u"007"_s << std::optional<qint64>(7);
        QTest::newRow("largest") << u"9223372036854775807"_s << std::optional<qint64>(9223372036854775807LL);
        QTest::newRow("one past the largest") << u"9223372036854775808"_s << std::optional<qint64>();
        // The negative side reaches one further than the positive, so a parser that built the
        // positive number first and then negated it would overflow here. The limit is taken from
        // numeric_limits because its digits without the minus do not fit a qint64 literal.
        QTest::newRow("smallest") << u"-9223372036854775808"_s
                                  << std::optional<qint64>(std::numeric_limits<qint64>::min());
        QTest::newRow("one past the smallest") << u"-9223372036854775809"_s << std::optional<qint64>();
        QTest::newRow("empty") << QString() << std::optional<qint64>();
        QTest::newRow("sign alone") << u"-"_s << std::optional<qint64>();
        QTest::newRow("two signs") << u"+-5"_s << std::optional<qint64>();
        QTest::newRow("letters after") << u"57a"_s << std::optional<qint64>();
        QTest::newRow("space") << u" 57"_s << std::optional<qint64>();
        QTest::newRow("fraction") << u"1.2"_s << std::optional<qint64>();
        // A decimal digit in Unicode but not in ASCII, so a check with QChar::isDigit would let it
        // through.
        QTest::newRow("other digits") << u"\u0663"_s << std::optional<qint64>();
    }
    void parse()
    {
        QFETCH(QString, text);
        QFETCH(std::optional<qint64>, value);
        QCOMPARE(parseDecimalInteger(text), value);
    }
};

PELKO_TEST(DecimalIntegerTest)

#include "tst_decimal_integer.moc"
