/*
 * Checks how a recording part is written to JSON, read back within a list, and compared.
 * storedForm() pins the bytes, reading() feeds single elements to decodeStoredList() behind a good
 * one, and numericEquality() covers signed zeros and NaN. An element must carry all three fields
 * with the right types, or the whole list is refused.
 */
#include "model/recording_part.h"
#include "model/stored_object_reader.h"
#include "stored_form.h"
#include "support/test_registry.h"

#include <QTest>
#include <cmath>

using namespace pelko;
using namespace Qt::StringLiterals;

class RecordingPartTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void storedForm_data()
    {
        QTest::addColumn<RecordingPart>("part");
        QTest::addColumn<QByteArray>("json");
        // Keys come in a fixed order and numbers in their shortest form: 0.0 is written as 0,
        // 1800.25 in full.
        QTest::newRow("first part") << RecordingPart{u"part-1.caf"_s, 0.0, 1800.25}
                                    << QByteArray("{\"fileName\":\"part-1.caf\",\"startOffset\":0,\"duration\":1800.25}");
        QTest::newRow("shortest doubles") << RecordingPart{u"录音 2.caf"_s, 1800.25, 0.1}
                                          << QByteArray("{\"fileName\":\"录音 2.caf\",\"startOffset\":1800.25,\"duration\":0.1}");
        // The sign of zero survives in the bytes, although numericEquality() treats both zeros as
        // equal.
        QTest::newRow("negative zero kept") << RecordingPart{QString(), -0.0, 1e-7}
                                            << QByteArray("{\"fileName\":\"\",\"startOffset\":-0,\"duration\":1e-07}");
    }
    void storedForm()
    {
        QFETCH(RecordingPart, part);
        QFETCH(QByteArray, json);
        test::verifyStoredForm(part, json);
    }

    void reading_data()
    {
        QTest::addColumn<QByteArray>("element");
        QTest::addColumn<bool>("reads");
        QTest::newRow("whole") << QByteArray("{\"fileName\":\"b.caf\",\"startOffset\":1,\"duration\":2}") << true;
        QTest::newRow("keys in any order, extra key")
            << QByteArray("{\"duration\":2,\"x\":0,\"fileName\":\"b.caf\",\"startOffset\":1}") << true;
        // A missing, null or wrongly typed field is an error and gets no default; the text "2" is
        // not turned into a number.
        QTest::newRow("no duration") << QByteArray("{\"fileName\":\"b.caf\",\"startOffset\":1}") << false;
        QTest::newRow("null duration") << QByteArray("{\"fileName\":\"b.caf\",\"startOffset\":1,\"duration\":null}") << false;
        QTest::newRow("duration as text") << QByteArray("{\"fileName\":\"b.caf\",\"startOffset\":1,\"duration\":\"2\"}") << false;
        QTest::newRow("file name as number") << QByteArray("{\"fileName\":7,\"startOffset\":1,\"duration\":2}") << false;
        QTest::newRow("not an object") << QByteArray("\"b.caf\"") << false;
    }
    void reading()
    {
        QFETCH(QByteArray, element);
        QFETCH(bool, reads);
        // The element follows a good one: the list reads whole or not at all.
        const auto parts = decodeStoredList<RecordingPart>(
            "[{\"fileName\":\"a.caf\",\"startOffset\":0,\"duration\":1}," + element + "]");
        QCOMPARE(parts.has_value(), reads);
        if (parts) {
            QCOMPARE(parts->size(), 2);
            QVERIFY(parts->at(1) == (RecordingPart{u"b.caf"_s, 1.0, 2.0}));
        }
    }

    void numericEquality()
    {
        const RecordingPart zero{u"a.caf"_s, 0.0, 5.0};
        const RecordingPart negativeZero{u"a.caf"_s, -0.0, 5.0};
        QVERIFY(zero == negativeZero);
        // Equal values must have equal hashes, or a QSet or QHash could keep both zeros as
        // separate keys.
        QCOMPARE(qHash(zero), qHash(negativeZero));
        QVERIFY(zero == (RecordingPart{u"a.caf"_s, 0.0, 5.0}));
        QVERIFY(!(zero == (RecordingPart{u"b.caf"_s, 0.0, 5.0})));
        const RecordingPart broken{u"a.caf"_s, std::nan(""), 5.0};
        // NaN is unequal to itself, so a part that holds one doesn't even equal its own copy.
        QVERIFY(!(broken == broken));
        QVERIFY(!encodeStoredList(QList<RecordingPart>{zero, broken})); // JSON cannot carry it: nothing is written
    }
};

PELKO_TEST(RecordingPartTest)
#include "tst_recording_part.moc"
