#include "core/stored_json.h"
#include "support/test_registry.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>
#include <cmath>
#include <limits>

using namespace pelko;
using namespace Qt::StringLiterals;

class StoredJsonTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void writesExactText_data()
    {
        QTest::addColumn<JsonValue>("value");
        QTest::addColumn<bool>("sorted");
        QTest::addColumn<QByteArray>("expected");
        const JsonObject object{{u"z"_s, 1}, {u"a"_s, u"x/y"_s}, {u"m"_s, JsonArray{true, nullptr, 2.5}}};
        QTest::newRow("insertion order") << JsonValue(object) << false
                                         << QByteArray(R"({"z":1,"a":"x\/y","m":[true,null,2.5]})");
        QTest::newRow("sorted keys") << JsonValue(object) << true
                                     << QByteArray(R"({"a":"x\/y","m":[true,null,2.5],"z":1})");
        QTest::newRow("sorted nested")
            << JsonValue(JsonObject{{u"b"_s, JsonObject{{u"y"_s, 1}, {u"x"_s, 2}}}, {u"B"_s, 0}}) << true
            << QByteArray(R"({"B":0,"b":{"x":2,"y":1}})");
        QTest::newRow("whole double") << JsonValue(3.0) << false << QByteArray("3");
        QTest::newRow("negative whole double") << JsonValue(-1.0) << false << QByteArray("-1");
        QTest::newRow("shortest double") << JsonValue(0.1) << false << QByteArray("0.1");
        QTest::newRow("date with fraction") << JsonValue(787654321.123456) << false << QByteArray("787654321.123456");
        QTest::newRow("tiny double") << JsonValue(1e-7) << false << QByteArray("1e-07");
        // The shortest form alone would be "1e+05" and "7.5e+08"; peers write whole numbers in plain digits.
        QTest::newRow("round whole double") << JsonValue(100000.0) << false << QByteArray("100000");
        QTest::newRow("whole date") << JsonValue(750000000.0) << false << QByteArray("750000000");
        QTest::newRow("integer") << JsonValue(qint64(-9007199254740993)) << false << QByteArray("-9007199254740993");
        QTest::newRow("escapes") << JsonValue(u"\"q\" \\ \n\r\t\b\f \u0001 \u001f"_s) << false
                                 << QByteArray("\"\\\"q\\\" \\\\ \\n\\r\\t\\b\\f \\u0001 \\u001f\"");
        QTest::newRow("unicode raw") << JsonValue(u"中文 \u2028 é"_s) << false
                                     << QString(u"\"中文 \u2028 é\""_s).toUtf8();
        QTest::newRow("empty containers") << JsonValue(JsonObject{{u"a"_s, JsonArray{}}, {u"o"_s, JsonObject{}}})
                                          << false << QByteArray(R"({"a":[],"o":{}})");
    }
    void writesExactText()
    {
        QFETCH(JsonValue, value);
        QFETCH(bool, sorted);
        QFETCH(QByteArray, expected);
        const auto text = writeJson(value, {.sortedKeys = sorted});
        QVERIFY(text);
        QCOMPARE(*text, expected);
        // What we write, QJsonDocument reads back to the same value.
        const QJsonDocument doc = QJsonDocument::fromJson("[" + *text + "]");
        QVERIFY(doc.isArray());
        QCOMPARE(JsonValue::fromQJson(doc.array().at(0)).toQJson(), value.toQJson());
    }

    void slashesUnescapedOnRequest()
    {
        QCOMPARE(*writeJson(JsonValue(u"a/b"_s), {.escapeSlashes = false}), QByteArray(R"("a/b")"));
    }

    void nonFiniteNumbersCannotBeWritten()
    {
        const double nan = std::numeric_limits<double>::quiet_NaN();
        const double inf = std::numeric_limits<double>::infinity();
        QVERIFY(!writeJson(JsonValue(nan)));
        QVERIFY(!writeJson(JsonValue(JsonObject{{u"ok"_s, 1}, {u"deep"_s, JsonArray{JsonArray{-inf}}}})));
    }

    void insertReplacesInPlace()
    {
        JsonObject object{{u"a"_s, 1}, {u"b"_s, 2}};
        object.insert(u"a"_s, 3);
        object.insertIf(u"c"_s, std::optional<QString>());
        object.insertIf(u"d"_s, std::optional<qint64>(4));
        QCOMPARE(*writeJson(object), QByteArray(R"({"a":3,"b":2,"d":4})"));
    }

    void storedDates()
    {
        QCOMPARE(*writeJson(storedDate(Date::fromUnixSeconds(978307200.0))), QByteArray("0"));
        QCOMPARE(*writeJson(storedDate(Date::fromReferenceSeconds(-1.5))), QByteArray("-1.5"));
        const Date date = Date::fromReferenceSeconds(787654321.123456);
        QCOMPARE(readStoredDate(QJsonValue(787654321.123456)), std::optional<Date>(date));
        QVERIFY(!readStoredDate(QJsonValue(u"787654321"_s)));
        QVERIFY(!readStoredDate(QJsonValue()));
        QCOMPARE(Date::fromReferenceSeconds(0).toDateTime(),
                 QDateTime(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC));
    }

    void uuids_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::newRow("upper") << u"E621E1F8-C36C-495A-93FC-0C247A3E6E5F"_s << true;
        QTest::newRow("lower") << u"e621e1f8-c36c-495a-93fc-0c247a3e6e5f"_s << true;
        QTest::newRow("nil") << u"00000000-0000-0000-0000-000000000000"_s << true;
        QTest::newRow("braces") << u"{E621E1F8-C36C-495A-93FC-0C247A3E6E5F}"_s << false;
        QTest::newRow("no dashes") << u"E621E1F8C36C495A93FC0C247A3E6E5F"_s << false;
        QTest::newRow("dash misplaced") << u"E621E1F-8C36C-495A-93FC-0C247A3E6E5F"_s << false;
        QTest::newRow("not hex") << u"G621E1F8-C36C-495A-93FC-0C247A3E6E5F"_s << false;
        QTest::newRow("space") << u" E621E1F8-C36C-495A-93FC-0C247A3E6E5"_s << false;
        QTest::newRow("empty") << QString() << false;
    }
    void uuids()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        const auto uuid = parseUuid(text);
        QCOMPARE(bool(uuid), valid);
        if (valid)
            QCOMPARE(uuidText(*uuid), text.toUpper());
    }
};

PELKO_TEST(StoredJsonTest)
#include "tst_stored_json.moc"
